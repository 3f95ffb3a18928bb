# Puts the page together: index.html, style.css and the files that make it
# installable (sw.js, manifest.webmanifest, icon.svg) as they are, and the
# page's script with the converter's module in the place marked for it.
# Run as: cmake -DMODULE=... -DSOURCE=page -DOUT=page -P page_files.cmake
set(marker "// @CONVERTER_MODULE@")
file(READ ${SOURCE}/app.js script)
file(READ ${MODULE} module)
string(FIND "${script}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE}/app.js has no line ${marker}")
endif()
string(REPLACE "${marker}" "${module}" script "${script}")
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/orv2kvar.js "${script}")
file(COPY ${SOURCE}/index.html ${SOURCE}/style.css ${SOURCE}/sw.js ${SOURCE}/manifest.webmanifest
     ${SOURCE}/icon.svg DESTINATION ${OUT})
