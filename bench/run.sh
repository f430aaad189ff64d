#!/usr/bin/env bash
# Throughput benchmark: paraindent against a plain copy and an awk one-liner
# doing the same job, on manuscripts in Shift_JIS, UTF-8 and UTF-16, of
# 56-byte and of short (41-byte) lines, and of paragraphs of 100 to 2,000
# characters a line. Prints figures; asserts no time.
#
#   bash bench/run.sh           # the full run: 256 MiB corpora, 7 rounds
#   bash bench/run.sh --quick   # a few MiB and 2 rounds, to show it still works;
#                               # the instruction counts are the full run's
set -euo pipefail
cd "$(dirname "$0")/.."

corpus_mib=256 rounds=7 small_files=300 slice_mib=8 line_mib=64
if [ "${1:-}" = --quick ]; then
  corpus_mib=4 rounds=2 small_files=30 line_mib=4
fi

cmake --preset default >/dev/null
cmake --build --preset default --target paraindent make_corpus kernel_perftest >/dev/null
bin=$PWD/build/paraindent
make_corpus=$PWD/build/make_corpus
kernel_perftest=$PWD/build/kernel_perftest
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The same job in awk: drop empty lines, strip the CR of CR LF, indent lines
# that open with no mark, end every line with CR LF. Byte-wise (C locale), so
# the marks are compared as the bytes of the encoding. Awk has no way to read
# UTF-16, whose line ends are two bytes.
awk_job() {
  local indent=$1 marks=$2
  printf '%s' 'BEGIN { ORS = "\r\n" }
{ sub(/\r$/, "") }
$0 == "" { next }
{ h = substr($0, 1, '"$3"')
  print (('"$marks"') ? "" : "'"$indent"'") $0 }'
}
sjis_awk=$(awk_job '\201\100' 'h == "\201\100" || h == "\201\165" || h == "\201\151" || h == "\201\167"' 2)
utf8_awk=$(awk_job '\343\200\200' 'h == "\343\200\200" || h == "\343\200\214" || h == "\357\274\210" || h == "\343\200\216"' 3)

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f ms", ns / 1e6 }'; }
per_byte() { awk -v i="$1" -v b="$2" 'BEGIN { printf "%.2f", i / b }'; }
# Instructions the program runs (callgrind counts them, the same every time).
instructions() {  # file [option ...]
  local file=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "$@" "$file" 2>&1 |
    awk '/Collected/ { print $NF }'
}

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
copy() { cat "$1" > copy.txt; }
# paraindent flushes its output to the disk before the move; so does this copy.
durable_copy() { cat "$1" > copy.txt && sync --data copy.txt; }
run_awk() { LC_ALL=C mawk "$job" "$1" > awk.txt; }

# make_corpus writes no byte-order mark; the UTF-16 corpora get one, as
# detection needs it.
corpus() {  # name mebibytes seed encoding shape
  case $4 in
    utf-16le) { printf '\377\376'; "$make_corpus" "$2" "$3" "$4" "$5"; } > "$1" ;;
    *) "$make_corpus" "$2" "$3" "$4" "$5" > "$1" ;;
  esac
}

bench_corpus() {  # encoding shape awk-program-or-empty
  local encoding=$1 shape=$2 name="$1-$2.txt"
  job=$3
  corpus "$name" "$corpus_mib" 1 "$encoding" "$shape"
  local bytes lines
  bytes=$(stat -c %s "$name")
  "$bin" "$name"
  if [ "$encoding" = utf-16le ]; then
    lines=$(iconv -f UTF-16 -t UTF-8 "$name" | wc -l)
    # Checked another way: iconv reads it back, and no empty line is left.
    iconv -f UTF-16 -t UTF-8 "OutData/$name" > back.txt
    if LC_ALL=C grep -q $'^\r$' back.txt; then
      echo "$name: an empty line is left in the output" >&2
      exit 1
    fi
    rm back.txt
  else
    lines=$(wc -l < "$name")
    run_awk "$name"
    cmp -s "OutData/$name" awk.txt || { echo "$name: paraindent and awk DIFFER" >&2; exit 1; }
  fi
  echo
  echo "$encoding, $shape lines: $corpus_mib MiB, $((bytes / (lines > 0 ? lines : 1))) bytes a line on average"
  : > rounds.txt
  for ((round = 1; round <= rounds; round++)); do
    if [ -n "$job" ]; then
      echo "$(timed "$bin" "$name") $(timed copy "$name") $(timed run_awk "$name")" \
        "$(timed durable_copy "$name")" >> rounds.txt
    else
      echo "$(timed "$bin" "$name") $(timed copy "$name") 0 $(timed durable_copy "$name")" >> rounds.txt
    fi
  done
  echo "  median of $rounds alternating rounds: paraindent $(ms "$(cut -d' ' -f1 rounds.txt | median)")," \
    "cat $(ms "$(cut -d' ' -f2 rounds.txt | median)")$([ -n "$job" ] && echo ", awk $(ms "$(cut -d' ' -f3 rounds.txt | median)")")"
  echo "  paraindent / cat: $(awk '{ print $1 / $2 }' rounds.txt | median | xargs printf '%.2f')"
  [ -z "$job" ] ||
    echo "  awk / paraindent: $(awk '{ print $3 / $1 }' rounds.txt | median | xargs printf '%.2f')"
  echo "  paraindent / (cat, then sync --data): $(awk '{ print $1 / $4 }' rounds.txt | median | xargs printf '%.2f')"
  corpus slice.txt "$slice_mib" 3 "$encoding" "$shape"
  echo "  instructions per input byte on a $slice_mib MiB slice:" \
    "$(per_byte "$(instructions slice.txt)" "$(stat -c %s slice.txt)")"
  # The formatter's run alone (the file already in memory, no start-up),
  # with each kernel this machine runs: the program takes the first.
  for kernel in avx2 sse2 scalar; do
    "$kernel_perftest" "$kernel" slice.txt >/dev/null 2>&1 || continue
    echo "    the run alone, $kernel kernel: $(per_byte "$(valgrind --tool=callgrind \
      --callgrind-out-file=/dev/null "$kernel_perftest" "$kernel" slice.txt 2>&1 |
      awk '/Collected/ { print $NF }')" "$(stat -c %s slice.txt)")"
  done
  rm -f "$name" "OutData/$name" copy.txt awk.txt
}

bench_corpus shift_jis narrative "$sjis_awk"
bench_corpus shift_jis dialogue "$sjis_awk"
bench_corpus utf-8 narrative "$utf8_awk"
bench_corpus utf-8 dialogue "$utf8_awk"
bench_corpus utf-16le narrative ""
bench_corpus utf-16le dialogue ""
bench_corpus shift_jis long "$sjis_awk"
bench_corpus utf-8 long "$utf8_awk"
bench_corpus utf-16le long ""

# A copy in another encoding: every character read and written again. The
# corpora's kanji are drawn from whole ranges of codes, some of which hold no
# character in the others' tables (a copy in another encoding refuses them):
# the UTF-8 corpus is made Shift_JIS by iconv -c, which drops those, and the
# other two are made from that, each cut to 8 MiB at a line's end.
echo
echo "instructions per input byte on $slice_mib MiB, the copy in another encoding:"
"$make_corpus" $((slice_mib * 2)) 3 utf-8 narrative | iconv -c -f UTF-8 -t CP932 > legacy.txt
for pair in "shift_jis CP932 utf-8" "utf-8 UTF-8 shift_jis" "euc-jp EUC-JP-MS utf-16le"; do
  set -- $pair
  # Whole, then cut: head ending early would end iconv by SIGPIPE.
  iconv -f CP932 -t "$2" legacy.txt > whole.txt
  head -c $((slice_mib << 20)) whole.txt | sed '$d' > slice.txt
  echo "  $1 to $3: $(per_byte "$(instructions slice.txt -e "$1" --output-encoding="$3")" "$(stat -c %s slice.txt)")"
  [ "$1" = shift_jis ] &&
    echo "  peak memory, $1 to $3: $(/usr/bin/time -f %M "$bin" -e "$1" --output-encoding="$3" slice.txt 2>&1) KiB"
done
rm -f legacy.txt whole.txt slice.txt

echo
echo "peak memory:"
corpus corpus.txt "$corpus_mib" 1 shift_jis narrative
echo "  on the Shift_JIS corpus: $(/usr/bin/time -f %M "$bin" corpus.txt 2>&1) KiB"
{ "$make_corpus" "$line_mib" 7 | tr -d '\r\n'; printf '\r\n'; } > line.txt
echo "  on one line of $line_mib MiB: $(/usr/bin/time -f %M "$bin" line.txt 2>&1) KiB"

echo
mkdir small copies
head -c $((small_files * 4096)) corpus.txt > small.txt
(cd small && split -b 4096 -d -a 4 ../small.txt part)
: > small_rounds.txt
format_all() { (cd small && for f in part*; do "$bin" "$f"; done); }
copy_all() { (cd small && for f in part*; do cp "$f" ../copies/"$f"; done); }
durable_copy_all() {
  (cd small && for f in part*; do cp "$f" ../copies/"$f" && sync --data ../copies/"$f"; done)
}
for ((round = 1; round <= rounds; round++)); do
  echo "$(timed format_all) $(timed copy_all) $(timed durable_copy_all)" >> small_rounds.txt
done
echo "$small_files files of 4 KiB, one process each, median of $rounds rounds:"
echo "  paraindent $(awk -v n="$small_files" '{ print $1 / n / 1000 }' small_rounds.txt | median | xargs printf '%.0f') us a file," \
  "cp $(awk -v n="$small_files" '{ print $2 / n / 1000 }' small_rounds.txt | median | xargs printf '%.0f') us a file"
echo "  paraindent / cp: $(awk '{ print $1 / $2 }' small_rounds.txt | median | xargs printf '%.2f')"
echo "  paraindent / (cp, then sync --data): $(awk '{ print $1 / $3 }' small_rounds.txt | median | xargs printf '%.2f')"
