# Puts the page together: index.html, style.css and the files that make it
# installable (sw.js, manifest.webmanifest, icon.svg) as they are, and the
# page's script with the converter's two modules (built without and with
# WebAssembly's SIMD) in the places marked for them.
# Run as: cmake -DMODULE=... -DSIMD_MODULE=... -DSOURCE=page -DOUT=page -P page_files.cmake
file(READ ${SOURCE}/app.js script)
foreach(marker_module IN ITEMS "CONVERTER_MODULE|${MODULE}" "CONVERTER_MODULE_SIMD|${SIMD_MODULE}")
  string(REPLACE "|" ";" marker_module "${marker_module}")
  list(GET marker_module 0 name)
  list(GET marker_module 1 path)
  set(marker "// @${name}@")
  string(FIND "${script}" "${marker}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE}/app.js has no line ${marker}")
  endif()
  file(READ ${path} module)
  string(REPLACE "${marker}\n" "${module}\n" script "${script}")
endforeach()
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/orv2kvar.js "${script}")
file(COPY ${SOURCE}/index.html ${SOURCE}/style.css ${SOURCE}/sw.js ${SOURCE}/manifest.webmanifest
     ${SOURCE}/icon.svg DESTINATION ${OUT})
