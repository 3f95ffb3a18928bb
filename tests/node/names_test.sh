#!/usr/bin/env bash
# Names made from report bytes, under node: the program built for node
# against the native one on the same reports. A name that is UTF-8 names the
# same file on both; any other crosses one character a byte (Latin-1), so on
# node's file system it is spelt as the UTF-8 of that reading, every byte
# kept. Consoles, exit statuses and file contents are the same bytes.
#
#   names_test.sh NATIVE_PROGRAM NODE_SCRIPT EXAMPLES_DIR
set -euo pipefail
native=$1
node_script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The examples' game and race renamed: $1 and $2 are printf formats.
renamed() {
  local game race
  game=$(printf "$1")
  race=$(printf "$2")
  LC_ALL=C sed "s/Alpha/$game/g; s/Humans/$race/g" "$3"
}

# The Latin-1 reading of bytes, spelt in UTF-8 (what node writes).
latin1() { iconv -f LATIN1 -t UTF-8 <<<"$1"; }

# label|game|race. The races: "Огромы" in CP1251, then in UTF-8, whose
# five-byte prefix ends in half a letter and so is not UTF-8; then ASCII.
cases=(
  'cp1251|Spi\xebl|\xce\xe3\xf0\xee\xec\xfb'
  'utf8|Spi\xc3\xabl|\xd0\x9e\xd0\xb3\xd1\x80\xd0\xbe\xd0\xbc\xd1\x8b'
  'ascii|Alpha|Humans'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r label game race <<<"$entry"
  mkdir -p "$work/$label/native" "$work/$label/node"
  for side in native node; do
    for turn in 0 1; do
      renamed "$game" "$race" "$examples/turn$turn.rep" >"$work/$label/$side/turn$turn.rep"
    done
  done
  for turn in 0 1; do
    (cd "$work/$label/native" && { "$native" "turn$turn.rep" </dev/null >"../native$turn.out" 2>&1; echo $? >"../native$turn.status"; })
    (cd "$work/$label/node" && { node "$node_script" "turn$turn.rep" </dev/null >"../node$turn.out" 2>&1; echo $? >"../node$turn.status"; })
    cmp -s "$work/$label/native$turn.out" "$work/$label/node$turn.out" || fail "$label turn $turn: consoles differ"
    cmp -s "$work/$label/native$turn.status" "$work/$label/node$turn.status" || fail "$label turn $turn: statuses differ"
    [ "$(cat "$work/$label/node$turn.status")" = 0 ] || fail "$label turn $turn: status $(cat "$work/$label/node$turn.status")"
  done
  # Every file the native run left, under the name node gives it, with the same bytes.
  count=0
  while IFS= read -r -d '' path; do
    name=${path##*/}
    if LC_ALL=C iconv -f UTF-8 -t UTF-8 <<<"$name" >/dev/null 2>&1; then
      expected=$name
    else
      expected=$(latin1 "$name")
    fi
    cmp -s "$path" "$work/$label/node/$expected" || fail "$label: $(printf %q "$name") is not $(printf %q "$expected") under node"
    count=$((count + 1))
  done < <(find "$work/$label/native" -type f -print0)
  [ "$(ls -A "$work/$label/node" | wc -l)" = "$count" ] || fail "$label: node left other files: $(ls -A "$work/$label/node")"
done

# The CP1251 race's target keeps its five letters and its three digits.
[ -f "$work/cp1251/node/Îãðîì000.rep" ] && [ -f "$work/cp1251/node/Îãðîì001.rep" ] && [ -f "$work/cp1251/node/Spiël.map" ] ||
  fail "cp1251: node's names are $(ls "$work/cp1251/node" | tr '\n' ' ')"

if [ "$failures" -ne 0 ]; then
  echo "names under node: $failures failure(s)"
  exit 1
fi
echo "names under node: ${#cases[@]} games, turns 0 and 1, as the native program"
