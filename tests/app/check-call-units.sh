#!/usr/bin/env bash
# The systemd user service and timer of mirview-call as an installation leaves them: both under
# share/systemd/user of the prefix, the service running the installed mirview-call, and both
# accepted by `systemd-analyze verify` where the machine has it (skipped otherwise).
# Usage: check-call-units.sh BUILD_DIR MIRVIEW_CALL
set -euo pipefail
build="$1"
program="$2"
stage="$(mktemp -d)"
# The installation makes the service in a place of the build's own for each prefix.
made="$build/resources/units-$(printf %s "$stage" | md5sum | cut -d' ' -f1)"
trap 'rm -rf "$stage" "$made"' EXIT

# Only the resources' part of the installation, and the one program the service runs.
cmake -DCMAKE_INSTALL_PREFIX="$stage" -P "$build/resources/cmake_install.cmake" >/dev/null
mkdir -p "$stage/bin"
cp "$program" "$stage/bin/mirview-call"

units="$stage/share/systemd/user"
for unit in mirview-call.service mirview-call.timer; do
  [ -f "$units/$unit" ] || { echo "units: share/systemd/user/$unit is not there" >&2; exit 1; }
done
grep -qx "ExecStart=$stage/bin/mirview-call --summary" "$units/mirview-call.service" ||
  { echo "units: the service does not run the installed mirview-call" >&2; exit 1; }
grep -qx 'WantedBy=timers.target' "$units/mirview-call.timer" ||
  { echo "units: the timer cannot be enabled" >&2; exit 1; }

if ! command -v systemd-analyze >/dev/null; then
  echo "units: no systemd-analyze here, not verified"
  exit 77
fi
# A finding is printed but does not always change the exit status: any output fails too.
findings="$(systemd-analyze verify --man=no "$units/mirview-call.service" "$units/mirview-call.timer" 2>&1)" ||
  { echo "$findings" >&2; exit 1; }
[ -z "$findings" ] || { echo "$findings" >&2; exit 1; }
echo "units: the service and the timer are in place and verified"
