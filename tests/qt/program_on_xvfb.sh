#!/usr/bin/env bash
# The real program on a virtual X display: its window maps at its place with
# the caption, the client size, a fixed size, a close box but no minimise or
# maximise box, and the icon; the longest result lines show whole; clicking
# "Ukončenie" ends it with status 0.
# Usage: program_on_xvfb.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
# Without its tools the test is skipped, but not in CI: there a missing tool
# is a missing install step.
need() {
  command -v "$1" >/dev/null && return
  [[ ${CI:-} == true ]] && fail "no $1 in CI (scripts/install-deps.sh qt)"
  echo "skipped: no $1 (scripts/install-deps.sh qt)"
  exit 77
}
for tool in Xvfb xdotool xwininfo xprop compare; do need "$tool"; done
# A run given its fonts from one folder (FONTCONFIG_FILE) needs that folder.
font_dir=${PRECISLOVANIE_TEST_FONT_DIR:-}
if [[ -n $font_dir && ! -d $font_dir ]]; then
  [[ ${CI:-} == true ]] && fail "no $font_dir in CI (scripts/install-deps.sh qt)"
  echo "skipped: no $font_dir (scripts/install-deps.sh qt)"
  exit 77
fi
expect() {  # TEXT LINE: TEXT has LINE
  grep -qF -- "$2" <<<"$1" || fail "expected '$2' in:"$'\n'"$1"
}

source "$here/../../scripts/virtual-display.sh"
vd_start_display
vd_start_program "$program"
window=$(vd_wait_for_window) || true
[[ -n $window ]] || fail "no window mapped"

# No window manager runs, so the window lies exactly where it asked to be.
geometry=$(xwininfo -id "$window" | sed 's/^ *//')
expect "$geometry" "Absolute upper-left X:  110"
expect "$geometry" "Absolute upper-left Y:  96"
expect "$geometry" "Width: 410"
expect "$geometry" "Height: 196"

# xprop escapes what the locale's charset cannot show: read the caption in UTF-8.
properties=$(LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_NAME WM_NORMAL_HINTS _MOTIF_WM_HINTS _NET_WM_ICON |
  sed 's/^[[:space:]]*//')
expect "$properties" '_NET_WM_NAME(UTF8_STRING) = "Slovenské telekomunikácie - Prečíslovanie  1.júl 2001"'
expect "$properties" "program specified minimum size: 410 by 196"
expect "$properties" "program specified maximum size: 410 by 196"
expect "$properties" "Icon (16 x 16):"
expect "$properties" "Icon (32 x 32):"
# Motif hints: flags, functions, decorations. Functions: minimise 8,
# maximise 16, close 32; decorations: minimise 32, maximise 64.
read -r functions decorations < <(sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = [^,]*, \([^,]*\), \([^,]*\),.*/\1 \2/p' <<<"$properties")
[[ -n ${functions:-} ]] || fail "no Motif hints:"$'\n'"$properties"
(( (functions & 32) && !(functions & 24) )) || fail "window functions $functions: want close only"
(( !(decorations & 96) )) || fail "window decorations $decorations: want no minimise or maximise box"

# The longest lines, as a user checks them: click into the field, Home, a
# picture, End, another. A read-only field draws no cursor, so a text that
# fits gives the same picture twice; one wider than its field scrolls.
pictures=$(mktemp -d)
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
for prefix in 0943 0968 0827 0000; do
  click 252 32  # Text1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$prefix"
  click 160 172  # Command1
  # Text3, Text4, Text5 as x, y, width, height.
  for field in "8 96 201 25" "208 96 193 25" "8 128 393 25"; do
    read -r x y w h <<<"$field"
    click $((x + w - 6)) $((y + h / 2))
    xdotool key Home; sleep 0.2
    import -window "$window" -crop "${w}x${h}+$x+$y" "$pictures/home.png"
    xdotool key End; sleep 0.2
    import -window "$window" -crop "${w}x${h}+$x+$y" "$pictures/end.png"
    differing=$(compare -metric AE "$pictures/home.png" "$pictures/end.png" null: 2>&1) || true
    [[ $differing == 0 ]] || fail "$prefix: the field at $x,$y scrolls ($differing pixels differ)"
  done
done
rm -rf "$pictures"

# The middle of Command2, Ukončenie: 216, 160 and 81 x 25 pixels.
xdotool mousemove --window "$window" 256 172 click 1
for ((tries = 0; tries < 100; tries++)); do
  kill -0 "$vd_program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$vd_program_pid" 2>/dev/null && fail "the program still runs after Ukončenie"
status=0
wait "$vd_program_pid" || status=$?
(( status == 0 )) || fail "the program ended with status $status"
echo "ok: window $window at 110,96, 410x196, fixed, close box only, icon; the longest lines whole; Ukončenie ends it"
