#!/usr/bin/env bash
# CI step: the page. Builds it with emscripten (the page preset, which also
# zips it as a release package), builds the program, and runs the browser
# tests: the page in headless Chromium against the program's own output.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
# emcc runs node with acorn, which Debian packages as node-acorn; the
# screenshots need a font. Node.js and npm are the machine's own.
install_missing emscripten node-acorn chromium fonts-dejavu-core
command -v node >/dev/null && command -v npm >/dev/null || { echo "page: node and npm are needed"; exit 1; }
stamp "packages"

rm -rf build/page
cmake --workflow --preset page </dev/null
# The release package holds the page's files (and the README and the licence).
zip=$(ls build/page/orv2kvar-*-page.zip)
listing=$(cmake -E tar tf "$zip")
for file in index.html style.css orv2kvar.js sw.js manifest.webmanifest icon.svg README.md LICENSE; do
  grep -q "/$file\$" <<<"$listing" || { echo "page: $zip lacks $file"; exit 1; }
done
ls -l "$zip"
stamp "page"

cmake --workflow --preset release </dev/null
stamp "program"

cd page
npm ci --no-audit --no-fund </dev/null
ORV_PROGRAM=$PWD/../build/release/orv2kvar ORV_PAGE_DIR=$PWD/../build/page/page npm test </dev/null
stamp "browser tests"
