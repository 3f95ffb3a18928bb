#!/usr/bin/env bash
# CI step: the library as another program gets it. The Development component
# is installed into a scratch prefix, which is then moved (the installed
# files find each other from where they lie); the example program is built
# against it through find_package and through pkg-config, and inside another
# project through add_subdirectory, which gets the library and nothing else
# (no tests, no install rules, no CPack, its own package name kept); each
# build converts the example reports, and its targets and map must be the
# command-line program's byte for byte. The same with the shared library
# (BUILD_SHARED_LIBS=ON), which exports the API alone; the static one links
# into a shared library of another program and adds nothing of its own to
# what that exports. Then the two packages: the program's holds none of the
# library's files, orv2kvar-dev holds them, in the multiarch folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
install_missing cmake ninja-build g++ pkgconf dpkg dpkg-dev binutils
stamp "packages"

root=$PWD
build=$root/build/library
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The prefix /usr, as for the packages: the library's files go to the
# multiarch folder, lib/x86_64-linux-gnu on x86-64 Debian.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
rm -rf "$build" "$build-shared"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr </dev/null >/dev/null
cmake --build "$build" </dev/null
cmake --install "$build" --component Development --prefix "$scratch/installed" </dev/null
mv "$scratch/installed" "$scratch/prefix"
prefix=$scratch/prefix
libdir=$prefix/lib/$multiarch
cmake -S . -B "$build-shared" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
  -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr </dev/null >/dev/null
cmake --build "$build-shared" --target orv2kvar_converter </dev/null >/dev/null
cmake --install "$build-shared" --component Development --prefix "$scratch/shared" </dev/null >/dev/null
stamp "library built and installed, static and shared"

# Nothing of the packages' own files in a plain install.
cmake --install "$build" --prefix "$scratch/plain" </dev/null >/dev/null
(cd "$scratch/plain" && find . -type f | sort) >"$scratch/plain-files"
if grep -E 'lintian|changelog\.Debian' "$scratch/plain-files"; then
  fail "a plain cmake --install puts files of the packages alone into the prefix"
fi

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

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion orv2kvar)" = "$(sed -n 's/^project(orv2kvar VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  fail "pkg-config gives another version"
# shellcheck disable=SC2046
g++ -std=c++17 -Wall -Wextra -Werror examples/library/convert_turns.cc \
  $(pkg-config --cflags --libs orv2kvar) -o "$scratch/pkg-config-convert_turns"
check_example pkg-config "$scratch/pkg-config-convert_turns"
stamp "pkg-config"

# The shared library: liborv2kvar.so.MAJOR, exporting orv2kvar:: alone.
shared=$scratch/shared/lib/$multiarch
major=$(sed -n 's/^project(orv2kvar VERSION \([0-9]*\)\..*/\1/p' CMakeLists.txt)
[ "$(readelf -d "$shared/liborv2kvar.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" = "liborv2kvar.so.$major" ] ||
  fail "the shared library's SONAME is not liborv2kvar.so.$major"
nm -DC --defined-only "$shared/liborv2kvar.so" | grep -v ' orv2kvar::' >"$scratch/other-symbols" || true
if [ -s "$scratch/other-symbols" ]; then
  fail "the shared library exports more than orv2kvar::"
  head "$scratch/other-symbols"
fi
cmake -S examples/library -B "$scratch/find-package-shared" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/shared" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON </dev/null >/dev/null
cmake --build "$scratch/find-package-shared" </dev/null >/dev/null
readelf -d "$scratch/find-package-shared/convert_turns" | grep -q "NEEDED.*liborv2kvar.so.$major" ||
  fail "the example built with the shared library does not load it"
check_example find_package-shared "$scratch/find-package-shared/convert_turns"
# shellcheck disable=SC2046
g++ -std=c++17 -Wall -Wextra -Werror examples/library/convert_turns.cc \
  $(PKG_CONFIG_PATH=$shared/pkgconfig pkg-config --cflags --libs orv2kvar) -Wl,-rpath,"$shared" \
  -o "$scratch/pkg-config-shared-convert_turns"
check_example pkg-config-shared "$scratch/pkg-config-shared-convert_turns"
stamp "shared library"

# The static library is position-independent: it links into a shared library
# of another program, which then exports nothing of the converter's own
# (orv::), only the API's calls, whose visibility the header sets.
cat >"$scratch/plugin.cc" <<'CC'
#include <orv2kvar/converter.h>
extern "C" int plugin_convert(const char* source) {
  orv2kvar::ConvertRequest request;
  request.Source = source;
  return orv2kvar::ConvertReport(request).Status;
}
CC
if g++ -std=c++17 -shared -fPIC -I "$prefix/include" "$scratch/plugin.cc" "$libdir/liborv2kvar.a" \
     -o "$scratch/libplugin.so" 2>"$scratch/plugin.err"; then
  if nm -DC --defined-only "$scratch/libplugin.so" | grep ' orv::'; then
    fail "the static library's symbols are exported by the shared library it links into"
  fi
else
  fail "the static library does not link into a shared one"
  head "$scratch/plugin.err"
fi
stamp "static library in a shared one"

# Inside another project: add_subdirectory gives the library alone. The host
# sets its own package name and has install rules and tests of its own.
mkdir "$scratch/host"
cat >"$scratch/host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(host LANGUAGES CXX)
enable_testing()
add_subdirectory("$root" orv2kvar)
add_executable(convert_turns "$root/examples/library/convert_turns.cc")
target_link_libraries(convert_turns PRIVATE orv2kvar::converter)
add_test(NAME host_runs COMMAND convert_turns)
install(TARGETS convert_turns)
set(CPACK_PACKAGE_NAME host)
set(CPACK_GENERATOR TGZ)
include(CPack)
CMAKE
cmake -S "$scratch/host" -B "$scratch/host/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  </dev/null >/dev/null
cmake --build "$scratch/host/build" </dev/null >/dev/null
check_example add_subdirectory "$scratch/host/build/convert_turns"
host_tests=$(cd "$scratch/host/build" && ctest -N | sed -n 's/^Total Tests: //p')
[ "$host_tests" = 1 ] || fail "add_subdirectory: the host has $host_tests tests, not its own one"
[ ! -e "$scratch/host/build/orv2kvar/orv2kvar" ] || fail "add_subdirectory: the program was built"
[ ! -e "$scratch/host/build/orv2kvar/CPackDevConfig.cmake" ] || fail "add_subdirectory: orv2kvar-dev's CPack file was written"
grep -q '^set(CPACK_PACKAGE_NAME "host")$' "$scratch/host/build/CPackConfig.cmake" ||
  fail "add_subdirectory: the host's package name was overwritten: $(grep 'CPACK_PACKAGE_NAME ' "$scratch/host/build/CPackConfig.cmake")"
cmake --install "$scratch/host/build" --prefix "$scratch/host/installed" </dev/null >/dev/null
host_files=$(cd "$scratch/host/installed" && find . -type f | sort | tr '\n' ' ')
[ "$host_files" = "./bin/convert_turns " ] || fail "add_subdirectory: the host installs $host_files"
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
for file in usr/include/orv2kvar/converter.h usr/include/orv2kvar/version.h \
  "usr/lib/$multiarch/liborv2kvar.a" "usr/lib/$multiarch/pkgconfig/orv2kvar.pc" \
  "usr/lib/$multiarch/cmake/orv2kvar/orv2kvar-config.cmake" \
  "usr/lib/$multiarch/cmake/orv2kvar/orv2kvar-config-version.cmake" \
  usr/share/doc/orv2kvar-dev/copyright usr/share/doc/orv2kvar-dev/changelog.Debian.gz \
  usr/share/lintian/overrides/orv2kvar-dev; do
  grep -q " \./$file\$" "$scratch/dev-files" || fail "orv2kvar-dev lacks $file"
done
if grep 'usr/bin/' "$scratch/dev-files"; then fail "orv2kvar-dev holds a program"; fi
for file in usr/bin/orv2kvar usr/share/doc/orv2kvar/changelog.Debian.gz usr/share/lintian/overrides/orv2kvar; do
  grep -q " \./$file\$" "$scratch/program-files" || fail "orv2kvar's package lacks $file"
done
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
