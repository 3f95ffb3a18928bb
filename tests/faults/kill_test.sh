#!/usr/bin/env bash
# Kills the real program with SIGKILL at random moments and checks that the
# map file is never left half written.
#
#   kill_test.sh PROGRAM [TRIALS]
#
# A large game (1000 planets, a long message section) is generated here. Two
# kinds of trial, TRIALS of each (default 50):
#   load:  the map of turn 0 exists; the turn-1 run is killed. The map must be
#          byte for byte the old map or the new one (a complete turn-1 run's).
#   build: no map exists; the turn-0 run is killed. There must be no map, the
#          map the builder writes (sizes 0), or the complete run's map.
# The moment is random, from the shortest sleep up to the length of a whole
# run; every second trial aims at the end of the run (70% to 130% of its
# length), where the map is replaced.
set -euo pipefail
program=$1
trials=${2:-50}
[ -e "$program" ] && program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

planets=1000
# Writes a report of turn $1 in the old layout; planet k stands at (k, 2k)
# with a size that depends on the turn, so that every turn changes the map.
make_report() {
  perl -e '
    my ($turn, $planets) = @ARGV;
    my @l;
    push @l, "Orvane game Kill turn $turn Report for Humans", "";
    push @l, "\t\tGLOBAL Messages", "";
    push @l, sprintf("Message %06d: %s", $_, "x" x 60) for 1 .. 20000;
    push @l, "", "\t\tStatus of Players", "";
    push @l, "N     D     W    S    C    P       I      #  R";
    push @l, "Humans 3.00 2.00 1.00 1.00 2000.00 1500.00 9 Peace", "";
    push @l, "\t\tUninhabited Planets", "", "N  X  Y  S  R";
    for my $k (1 .. $planets) {
      my $name = $turn == 0 ? $k : "P$k";
      push @l, sprintf("%s %d.00 %d.00 %d.00 %d.00", $name, $k, 2 * $k, $k + $turn, $turn + 1);
    }
    push @l, "", "-" x 80, ("") x 40, "-" x 80, "Size: 2000.00", "";
    print join("\r\n", @l), "\r\n";
  ' "$1" "$planets"
}
make_report 0 > r0.rep
make_report 1 > r1.rep

run() { "$program" "$@" < /dev/null > /dev/null 2>&1; }

# The maps a complete run leaves, and the one the builder writes first.
mkdir ref && cd ref
cp ../r0.rep ../r1.rep .
run r0.rep out0.rep || { echo "turn-0 run failed"; exit 1; }
cp Kill.map ../map0
run r1.rep out1.rep || { echo "turn-1 run failed"; exit 1; }
cp Kill.map ../map1
cd ..
perl -e 'my $n = -s $ARGV[0]; open my $f, "<:raw", $ARGV[0] or die; read $f, my $b, $n;
  for (my $r = 0; $r < length $b; $r += 24) { substr($b, $r + 12, 12) = "\0" x 12 }
  print $b' map0 > built0
[ "$(stat -c %s map0)" = $((24 * planets)) ] || { echo "map of turn 0 has the wrong size"; exit 1; }
cmp -s map0 map1 && { echo "turns 0 and 1 give the same map; the test would prove nothing"; exit 1; }
cmp -s map0 built0 && { echo "built map equals the final one; the test would prove nothing"; exit 1; }

# The length of one whole run, in microseconds, to spread the kills over.
start=$(date +%s%N)
(mkdir timing && cd timing && cp ../map0 Kill.map && run ../r1.rep out.rep)
duration=$(( ($(date +%s%N) - start) / 1000 ))
echo "one run takes ${duration} us"

failed=0
tmp_left=0
declare -A seen=()
trial() {  # kind, number
  local kind=$1 n=$2 dir=t_$1_$2 delay
  mkdir "$dir"
  cp r0.rep r1.rep "$dir/"
  [ "$kind" = load ] && cp map0 "$dir/Kill.map"
  # Odd trials anywhere in the run; even ones around its end.
  if (( n % 2 )); then
    delay=$(( (RANDOM * 32768 + RANDOM) % (duration + 1) ))
  else
    delay=$(( duration * 7 / 10 + (RANDOM * 32768 + RANDOM) % (duration * 6 / 10 + 1) ))
  fi
  # timeout sends the signal to its own child, which it has not reaped yet:
  # a kill by a remembered process number could hit another process that
  # took the number after the run had ended.
  # (A duration of 0 would be no limit at all.)
  (( delay > 0 )) || delay=1
  local after
  after=$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))
  (
    cd "$dir"
    if [ "$kind" = load ]; then set -- r1.rep out.rep; else set -- r0.rep out.rep; fi
    exec timeout -s KILL "$after" "$program" "$@"
  ) < /dev/null > /dev/null 2>&1 || true
  local state
  if [ ! -e "$dir/Kill.map" ]; then state=none
  elif cmp -s "$dir/Kill.map" map0; then state=old
  elif cmp -s "$dir/Kill.map" map1; then state=new
  elif cmp -s "$dir/Kill.map" built0; then state=built
  else state=other
  fi
  case "$kind/$state" in
    load/old | load/new | build/none | build/built | build/old) ;;
    *) echo "trial $kind $n (killed after ${delay} us): map is '$state' ($(stat -c %s "$dir/Kill.map" 2>/dev/null || echo 0) bytes)"
       cp "$dir/Kill.map" "bad_map_${kind}_$n" 2>/dev/null || true
       failed=1 ;;
  esac
  seen[$kind/$state]=$(( ${seen[$kind/$state]:-0} + 1 ))
  # A kill between writing the new map and renaming it leaves Kill.map.tmp;
  # the next run must not mind it.
  if [ -e "$dir/Kill.map.tmp" ]; then
    tmp_left=$((tmp_left + 1))
    local report=r0.rep want=map0
    [ "$kind" = load ] && report=r1.rep want=map1
    if ! (cd "$dir" && run "$report" out.rep) || ! cmp -s "$dir/Kill.map" "$want"; then
      echo "trial $kind $n: the run after the kill did not recover"; failed=1
    fi
  fi
  rm -rf "$dir"
}
for ((i = 1; i <= trials; i++)); do trial load "$i"; done
for ((i = 1; i <= trials; i++)); do trial build "$i"; done

# For the build trials "old" is the complete turn-0 run's map (map0).
summary=""
for key in "${!seen[@]}"; do summary+=" $key=${seen[$key]}"; done
echo "outcomes:$summary; Kill.map.tmp left behind: $tmp_left"
if [ "$failed" -ne 0 ]; then
  echo "FAILED: a killed run left a map that is neither the old nor the new one"
  exit 1
fi
echo "passed: $((2 * trials)) kills, every map whole"
