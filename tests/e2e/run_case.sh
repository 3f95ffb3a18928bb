#!/usr/bin/env bash
# Runs one golden case against the real program in a fresh directory.
#
#   run_case.sh PROGRAM CASE_DIR VERSION
#
# VERSION is the build's version: "@VERSION@" in a console file stands for it,
# so that a new version changes no case.
#
# A case folder holds:
#   files/        what the directory holds before the first run. A name ending
#                 in .lf is a text whose LF line ends become CR LF (the suffix
#                 is dropped); one ending in .hex is hexadecimal bytes
#                 (blanks, line ends and "#" comments ignored); anything else
#                 is copied as it is.
#   run1/, run2/  one folder per run, in order (or the case folder itself for
#                 a single run), each with:
#     args        the command-line arguments, one a line (none when missing)
#     stdin       the bytes fed on standard input (none when missing)
#     console     the exact console output, "@VERSION@" standing for VERSION
#     status      the exit status
#     expect/     files the directory must hold after the run, named and
#                 encoded as under files/. No other file may appear.
#     as_nobody   when present, the program runs as user nobody (when the
#                 runner is root), so that permissions hold
#     setup       when present, a bash script run in the directory first
#     fsize       when present, the file-size limit (bash's ulimit -f: 1024-byte blocks)
#   skip_on_wine  when present, the reason the case cannot run under Wine; the
#                 case is then skipped (exit status 77) when PROGRAM starts
#                 with wine or wine64, or ORV_E2E_WINE=1
# PROGRAM may be several words (say "wine orv2kvar.exe", "node orv2kvar.js"),
# the last one the program's file; ORV_RUNNER_PREFIX is put in front of it too.
set -u
read -r -a program_words <<< "$1"
program_file=${program_words[${#program_words[@]}-1]}
if [ -e "$program_file" ]; then
  program_file=$(cd "$(dirname "$program_file")" && pwd)/$(basename "$program_file")
  program_words[${#program_words[@]}-1]=$program_file
fi
program=${program_words[*]}
case_dir=$(cd "$2" && pwd)
version=${3:?"run_case.sh: the build's version is the third argument"}
if [ -f "$case_dir/skip_on_wine" ]; then
  read -r first_word _ <<< "$program"
  case "${first_word##*/}" in
    wine|wine64) ORV_E2E_WINE=1 ;;
  esac
  if [ "${ORV_E2E_WINE:-}" = 1 ]; then
    echo "skipped: $(tr '\n' ' ' < "$case_dir/skip_on_wine" | sed 's/ *$//')"
    exit 77
  fi
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/orv2kvar-e2e.XXXXXX")
chmod 755 "$work"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
dir="$work/dir"
mkdir "$dir"
failed=0

. "$(dirname "${BASH_SOURCE[0]}")/fixtures.sh"
hexdump24() { od -An -v -tx1 -w24 "$1" | sed 's/^ //'; }

if [ -d "$case_dir/files" ]; then
  for f in "$case_dir"/files/*; do
    [ -e "$f" ] || continue
    decode "$f" > "$dir/$(target_name "$f")"
  done
fi

runs=()
for r in "$case_dir"/run[0-9]*; do [ -d "$r" ] && runs+=("$r"); done
[ ${#runs[@]} -eq 0 ] && runs=("$case_dir")

for run in "${runs[@]}"; do
  name=${run#"$case_dir"}; name=${name#/}; [ -n "$name" ] || name=run
  args=()
  if [ -f "$run/args" ]; then
    while IFS= read -r line || [ -n "$line" ]; do args+=("$line"); done < "$run/args"
  fi
  [ -f "$run/setup" ] && (cd "$dir" && bash "$run/setup")
  before=$(cd "$dir" && ls -A | sort)
  stdin=/dev/null
  [ -f "$run/stdin" ] && stdin="$run/stdin"
  cp "$stdin" "$work/stdin"
  chmod 644 "$work/stdin"
  prefix=()
  run_program=$program
  if [ -f "$run/as_nobody" ] && [ "$(id -u)" = 0 ]; then
    # Root passes every permission check; user nobody does not. Nobody may
    # not reach the build tree, so it runs a copy kept beside the directory.
    prefix=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    if [ -f "$program_file" ]; then
      cp "$program_file" "$work/program"; chmod 755 "$work/program"
      run_program="${program_words[*]:0:${#program_words[@]}-1} $work/program"
    fi
  fi
  limit=unlimited
  [ -f "$run/fsize" ] && limit=$(cat "$run/fsize")
  # shellcheck disable=SC2086
  (cd "$dir" && ulimit -f "$limit" &&
     exec ${ORV_RUNNER_PREFIX:-} "${prefix[@]}" $run_program "${args[@]}") \
     < "$work/stdin" > "$work/console" 2> "$work/stderr"
  status=$?

  want_status=$(cat "$run/status" 2>/dev/null || echo 0)
  if [ "$status" != "$want_status" ]; then
    echo "[$name] exit status $status, expected $want_status"; failed=1
  fi
  want_console=$work/want_console
  if ! sed "s/@VERSION@/$version/g" "$run/console" > "$want_console" ||
     ! cmp -s "$work/console" "$want_console"; then
    echo "[$name] console differs (--- expected, +++ actual):"
    diff -u "$want_console" "$work/console" | tail -n +3; failed=1
  fi
  if [ -s "$work/stderr" ]; then
    echo "[$name] unexpected standard error output:"; cat "$work/stderr"; failed=1
  fi

  expected_names=()
  if [ -d "$run/expect" ]; then
    for f in "$run"/expect/*; do
      [ -e "$f" ] || continue
      n=$(target_name "$f"); expected_names+=("$n")
      if [ ! -f "$dir/$n" ]; then
        echo "[$name] $n was not written"; failed=1; continue
      fi
      decode "$f" > "$work/want"
      if ! cmp -s "$work/want" "$dir/$n"; then
        echo "[$name] $n differs (--- expected, +++ actual):"
        case "$f" in
          *.hex) diff -u <(hexdump24 "$work/want") <(hexdump24 "$dir/$n") | tail -n +3 ;;
          *) diff -u <(cat -A "$work/want") <(cat -A "$dir/$n") | tail -n +3 | head -60 ;;
        esac
        failed=1
      fi
    done
  fi
  after=$(cd "$dir" && ls -A | sort)
  allowed=$( (printf '%s\n' "$before"; printf '%s\n' "${expected_names[@]}") | grep -v '^$' | sort -u)
  extra=$(comm -13 <(printf '%s\n' "$allowed") <(printf '%s\n' "$after" | grep -v '^$'))
  if [ -n "$extra" ]; then
    echo "[$name] unexpected files left in the directory:"; printf '  %s\n' $extra; failed=1
  fi
done
exit $failed
