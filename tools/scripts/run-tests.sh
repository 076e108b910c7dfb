#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a short fuzzing run of the
# capture reader, the core tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the whole build with every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
. "$top/tools/scripts/deps.sh"
mirview_install_packages
jobs="$(nproc)"

echo "== fuzzing the capture reader (build-fuzz)"
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRVIEW_GUI=OFF -DMIRVIEW_FUZZ=ON >/dev/null
ninja -C "$top/build-fuzz" capture-fuzzer
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$top"/tests/fuzz/corpus/* "$work"/
"$top/build-fuzz/tests/fuzz/capture-fuzzer" -max_total_time=20 -rss_limit_mb=2048 "$work" 2>&1 | tail -n 2

echo "== core tests under sanitizers (build-asan)"
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRVIEW_GUI=OFF -DMIRVIEW_SANITIZE=ON >/dev/null
ninja -C "$top/build-asan"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs" --timeout 600

echo "== build and test everything (build-test)"
cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$top/build-test"
ctest --test-dir "$top/build-test" --output-on-failure -j "$jobs" --timeout 600
