# Read after CMake's rules for macOS in a build with zig-macos.cmake: the
# linker takes run-time search paths (-rpath), as on every macOS since 10.5,
# which CMake would otherwise find out from the running system.
set(CMAKE_SHARED_LIBRARY_RUNTIME_C_FLAG "-Wl,-rpath,")
set(CMAKE_SHARED_LIBRARY_RUNTIME_CXX_FLAG "-Wl,-rpath,")
