#!/usr/bin/env bash
# Whole-run benchmark: builds the optimised program and the report generator
# (the bench preset), writes the benchmark reports, checks that each of them
# converts, then times the real program as a whole process against
# `cat SOURCE` of the same file, both in one hyperfine run (which sends the
# output of both to /dev/null), and measures its peak memory with
# /usr/bin/time -v.
#
#   bench/run.sh [--quick]
#
# --quick takes fewer timed runs. Environment: BUILD_DIR (default
# build/bench), WORK_DIR (default BUILD_DIR/bench-run), SEED (default 1),
# PROG (the program to time, default BUILD_DIR/orv2kvar: another build, for a
# before/after comparison on the same reports).
# Needs hyperfine and GNU time (Debian packages hyperfine and time).
#
# Reports: turn 0 and turn 12 of one game with 1000 planets and 25 races (the
# largest realistic report is the turn-12 one), and the turn-12 report grown
# to about 2, 5 and 20 MB by its message and group tables; and the heaviest
# later turn, of a game with 1000 planets and 40 races: every race's group
# table shown, about 44 000 group rows.
#
# Every later-turn run starts from a copy of a map file made before each
# timed run: the map as the smoke-check run of the same report left it, so
# that the map already knows that turn's planets and is left alone, as in a
# game past its first later turn; turn12new times the turn-12 report from
# the map of turn 0, which the run fills in and writes anew.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
work=${WORK_DIR:-$build/bench-run}
seed=${SEED:-1}
runs=20
[[ ${1:-} == --quick ]] && runs=5

for tool in hyperfine /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "run.sh: $tool is missing (apt-get install hyperfine time)" >&2; exit 1; }
done

if [[ -z ${BUILD_DIR:-} ]]; then
  (cd "$root" && cmake --preset bench > /dev/null && cmake --build --preset bench > /dev/null)
else
  cmake --build "$build" --target orv2kvar orvgen > /dev/null
fi
prog=${PROG:-$build/orv2kvar}
gen=$build/tools/orvgen

rm -rf "$work"
mkdir -p "$work/reports" "$work/base" "$work/out"
game=(--seed "$seed" --planets 1000 --races 25 --game Bench)
"$gen" "${game[@]}" --turn 0 -o "$work/reports/turn0.txt"
"$gen" "${game[@]}" --turn 12 -o "$work/reports/turn12.txt"
for mb in 2 5 20; do
  "$gen" "${game[@]}" --turn 12 --stress-mb "$mb" -o "$work/reports/stress${mb}.txt"
done
heavy=(--seed "$seed" --planets 1000 --races 40 --game Heavy)
"$gen" "${heavy[@]}" --turn 0 -o "$work/reports/heavy0.txt"
"$gen" "${heavy[@]}" --turn 12 --groups 44000 -o "$work/reports/heavy.txt"

# Smoke check: the turn-0 report builds the map in an empty directory; every
# later-turn report then converts with that map, ending with "All done".
convert() {  # directory, report
  local console
  console=$(cd "$1" && "$prog" "$2" < /dev/null) || { echo "run.sh: $2 ended with status $?" >&2; exit 1; }
  grep -q '^All done, result in ' <<< "$console" || { echo "run.sh: $2 did not convert:" >&2; echo "$console" >&2; exit 1; }
}
declare -A target  # the name of the target report each report's run writes
convert "$work/base" "$work/reports/turn0.txt"
cp "$work/base/Bench.map" "$work/Bench.map.turn0"
target[turn0]=$(cd "$work/base" && ls -- *.rep)
cp "$work/base"/*.rep "$work/out/turn0.rep"
mkdir -p "$work/base.heavy"
convert "$work/base.heavy" "$work/reports/heavy0.txt"
cp "$work/base.heavy/Heavy.map" "$work/Heavy.map.turn0"
# The map file a report's runs start from.
map_of() { [[ $1 == heavy ]] && echo Heavy.map || echo Bench.map; }
for name in turn12 heavy stress2 stress5 stress20; do
  dir=$work/out/$name.dir
  mkdir -p "$dir"
  cp "$work/$(map_of "$name").turn0" "$dir/$(map_of "$name")"
  convert "$dir" "$work/reports/$name.txt"
  target[$name]=$(cd "$dir" && ls -- *.rep)
  mv "$dir"/*.rep "$work/out/$name.rep"
  cp "$dir/$(map_of "$name")" "$work/$name.map.known"
done
echo "Smoke check: all 6 reports converted (outputs in $work/out)"
echo

bytes() { stat -c %s "$1"; }

# The report a timed run converts: turn12new is turn12 from the turn-0 map.
report_of() { [[ $1 == turn12new ]] && echo turn12 || echo "$1"; }

# One hyperfine run per report: cat and the program, means in seconds.
time_report() {  # name, prepare command
  local name=$1 prepare=$2 src=$work/reports/$(report_of "$1").txt dir=$work/run.$1
  mkdir -p "$dir"
  # No shell (-N): both commands are started directly, so that the few
  # milliseconds of a small report are not lost in the shell's own start.
  (cd "$dir" && hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$work/$name.csv" \
    --prepare "$prepare" -n cat "cat '$src'" -n orv2kvar "'$prog' '$src'" < /dev/null > /dev/null)
  awk -F, 'NR > 1 { printf "%s ", $2 }' "$work/$name.csv"
}

peak_kb() {  # name, setup command
  local name=$1 dir=$work/run.$1
  (cd "$dir" && eval "$2" && /usr/bin/time -v "$prog" "$work/reports/$(report_of "$name").txt" < /dev/null 2>&1 > /dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }')
}

printf '%-9s %9s %10s %10s %7s %6s %10s %10s %5s\n' report MB cat_ms run_ms ratio goal peak_MB limit_MB mem
declare -A per_mb
for name in turn0 turn12new turn12 heavy stress2 stress5 stress20; do
  map=$(map_of "$name") dir=$work/run.$name
  if [[ $name == turn0 ]]; then
    setup="rm -f '$dir/$map'"  # turn 0 builds the map
  elif [[ $name == turn12new ]]; then
    setup="cp '$work/$map.turn0' '$dir/$map'"  # fills in the map: written anew
  else
    setup="cp '$work/$name.map.known' '$dir/$map'"  # the map already knows the turn
  fi
  # The target of the run before is removed too, as a new turn's target is
  # new: else the run would time the file system freeing the old one.
  prepare="sh -c \"$setup; rm -f '$dir/${target[$(report_of "$name")]}'\""
  case $name in
    turn12 | heavy) goal=3 ;;
    stress20) goal=4 ;;
    *) goal=- ;;
  esac
  read -r cat_s run_s <<< "$(time_report "$name" "$prepare")"
  size=$(bytes "$work/reports/$(report_of "$name").txt")
  peak=$(peak_kb "$name" "$setup")
  per_mb[$name]=$(awk -v t="$run_s" -v b="$size" 'BEGIN { print t / (b / 1048576) }')
  awk -v n="$name" -v b="$size" -v c="$cat_s" -v r="$run_s" -v g="$goal" -v p="$peak" 'BEGIN {
    ratio = r / c; limit = b / 1048576 + 8; peak = p / 1024
    printf "%-9s %9.2f %10.3f %10.3f %6.2fx %6s %10.2f %10.2f %5s\n", n, b / 1048576, c * 1000, r * 1000, ratio,
      (g == "-" ? "-" : (ratio <= g ? "<=" g "x" : ">" g "x")), peak, limit, (peak <= limit ? "ok" : "over")
  }'
done
echo
awk -v a="${per_mb[stress2]}" -v b="${per_mb[stress20]}" 'BEGIN {
  printf "time per MB: %.2f ms at 2 MB, %.2f ms at 20 MB; ratio %.2f (goal <= 1.30: %s)\n",
    a * 1000, b * 1000, b / a, (b / a <= 1.3 ? "met" : "not met")
}'
echo "machine: $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
