#!/usr/bin/env bash
# The page's throughput beside the native program's, on the benchmark's
# corpus. Prints figures; asserts no time.
#
#   bash bench/web.sh           # a 64 MiB corpus, 5 rounds
#   bash bench/web.sh --quick   # 4 MiB, 2 rounds, to show it still works
set -euo pipefail
cd "$(dirname "$0")/.."

corpus_mib=64 rounds=5
if [ "${1:-}" = --quick ]; then
  corpus_mib=4 rounds=2
fi

cmake --preset default >/dev/null
cmake --build --preset default --target paraindent make_corpus >/dev/null
(cd web && { [ -d node_modules/fflate ] || npm ci --no-audit --no-fund >/dev/null; })
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
(cd tests/web && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >/dev/null; })
bin=$PWD/build/paraindent
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

./build/make_corpus "$corpus_mib" > "$work/corpus.txt"
bytes=$(stat -c %s "$work/corpus.txt")
echo "corpus: $corpus_mib MiB of Shift_JIS manuscript"

# The native program, run as a person runs it: start, read, write, move.
: > "$work/native.txt"
for ((round = 1; round <= rounds; round++)); do
  start=$(date +%s%N)
  (cd "$work" && "$bin" corpus.txt)
  echo $(($(date +%s%N) - start)) >> "$work/native.txt"
done
native_ns=$(sort -g "$work/native.txt" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
awk -v ns="$native_ns" -v b="$bytes" \
  'BEGIN { printf "native, paraindent corpus.txt: %.0f ms, %.0f MB/s\n", ns / 1e6, b / 1e6 / (ns / 1e9) }'

node tests/web/bench.mjs "$work/corpus.txt" "$rounds"

# The views: how soon the print view shows a long manuscript's first page,
# how long setting the rest holds the page, and how soon a click is answered.
view_characters=160000 view_rounds=2
if [ "${1:-}" = --quick ]; then
  view_characters=20000 view_rounds=1
fi
node tests/web/views-bench.mjs "$view_characters" "$view_rounds"
