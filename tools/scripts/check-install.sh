#!/usr/bin/env bash
# Checks what `cmake --install --prefix STAGE` put into STAGE: every program and tool runnable
# in one directory (the program finds its editor beside itself), the manual page of each, the
# icon, and the desktop entry that names both. Prints each thing that is missing; exit 1 if any is.
# Usage: check-install.sh STAGE
set -euo pipefail
stage="$1"
bad=0
fail() {
  echo "install: $*" >&2
  bad=1
}

for program in mirview mirview-edit mirview-read mirview-call rbbs-sim; do
  [ -x "$stage/bin/$program" ] || fail "bin/$program is not there or not executable"
done
# The tools link everything in: an installed one runs on its own. Every program answers --help
# and --version without a display.
for program in mirview mirview-edit mirview-read mirview-call rbbs-sim; do
  [ -x "$stage/bin/$program" ] || continue
  for option in --help --version; do
    if ! env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$stage/bin/$program" "$option" >/dev/null; then
      fail "bin/$program $option fails"
    fi
  done
done

for program in mirview mirview-edit mirview-read mirview-call rbbs-sim; do
  page="$stage/share/man/man1/$program.1"
  grep -qs '^\.SH NAME' "$page" || fail "${page#"$stage"/} is not there or not a manual page"
done

icon="$stage/share/icons/hicolor/scalable/apps/mirview.svg"
grep -qs '<svg' "$icon" || fail "${icon#"$stage"/} is not there or not an SVG picture"

desktop="$stage/share/applications/mirview.desktop"
if [ -f "$desktop" ]; then
  grep -qx 'Exec=mirview' "$desktop" || fail "the desktop entry does not start mirview"
  grep -qx 'Icon=mirview' "$desktop" || fail "the desktop entry does not name the icon mirview"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate --no-hints "$desktop" || fail "the desktop entry does not validate"
  fi
else
  fail "share/applications/mirview.desktop is not there"
fi

[ "$bad" = 0 ] && echo "install: every program, its manual page, the icon and the desktop entry are in place"
exit "$bad"
