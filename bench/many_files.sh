#!/usr/bin/env bash
# Many files: a library of 20,000 chapters of 4 KiB in 20 folders, formatted
# by one run (`paraindent -q src`) against a durable copy of it
# (`cp -r src dst && sync`); and 300 files of 4 KiB, one process each. Each
# program given is measured in the same rounds, alternating with the copy,
# so that a machine loaded by others weighs on all alike. Prints medians;
# asserts no time.
#
#   bash bench/many_files.sh                  # the program as built, 7 rounds
#   bash bench/many_files.sh OLD NEW ...      # these programs, side by side
#   bash bench/many_files.sh --quick [PROGRAMS]  # 2,000 files, 2 rounds
#   ROUNDS=3 bash bench/many_files.sh ...        # another number of rounds
#
# BENCH_DIR names where the files are made (the current folder otherwise):
# a disk, not a tmpfs, for the flushes to mean anything.
set -euo pipefail
cd "$(dirname "$0")/.."

files=20000 folders=20 rounds=${ROUNDS:-7} small_files=300
if [ "${1:-}" = --quick ]; then
  files=2000 rounds=${ROUNDS:-2} small_files=30
  shift
fi

# MAKE_CORPUS names a make_corpus already built; otherwise the default
# preset is built for it, and for the program when none is named.
make_corpus=${MAKE_CORPUS:-}
if [ -z "$make_corpus" ] || [ $# -eq 0 ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target paraindent make_corpus >/dev/null
  make_corpus=${make_corpus:-$PWD/build/make_corpus}
fi
make_corpus=$(realpath "$make_corpus")
programs=()
for program in "${@:-$PWD/build/paraindent}"; do programs+=("$(realpath "$program")"); done
work=$(mktemp -d "${BENCH_DIR:-$PWD}/many-files.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f s", ns / 1e9 }'; }
# Each command starts on a quiet file system, as in run.sh.
timed() {
  sync
  sleep 0.5
  local start; start=$(now)
  "$@"
  echo $(($(now) - start))
}

# The chapters: one Shift_JIS manuscript cut into 4 KiB pieces, spread over
# the folders.
"$make_corpus" $(((files * 4096 + (1 << 20) - 1) >> 20)) 1 shift_jis narrative > corpus.txt
truncate -s $((files * 4096)) corpus.txt
# Each folder takes its share of the manuscript, cut where it lies.
mkdir src
per_folder=$((files / folders))
for ((folder = 0; folder < folders; folder++)); do
  mkdir "src/folder$folder"
  dd if=corpus.txt bs=4096 skip=$((folder * per_folder)) count=$per_folder status=none |
    (cd "src/folder$folder" && split -b 4096 -d -a 5 --additional-suffix=.txt - chapter)
done
echo "$files files of 4 KiB in $folders folders ($(du -sm src | cut -f1) MiB), $(nproc) processors," \
  "load $(cut -d' ' -f1 /proc/loadavg):"

format_folder() { "$1" -q src; }
durable_copy() { cp -r src dst && sync; }
: > rounds.txt
for ((round = 1; round <= rounds; round++)); do
  line=""
  for program in "${programs[@]}"; do
    rm -rf OutData
    line+="$(timed format_folder "$program") "
  done
  rm -rf dst
  line+="$(timed durable_copy)"
  echo "$line" >> rounds.txt
done
copy_column=$((${#programs[@]} + 1))
echo "  cp -r, then sync: $(seconds "$(cut -d' ' -f$copy_column rounds.txt | median)") (median of $rounds rounds)"
for ((p = 0; p < ${#programs[@]}; p++)); do
  column=$((p + 1))
  echo "  ${programs[$p]}: $(seconds "$(cut -d' ' -f$column rounds.txt | median)")," \
    "$(awk -v c=$column -v d=$copy_column '{ print $c / $d }' rounds.txt | median | xargs printf '%.2f')" \
    "times the durable copy"
done
rm -rf OutData dst

echo
mkdir small
head -c $((small_files * 4096)) corpus.txt > small.txt
(cd small && split -b 4096 -d -a 4 ../small.txt part)
format_each() { (cd small && for f in part*; do "$1" "$f"; done); }
: > small_rounds.txt
for ((round = 1; round <= rounds; round++)); do
  line=""
  for program in "${programs[@]}"; do
    rm -rf small/OutData
    line+="$(timed format_each "$program") "
  done
  echo "$line" >> small_rounds.txt
done
echo "$small_files files of 4 KiB, one process each, median of $rounds rounds:"
for ((p = 0; p < ${#programs[@]}; p++)); do
  echo "  ${programs[$p]}: $(awk -v c=$((p + 1)) -v n="$small_files" '{ print $c / n / 1000 }' small_rounds.txt | median | xargs printf '%.0f') us a file"
done
