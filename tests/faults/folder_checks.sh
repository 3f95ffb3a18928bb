# Sourced by the fault tests: checks of how a run in the folder $dir ended.
# The sourcing script sets $dir, $work (where the console is kept), $status
# and $last (the exit status and the last console line of the run), and
# failed=0; every check that fails says why and sets failed=1.

fail() { echo "FAILED: $*"; failed=1; }

# expect WHAT STATUS LINE: the last run ended so.
expect() {
  [ "$status" = "$2" ] && [ "$last" = "$3" ] ||
    fail "$1: status $status, '$last'; expected $2, '$3'"
}

# files WHAT NAMES...: $dir holds exactly these names.
files() {
  local what=$1; shift
  local have want
  have=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$have" = "$want" ] || fail "$what: the folder holds '$have', expected '$want'"
}
