#!/usr/bin/env bash
# The PostgreSQL extension in a real PostgreSQL server that this test starts
# (postgresql_server.sh) and stops: the functions' declared properties,
# values no number has, one UPDATE of a million-row table against prevod
# --csv on the same values, and a parallel plan (every server encoding:
# postgresql_encodings_test.sh).
# Usage: postgresql_test.sh PG_BINDIR MODULE EXTENSION_DIR PREVOD CASES
set -uo pipefail
bindir=$1 module=$2 extension=$3 prevod=$4 cases=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rows=${PRECISLOVANIE_SQL_ROWS:-1000000}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() { # WHAT EXPECTED GOT
  [[ $3 == "$2" ]] || fail "$1: expected '$2', got '$3'"
}

# shellcheck source=postgresql_server.sh
source "$here/postgresql_server.sh"
pg_server_start "$bindir" "$module" "$extension" "max_worker_processes = 8" \
  "max_parallel_workers = 4" || { echo "FAIL: the server did not start"; exit 1; }
work=$pg_dir/work
mkdir -p "$work" || exit 1

# psql on DATABASE, unaligned, tuples only, stopping at the first error.
q() {
  local db=$1
  shift
  PGCLIENTENCODING=UTF8 "$pg_psql" -X -q -A -t -v ON_ERROR_STOP=1 -d "$db" "$@"
}

db=test_utf8
"$pg_psql" -X -q -d postgres -c "CREATE DATABASE $db ENCODING 'UTF8' LOCALE 'C' TEMPLATE template0" &&
  q "$db" -c "CREATE EXTENSION precislovanie" || { echo "FAIL: no database"; exit 1; }
expect "a number among letters" "Ján Šťastný 037 6320001" \
  "$(q "$db" -c "SELECT prevod('Ján Šťastný 0814 20001')")"

# Declared pure: immutable, strict and parallel safe, so usable in indexes,
# generated columns and parallel workers.
expect "declared properties" "prevod(text) i t s
prevod(text,text) i t s
prevod_e164(text) i t s
prevod_e164(text,text) i t s
prevod_outcome(text) i t s
prevod_outcome(text,text) i t s
prevod_reason(text) i t s
prevod_reason(text,text) i t s
prevod_table() i t s
prevod_texts(text,text) i t s" "$(q "$db" -F ' ' -c "SELECT oid::regprocedure, provolatile, proisstrict,
  proparallel FROM pg_proc WHERE proname LIKE 'prevod%' ORDER BY 1::text")"
q "$db" -c "CREATE TABLE kontakty(telefon text CHECK (prevod_outcome(telefon) <> 'unknown'),
    novy text GENERATED ALWAYS AS (prevod(telefon)) STORED);
  CREATE INDEX ON kontakty (prevod_e164(telefon));
  INSERT INTO kontakty VALUES ('0814/20001'), ('n/a')" || fail "index, generated column, CHECK"
expect "generated column" "037 6320001" \
  "$(q "$db" -c "SELECT novy FROM kontakty WHERE prevod_e164(telefon) = '+421376320001'")"
q "$db" -c "INSERT INTO kontakty VALUES ('0999 1')" 2>/dev/null && fail "CHECK did not refuse"

# Values no number has: long, every character, control characters.
expect "a long value" "100000011" \
  "$(q "$db" -c "SELECT length(prevod(repeat(' ', 50000000) || '0814 20001' || repeat(' ', 50000000)))")"
expect "every character" "t|unknown" "$(q "$db" -c "SELECT prevod(v) = v, prevod_outcome(v)
  FROM (SELECT string_agg(chr(c), '') AS v FROM generate_series(1, 55000) c
        WHERE c NOT BETWEEN 55296 AND 57343) s")"

# One value of 200 MB that takes seconds (16 M numbers) stops within a few
# MB of a statement timeout and of a cancel from another session, and the
# backend goes on (the reader stops and returns; the error is raised after).
q "$db" -c "CREATE TABLE huge(v text)" -c "ALTER TABLE huge ALTER v SET STORAGE EXTERNAL" \
  -c "INSERT INTO huge SELECT repeat('0814 20001, ', 16500000)" || fail "no huge value"
elapsed_ms() { # COMMAND...: runs it, prints its output and then the milliseconds it took
  local start end
  start=$(date +%s%N)
  "$@" 2>&1
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000))"
}
timed=$(elapsed_ms q "$db" -c "SET statement_timeout = '1s'" -c "SELECT length(prevod(v)) FROM huge")
grep -q 'canceling statement due to statement timeout' <<<"$timed" || fail "no timeout: $timed"
[[ $(tail -1 <<<"$timed") -lt 5000 ]] || fail "the timeout took $(tail -1 <<<"$timed") ms"
q "$db" -c "SELECT length(prevod_outcome(v)), pg_backend_pid() FROM huge" >"$work/cancelled.txt" 2>&1 &
reader=$!
sleep 1
started=$(date +%s%N)
q "$db" -c "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE query LIKE '%prevod_outcome(v)%'
  AND pid <> pg_backend_pid()" >/dev/null
wait "$reader"
took=$((($(date +%s%N) - started) / 1000000))
grep -q 'canceling statement due to user request' "$work/cancelled.txt" ||
  fail "no cancel: $(cat "$work/cancelled.txt")"
[[ $took -lt 4000 ]] || fail "the cancel took $took ms"
expect "after a cancel" "037 6320001" "$(q "$db" -c "SELECT prevod('0814 20001')")"
q "$db" -c "DROP TABLE huge"

# A million values: one UPDATE leaves what prevod says of them, each read as
# a cell of a one-column file.
awk -v n="$rows" -f "$here/numbers.awk" >"$work/values.txt" || exit 1
"$prevod" --csv "$work/values.txt" --column 1 --no-header --delimiter tab \
  >"$work/expected.txt" 2>/dev/null
[[ $? -le 1 ]] || fail "prevod --csv failed"
q "$db" -c "CREATE TABLE many(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, telefon text)" \
  -c "COPY many(telefon) FROM STDIN" <"$work/values.txt" || fail "values not loaded"
q "$db" -c "UPDATE many SET telefon = prevod(telefon)" -c "VACUUM ANALYZE many" ||
  fail "the UPDATE failed"
q "$db" -c "COPY (SELECT telefon FROM many ORDER BY id) TO STDOUT" >"$work/updated.txt"
cmp -s "$work/expected.txt" "$work/updated.txt" ||
  fail "the UPDATE differs from prevod: $(diff "$work/expected.txt" "$work/updated.txt" | head -5)"

# A parallel plan, and the same counts from it as from one process.
parallel="SET max_parallel_workers_per_gather = 4; SET parallel_setup_cost = 0;
  SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;"
counts="SELECT prevod_outcome(telefon), count(*) FROM many GROUP BY 1 ORDER BY 1"
plan=$(q "$db" -c "$parallel EXPLAIN (COSTS OFF) $counts")
grep -q 'Workers Planned: [1-4]' <<<"$plan" || fail "no parallel plan: $plan"
grep -q 'Parallel Seq Scan' <<<"$plan" || fail "no parallel scan: $plan"
analyzed=$(q "$db" -c "$parallel EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) $counts")
grep -q 'Workers Launched: [1-4]' <<<"$analyzed" || fail "no worker launched: $analyzed"
expect "parallel counts" "$(q "$db" -c "SET max_parallel_workers_per_gather = 0; $counts")" \
  "$(q "$db" -c "$parallel $counts")"

if [[ $failures -ne 0 ]]; then
  echo "postgresql_test: $failures failures"
  tail -20 "$pg_dir/server.log"
  exit 1
fi
echo "postgresql_test: $rows rows agree with prevod, parallel plan"
