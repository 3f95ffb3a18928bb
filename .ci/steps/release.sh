#!/usr/bin/env bash
# CI step: the release. tools/release.sh makes every artefact twice, in two
# folders, and the two must be the same byte for byte; lintian finds no error
# and no warning in the .deb; the install test passes on the .deb and the
# Windows zip; and the source archive, unpacked, builds and tests with the
# README's two commands.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
install_missing cmake ninja-build g++ dpkg-dev file groff-base g++-mingw-w64-x86-64 \
  emscripten node-acorn lintian unzip wine wine64 man-db
stamp "packages"

rm -rf build/release-a build/release-b
bash tools/release.sh build/release-a/out build/release-a/work </dev/null
stamp "release, first build"
bash tools/release.sh build/release-b/out build/release-b/work </dev/null
stamp "release, second build"

# Reproducible: the same bytes from the other folder.
different=0
for file in build/release-a/out/*; do
  if ! cmp -s "$file" "build/release-b/out/${file##*/}"; then
    echo "release: ${file##*/} differs between the two builds"; different=1
  fi
done
[ "$(ls build/release-a/out)" = "$(ls build/release-b/out)" ] || { echo "release: the folders differ"; different=1; }
[ "$different" = 0 ] || { ls -l build/release-a/out build/release-b/out; exit 1; }
(cd build/release-a/out && sha256sum -c SHA256SUMS)
echo "the two builds are identical"

deb=$(ls build/release-a/out/*.deb)
echo "lintian, every tag and override:"
lintian --display-info --pedantic --show-overrides "$deb" </dev/null || true
lintian --fail-on error,warning "$deb" </dev/null
stamp "lintian"

export WINEDEBUG=-all
export WINEPREFIX=$PWD/build/release-a/wineprefix
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init </dev/null >/dev/null 2>&1
bash tests/install/deb_test.sh "$deb" build/release-a/out/*-win64.zip </dev/null
stamp "install test"

# The source archive, unpacked where no build has been, with the README's
# two commands.
archive=$(ls build/release-a/out/*.tar.gz)
mkdir build/release-a/unpacked
tar -C build/release-a/unpacked -xzf "$archive"
(
  cd build/release-a/unpacked/*/
  [ ! -e build ] && [ ! -e .git ] || { echo "release: the source archive holds build/ or .git"; exit 1; }
  cmake --workflow --preset release </dev/null && (cd examples && ../build/release/orv2kvar turn0.rep)
  cmake --workflow --preset test </dev/null
)
stamp "source archive built and tested"
