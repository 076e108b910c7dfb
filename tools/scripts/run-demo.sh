#!/usr/bin/env bash
# Installs what is missing, builds what the demo runs (the program, its editor and the simulated
# board; the tests are left to run-tests.sh), makes the demo setup when it is missing
# (demo/ in the source tree) and starts the program on it, with the simulated TNC and board
# answering on the serial line the demo settings name.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
. "$top/tools/scripts/deps.sh"
mirview_install_packages

# The dev preset of CMakePresets.json builds into build/. MIRVIEW_JOBS caps the parallel jobs.
build="$top/build"
jobs="${MIRVIEW_JOBS:-$(nproc)}"
(cd "$top" && cmake --preset dev >/dev/null &&
  cmake --build --preset dev -j "$jobs" --target mirview mirview-edit rbbs-sim)

demo="${MIRVIEW_DEMO_DIR:-$top/demo}"
"$top/tools/scripts/make-demo.sh" "$demo" "$build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display: the program needs an X11 or Wayland display." >&2
  echo "Without one, run it under a virtual display: xvfb-run -a $0" >&2
  exit 1
fi

sim="$build/tools/rbbs-sim/rbbs-sim"
sim_pid=""
if [ -x "$sim" ]; then
  rm -f "$demo/tnc"
  "$sim" --state "$demo/board" --link "$demo/tnc" --mycall JA1+++ >/dev/null 2>"$demo/rbbs-sim.log" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$demo/tnc" ] && break; sleep 0.1; done
fi

cd "$demo"
MIRVIEW_HOME="$demo" "$build/app/mirview"
