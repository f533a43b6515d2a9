#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS...]
# Runs a Windows program under Wine the way the tests and run-windows.sh need
# it: quiet, in WINEPREFIX (made on first use, without the prompts to install
# Mono and Gecko), on a virtual display (Xvfb) when there is no DISPLAY or
# WINE_RUN_DISPLAY=virtual, at WINE_RUN_DPI dots per inch (96 unless set).
# Waits for Wine to wind down before it returns, so that the display can go
# with it. Exits with the program's status.
set -uo pipefail

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [[ -z ${DISPLAY:-} || ${WINE_RUN_DISPLAY:-} == virtual ]]; then
  export WINE_RUN_DISPLAY=xvfb
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

prefix=${WINEPREFIX:-$HOME/.wine}
if [[ ! -f $prefix/system.reg ]]; then
  mkdir -p "$(dirname "$prefix")"
  # Only the 32-bit Wine is needed; a new prefix need not hold the 64-bit one.
  [[ -d $prefix ]] || export WINEARCH=win32
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi

# Debian's 32-bit Wine, without the 64-bit one, does not find its own fonts
# (Tahoma for dialogs, Marlett for the caption buttons); the prefix's font
# folder gets links to them.
fonts=$prefix/drive_c/windows/Fonts
if [[ -d /usr/share/wine/fonts && ! -e $fonts/tahoma.ttf ]]; then
  mkdir -p "$fonts"
  ln -sf /usr/share/wine/fonts/* "$fonts/"
fi

# A virtual display has no window manager: there Wine draws the window's frame
# itself (unmanaged windows) rather than wait in vain for one, two seconds on
# every window it destroys. On a real display the window manager does it.
# WINE_RUN_DPI sets the screen's dots per inch (96 otherwise).
managed=$([[ ${WINE_RUN_DISPLAY:-} == xvfb ]] && echo N || echo Y)
dpi=${WINE_RUN_DPI:-96}
settings="managed=$managed dpi=$dpi"
if [[ $(cat "$prefix/.wine-run-settings" 2>/dev/null) != "$settings" ]]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
  echo "$settings" >"$prefix/.wine-run-settings"
fi

wine "$@"
status=$?
wineserver -w
exit "$status"
