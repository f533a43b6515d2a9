#!/usr/bin/env bash
# Installs the Debian packages of the named groups (scripts/packages/GROUP.txt)
# that are not installed yet, through sudo when not root. Says what it installs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wanted=()
for group in "$@"; do
  list="$here/packages/$group.txt"
  [[ -f $list ]] || { echo "install-deps: no package group '$group'" >&2; exit 2; }
  while read -r package _; do
    [[ -z $package || $package == \#* ]] && continue
    wanted+=("$package")
  done <"$list"
done

# A package counts as there when an installed one provides it (another
# build of nodejs provides npm, and conflicts with Debian's).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
  sed -n 's/^ii *|//p' | tr ',' '\n' | sed 's/ *(.*//; s/^ *//' | tr '\n' ' ') "
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" || $provided == *" $package "* ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

# 32-bit packages (name:i386) need the architecture first.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: enabling the i386 architecture for: $(printf '%s\n' "${missing[@]}" | grep ':i386$' | tr '\n' ' ')"
  "${sudo[@]}" dpkg --add-architecture i386
fi

echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
