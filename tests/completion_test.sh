#!/bin/bash
# The bash completion the build wrote, as bash runs it, against the program
# built with it: what it offers for an option's value is what the program's
# messages say it takes, and for "-" every option the help names.
# Usage: completion_test.sh COMPLETION PROGRAM
set -u
completion=$1 program=$2
library=/usr/share/bash-completion/bash_completion
if [ ! -f "$library" ]; then
  echo "skipped: no $library (Debian: bash-completion)"
  exit 77
fi
sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
touch "$sample/a.txt" "$sample/mine.toml" "$sample/-notes.txt"

# What is offered for the last word of a line, sorted, one line.
offered() {
  (cd "$sample" && bash -c 'source "$0"; source "$1"; shift
    COMP_LINE=$1; COMP_POINT=${#1}; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _paraindent paraindent "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' \
    "$library" "$completion" "$@")
}
# The words a message of the program lists after "known: ", sorted, one line.
known() {
  { LC_ALL=C "$program" "$@" 2>&1 || true; } | sed -n 's/.*(known: \(.*\))$/\1/p' |
    sed 's/, /\n/g' | LC_ALL=C sort | tr '\n' ' '
}

failed=0
check() {  # LINE EXPECTED WORDS...
  local line=$1 expected=$2
  shift 2
  local got
  got=$(offered "$line" "$@")
  if [ -z "$expected" ] || [ "$got" != "$expected" ]; then
    echo "completing '$line': '$got', not '$expected'"
    failed=1
  fi
}
check "paraindent -e " "$(known -e none a)" paraindent -e ""
check "paraindent --encoding=utf-16" "utf-16 utf-16be utf-16le " paraindent --encoding = utf-16
for setting in blank-lines leading-spaces line-ends; do
  check "paraindent --$setting " "$(known --$setting=none a)" paraindent --$setting ""
done
check "paraindent --scene-break=" "1 2 3 " paraindent --scene-break =
check "paraindent --settings " "mine.toml " paraindent --settings ""
check "paraindent -- -" "-notes.txt " paraindent -- -
# Every option the help names, and "--".
options=$(LC_ALL=C "$program" --help | grep -o -- '^  -[a-z]\|^  --\|^ *\(-[a-z], \)\?--[a-z-]*' |
          sed 's/[ ,]*//g; s/^-\([a-z]\)--/-\1\n--/' | LC_ALL=C sort -u | tr '\n' ' ')
check "paraindent -" "$options" paraindent -
exit $failed
