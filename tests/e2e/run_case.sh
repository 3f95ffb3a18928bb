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
#                 is copied as it is. A folder becomes a folder, its files
#                 encoded the same way.
#   run1/, run2/  one folder per run, in order (or the case folder itself for
#                 a single run), each with:
#     args        the command-line arguments, one a line (none when missing)
#     stdin       the bytes fed on standard input (none when missing)
#     console     the exact standard output, "@VERSION@" standing for VERSION;
#                 or console.lf, encoded as under files/ (a target report
#                 written to the standard output)
#     stderr      the exact standard error, "@VERSION@" standing for VERSION
#                 (when missing, it must be empty)
#     stdout      when present, "closed" (the program starts without a
#                 standard output) or "full" (/dev/full); nothing is captured
#     status      the exit status
#     expect/     files the directory must hold after the run, named and
#                 encoded as under files/, folders too. No other file may
#                 appear.
#     as_nobody   when present, the program runs as user nobody (when the
#                 runner is root), so that permissions hold
#     setup       when present, a bash script run in the directory first
#     fsize       when present, the file-size limit (bash's ulimit -f: 1024-byte blocks)
#   skip_on_wine  when present, the reason the case cannot run under Wine; the
#                 case is then skipped (exit status 77) when PROGRAM starts
#                 with wine or wine64, or ORV_E2E_WINE=1
#   skip_on_node  the same for the WebAssembly program, when PROGRAM's file
#                 ends in .js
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
if [ -f "$case_dir/skip_on_node" ]; then
  case "$program_file" in
    *.js) on_node=1 ;;
    *) on_node=0 ;;
  esac
  if [ "$on_node" = 1 ]; then
    echo "skipped: $(tr '\n' ' ' < "$case_dir/skip_on_node" | sed 's/ *$//')"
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

# put_files FROM TO: the fixtures under FROM, decoded into the folder TO.
put_files() {
  local f
  for f in "$1"/*; do
    [ -e "$f" ] || continue
    if [ -d "$f" ]; then
      mkdir "$2/${f##*/}" && put_files "$f" "$2/${f##*/}"
    else
      decode "$f" > "$2/$(target_name "$f")"
    fi
  done
}
[ -d "$case_dir/files" ] && put_files "$case_dir/files" "$dir"
# The names in the directory, one a line: those at its top, and everything
# inside the folders that files/ or expect/ of the run ($1) hold.
listing() {
  local d
  (cd "$dir" && {
     ls -A
     for d in "$case_dir"/files/*/ "$1"/expect/*/; do
       [ -d "$d" ] && [ -d "$(basename "$d")" ] && find "$(basename "$d")" -mindepth 1
     done
   } | LC_ALL=C sort -u)
}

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
  before=$(listing "$run")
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
  stdout_mode=
  [ -f "$run/stdout" ] && stdout_mode=$(cat "$run/stdout")
  : > "$work/console"
  # shellcheck disable=SC2086
  case $stdout_mode in
    closed)
      (cd "$dir" && ulimit -f "$limit" &&
         exec ${ORV_RUNNER_PREFIX:-} "${prefix[@]}" $run_program "${args[@]}") \
         < "$work/stdin" >&- 2> "$work/stderr" ;;
    full)
      (cd "$dir" && ulimit -f "$limit" &&
         exec ${ORV_RUNNER_PREFIX:-} "${prefix[@]}" $run_program "${args[@]}") \
         < "$work/stdin" > /dev/full 2> "$work/stderr" ;;
    *)
      (cd "$dir" && ulimit -f "$limit" &&
         exec ${ORV_RUNNER_PREFIX:-} "${prefix[@]}" $run_program "${args[@]}") \
         < "$work/stdin" > "$work/console" 2> "$work/stderr" ;;
  esac
  status=$?

  want_status=$(cat "$run/status" 2>/dev/null || echo 0)
  if [ "$status" != "$want_status" ]; then
    echo "[$name] exit status $status, expected $want_status"; failed=1
  fi
  want_console=$work/want_console
  if [ -f "$run/console.lf" ]; then
    decode "$run/console.lf" > "$want_console"
  elif [ -n "$stdout_mode" ] && [ ! -f "$run/console" ]; then
    : > "$want_console"
  else
    sed "s/@VERSION@/$version/g" "$run/console" > "$want_console" || failed=1
  fi
  if ! cmp -s "$work/console" "$want_console"; then
    echo "[$name] console differs (--- expected, +++ actual):"
    diff -u <(cat -A "$want_console") <(cat -A "$work/console") | tail -n +3 | head -60; failed=1
  fi
  if [ -f "$run/stderr" ]; then
    if ! cmp -s "$work/stderr" <(sed "s/@VERSION@/$version/g" "$run/stderr"); then
      echo "[$name] standard error differs (--- expected, +++ actual):"
      diff -u <(sed "s/@VERSION@/$version/g" "$run/stderr") "$work/stderr" | tail -n +3; failed=1
    fi
  elif [ -s "$work/stderr" ]; then
    echo "[$name] unexpected standard error output:"; cat "$work/stderr"; failed=1
  fi

  expected_names=()
  if [ -d "$run/expect" ]; then
    while IFS= read -r f; do
      rel=${f#"$run/expect/"}
      case $rel in */*) n=${rel%/*}/$(target_name "$f") ;; *) n=$(target_name "$f") ;; esac
      expected_names+=("$n")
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
    done < <(find "$run/expect" -type f | LC_ALL=C sort)
  fi
  after=$(listing "$run")
  allowed=$( (printf '%s\n' "$before"; printf '%s\n' "${expected_names[@]}") | grep -v '^$' | LC_ALL=C sort -u)
  extra=$(LC_ALL=C comm -13 <(printf '%s\n' "$allowed") <(printf '%s\n' "$after" | grep -v '^$'))
  if [ -n "$extra" ]; then
    echo "[$name] unexpected files left in the directory:"; printf '  %s\n' $extra; failed=1
  fi
done
exit $failed
