#!/usr/bin/env bash
# Builds the x86-64 program and orvgen in build/native-ref (once: the steps
# that compare another platform's outputs with it share the build). The tests
# are configured, so that orvgen is there, but not built.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/native-ref -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" </dev/null >/dev/null
cmake --build build/native-ref --target orv2kvar orvgen </dev/null >/dev/null
