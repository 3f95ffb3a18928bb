#!/usr/bin/env bash
# The bash completion as bash runs it: the script registers itself for
# orv2kvar (complete -p), and the words it offers for a command line being
# typed, given as bash splits it (an "=" its own word).
#
#   completion_test.sh [SCRIPT]
#
# SCRIPT is the completion file, the source tree's by default (the install
# test hands in the packaged one).
set -u
script=${1:-$(cd "$(dirname "$0")/../.." && pwd)/packaging/completion/orv2kvar.bash}
# shellcheck disable=SC1090
. "$script" || { echo "FAIL: $script cannot be sourced"; exit 1; }
failed=0

registered=$(complete -p orv2kvar 2>&1)
[ "$registered" = "complete -F _orv2kvar orv2kvar" ] || { echo "FAIL: complete -p: $registered"; failed=1; }

# A folder to complete names in.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir games
: > turn0.rep
: > turn1.rep

# offers "LINE" "WANT...": the words offered for LINE, the cursor at its end
# (a LINE ending in a blank completes an empty word).
offers() {
  local line=$1; shift
  read -r -a COMP_WORDS <<< "$line"
  COMP_WORDS=(orv2kvar "${COMP_WORDS[@]}")
  [[ $line == *" " || -z $line ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _orv2kvar
  local got want
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')
  [ "${#COMPREPLY[@]}" = 0 ] && got=
  [ $# = 0 ] && want=
  if [ "$got" != "$want" ]; then
    echo "FAIL: orv2kvar ${line}<TAB> offers [$got], expected [$want]"
    failed=1
  fi
}

offers "--map-prompt " ask build stop
offers "--map-prompt b" build
offers "--map-prompt =" ask build stop
offers "--map-prompt = s" stop
offers "-q --map-prompt =" ask build stop
offers "--map-" --map-prompt
offers "-C " games
offers "--directory = g" games
offers "--seed " 
offers "--seed = 7 --q" --quiet
offers "" games turn0.rep turn1.rep
offers "t" turn0.rep turn1.rep
offers "turn1.rep " games turn0.rep turn1.rep
# Past SOURCE no options, and nothing past TARGET.
offers "turn1.rep --" 
offers "turn1.rep out.rep " 
offers "-- -q " games turn0.rep turn1.rep
offers "--help " 
# After --each every word is a FILE.
offers "--ea" --each
offers "--each turn0.rep turn1.rep " games turn0.rep turn1.rep

[ "$failed" = 0 ] && echo "completion test passed"
exit "$failed"
