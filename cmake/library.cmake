# The converter as a library for other programs: orv2kvar::converter, one
# library holding the whole conversion, with the public headers
# <orv2kvar/converter.h> and <orv2kvar/version.h>. Static by default;
# -DBUILD_SHARED_LIBS=ON makes it shared (liborv2kvar.so.1, the major
# version its SOVERSION).
#
# Another project's CMake finds it installed with find_package(orv2kvar), or
# builds it in its own tree with add_subdirectory (then this project adds the
# library and nothing else); either way it links orv2kvar::converter. Other
# build systems take orv2kvar.pc (pkg-config).
#
# The installed files form the component Development, left out of a plain
# `cmake --install` and of the program's package:
#   cmake --install BUILD --component Development --prefix PREFIX
# and `cpack --config BUILD/CPackDevConfig.cmake` packs them into
# orv2kvar-dev, a .deb of its own.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Every object of the conversion is position-independent, so that the static
# library links into a shared one or a PIE of another program, and every
# symbol is hidden but the API's (ORV2KVAR_API in the header): nm -D of the
# shared library shows orv2kvar:: alone, and a static archive linked into
# another shared library adds nothing of orv:: to what that exports. Hidden
# symbols are called directly, so position-independent code costs the
# program nothing. (Not under emscripten, whose -fPIC means dynamic linking.)
if(NOT EMSCRIPTEN)
  set_target_properties(orvcore PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
set_target_properties(orvcore PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

if(BUILD_SHARED_LIBS)
  set(orv_shared 1)
else()
  set(orv_shared 0)
endif()
configure_file(${PROJECT_SOURCE_DIR}/include/orv2kvar/version.h.in
               ${PROJECT_BINARY_DIR}/include/orv2kvar/version.h @ONLY)

# The objects of orvcore go into the library itself, so that a program links
# one library and the internal target stays out of the exported ones. Static
# or shared as BUILD_SHARED_LIBS says.
add_library(orv2kvar_converter src/library/converter.cc $<TARGET_OBJECTS:orvcore>)
add_library(orv2kvar::converter ALIAS orv2kvar_converter)
set_target_properties(orv2kvar_converter PROPERTIES
  OUTPUT_NAME orv2kvar EXPORT_NAME converter
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(orv2kvar_converter
  PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
         $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  PRIVATE $<TARGET_PROPERTY:orvcore,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(orv2kvar_converter
  PRIVATE ORV2KVAR_BUILDING $<TARGET_PROPERTY:orvcore,INTERFACE_COMPILE_DEFINITIONS>)
# The header needs C++17; the library itself is built as the program is.
target_compile_features(orv2kvar_converter PUBLIC cxx_std_17)
add_dependencies(orv2kvar_converter orvcore)
# A shared library on ELF exports the API and nothing more: the instances
# of the standard library's templates that the conversion made stay its own.
if(BUILD_SHARED_LIBS AND CMAKE_SYSTEM_NAME MATCHES "Linux|FreeBSD" AND NOT EMSCRIPTEN)
  set(orv_version_script ${PROJECT_BINARY_DIR}/library/orv2kvar.map)
  file(WRITE ${orv_version_script} [=[{
  global:
    extern "C++" { orv2kvar::*; };
  local:
    *;
};
]=])
  target_link_options(orv2kvar_converter PRIVATE "LINKER:--version-script=${orv_version_script}")
  set_target_properties(orv2kvar_converter PROPERTIES LINK_DEPENDS ${orv_version_script})
endif()

if(NOT ORV_INSTALL)
  return()
endif()

set(orv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/orv2kvar)
install(TARGETS orv2kvar_converter EXPORT orv2kvar_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development EXCLUDE_FROM_ALL
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development EXCLUDE_FROM_ALL
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Development EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/include/orv2kvar/converter.h
              ${PROJECT_BINARY_DIR}/include/orv2kvar/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orv2kvar COMPONENT Development EXCLUDE_FROM_ALL)
install(EXPORT orv2kvar_targets NAMESPACE orv2kvar:: FILE orv2kvar-targets.cmake
        DESTINATION ${orv_cmake_dir} COMPONENT Development EXCLUDE_FROM_ALL)

set(orv_config_dir ${PROJECT_BINARY_DIR}/library)
file(WRITE ${orv_config_dir}/orv2kvar-config.cmake.in [=[
@PACKAGE_INIT@
include("${CMAKE_CURRENT_LIST_DIR}/orv2kvar-targets.cmake")
check_required_components(orv2kvar)
]=])
configure_package_config_file(${orv_config_dir}/orv2kvar-config.cmake.in
  ${orv_config_dir}/orv2kvar-config.cmake INSTALL_DESTINATION ${orv_cmake_dir})
write_basic_package_version_file(${orv_config_dir}/orv2kvar-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${orv_config_dir}/orv2kvar-config.cmake ${orv_config_dir}/orv2kvar-config-version.cmake
        DESTINATION ${orv_cmake_dir} COMPONENT Development EXCLUDE_FROM_ALL)

# pkg-config: the prefix is found from the file's own place, so that the
# installed tree can move.
file(RELATIVE_PATH orv_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
file(WRITE ${orv_config_dir}/orv2kvar.pc.in [=[
prefix=${pcfiledir}/@orv_pc_to_prefix@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@

Name: orv2kvar
Description: Converts Orvane turn reports of the 3.5x/VX layout into the KVAR layout, in memory
Version: @PROJECT_VERSION@
Cflags: -I${includedir}
Libs: -L${libdir} -lorv2kvar
]=])
configure_file(${orv_config_dir}/orv2kvar.pc.in ${orv_config_dir}/orv2kvar.pc @ONLY)
install(FILES ${orv_config_dir}/orv2kvar.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT Development EXCLUDE_FROM_ALL)

# orv2kvar-dev, a .deb of its own beside the program's: the Development
# component alone, through a CPack configuration of its own, so that the
# program's package stays as it is.
#   cpack --config BUILD/CPackDevConfig.cmake
if(ORV_PACKAGE AND NOT WIN32)
  file(WRITE ${orv_config_dir}/CPackDevConfig.cmake.in [=[
set(CPACK_GENERATOR DEB)
set(CPACK_CMAKE_GENERATOR "@CMAKE_GENERATOR@")
# The library's files, and those that only its package holds.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "@PROJECT_BINARY_DIR@;orv2kvar;Development;/;@PROJECT_BINARY_DIR@;orv2kvar;DevelopmentPackage;/")
set(CPACK_PACKAGE_DIRECTORY "@PROJECT_BINARY_DIR@")
set(CPACK_PACKAGE_NAME orv2kvar-dev)
set(CPACK_PACKAGE_VERSION "@ORV_PACKAGE_VERSION@")
set(CPACK_PACKAGE_FILE_NAME "orv2kvar-dev-@ORV_PACKAGE_VERSION@")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS @orv_directory_permissions@)
set(CPACK_PACKAGE_VENDOR "The orv2kvar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Library converting Orvane turn reports of the 3.5x/VX layout in memory")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "@orv_dev_revision@")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "@orv_dev_maintainer@")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_PACKAGE_DESCRIPTION
    "The conversion of the orv2kvar program as a C++ library: one call
turns the bytes of a report, and of the game's map, into the console lines,
the exit status, the target report and the new map, with no file touched.
Holds the headers orv2kvar/converter.h and orv2kvar/version.h, the
library, its CMake package
(find_package(orv2kvar), target orv2kvar::converter) and orv2kvar.pc.")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
]=])
  # Written once the directory is done, with the Maintainer field of the
  # program's package.
  function(orv_write_dev_cpack_config)
    set(orv_dev_maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
    if(NOT orv_dev_maintainer)
      set(orv_dev_maintainer "The orv2kvar developers")
    endif()
    # The same Debian revision as the program's package: the two go together.
    set(orv_dev_revision "${ORV_DEBIAN_REVISION}")
    if(NOT orv_dev_revision)
      set(orv_dev_revision 1)
    endif()
    configure_file(${orv_config_dir}/CPackDevConfig.cmake.in
                   ${PROJECT_BINARY_DIR}/CPackDevConfig.cmake @ONLY)
  endfunction()
  cmake_language(DEFER CALL orv_write_dev_cpack_config)
endif()
