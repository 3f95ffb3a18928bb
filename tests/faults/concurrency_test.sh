#!/usr/bin/env bash
# Starts many runs on one game in one folder at the same moment and checks
# that they took turns: every run succeeds, and the runs' outputs and the
# final map fit one order in which they ran one after the other.
#
#   concurrency_test.sh PROGRAM [ROUNDS] [RUNS] [two-users]
#
# PROGRAM may be several words ("wine orv2kvar.exe"). Each round (default 40)
# starts RUNS runs (default 20) together, released at once by a FIFO; half
# convert a turn-0 report, half one of turn 5. Even rounds start without a
# map, odd ones with a map that an earlier run left.
#
# Every run has a report of its own, whose planet lists tell its run apart:
# an "Unidentified Planets" list shows the size the map holds for the home
# planet, that is the size the previous run stored, and the race's own list
# that follows it stores the run's number as that size. So each run's target
# report names the run before it (0.00: the map was new, built by this run),
# and the final map names the last run. The runs took turns exactly when
# these links form one chain through all of them that starts at the builder
# (or at the map the round began with) and ends at the final map's size; a
# lost update, a run that read a map still being made, or two builders break
# it. No run may fail, nothing but the map may be left beside the reports,
# and the map must have the number of planets of the report it was built from.
#
# With two-users (run as root), two players share the folder: the odd runs
# are root's with umask 077, the even ones user nobody's; every round starts
# with a map that both may write. Exits 77 where that cannot be done.
set -euo pipefail
program=$1
[ -e "$program" ] && program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
rounds=${2:-40}
runs=${3:-20}
two_users=0
if [ "${4:-}" = two-users ]; then
  if [ "$(id -u)" != 0 ] || ! command -v setpriv > /dev/null || ! id nobody > /dev/null 2>&1; then
    echo "skipped: two users need root, setpriv and the user nobody"
    exit 77
  fi
  two_users=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$two_users" = 1 ]; then
  # Nobody may not reach the build tree: the program runs from a copy.
  chmod 755 "$work"
  cp "$program" "$work/program"
  chmod 755 "$work/program"
  program=$work/program
fi

# Writes the report of run $1 (turn $2) to stdout.
make_report() {
  perl -e '
    my ($id, $turn) = @ARGV;
    my @l = ("Orvane game Alpha turn $turn Report for Humans", "", "\t\tGLOBAL Messages", "");
    # A long section makes every run last long enough to overlap the others.
    push @l, sprintf("Message %05d of run %d: %s", $_, $id, "x" x 50) for 1 .. 3000;
    push @l, "", "\t\tStatus of Players", "";
    push @l, "N     D     W    S    C    P       I      #  R";
    push @l, "Humans 3.00 2.00 1.00 1.00 2000.00 1500.00 9 Peace", "";
    my ($home, $p2, $p3) = $turn == 0 ? (1, 2, 3) : ("Home", "Rock", "Dust");
    push @l, "\t\tUnidentified Planets", "", "N  X  Y", "$home 10.00 20.00", "";
    push @l, "\t\tHumans Planets", "", "N  X  Y  S  P  I  R  \$  M  C  L";
    push @l, "$home 10.00 20.00 $id.00 1000.00 900.00 5.00 0 0 0 0", "";
    push @l, "\t\tUninhabited Planets", "", "N  X  Y  S  R";
    push @l, "$p2 30.00 40.00 5.00 3.00", "$p3 50.00 60.00 7.00 1.00", "";
    push @l, "-" x 80, ("") x 20, "-" x 80, "Size: 100.00", "";
    print join("\r\n", @l), "\r\n";
  ' "$1" "$2"
}

reports=$work/reports
mkdir "$reports"
for ((i = 1; i <= runs; i++)); do
  make_report "$i" $(( i % 2 ? 0 : 5 )) > "$reports/r$i.rep"
done
# The map a round may start with: built by turn 0, its home planet's size 99.
make_report 99 0 > "$reports/r99.rep"
mkdir "$work/start"
(cd "$work/start" && cp "$reports/r99.rep" . && $program r99.rep out.rep < /dev/null > /dev/null) ||
  { echo "the run that makes the starting map failed"; exit 1; }

failures=0
failed_runs=0
waited=0
started=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  dir=$work/round
  rm -rf "$dir" "$work/out"
  mkdir "$dir" "$work/out"
  cp "$reports"/r[0-9]*.rep "$dir/"
  rm "$dir/r99.rep"
  with_map=$(( round % 2 == 0 || two_users ))
  [ "$with_map" = 1 ] && cp "$work/start/Alpha.map" "$dir/"
  if [ "$two_users" = 1 ]; then
    chmod 777 "$dir"
    chmod 666 "$dir/Alpha.map"
  fi
  mkfifo "$work/gate"
  pids=()
  for ((i = 1; i <= runs; i++)); do
    (
      cd "$dir"
      read -r _ < "$work/gate" || true
      status=0
      as=()
      if [ "$two_users" = 1 ]; then
        if (( i % 2 )); then umask 077; else as=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
      fi
      # shellcheck disable=SC2086
      "${as[@]}" $program "r$i.rep" "out$i.rep" < /dev/null > "$work/out/console$i" 2>&1 || status=$?
      echo "$status" > "$work/out/status$i"
    ) &
    pids+=($!)
  done
  sleep 0.2  # every run is waiting at the gate
  : > "$work/gate"
  wait "${pids[@]}"
  rm "$work/gate"
  verdict=$(perl - "$dir" "$work/out" "$runs" "$with_map" <<'PERL'
use strict; use warnings;
my ($dir, $out, $runs, $with_map) = @ARGV;
my @bad;
my (%next, @builders, $waits);
for my $i (1 .. $runs) {
  open my $s, "<", "$out/status$i" or die; my $status = <$s>; chomp $status;
  open my $c, "<", "$out/console$i" or die; my @console = <$c>; chomp @console;
  push @bad, "run $i: status $status, last line '$console[-1]'" if $status ne "0";
  push @bad, "run $i: no 'All done'" unless @console && $console[-1] eq "All done, result in out$i.rep";
  for my $line (@console[2 .. $#console - 1]) {
    if ($line eq "Waiting for another run on Alpha.map") { $waits++ }
    elsif ($line eq "Getting planet positions") { push @builders, $i }
    elsif ($line !~ /^(No map file Alpha\.map yet: the map is built from this report\.$|It is recommended|To stop and switch|\d+$)/) { push @bad, "run $i: console line '$line'" }
  }
  open my $t, "<", "$dir/out$i.rep" or do { push @bad, "run $i: no target"; next };
  local $/; my $target = <$t>;
  my ($seen) = $target =~ /Unidentyfied Planets\r\n\r\n[^\r]*\r\n\d+ +10\.00 20\.00 \S+ (\d+)\.00 /
    or do { push @bad, "run $i: no home planet row in its target"; next };
  push @bad, "runs $next{$seen} and $i both followed run $seen" if exists $next{$seen};
  $next{$seen} = $i;
}
# The final map: records of 24 bytes, six-byte reals (exponent byte, then
# the mantissa's bytes from the lowest, the sign in the top bit of the last).
my @records;
if (open my $m, "<:raw", "$dir/Alpha.map") {
  local $/; my $map = <$m>;
  push @bad, "map of " . length($map) . " bytes" if length($map) % 24;
  for (my $r = 0; $r + 24 <= length $map; $r += 24) {
    my @v;
    for my $f (0 .. 3) {
      my @b = unpack "C6", substr($map, $r + 6 * $f, 6);
      if ($b[0] == 0) { push @v, 0; next }
      my $m = (($b[5] & 0x7f) * 2**32 + $b[4] * 2**24 + $b[3] * 2**16 + $b[2] * 2**8 + $b[1]) / 2**39;
      push @v, ($b[5] & 0x80 ? -1 : 1) * (1 + $m) * 2**($b[0] - 129);
    }
    push @records, \@v;
  }
} else { push @bad, "no map left" }
my $last_size;
for my $r (@records) { $last_size = $r->[2] if $r->[0] == 10 && $r->[1] == 20 }
my $start;
if ($with_map) {
  push @bad, "a run built a map although one existed: @builders" if @builders;
  $start = 99;
  push @bad, "map of " . @records . " planets, not 3" if @records != 3;
} else {
  push @bad, "builders: " . (@builders ? "@builders" : "none") . ", not one" if @builders != 1;
  $start = 0;
  if (@builders) {
    my $planets = $builders[0] % 2 ? 3 : 4;  # turn 0 numbers by the rows' first words
    push @bad, "run $builders[0] built the map, which has " . @records . " planets, not $planets"
      if @records != $planets;
    push @bad, "run $builders[0] built the map but followed another run"
      unless defined $next{0} && $next{0} == $builders[0];
  }
}
my ($at, $steps) = ($start, 0);
while (exists $next{$at} && $steps <= $runs) { $at = delete $next{$at}; $steps++ }
push @bad, "the runs form a chain of $steps, not $runs" if $steps != $runs;
push @bad, "the final map holds run " . ($last_size // "none") . "'s size, the chain ends at run $at"
  if !defined $last_size || $last_size != $at;
opendir my $d, $dir or die;
for my $f (sort readdir $d) {
  next if $f =~ /^(\.|\.\.|r\d+\.rep|out\d+\.rep|Alpha\.map)$/;
  push @bad, "left behind: $f";
}
print scalar(@bad) ? join("\n", @bad) : "ok", "\nwaits ", $waits // 0, "\n";
PERL
)
  waited=$(( waited + $(sed -n 's/^waits //p' <<< "$verdict") ))
  failed_runs=$(( failed_runs + $(cat "$work"/out/status* | grep -c -v -x 0 || true) ))
  if [ "$(head -n 1 <<< "$verdict")" != ok ]; then
    failures=$(( failures + 1 ))
    echo "round $round ($([ "$with_map" = 1 ] && echo "with a map" || echo "without a map")):"
    sed '/^waits /d; s/^/  /' <<< "$verdict"
  fi
done
echo "$rounds rounds of $runs runs ($((rounds * runs)) runs$([ "$two_users" = 1 ] && echo ", two users")) in $((SECONDS - started)) s:" \
     "$failures rounds failed, $failed_runs runs failed; a run waited for another $waited times"
[ "$failures" = 0 ]
