#!/usr/bin/env bash
# Makes every release artefact in one folder:
#
#   tools/release.sh OUT_DIR [WORK_DIR]
#
# OUT_DIR (new, or empty) receives
#   orv2kvar-VERSION.tar.gz          the source archive: git's files, nothing else
#   orv2kvar_VERSION-1_amd64.deb     the Debian package, built with dpkg-buildflags' hardening
#   orv2kvar-VERSION-win64.zip       the Windows program with its README, manual and licence
#   orv2kvar-VERSION-page.zip         the page
#   SHA256SUMS                       the checksums of the four
#
# The packages are built from the source archive, unpacked in WORK_DIR (kept
# for a look; a temporary folder by default), so that they hold what the
# archive holds and nothing of the working tree besides. SOURCE_DATE_EPOCH is
# the last commit's time unless it is set: every date in every artefact is
# that one, and two runs from any two folders give the same bytes.
#
# Needs git, tar, gzip, cmake, ninja, g++, dpkg-dev, file, groff,
# g++-mingw-w64-x86-64, emscripten and node-acorn.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [WORK_DIR]" >&2; exit 2; }
# A folder of its own, new or empty.
new_folder() {
  mkdir -p "$1"
  [ -z "$(ls -A "$1")" ] || { echo "release: $1 is not empty" >&2; exit 2; }
  (cd "$1" && pwd)
}
out=$(new_folder "$1")
if [ -n "${2:-}" ]; then
  work=$(new_folder "$2")
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
for tool in git tar gzip cmake ninja g++ dpkg-buildflags dpkg-shlibdeps file groff \
            x86_64-w64-mingw32-g++ emcc; do
  command -v "$tool" > /dev/null || { echo "release: $tool is missing" >&2; exit 1; }
done
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  echo "release: note: the working tree has changes that are not committed; they are released"
fi

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
version=$(sed -n 's/^project(orv2kvar VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
name=orv2kvar-$version
step() { echo "== release $version: $*"; }

step "source archive"
# The files git tracks, as they stand in the working tree (so that a tree
# with changes is released as it will be committed), in a fixed order with
# fixed owners, modes and dates.
(cd "$source_dir" && git ls-files -z | while IFS= read -r -d '' f; do
   [ -e "$f" ] && printf '%s\0' "$f"
 done) |
  tar -C "$source_dir" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
      --owner=0 --group=0 --numeric-owner --mode='u+rw,go+r,go-w' \
      --transform="flags=rh;s,^,$name/," --no-recursion --null --files-from=- -cf - |
  gzip -9n > "$out/$name.tar.gz"
tar -C "$work" -xzf "$out/$name.tar.gz"
src=$work/$name

step "Debian package"
# Debian's build flags with every hardening feature; the paths of the source
# and the build folder are mapped away, so that the folders leave no trace.
# The optimisation is dpkg-buildflags' -O2.
(
  cd "$src"
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CXXFLAGS="$CXXFLAGS $CPPFLAGS -ffile-prefix-map=$work/deb=."
  cmake -S "$src" -B "$work/deb" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG > /dev/null
  cmake --build "$work/deb"
  cd "$work/deb" && cpack -G DEB > /dev/null
)
cp "$work"/deb/orv2kvar_*.deb "$out/"

step "Windows package"
(cd "$src" && cmake --preset windows -B "$work/windows" > /dev/null)
cmake --build "$work/windows"
(cd "$work/windows" && cpack -G ZIP > /dev/null)
cp "$work/windows/$name-win64.zip" "$out/"

step "the page's package"
(cd "$src" && cmake --preset page -B "$work/page" > /dev/null)
cmake --build "$work/page"
cp "$work/page/$name-page.zip" "$out/"

(cd "$out" && sha256sum -- *.deb *.zip *.tar.gz > SHA256SUMS)
step "done"
ls -l "$out"
