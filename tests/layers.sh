#!/bin/bash
# The layers, bottom up, and what each may include of the project's own:
# an arrow back up (the core reaching for the driver, the page for the
# program) fails here. Tests, the benchmark and the fuzzer may include
# anything. Run from the source folder, or given it.
cd "${1:-$(dirname "$0")/..}" || exit 2
declare -A may=(
  [textio]="textio"
  [format]="format textio"
  [messages]="messages format textio"
  [platform]="platform textio"
  [app]="app messages format platform textio"
  [web]="web messages format textio"
)
status=0
for layer in "${!may[@]}"; do
  for file in "$layer"/*.cc "$layer"/*.h; do
    [ -e "$file" ] || continue
    case "$file" in *_test.cc | *_test-*.cc | *-posix_test.cc | *-win32_test.cc | *_perftest.cc) continue ;; esac
    while read -r included; do
      folder=${included%%/*}
      if [[ " ${may[$layer]} " != *" $folder "* ]]; then
        echo "$file includes $included: $layer may include only ${may[$layer]}"
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
  done
done
[ $status -eq 0 ] && echo "layers: no include reaches up"
exit $status
