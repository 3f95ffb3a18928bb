# bash completion for orv2kvar: its options, their values and file names.
#
# The options come before SOURCE; from SOURCE on every word is a name, and
# no name follows TARGET, but after --each every word is a FILE. Bash gives "--map-prompt=b" as three words,
# "--map-prompt", "=" and "b".
_orv2kvar() {
  local cur=${COMP_WORDS[COMP_CWORD]} word value_of= names=0 options=1 each=0 i
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -n $value_of ]]; then
      [[ $word == = ]] || value_of=
      continue
    fi
    if ((!options)); then
      ((names++))
      continue
    fi
    case $word in
      --) options=0 ;;
      --each) each=1 ;;
      -C | --directory | --seed | --map-prompt) value_of=$word ;;
      --help | --version) return 0 ;;
      -?*) ;;
      *) options=0 names=1 ;;
    esac
  done
  [[ $cur == = && -n $value_of ]] && cur=
  case $value_of in
    --map-prompt)
      mapfile -t COMPREPLY < <(compgen -W 'ask build stop' -- "$cur")
      return 0
      ;;
    -C | --directory)
      compopt -o filenames 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return 0
      ;;
    --seed) return 0 ;;
  esac
  ((names >= 2 && !each)) && return 0
  if ((options)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-q --quiet --seed --map-prompt -C --directory
      --each --help --version --' -- "$cur")
    return 0
  fi
  compopt -o filenames 2> /dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _orv2kvar orv2kvar
