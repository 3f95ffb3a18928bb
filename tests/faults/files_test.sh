#!/usr/bin/env bash
# What a shared folder can hold at the names the program reads and writes:
# links planted at the map's temporary file, at its lock and at the made-up
# target name, other spellings of the map as the target, FIFOs, devices and
# directories, huge files and pipes, memory caps, a map that is a link (or a
# link to nothing), a map's permissions, someone's lock, system calls made to
# fail, and a run killed while it holds the map.
#
#   files_test.sh PROGRAM EXAMPLES_DIR [--no-memory-cap]
#
# EXAMPLES_DIR holds turn0.rep and turn1.rep of the game Alpha (race Humans).
# --no-memory-cap leaves out the run under a virtual memory limit (a
# sanitizer's shadow memory does not fit under one). Every run is bounded by
# a timeout, so that a run that blocks fails instead of hanging the test.
set -uo pipefail
program=$1
[ -e "$program" ] && program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
examples=$(cd "$2" && pwd)
memory_cap=1
[ "${3:-}" = --no-memory-cap ] && memory_cap=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
banner="Rep-converter Orvane v3.5x/VX -> Orvane KVAR"

. "$(dirname "${BASH_SOURCE[0]}")/folder_checks.sh"

# fresh: an empty folder $dir holding the two reports.
fresh() {
  dir=$work/dir
  rm -rf "$dir"
  mkdir "$dir"
  cp "$examples/turn0.rep" "$examples/turn1.rep" "$dir/"
}

# run ARGS...: runs the program in $dir; sets $status and $last (the last
# console line).
run() {
  (cd "$dir" && timeout 20 "$program" "$@") < /dev/null > "$work/console" 2>&1
  status=$?
  last=$(tail -n 1 "$work/console")
}

# --- Links planted at names the program chooses -----------------------------
fresh
echo keep > "$dir/victim"
ln -s victim "$dir/Alpha.map.tmp"
run turn0.rep
expect "link at the map's temporary file" 0 "All done, result in Human000.rep"
[ "$(cat "$dir/victim")" = keep ] || fail "the link at Alpha.map.tmp was written through"
files "link at the map's temporary file" Alpha.map Human000.rep turn0.rep turn1.rep victim
ln -s victim "$dir/Alpha.map.tmp"
run turn1.rep
expect "link at the temporary file of a later turn" 0 "All done, result in Human001.rep"
[ "$(cat "$dir/victim")" = keep ] || fail "a later turn wrote through the link at Alpha.map.tmp"

fresh
echo keep > "$dir/victim"
ln -s victim "$dir/Human000.rep"
run turn0.rep
expect "link at the made-up target name" 74 \
  "Cannot write target report Human000.rep: it is a symbolic link; name the target as the second argument to write through it"
[ "$(cat "$dir/victim")" = keep ] || fail "the link at Human000.rep was written through"
files "link at the made-up target name" Human000.rep turn0.rep turn1.rep victim
run turn0.rep Human000.rep
expect "link at a target name the user gives" 0 "All done, result in Human000.rep"
cmp -s "$dir/victim" "$dir/Human000.rep" && [ "$(cat "$dir/victim")" != keep ] ||
  fail "a target name the user gives was not written through its link"

# --- The map, or one of its temporary files, named as the target -------------
# Each spelling, on a game's first run and on a later one. On the first run
# nothing may be written; on the later one the map stays as it was.
fresh
(cd "$dir" && "$program" turn0.rep > /dev/null && cp Alpha.map "$work/map0")
for spelling in Alpha.map ./Alpha.map ../dir/Alpha.map "$dir/Alpha.map" /proc/self/cwd/Alpha.map \
                link.rep Alpha.map.tmp ./Alpha.map.tmp Alpha.map.lock; do
  shown=Alpha.map
  case $spelling in *.tmp) shown=Alpha.map.tmp ;; *.lock) shown=Alpha.map.lock ;; esac
  for turn in first later; do
    fresh
    ln -s Alpha.map "$dir/link.rep"
    [ "$turn" = later ] && cp "$work/map0" "$dir/Alpha.map"
    run turn1.rep "$spelling"
    expect "target $spelling on the $turn run" 64 "Target report would overwrite $shown"
    if [ "$turn" = first ]; then
      files "target $spelling on the first run" link.rep turn0.rep turn1.rep
    else
      cmp -s "$dir/Alpha.map" "$work/map0" || fail "target $spelling changed the map"
    fi
  done
done
# The source is never written, renamed or removed, whatever it is called.
for source in Alpha.map.tmp Alpha.map.lock; do
  fresh
  cp "$dir/turn0.rep" "$dir/$source"
  run "$source" out.rep
  expect "source named $source" 64 "Map file would overwrite $source"
  cmp -s "$dir/$source" "$dir/turn0.rep" || fail "the source named $source was changed"
  files "source named $source" "$source" turn0.rep turn1.rep
done

# --- FIFOs and devices --------------------------------------------------------
fresh
mkfifo "$dir/Alpha.map"
run turn1.rep
expect "FIFO at the map" 74 "Cannot read map file Alpha.map: not a regular file"
# A map that is a link to anything but a regular file is refused before its
# lock is taken: no lock file is made beside what it leads to, and none that
# stands there is touched.
fresh
mkdir "$work/elsewhere"
mkfifo "$work/elsewhere/fifo"
echo keep > "$work/elsewhere/fifo.lock"
echo keep > "$work/elsewhere.lock"
device_locks=$(ls /dev/null.lock /dev/zero.lock 2> /dev/null)
for to in /dev/zero /dev/null "$work/elsewhere" "$work/elsewhere/fifo"; do
  rm -f "$dir/Alpha.map"
  ln -s "$to" "$dir/Alpha.map"
  run turn1.rep
  why="not a regular file"
  [ -d "$to" ] && why="Is a directory"
  expect "map leading to $to" 74 "Cannot read map file Alpha.map: $why"
  files "map leading to $to" Alpha.map turn0.rep turn1.rep
done
[ "$(ls /dev/null.lock /dev/zero.lock 2> /dev/null)" = "$device_locks" ] ||
  fail "a map leading to a device made or removed a lock file beside it"
[ "$(ls -A "$work/elsewhere")" = "$(printf 'fifo\nfifo.lock')" ] &&
  [ "$(cat "$work/elsewhere/fifo.lock" "$work/elsewhere.lock")" = "$(printf 'keep\nkeep')" ] ||
  fail "a map leading to a directory or a FIFO changed the lock files beside it"
rm -rf "$work/elsewhere" "$work/elsewhere.lock"
fresh
mkfifo "$dir/Alpha.map.tmp"
run turn0.rep
expect "FIFO at the map's temporary file" 0 "All done, result in Human000.rep"
files "FIFO at the map's temporary file" Alpha.map Human000.rep turn0.rep turn1.rep
fresh
mkfifo "$dir/Alpha.map.lock"
run turn0.rep
expect "FIFO at the map's lock" 74 "Cannot lock map file Alpha.map with Alpha.map.lock: not a regular file"
# Anything but a regular file at the lock's name stops the run at once, and
# is left as it is.
fresh
mkdir "$dir/Alpha.map.lock"
run turn0.rep
expect "directory at the map's lock" 74 "Cannot lock map file Alpha.map with Alpha.map.lock: Is a directory"
files "directory at the map's lock" Alpha.map.lock turn0.rep turn1.rep
fresh
echo keep > "$dir/victim"
ln -s victim "$dir/Alpha.map.lock"
run turn0.rep
expect "link at the map's lock" 74 "Cannot lock map file Alpha.map with Alpha.map.lock: it is a symbolic link"
[ "$(cat "$dir/victim")" = keep ] || fail "the link at Alpha.map.lock was written through"
files "link at the map's lock" Alpha.map.lock turn0.rep turn1.rep victim

# A regular file that stands at the lock's name is locked as it is and left:
# the run removes only a lock file that it made.
fresh
echo keep > "$dir/Alpha.map.lock"
run turn0.rep
expect "a file at the map's lock" 0 "All done, result in Human000.rep"
[ "$(cat "$dir/Alpha.map.lock")" = keep ] || fail "the file at Alpha.map.lock was removed or changed"
files "a file at the map's lock" Alpha.map Alpha.map.lock Human000.rep turn0.rep turn1.rep

# A FIFO at the made-up target name is refused before the map is made; one
# at a name the user gives is the user's pipe.
fresh
mkfifo "$dir/Human000.rep"
run turn0.rep
expect "FIFO at the made-up target name" 74 "Cannot write target report Human000.rep: not a regular file"
files "FIFO at the made-up target name" Human000.rep turn0.rep turn1.rep
mkdir "$dir/Human001.rep"
run turn1.rep
expect "directory at the made-up target name" 74 "Cannot write target report Human001.rep: not a regular file"
rm -rf "$dir/Human000.rep" "$dir/Human001.rep"
(cd "$dir" && "$program" turn0.rep > /dev/null && mv Human000.rep "$work/direct.rep" && rm Alpha.map)
mkfifo "$dir/pipe.rep"
timeout 20 cat "$dir/pipe.rep" > "$work/piped.rep" &
reader=$!
run turn0.rep pipe.rep
wait "$reader"
expect "FIFO as the target the user names" 0 "All done, result in pipe.rep"
cmp -s "$work/piped.rep" "$work/direct.rep" || fail "the target sent through the user's FIFO differs"

# A map that is a link to nothing: nothing is made, there or here.
fresh
ln -s ../elsewhere/Alpha.map "$dir/Alpha.map"
run turn0.rep
expect "dangling link at the map" 74 \
  "Cannot read map file Alpha.map: it is a symbolic link to a file that does not exist"
files "dangling link at the map" Alpha.map turn0.rep turn1.rep
[ -e "$work/elsewhere" ] && fail "the dangling map link made $work/elsewhere"

# --- Sizes ----------------------------------------------------------------------
fresh
truncate -s 3G "$dir/Alpha.map"
start=$(date +%s%N)
run turn1.rep
expect "3 GB map" 65 "Too many planets (at most 1000)"
(( ($(date +%s%N) - start) / 1000000 < 2000 )) || fail "the 3 GB map took more than 2 s to refuse"
fresh
truncate -s 1G "$dir/big.rep"
truncate -s +1 "$dir/big.rep"
run big.rep
expect "source of 1 GiB and a byte" 74 "Cannot read source report big.rep: larger than 1 GiB"
files "source of 1 GiB and a byte" big.rep turn0.rep turn1.rep
if [ "$memory_cap" = 1 ]; then
  fresh
  (cd "$dir" && ulimit -v 262144 && timeout 20 "$program" /dev/zero) < /dev/null > "$work/console" 2>&1
  status=$?
  last=$(tail -n 1 "$work/console")
  expect "/dev/zero as the source under a 256 MiB memory limit" 74 \
    "Out of memory while converting /dev/zero"
  [ "$(wc -l < "$work/console")" = 3 ] || fail "running out of memory printed more than one line"
  files "running out of memory" turn0.rep turn1.rep
fi
if [ "$memory_cap" = 1 ]; then
  # Every virtual memory cap from too small to load the program to enough
  # for a whole run: the program either cannot start (the loader's own
  # word), or ends with its one line; it never aborts.
  for cap in $(seq 1000 125 9000); do
    fresh
    (cd "$dir" && ulimit -v "$cap" && exec timeout 20 "$program" turn0.rep) < /dev/null > "$work/console" 2>&1
    status=$?
    last=$(tail -n 1 "$work/console")
    case "$status:$last" in
      "0:All done, result in Human000.rep" | "74:Out of memory while converting turn0.rep" | "74:Out of memory") ;;
      # The loader, before main: a library or its thread's TLS not mapped,
      # or no memory for its own tables.
      127:*"error while loading shared libraries"* | 127:*"cannot allocate TLS data"* | 127:"out of memory" | 139:) ;;
      *) fail "under a $cap KiB memory cap: status $status, '$last'" ;;
    esac
    grep -q "terminate called" "$work/console" && fail "under a $cap KiB memory cap the program aborted"
    [ -e "$dir/Alpha.map.lock" ] && fail "under a $cap KiB memory cap the lock was left"
  done
  # A pipe of 1 GiB and a byte is refused without holding it twice: under a
  # 3 GB cap, and with its peak measured without one.
  if /usr/bin/time -f %M true > /dev/null 2>&1; then
    fresh
    for cap in 3000000 unlimited; do
      (cd "$dir" && ulimit -v "$cap" &&
         head -c $(( (1 << 30) + 1 )) /dev/zero |
         /usr/bin/time -o "$work/peak" -f %M timeout 60 "$program" /dev/stdin) > "$work/console" 2>&1
      status=$?
      last=$(tail -n 1 "$work/console")
      expect "a pipe of 1 GiB and a byte, memory cap $cap" 74 \
        "Cannot read source report /dev/stdin: larger than 1 GiB"
    done
    peak=$(tail -n 1 "$work/peak")
    echo "a pipe of 1 GiB and a byte: peak $peak KiB"
    [ "$peak" -lt $(( 1200 * 1024 )) ] || fail "a pipe of 1 GiB and a byte took $peak KiB at its peak"
  else
    echo "skipped: the peak of a 1 GiB pipe (no GNU time at /usr/bin/time)"
  fi
fi

# --- A map that is a link, and the map's permissions -----------------------------
# Two folders share one map through links: both keep their link, the file it
# leads to is brought up to date in its own folder, and nothing is left there.
fresh
mkdir "$work/shared" "$dir/other"
(cd "$work/shared" && cp "$examples/turn0.rep" . && "$program" turn0.rep > /dev/null && rm turn0.rep Human000.rep)
cp "$work/shared/Alpha.map" "$work/map0"
ln -s ../shared/Alpha.map "$dir/Alpha.map"
ln -s "$work/shared/Alpha.map" "$dir/other/Alpha.map"
run turn1.rep
expect "map that is a link" 0 "All done, result in Human001.rep"
[ -L "$dir/Alpha.map" ] || fail "the map's link was replaced by a file"
cmp -s "$work/shared/Alpha.map" "$work/map0" && fail "the file the map's link leads to was not updated"
(cd "$dir/other" && timeout 20 "$program" ../turn1.rep > /dev/null) || fail "the second folder's run failed"
[ -L "$dir/other/Alpha.map" ] || fail "the second folder's link was replaced"
[ "$(ls -A "$work/shared")" = Alpha.map ] || fail "left in the map's own folder: $(ls -A "$work/shared")"
rm -rf "$work/shared"

fresh
(cd "$dir" && "$program" turn0.rep > /dev/null)
chmod 600 "$dir/Alpha.map"
run turn1.rep
[ "$(stat -c %a "$dir/Alpha.map")" = 600 ] || fail "a map of mode 600 came back $(stat -c %a "$dir/Alpha.map")"
if [ "$(id -u)" = 0 ]; then
  chown nobody:nogroup "$dir/Alpha.map"
  chmod 640 "$dir/Alpha.map"
  run turn1.rep
  [ "$(stat -c '%U:%G %a' "$dir/Alpha.map")" = "nobody:nogroup 640" ] ||
    fail "a map of nobody's came back $(stat -c '%U:%G %a' "$dir/Alpha.map")"
fi
fresh
(cd "$dir" && umask 027 && "$program" turn0.rep > /dev/null)
[ "$(stat -c %a "$dir/Alpha.map")" = 640 ] || fail "a new map under umask 027 has mode $(stat -c %a "$dir/Alpha.map")"

# Someone's lock that this run cannot open is a lock all the same.
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
  fresh
  chmod 777 "$dir"
  cp "$program" "$work/program-copy" && chmod 755 "$work" "$work/program-copy"
  (umask 077 && : > "$dir/Alpha.map.lock")
  (cd "$dir" && setpriv --reuid=nobody --regid=nogroup --clear-groups timeout 20 "$work/program-copy" turn0.rep) \
    < /dev/null > "$work/console" 2>&1
  status=$?
  last=$(tail -n 1 "$work/console")
  expect "someone's lock that cannot be opened" 74 "Cannot lock map file Alpha.map with Alpha.map.lock: Permission denied"
  files "someone's lock that cannot be opened" Alpha.map.lock turn0.rep turn1.rep
else
  echo "skipped: someone's lock that cannot be opened (needs root and setpriv)"
fi

# System calls made to fail, where strace may trace the program.
if command -v strace > /dev/null && strace -o /dev/null true 2> /dev/null; then
  # A sanitizer's leak check cannot run under a tracer.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  # The new map cannot get the old one's permissions: the old map stays.
  fresh
  (cd "$dir" && "$program" turn0.rep > /dev/null)
  printf x >> "$dir/Alpha.map"  # a remainder that the next save drops
  cp "$dir/Alpha.map" "$work/map0"
  (cd "$dir" && timeout 20 strace -o /dev/null -e trace=fchmod -e inject=fchmod:error=EPERM \
     "$program" turn1.rep) < /dev/null > "$work/console" 2>&1
  status=$?
  last=$(tail -n 1 "$work/console")
  expect "fchmod of the new map failing" 74 "Cannot write map file Alpha.map: Operation not permitted"
  cmp -s "$dir/Alpha.map" "$work/map0" || fail "fchmod failing changed the map"
  files "fchmod of the new map failing" Alpha.map Human000.rep Human001.rep turn0.rep turn1.rep
  # A file system without locks: said once, the run goes on, no lock file left.
  for error in ENOLCK EOPNOTSUPP; do
    fresh
    (cd "$dir" && timeout 20 strace -o /dev/null -e trace=flock -e inject=flock:error=$error \
       "$program" turn0.rep) < /dev/null > "$work/console" 2>&1
    status=$?
    last=$(tail -n 1 "$work/console")
    expect "flock failing with $error" 0 "All done, result in Human000.rep"
    reason=$(perl -MPOSIX -e "\$! = POSIX::$error; print \"\$!\"")
    [ "$(grep -c "^Cannot lock Alpha.map here ($reason); runs at the same time on this game are not kept apart$" "$work/console")" = 1 ] ||
      fail "flock failing with $error was not said once: $(cat "$work/console")"
    files "flock failing with $error" Alpha.map Human000.rep turn0.rep turn1.rep
  done
else
  echo "skipped: fchmod and flock made to fail (strace is missing or may not trace here)"
fi

# --- A run killed while it holds the map ----------------------------------------
# The first run of a later turn holds the map while it waits for a key; a
# second run waits for it, saying so once, and goes on as soon as the first is
# killed. The killed run leaves nothing that the next run takes for a map;
# its lock file, which the second run found, stays.
fresh
mkfifo "$work/keys"
(cd "$dir" && umask 077 && exec "$program" turn1.rep first.rep) < "$work/keys" > "$work/first" 2>&1 &
first=$!
exec 9> "$work/keys"  # a writer that never writes: the first run waits for its key
for _ in $(seq 100); do grep -q "press ESC" "$work/first" && break; sleep 0.05; done
# Made under umask 077, the lock may still be opened by every user's run.
[ "$(stat -c %a "$dir/Alpha.map.lock")" = 644 ] ||
  fail "the lock made under umask 077 has mode $(stat -c %a "$dir/Alpha.map.lock")"
(cd "$dir" && timeout 20 "$program" turn0.rep second.rep) < /dev/null > "$work/second" 2>&1 &
second=$!
for _ in $(seq 100); do grep -q Waiting "$work/second" && break; sleep 0.05; done
kill -KILL "$first"
wait "$first" 2>/dev/null
exec 9>&-
wait "$second"
status=$?
last=$(tail -n 1 "$work/second")
expect "run after a killed one" 0 "All done, result in second.rep"
[ "$(grep -c "^Waiting for another run on Alpha.map$" "$work/second")" = 1 ] ||
  fail "the waiting run did not say once that it waits: $(cat "$work/second")"
grep -q "^Getting planet positions$" "$work/second" || fail "the run after the killed one did not build the map"
files "run after a killed one" Alpha.map Alpha.map.lock second.rep turn0.rep turn1.rep
rm -f "$work/keys"

[ "$failed" = 0 ] && echo "passed"
exit "$failed"
