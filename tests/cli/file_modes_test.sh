#!/usr/bin/env bash
# prevod --csv and --vcard end to end: files rewritten in place with a
# backup, new files, and that no failure or kill leaves a half-written file.
# Usage: file_modes_test.sh PREVOD FIXTURES_DIR
set -uo pipefail
prevod=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
# A check this machine cannot make is skipped, but not in CI: there a
# missing tool is a missing install step, not a reason to pass.
skip() {  # skip DESCRIPTION REASON
  if [[ ${CI:-} == true ]]; then
    check "$1 (CI must be able to: $2)" false
  else
    echo "$1: skipped ($2)" >&2
  fi
}
same() { cmp -s "$1" "$2"; }
no_temporary_files() { ! compgen -G "$1/.*.prevod-*" >/dev/null; }
wait_for() {  # a file the test hook creates
  for _ in $(seq 600); do [[ -e $1 ]] && return 0; sleep 0.05; done
  return 1
}

# An address book exported with old numbers, converted in place: the new
# file has the original's permissions, the original stays as .orig.
dir=$work/book && mkdir "$dir"
cp "$fixtures/addressbook_old.vcf" "$dir/book.vcf" && chmod 640 "$dir/book.vcf"
"$prevod" --vcard "$dir/book.vcf" --in-place 2>"$work/err"
check "in place: exit 1 for the unknown prefix" test $? -eq 1
check "in place: converted" same "$dir/book.vcf" "$fixtures/addressbook_new.vcf"
check "in place: backup" same "$dir/book.vcf.orig" "$fixtures/addressbook_old.vcf"
check "in place: mode kept" test "$(stat -c %a "$dir/book.vcf")" = 640
check "in place: no temporary file left" no_temporary_files "$dir"
check "in place: unknown prefix reported" grep -q "book.vcf:16: TEL: unknown prefix" "$work/err"
check "in place: summary" grep -q "book.vcf: 7 numbers: 4 converted, 1 already-new, 1 mobile, 1 unknown, 0 unreadable, 0 empty" "$work/err"
"$prevod" --vcard "$dir/book.vcf" --in-place 2>"$work/err"
check "in place: an existing backup is kept" test $? -eq 2
check "in place: ... and named" grep -q "book.vcf.orig: the backup exists" "$work/err"
check "in place: ... and the file untouched" same "$dir/book.vcf" "$fixtures/addressbook_new.vcf"

# A spreadsheet in Windows-1250, in place without a backup, through a link.
dir=$work/sheet && mkdir "$dir"
cp "$fixtures/spreadsheet_1250.csv" "$dir/sheet.csv" && ln -s sheet.csv "$dir/link.csv"
"$prevod" --csv "$dir/link.csv" --column Telefón --in-place --no-backup 2>/dev/null
check "no backup: exit 0" test $? -eq 0
check "no backup: converted" same "$dir/sheet.csv" "$fixtures/spreadsheet_1250_new.csv"
check "no backup: the link is still a link" test -L "$dir/link.csv"
check "no backup: none made" test ! -e "$dir/sheet.csv.orig" -a ! -e "$dir/link.csv.orig"

# Nothing to convert: byte-identical on standard output and in a new file.
"$prevod" --csv "$fixtures/nothing_to_convert.csv" --column Phone 2>/dev/null >"$work/same.csv"
check "round trip: standard output" same "$work/same.csv" "$fixtures/nothing_to_convert.csv"
(umask 027; exec "$prevod" --csv - --column Phone -o "$work/new.csv") \
  <"$fixtures/nothing_to_convert.csv" 2>/dev/null
check "round trip: -o from standard input" same "$work/new.csv" "$fixtures/nothing_to_convert.csv"
check "-o: a new file's mode follows the umask" test "$(stat -c %a "$work/new.csv")" = 640
echo keep >"$work/exists.csv" && chmod 604 "$work/exists.csv"
"$prevod" --csv "$fixtures/nothing_to_convert.csv" --column Phone -o "$work/exists.csv" 2>"$work/err"
check "-o: an existing file is refused" test $? -eq 2
check "-o: ... and left alone" test "$(cat "$work/exists.csv")" = keep
check "-o: ... and named" grep -q "exists.csv: the file exists (--force replaces it)" "$work/err"
"$prevod" --csv "$fixtures/spreadsheet_1250.csv" --column 2 -o "$work/exists.csv" --force 2>/dev/null
check "-o --force replaces it" same "$work/exists.csv" "$fixtures/spreadsheet_1250_new.csv"
check "-o --force: with the replaced file's mode" test "$(stat -c %a "$work/exists.csv")" = 604
check "-o: no temporary file left" no_temporary_files "$work"

# A full disk: /dev/full for -o; for --in-place a file size limit, which
# fails the writes (EFBIG) for root too.
"$prevod" --csv "$fixtures/spreadsheet_1250.csv" --column 2 -o /dev/full 2>"$work/err"
check "full device: exit 2" test $? -eq 2
check "full device: the reason" grep -q "prevod: /dev/full: No space left on device" "$work/err"
dir=$work/full && mkdir "$dir"
for i in $(seq 20000); do echo "Meno $i;0814 2$((i % 10000 + 10000))"; done >"$dir/big.csv"
cp "$dir/big.csv" "$work/big-original.csv"
(trap '' XFSZ; ulimit -f 64; exec "$prevod" --csv "$dir/big.csv" --column 2 --no-header --in-place) 2>"$work/err"
check "file size limit: exit 2" test $? -eq 2
check "file size limit: the reason" grep -q "big.csv: File too large" "$work/err"
check "file size limit: original untouched" same "$dir/big.csv" "$work/big-original.csv"
check "file size limit: no temporary file, no backup" test "$(ls -A "$dir")" = big.csv

# A folder the user cannot write to. Root writes anywhere, so as root the
# program runs as nobody (a copy of it, where nobody can reach it).
dir=$work/locked && mkdir "$dir"
cp "$fixtures/spreadsheet_1250.csv" "$dir/sheet.csv"
chmod 755 "$work" && chmod 555 "$dir" && chmod 644 "$dir/sheet.csv"
as_user=("$prevod")
if [[ $(id -u) -eq 0 ]]; then
  cp "$prevod" "$work/prevod" && chmod 755 "$work/prevod"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups "$work/prevod")
  "${as_user[@]}" --help >/dev/null 2>&1 || as_user=()
fi
if [[ ${#as_user[@]} -gt 0 ]]; then
  "${as_user[@]}" --csv "$dir/sheet.csv" --column 2 --in-place 2>"$work/err"
  check "read-only folder: exit 2" test $? -eq 2
  check "read-only folder: the file, the step, the folder and the reason" \
    test "$(cat "$work/err")" = "prevod: $dir/sheet.csv: cannot write its new copy in $dir: Permission denied"
  "${as_user[@]}" --csv "$dir/sheet.csv" --column 2 -o "$dir/new.csv" 2>"$work/err"
  check "read-only folder, -o: named" \
    test "$(cat "$work/err")" = "prevod: $dir/new.csv: cannot write it in $dir: Permission denied"
  check "read-only folder: original untouched" same "$dir/sheet.csv" "$fixtures/spreadsheet_1250.csv"
else
  skip "read-only folder" "root, and setpriv cannot drop to nobody here"
fi
chmod 755 "$dir"
"$prevod" --csv "$dir/sheet.csv" --column Fax --in-place 2>"$work/err"
check "no such column: exit 2" test $? -eq 2
check "no such column: named" grep -q "sheet.csv: no column named \"Fax\" in the header" "$work/err"
check "no such column: nothing written, nothing left" test "$(ls -A "$dir")" = sheet.csv
check "no such column: original untouched" same "$dir/sheet.csv" "$fixtures/spreadsheet_1250.csv"
"$prevod" --csv "$dir/sheet.csv" --column Fax -o "$dir/out.csv" 2>/dev/null
check "no such column: no -o file" test "$(ls -A "$dir")" = sheet.csv
"$prevod" --csv "$work/missing.csv" --column 2 2>"$work/err"
check "missing input: exit 2" test $? -eq 2
check "missing input: named" grep -q "missing.csv: No such file or directory" "$work/err"

# Killed with SIGKILL in the middle of --in-place (test hooks: the program
# pauses after its first write, or right before the rename): the original
# is untouched whatever moment the kill comes.
for stage in PREVOD_TEST_PAUSE_MID_WRITE PREVOD_TEST_PAUSE_BEFORE_RENAME; do
  dir=$work/kill-$stage && mkdir "$dir"
  cp "$work/big-original.csv" "$dir/big.csv"
  env "$stage=$dir/paused" "$prevod" --csv "$dir/big.csv" --column 2 --no-header --in-place \
    2>/dev/null &
  pid=$!
  check "$stage: reached" wait_for "$dir/paused"
  check "$stage: the temporary file is there" compgen -G "$dir/.big.csv.prevod-*" >/dev/null
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  check "$stage: original untouched" same "$dir/big.csv" "$work/big-original.csv"
  if [[ $stage == PREVOD_TEST_PAUSE_BEFORE_RENAME ]]; then
    check "$stage: the backup is whole" same "$dir/big.csv.orig" "$work/big-original.csv"
  fi
done
# A catchable signal removes the temporary file too.
dir=$work/term && mkdir "$dir"
cp "$work/big-original.csv" "$dir/big.csv"
PREVOD_TEST_PAUSE_MID_WRITE=$work/term-paused "$prevod" --csv "$dir/big.csv" --column 2 \
  --no-header --in-place 2>/dev/null &
pid=$!
check "SIGTERM: reached" wait_for "$work/term-paused"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
check "SIGTERM: original untouched, nothing left" test "$(ls -A "$dir")" = big.csv
check "SIGTERM: same bytes" same "$dir/big.csv" "$work/big-original.csv"

# Several files in place, each on its own; the summary says where the
# original went. A file in which nothing changes is left as it was, with
# no backup.
dir=$work/several && mkdir "$dir"
printf 'Meno;Telef\xc3\xb3n;Fax\r\nA;0814 20001;0814 20002\r\n' >"$dir/a.csv"
printf 'Telef\xc3\xb3n\n037 6320001\n' >"$dir/same.csv"
printf 'x,TELEFO\xcc\x81N\n1,0814 20001\n' >"$dir/b.csv"  # decomposed, upper case
cp "$dir/same.csv" "$work/same-before.csv"
touch -d 2001-06-30 "$dir/same.csv"
"$prevod" --csv "$dir/a.csv" --csv "$dir/same.csv" --csv "$dir/b.csv" --column Telefón \
  --in-place 2>"$work/err"
check "several files: exit 0" test $? -eq 0
check "several files: the first converted" \
  test "$(cat "$dir/a.csv")" = "$(printf 'Meno;Telef\xc3\xb3n;Fax\r\nA;037 6320001;0814 20002\r')"
check "several files: a name matched without case and normalization" \
  test "$(tail -n 1 "$dir/b.csv")" = "1,037 6320001"
check "several files: the summary names the backup" \
  grep -q "a.csv: 1 number: 1 converted.*; the original is kept as $dir/a.csv.orig\$" "$work/err"
check "nothing changed: said" \
  grep -q "same.csv: 1 number: 0 converted.*: nothing changed: the file is left as it was, no backup made" "$work/err"
check "nothing changed: no backup" test ! -e "$dir/same.csv.orig"
check "nothing changed: the file not rewritten" test "$(stat -c %Y "$dir/same.csv")" = "$(date -d 2001-06-30 +%s)"
check "nothing changed: no temporary file" no_temporary_files "$dir"
"$prevod" --csv "$dir/a.csv.orig" --column Telefón --column 3 >"$work/out" 2>/dev/null
check "two columns" test "$(tail -n 1 "$work/out")" = "$(printf 'A;037 6320001;037 6320002\r')"
"$prevod" --csv "$dir/a.csv.orig" --column Fon 2>"$work/err"
check "an unknown column: exit 2" test $? -eq 2
check "an unknown column: the columns there are" \
  grep -q "no column named \"Fon\" in the header; its columns: \"Meno\", \"Telefón\", \"Fax\"" "$work/err"

# Excel's "Unicode text": tab-separated UTF-16LE with a byte-order mark,
# rewritten in UTF-16; with nothing to convert, byte-identical. And BE.
dir=$work/utf16 && mkdir "$dir"
utf16le() { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; }
printf 'Meno\tTelef\xc3\xb3n\r\nJ\xc3\xa1n\t0814 20001\r\nEva\t\xc4\x8d. 5\r\n' | utf16le >"$dir/u.txt"
printf 'Meno\tTelef\xc3\xb3n\r\nJ\xc3\xa1n\t037 6320001\r\nEva\t\xc4\x8d. 5\r\n' | utf16le >"$work/u-new.txt"
"$prevod" --csv "$dir/u.txt" --column Telefón --in-place 2>"$work/err"
check "UTF-16: exit 1 for the unreadable cell" test $? -eq 1
check "UTF-16: converted in UTF-16" same "$dir/u.txt" "$work/u-new.txt"
check "UTF-16: the diagnostic in UTF-8" grep -q "u.txt:3: Telefón: .*\"č. 5\"" "$work/err"
"$prevod" --csv "$dir/u.txt" --column 2 -o "$dir/again.txt" 2>/dev/null
check "UTF-16: nothing to convert, byte-identical" same "$dir/again.txt" "$work/u-new.txt"
{ printf '\xfe\xff'; printf 'Tel\n0814 20001\n' | iconv -f UTF-8 -t UTF-16BE; } >"$dir/be.txt"
"$prevod" --csv "$dir/be.txt" --column Tel 2>/dev/null >"$work/out"
check "UTF-16BE: written back in UTF-16BE" \
  same "$work/out" <({ printf '\xfe\xff'; printf 'Tel\n037 6320001\n' | iconv -f UTF-8 -t UTF-16BE; })

# English Outlook: an ASCII header over Windows-1250; --keep-original in
# Windows-1250, diagnostics decoded; --encoding when the user knows better.
printf 'First Name,Business Phone\r\n\x8akoda,0814 20001\r\nJ\xe1n,\xe8\xedslo\r\n' >"$work/outlook.csv"
"$prevod" --csv "$work/outlook.csv" --column "business phone" --keep-original Pôvodné \
  >"$work/out" 2>"$work/err"
check "Windows-1250 past an ASCII header: the kept column's name" \
  test "$(head -n 1 "$work/out")" = "$(printf 'First Name,Business Phone,P\xf4vodn\xe9\r')"
check "Windows-1250: the diagnostic decoded" grep -q ':3: Business Phone: .*"číslo"' "$work/err"
"$prevod" --csv "$work/outlook.csv" --column 2 --keep-original "Pôvodné ☎" >/dev/null 2>"$work/err"
check "--keep-original: a character Windows-1250 lacks is warned of" \
  grep -q "outlook.csv: --keep-original \"Pôvodné ☎\": characters Windows-1250 lacks are written as '?'" "$work/err"
"$prevod" --csv "$work/outlook.csv" --column 2 --encoding utf-8 >/dev/null 2>"$work/err"
check "--encoding utf-8: bytes that are not UTF-8 shown as U+FFFD" grep -q '"��slo"' "$work/err"

# A file that holds no card is no vCard file; -o - is standard output.
printf 'Meno;Telefon\n' >"$work/not.vcf"
"$prevod" --vcard "$work/not.vcf" -o "$work/not-out.vcf" 2>"$work/err"
check "no BEGIN:VCARD: exit 2" test $? -eq 2
check "no BEGIN:VCARD: said" grep -q "not.vcf: no BEGIN:VCARD line: not a vCard file" "$work/err"
check "no BEGIN:VCARD: no output file" test ! -e "$work/not-out.vcf"
"$prevod" --vcard "$fixtures/addressbook_old.vcf" -o - >"$work/out" 2>/dev/null
check "-o -: standard output" same "$work/out" "$fixtures/addressbook_new.vcf"

# A file that is no text, given in place: one line, exit 2, nothing written.
dir=$work/binary && mkdir "$dir"
cp "$fixtures/image.csv" "$dir/image.csv"
"$prevod" --csv "$dir/image.csv" --in-place 2>"$work/err"
check "an image as CSV: exit 2" test $? -eq 2
check "an image as CSV: one line" test "$(cat "$work/err")" = "prevod: $dir/image.csv: not a text file"
check "an image as CSV: untouched, nothing left" test "$(ls -A "$dir")" = image.csv
check "an image as CSV: same bytes" same "$dir/image.csv" "$fixtures/image.csv"
"$prevod" --text "$dir/image.csv" >"$work/out" 2>"$work/err"
check "an image as text: exit 2, nothing written" test $? -eq 2 -a ! -s "$work/out"

# Outlook's Windows-1250 export: its phone columns found by their names.
"$prevod" --csv "$fixtures/outlook_1250.csv" >"$work/out" 2>"$work/err"
check "found columns: exit 0" test $? -eq 0
check "found columns: named" \
  grep -qx 'prevod: .*outlook_1250.csv: number columns found: "Business Phone", "Mobile Phone"' "$work/err"
check "found columns: converted" \
  test "$(iconv -f cp1250 -t utf-8 "$work/out" | sed -n 4p | cut -d, -f4)" = "037 4300001"

# A progress line on a terminal for a run longer than a second (script(1)
# gives prevod one), never in a pipe or a file.
# A script file, not an exported function: script(1) runs its command with
# $SHELL or /bin/sh, and dash drops exported bash functions from the environment.
printf '#!/bin/sh\nfor _ in 1 2 3 4 5 6; do cat "%s"; sleep 0.3; done\n' \
  "$work/big-original.csv" >"$work/slow_input"
chmod +x "$work/slow_input"
if command -v script >/dev/null && script -q -e -c true /dev/null >/dev/null 2>&1; then
  SHELL=/bin/sh script -q -e -c "'$work/slow_input' | '$prevod' --csv - --column 2 --no-header >/dev/null" \
    "$work/typescript" >/dev/null 2>&1
  check "progress: shown on a terminal" grep -qa $'\r\e\\[Kprevod: (standard input) [0-9.]* MB' \
    "$work/typescript"
else
  skip "progress on a terminal" "no script(1) or no pseudo-terminal here"
fi
"$work/slow_input" | "$prevod" --csv - --column 2 --no-header >/dev/null 2>"$work/err"
check "progress: none in a file" test "$(grep -c $'\e' "$work/err")" = 0

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
