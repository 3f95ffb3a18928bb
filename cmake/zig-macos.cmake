# Cross-builds for macOS on Linux with Zig's toolchain (`zig c++`: clang with
# libc++ and the macOS system headers and libraries of its own, so no SDK is
# needed). ORV_ZIG names the zig program and ORV_MACOS_ARCH the processor,
# aarch64 (Apple silicon) or x86_64 (Intel); both may also come from the
# environment. .ci/steps/macos.sh installs the toolchain and builds both.
#
#   cmake -S . -B build/macos-aarch64 -G Ninja --toolchain cmake/zig-macos.cmake \
#     -DORV_ZIG=/path/to/zig -DORV_MACOS_ARCH=aarch64 -DCMAKE_BUILD_TYPE=Release
set(CMAKE_SYSTEM_NAME Darwin)
# Darwin 20, macOS 11, the oldest that zig 0.11 builds for.
set(CMAKE_SYSTEM_VERSION 20.0)
# CMake asks the running macOS (sw_vers) whether the linker takes run-time
# search paths, which every macOS since 10.5 does: zig-macos-rules.cmake
# says so after the platform's rules, so that shared libraries get @rpath
# names and programs the paths to find them.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/zig-macos-rules.cmake)

if(NOT ORV_ZIG AND DEFINED ENV{ORV_ZIG})
  set(ORV_ZIG $ENV{ORV_ZIG})
endif()
if(NOT ORV_MACOS_ARCH AND DEFINED ENV{ORV_MACOS_ARCH})
  set(ORV_MACOS_ARCH $ENV{ORV_MACOS_ARCH})
endif()
if(NOT ORV_ZIG OR NOT ORV_MACOS_ARCH MATCHES "^(aarch64|x86_64)$")
  message(FATAL_ERROR "zig-macos.cmake needs ORV_ZIG (the zig program) and ORV_MACOS_ARCH (aarch64 or x86_64)")
endif()
# Handed on to the test projects that CMake's checks build.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORV_ZIG ORV_MACOS_ARCH)

if(ORV_MACOS_ARCH STREQUAL "aarch64")
  set(CMAKE_SYSTEM_PROCESSOR arm64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
endif()
# The compiler, the archiver and its index: zig's own, through a short script
# each, since CMake runs each as one program. The compiler's drops -Wl,-v,
# which CMake's look at the compiler passes and zig's linker does not take.
set(orv_zig_tools ${CMAKE_BINARY_DIR}/zig-tools)
set(orv_zig_compiler [=[#!/bin/sh
for arg do
  shift
  [ "$arg" = -Wl,-v ] || set -- "$@" "$arg"
done
exec "@ORV_ZIG@" c++ -target @ORV_MACOS_ARCH@-macos "$@"
]=])
set(orv_zig_ar [=[#!/bin/sh
exec "@ORV_ZIG@" ar "$@"
]=])
set(orv_zig_ranlib [=[#!/bin/sh
exec "@ORV_ZIG@" ranlib "$@"
]=])
foreach(tool IN ITEMS compiler ar ranlib)
  string(CONFIGURE "${orv_zig_${tool}}" script @ONLY)
  set(file ${orv_zig_tools}/zig-${tool})
  if(EXISTS ${file})
    file(READ ${file} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL script)
    file(WRITE ${orv_zig_tools}/new/zig-${tool} "${script}")
    file(COPY ${orv_zig_tools}/new/zig-${tool} DESTINATION ${orv_zig_tools}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
set(CMAKE_CXX_COMPILER ${orv_zig_tools}/zig-compiler)
set(CMAKE_AR ${orv_zig_tools}/zig-ar CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB ${orv_zig_tools}/zig-ranlib CACHE FILEPATH "" FORCE)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
