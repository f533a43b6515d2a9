#!/usr/bin/env bash
# The PostgreSQL extension in a database of every server encoding, in a
# server this test starts (postgresql_server.sh): the table of cases (the
# values the encoding holds), NULL, every byte of every single-byte encoding
# and every two-byte character of the others beside a number (the value
# comes back as given, the number converted, nothing raises, also for bytes
# with no Unicode equivalent), the blanks and dashes of each encoding inside
# a number, the five texts and the table against prevod's own output where
# the encoding holds them and the named error where it does not, and a
# WIN1250 table with a generated column and an index taking a row of every
# byte.
# Usage: postgresql_encodings_test.sh PG_BINDIR MODULE EXTENSION_DIR PREVOD CASES
set -uo pipefail
bindir=$1 module=$2 extension=$3 prevod=$4 cases=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() { # WHAT EXPECTED GOT
  [[ $3 == "$2" ]] || fail "$1: expected '$2', got '$3'"
}

# shellcheck source=postgresql_server.sh
source "$here/postgresql_server.sh"
pg_server_start "$bindir" "$module" "$extension" ||
  { echo "FAIL: the server did not start"; exit 1; }
work=$pg_dir/work
mkdir -p "$work" && chmod 755 "$work" || exit 1

# psql in UTF-8 (MULE_INTERNAL has no conversion to it: its own there).
q() {
  local db=$1 client=UTF8
  shift
  [[ $db == test_MULE_INTERNAL ]] && client=MULE_INTERNAL
  PGCLIENTENCODING=$client "$pg_psql" -X -q -A -t -v ON_ERROR_STOP=1 -d "$db" "$@"
}

# The cases and the texts as UTF-8 bytes (bytea), so that every database
# takes them and keeps the rows its encoding holds.
python3 - "$cases" "$work/cases.copy" <<'EOF' || exit 1
import sys
def field(text):
    if text == "\\N":
        return None
    return text.replace("\\t", "\t").replace("\\\\", "\\")
with open(sys.argv[1], encoding="utf-8") as cases, open(sys.argv[2], "w") as out:
    for line in cases:
        if line.startswith("#"):
            continue
        fields = [field(f) for f in line.rstrip("\n").split("\t")]
        out.write("\t".join("\\N" if f is None else "\\\\x" + f.encode().hex() for f in fields) + "\n")
EOF
numbers=("0814 20001" "0943 1" "0709 123" "0963 2" "0905 1" "02 1" "0999 1" "0814 2000é")
: >"$work/texts.json"
for number in "${numbers[@]}"; do
  # shellcheck disable=SC2086
  "$prevod" --json -- $number >>"$work/texts.json"
done
"$prevod" --table >"$work/table-prevod.csv"
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
table_hex=$(hex "$(cat "$work/table-prevod.csv")")
# (n, prefix, local, the texts as prevod --json gives them), UTF-8 as bytea.
texts_rows=
i=0
while read -r expected; do
  read -r prefix local <<<"${numbers[$i]}"
  i=$((i + 1))
  texts_rows+="${texts_rows:+, }($i, '\\x$(hex "$prefix")'::bytea, '\\x$(hex "$local")'::bytea,
    '\\x$(hex "$expected")'::bytea)"
done <"$work/texts.json"
chmod 644 "$work"/*

# Every encoding's name; those a server can use take a database.
server_encodings=()
for name in $(q postgres -c "SELECT pg_encoding_to_char(i) FROM generate_series(0, 63) i
    WHERE pg_encoding_to_char(i) <> ''"); do
  "$pg_psql" -X -q -d postgres -c "CREATE DATABASE \"test_$name\" ENCODING '$name' LOCALE 'C'
    TEMPLATE template0" 2>/dev/null && server_encodings+=("$name")
done
expect "server encodings" 35 "${#server_encodings[@]}"

hold=()
for encoding in "${server_encodings[@]}"; do
  db=test_$encoding
  q "$db" <<SQL || { fail "$encoding: no extension or helpers"; continue; }
CREATE EXTENSION precislovanie;
-- UTF-8 bytes as a text of this database; NULL where it cannot hold them.
CREATE FUNCTION from_utf8(bytes bytea) RETURNS text LANGUAGE plpgsql AS \$\$
BEGIN
  IF encode(bytes, 'hex') ~ '^([0-7][0-9a-f])*\$' THEN RETURN convert_from(bytes, 'SQL_ASCII'); END IF;
  RETURN convert_from(bytes, 'UTF8');
EXCEPTION WHEN OTHERS THEN RETURN NULL;
END \$\$;
-- This encoding's bytes in UTF-8; NULL where they have no equivalent.
CREATE FUNCTION utf8_of(bytes bytea) RETURNS bytea LANGUAGE plpgsql AS \$\$
BEGIN RETURN convert(bytes, '$encoding', 'UTF8'); EXCEPTION WHEN OTHERS THEN RETURN NULL; END \$\$;
-- A query's one value, or its error's message and hint.
CREATE FUNCTION attempt(query text) RETURNS text LANGUAGE plpgsql AS \$\$
DECLARE result text; message text; hint text;
BEGIN
  EXECUTE query INTO result;
  RETURN result;
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS message = MESSAGE_TEXT, hint = PG_EXCEPTION_HINT;
  RETURN 'ERROR: ' || message || ' HINT: ' || hint;
END \$\$;
-- These bytes as a text of this database; NULL where they are none.
CREATE FUNCTION character_of(bytes bytea) RETURNS text LANGUAGE plpgsql AS \$\$
BEGIN RETURN convert_from(bytes, '$encoding'); EXCEPTION WHEN OTHERS THEN RETURN NULL; END \$\$;
CREATE TABLE cases_utf8(value bytea, prevod bytea, e164 bytea, outcome bytea, reason bytea);
\\copy cases_utf8 FROM '$work/cases.copy'
CREATE TABLE cases AS SELECT from_utf8(value) AS value, from_utf8(prevod) AS prevod,
    from_utf8(e164) AS e164, from_utf8(outcome) AS outcome, from_utf8(reason) AS reason
  FROM cases_utf8 WHERE from_utf8(value) IS NOT NULL;
SQL

  # The table of cases: every function, the rows this encoding holds (all
  # but those with letters beyond ASCII where it lacks them).
  wrong=$(q "$db" -c "SELECT encode(convert_to(value, '$encoding'), 'hex') FROM cases
    WHERE prevod(value) IS DISTINCT FROM prevod OR prevod_e164(value) IS DISTINCT FROM e164
      OR prevod_outcome(value) IS DISTINCT FROM outcome
      OR prevod_reason(value) IS DISTINCT FROM reason") || fail "$encoding: the cases raised"
  expect "$encoding: cases that differ" "" "$wrong"
  held=$(q "$db" -c "SELECT count(*) FROM cases")
  [[ $held -ge $(($(grep -vc '^#' "$cases") - 3)) ]] || fail "$encoding: only $held cases held"
  expect "$encoding: NULL" "t|t|t|t|t" "$(q "$db" -c "SELECT prevod(NULL) IS NULL,
    prevod_e164(NULL) IS NULL, prevod_outcome(NULL) IS NULL, prevod_reason(NULL) IS NULL,
    prevod_texts(NULL, '1') IS NULL")"

  # Every character of the encoding, of one byte or of two (those the
  # encoding has), beside a number and alone: nothing raises, the bytes stay,
  # the number converts. The blanks and dashes (U+00A0, U+2010, U+2013,
  # U+2014) also separate the prefix from the local number.
  q "$db" -c "CREATE TABLE characters AS SELECT c, utf8_of(convert_to(c, '$encoding')) AS utf8
    FROM (SELECT character_of(decode(lpad(to_hex(b), 2, '0'), 'hex')) AS c
            FROM generate_series(128, 255) b
          UNION ALL
          SELECT character_of(decode(lpad(to_hex(b), 4, '0'), 'hex'))
            FROM generate_series(32768, 65535) b
            WHERE b % 256 >= 128 AND pg_encoding_max_length(pg_char_to_encoding('$encoding')) > 1) s
    WHERE c IS NOT NULL" || { fail "$encoding: no characters"; continue; }
  count=$(q "$db" -c "SELECT count(*) FROM characters")
  if [[ $encoding == SQL_ASCII || $encoding == UTF8 ]] ||
    [[ $(q "$db" -c "SELECT pg_encoding_max_length(pg_char_to_encoding('$encoding'))") -eq 1 ]]; then
    [[ $count -ge 128 ]] || fail "$encoding: $count characters"
  else
    [[ $count -ge 1000 ]] || fail "$encoding: $count characters"
  fi
  wrong=$(q "$db" -c "SELECT encode(convert_to(c, '$encoding'), 'hex') FROM characters,
      LATERAL (SELECT c || ' 0814 20001' AS before, '0814 20001 ' || c AS after,
                      '0814' || c || '20001' AS inside) v
    WHERE prevod(before) IS DISTINCT FROM c || ' 037 6320001'
      OR prevod(after) IS DISTINCT FROM '037 6320001 ' || c
      OR prevod_e164(before) IS DISTINCT FROM '+421376320001'
      OR prevod_outcome(after) IS DISTINCT FROM 'converted' OR prevod_reason(before) IS NOT NULL
      OR prevod(c) IS DISTINCT FROM c OR prevod_outcome(c) IS NULL OR prevod_reason(c) IS NULL
      OR prevod_e164(c) IS NOT NULL OR prevod_outcome(inside) IS NULL
      OR (utf8 IN ('\\xc2a0', '\\xe28090', '\\xe28093', '\\xe28094')
          AND prevod(inside) IS DISTINCT FROM '037 6320001')") ||
    fail "$encoding: a character raised"
  expect "$encoding: characters beside a number" "" "$wrong"

  # The five texts and the table where the encoding holds them, else the
  # error that names the encodings that do: one query for all numbers.
  error="ERROR: FUNCTION: its Slovak texts cannot be written in this database's encoding $encoding HINT: The encodings that hold them: HOLD."
  q "$db" -c "SELECT CASE WHEN from_utf8(expected) IS NOT NULL THEN (got = from_utf8(expected))::text
        WHEN got LIKE 'ERROR: prevod_texts: %' THEN got ELSE 'no error: ' || got END
      FROM (SELECT n, expected, attempt(format('SELECT row_to_json(t)::text FROM
              prevod_texts(%L, %L) t', from_utf8(prefix), from_utf8(local))) AS got
            FROM (VALUES $texts_rows) v(n, prefix, local, expected)
            WHERE from_utf8(local) IS NOT NULL) s ORDER BY n" >"$work/texts-$encoding.txt" ||
    fail "$encoding: the texts raised: $(cat "$work/texts-$encoding.txt")"
  while read -r line; do
    [[ $line == true ]] && continue
    expect "$encoding: a text" "${error/FUNCTION/prevod_texts}" "${line/: UTF8, *./: HOLD.}"
    hint=${line#*HINT: The encodings that hold them: }
  done <"$work/texts-$encoding.txt"
  grep -qx false "$work/texts-$encoding.txt" && fail "$encoding: texts differ from prevod --json"
  if [[ $(q "$db" -c "SELECT from_utf8('\\x$table_hex') IS NOT NULL") == t ]]; then
    got=$(q "$db" -c "COPY (SELECT * FROM prevod_table) TO STDOUT WITH (FORMAT csv, HEADER)")
    hold+=("$encoding")
    python3 -c 'import csv, io, sys
a = list(csv.reader(open(sys.argv[1], encoding="utf-8")))
b = list(csv.reader(io.StringIO(sys.argv[2])))
sys.exit(a != b or len(a) != 47)' "$work/table-prevod.csv" "$got" ||
      fail "$encoding: prevod_table is not prevod --table"
    # Written in the database's own encoding, not as UTF-8 bytes; the local
    # number as typed in its own bytes.
    expect "$encoding: the district's and the local number's bytes" "t|t" "$(q "$db" -c "SELECT
      position(convert_to('Košice', '$encoding') IN convert_to(\"InfoLine\", '$encoding')) > 0
      FROM prevod_texts('095', '1')" -c "SELECT
      bool_and((prevod_texts('0814', '2000' || c)).\"NewLocalNumber\" = '2000' || c) FROM characters" |
      paste -sd'|')"
  else
    got=$(q "$db" -c "SELECT attempt('SELECT count(*)::text FROM prevod_table')")
    expect "$encoding: prevod_table" "${error/FUNCTION/prevod_table}" "${got/: UTF8, *./: HOLD.}"
  fi
done
listed=$(tr -d ' .' <<<"${hint:-}" | tr , '\n' | sort | paste -sd' ')
expect "the encodings the error names" "$(printf '%s\n' "${hold[@]}" | sort | paste -sd' ')" "$listed"

# In WIN1250, a row with any byte goes into a table with a generated column,
# an index and a CHECK over the functions, and one UPDATE takes every row.
q test_WIN1250 <<'SQL' || fail "WIN1250: the table did not take every byte"
CREATE TABLE kontakty(telefon text CHECK (prevod_outcome(telefon) <> 'unknown'),
  novy text GENERATED ALWAYS AS (prevod(telefon)) STORED);
CREATE INDEX ON kontakty (prevod(telefon));
INSERT INTO kontakty SELECT c || ' 0814 20001' FROM characters;
UPDATE kontakty SET telefon = prevod(telefon);
SQL
expect "WIN1250: the table's rows" "128|128" "$(q test_WIN1250 -c "SELECT count(*),
  count(*) FILTER (WHERE telefon = novy AND novy LIKE '% 037 6320001') FROM kontakty")"

if [[ $failures -ne 0 ]]; then
  echo "postgresql_encodings_test: $failures failures"
  tail -20 "$pg_dir/server.log"
  exit 1
fi
echo "postgresql_encodings_test: ${#server_encodings[@]} server encodings, every character beside a number"
