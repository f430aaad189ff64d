#!/bin/bash
# The manuscript rules against a rule set that no one here wrote: the novel
# style rules of textlint (installed by npm ci, as package-lock.json pins
# them) report each chapter written for this check, and report nothing on
# its copy made with the six rules on; the copy formatted again is the same
# bytes, and a Shift_JIS input written as UTF-8 gives the same copy.
#   PARAINDENT=build/paraindent npm test
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${PARAINDENT:?name the program to check in PARAINDENT}")
lint=("$here/node_modules/.bin/textlint" --config "$here/.textlintrc.json" --no-color)
rules=(--marks-space=add --ellipses=even-and-dots --dashes=even --closing-period=drop
       --halfwidth-marks=fullwidth --trailing-spaces=trim)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cp -- "$here"/chapters/*.txt "$work"/
cd "$work"
failed=0
for chapter in *.txt; do
  if "${lint[@]}" -- "$chapter" >/dev/null; then
    echo "FAIL: textlint reports nothing in the input $chapter: the check would prove nothing"
    failed=1
  fi
done
"$program" "${rules[@]}" -- *.txt
if ! "${lint[@]}" -- OutData/*.txt; then
  echo "FAIL: textlint reports the copies above"
  failed=1
fi
# The copy formatted again with the same settings: the same bytes.
mkdir again && cp OutData/*.txt again/
(cd again && "$program" -e utf-8 "${rules[@]}" -- *.txt)
for chapter in *.txt; do
  if ! cmp -s "OutData/$chapter" "again/OutData/$chapter"; then
    echo "FAIL: formatting the copy of $chapter again changed it"
    failed=1
  fi
done
# A Shift_JIS manuscript, written as UTF-8 for the site: the same copy.
mkdir sjis
for chapter in *.txt; do iconv -f UTF-8 -t CP932 "$chapter" >"sjis/$chapter"; done
(cd sjis && "$program" -e shift_jis --output-encoding=utf-8 "${rules[@]}" -- *.txt)
for chapter in *.txt; do
  if ! cmp -s "OutData/$chapter" "sjis/OutData/$chapter"; then
    echo "FAIL: $chapter from Shift_JIS gives another copy"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "novel style: every input reported, no copy reported, each copy stable"
exit "$failed"
