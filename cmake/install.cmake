# Installation and packages.
#
# `cmake --install` puts the program in bin, its manual page in
# share/man/man1 and the README and the copyright in share/doc/orv2kvar.
# `cpack` makes a .deb on Linux and, in the MinGW-w64 cross build, a .zip
# holding the .exe, LICENSE.txt and README.txt side by side.
include(GNUInstallDirs)

# The manual page carries the build's version.
configure_file(${PROJECT_SOURCE_DIR}/doc/orv2kvar.1.in ${PROJECT_BINARY_DIR}/doc/orv2kvar.1 @ONLY)

if(WIN32)
  # What a Windows user opens with Notepad: CR LF line ends.
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/doc/LICENSE.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(TARGETS orv2kvar RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/doc/LICENSE.txt DESTINATION .)
else()
  # Debian's machine-readable copyright file, its licence text taken from
  # LICENSE (from "Permission" on, every line indented, an empty one a ".").
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE orv_license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" orv_copyright "${orv_license}")
  set(orv_copyright "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^.*\n(Permission )" "\\1" orv_license "${orv_license}")
  string(STRIP "${orv_license}" orv_license)
  string(REPLACE "\n\n" "\n.\n" orv_license "${orv_license}")
  string(REPLACE "\n" "\n " orv_license "${orv_license}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/doc/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: orv2kvar

Files: *
Copyright: ${orv_copyright}
License: Expat

License: Expat
 ${orv_license}
")
  install(TARGETS orv2kvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/doc/orv2kvar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/doc/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME orv2kvar)
set(CPACK_PACKAGE_VENDOR "The orv2kvar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts Orvane turn reports of the 3.5x/VX layout into the KVAR layout")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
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
