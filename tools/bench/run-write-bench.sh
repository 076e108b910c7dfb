#!/usr/bin/env bash
# The side-file benchmark: what the writes of Member.txt and the upload file cost, against
#   (f) a first reading of 50,000 new authors (mirview-read --summary, Member.txt missing at
#       start): at most 5 s, and Member.txt byte for byte the list of the authors in the order
#       met, as writing the whole list after each of them gives
#   (g) a composition's write of a 100 MB upload file (bench-upload) against a plain read,
#       prepend, flush and rename of it by a small C program (bench-prepend-plain), the two run
#       in turn on the same file: at most 1.3x, the median of eleven pairs; peak memory at most
#       the file's size plus 32 MiB
# Also the time rbbs-sim takes to write a fill of 20 MB before it serves.
# The files go into BUILD_DIR/bench-write, on the build directory's file system: its flushes are
# part of what is measured.
# Usage: tools/bench/run-write-bench.sh BUILD_DIR   (a RelWithDebInfo or Release build)
set -euo pipefail
build="$(cd "${1:?usage: run-write-bench.sh BUILD_DIR}" && pwd)"
ninja -C "$build" mirview-read rbbs-sim bench-run bench-members bench-upload bench-prepend-plain >/dev/null
work="$build/bench-write"
rm -rf "$work"
mkdir -p "$work/members" "$work/upload"

run="$build/tools/bench/bench-run"
field() { echo "$1" | cut -d' ' -f"$2"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "goal met" : "GOAL MISSED") }'; }

# (f) Member.txt
"$build/tools/bench/bench-members" "$work/members" 50000 >/dev/null
printf '[Data]\r\nCallSign=JA1+++\r\nSaveToFile=0\r\n' >"$work/members/MIRVIEW.INI"
members_line=$("$run" --remove "$work/members/Member.txt" --stdout "$work/last.out" -- \
  "$build/tools/mirview-read/mirview-read" --data-dir "$work/members" --summary "$work/members/members.log")
same="Member.txt DIFFERS from the whole list"
cmp -s "$work/members/Member.txt" "$work/members/Member.expected" && same="Member.txt byte for byte the whole list"
s=$(field "$members_line" 2)
echo "(f) 50,000 new authors in one reading: ${s}s (goal 5s): $(verdict "$s" 5); $(cat "$work/last.out"); $same"

# (g) the upload file
upload="$work/upload/UpFile.TXT"
# 100 MB of blocks of 50-byte lines, every line with its CR LF.
yes $'W SALON\r\nRe: a reply of the benchmark\r\n>a quoted line of the article\r\nde JA1+++\r\n.\r' |
  head -c 100000000 >"$upload" || true
upload_line=$("$run" --repeat 11 --base "$build/tools/bench/bench-prepend-plain" "$upload" -- \
  "$build/tools/bench/bench-upload" "$upload")
size=$(stat -c %s "$upload")
limit_kib=$(( (size + 32 * 1024 * 1024) / 1024 ))
r=$(field "$upload_line" 6)
echo "(g) a composition on a $size-byte upload file: $(field "$upload_line" 2)s against a plain prepend" \
     "$(field "$upload_line" 5)s: ${r}x (goal 1.3x): $(verdict "$r" 1.3)"
peak=$(field "$upload_line" 3)
echo "    peak $(mib "$peak") MiB, limit $(mib "$limit_kib") MiB: $(verdict "$peak" "$limit_kib")"

# rbbs-sim --fill: from the start to the terminal's name on its output, which follows the fill.
fill_start=$(date +%s.%N)
"$build/tools/rbbs-sim/rbbs-sim" --state "$work/board" --fill 20000000 >"$work/sim.out" &
sim=$!
while [ ! -s "$work/sim.out" ] && kill -0 "$sim" 2>/dev/null; do sleep 0.02; done
fill_end=$(date +%s.%N)
kill "$sim"
wait "$sim" || true
echo "    rbbs-sim --fill 20000000: $(ls "$work/board/TEST" | wc -l) articles written in" \
     "$(awk -v a="$fill_start" -v b="$fill_end" 'BEGIN { printf "%.2f", b - a }')s"
rm -rf "$work"
