# Cross-builds for ARM64 Linux with Debian's g++-aarch64-linux-gnu. The
# program is linked statically, so that it runs on any ARM64 Linux, and under
# qemu-aarch64 (package qemu-user) on any other machine without an ARM64
# system root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(aarch64_prefix aarch64-linux-gnu)
find_program(aarch64_cxx NAMES ${aarch64_prefix}-g++ REQUIRED)
find_program(aarch64_cc NAMES ${aarch64_prefix}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${aarch64_cxx})
# GoogleTest, built from its sources for the tests, also needs a C compiler.
set(CMAKE_C_COMPILER ${aarch64_cc})

set(CMAKE_FIND_ROOT_PATH /usr/${aarch64_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and the test discovery at build time run the programs through the
# emulator when there is one.
find_program(aarch64_emulator NAMES qemu-aarch64 qemu-aarch64-static)
if(aarch64_emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${aarch64_emulator})
endif()
