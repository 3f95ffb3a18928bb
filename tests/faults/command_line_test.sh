#!/usr/bin/env bash
# The command line as scripts use it, where a golden case cannot show it:
# absolute names with -C, --each on pipes, two folders converted at once from one place, a
# standard error that is closed or full when the console goes there, the key
# of the map prompt when the report comes on the standard input (from the
# terminal when there is one, else as at the end of input), and the prompt
# at a terminal with -q and --map-prompt.
#
#   command_line_test.sh PROGRAM EXAMPLES_DIR
#
# EXAMPLES_DIR holds turn0.rep and turn1.rep of the game Alpha (race Humans).
set -uo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# fresh NAME...: new folders under $work, each holding the two reports.
fresh() {
  local d
  for d in "$@"; do
    rm -rf "${work:?}/$d"
    mkdir -p "$work/$d"
    cp "$examples/turn0.rep" "$examples/turn1.rep" "$work/$d/"
  done
}

# What a plain run in the folder itself leaves: the reference for the rest.
fresh ref
(cd "$work/ref" && "$program" --seed 9 turn0.rep && "$program" --seed 9 turn1.rep) > /dev/null ||
  fail "the plain runs failed"

# -C with an absolute folder, and absolute source and target names in it.
fresh abs elsewhere
(cd "$work/elsewhere" && "$program" -q --seed 9 -C "$work/abs" turn0.rep &&
   "$program" -q --seed 9 -C "$work/abs" "$work/abs/turn1.rep" "$work/abs/Human001.rep") ||
  fail "-C with absolute names failed"
for f in Alpha.map Human000.rep Human001.rep; do
  cmp -s "$work/ref/$f" "$work/abs/$f" || fail "-C with absolute names: $f differs"
done
[ "$(ls "$work/elsewhere")" = "$(printf 'turn0.rep\nturn1.rep')" ] ||
  fail "-C left files where the program was started"

# --each on pipes (a shell's process substitution), given in the wrong
# order: each is read once, and converts as the plain runs did.
fresh pipes
(cd "$work/pipes" && "$program" -q --seed 9 --each <(cat turn1.rep) <(cat turn0.rep)) > "$work/console" 2>&1 ||
  fail "--each on pipes failed: $(cat "$work/console")"
for f in Alpha.map Human000.rep Human001.rep; do
  cmp -s "$work/ref/$f" "$work/pipes/$f" || fail "--each on pipes: $f differs"
done

# Two folders at once, from one folder, each with its own map of the same
# game: neither waits for the other, nor writes into the other's folder.
fresh a b
for round in 0 1; do
  turn=turn$round.rep
  (cd "$work" && "$program" -q --seed 9 -C a "$turn" & (cd "$work" && "$program" -q --seed 9 -C b "$turn") &
   wait) || fail "two folders at once: a run failed"
done
for d in a b; do
  for f in Alpha.map Human000.rep Human001.rep; do
    cmp -s "$work/ref/$f" "$work/$d/$f" || fail "two folders at once: $d/$f differs"
  done
done

# The target on the standard output sends the console to the standard
# error: a standard error that is closed or cannot be written loses the
# console, which ends the run with 74 as for the standard output. The target
# is written whole all the same.
for stderr_mode in closed full; do
  fresh "stderr-$stderr_mode"
  if [ "$stderr_mode" = closed ]; then
    (cd "$work/stderr-$stderr_mode" && exec "$program" --seed 9 turn0.rep - > out.rep 2>&-)
  else
    (cd "$work/stderr-$stderr_mode" && exec "$program" --seed 9 turn0.rep - > out.rep 2> /dev/full)
  fi
  status=$?
  [ "$status" = 74 ] || fail "standard error $stderr_mode with the target on the standard output: status $status"
  cmp -s "$work/ref/Human000.rep" "$work/stderr-$stderr_mode/out.rep" ||
    fail "standard error $stderr_mode: the target on the standard output differs"
done

# The report on the standard input, no map yet, a later turn: the prompt's
# key comes from the terminal. Without one (setsid: no controlling
# terminal) input has ended, which goes on as any key but ESC does.
fresh stdin
if (cd "$work/stdin" && setsid -w "$program" --seed 9 - < turn1.rep > console 2>&1); then
  [ "$(tail -n 1 "$work/stdin/console")" = "All done, result in Human001.rep" ] ||
    fail "the report on the standard input without a terminal: $(tail -n 1 "$work/stdin/console")"
  [ -f "$work/stdin/Alpha.map" ] || fail "the report on the standard input: no map built"
else
  fail "the report on the standard input without a terminal failed"
fi

# With a terminal (script gives the run one), ESC typed there stops the run
# though the standard input holds the report.
if command -v script > /dev/null; then
  fresh tty
  (sleep 1; printf '\033') |
    (cd "$work/tty" && timeout 30 script -qec "'$program' - < turn1.rep" /dev/null > console)
  status=$?
  [ "$status" = 4 ] || fail "ESC on the terminal: exit status $status, expected 4"
  [ "$(tr -d '\r' < "$work/tty/console" | tail -n 1)" = Ok ] || fail "ESC on the terminal: no Ok"
  [ "$(ls "$work/tty")" = "$(printf 'console\nturn0.rep\nturn1.rep')" ] ||
    fail "ESC on the terminal: files were written"

  # -q still shows a prompt that waits on the terminal; --map-prompt=build
  # waits on nothing, and leaves the ESC typed there unread.
  fresh quiet_tty build_tty
  (sleep 1; printf '\033') |
    (cd "$work/quiet_tty" && timeout 30 script -qec "'$program' -q turn1.rep" /dev/null > console)
  status=$?
  console=$(tr -d '\r' < "$work/quiet_tty/console")
  [ "$status" = 4 ] && [ "$(tail -n 1 <<< "$console")" = Ok ] ||
    fail "-q at a terminal, ESC: exit status $status, console: $console"
  for line in "No map file Alpha.map yet: the map is built from this report." \
              "To stop and switch reports now press ESC"; do
    grep -qF "$line" <<< "$console" || fail "-q at a terminal: the prompt lacks \"$line\""
  done
  printf '\033' |
    (cd "$work/build_tty" &&
       timeout 30 script -qec "'$program' -q --map-prompt=build turn1.rep" /dev/null > console)
  status=${PIPESTATUS[1]}
  [ "$status" = 0 ] && [ -f "$work/build_tty/Human001.rep" ] ||
    fail "--map-prompt=build at a terminal: exit status $status, expected 0"
fi

[ "$failed" = 0 ] && echo "command line: all checks passed"
exit "$failed"
