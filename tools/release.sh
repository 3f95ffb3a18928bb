#!/usr/bin/env bash
# Makes every release artefact in one folder:
#
#   tools/release.sh OUT_DIR [WORK_DIR]
#   tools/release.sh --name       only says what it would release, and why
#
# What it makes is a release, VERSION being project(VERSION) of
# CMakeLists.txt, only from a clean git tree whose HEAD is tagged vVERSION;
# any other tree gives a snapshot, VERSION+gHASH (HASH: the first 12 digits
# of the commit), or VERSION+gHASH.dirty when tracked files have changes not
# committed. From an unpacked source archive it makes what the archive was
# made as: its file RELEASE records the version, the commit, the date and
# every file with its mode and SHA-256, and a tree whose files differ from
# that record is refused.
#
# OUT_DIR (new, or empty) receives
#   orv2kvar-VERSION.tar.gz            the source archive: git's files and RELEASE
#   orv2kvar_VERSION-1_amd64.deb       the Debian package, built with dpkg-buildflags' hardening
#   orv2kvar-dev_VERSION-1_amd64.deb   the library's Debian package
#   orv2kvar-VERSION-win64.zip         the Windows program with its README, manual and licence
#   orv2kvar-VERSION-page.zip          the page
#   SHA256SUMS                         the checksums of the five
# and nothing at all when the release fails: the files are made in a folder
# of their own and moved in at the end.
#
# The packages are built from the source archive, unpacked in WORK_DIR (kept
# for a look; a temporary folder by default), so that they hold what the
# archive holds and nothing of the working tree besides. SOURCE_DATE_EPOCH is
# the commit's time unless it is set: every date in every artefact is that
# one, in UTC, every mode is 0644 or 0755 and every owner root, and archive
# entries are sorted, so that two runs in any two folders, time zones,
# umasks and locales give the same bytes.
#
# Needs git (but from a source archive), tar, gzip, cmake, ninja, g++,
# dpkg-dev, file, groff, python3, g++-mingw-w64-x86-64, emscripten and
# node-acorn.
set -euo pipefail
# CPack's .deb takes the modes of its ar members from the files it writes
# them from, so from the umask: the release's are 0644 whatever the caller's.
umask 022
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
die() { echo "release: $*" >&2; exit 1; }
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [WORK_DIR] | --name" >&2; exit 2; }

version=$(sed -n 's/^project(orv2kvar VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || die "no version in CMakeLists.txt"

# What is released: a git checkout (this folder its top), or an unpacked
# source archive.
top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null || true)
if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$source_dir" ]; then
  from=git
  commit=$(git -C "$source_dir" rev-parse HEAD)
  snapshot=$version+g${commit:0:12}
  changes=$(git -C "$source_dir" status --porcelain --untracked-files=no)
  tags=$(git -C "$source_dir" tag --points-at HEAD --list 'v[0-9]*')
  if [ -n "$changes" ]; then
    label=$snapshot.dirty
    why="snapshot: the working tree has changes that are not committed"
  elif grep -qxF "v$version" <<< "$tags"; then
    label=$version
    why="release: HEAD is tagged v$version"
  elif [ -n "$tags" ]; then
    label=$snapshot
    why="snapshot: HEAD is tagged $(tr '\n' ' ' <<< "$tags")but CMakeLists.txt says $version"
  else
    label=$snapshot
    why="snapshot: HEAD has no tag v$version"
  fi
  date=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
elif [ -f "$source_dir/RELEASE" ]; then
  from=archive
  label=$(sed -n 's/^version //p' "$source_dir/RELEASE")
  commit=$(sed -n 's/^commit //p' "$source_dir/RELEASE")
  date=${SOURCE_DATE_EPOCH:-$(sed -n 's/^date //p' "$source_dir/RELEASE")}
  [ -n "$label" ] && [ -n "$commit" ] && [ -n "$date" ] || die "RELEASE lacks its version, commit or date"
  [[ $label == "$version" || $label == "$version+"* ]] ||
    die "RELEASE says $label, but CMakeLists.txt says $version"
  why="from the source archive of $label (commit ${commit:0:12})"
else
  die "$source_dir is neither a git checkout nor an unpacked source archive (it has no RELEASE file)"
fi

if [ "$1" = --name ]; then
  echo "$label ($why)"
  exit 0
fi

for tool in tar gzip sha256sum cmake ninja g++ dpkg dpkg-buildflags dpkg-shlibdeps file groff python3 \
            x86_64-w64-mingw32-g++ emcc; do
  command -v "$tool" > /dev/null || die "$tool is missing"
done

# OUT_DIR: new or empty. The artefacts are made in a folder inside it and
# moved in once all are there; a failure takes that folder away, and OUT_DIR
# too when this run made it.
out_arg=$1
[ ! -e "$out_arg" ] || [ -d "$out_arg" ] || die "$out_arg is not a folder"
if [ -d "$out_arg" ]; then
  [ -z "$(ls -A "$out_arg")" ] || die "$out_arg is not empty"
  made_out=
else
  mkdir -p "$out_arg"
  made_out=yes
fi
out=$(cd "$out_arg" && pwd)
dist=$out/.partial
work=
work_made=
finish() {
  local status=$?
  rm -rf "$dist"
  [ -z "$work_made" ] || rm -rf "$work"
  if [ "$status" != 0 ]; then
    [ -z "$made_out" ] || rm -rf "$out"
    echo "release: failed; nothing was left in $out_arg" >&2
  fi
}
trap finish EXIT
mkdir "$dist"
if [ -n "${2:-}" ]; then
  mkdir -p "$2"
  [ -z "$(ls -A "$2")" ] || die "$2 is not empty"
  work=$(cd "$2" && pwd)
else
  work=$(mktemp -d)
  work_made=yes
fi
# The compiler flags carry the folders' paths (to map them away), one word each.
[[ $work != *[[:space:]]* ]] || die "the work folder's path holds a blank: $work"

export SOURCE_DATE_EPOCH=$date
name=orv2kvar-$label
arch=$(dpkg --print-architecture)
deb=orv2kvar_$label-1_$arch.deb
dev_deb=orv2kvar-dev_$label-1_$arch.deb
step() { echo "== release $label: $*"; }
echo "release $label: $why"

step "source archive"
# The files of the release, as they stand in the working tree (so that a tree
# with changes is released as it will be committed) or in the unpacked
# archive, copied to a folder of their own with modes 0644 or 0755 (0755:
# git's executable ones), beside RELEASE, their record.
stage=$work/stage/$name
mkdir -p "$stage"
files=$work/files
if [ "$from" = git ]; then
  (cd "$source_dir" && git ls-files -s -z) | while IFS= read -r -d '' entry; do
    mode=${entry%% *} path=${entry#*$'\t'}
    [ -e "$source_dir/$path" ] || continue  # deleted, not yet committed
    [ "$mode" = 100755 ] && mode=0755 || mode=0644
    printf '%s %s\n' "$mode" "$path"
  done > "$files"
  {
    echo "version $label"
    echo "commit $commit"
    echo "date $date"
    while read -r mode path; do
      echo "file $mode $(sha256sum < "$source_dir/$path" | cut -d' ' -f1) $path"
    done < "$files"
  } > "$stage/RELEASE"
else
  sed -n 's/^file \([0-7]*\) [0-9a-f]* /\1 /p' "$source_dir/RELEASE" > "$files"
  while read -r kind mode sum path; do
    [ "$kind" = file ] || continue
    [ -f "$source_dir/$path" ] || die "$path, which RELEASE lists, is missing"
    [ "$(sha256sum < "$source_dir/$path" | cut -d' ' -f1)" = "$sum" ] ||
      die "$path differs from the source archive's; release from a git checkout instead"
  done < "$source_dir/RELEASE"
  cp "$source_dir/RELEASE" "$stage/RELEASE"
fi
while read -r mode path; do
  mkdir -p "$stage/$(dirname "$path")"
  cp "$source_dir/$path" "$stage/$path"
  chmod "$mode" "$stage/$path"
done < "$files"
chmod 0644 "$stage/RELEASE"
find "$stage" -type d -exec chmod 0755 {} +
tar -C "$work/stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner -cf - "$name" |
  gzip -9n > "$dist/$name.tar.gz"
tar -C "$work" -xzf "$dist/$name.tar.gz"
src=$work/$name

step "Debian packages"
# Debian's build flags with every hardening feature; the paths of the source
# and the build folder are mapped away, so that the folders leave no trace.
# The optimisation is dpkg-buildflags' -O2. The prefix /usr gives the
# library's files Debian's multiarch folder (lib/x86_64-linux-gnu).
(
  cd "$src"
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CXXFLAGS="$CXXFLAGS $CPPFLAGS -ffile-prefix-map=$src=. -ffile-prefix-map=$work/deb=."
  cmake -S "$src" -B "$work/deb" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DORV_PACKAGE_VERSION="$label" \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG > /dev/null
  cmake --build "$work/deb"
  cd "$work/deb" && cpack -G DEB > /dev/null && cpack --config CPackDevConfig.cmake > /dev/null
)
cp "$work/deb/$deb" "$work/deb/$dev_deb" "$dist/"

step "Windows package"
(cd "$src" && cmake --preset windows -B "$work/windows" -DORV_PACKAGE_VERSION="$label" > /dev/null)
cmake --build "$work/windows" --target orv2kvar
(cd "$work/windows" && cpack -G ZIP > /dev/null)
# CPack's zip dates its entries in local time, with the files' own times
# and modes beside: rewritten, sorted and dated SOURCE_DATE_EPOCH in UTC.
python3 "$src/tools/normalise_zip.py" "$work/windows/$name-win64.zip" "$dist/$name-win64.zip"

step "the page's package"
(cd "$src" && cmake --preset page -B "$work/page" -DORV_PACKAGE_VERSION="$label" > /dev/null)
cmake --build "$work/page" --target page_zip
cp "$work/page/$name-page.zip" "$dist/"

artefacts=("$name.tar.gz" "$deb" "$dev_deb" "$name-win64.zip" "$name-page.zip")
(cd "$dist" && sha256sum -- "${artefacts[@]}" > SHA256SUMS)
for file in "${artefacts[@]}" SHA256SUMS; do mv "$dist/$file" "$out/"; done
step "done"
ls -l "$out"
