#!/usr/bin/env bash
# The Windows program under Wine, at the names that Windows makes hard:
# names from an 8-bit report and from the command line outside the ANSI code
# page, links, a directory and a FIFO at the names the program uses, names of
# streams, and the memory a large pipe costs.
# Where Linux and Windows are to agree, the Linux program runs the same case
# and the console and every file must be the same.
#
#   wine_test.sh "wine orv2kvar.exe" LINUX_PROGRAM EXAMPLES_DIR
#
# EXAMPLES_DIR holds turn0.rep and turn1.rep of the game Alpha (race Humans).
# Wine takes its ANSI code page from the locale: C.UTF-8 gives Windows-1252.
set -uo pipefail
read -r -a windows <<< "$1"
linux=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
[ -x "$linux" ] || { echo "no Linux program at $2"; exit 1; }
examples=$(cd "$3" && pwd)
export LANG=C.UTF-8
unset LC_ALL
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

. "$(dirname "${BASH_SOURCE[0]}")/folder_checks.sh"

fresh() {
  dir=$work/dir
  rm -rf "$dir" "$work/elsewhere"
  mkdir "$dir"
  cp "$examples/turn0.rep" "$examples/turn1.rep" "$dir/"
}

# wine_to FILE ARGS...: the Windows program in the current folder, its
# console into FILE. Wine now and then fails to start a program: exit status
# 1, nothing printed, nothing done (the program itself never ends so without
# a line). Such a run is tried once more; a real failure fails both times.
wine_to() {
  local out=$1 try status=0
  shift
  for try in 1 2; do
    timeout 60 "${windows[@]}" "$@" < /dev/null > "$out" 2>&1
    status=$?
    { [ "$status" = 1 ] && [ ! -s "$out" ]; } || return "$status"
    echo "wine_test: Wine did not start the program (try $try): exit status 1, no output" >&2
  done
  return "$status"
}

# run ARGS...: the Windows program in $dir; sets $status and $last.
run() {
  (cd "$dir" && wine_to "$work/console" "$@")
  status=$?
  last=$(tail -n 1 "$work/console")
}

# --- Names ---------------------------------------------------------------------
# An 8-bit report: the game Spi\xEBl and the race Z\xF6rgons in Windows-1252.
# Linux names its files with those bytes; Windows names the same files as
# its narrow calls did, in the ANSI code page (Wine spells them in UTF-8 on
# disk). The console says the report's bytes on both.
for source in 8bit.rep zug-α0.rep; do
  for side in linux windows; do
    rm -rf "$work/$side"
    mkdir "$work/$side"
    if [ "$source" = 8bit.rep ]; then
      sed 's/game Alpha/game Spi\xEBl/; s/for Humans/for Z\xF6rgons/' "$examples/turn0.rep" > "$work/$side/$source"
    else
      cp "$examples/turn0.rep" "$work/$side/$source"
    fi
    if [ "$side" = linux ]; then
      (cd "$work/$side" && "$linux" "$source") < /dev/null > "$work/$side.console" 2>&1
    else
      (cd "$work/$side" && wine_to "$work/$side.console" "$source")
    fi
    echo "$?" >> "$work/$side.console"
  done
  cmp -s "$work/linux.console" "$work/windows.console" ||
    fail "$source: the console differs from Linux's: $(diff "$work/linux.console" "$work/windows.console" | tr '\n' ' ')"
  if [ "$source" = 8bit.rep ]; then
    pairs=($'Spi\xEBl.map' "Spiël.map" $'Z\xF6rgo000.rep' "Zörgo000.rep")
  else
    pairs=(Alpha.map Alpha.map Human000.rep Human000.rep)
  fi
  for ((k = 0; k < ${#pairs[@]}; k += 2)); do
    [ -f "$work/linux/${pairs[k]}" ] || { fail "$source: Linux wrote no ${pairs[k]}"; continue; }
    cmp -s "$work/linux/${pairs[k]}" "$work/windows/${pairs[k+1]}" ||
      fail "$source: Windows's ${pairs[k+1]} is not Linux's (it holds: $(ls "$work/windows" | tr '\n' ' '))"
  done
  [ "$(ls "$work/windows" | wc -l)" = 3 ] || fail "$source: Windows left $(ls "$work/windows" | tr '\n' ' ')"
done

# --- Links, a directory, a FIFO ---------------------------------------------------
fresh
echo keep > "$dir/victim"
ln -s victim "$dir/Human000.rep"
run turn0.rep
expect "link at the made-up target name" 74 \
  "Cannot write target report Human000.rep: it is a symbolic link; name the target as the second argument to write through it"
files "link at the made-up target name" Human000.rep turn0.rep turn1.rep victim
[ "$(cat "$dir/victim")" = keep ] || fail "the link at Human000.rep was written through"

# Neither a link at the lock nor one at the temporary map is opened,
# followed or removed; one that leads nowhere is seen too.
for name in Alpha.map.lock Alpha.map.tmp; do
  for leads_to in victim nowhere; do
    fresh
    echo keep > "$dir/victim"
    ln -s "$leads_to" "$dir/$name"
    run turn0.rep
    case $name in
      *.lock) line="Cannot lock map file Alpha.map with Alpha.map.lock: it is a symbolic link" ;;
      *) line="Cannot write map file Alpha.map: it is a symbolic link" ;;
    esac
    expect "link at $name to $leads_to" 74 "$line"
    files "link at $name to $leads_to" "$name" turn0.rep turn1.rep victim
    [ "$(cat "$dir/victim")" = keep ] || fail "the link at $name was written through"
  done
done

fresh
mkdir "$dir/Alpha.map.lock"
start=$(date +%s%N)
run turn0.rep
expect "directory at the map's lock" 74 "Cannot lock map file Alpha.map with Alpha.map.lock: Is a directory"
(( ($(date +%s%N) - start) / 1000000 < 900 )) || fail "a directory at the lock took a second or more to refuse"
files "directory at the map's lock" Alpha.map.lock turn0.rep turn1.rep

fresh
mkfifo "$dir/Human000.rep"
run turn0.rep
expect "FIFO at the made-up target name" 74 "Cannot write target report Human000.rep: not a regular file"
files "FIFO at the made-up target name" Human000.rep turn0.rep turn1.rep

# A regular file at the lock's name is locked as it is and left there: a run
# deletes only a lock file that it made.
fresh
echo keep > "$dir/Alpha.map.lock"
run turn0.rep
expect "a file at the map's lock" 0 "All done, result in Human000.rep"
[ "$(cat "$dir/Alpha.map.lock" 2> /dev/null)" = keep ] || fail "the file at Alpha.map.lock was deleted or changed"

# A map that is a link to a device, a directory or a FIFO is refused before
# its lock is taken: the lock files beside what it leads to stay as they are.
fresh
mkdir "$work/elsewhere"
mkfifo "$work/elsewhere/fifo"
echo keep > "$work/elsewhere/fifo.lock"
echo keep > "$work/elsewhere.lock"
for to in /dev/null "$work/elsewhere" "$work/elsewhere/fifo"; do
  rm -f "$dir/Alpha.map"
  ln -s "$to" "$dir/Alpha.map"
  run turn1.rep
  why="not a regular file"
  [ -d "$to" ] && why="Is a directory"
  expect "map leading to $to" 74 "Cannot read map file Alpha.map: $why"
  files "map leading to $to" Alpha.map turn0.rep turn1.rep
done
[ "$(ls -A "$work/elsewhere")" = "$(printf 'fifo\nfifo.lock')" ] &&
  [ "$(cat "$work/elsewhere/fifo.lock" "$work/elsewhere.lock")" = "$(printf 'keep\nkeep')" ] ||
  fail "a map leading to a directory or a FIFO changed the lock files beside it"
rm -rf "$work/elsewhere" "$work/elsewhere.lock"

# A map that is a link: the file it leads to is replaced in its own folder,
# with what Linux writes there.
(mkdir "$work/linux-map" && cd "$work/linux-map" && cp "$examples/turn0.rep" "$examples/turn1.rep" . &&
   "$linux" turn0.rep > /dev/null && "$linux" turn1.rep > /dev/null) ||
  fail "the Linux program could not make the map to compare with"
fresh
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && cp "$examples/turn0.rep" . && wine_to "$work/console" turn0.rep &&
   rm turn0.rep Human000.rep)
ln -s ../elsewhere/Alpha.map "$dir/Alpha.map"
run turn1.rep
expect "map that is a link" 0 "All done, result in Human001.rep"
[ -L "$dir/Alpha.map" ] || fail "the map's link was replaced by a file"
cmp -s "$work/elsewhere/Alpha.map" "$work/linux-map/Alpha.map" ||
  fail "the file the map's link leads to does not hold what Linux saves"
[ "$(ls -A "$work/elsewhere")" = Alpha.map ] || fail "left beside the linked map: $(ls -A "$work/elsewhere")"

# A map that is a link to nothing: Wine shows such a link as nothing at
# all, so the run builds a map here; it may never make one where the link
# leads.
fresh
ln -s ../elsewhere/Alpha.map "$dir/Alpha.map"
run turn0.rep
[ -e "$work/elsewhere" ] && fail "the dangling map link made $(ls -A "$work/elsewhere")"

# --- Names of streams; memory ------------------------------------------------------
# "NAME:STREAM" is a stream of the file NAME: refused as a source or a target
# before anything is read or written.
fresh
(cd "$dir" && wine_to /dev/null turn0.rep && rm Human000.rep)
cp "$dir/Alpha.map" "$work/map0"
for args in 'turn1.rep Alpha.map::$DATA' 'turn1.rep:x out.rep' 'turn1.rep C:out.rep:x'; do
  read -r -a words <<< "$args"
  run "${words[@]}"
  case $args in
    *:x\ *) role=source; name=${words[0]} ;;
    *) role=target; name=${words[1]} ;;
  esac
  expect "$args" 64 "Cannot use $role report $name: a \":\" that follows no drive letter names a stream of a file"
  files "$args" Alpha.map turn0.rep turn1.rep
  cmp -s "$dir/Alpha.map" "$work/map0" || fail "$args changed the map"
done

# A pipe of 1 GiB, the most a source may hold, costs its size once (and
# Wine's own memory), not twice.
if /usr/bin/time -f %M true > /dev/null 2>&1; then
  fresh
  (cd "$dir" && head -c $((1 << 30)) /dev/zero |
     /usr/bin/time -o "$work/peak" -f %M timeout 120 "${windows[@]}" - > /dev/null 2>&1)
  peak=$(tail -n 1 "$work/peak")
  echo "a pipe of 1 GiB under Wine: peak $peak KiB"
  [ "$peak" -lt $((1300 * 1024)) ] || fail "a pipe of 1 GiB took $peak KiB at its peak"
else
  echo "skipped: the peak of a 1 GiB pipe (no GNU time at /usr/bin/time)"
fi

[ "$failed" = 0 ] && echo "passed"
exit "$failed"
