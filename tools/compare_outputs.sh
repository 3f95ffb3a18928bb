#!/usr/bin/env bash
# Before/after comparison of two builds of the program on generated reports.
#
#   tools/compare_outputs.sh OLD_PROGRAM NEW_PROGRAM ORVGEN [SEEDS]
#
# For every seed (default 40) and a range of game sizes, orvgen writes a
# turn-0 report and two later-turn reports of one game; each program then
# converts them in a fresh folder of its own, in the order a player would
# (turn 0, then the later turns with the map that run left), plus a later
# turn on a folder without a map (the prompt answered with "x") and with ESC.
# Every console text, exit status and file left in the folder must be the
# same byte for byte, but for the F fields of own groups in space that a run
# draws at random ("#" and a number), which are masked on both sides, and
# the version in the banner.
# A program may be a command with arguments ("node orv2kvar.js").
# Prints one line per difference and a summary; exits 1 on any difference.
set -euo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: $0 OLD_PROGRAM NEW_PROGRAM ORVGEN [SEEDS]" >&2
  exit 2
fi
old=$1
new=$2
gen=$3
seeds=${4:-40}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The F field of an own group in space: the 11th field of a row ending in
# " In_Space"; only a drawn one ("#" and digits) is masked.
# The banner's version is masked in the console texts, so that two versions
# of the program compare.
mask() {
  case "$1" in
    */console.*) sed -E '2 s/^Version [^,]*, /Version ?, /' "$1" ;;
    *) sed -E '/ In_Space\r?$/ s/^((([^ ]*) ){10})#[0-9]+ /\1#? /' "$1" ;;
  esac
}

differences=0
scenarios=0

# run_sequence PROGRAM DIR: runs the scenario's steps (in $work/steps) in DIR.
run_sequence() {
  local prog=$1 dir=$2
  local i=0
  while IFS=$'\t' read -r input args; do
    i=$((i + 1))
    local status=0
    # shellcheck disable=SC2086
    (cd "$dir" && printf '%b' "$input" | $prog $args > "console.$i" 2>&1) || status=$?
    echo "$status" > "$dir/status.$i"
  done < "$work/steps"
}

compare_dirs() {
  local a=$1 b=$2 label=$3
  local names
  names=$( (cd "$a" && ls -A; cd "$b" && ls -A) | sort -u)
  for f in $names; do
    if [[ ! -e $a/$f || ! -e $b/$f ]]; then
      echo "DIFF $label: $f exists on one side only"
      differences=$((differences + 1))
      continue
    fi
    if ! cmp -s <(mask "$a/$f") <(mask "$b/$f"); then
      echo "DIFF $label: $f"
      differences=$((differences + 1))
    fi
  done
}

# scenario LABEL FILES... : copies the reports into two fresh folders, runs
# both programs through $work/steps and compares the folders.
scenario() {
  local label=$1
  shift
  scenarios=$((scenarios + 1))
  rm -rf "$work/a" "$work/b"
  mkdir "$work/a" "$work/b"
  for f in "$@"; do cp "$f" "$work/a/" && cp "$f" "$work/b/"; done
  run_sequence "$old" "$work/a"
  run_sequence "$new" "$work/b"
  compare_dirs "$work/a" "$work/b" "$label"
}

for ((seed = 1; seed <= seeds; seed++)); do
  case $((seed % 5)) in
    0) planets=1000 races=25 ;;
    1) planets=5 races=1 ;;
    2) planets=60 races=3 ;;
    3) planets=300 races=10 ;;
    *) planets=150 races=40 ;;
  esac
  r=$work/reports
  rm -rf "$r" && mkdir "$r"
  "$gen" --seed "$seed" --planets "$planets" --races "$races" --turn 0 -o "$r/t0.rep"
  "$gen" --seed "$seed" --planets "$planets" --races "$races" --turn 7 -o "$r/t7.rep"
  "$gen" --seed "$seed" --planets "$planets" --races "$races" --turn 12 -o "$r/t12.rep"

  printf '%s\t%s\n' "" "t0.rep" "" "t7.rep" "" "t12.rep out12.txt" > "$work/steps"
  scenario "seed $seed turns 0,7,12" "$r/t0.rep" "$r/t7.rep" "$r/t12.rep"

  printf '%s\t%s\n' "x" "t7.rep" "" "t12.rep" > "$work/steps"
  scenario "seed $seed turn 7 without a map" "$r/t7.rep" "$r/t12.rep"

  printf '%s\t%s\n' "\\033" "t12.rep" > "$work/steps"
  scenario "seed $seed turn 12, ESC" "$r/t12.rep"

  if ((seed % 10 == 0)); then
    "$gen" --seed "$seed" --planets "$planets" --races "$races" --turn 12 --stress-mb 2 \
      -o "$r/s.rep"
    printf '%s\t%s\n' "" "t0.rep" "" "s.rep" > "$work/steps"
    scenario "seed $seed stress 2 MB" "$r/t0.rep" "$r/s.rep"
  fi
done

echo "compared $scenarios scenarios: $differences difference(s)"
[[ $differences -eq 0 ]]
