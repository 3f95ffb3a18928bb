#!/usr/bin/env bash
# CI step: the WebAssembly program orv2kvar.js, built with Debian's emscripten.
# Its unit tests (GoogleTest built with emscripten from Debian's sources in
# /usr/src/googletest) and every end-to-end case run under node, which the
# wasm preset's tests put in front of each program ("node orv2kvar.js").
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
# emscripten needs a nodejs package: one already installed does, whoever made
# it; on a bare Debian it brings Debian's own.
install_missing emscripten node-acorn libgtest-dev
echo "node $(node --version) at $(command -v node); emscripten $(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null || echo '?')"
stamp "packages"

rm -rf build/wasm
cmake --preset wasm </dev/null >/dev/null
cmake --build --preset wasm </dev/null
stamp "WebAssembly build"

ctest --preset wasm </dev/null
stamp "unit tests and end-to-end cases under node"
