#!/usr/bin/env bash
# Installs the .deb into a scratch root and runs the installed program on the
# example reports: turn 0 builds the map, turn 1 converts with it.
#
#   deb_test.sh PACKAGE.deb [PACKAGE.zip]
#
# With the Windows .zip as well, the .exe from it runs the same two turns
# under Wine (which must be installed), and its console output and files must
# match the installed Linux program's byte for byte.
set -euo pipefail
deb=$(realpath "$1")
zip=${2:+$(realpath "$2")}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
examples=$source_dir/examples
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

[ "$(dpkg-deb -f "$deb" Package)" = orv2kvar ] || fail "package name is not orv2kvar"
root=$scratch/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/orv2kvar
[ -x "$program" ] || fail "usr/bin/orv2kvar is missing or not executable"
for file in usr/share/man/man1/orv2kvar.1.gz usr/share/doc/orv2kvar/README.md \
            usr/share/doc/orv2kvar/copyright usr/share/doc/orv2kvar/changelog.Debian.gz \
            usr/share/bash-completion/completions/orv2kvar \
            usr/share/zsh/vendor-completions/_orv2kvar \
            usr/share/fish/vendor_completions.d/orv2kvar.fish; do
  [ -f "$root/$file" ] || fail "$file is missing"
done
# The packaged bash completion registers itself and completes.
if [ -f "$root/usr/share/bash-completion/completions/orv2kvar" ]; then
  bash "$source_dir/tests/completion/completion_test.sh" \
    "$root/usr/share/bash-completion/completions/orv2kvar" || fail "the packaged bash completion"
fi
if command -v man >/dev/null; then
  man -l "$root/usr/share/man/man1/orv2kvar.1.gz" 2>/dev/null | grep -q '^EXIT STATUS' ||
    fail "the manual page has no EXIT STATUS section"
fi
[ "$("$program" --help < /dev/null | tail -n 1)" = 'Console messages and exit statuses: see the manual page, orv2kvar(1).' ] ||
  fail "--help does not name the manual page"
grep -q '^License: Expat$' "$root/usr/share/doc/orv2kvar/copyright" ||
  fail "the copyright file names no licence"
# The program is linked statically (a static PIE): it needs no shared library,
# so no C library of the system, and Depends names none. Where it was linked
# against the shared C library, the newest C library symbol it needs is at
# most that of the oldest system the README promises, and Depends asks for
# exactly that C library.
depends=$(dpkg-deb -f "$deb" Depends)
needed=$(readelf -d "$program" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  file -b "$program" | grep -q 'static-pie linked' || fail "the program needs no library but is no static PIE"
  [ -z "$depends" ] || fail "the program needs no library, but Depends asks for: $depends"
  echo "statically linked: the program needs no shared library"
else
  oldest=$(grep -o 'glibc [0-9][0-9.]* or later' "$source_dir/README.md" | head -n 1 | cut -d' ' -f2)
  newest=$(objdump -T "$program" | grep -o 'GLIBC_[0-9][0-9.]*' | cut -d_ -f2 | sort -V | tail -n 1)
  if [ -z "$oldest" ] || [ -z "$newest" ]; then
    fail "no glibc version found in the README ($oldest) or the program ($newest)"
  elif [ "$(printf '%s\n' "$newest" "$oldest" | sort -V | tail -n 1)" != "$oldest" ]; then
    fail "the program needs glibc $newest, newer than the README's glibc $oldest"
  fi
  echo "newest glibc symbol: GLIBC_$newest (the README promises glibc $oldest)"
  # Depends follows the shared libraries the program needs: the C library
  # always, the C++ runtime only where it is not linked in.
  grep -qF "libc6 (>= $newest)" <<< "$depends" || fail "Depends does not ask for libc6 (>= $newest): $depends"
  for pair in libstdc++.so:libstdc++6 libgcc_s.so:libgcc-s1; do
    lib=${pair%%:*} package=${pair#*:}
    if grep -qF "$lib" <<< "$needed"; then
      grep -qF "$package" <<< "$depends" || fail "the program needs $lib but Depends lacks $package: $depends"
    else
      ! grep -qF "$package" <<< "$depends" || fail "Depends names $package, which the program does not need: $depends"
    fi
  done
fi
[ "$failed" = 0 ] || exit 1

# Runs the two example turns with the command "$@" in directory $1.
run_turns() {
  local dir=$1; shift
  mkdir "$dir"
  cp "$examples/turn0.rep" "$examples/turn1.rep" "$dir/"
  local turn
  for turn in 0 1; do
    (cd "$dir" && "$@" turn$turn.rep) < /dev/null > "$dir.console$turn" 2> "$dir.stderr$turn" ||
      echo "status $?" >> "$dir.console$turn"
  done
}

run_turns "$scratch/linux" "$program"
# The banner names the version the package was built as (a snapshot's
# package, 1.21.0+gHASH-1, holds the program of 1.21.0).
version=$(dpkg-deb -f "$deb" Version)
version=${version%-*}
banner=$'Rep-converter Orvane v3.5x/VX -> Orvane KVAR\n'"Version ${version%%+*}, free software by the orv2kvar developers"
[ "$(cat "$scratch/linux.console0")" = "$banner"$'\nGetting planet positions\nAll done, result in Human000.rep' ] ||
  { fail "turn 0 console:"; cat "$scratch/linux.console0"; }
# Turn 1 may list the map's planets it did not show between these lines.
[ "$(head -n 2 "$scratch/linux.console1")" = "$banner" ] &&
  [ "$(tail -n 1 "$scratch/linux.console1")" = "All done, result in Human001.rep" ] ||
  { fail "turn 1 console:"; cat "$scratch/linux.console1"; }
if [ -s "$scratch/linux.stderr0" ] || [ -s "$scratch/linux.stderr1" ]; then
  fail "standard error output:"; cat "$scratch"/linux.stderr*
fi
files=$(cd "$scratch/linux" && ls | tr '\n' ' ')
[ "$files" = "Alpha.map Human000.rep Human001.rep turn0.rep turn1.rep " ] || fail "files after the runs: $files"
if [ -f "$scratch/linux/Human000.rep" ]; then
  [ "$(head -n 1 "$scratch/linux/Human000.rep")" = $'\tHumans Report for Orvane KVAR Alpha Turn 0 Dez comz adnaznachna\r' ] ||
    fail "Human000.rep does not start with its header line"
  # Every line of a target report ends in CR LF.
  perl -0777 -ne 'exit(/\A(?:[^\n]*\r\n)+\z/ ? 0 : 1)' "$scratch/linux/Human000.rep" ||
    fail "Human000.rep has a line that does not end in CR LF"
fi
map_size=$(stat -c %s "$scratch/linux/Alpha.map" 2>/dev/null || echo 0)
[ "$map_size" -gt 0 ] && [ $((map_size % 24)) = 0 ] || fail "Alpha.map is $map_size bytes, not whole 24-byte records"

if [ -n "$zip" ]; then
  # One folder of the zip's own name holds the program and three texts for
  # Notepad, CR LF throughout.
  unzip -q "$zip" -d "$scratch/zip"
  folder=$scratch/zip/$(basename "$zip" .zip)
  listing=$(cd "$scratch/zip" && find . -mindepth 1 | sort | tr '\n' ' ')
  want=$(for f in "" /LICENSE.txt /MANUAL.txt /README.txt /orv2kvar.exe; do
           echo "./$(basename "$zip" .zip)$f"; done | tr '\n' ' ')
  [ "$listing" = "$want" ] || fail "the .zip holds $listing"
  for text in LICENSE.txt MANUAL.txt README.txt; do
    [ -s "$folder/$text" ] &&
      perl -0777 -ne 'exit(/\A(?:[^\n]*\r\n)+\z/ && !/\r\r/ ? 0 : 1)' "$folder/$text" ||
      fail "$text is missing, empty, or has a line that does not end in CR LF"
  done
  exe=$folder/orv2kvar.exe
  if [ -f "$exe" ]; then
    # --help names the manual as the package ships it.
    WINEDEBUG=-all wine "$exe" --help < /dev/null > "$scratch/windows.help" 2>/dev/null || true
    [ "$(tail -n 1 "$scratch/windows.help")" = $'Console messages and exit statuses: see MANUAL.txt beside orv2kvar.exe.' ] ||
      fail "the Windows --help does not name MANUAL.txt: $(tail -n 1 "$scratch/windows.help")"
    WINEDEBUG=-all run_turns "$scratch/windows" wine "$exe"
    for f in linux.console0 linux.console1 linux/Alpha.map linux/Human000.rep linux/Human001.rep; do
      w=${f/linux/windows}
      if ! cmp -s "$scratch/$f" "$scratch/$w"; then
        fail "$w differs from the Linux program's $f:"
        diff <(od -An -c "$scratch/$f") <(od -An -c "$scratch/$w") | head -8 || true
      fi
    done
    # Wine may say something of its own on standard error; shown, not judged.
    cat "$scratch"/windows.stderr* 2>/dev/null
  fi
fi

[ "$failed" = 0 ] && echo "install test passed"
exit "$failed"
