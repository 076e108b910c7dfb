#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a short fuzzing run of the
# capture reader, the core tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the whole build with every test and its installation into a staging directory, and last the
# habits: every source laid out as .clang-format says, the core clean of .clang-tidy's findings;
# and the manual pages, which man reads without a warning.
# Each build is a preset of CMakePresets.json with warnings as errors. MIRVIEW_JOBS caps the
# parallel jobs.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
. "$top/tools/scripts/deps.sh"
mirview_install_packages
jobs="${MIRVIEW_JOBS:-$(nproc)}"
cd "$top"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== fuzzing the capture reader (build-fuzz)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
mkdir "$work/corpus"
cp "$top"/tests/fuzz/corpus/* "$work/corpus"/
"$top/build-fuzz/tests/fuzz/capture-fuzzer" -max_total_time=20 -rss_limit_mb=2048 "$work/corpus" 2>&1 | tail -n 2

echo "== core tests under sanitizers (build-asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== build and test everything (build-test)"
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

echo "== install into a staging directory"
cmake --install "$top/build-test" --prefix "$work/stage" >/dev/null
"$top/tools/scripts/check-install.sh" "$work/stage"

echo "== layout and tidiness of the sources"
git ls-files '*.h' '*.cpp' | xargs clang-format-14 --dry-run --Werror
"$top/tools/scripts/tidy-core.sh" "$top/build-test"

echo "== manual pages"
for page in "$top"/resources/man/*.1; do
  warnings="$(man --warnings -l "$page" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings" >&2
    exit 1
  fi
  lexgrog "$page" >/dev/null || { echo "$page: no NAME section that lexgrog can read" >&2; exit 1; }
done
echo "man: every manual page reads without a warning"
