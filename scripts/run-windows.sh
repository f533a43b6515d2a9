#!/usr/bin/env bash
# Builds the 32-bit Windows program (build/mingw/app/precislovanie.exe) and
# starts it under Wine. Without a display it runs on a virtual one
# (Xvfb), takes a screenshot of it, says where, and ends the program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh core win32
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j"$(nproc)" --target precislovanie
exe=build/mingw/app/precislovanie.exe

export WINEPREFIX=${WINEPREFIX:-$PWD/build/mingw/wineprefix}
if [[ -n ${DISPLAY:-} ]]; then
  exec scripts/wine-run.sh "$exe"
fi

screenshot=$PWD/build/mingw/precislovanie.png
source scripts/virtual-display.sh
vd_start_display
export WINE_RUN_DISPLAY=xvfb
trap 'wineserver -k 2>/dev/null || true; vd_stop' EXIT

vd_start_program scripts/wine-run.sh "$exe"
# The window is there once the display knows its caption; then give it a
# moment to paint.
window=
for _ in $(seq 120); do
  # UTF-8 whatever the locale: xwininfo cannot show the caption otherwise.
  window=$(LC_ALL=C.UTF-8 xwininfo -root -tree 2>/dev/null | awk '/telekomunik/ {print $1; exit}')
  [[ -n $window ]] && break
  sleep 0.5
done
[[ -n $window ]] || { echo "run-windows: the window did not open" >&2; exit 1; }
sleep 2
import -window "$window" "$screenshot"
echo "run-windows: no display, so the program ran on a virtual one: screenshot in $screenshot"
