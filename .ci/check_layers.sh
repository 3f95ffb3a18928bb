#!/usr/bin/env bash
# The program's folders form layers, lowest first: numbers and text side by
# side, then core, planets, sections, convert, and the hosts (cli, and any
# other host beside it). A file may include its own folder and the folders
# below it, never one above it nor one beside it. The host interface lives in
# convert (convert/host.h), so this rule alone keeps every layer below the
# conversion off the host. Prints every line that breaks a rule and fails when
# there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case $1 in
    numbers | text) echo 1 ;;
    core) echo 2 ;;
    planets) echo 3 ;;
    sections) echo 4 ;;
    convert) echo 5 ;;
    *) echo 6 ;;  # a host: the command line, the page
  esac
}

bad=0
while IFS= read -r file; do
  folder=$(basename "$(dirname "$file")")
  own=$(rank "$folder")
  while IFS= read -r included; do
    target=${included%%/*}
    [ -d "src/$target" ] || continue
    if [ "$(rank "$target")" -gt "$own" ] || { [ "$(rank "$target")" -eq "$own" ] && [ "$target" != "$folder" ]; }; then
      echo "$file includes $included: $folder may not include $target"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find src -mindepth 2 -name '*.h' -o -mindepth 2 -name '*.cc' -o -mindepth 2 -name '*.in' | sort)

if [ "$bad" -ne 0 ]; then
  echo "layer check failed"
  exit 1
fi
echo "layer check passed"
