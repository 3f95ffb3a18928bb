# Builds for WebAssembly with emscripten: the program becomes orv2kvar.js, one
# file (the WebAssembly inside it) that node runs as `node orv2kvar.js ARGS`.
#
# This wraps emscripten's own toolchain file, found beside emcc.
find_program(orv_emcc NAMES emcc REQUIRED)
get_filename_component(orv_emscripten_root "${orv_emcc}" REALPATH)
get_filename_component(orv_emscripten_root "${orv_emscripten_root}" DIRECTORY)
include("${orv_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Debian's emscripten (3.1.6, in /usr/share/emscripten) runs acorn, from the
# package node-acorn, when it links; a node that is not Debian's own does not
# look in the folder of Debian's node modules (/usr/share/nodejs), and emcc
# then stops with "Cannot find module 'acorn'". NODE_PATH names it for every
# link, whoever starts the build.
get_filename_component(orv_node_modules "${orv_emscripten_root}" DIRECTORY)
set(orv_node_modules "${orv_node_modules}/nodejs")
if(EXISTS "${orv_node_modules}/acorn")
  set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=${orv_node_modules}")
endif()

# C++ exceptions are off by default in emscripten, and a throw then aborts:
# -fexceptions switches them on, at compilation and at link time, by way of
# JavaScript around every call that may throw. The page (ORV_PAGE, its own
# build folder) takes WebAssembly's own exceptions instead, which every
# current browser runs: its conversions take a fifth to a third less time.
# Every object of a build must be compiled with the same of the two.
if(ORV_PAGE)
  set(orv_exceptions "-fwasm-exceptions")
else()
  set(orv_exceptions "-fexceptions")
endif()
# ORV_WASM_SIMD: WebAssembly's SIMD, so that the SSE2 paths of src/text/ are
# taken (emscripten turns SSE2's intrinsics into SIMD); every current
# browser and node runs it. The page builds its SIMD module beside the
# plain one whatever this says (cmake/page.cmake).
if(ORV_WASM_SIMD)
  set(orv_exceptions "${orv_exceptions} -msimd128 -msse2")
endif()
set(CMAKE_CXX_FLAGS_INIT "${orv_exceptions}")
# The options of the link (the package's src/settings.js documents each):
#   NODERAWFS=1               the program sees the real file system through
#                             node, from the current directory, as on Linux
#   WASM_ASYNC_COMPILATION=0  compiled at start, synchronously: node 20 gives
#                             "Failed to parse URL" otherwise
#   SINGLE_FILE=1             the WebAssembly held in the .js itself
#   ALLOW_MEMORY_GROWTH=1     memory as the report needs (the start is 16 MB)
#   EXIT_RUNTIME=1            main's result becomes node's exit status
#   ENVIRONMENT=node          no code for browsers, which cannot run it as is
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "${orv_exceptions} -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node")
