#!/usr/bin/env bash
# The reading benchmark: makes a Shift-JIS capture of 65,535 articles of about 1.5 KB in the
# nine rooms (one in 64 of them mail), and an archive of the same articles, and reports against
# the goals
#   (a) mirview-read --summary on the capture against wc -l on the same file: at most 2x
#   (b) the program's start with LoadPastLog on the archive, until the window shows the filled
#       tree, against mirview-read on the same archive: at most 2x
#   (c) peak memory of those readings: at most twice the file's size plus 64 MB
#   (d) an archive of a million articles (about 1.6 GB; MIRVIEW_BENCH_ARCHIVE_ARTICLES says how
#       many, 0 leaves it out): the program's start with LoadPastLog on it against
#       mirview-read --past --summary, each start right after a reading (median of five pairs),
#       at most 2x; peak memory of the start at most 400 MiB; every article in the tree;
#       choosing the last article shows it in under 20 ms
#   (e) searching every title, author and text of the capture as the find bar does: at most
#       100 ms per query (the worst of eleven searches of each of a set of patterns)
# Times are medians of five runs (eleven for (a)), with the files in the page cache and
# Member.txt already holding the board's 300 members (as after the first reading); the first
# reading, which meets every member as new and appends each to Member.txt, is reported on
# its own.
# Usage: tools/bench/run-bench.sh BUILD_DIR   (a RelWithDebInfo or Release build with the GUI)
set -euo pipefail
build="$(cd "${1:?usage: run-bench.sh BUILD_DIR}" && pwd)"
ninja -C "$build" mirview-read bench-capture bench-run bench-start bench-search >/dev/null
work="$build/bench-data"
rm -rf "$work"
mkdir -p "$work/read" "$work/start"

run="$build/tools/bench/bench-run"
read_tool="$build/tools/mirview-read/mirview-read"
"$build/tools/bench/bench-capture" "$work"
capture="$work/capture.log"
archive="$work/start/Past\$\$\$.Log"
mv "$work/Past\$\$\$.Log" "$archive"

crlf() { sed 's/$/\r/'; }
cp "$work/RoomList.TXT" "$work/read/"
cp "$work/RoomList.TXT" "$work/start/"
printf '[Data]\nCallSign=JA1+++\nSaveToFile=0\n' | crlf > "$work/read/MIRVIEW.INI"
printf '[Data]\nCallSign=JA1+++\nSaveToFile=0\nLoadLog=0\nLoadPastLog=1\nToolBar=1\n' | crlf > "$work/start/MIRVIEW.INI"

field() { echo "$1" | cut -d' ' -f"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "goal met" : "GOAL MISSED") }'; }

# Warm up: the files into the page cache, the members into Member.txt.
"$read_tool" --data-dir "$work/read" --summary "$capture" >/dev/null 2>&1
"$read_tool" --data-dir "$work/start" --summary --past >/dev/null 2>&1
size=$(stat -c %s "$capture")
archive_size=$(stat -c %s "$archive")
echo "capture: $size bytes, archive: $archive_size bytes, 65535 articles; $(nproc) CPUs; $(basename "$build")"

# wc -l runs right before each of 11 readings; the ratio is the median of the 11 pairs, so that
# a change in the machine's load between the two measurements does not show as a ratio.
sum_line=$("$run" --repeat 11 --stdout "$work/last.out" --base wc -l "$capture" -- "$read_tool" --data-dir "$work/read" --summary "$capture")
echo "mirview-read --summary: $(cat "$work/last.out")"
wc_s=$(field "$sum_line" 5)
sum_s=$(field "$sum_line" 2)
r=$(field "$sum_line" 6)
echo "(a) wc -l ${wc_s}s, mirview-read --summary ${sum_s}s: ${r}x (goal 2x): $(verdict "$r" 2)"
first_line=$("$run" --remove "$work/read/Member.txt" -- "$read_tool" --data-dir "$work/read" --summary "$capture")
echo "    a first reading (300 new members, each appended to Member.txt): $(field "$first_line" 2)s"
full_line=$("$run" -- "$read_tool" --data-dir "$work/read" "$capture")
echo "    mirview-read printing every article as JSON (texts kept): $(field "$full_line" 2)s"

# The window keeps every article's text; so does mirview-read when it prints the articles.
past_line=$("$run" -- "$read_tool" --data-dir "$work/start" --past)
past_sum_line=$("$run" -- "$read_tool" --data-dir "$work/start" --summary --past)
start_line=$("$run" --stdout "$work/last.out" -- "$build/tools/bench/bench-start" "$work/start")
echo "program start (seconds from main until shown, article rows in the tree): $(cat "$work/last.out")"
past_s=$(field "$past_line" 2)
start_s=$(field "$start_line" 2)
r=$(ratio "$start_s" "$past_s")
echo "(b) mirview-read --past ${past_s}s, program start with LoadPastLog ${start_s}s: ${r}x (goal 2x): $(verdict "$r" 2)"
echo "    against mirview-read --past --summary $(field "$past_sum_line" 2)s (no texts kept): $(ratio "$start_s" "$(field "$past_sum_line" 2)")x"

limit_kib=$(( (2 * size + 64 * 1024 * 1024) / 1024 ))
archive_limit_kib=$(( (2 * archive_size + 64 * 1024 * 1024) / 1024 ))
for what in "mirview-read --summary on the capture:$(field "$sum_line" 3):$limit_kib" \
            "mirview-read on the capture, texts kept:$(field "$full_line" 3):$limit_kib" \
            "mirview-read --past, texts kept:$(field "$past_line" 3):$archive_limit_kib" \
            "program start on the archive:$(field "$start_line" 3):$archive_limit_kib"; do
  IFS=: read -r name peak limit <<<"$what"
  echo "(c) $name: peak $(mib "$peak") MiB, limit $(mib "$limit") MiB: $(verdict "$peak" "$limit")"
done

articles=${MIRVIEW_BENCH_ARCHIVE_ARTICLES:-1000000}
if [ "$articles" -gt 0 ]; then
  big="$work/million"
  mkdir -p "$big"
  cp "$work/RoomList.TXT" "$work/start/MIRVIEW.INI" "$big/"
  "$build/tools/bench/bench-capture" "$big" "$articles" >/dev/null
  big_size=$(stat -c %s "$big/Past\$\$\$.Log")
  "$read_tool" --data-dir "$big" --summary --past >/dev/null 2>&1  # into the page cache
  big_line=$("$run" --stdout "$work/last.out" --base "$read_tool" --data-dir "$big" --summary --past -- \
             "$build/tools/bench/bench-start" "$big")
  read -r _ big_rows choose_ms <"$work/last.out"
  r=$(field "$big_line" 6)
  echo "(d) archive of $articles articles, $big_size bytes: mirview-read --past --summary $(field "$big_line" 5)s," \
       "program start $(field "$big_line" 2)s: ${r}x (goal 2x): $(verdict "$r" 2)"
  echo "    peak $(mib "$(field "$big_line" 3)") MiB (goal 400 MiB): $(verdict "$(field "$big_line" 3)" $((400 * 1024)))"
  echo "    article rows in the tree: $big_rows of $articles: $(verdict "$articles" "$big_rows")"
  echo "    choosing the last article: ${choose_ms} ms (goal 20 ms): $(verdict "$choose_ms" 20)"
  rm -rf "$big"
fi
search_out=$("$build/tools/bench/bench-search" "$work/read" "$capture")
echo "search (articles found, median and worst ms of 11, pattern):"
echo "$search_out" | sed -n '/^worst/!s/^/    /p'
worst_ms=$(echo "$search_out" | sed -n 's/^worst //p')
echo "(e) search of every text: worst ${worst_ms} ms per query (goal 100 ms): $(verdict "$worst_ms" 100)"
