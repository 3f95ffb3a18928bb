# The page: the converter compiled to WebAssembly, with its own three files
# (index.html, style.css, orv2kvar.js) and the three that make it installable
# when served (sw.js, manifest.webmanifest, icon.svg) in page/ of the build
# folder, and the same folder zipped as a release package. Built by the
# `page` preset.
#
# The modules' WebAssembly is embedded in the script (SINGLE_FILE), and the
# script runs one of them in a worker of its own making, so that the page
# works opened from disk as well as from any static web server.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "The page is built with emscripten: cmake --workflow --preset page")
endif()

# Two modules of the same converter: one built with WebAssembly's SIMD, so
# that the vector paths of src/text/ (written with SSE2's intrinsics, which
# emscripten turns into SIMD) run in the page, and one without, for browsers
# that have no SIMD (Safari before 16.4). The page takes the first where the
# browser validates a module that uses SIMD, the second elsewhere; both give
# the same bytes (the node builds, wasm and wasm-simd, run every test on
# either).
get_target_property(orv_core_sources orvcore SOURCES)
add_library(orvcore_simd STATIC ${orv_core_sources})
target_include_directories(orvcore_simd PUBLIC $<TARGET_PROPERTY:orvcore,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(orvcore_simd PUBLIC $<TARGET_PROPERTY:orvcore,INTERFACE_COMPILE_DEFINITIONS>)
target_compile_options(orvcore_simd PUBLIC -msimd128 -msse2)

# These follow the toolchain's options for the program under node, and so
# take their place: the page's module runs in a worker and has no file
# system. It is compiled synchronously, as the program's is: the worker may
# wait, and the asynchronous way would first try to fetch the embedded
# WebAssembly as a data: URL, which the page's policy forbids.
set(orv_page_link_options
  -sNODERAWFS=0
  -sWASM_ASYNC_COMPILATION=0
  -sEXIT_RUNTIME=0
  -sMODULARIZE=1
  -sEXPORT_NAME=CreateConverter
  -sSINGLE_FILE=1
  -sENVIRONMENT=worker
  -sALLOW_MEMORY_GROWTH=1
  # All that 32-bit WebAssembly can address (4 GiB less a page), not the
  # default 2 GiB: a run of a 1 GiB report holds the report, its target and
  # the line index at once (see "In the browser" in README).
  -sMAXIMUM_MEMORY=4294901760
  -sFILESYSTEM=0
  # No eval or new Function: the page's Content-Security-Policy forbids them.
  -sDYNAMIC_EXECUTION=0
  -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall)
foreach(orv_build IN ITEMS plain simd)
  set(orv_module orv2kvar_page_${orv_build})
  add_executable(${orv_module} src/page/binding.cc)
  set_target_properties(${orv_module} PROPERTIES SUFFIX .js)
  target_link_options(${orv_module} PRIVATE ${orv_page_link_options})
endforeach()
target_link_libraries(orv2kvar_page_plain PRIVATE orvcore)
target_link_libraries(orv2kvar_page_simd PRIVATE orvcore_simd)
target_link_options(orv2kvar_page_simd PRIVATE -msimd128)

set(orv_page_dir ${PROJECT_BINARY_DIR}/page)
set(orv_page_sources index.html style.css app.js sw.js manifest.webmanifest icon.svg)
list(TRANSFORM orv_page_sources PREPEND ${PROJECT_SOURCE_DIR}/page/)
set(orv_page_files ${orv_page_dir}/index.html ${orv_page_dir}/style.css ${orv_page_dir}/orv2kvar.js
    ${orv_page_dir}/sw.js ${orv_page_dir}/manifest.webmanifest ${orv_page_dir}/icon.svg)
add_custom_command(
  OUTPUT ${orv_page_files}
  COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:orv2kvar_page_plain>
          -DSIMD_MODULE=$<TARGET_FILE:orv2kvar_page_simd> -DSOURCE=${PROJECT_SOURCE_DIR}/page
          -DOUT=${orv_page_dir} -P ${PROJECT_SOURCE_DIR}/cmake/page_files.cmake
  DEPENDS orv2kvar_page_plain orv2kvar_page_simd ${PROJECT_SOURCE_DIR}/cmake/page_files.cmake ${orv_page_sources}
  COMMENT "Putting the page together in ${orv_page_dir}")
add_custom_target(page ALL DEPENDS ${orv_page_files})

# The release package: the page's folder, zipped, beside the .deb and the
# Windows .zip, its entries sorted and dated SOURCE_DATE_EPOCH in UTC, with
# fixed modes (tools/normalise_zip.py; emscripten runs on python3 too).
find_program(ORV_PYTHON3 python3 REQUIRED)
set(orv_page_package orv2kvar-${ORV_PACKAGE_VERSION}-page)
set(orv_page_zip ${PROJECT_BINARY_DIR}/${orv_page_package}.zip)
add_custom_command(
  OUTPUT ${orv_page_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${orv_page_package}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${orv_page_dir} ${orv_page_package}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${orv_page_package}/
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${orv_page_package}/
  COMMAND ${CMAKE_COMMAND} -E tar cf ${orv_page_package}.unsorted.zip --format=zip ${orv_page_package}
  COMMAND ${ORV_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/normalise_zip.py ${orv_page_package}.unsorted.zip
          ${orv_page_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${orv_page_package} ${orv_page_package}.unsorted.zip
  DEPENDS ${orv_page_files} ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/tools/normalise_zip.py
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Zipping the page as ${orv_page_package}.zip")
add_custom_target(page_zip ALL DEPENDS ${orv_page_zip})
