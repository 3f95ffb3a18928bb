#!/usr/bin/env bash
# CI step: the ARM64 Linux program, cross-built with g++-aarch64-linux-gnu and
# linked statically. Its unit tests (GoogleTest built for ARM64 from Debian's
# sources in /usr/src/googletest) and every end-to-end case run under
# qemu-aarch64, which the arm64 preset's tests put in front of each program;
# then generated reports are converted by it and by the x86-64 program alike.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
install_missing g++-aarch64-linux-gnu qemu-user libgtest-dev file g++ perl
stamp "packages"

rm -rf build/arm64
cmake --preset arm64 </dev/null >/dev/null
cmake --build --preset arm64 </dev/null
# One static ARM64 executable, needing no system root of its own.
file build/arm64/orv2kvar
file build/arm64/orv2kvar | grep -q 'ARM aarch64.*statically linked'
stamp "ARM64 build"

ctest --preset arm64 </dev/null
stamp "unit tests and end-to-end cases under qemu-aarch64"

# Generated reports of 20 games (orvgen), converted turn after turn by the
# x86-64 program and by this one: every console, exit status and file alike.
bash .ci/native_reference.sh
bash tools/compare_outputs.sh "$PWD/build/native-ref/orv2kvar" "qemu-aarch64 $PWD/build/arm64/orv2kvar" \
  "$PWD/build/native-ref/tools/orvgen" 20 </dev/null
stamp "generated reports against the x86-64 program"
