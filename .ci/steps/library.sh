#!/usr/bin/env bash
# CI step: the library as another program gets it. The Development component
# is installed into a scratch prefix, which is then moved (the installed
# files find each other from where they lie); the example program is built
# against it through find_package and through pkg-config, and inside another
# project through add_subdirectory; each build converts the example reports,
# and its targets and map must be the command-line program's byte for byte.
# Then the two packages: the program's holds none of the library's files,
# orv2kvar-dev holds them.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
install_missing cmake ninja-build g++ pkgconf dpkg
stamp "packages"

root=$PWD
build=$root/build/library
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF </dev/null >/dev/null
cmake --build "$build" </dev/null
cmake --install "$build" --component Development --prefix "$scratch/installed" </dev/null
mv "$scratch/installed" "$scratch/prefix"
prefix=$scratch/prefix
stamp "library built and installed"

# The installed header stands alone: nothing of the tree's own headers.
echo '#include <orv2kvar/converter.h>' |
  g++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I "$prefix/include" -x c++ - ||
  fail "the installed header does not compile on its own"

# What the command line writes for the two turns.
mkdir "$scratch/cli"
cp examples/turn0.rep examples/turn1.rep "$scratch/cli/"
(cd "$scratch/cli" && "$build/orv2kvar" turn0.rep </dev/null >/dev/null &&
  "$build/orv2kvar" turn1.rep </dev/null >/dev/null)

# Runs one build of the example and compares what it wrote.
check_example() {
  local what=$1 program=$2 out=$scratch/out-$1 file
  mkdir "$out"
  if ! "$program" "$root/examples" "$out" >"$scratch/console-$what"; then
    fail "$what: the example program failed"
    cat "$scratch/console-$what"
    return
  fi
  for file in Human000.rep Human001.rep Alpha.map; do
    cmp "$scratch/cli/$file" "$out/$file" || fail "$what: $file differs from the command line's"
  done
}

cmake -S examples/library -B "$scratch/find-package" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON </dev/null >/dev/null
cmake --build "$scratch/find-package" </dev/null >/dev/null
check_example find_package "$scratch/find-package/convert_turns"
stamp "find_package"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion orv2kvar)" = "$(sed -n 's/^project(orv2kvar VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  fail "pkg-config gives another version"
# shellcheck disable=SC2046
g++ -std=c++17 -Wall -Wextra -Werror examples/library/convert_turns.cc \
  $(pkg-config --cflags --libs orv2kvar) -o "$scratch/pkg-config-convert_turns"
check_example pkg-config "$scratch/pkg-config-convert_turns"
stamp "pkg-config"

mkdir "$scratch/host"
cat >"$scratch/host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(host LANGUAGES CXX)
set(ORV_BUILD_TESTS OFF)
add_subdirectory("$root" orv2kvar EXCLUDE_FROM_ALL)
add_executable(convert_turns "$root/examples/library/convert_turns.cc")
target_link_libraries(convert_turns PRIVATE orv2kvar::converter)
CMAKE
cmake -S "$scratch/host" -B "$scratch/host/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  </dev/null >/dev/null
cmake --build "$scratch/host/build" </dev/null >/dev/null
check_example add_subdirectory "$scratch/host/build/convert_turns"
stamp "add_subdirectory"

# The packages: orv2kvar as it was, orv2kvar-dev with the library.
(cd "$build" && cpack -G DEB </dev/null >/dev/null && cpack --config CPackDevConfig.cmake </dev/null >/dev/null)
version=$(dpkg-deb -f "$build"/orv2kvar_*.deb Version)
program_deb=$build/orv2kvar_${version}_$(dpkg --print-architecture).deb
dev_deb=$build/orv2kvar-dev_${version}_$(dpkg --print-architecture).deb
[ -f "$program_deb" ] || fail "no $program_deb"
[ -f "$dev_deb" ] || fail "no $dev_deb"
dpkg-deb -c "$program_deb" >"$scratch/program-files"
dpkg-deb -c "$dev_deb" >"$scratch/dev-files"
if grep -E 'usr/(include|lib)/' "$scratch/program-files"; then
  fail "the program's package holds files of the library"
fi
for file in usr/include/orv2kvar/converter.h usr/lib/liborv2kvar.a usr/lib/pkgconfig/orv2kvar.pc \
  usr/lib/cmake/orv2kvar/orv2kvar-config.cmake usr/lib/cmake/orv2kvar/orv2kvar-config-version.cmake \
  usr/share/doc/orv2kvar-dev/copyright usr/share/doc/orv2kvar-dev/changelog.Debian.gz; do
  grep -q " \./$file\$" "$scratch/dev-files" || fail "orv2kvar-dev lacks $file"
done
if grep 'usr/bin/' "$scratch/dev-files"; then fail "orv2kvar-dev holds a program"; fi
# Where lintian is installed (the release step installs it), no error in
# orv2kvar-dev; its warnings are shown.
if command -v lintian >/dev/null; then
  lintian "$dev_deb" </dev/null || true
  lintian --fail-on error "$dev_deb" </dev/null >/dev/null 2>&1 || fail "lintian finds errors in orv2kvar-dev"
fi
stamp "packages"

if [ "$failed" -ne 0 ]; then
  echo "library step failed"
  exit 1
fi
echo "library step passed"
