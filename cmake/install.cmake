# Installation and packages.
#
# `cmake --install` puts the program in bin, its manual page in
# share/man/man1 and the README in share/doc/orv2kvar. `cpack` makes a .deb
# on Linux and, in the MinGW-w64 cross build, a .zip holding the .exe and
# the README side by side.
include(GNUInstallDirs)

# The manual page carries the build's version.
configure_file(${PROJECT_SOURCE_DIR}/doc/orv2kvar.1.in ${PROJECT_BINARY_DIR}/doc/orv2kvar.1 @ONLY)

if(WIN32)
  install(TARGETS orv2kvar RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  install(TARGETS orv2kvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/doc/orv2kvar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME orv2kvar)
set(CPACK_PACKAGE_VENDOR "The orv2kvar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts Orvane turn reports of the 3.5x/VX layout into the KVAR layout")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(ORV_PACKAGE_MAINTAINER "The orv2kvar developers" CACHE STRING
      "The Maintainer field of the .deb")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  # Follows the summary line as the package's long description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "orv2kvar reads a plain-text Orvane turn report in the layout of versions 3.5x
and VX and writes the same turn in the layout of the Orvane KVAR edition,
keeping a map file per game that numbers the planets.")
  # The run-time libraries the program links against become its Depends.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
