#!/usr/bin/env bash
# Tries the Debian package as a new user of Debian 12 would: makes the package,
# makes a fresh bookworm system with debootstrap (minbase, in a chroot),
# installs the package there with `apt install ./precislovanie_..._amd64.deb`,
# and checks prevod, the desktop entry and the window, started from the
# chroot on a virtual display of this machine. Slow (minutes, a download of
# some 100 MB on the first run), so CI does not run it. Needs root.
#   scripts/try-deb-in-chroot.sh [WORK_DIR]    (default build/chroot)
# The debootstrapped system is kept in WORK_DIR/base and copied afresh for
# every try; screenshots land in WORK_DIR.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[[ $(id -u) -eq 0 ]] || { echo "try-deb: needs root (debootstrap, chroot, mount)" >&2; exit 1; }
work=$(realpath -m "${1:-build/chroot}")
scripts/install-deps.sh core qt package chroot

# The package, as cpack makes it in the default build.
cmake --preset default >/dev/null
cmake --build --preset default -j8
cpack --config build/default/CPackConfig.cmake -B build/default/package >/dev/null
deb=$(ls build/default/package/precislovanie_*_"$(dpkg --print-architecture)".deb)
echo "try-deb: package $deb"

# The Debian mirror this machine uses (deb.debian.org when none is found).
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
  2>/dev/null | grep -v '^[[:space:]]*#' | grep -oE 'https?://[^[:space:]]+/debian/?([[:space:]]|$)' |
  head -n 1 | tr -d '[:space:]' || true)
mirror=${mirror:-http://deb.debian.org/debian}

base=$work/base
if [[ ! -f $base/etc/debian_version ]]; then
  echo "try-deb: debootstrap bookworm from $mirror into $base"
  rm -rf "$base" && mkdir -p "$work"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$work/debootstrap.log" ||
    { tail -20 "$work/debootstrap.log" >&2; exit 1; }
  # As a fresh installation has them: the release, its updates and security.
  mirror=${mirror%/}
  printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb %s-security bookworm-security main\n' \
    "$mirror" "$mirror" "$mirror" >"$base/etc/apt/sources.list"
fi
root=$work/try
rm -rf "$root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"

mounted=()
unmount_all() {
  local index
  for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do umount "${mounted[index]}" || true; done
}
bind() { mkdir -p "$root$1" && mount --bind "$1" "$root$1" && mounted+=("$root$1"); }
trap unmount_all EXIT
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
bind /dev
bind /dev/pts
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }

echo "try-deb: apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$deb")" \
  >"$work/apt-install.log" || { tail -30 "$work/apt-install.log" >&2; exit 1; }
grep -E '^(The following NEW packages|  )' "$work/apt-install.log" | head -3 || true
echo "try-deb: $(grep -cE '^(Setting up|Nastavuje sa) ' "$work/apt-install.log") packages set up"

failures=0
fail() { echo "try-deb: FAIL: $*"; failures=$((failures + 1)); }

# prevod, as the README shows it.
expected='Nová predvoľba: 037
Nové číslo: 6320001
Staré UTO: 0814 - Zlaté Moravce
Nové UTO: 037 - Nitra
Miestne volania: Nitra, Zlaté Moravce'
output=$(in_root prevod 0814 20001) || fail "prevod 0814 20001 failed"
[[ $output == "$expected" ]] || fail "prevod 0814 20001 printed: $output"
echo "try-deb: prevod 0814 20001:"
sed 's/^/  /' <<<"$output"
in_root dpkg-query -W qt6-translations-l10n >/dev/null || fail "qt6-translations-l10n (Recommends) was not installed"
for page in precislovanie prevod; do
  if [[ -f $root/usr/share/man/man1/$page.1.gz ]]; then
    echo "try-deb: man page $page.1.gz installed"
  else
    fail "no man page $page.1.gz"
  fi
done
[[ -f $root/usr/share/man/sk/man1/prevod.1.gz ]] || fail "no Slovak man page prevod.1.gz"

# The desktop entry: valid, its program and its icon where the desktop looks.
entry=/usr/share/applications/precislovanie.desktop
if desktop-file-validate "$root$entry"; then
  echo "try-deb: desktop-file-validate $entry: no complaint"
else
  fail "desktop-file-validate $entry"
fi
exec_line=$(sed -n 's/^Exec=//p' "$root$entry")
icon=$(sed -n 's/^Icon=//p' "$root$entry")
in_root sh -c "command -v ${exec_line%% *}" >/dev/null || fail "Exec=$exec_line is not on the PATH"
ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".png >/dev/null || fail "no icon $icon in hicolor"

# The window, from the chroot, on a virtual display of this machine; a
# screenshot of it and one of a field's context menu.
source scripts/virtual-display.sh
trap 'vd_stop; unmount_all' EXIT
vd_start_display
bind /tmp/.X11-unix
mkdir -p "$root/run/user" && mkdir -m 700 "$root/run/user/0"
vd_start_program chroot "$root" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
  XDG_RUNTIME_DIR=/run/user/0 HOME=/root LANG=C.UTF-8 precislovanie
window=$(vd_wait_for_window) || true
if [[ -n $window ]]; then
  import -window "$window" "$work/window.png"
  echo "try-deb: the installed window opened: $work/window.png"
  # Right click into the old prefix field (Text1, 224,16 px in the form).
  xdotool mousemove --window "$window" 250 32 click 3
  sleep 1
  import -window root "$work/context-menu.png"
  echo "try-deb: its context menu: $work/context-menu.png"
else
  fail "the installed window did not open"
fi

[[ $failures -eq 0 ]] || { echo "try-deb: $failures failures"; exit 1; }
echo "try-deb: the package installs and works on a fresh Debian 12"
