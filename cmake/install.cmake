# Installation and packages.
#
# `cmake --install` puts the program in bin, its manual page in
# share/man/man1, the README and the copyright in share/doc/orv2kvar, and
# the bash, zsh and fish completions under share.
# `cpack` makes a .deb on Linux and, in the MinGW-w64 cross build, a .zip
# holding the .exe, LICENSE.txt and README.txt side by side.
include(GNUInstallDirs)

# The manual page carries the build's version, and points to the README
# where the package puts it.
if(WIN32)
  set(ORV_SEE_ALSO "README.txt, beside orv2kvar.exe, tells in short how to run the program,
its files and its exit statuses.")
else()
  set(ORV_SEE_ALSO "The README in
.I /usr/share/doc/orv2kvar
lists every console message with its exit status.")
endif()
configure_file(${PROJECT_SOURCE_DIR}/doc/orv2kvar.1.in ${PROJECT_BINARY_DIR}/doc/orv2kvar.1 @ONLY)

if(WIN32)
  # What a Windows user opens with Notepad, with CR LF line ends: a README of
  # its own, the licence, and the manual page rendered as text (by groff),
  # which --help names.
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/doc/LICENSE.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
                 ${PROJECT_BINARY_DIR}/doc/README.txt @ONLY NEWLINE_STYLE CRLF)
  if(TARGET orv2kvar)
    install(TARGETS orv2kvar RUNTIME DESTINATION .)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/doc/README.txt ${PROJECT_BINARY_DIR}/doc/LICENSE.txt
          DESTINATION .)
  find_program(ORV_GROFF groff)
  if(ORV_GROFF)
    set(orv_manual ${PROJECT_BINARY_DIR}/doc/MANUAL.txt)
    add_custom_command(
      OUTPUT ${orv_manual}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${ORV_GROFF} -DPAGE=${PROJECT_BINARY_DIR}/doc/orv2kvar.1
              -DOUT=${orv_manual} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
      DEPENDS ${PROJECT_BINARY_DIR}/doc/orv2kvar.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
      VERBATIM)
    add_custom_target(orv_package_docs DEPENDS ${orv_manual})
    # Whatever builds the program makes it installable.
    if(TARGET orv2kvar)
      add_dependencies(orv2kvar orv_package_docs)
    endif()
    install(FILES ${orv_manual} DESTINATION .)
  else()
    message(WARNING "groff not found: the Windows package will lack MANUAL.txt, which --help names")
  endif()
else()
  # The .deb's own files, which Debian's policy asks for: the manual page and
  # the changelogs compressed with gzip -9n (no name, no time: the same
  # bytes on every build), and a machine-readable copyright file.
  set(ORV_PACKAGE_MAINTAINER "The orv2kvar developers <developers@orv2kvar.invalid>" CACHE STRING
      "The Maintainer field of the .deb, and the signer of its changelog")
  set(ORV_DEBIAN_REVISION 1 CACHE STRING "The Debian revision of the .deb's version")

  # The copyright file's licence text is LICENSE's, from "Permission" on,
  # every line indented, an empty one a ".".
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

  # The Debian changelog has one entry, for this version; what changed is in
  # the upstream changelog beside it. Its date is SOURCE_DATE_EPOCH's when
  # that is set, as for a release.
  if(ORV_PACKAGE_VERSION STREQUAL PROJECT_VERSION)
    set(orv_package_kind release)
  else()
    set(orv_package_kind snapshot)
  endif()
  string(TIMESTAMP orv_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.Debian @ONLY CONTENT
"orv2kvar (${ORV_PACKAGE_VERSION}-${ORV_DEBIAN_REVISION}) unstable; urgency=medium

  * Package of ${orv_package_kind} ${ORV_PACKAGE_VERSION}; its changes are in changelog.gz.

 -- ${ORV_PACKAGE_MAINTAINER}  ${orv_changelog_date}
")
  configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/doc/changelog COPYONLY)

  find_program(ORV_GZIP gzip REQUIRED)
  set(orv_gzipped)
  foreach(name IN ITEMS orv2kvar.1 changelog.Debian changelog)
    set(file ${PROJECT_BINARY_DIR}/doc/${name})
    add_custom_command(OUTPUT ${file}.gz COMMAND ${ORV_GZIP} -9nkf ${file} DEPENDS ${file} VERBATIM)
    list(APPEND orv_gzipped ${file}.gz)
  endforeach()
  add_custom_target(orv_package_docs DEPENDS ${orv_gzipped})
  # Whatever builds the program or the library makes it installable.
  if(TARGET orv2kvar)
    add_dependencies(orv2kvar orv_package_docs)
  endif()
  add_dependencies(orv2kvar_converter orv_package_docs)

  # The files that only the .deb holds: the Debian changelog and lintian's
  # overrides, in components of their own that a `cmake --install` leaves
  # out and CPack puts in (CPACK_INSTALL_CMAKE_PROJECTS below).
  if(TARGET orv2kvar)
    install(TARGETS orv2kvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_BINARY_DIR}/doc/orv2kvar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/doc/copyright
                  ${PROJECT_BINARY_DIR}/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT Package EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orv2kvar
            COMPONENT Package EXCLUDE_FROM_ALL)
    # Shell completion, where each shell looks for the completions of
    # installed packages.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/orv2kvar.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME orv2kvar)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/_orv2kvar
            DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/orv2kvar.fish
            DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  endif()
  # orv2kvar-dev carries the same licence and changelogs, in its own folder.
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orv2kvar-dev
          COMPONENT Development EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orv2kvar-dev
          COMPONENT DevelopmentPackage EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides-dev
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orv2kvar-dev
          COMPONENT DevelopmentPackage EXCLUDE_FROM_ALL)
endif()

if(NOT ORV_PACKAGE)
  return()
endif()

# Every folder in a package is 0755 (files are 0644, programs 0755, as
# install() makes them), whatever the umask of the build.
set(orv_directory_permissions
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${orv_directory_permissions})
string(REPLACE ";" " " orv_directory_permissions "${orv_directory_permissions}")

set(CPACK_PACKAGE_NAME orv2kvar)
set(CPACK_PACKAGE_VERSION ${ORV_PACKAGE_VERSION})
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
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORV_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Follows the summary line as the package's long description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "orv2kvar reads a plain-text Orvane turn report in the layout of versions 3.5x
and VX and writes the same turn in the layout of the Orvane KVAR edition,
keeping a map file per game that numbers the planets.")
  # The run-time libraries the program links against become its Depends.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The program's files, and those that only its package holds.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};orv2kvar;Unspecified;/;${PROJECT_BINARY_DIR};orv2kvar;Package;/")
endif()

# The source package (cpack --config CPackSourceConfig.cmake): one tar.gz of
# the tree, without the build folders, git's files, the page tests' node
# modules, the example's own output or earlier packages. tools/release.sh
# makes the release's source archive from git's list of files instead.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME orv2kvar-${PROJECT_VERSION})
# The patterns are written into CPack's configuration files and read again
# there, so their backslashes are doubled once more.
set(CPACK_SOURCE_IGNORE_FILES
    "/\\\\.git/" "/\\\\.git$" "^${PROJECT_SOURCE_DIR}/build/" "^${PROJECT_SOURCE_DIR}/out/"
    "/node_modules/" "^${PROJECT_SOURCE_DIR}/examples/.*\\\\.map" "^${PROJECT_SOURCE_DIR}/examples/Human"
    "\\\\.(tar\\\\.[A-Za-z]+|tgz|zip|deb)$")

include(CPack)
