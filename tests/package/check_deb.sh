#!/usr/bin/env bash
# Makes the Debian package with cpack and checks it: its control fields, the
# files it holds and their owners and modes, the programs in it, the desktop
# entry, and lintian (no errors; warnings are printed).
# Where WEB_PAGE_DIR exists (the web preset was built), the package must hold
# that folder as it is in usr/share/precislovanie/web. The database
# extensions' packages, where they were built, are checked the same way:
# control fields, files, lintian.
# Usage: check_deb.sh CPACK CPACK_CONFIG OUTPUT_DIR VERSION WEB_PAGE_DIR [EXTENSION_PACKAGE...]
set -uo pipefail
cpack=$1 config=$2 out=$3 version=$4 web_page=$5
shift 5
extensions=("$@")

for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate; do
  command -v "$tool" >/dev/null ||
    { echo "check_deb: $tool is missing (scripts/install-deps.sh package)" >&2; exit 1; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$out" && mkdir -p "$out" || exit 1
if ! "$cpack" --config "$config" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
deb=$out/precislovanie_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { ls "$out"; echo "FAIL: no $deb"; exit 1; }

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() { # NAME EXTENDED-REGEX
  local value
  value=$(field "$1")
  [[ $value =~ $2 ]] || fail "$1 is '$value', expected /$2/"
}
in_list='(^|, )'
end_of_item='( \(|,|$)'
expect_field Package '^precislovanie$'
expect_field Version "^${version//./\\.}$"
expect_field Architecture "^$(dpkg --print-architecture)$"
expect_field Depends "${in_list}libqt6widgets6${end_of_item}"
expect_field Depends "${in_list}libc6${end_of_item}"
expect_field Depends "${in_list}fonts-liberation${end_of_item}"
expect_field Recommends "${in_list}qt6-translations-l10n${end_of_item}"
expect_field Maintainer '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$'
expect_field Section '^utils$'
expect_field Priority '^optional$'
expect_field Homepage '^https://[^ ]+$'
description=$(field Description)
synopsis=$(head -n 1 <<<"$description")
[[ $synopsis =~ ^[[:print:]]{10,79}$ ]] || fail "synopsis '$synopsis' is not one short line of English"
grep -q '^ Slovensky: Prečíslovanie ' <<<"$description" || fail "no Slovak paragraph in the description"
grep -q '^ \.$' <<<"$description" || fail "the two languages are not separate paragraphs"

# Files: what must be there, nothing outside /usr, all of it root's, the man
# pages compressed.
listing=$(dpkg-deb -c "$deb") || exit 1
paths=$(awk '{ print $6 }' <<<"$listing")
expected=(
  ./usr/bin/precislovanie
  ./usr/bin/prevod
  ./usr/share/applications/precislovanie.desktop
  ./usr/share/icons/hicolor/16x16/apps/precislovanie.png
  ./usr/share/icons/hicolor/32x32/apps/precislovanie.png
  ./usr/share/man/man1/precislovanie.1.gz
  ./usr/share/man/man1/prevod.1.gz
  ./usr/share/man/sk/man1/prevod.1.gz
  ./usr/share/doc/precislovanie/copyright
  ./usr/share/doc/precislovanie/changelog.gz
)
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$paths" || fail "$path is missing"
done
for program in precislovanie prevod; do
  grep -qE "^-rwxr-xr-x .* \./usr/bin/$program$" <<<"$listing" || fail "usr/bin/$program is not a program"
done
[[ $(grep -c '^\./usr/bin/.' <<<"$paths") -eq 2 ]] || fail "usr/bin holds more than the two programs"
outside=$(grep -vE '^\./(usr/(bin|share)(/.*)?|usr/)?$' <<<"$paths")
[[ -z $outside ]] || fail "files outside usr/bin and usr/share: $outside"
not_root=$(awk '$2 != "root/root"' <<<"$listing")
[[ -z $not_root ]] || fail "not owned by root: $not_root"
uncompressed=$(grep -E '^\./usr/share/man/.*[^z]$' <<<"$paths" | grep -v '/$')
[[ -z $uncompressed ]] || fail "man pages not compressed: $uncompressed"

# The files themselves: the desktop entry is valid, the packaged prevod runs.
tree=$out/tree
dpkg-deb -x "$deb" "$tree" || exit 1
desktop-file-validate "$tree/usr/share/applications/precislovanie.desktop" || fail "desktop entry is not valid"
converted=$("$tree/usr/bin/prevod" 0814 20001) || fail "the packaged prevod fails"
grep -qx 'Nové číslo: 6320001' <<<"$converted" || fail "the packaged prevod converts wrongly: $converted"

if [[ -n $web_page && -d $web_page ]]; then
  diff -r "$web_page" "$tree/usr/share/precislovanie/web" >/dev/null ||
    fail "usr/share/precislovanie/web is not the web page of $web_page"
fi

# lintian as Debian runs it; root is warned against, not an error.
lintian_output=$(lintian --fail-on error --display-info "$deb" 2>&1)
lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_output"
[[ $lintian_status -eq 0 ]] || fail "lintian reports errors"

# The extensions: their Debian names, their dependencies, the files the
# engines look for, nothing else, and lintian.
for package in "${extensions[@]}"; do
  ext=$out/${package}_${version}_$(dpkg --print-architecture).deb
  [[ -f $ext ]] || { fail "no $ext"; continue; }
  ext_field() { dpkg-deb -f "$ext" "$1"; }
  [[ $(ext_field Package) == "$package" ]] || fail "$ext: Package is $(ext_field Package)"
  ext_paths=$(dpkg-deb -c "$ext" | awk '$2 != "root/root" { print "not root: " $6 } { print $6 }')
  case $package in
    postgresql-*-precislovanie)
      major=${package#postgresql-}
      major=${major%-precislovanie}
      needed=(./usr/lib/postgresql/$major/lib/precislovanie.so
        ./usr/share/postgresql/$major/extension/precislovanie.control
        ./usr/share/postgresql/$major/extension/precislovanie--1.1.sql
        ./usr/share/postgresql/$major/extension/precislovanie--1.0--1.1.sql)
      depends=postgresql-$major
      ;;
    libsqlite3-mod-precislovanie)
      needed=("./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/mod_precislovanie.so"
        ./usr/share/lintian/overrides/$package)
      depends=libsqlite3-0
      ;;
    *) fail "unknown extension package $package"; continue ;;
  esac
  needed+=(./usr/share/doc/$package/copyright ./usr/share/doc/$package/changelog.gz
    ./usr/share/doc/$package/README.md)
  for path in "${needed[@]}"; do
    grep -qxF "$path" <<<"$ext_paths" || fail "$package: $path is missing"
  done
  files=$(grep -v '/$' <<<"$ext_paths" | sort)
  [[ $files == "$(printf '%s\n' "${needed[@]}" | sort)" ]] || fail "$package holds: $files"
  [[ $(ext_field Depends) =~ ${in_list}${depends}${end_of_item} ]] ||
    fail "$package: Depends is '$(ext_field Depends)', without $depends"
  [[ $(ext_field Description) =~ prevod\(\) ]] || fail "$package: the description does not say what it holds"
  if [[ $package == libsqlite3-mod-precislovanie ]] && command -v sqlite3 >/dev/null; then
    dpkg-deb -x "$ext" "$out/$package" || fail "$package: cannot unpack"
    loaded=$(sqlite3 :memory: ".load $out/$package${needed[0]#.}" "SELECT prevod('0814/20001')")
    [[ $loaded == "037 6320001" ]] || fail "$package: the packaged module gives '$loaded'"
  fi
  # Warnings too: those that do not fit an extension are overridden with
  # their reason in the package.
  lintian_output=$(lintian --fail-on error,warning --display-info "$ext" 2>&1)
  lintian_status=$?
  grep -v 'running with root privileges' <<<"$lintian_output"
  [[ $lintian_status -eq 0 ]] || fail "lintian reports errors or warnings in $package"
done

if [[ $failures -ne 0 ]]; then
  echo "check_deb: $failures failures in $deb"
  exit 1
fi
echo "check_deb: $deb is fine"
