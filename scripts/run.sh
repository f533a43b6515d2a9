#!/usr/bin/env bash
# Builds the program and opens its window. With no display it starts the
# window on a virtual display (Xvfb), saves a screenshot, says where, and ends.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh core qt
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
program=build/default/app/precislovanie

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec "$program"
fi

echo "run: there is no display (DISPLAY is not set); starting the window on a virtual one (Xvfb)"
source scripts/virtual-display.sh
vd_start_display
vd_start_program "$program"
window=$(vd_wait_for_window) || true
[[ -n $window ]] || { echo "run: the window did not open" >&2; exit 1; }
screenshot=$PWD/build/default/precislovanie-window.png
import -window "$window" "$screenshot"
echo "run: the window opened; a screenshot of it is in $screenshot"
