#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) on every source of core/ and prints each finding
# once, however many files include its header, then the count per check.
# Usage: tools/scripts/tidy-core.sh [BUILD_DIR]   (default: build, configured when it is missing;
# any build of this tree has the compile_commands.json clang-tidy needs)
# The exit status is 1 when there is a finding.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$top/build}"
tidy="${CLANG_TIDY:-clang-tidy-14}"
if ! command -v "$tidy" >/dev/null; then
  echo "tidy-core: $tidy is missing: sudo apt-get install clang-tidy-14" >&2
  exit 2
fi
[ -f "$build/compile_commands.json" ] || cmake --preset dev -B "$build" >/dev/null

found="$(mktemp)"
trap 'rm -f "$found"' EXIT
cd "$top"
git ls-files 'core/*.cpp' |
  xargs -P "${MIRVIEW_JOBS:-$(nproc)}" -n 1 "$tidy" -p "$build" --quiet --use-color=false 2>/dev/null |
  grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sed "s|^$top/||" | sort -u -t: -k1,1 -k2,2n -k3,3n >"$found" || true

cat "$found"
if [ -s "$found" ]; then
  echo
  echo "Findings per check:"
  grep -o '\[[^]]*\]$' "$found" | sort | uniq -c | sort -rn
  exit 1
fi
echo "tidy-core: no findings in core/"
