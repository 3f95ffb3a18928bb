#!/usr/bin/env bash
# Every C++ file of the tree as .clang-format lays it out: prints what
# differs and fails when anything does. `clang-format -i FILE` mends a file.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cc' '*.h')
clang-format --dry-run -Werror "${files[@]}"
echo "format check passed: ${#files[@]} files"
