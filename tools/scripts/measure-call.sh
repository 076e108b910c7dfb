#!/bin/sh
# Measures the board call in the window against a board on a pseudo-terminal:
#   CPU time while a call waits 10 s for a silent board (goal: at most 0.05 s),
#   time from a cancel to the end of the worker (goal: at most 100 ms),
#   a board that sends 5 MB of articles (goal: every byte in the capture, every article filed).
# Usage: tools/scripts/measure-call.sh [build-directory]   (default: build-measure, a Release build)
# The exit status is 1 when a figure misses its goal.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build-measure"}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja --quiet -C "$build" measure_call
QT_QPA_PLATFORM=offscreen "$build/tests/ui/measure_call" 2>/dev/null
