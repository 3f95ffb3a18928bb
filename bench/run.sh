#!/usr/bin/env bash
# Whole-run benchmark: builds the optimised program, the report generator and
# the floor (the bench preset), writes the benchmark reports, checks that each
# of them converts, then times three commands on each report in one paired
# run: the floor (bench/floor.cc: reads the report and the map as the program
# does and writes a target of the program's size in 64 KiB blocks, nothing
# else), `cat REPORT > /dev/null`, and the program. Prints the program's time
# as a ratio to the floor first and to cat second (medians), the time per MB
# between the stress reports, and the program's peak memory
# (/usr/bin/time -v).
#
#   bench/run.sh [--quick] [--large]
#
# --quick takes fewer timed runs; --large adds the 200 MB stress report.
# Environment: BUILD_DIR (default build/bench), WORK_DIR (default
# BUILD_DIR/bench-run), SEED (default 1), PROG (the program to time, default
# BUILD_DIR/orv2kvar: another build, for a before/after comparison on the
# same reports), BEFORE (a build to time beside PROG in the same rounds, as a
# fourth command: a before/after comparison in one paired run).
# Needs hyperfine, jq and GNU time (Debian packages hyperfine, jq, time).
#
# Paired: hyperfine times one command after the other, so each report's
# runs are split into rounds, and every round times the three commands in a
# new random order; the medians are taken over all rounds.
#
# Reports: turn 0 and turn 12 of one game with 1000 planets and 25 races (the
# largest realistic report is the turn-12 one), the turn-12 report with an
# own group table of 49 000 small groups (short rows: 2.6 MB in 51 000
# lines), the turn-12 report grown to about 2, 5, 20 (and 200) MB by its
# message and group tables; and the heaviest later turn, of a game with 1000
# planets and 40 races: every race's group table shown, about 44 000 group
# rows.
#
# Every later-turn run starts from a copy of a map file made before each
# timed run: the map as the smoke-check run of the same report left it, so
# that the map already knows that turn's planets and is left alone, as in a
# game past its first later turn; turn12new times the turn-12 report from
# the map of turn 0, which the run fills in and writes anew (the floor only
# reads it).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
work=${WORK_DIR:-$build/bench-run}
seed=${SEED:-1}
rounds=10 runs=2 large=0
for arg in "$@"; do
  case $arg in
    --quick) rounds=3 ;;
    --large) large=1 ;;
    *) echo "usage: bench/run.sh [--quick] [--large]" >&2; exit 2 ;;
  esac
done

for tool in hyperfine jq /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "run.sh: $tool is missing (apt-get install hyperfine jq time)" >&2; exit 1; }
done

if [[ -z ${BUILD_DIR:-} ]]; then
  (cd "$root" && cmake --preset bench > /dev/null && cmake --build --preset bench > /dev/null)
else
  cmake --build "$build" --target orv2kvar orvgen orv_floor > /dev/null
fi
prog=${PROG:-$build/orv2kvar}
before=${BEFORE:-}
commands=(floor cat orv2kvar)
[[ -n $before ]] && commands+=(before)
gen=$build/tools/orvgen
floor=$build/bench/orv_floor

stress=(2 5 20)
((large)) && stress+=(200)
names=(turn0 turn12new turn12 heavy short)
for mb in "${stress[@]}"; do names+=("stress$mb"); done

rm -rf "$work"
mkdir -p "$work/reports" "$work/base" "$work/out"
game=(--seed "$seed" --planets 1000 --races 25 --game Bench)
"$gen" "${game[@]}" --turn 0 -o "$work/reports/turn0.txt"
"$gen" "${game[@]}" --turn 12 -o "$work/reports/turn12.txt"
"$gen" "${game[@]}" --turn 12 --small-groups 49000 -o "$work/reports/short.txt"
for mb in "${stress[@]}"; do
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
later=(turn12 heavy short)
for mb in "${stress[@]}"; do later+=("stress$mb"); done
for name in "${later[@]}"; do
  dir=$work/out/$name.dir
  mkdir -p "$dir"
  cp "$work/$(map_of "$name").turn0" "$dir/$(map_of "$name")"
  convert "$dir" "$work/reports/$name.txt"
  target[$name]=$(cd "$dir" && ls -- *.rep)
  mv "$dir"/*.rep "$work/out/$name.rep"
  cp "$dir/$(map_of "$name")" "$work/$name.map.known"
done
echo "Smoke check: all $((${#later[@]} + 1)) reports converted (outputs in $work/out)"
echo

bytes() { stat -c %s "$1"; }

# The report a timed run converts: turn12new is turn12 from the turn-0 map.
report_of() { [[ $1 == turn12new ]] && echo turn12 || echo "$1"; }

# One paired run per report: the floor, cat and the program (and the build
# before), in rounds of a new random order each; prints the medians in
# seconds, in that order.
time_report() {  # name, prepare command
  local name=$1 prepare=$2 report dir=$work/run.$1 times=$work/$1.times
  report=$(report_of "$1")
  local src=$work/reports/$report.txt
  local size
  size=$(bytes "$work/out/$report.rep")
  declare -A cmd=(
    [floor]="'$floor' '$src' '$dir/$(map_of "$name")' '$dir/floor.rep' $size"
    [cat]="cat '$src'"
    [orv2kvar]="'$prog' '$src'"
    [before]="'$before' '$src'"
  )
  mkdir -p "$dir"
  : > "$times"
  for ((round = 1; round <= rounds; round++)); do
    local args=()
    for c in $(printf '%s\n' "${commands[@]}" | shuf); do args+=(-n "$c" "${cmd[$c]}"); done
    # No shell (-N): the commands are started directly, so that the few
    # milliseconds of a small report are not lost in the shell's own start.
    (cd "$dir" && hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/$name.$round.json" \
      --prepare "$prepare" "${args[@]}" < /dev/null > /dev/null)
    jq -r '.results[] | .command as $c | .times[] | "\($c) \(.)"' "$work/$name.$round.json" >> "$times"
  done
  local c
  for c in "${commands[@]}"; do
    awk -v c="$c" '$1 == c { print $2 }' "$times" | sort -g |
      awk '{ t[NR] = $1 } END { printf "%s ", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
  done
}

peak_kb() {  # name, setup command
  local name=$1 dir=$work/run.$1
  (cd "$dir" && eval "$2" && /usr/bin/time -v "$prog" "$work/reports/$(report_of "$name").txt" < /dev/null 2>&1 > /dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }')
}

printf '%-9s %7s %9s %9s %9s %7s %7s %7s %8s %8s %4s' \
  report MB floor_ms cat_ms run_ms /floor goal /cat peak_MB limit_MB mem
[[ -n $before ]] && printf ' %9s %7s %7s' before_ms /floor run/bef
echo
declare -A run_s floor_s size_mb
for name in "${names[@]}"; do
  map=$(map_of "$name") dir=$work/run.$name
  if [[ $name == turn0 ]]; then
    setup="rm -f '$dir/$map'"  # turn 0 builds the map
  elif [[ $name == turn12new ]]; then
    setup="cp '$work/$map.turn0' '$dir/$map'"  # fills in the map: written anew
  else
    setup="cp '$work/$name.map.known' '$dir/$map'"  # the map already knows the turn
  fi
  # The targets of the run before are removed too, as a new turn's target is
  # new: else the run would time the file system freeing the old one.
  prepare="sh -c \"$setup; rm -f '$dir/${target[$(report_of "$name")]}' '$dir/floor.rep'\""
  case $name in
    turn12 | heavy | short | stress20 | stress200) goal=1.5 ;;
    *) goal=- ;;
  esac
  mkdir -p "$dir"
  read -r f_s c_s r_s b_s <<< "$(time_report "$name" "$prepare")"
  size=$(bytes "$work/reports/$(report_of "$name").txt")
  # Measured as the timed runs run: a new target (an old one would be looked
  # at first, its start read, to see that it is no source report).
  peak=$(peak_kb "$name" "$setup; rm -f '$dir/${target[$(report_of "$name")]}'")
  run_s[$name]=$r_s floor_s[$name]=$f_s
  size_mb[$name]=$(awk -v b="$size" 'BEGIN { print b / 1048576 }')
  awk -v n="$name" -v b="$size" -v f="$f_s" -v c="$c_s" -v r="$r_s" -v g="$goal" -v p="$peak" -v bf="${b_s:-}" 'BEGIN {
    # The ratio is judged as printed, to two decimals.
    mb = b / 1048576; ratio = int(100 * r / f + 0.5) / 100; limit = 1.1 * mb + 8; peak = p / 1024
    printf "%-9s %7.2f %9.2f %9.2f %9.2f %6.2fx %7s %6.2fx %8.2f %8.2f %4s", n, mb, f * 1000, c * 1000,
      r * 1000, ratio, (g == "-" ? "-" : (ratio <= g ? "<=" g "x" : ">" g "x")), r / c, peak, limit,
      (peak <= limit ? "ok" : "over")
    if (bf != "") printf " %9.2f %6.2fx %6.2fx", bf * 1000, bf / f, r / bf
    printf "\n"
  }'
done
echo

# Time per MB between two stress reports: what each further MB costs.
per_mb() {  # array name, smaller report, larger report
  local -n t=$1
  awk -v a="${t[$2]}" -v b="${t[$3]}" -v x="${size_mb[$2]}" -v y="${size_mb[$3]}" 'BEGIN { print (b - a) / (y - x) }'
}
low=$(per_mb run_s stress2 stress20)
printf 'time per MB, 2 -> 20 MB: %.2f ms (the floor %.2f ms)\n' \
  "$(awk -v s="$low" 'BEGIN { print s * 1000 }')" "$(awk -v s="$(per_mb floor_s stress2 stress20)" 'BEGIN { print s * 1000 }')"
if ((large)); then
  high=$(per_mb run_s stress20 stress200)
  awk -v a="$low" -v b="$high" -v f="$(per_mb floor_s stress20 stress200)" 'BEGIN {
    printf "time per MB, 20 -> 200 MB: %.2f ms (the floor %.2f ms); ratio %.2f (goal <= 1.10: %s)\n",
      b * 1000, f * 1000, b / a, (b / a <= 1.1 ? "met" : "not met")
  }'
fi
echo "machine: $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
