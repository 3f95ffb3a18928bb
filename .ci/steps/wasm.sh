#!/usr/bin/env bash
# CI step: the WebAssembly program orv2kvar.js, built with Debian's emscripten
# twice: plain (the wasm preset) and with WebAssembly's SIMD (wasm-simd, as
# the page's module is built for the browsers that have it). For each, its
# unit tests (GoogleTest built with emscripten from Debian's sources in
# /usr/src/googletest) and every end-to-end case run under node, which the
# presets' tests put in front of each program ("node orv2kvar.js"); then
# generated reports are converted by it and by the x86-64 program alike, and
# reports with names that are not UTF-8.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
# emscripten depends on the package nodejs: one already installed satisfies it,
# whoever made it (this machine's node 20 does), and on a bare Debian it
# brings Debian's own. emcc runs /usr/bin/node (its /usr/share/emscripten/
# .emscripten says so), and the tests the node that CMake finds.
install_missing emscripten node-acorn libgtest-dev g++ perl
echo "node $(node --version) at $(command -v node); emscripten $(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null || echo '?')"
stamp "packages"

# The x86-64 program that the generated reports are held against.
bash .ci/native_reference.sh
for build in wasm wasm-simd; do
  rm -rf "build/$build"
  cmake --preset "$build" </dev/null >/dev/null
  cmake --build --preset "$build" </dev/null
  stamp "WebAssembly build ($build)"

  ctest --preset "$build" </dev/null
  stamp "unit tests and end-to-end cases under node ($build)"

  # Generated reports of 20 games (orvgen), converted turn after turn by the
  # x86-64 program and by this one: every console, exit status and file alike.
  # Names made of report bytes that are not UTF-8 (an 8-bit race and game).
  bash tests/node/names_test.sh "$PWD/build/native-ref/orv2kvar" "$PWD/build/$build/orv2kvar.js" examples </dev/null
  bash tools/compare_outputs.sh "$PWD/build/native-ref/orv2kvar" "node $PWD/build/$build/orv2kvar.js" \
    "$PWD/build/native-ref/tools/orvgen" 20 </dev/null
  stamp "generated reports against the x86-64 program ($build)"
done
