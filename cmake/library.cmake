# The converter as a library for other programs: orv2kvar::converter, one
# static library holding the whole conversion, with the one public header
# <orv2kvar/converter.h>.
#
# Another project's CMake finds it installed with find_package(orv2kvar), or
# builds it in its own tree with add_subdirectory; either way it links
# orv2kvar::converter. Other build systems take orv2kvar.pc (pkg-config).
#
# The installed files form the component Development, left out of a plain
# `cmake --install` and of the program's package:
#   cmake --install BUILD --component Development --prefix PREFIX
# and `cpack --config BUILD/CPackDevConfig.cmake` packs them into
# orv2kvar-dev, a .deb of its own.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The objects of orvcore go into the library itself, so that a program links
# one archive and the internal target stays out of the exported ones.
add_library(orv2kvar_converter STATIC src/library/converter.cc $<TARGET_OBJECTS:orvcore>)
add_library(orv2kvar::converter ALIAS orv2kvar_converter)
set_target_properties(orv2kvar_converter PROPERTIES OUTPUT_NAME orv2kvar EXPORT_NAME converter)
target_include_directories(orv2kvar_converter
  PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  PRIVATE $<TARGET_PROPERTY:orvcore,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(orv2kvar_converter
  PRIVATE $<TARGET_PROPERTY:orvcore,INTERFACE_COMPILE_DEFINITIONS>)
# The header needs C++17; the library itself is built as the program is.
target_compile_features(orv2kvar_converter PUBLIC cxx_std_17)
add_dependencies(orv2kvar_converter orvcore)

set(orv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/orv2kvar)
install(TARGETS orv2kvar_converter EXPORT orv2kvar_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/include/orv2kvar/converter.h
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
if(NOT WIN32)
  file(WRITE ${orv_config_dir}/CPackDevConfig.cmake.in [=[
set(CPACK_GENERATOR DEB)
set(CPACK_CMAKE_GENERATOR "@CMAKE_GENERATOR@")
set(CPACK_INSTALL_CMAKE_PROJECTS "@PROJECT_BINARY_DIR@;orv2kvar;Development;/")
set(CPACK_PACKAGE_DIRECTORY "@PROJECT_BINARY_DIR@")
set(CPACK_PACKAGE_NAME orv2kvar-dev)
set(CPACK_PACKAGE_VERSION "@PROJECT_VERSION@")
set(CPACK_PACKAGE_FILE_NAME "orv2kvar-dev-@PROJECT_VERSION@")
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
    "The conversion of the orv2kvar program as a static C++ library: one call
turns the bytes of a report, and of the game's map, into the console lines,
the exit status, the target report and the new map, with no file touched.
Holds the header orv2kvar/converter.h, the library, its CMake package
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
