#!/usr/bin/env bash
# Throughput benchmark: paraindent against a plain copy and an awk one-liner
# doing the same job. Prints figures; asserts no time.
#
#   bash bench/run.sh           # the full run: a 256 MiB corpus, 7 rounds
#   bash bench/run.sh --quick   # a few MiB, to show it still works
set -euo pipefail
cd "$(dirname "$0")/.."

corpus_mib=256 rounds=7 small_files=300 slice_mib=8 line_mib=64
if [ "${1:-}" = --quick ]; then
  corpus_mib=4 rounds=2 small_files=30 slice_mib=1 line_mib=4
fi

cmake --preset default >/dev/null
cmake --build --preset default --target paraindent make_corpus >/dev/null
bin=$PWD/build/paraindent
make_corpus=$PWD/build/make_corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The same job in awk: drop empty lines, strip the CR of CR LF, indent lines
# that open with no mark, end every line with CR LF.
awk_job='BEGIN { ORS = "\r\n" }
{ sub(/\r$/, "") }
$0 == "" { next }
{ h = substr($0, 1, 2)
  print ((h == "\201\100" || h == "\201\165" || h == "\201\151" || h == "\201\167") ? "" : "\201\100") $0 }'
awk_run() { LC_ALL=C mawk "$awk_job" "$1" > "$2"; }

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f ms", ns / 1e6 }'; }

"$make_corpus" "$corpus_mib" > corpus.txt
bytes=$(stat -c %s corpus.txt)
lines=$(wc -l < corpus.txt)
echo "corpus: $corpus_mib MiB of Shift_JIS manuscript, $lines lines, $((bytes / lines)) bytes a line on average"

"$bin" corpus.txt
awk_run corpus.txt awk.txt
if cmp -s OutData/corpus.txt awk.txt; then
  echo "outputs: paraindent and awk agree byte for byte"
else
  echo "outputs: paraindent and awk DIFFER" >&2
  exit 1
fi

: > rounds.txt
# Each command starts on a quiet file system: no dirty pages waiting, and a
# moment for the journal to settle, so that none is charged for the
# write-back of what the one before it wrote.
timed() {
  sync
  sleep 0.5
  local start; start=$(now)
  "$@"
  echo $(($(now) - start))
}
copy() { cat corpus.txt > copy.txt; }
# paraindent flushes its output to the disk before the move; so does this copy.
durable_copy() { cat corpus.txt > copy.txt && sync --data copy.txt; }
for ((round = 1; round <= rounds; round++)); do
  echo "$(timed "$bin" corpus.txt) $(timed copy) $(timed awk_run corpus.txt awk.txt)" \
    "$(timed durable_copy)" >> rounds.txt
done
echo
echo "time on the corpus, median of $rounds alternating rounds:"
echo "  paraindent $(ms "$(cut -d' ' -f1 rounds.txt | median)")," \
  "cat $(ms "$(cut -d' ' -f2 rounds.txt | median)")," \
  "awk $(ms "$(cut -d' ' -f3 rounds.txt | median)")"
echo "  paraindent / cat: $(awk '{ print $1 / $2 }' rounds.txt | median | xargs printf '%.2f')  (target: at most 2.0)"
echo "  awk / paraindent: $(awk '{ print $3 / $1 }' rounds.txt | median | xargs printf '%.2f')  (target: at least 4)"
echo "  paraindent / (cat, then sync --data): $(awk '{ print $1 / $4 }' rounds.txt | median | xargs printf '%.2f')"

echo
echo "peak memory:"
echo "  on the corpus: $(/usr/bin/time -f %M "$bin" corpus.txt 2>&1) KiB  (target: at most 4096)"
{ "$make_corpus" "$line_mib" 7 | tr -d '\r\n'; printf '\r\n'; } > line.txt
echo "  on one line of $line_mib MiB: $(/usr/bin/time -f %M "$bin" line.txt 2>&1) KiB"

echo
"$make_corpus" "$slice_mib" 3 > slice.txt
instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" slice.txt 2>&1 |
  awk '/Collected/ { print $NF }')
echo "instructions per input byte on a $slice_mib MiB slice: $(awk -v i="$instructions" -v b="$(stat -c %s slice.txt)" 'BEGIN { printf "%.2f", i / b }')  (target: at most 2.5)"

echo
mkdir small copies
head -c $((small_files * 4096)) corpus.txt > small.txt
(cd small && split -b 4096 -d -a 4 ../small.txt part)
: > small_rounds.txt
for ((round = 1; round <= rounds; round++)); do
  format_all() { (cd small && for f in part*; do "$bin" "$f"; done); }
  copy_all() { (cd small && for f in part*; do cp "$f" ../copies/"$f"; done); }
  durable_copy_all() {
    (cd small && for f in part*; do cp "$f" ../copies/"$f" && sync --data ../copies/"$f"; done)
  }
  echo "$(timed format_all) $(timed copy_all) $(timed durable_copy_all)" >> small_rounds.txt
done
echo "$small_files files of 4 KiB, one process each, median of $rounds rounds:"
echo "  paraindent $(awk -v n="$small_files" '{ print $1 / n / 1000 }' small_rounds.txt | median | xargs printf '%.0f') us a file," \
  "cp $(awk -v n="$small_files" '{ print $2 / n / 1000 }' small_rounds.txt | median | xargs printf '%.0f') us a file"
echo "  paraindent / cp: $(awk '{ print $1 / $2 }' small_rounds.txt | median | xargs printf '%.2f')  (target: at most 1.0)"
echo "  paraindent / (cp, then sync --data): $(awk '{ print $1 / $3 }' small_rounds.txt | median | xargs printf '%.2f')"
