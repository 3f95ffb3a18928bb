#!/usr/bin/env bash
# CI step: the release. tools/release.sh makes every artefact twice, from the
# git checkout and then from the source archive that the first made, in two
# other folders, time zones, umasks and locales, and every file must have the
# same SHA-256; what it releases as (a release at a tag vVERSION, a snapshot
# otherwise) is checked on a scratch clone, and a source tree it cannot
# release from is refused with one line and nothing left behind. lintian
# finds no error and no warning in the two .debs; the install test passes on
# the .deb and the Windows zip; the source archive, unpacked, builds and
# tests with the README's two commands; and a build with a sanitizer in
# CMAKE_CXX_FLAGS links a program that runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
install_missing cmake ninja-build g++ git dpkg-dev file groff-base python3 g++-mingw-w64-x86-64 \
  emscripten node-acorn lintian unzip wine wine64 man-db
stamp "packages"

root=$PWD
failed=0
fail() { echo "FAIL: $*"; failed=1; }
rm -rf build/release-a build/release-b build/release-names build/release-asan

# The first build from the checkout, the second from its source archive.
(umask 022 && TZ=UTC LC_ALL=C bash tools/release.sh build/release-a/out build/release-a/work </dev/null)
stamp "release, first build (from git, UTC, umask 022, C locale)"
archive=$(ls build/release-a/out/*.tar.gz)
mkdir -p build/release-b/source
tar -C build/release-b/source -xzf "$archive"
unpacked=$(ls -d build/release-b/source/*/)
(umask 002 && cd "$unpacked" && TZ=Pacific/Chatham LC_ALL=C.UTF-8 \
  bash tools/release.sh "$root/build/release-b/out" "$root/build/release-b/work" </dev/null)
stamp "release, second build (from the archive, UTC+13:45, umask 002, C.UTF-8)"

# Reproducible: the same files, each with the same SHA-256.
(cd build/release-a/out && sha256sum -- *) >build/release-a/sums
(cd build/release-b/out && sha256sum -- *) >build/release-b/sums
if ! diff build/release-a/sums build/release-b/sums; then
  fail "the two builds differ"
  ls -l build/release-a/out build/release-b/out
fi
(cd build/release-a/out && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
[ "$(wc -l <build/release-a/out/SHA256SUMS)" = 5 ] || fail "SHA256SUMS does not list the five files"
[ "$failed" = 0 ] || exit 1
echo "the two builds are identical:"
cat build/release-a/sums

# What release.sh releases as, on a scratch clone of this commit: a release
# only at the matching tag on a clean tree.
names=build/release-names
git init -q "$names"
git -C "$names" fetch -q "$root" HEAD
git -C "$names" checkout -q FETCH_HEAD
version=$(sed -n 's/^project(orv2kvar VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
hash=$(git -C "$names" rev-parse HEAD | cut -c1-12)
expect_name() {
  local want=$1 got
  got=$(bash "$names/tools/release.sh" --name)
  [ "${got%% *}" = "$want" ] || fail "release.sh --name says \"$got\", not $want"
  echo "  $got"
}
expect_name "$version+g$hash"
git -C "$names" -c user.name=ci -c user.email=ci@invalid tag -a "v9.9.9" -m other
expect_name "$version+g$hash"
git -C "$names" -c user.name=ci -c user.email=ci@invalid tag -a "v$version" -m "orv2kvar $version"
expect_name "$version"
echo "# a change" >>"$names/README.md"
expect_name "$version+g$hash.dirty"
# From the archive: the archive's own name; a changed file, or no record,
# is refused in one line, and the new output folder is not left behind.
got=$(cd "$unpacked" && bash tools/release.sh --name)
[ "${got%% *}" = "$(basename "$archive" .tar.gz | sed 's/^orv2kvar-//')" ] || fail "from the archive, --name says $got"
refuse() {
  local what=$1 want=$2 errors
  if (cd "$unpacked" && bash tools/release.sh "$root/build/release-b/refused" </dev/null \
        >/dev/null 2>"$root/build/release-b/refused.err"); then
    fail "$what: released"
  fi
  errors=$(cat build/release-b/refused.err)
  grep -qF "$want" <<<"$errors" || fail "$what: it said \"$errors\""
  [ ! -e build/release-b/refused ] || fail "$what: left build/release-b/refused behind"
  echo "  $what: $(head -n 1 build/release-b/refused.err)"
}
echo "# a change" >>"$unpacked/README.md"
refuse "a changed file" "README.md differs from the source archive's"
rm "$unpacked/RELEASE"
refuse "no record" "neither a git checkout nor an unpacked source archive"
stamp "release names"

deb=$(ls build/release-a/out/orv2kvar_*.deb)
dev_deb=$(ls build/release-a/out/orv2kvar-dev_*.deb)
echo "lintian, every tag and override:"
lintian --display-info --pedantic --show-overrides "$deb" "$dev_deb" </dev/null || true
lintian --fail-on error,warning "$deb" "$dev_deb" </dev/null
# The library's pkg-config file in the multiarch folder, as a cross build
# looks for it.
dpkg-deb -c "$dev_deb" | grep -q " \./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pkgconfig/orv2kvar\.pc$" ||
  fail "orv2kvar-dev has no multiarch orv2kvar.pc"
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
mkdir build/release-a/unpacked
tar -C build/release-a/unpacked -xzf "$archive"
(
  cd build/release-a/unpacked/*/
  [ ! -e build ] && [ ! -e .git ] || { echo "release: the source archive holds build/ or .git"; exit 1; }
  cmake --workflow --preset release </dev/null && (cd examples && ../build/release/orv2kvar turn0.rep)
  cmake --workflow --preset test </dev/null
)
stamp "source archive built and tested"

# Sanitizer flags of one's own, as distributions' checks add them: the
# program links as an ordinary PIE, and runs.
cmake -S . -B build/release-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=address </dev/null >/dev/null
cmake --build build/release-asan --target orv2kvar </dev/null >/dev/null
if version_text=$(build/release-asan/orv2kvar --version </dev/null 2>&1); then
  grep -qx "Version $version, free software by the orv2kvar developers" <<<"$version_text" ||
    fail "the sanitizer build's --version says: $version_text"
else
  fail "the sanitizer build does not run (status $?): $version_text"
fi
file -b build/release-asan/orv2kvar | grep -q 'dynamically linked' ||
  fail "the sanitizer build is not an ordinary PIE: $(file -b build/release-asan/orv2kvar)"
stamp "sanitizer flags"

[ "$failed" = 0 ] || { echo "release step failed"; exit 1; }
echo "release step passed"
