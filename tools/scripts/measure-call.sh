#!/bin/sh
# Measures the board call over the serial TNC (a board on a pseudo-terminal) and over an AGW
# server (rbbs-sim --agw, and a scripted server on loopback TCP):
#   CPU time while a call waits 10 s for a silent board (goal: at most 0.05 s),
#   time from a cancel to the call's report that it hangs up (goal: at most 100 ms), and to its
#     end, the hang-up included (goal: within the hang-up's 3 s and 100 ms),
#   time from a silence limit of 1 s to the report that the call hangs up (goal: at most 100 ms),
#   a board that sends 5 MB of articles (goal: every byte in the capture, every article filed).
# Usage: tools/scripts/measure-call.sh [build-directory]   (default: build-measure, a Release build)
# The exit status is 1 when a figure misses its goal.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build-measure"}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja --quiet -C "$build" measure_call rbbs-sim
QT_QPA_PLATFORM=offscreen MIRVIEW_TEST_TOOLS="$build/tools" "$build/tests/ui/measure_call" 2>/dev/null
