#!/usr/bin/env bash
# Installs what is missing, builds what the demo runs (the program, its editor and the simulated
# board; the tests are left to run-tests.sh), makes the demo setup when it is missing and starts
# the program on it, with the simulated TNC and board answering the way the demo settings name:
#   run-demo.sh          a TNC on a serial line (a pseudo-terminal), setup in demo/
#   run-demo.sh --agw    a software TNC, an AGW server on the loopback address, setup in demo/agw/
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"

route=serial
case "${1:-}" in
  "") ;;
  --agw) route=agw ;;
  -h | --help)
    sed -n '2,6s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  *)
    echo "usage: $0 [--agw]" >&2
    exit 2
    ;;
esac

. "$top/tools/scripts/deps.sh"
mirview_install_packages

# The dev preset of CMakePresets.json builds into build/. MIRVIEW_JOBS caps the parallel jobs.
build="$top/build"
jobs="${MIRVIEW_JOBS:-$(nproc)}"
(cd "$top" && cmake --preset dev >/dev/null &&
  cmake --build --preset dev -j "$jobs" --target mirview mirview-edit rbbs-sim)

if [ "$route" = agw ]; then
  demo="${MIRVIEW_DEMO_DIR:-$top/demo/agw}"
else
  demo="${MIRVIEW_DEMO_DIR:-$top/demo}"
fi
"$top/tools/scripts/make-demo.sh" "$demo" "$build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display: the program needs an X11 or Wayland display." >&2
  echo "Without one, run it under a virtual display: xvfb-run -a $0 $*" >&2
  exit 1
fi

# Sets KEY=VALUE pairs in the [Comm] section of the demo settings: each where it stands, or under
# the section's header when it is missing; the rest of the file stays byte for byte. The file is
# replaced whole, through a file beside it. The first pass finds the keys already there.
set_comm_keys() {
  local file="$1"
  shift
  awk -v pairs="$*" '
    BEGIN {
      n = split(pairs, list, " ")
      for (i = 1; i <= n; ++i) {
        eq = index(list[i], "=")
        key[i] = substr(list[i], 1, eq - 1)
        value[key[i]] = substr(list[i], eq + 1)
      }
    }
    {
      line = $0
      sub(/\r$/, "", line)
      eq = index(line, "=")
      name = eq ? substr(line, 1, eq - 1) : ""
    }
    line ~ /^\[/ { comm = tolower(line) == "[comm]" }
    FNR == NR { if (comm && (name in value)) present[name] = 1; next }
    line ~ /^\[/ {
      print
      if (comm && !added++) for (i = 1; i <= n; ++i) if (!(key[i] in present)) print key[i] "=" value[key[i]] "\r"
      next
    }
    comm && (name in value) { print name "=" value[name] "\r"; next }
    { print }
  ' "$file" "$file" >"$file.run-demo.$$"
  mv -f "$file.run-demo.$$" "$file"
}

sim="$build/tools/rbbs-sim/rbbs-sim"
sim_pid=""
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
if [ -x "$sim" ] && [ "$route" = agw ]; then
  # The simulated board as an AGW server on a free loopback port; it says which when ready.
  rm -f "$demo/rbbs-sim.out"
  "$sim" --state "$demo/board" --agw 0 --mycall JA1+++ >"$demo/rbbs-sim.out" 2>"$demo/rbbs-sim.log" &
  sim_pid=$!
  port=""
  for _ in $(seq 50); do
    port="$(sed -n 's/^agw 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$demo/rbbs-sim.out" 2>/dev/null | head -n 1)"
    [ -n "$port" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "rbbs-sim did not start as an AGW server; see $demo/rbbs-sim.log" >&2
    exit 1
  fi
  set_comm_keys "$demo/MIRVIEW.INI" Link=agw AgwHost=127.0.0.1 "AgwPort=$port"
  echo "The simulated board answers as an AGW server on 127.0.0.1:$port." >&2
elif [ -x "$sim" ]; then
  rm -f "$demo/tnc"
  "$sim" --state "$demo/board" --link "$demo/tnc" --mycall JA1+++ >/dev/null 2>"$demo/rbbs-sim.log" &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$demo/tnc" ] && break; sleep 0.1; done
fi

cd "$demo"
MIRVIEW_HOME="$demo" "$build/app/mirview"
