#!/usr/bin/env bash
# CI step: the Windows executable, cross-built with MinGW-w64, runs the
# end-to-end cases under Wine; then both packages are built and installed
# into scratch roots, and the installed programs run the example reports.
set -euo pipefail
cd "$(dirname "$0")/../.."
step_start=$SECONDS
stamp() { echo "-- $1: $((SECONDS - step_start)) s since the step began"; }

. .ci/install_missing.sh
install_missing g++-mingw-w64-x86-64 wine wine64 dpkg-dev file unzip groff-base
stamp "packages"

# The Windows executable and its .zip.
rm -rf build/windows
cmake --workflow --preset windows </dev/null
(cd build/windows && cpack -G ZIP </dev/null)
stamp "Windows build"

# Wine gets a prefix of its own in the build tree, made once before the tests
# so that parallel tests do not race to make it; one wineserver serves them all.
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build/wineprefix
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init </dev/null >/dev/null 2>&1
stamp "Wine prefix"

# The same end-to-end cases, against the .exe: a test-only configuration
# whose cases run "wine orv2kvar.exe" (nothing is built there).
rm -rf build/win
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DORV_E2E_PROGRAM=wine $PWD/build/windows/orv2kvar.exe" </dev/null >/dev/null
# Wine itself now and then fails to start a process under load (exit status
# 1, nothing printed); a case is tried once more then. A real fault fails
# both times, and each failure's output is shown.
ctest --test-dir build/win -R '^e2e\.' -j4 --output-on-failure --repeat until-pass:2 </dev/null
for reason in tests/e2e/cases/*/skip_on_wine; do
  if [ -e "$reason" ]; then
    echo "skipped under Wine: $(basename "$(dirname "$reason")"): $(cat "$reason")"
  fi
done
stamp "end-to-end cases under Wine"

# Runs at once on one game take turns with the Windows lock (a file open for
# one handle only, deleted with it) and the temporary map made with CREATE_NEW.
bash tests/faults/concurrency_test.sh "wine $PWD/build/windows/orv2kvar.exe" 5 10 </dev/null
stamp "concurrent runs under Wine"

# The .deb, from an optimised Linux build without the tests. At -O3, g++ 12
# warns falsely (-Wrestrict) inside std::string, which -Werror makes fatal.
rm -rf build/win-deb
cmake -S . -B build/win-deb -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DORV_BUILD_TESTS=OFF </dev/null >/dev/null
cmake --build build/win-deb --target orv2kvar </dev/null
(cd build/win-deb && cpack -G DEB </dev/null)
stamp "Linux package"

bash tests/install/deb_test.sh build/win-deb/orv2kvar_*_amd64.deb build/windows/orv2kvar-*-win64.zip </dev/null
stamp "install test"

# Names outside the ANSI code page and from 8-bit reports, links, a directory
# and a FIFO at the program's names: the .exe under Wine, beside the Linux
# program where the two must agree.
bash tests/faults/wine_test.sh "wine $PWD/build/windows/orv2kvar.exe" build/win-deb/orv2kvar examples </dev/null
stamp "names and links under Wine"
