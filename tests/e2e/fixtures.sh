# Sourced by the scripts that read the end-to-end case folders: how a fixture
# file's name says how its bytes are written.
#   NAME.lf   a text whose LF line ends stand for CR LF
#   NAME.hex  hexadecimal bytes (blanks, line ends and "#" comments ignored)
#   anything else: the bytes as they are

# Writes the decoded form of a fixture to stdout.
decode() {
  case "$1" in
    *.lf) perl -pe 's/\n/\r\n/' "$1" ;;
    *.hex) sed 's/#.*//' "$1" | tr -s ' \t\r\n' '\n' | grep -v '^$' |
             while read -r b; do printf "\\x$b"; done ;;
    *) cat "$1" ;;
  esac
}

# The file name a fixture stands for: without its folder and its encoding suffix.
target_name() { local n=${1##*/}; n=${n%.lf}; n=${n%.hex}; printf '%s' "$n"; }
