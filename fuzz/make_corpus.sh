#!/usr/bin/env bash
# Builds the fuzzer's seed corpus from the end-to-end cases and the examples.
#
#   fuzz/make_corpus.sh [PROGRAM [CORPUS_DIR]]
#
# PROGRAM is the real converter (default build/fuzz/orv2kvar); it replays the
# runs of every case so that a later run's seed carries the map the earlier
# run left. CORPUS_DIR defaults to build/fuzz/corpus; it is made anew.
# Each seed is laid out as convert_fuzzer.cc describes: control byte, key
# byte, map length and map (when a map file exists), source report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/fuzz/orv2kvar}
corpus=${2:-$root/build/fuzz/corpus}
[ -x "$program" ] || { echo "make_corpus.sh: no program at $program" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

rm -rf "$corpus"
mkdir -p "$corpus"
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT

. "$root/tests/e2e/fixtures.sh"

count=0
# Writes one seed: source file $1 (may be missing), map file $2 (may be
# empty), second argument given $3 (0/1), key file $4 (may be missing).
seed() {
  local source=$1 map=$2 second=$3 keyfile=$4 control=0 key=0 out
  out=$corpus/seed_$(printf '%04d' "$count")
  count=$((count + 1))
  [ -n "$map" ] && [ -f "$map" ] && control=$((control | 1))
  [ "$second" = 1 ] && control=$((control | 2))
  if [ -n "$keyfile" ] && [ -s "$keyfile" ]; then
    key=$(od -An -N1 -tu1 "$keyfile" | tr -d ' ')
  else
    control=$((control | 4))
  fi
  {
    printf "\\$(printf '%03o' "$control")\\$(printf '%03o' "$key")"
    if [ $((control & 1)) -ne 0 ]; then
      local len
      len=$(stat -c %s "$map")
      [ "$len" -gt 65535 ] && len=65535
      printf "\\$(printf '%03o' $((len & 255)))\\$(printf '%03o' $((len >> 8)))"
      head -c "$len" "$map"
    fi
    if [ -f "$source" ]; then cat "$source"; fi
  } > "$out"
}

for case_dir in "$root"/tests/e2e/cases/*/; do
  dir=$work/dir
  rm -rf "$dir"; mkdir -p "$dir"
  if [ -d "$case_dir/files" ]; then
    for f in "$case_dir"/files/*; do
      [ -f "$f" ] || continue
      decode "$f" > "$dir/$(target_name "$f")"
    done
  fi
  runs=()
  for r in "$case_dir"run[0-9]*; do [ -d "$r" ] && runs+=("$r"); done
  [ ${#runs[@]} -eq 0 ] && runs=("$case_dir")
  for run in "${runs[@]}"; do
    args=()
    if [ -f "$run/args" ]; then
      while IFS= read -r line || [ -n "$line" ]; do args+=("$line"); done < "$run/args"
    fi
    # The setup scripts of fault cases change permissions or limits; their
    # reports are still good seeds, so they are not run here.
    src=""
    [ ${#args[@]} -ge 1 ] && [ -n "${args[0]}" ] && src=$dir/${args[0]}
    map=$(cd "$dir" && ls -1 ./*.map 2>/dev/null | head -n 1 || true)
    [ -n "$map" ] && map=$dir/${map#./}
    second=0; [ ${#args[@]} -ge 2 ] && second=1
    seed "$src" "$map" "$second" "$run/stdin"
    stdin=/dev/null; [ -f "$run/stdin" ] && stdin=$run/stdin
    (cd "$dir" && "$program" "${args[@]}" < "$stdin" > /dev/null 2>&1) || true
  done
done

# The examples: turn 0 builds the map, turn 1 loads it.
dir=$work/examples
rm -rf "$dir"; mkdir -p "$dir"
cp "$root"/examples/*.rep "$dir/"
seed "$dir/turn0.rep" "" 0 ""
(cd "$dir" && "$program" turn0.rep out0.rep < /dev/null > /dev/null 2>&1) || true
map=$(cd "$dir" && ls -1 ./*.map 2>/dev/null | head -n 1 || true)
[ -n "$map" ] && map=$dir/${map#./}
seed "$dir/turn1.rep" "$map" 1 ""
seed "$dir/turn1.rep" "" 0 ""
# Turn 1 in mail's forms (mailboxes, format=flowed), with the map of turn 0.
for form in mbox_quoted.mbox mbox_chatter.mbox flowed.eml flowed_delsp.eml flowed_base64.eml; do
  seed "$root/tests/text/forms/$form" "$map" 1 ""
done

echo "make_corpus.sh: $count seeds in $corpus"
