#!/usr/bin/env bash
# The SQLite extension in the sqlite3 shell: the lines of the SQL example
# (README, docs/sql.md), then one UPDATE of a million-row table that must
# leave exactly what prevod's own answers (prevod --csv on the same values)
# say, in a UTF-8 and a UTF-16 database.
# Usage: sqlite_shell_test.sh SQLITE3 MODULE PREVOD WORK_DIR
set -uo pipefail
sqlite=$1 module=${2%.so} prevod=$3 work=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rows=${PRECISLOVANIE_SQL_ROWS:-1000000}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work" || exit 1

# The example's lines.
printf 'Meno\tTelefón\nJán\t0814/20001\nEva\t0999 1\nPeter\t0905 123456\n' >"$work/kontakty.tsv"
got=$("$sqlite" "$work/readme.db" <<SQL 2>&1
.mode tabs
.import $work/kontakty.tsv kontakty
.load $module
UPDATE kontakty SET "Telefón" = prevod("Telefón");
SELECT prevod_outcome("Telefón"), count(*) FROM kontakty GROUP BY 1 ORDER BY 1;
SELECT * FROM kontakty;
SQL
)
expected=$(printf 'already-new\t1\nmobile\t1\nunknown\t1\nJán\t037 6320001\nEva\t0999 1\nPeter\t0905 123456')
[[ $got == "$expected" ]] || fail "the SQL example gives: $got"

# A database whose schema calls the functions (a CHECK, stored and virtual
# generated columns, an index) opened without the module: what docs/sql.md
# says of it. Stored values read; writes, virtual columns and the integrity
# check name the missing function.
"$sqlite" "$work/schema.db" ".load $module" "CREATE TABLE k(telefon TEXT
    CHECK (prevod_outcome(telefon) <> 'unknown'), novy TEXT GENERATED ALWAYS AS (prevod(telefon))
    STORED, e164 TEXT GENERATED ALWAYS AS (prevod_e164(telefon)) VIRTUAL);
  CREATE INDEX k_e164 ON k (prevod_e164(telefon));
  INSERT INTO k(telefon) VALUES ('0814 20001')" || fail "the schema over the functions"
got=$("$sqlite" "$work/schema.db" "SELECT telefon, novy FROM k" 2>&1)
[[ $got == "0814 20001|037 6320001" ]] || fail "without the module, the stored columns give: $got"
for statement in "INSERT INTO k(telefon) VALUES ('0905 123456')" "UPDATE k SET telefon = telefon" \
  "SELECT e164 FROM k" "PRAGMA integrity_check"; do
  got=$("$sqlite" "$work/schema.db" "$statement" 2>&1) &&
    fail "without the module, '$statement' gives: $got"
  [[ $got == *"unknown function: prevod"* ]] || fail "without the module, '$statement': $got"
done
got=$("$sqlite" "$work/schema.db" ".load $module" "INSERT INTO k(telefon) VALUES ('0905 123456')" \
  "SELECT count(*) FROM k WHERE e164 IS NOT NULL" 2>&1)
[[ $got == 2 ]] || fail "with the module again: $got"

# A million values, through prevod and through one UPDATE.
awk -v n="$rows" -f "$here/numbers.awk" >"$work/values.txt" || exit 1
# prevod reads each value as a cell of a one-column file, as the function does.
"$prevod" --csv "$work/values.txt" --column 1 --no-header --delimiter tab \
  >"$work/expected.txt" 2>/dev/null
[[ $? -le 1 ]] || { echo "FAIL: prevod --csv failed"; exit 1; }
for encoding in UTF-8 UTF-16le; do
  db=$work/values-$encoding.db
  "$sqlite" "$db" <<SQL >"$work/updated-$encoding.txt" 2>"$work/errors-$encoding.txt"
PRAGMA encoding = '$encoding';
CREATE TABLE kontakty(telefon TEXT);
.mode tabs
.import $work/values.txt kontakty
.load $module
UPDATE kontakty SET telefon = prevod(telefon);
.headers off
SELECT telefon FROM kontakty ORDER BY rowid;
SQL
  [[ -s $work/errors-$encoding.txt ]] && fail "$encoding: $(head -c 500 "$work/errors-$encoding.txt")"
  cmp -s "$work/expected.txt" "$work/updated-$encoding.txt" ||
    fail "$encoding: the UPDATE differs from prevod: $(diff "$work/expected.txt" "$work/updated-$encoding.txt" | head -5)"
done
changed=$(diff "$work/values.txt" "$work/expected.txt" | grep -c '^>')
[[ $changed -gt $((rows / 3)) ]] || fail "only $changed of $rows values converted: the sample is wrong"

if [[ $failures -ne 0 ]]; then
  echo "sqlite_shell_test: $failures failures (files in $work)"
  exit 1
fi
rm -rf "$work"
echo "sqlite_shell_test: $rows rows agree with prevod"
