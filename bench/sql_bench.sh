#!/usr/bin/env bash
# The SQL functions against what a database user writes without them, on the
# same table of telephone values (tests/sql/numbers.awk), in the same run:
#   PostgreSQL: prevod() against prevod_plpgsql(), a PL/pgSQL function over a
#     46-row mapping table and the 4 lengthening bands with regular
#     expressions for the notations; prevod() in a parallel scan with 4
#     workers against 1 worker; the backend's peak memory before and after
#     an UPDATE of every row.
#   SQLite: prevod() against the same in one pure-SQL expression (no regular
#     expressions in SQLite: substr, instr and GLOB).
# Both replacements must give the same value for every row (checked first).
# Times are the best of --rounds runs of SELECT sum(length(f(telefon))).
# Usage: bench/sql_bench.sh [--rows N] [--rounds R] [--build DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
rows=10000000 rounds=3 build=build/default
while [[ $# -gt 0 ]]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [--rows N] [--rounds R] [--build DIR]" >&2; exit 2 ;;
  esac
done
pg_module=$build/sql/postgresql/precislovanie.so
sqlite_module=$build/sql/sqlite/mod_precislovanie.so
prevod=$build/cli/prevod
for file in "$pg_module" "$sqlite_module" "$prevod"; do
  [[ -f $file ]] || { echo "sql_bench: $file is missing: build first (scripts/install-deps.sh sql)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/precislovanie-sqlbench.XXXXXX)
chmod 755 "$work"
source tests/sql/postgresql_server.sh
cleanup() { pg_server_stop; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

echo "sql_bench: $rows rows, best of $rounds rounds"
awk -v n="$rows" -f tests/sql/numbers.awk >"$work/values.txt"

# The mapping a user copies from the published table (prevod --table), as
# SQL rows: old prefix, new prefix; and the lengthening bands.
"$prevod" --table | awk -F, 'NR > 1 { printf "%s(%s, %s)", (NR > 2 ? ", " : ""), "'"'"'" $1 "'"'"'", "'"'"'" $3 "'"'"'" }' \
  >"$work/mapping.sql"
bands="('0814', 20000, 39999, '63'), ('0814', 400000, 499999, '6'),
       ('087', 30000, 39999, '73'), ('087', 400000, 499999, '7')"

best() { sort -n | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

# ---------------------------------------------------------------- PostgreSQL
pg_server_start "$(pg_config --bindir)" "$pg_module" "$build/sql/postgresql" "shared_buffers = 1GB" \
  "max_worker_processes = 8" "max_parallel_workers = 8" "work_mem = 64MB" "jit = off" >/dev/null
trap cleanup EXIT  # the server's start set its own
psql() { "$pg_psql" -X -q -A -t -v ON_ERROR_STOP=1 -d postgres "$@"; }
psql -c "CREATE EXTENSION precislovanie" \
  -c "CREATE TABLE old_prefixes(old_prefix text PRIMARY KEY, new_prefix text NOT NULL)" \
  -c "INSERT INTO old_prefixes VALUES $(cat "$work/mapping.sql")" \
  -c "CREATE TABLE bands(old_prefix text, above bigint, below bigint, lead_digits text)" \
  -c "INSERT INTO bands VALUES $bands"
psql <<'SQL'
-- What prevod() does, written without it: the notations of the table's
-- values ("P L", "P/L", "P-L", "(P) L", "PL", "+421 P L", "00421 P/L"), words
-- before the number ("Ján 0814 20001"), the longest old prefix where none is
-- separated, the bands, the numbers that read as today's mobile ones too
-- (left as given), the country code kept as written; the value as given
-- where it is no old number. Reads tables, hence STABLE.
CREATE FUNCTION prevod_plpgsql(v text) RETURNS text
LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
  m text[];
  s text[];
  intl boolean;
  pre text;
  loc text;
  newp text;
  lead text;
BEGIN
  m := regexp_match(v,
    '^((?:.*[^0-9 \t()/+-][ \t]+)?[ \t]*)(\+421 ?(?:\(0\) ?)?|00421 ?(?:\(0\) ?)?)?(.*?)([ \t]*)$');
  intl := m[2] IS NOT NULL;
  s := regexp_match(m[3], '^(?:\(([0-9]+)\) ?|([0-9]+)[ /-])([1-9][0-9]*(?: [0-9]+)*)$');
  IF s IS NOT NULL THEN
    pre := coalesce(s[1], s[2]);
    loc := replace(s[3], ' ', '');
    IF intl THEN
      IF pre LIKE '0%' THEN RETURN v; END IF;
      pre := '0' || pre;
    END IF;
    SELECT o.new_prefix INTO newp FROM old_prefixes o WHERE o.old_prefix = pre;
  ELSIF m[3] ~ '^[0-9]+$' THEN
    loc := CASE WHEN intl THEN '0' || m[3] ELSE m[3] END;
    SELECT o.old_prefix, o.new_prefix INTO pre, newp FROM old_prefixes o
      WHERE loc LIKE o.old_prefix || '%' ORDER BY length(o.old_prefix) DESC LIMIT 1;
    loc := substr(loc, length(pre) + 1);
    IF pre IN ('091', '095') AND length(loc) = 7 THEN RETURN v; END IF;
  ELSE
    RETURN v;
  END IF;
  IF newp IS NULL OR loc !~ '^[1-9]' OR length(pre) + length(loc) > 10 THEN RETURN v; END IF;
  IF pre IN ('0941', '0942', '0943', '0944') AND length(loc) = 6 THEN RETURN v; END IF;
  SELECT b.lead_digits INTO lead FROM bands b
    WHERE b.old_prefix = pre AND loc::bigint > b.above AND loc::bigint < b.below;
  loc := coalesce(lead, '') || loc;
  RETURN m[1] || CASE WHEN m[2] LIKE '+%' THEN '+421 ' || substr(newp, 2) || ' ' || loc
                      WHEN intl THEN '00421 ' || substr(newp, 2) || ' ' || loc
                      ELSE newp || ' ' || loc END || m[4];
END
$$;
CREATE UNLOGGED TABLE many(id bigint GENERATED ALWAYS AS IDENTITY, telefon text);
SQL
psql -c "COPY many(telefon) FROM STDIN" <"$work/values.txt"
psql -c "VACUUM ANALYZE many"
differ=$(psql -c "SET max_parallel_workers_per_gather = 8;
  SELECT count(*) FROM many WHERE prevod(telefon) IS DISTINCT FROM prevod_plpgsql(telefon)")
converted=$(psql -c "SELECT count(*) FROM many WHERE prevod(telefon) <> telefon")
[[ $differ == 0 ]] || { echo "sql_bench: prevod and prevod_plpgsql differ on $differ rows" >&2; exit 1; }
echo "PostgreSQL: prevod() and prevod_plpgsql() agree on all $rows rows ($converted converted)"

# Seconds of one query under SETTINGS: the server's own execution time.
pg_time() { # SETTINGS FUNCTION
  psql -c "$1 EXPLAIN (ANALYZE, TIMING OFF, FORMAT JSON) SELECT sum(length($2(telefon))) FROM many" |
    awk -F': ' '/"Execution Time"/ { gsub(/[^0-9.]/, "", $2); printf "%.3f\n", $2 / 1000 }'
}
serial="SET max_parallel_workers_per_gather = 0;"
workers() { echo "SET max_parallel_workers_per_gather = $1; SET parallel_leader_participation = off;
  SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;"; }
declare -A pg
for ((round = 0; round < rounds; round++)); do
  pg[c]+="$(pg_time "$serial" prevod) "
  pg[sql]+="$(pg_time "$serial" prevod_plpgsql) "
  pg[w1]+="$(pg_time "$(workers 1)" prevod) "
  pg[w4]+="$(pg_time "$(workers 4)" prevod) "
  # The floor: a built-in function of the same text in the same statement.
  pg[lower]+="$(pg_time "$serial" lower) "
done
for key in c sql w1 w4 lower; do pg[$key]=$(tr ' ' '\n' <<<"${pg[$key]}" | grep . | best); done
printf '%-34s %9s %14s\n' "PostgreSQL, $rows rows" seconds rows/s
printf '%-34s %9s %14.0f\n' "prevod() (one process)" "${pg[c]}" "$(ratio "$rows" "${pg[c]}")"
printf '%-34s %9s %14.0f\n' "prevod_plpgsql() (one process)" "${pg[sql]}" "$(ratio "$rows" "${pg[sql]}")"
printf '%-34s %9s %14.0f\n' "prevod(), 1 parallel worker" "${pg[w1]}" "$(ratio "$rows" "${pg[w1]}")"
printf '%-34s %9s %14.0f\n' "prevod(), 4 parallel workers" "${pg[w4]}" "$(ratio "$rows" "${pg[w4]}")"
printf '%-34s %9s %14.0f\n' "lower() (one process)" "${pg[lower]}" "$(ratio "$rows" "${pg[lower]}")"
echo "prevod() / prevod_plpgsql(): $(ratio "${pg[sql]}" "${pg[c]}")x; 4 workers / 1 worker: $(ratio "${pg[w1]}" "${pg[w4]}")x"
echo "prevod() against lower(): $(ratio "${pg[c]}" "${pg[lower]}")x"

# The backend's own memory (RssAnon: not the shared buffers it touches)
# after a small query and after one UPDATE of every row.
memory=$(psql <<'SQL'
SELECT pg_backend_pid() AS pid \gset
\setenv BACKEND :pid
SELECT prevod(telefon) FROM many LIMIT 10 \g /dev/null
\! grep RssAnon /proc/$BACKEND/status | tr -s ' ' | cut -d' ' -f2
UPDATE many SET telefon = prevod(telefon);
\! grep RssAnon /proc/$BACKEND/status | tr -s ' ' | cut -d' ' -f2
SQL
)
echo "backend memory (RssAnon): $(head -1 <<<"$memory") kB before, $(tail -1 <<<"$memory") kB after an UPDATE of $rows rows"
pg_server_stop

# -------------------------------------------------------------------- SQLite
db=$work/values.db
sqlite3 "$db" <<SQL
CREATE TABLE many(telefon TEXT);
.mode tabs
.import $work/values.txt many
CREATE TABLE old_prefixes(old_prefix TEXT PRIMARY KEY, new_prefix TEXT NOT NULL) WITHOUT ROWID;
INSERT INTO old_prefixes VALUES $(cat "$work/mapping.sql");
CREATE TABLE bands(old_prefix TEXT, above INTEGER, below INTEGER, lead_digits TEXT);
INSERT INTO bands VALUES $bands;
SQL
# The same in one expression over telefon: a word before the number and the
# country code taken off, the prefix split at its separator or found as the
# longest old prefix, the band's lead digits, the numbers that read as
# today's mobile ones too left alone, the number written back with the
# country code as written; telefon itself where any step fails.
read -r -d '' sqlite_expression <<'SQL' || true
coalesce((
  WITH w(word, t) AS (
    SELECT CASE WHEN telefon GLOB '[^0-9(+ ]* [0-9(+]*'
                THEN substr(telefon, 1, instr(telefon, ' ')) ELSE '' END,
           CASE WHEN telefon GLOB '[^0-9(+ ]* [0-9(+]*'
                THEN substr(telefon, instr(telefon, ' ') + 1) ELSE telefon END),
  a(word, cc, intl, body) AS (
    SELECT word, CASE WHEN t GLOB '+421 *' THEN '+421' WHEN t GLOB '00421 *' THEN '00421' ELSE '' END,
           CASE WHEN t GLOB '+421 *' OR t GLOB '00421 *' THEN 1 ELSE 0 END,
           CASE WHEN t GLOB '+421 *' THEN substr(t, 6)
                WHEN t GLOB '00421 *' THEN substr(t, 7) ELSE t END FROM w),
  b(intl, pre, loc) AS (
    SELECT intl,
      CASE WHEN body GLOB '(*) *' THEN substr(body, 2, instr(body, ')') - 2)
           WHEN instr(body, '/') THEN substr(body, 1, instr(body, '/') - 1)
           WHEN instr(body, '-') THEN substr(body, 1, instr(body, '-') - 1)
           WHEN instr(body, ' ') THEN substr(body, 1, instr(body, ' ') - 1)
           ELSE (SELECT substr(o.old_prefix, 1 + intl) FROM old_prefixes o
                 WHERE CASE WHEN intl THEN '0' ELSE '' END || body GLOB o.old_prefix || '*'
                 ORDER BY length(o.old_prefix) DESC LIMIT 1) END,
      CASE WHEN body GLOB '(*) *' THEN substr(body, instr(body, ')') + 2)
           WHEN instr(body, '/') THEN substr(body, instr(body, '/') + 1)
           WHEN instr(body, '-') THEN substr(body, instr(body, '-') + 1)
           WHEN instr(body, ' ') THEN substr(body, instr(body, ' ') + 1)
           ELSE NULL END
    FROM a),
  c(intl, pre, loc, separated) AS (
    SELECT b.intl, CASE WHEN b.intl THEN '0' || pre ELSE pre END,
           coalesce(loc, substr(a.body, length(pre) + 1)), loc IS NOT NULL
    FROM b, a
    WHERE pre <> '' AND pre NOT GLOB '*[^0-9]*' AND (NOT b.intl OR pre NOT GLOB '0*'))
  SELECT a.word || CASE WHEN c.intl THEN a.cc || ' ' || substr(o.new_prefix, 2) || ' '
                       ELSE o.new_prefix || ' ' END ||
         coalesce((SELECT lead_digits FROM bands d WHERE d.old_prefix = c.pre
                   AND CAST(loc AS INTEGER) > d.above AND CAST(loc AS INTEGER) < d.below), '') ||
         loc
  FROM c JOIN old_prefixes o ON o.old_prefix = c.pre, a
  WHERE loc GLOB '[1-9]*' AND loc NOT GLOB '*[^0-9]*' AND length(c.pre) + length(loc) <= 10
    AND NOT (c.pre IN ('0941', '0942', '0943', '0944') AND length(loc) = 6)
    AND NOT (NOT c.separated AND c.pre IN ('091', '095') AND length(loc) = 7)
), telefon)
SQL
sqlite() { sqlite3 -batch "$db" -cmd ".load $sqlite_module" "$@"; }
differ=$(sqlite "SELECT count(*) FROM many WHERE prevod(telefon) IS NOT ($sqlite_expression)")
[[ $differ == 0 ]] || { echo "sql_bench: prevod and the SQL expression differ on $differ rows" >&2; exit 1; }
echo "SQLite: prevod() and the pure-SQL expression agree on all $rows rows"
sqlite_time() { # EXPRESSION
  local start end
  start=$(date +%s.%N)
  sqlite "SELECT sum(length($1)) FROM many" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
lite_c= lite_sql= lite_lower=
for ((round = 0; round < rounds; round++)); do
  lite_c+="$(sqlite_time "prevod(telefon)") "
  lite_sql+="$(sqlite_time "$sqlite_expression") "
  lite_lower+="$(sqlite_time "lower(telefon)") "
done
lite_scan=$(sqlite_time "telefon")
lite_c=$(tr ' ' '\n' <<<"$lite_c" | grep . | best)
lite_sql=$(tr ' ' '\n' <<<"$lite_sql" | grep . | best)
lite_lower=$(tr ' ' '\n' <<<"$lite_lower" | grep . | best)
printf '%-34s %9s %14s\n' "SQLite, $rows rows" seconds rows/s
printf '%-34s %9s %14.0f\n' "prevod()" "$lite_c" "$(ratio "$rows" "$lite_c")"
printf '%-34s %9s %14.0f\n' "pure-SQL expression" "$lite_sql" "$(ratio "$rows" "$lite_sql")"
printf '%-34s %9s\n' "the scan alone (length(telefon))" "$lite_scan"
printf '%-34s %9s %14.0f\n' "lower()" "$lite_lower" "$(ratio "$rows" "$lite_lower")"
echo "prevod() / pure SQL: $(ratio "$lite_sql" "$lite_c")x"
echo "prevod() against lower(): $(ratio "$lite_c" "$lite_lower")x"
