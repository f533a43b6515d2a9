#!/usr/bin/env bash
# The SQL functions against what a database user writes without them, on the
# same table of telephone values (tests/sql/numbers.awk), in the same run:
#   in both engines, prevod() against a CASE over the 46 old prefixes with
#     the 4 lengthening bands, regular expressions for the national notations
#     and today's numbers that read as old ones too, as a DBA writes it by
#     hand; and against an anchor that reads every notation of the table:
#     in PostgreSQL prevod_plpgsql(), a PL/pgSQL function over a 46-row
#     mapping table, the 4 bands and today's plan with regular expressions;
#     in SQLite one pure-SQL expression over the same tables (substr, instr
#     and GLOB). Each timed as a scan (SELECT sum(length(f(telefon)))) and as
#     an UPDATE of every row of a fresh copy of the table.
#   prevod() against lower() in the same statement (the floor); in
#     PostgreSQL prevod() in a parallel scan with 4 workers against 1, and
#     the backend's memory before and after an UPDATE of every row.
# The anchors must give prevod()'s value on every row, the CASE on every row
# it is written for (one national number: "P L", "P/L", "P-L", "(P) L",
# "PL"); both are checked first.
# Times are the best of --rounds runs; the anchors, slow, run once, on the
# first --anchor-rows rows (all by default), prevod() beside them on the same
# rows.
# Usage: bench/sql_bench.sh [--rows N] [--anchor-rows M] [--rounds R] [--build DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
rows=10000000 anchor_rows= rounds=3 build=build/default
while [[ $# -gt 0 ]]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --anchor-rows) anchor_rows=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [--rows N] [--anchor-rows M] [--rounds R] [--build DIR]" >&2; exit 2 ;;
  esac
done
anchor_rows=${anchor_rows:-$rows}
((anchor_rows <= rows)) || { echo "sql_bench: --anchor-rows must be at most --rows" >&2; exit 2; }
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

echo "sql_bench: $rows rows (the anchors: $anchor_rows), best of $rounds rounds"
awk -v n="$rows" -f tests/sql/numbers.awk >"$work/values.txt"

# The mapping a user copies from the published table (prevod --table), as
# SQL rows: old prefix, new prefix; and the lengthening bands.
"$prevod" --table | awk -F, 'NR > 1 { printf "%s(%s, %s)", (NR > 2 ? ", " : ""), "'"'"'" $1 "'"'"'", "'"'"'" $3 "'"'"'" }' \
  >"$work/mapping.sql"
bands="('0814', 20000, 39999, '63'), ('0814', 400000, 499999, '6'),
       ('087', 30000, 39999, '73'), ('087', 400000, 499999, '7')"
# Today's plan (renumbering/tables.cpp), against which a number that reads as
# old may be one of today's too, and is then ambiguous and left as written:
# each range's leading digits (as a regular expression and a GLOB pattern
# alike), the length of its prefix and of its numbers.
todays=$(sed -n 's/.*\.Lead = "\([^"]*\)", \.PrefixLength = \([0-9]*\), \.NationalLength = \([0-9]*\).*/('"'"'\1'"'"', \2, \3)/p' \
  renumbering/tables.cpp | paste -sd,)
[[ $(grep -o "(" <<<"$todays" | wc -l) == 22 ]] || { echo "sql_bench: today's plan not found in renumbering/tables.cpp" >&2; exit 2; }

# The CASE a DBA writes from the published table: values that are no one
# national number, and today's numbers that read as old ones too (10 digits
# with today's prefix of 4 written whole or separated: "0874123456", "0862
# 123456"), as they are; then the bands; then each old prefix, the longest
# first, with the new one before the local number. One expression over
# telefon; engine pg (~) or sqlite (the shell's REGEXP; it has no "-" but
# first in a bracket). A regular expression for each of the 46 prefixes
# would be the obvious CASE, but PostgreSQL keeps 32 compiled, and it then
# compiles one for almost every test: the prefixes are LIKE tests.
read -r -d '' case_awk <<'AWK' || true
# prevod --table's CSV to a CASE expression over telefon. engine=pg|sqlite
BEGIN { FS = "," }
NR > 1 { n++; old[n] = $1; new[n] = $3 }
END {
  today = "0(819|8[5-9][0-9]|91[0-24-9]|94[03-57-9]|95[0-9]|96[0-9])"
  match_ = engine == "pg" ? "~" : "REGEXP"
  print "CASE"
  printf "  WHEN NOT telefon %s '^(\\(0[0-9]+\\) |0[0-9]+[- /]?)[1-9][0-9]+$' THEN telefon\n", match_
  printf "  WHEN telefon %s '^(%s[- /]?|\\(%s\\) )[0-9]{6}$' THEN telefon\n", match_, today, today
  band("0814", 5, 20001, 39998, "037 63")
  band("0814", 6, 400001, 499998, "037 6")
  band("087", 5, 30001, 39998, "037 73")
  band("087", 6, 400001, 499998, "037 7")
  for (len = 4; len >= 2; len--)
    for (i = 1; i <= n; i++)
      if (length(old[i]) == len)
        printf "  WHEN ltrim(telefon, '(') LIKE '%s%%' AND length(%s) BETWEEN 5 AND %d THEN '%s ' || %s\n",
               old[i], local(old[i]), 10 - len, new[i], local(old[i])
  print "  ELSE telefon END"
}
function local(p) { return "ltrim(substr(ltrim(telefon, '('), " length(p) + 1 "), ') /-')" }
function band(p, digits, low, high, lead) {
  printf "  WHEN ltrim(telefon, '(') LIKE '%s%%' AND length(%s) = %d AND CAST(%s AS bigint) BETWEEN %d AND %d THEN '%s' || %s\n",
         p, local(p), digits, local(p), low, high, lead, local(p)
}
AWK
case_expression() { "$prevod" --table | awk -v engine="$1" "$case_awk"; }
# The rows the CASE is written for.
case_rows="telefon ~ '^(\(0[0-9]+\) |0[0-9]+[- /]?)[1-9][0-9]+\$'"

best() { sort -n | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
rate() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", a / b }'; }
rounds_of() { # COMMAND...: the best of --rounds runs of the command, which prints seconds
  local round times=
  for ((round = 0; round < rounds; round++)); do times+="$("$@") "; done
  tr ' ' '\n' <<<"$times" | grep . | best
}

# ---------------------------------------------------------------- PostgreSQL
pg_server_start "$(pg_config --bindir)" "$pg_module" "$build/sql/postgresql" "shared_buffers = 1GB" \
  "max_worker_processes = 8" "max_parallel_workers = 8" "work_mem = 64MB" "jit = off" >/dev/null
trap cleanup EXIT  # the server's start set its own
psql() { "$pg_psql" -X -q -A -t -v ON_ERROR_STOP=1 -d postgres "$@"; }
psql -c "CREATE EXTENSION precislovanie" \
  -c "CREATE TABLE old_prefixes(old_prefix text PRIMARY KEY, new_prefix text NOT NULL)" \
  -c "INSERT INTO old_prefixes VALUES $(cat "$work/mapping.sql")" \
  -c "CREATE TABLE bands(old_prefix text, above bigint, below bigint, lead_digits text)" \
  -c "INSERT INTO bands VALUES $bands" \
  -c "CREATE TABLE todays_ranges(lead text, prefix_length int, national_length int)" \
  -c "INSERT INTO todays_ranges VALUES $todays"
psql <<'SQL'
-- What prevod() does, written without it: the notations of the table's
-- values ("P L", "P/L", "P-L", "(P) L", "PL", "+421 P L", "00421 P/L"), words
-- before the number ("Ján 0814 20001"), the longest old prefix where none is
-- separated, the bands, the numbers that read as numbers of today's plan too
-- (ambiguous: left as given), the country code kept as written; the value as given
-- where it is no old number. Reads tables, hence STABLE.
CREATE FUNCTION prevod_plpgsql(v text) RETURNS text
LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
  m text[];
  s text[];
  intl boolean;
  separated boolean;
  pre text;
  loc text;
  newp text;
  lead text;
BEGIN
  m := regexp_match(v,
    '^((?:.*[^0-9 \t()/+-][ \t]+)?[ \t]*)(\+421 ?(?:\(0\) ?)?|00421 ?(?:\(0\) ?)?)?(.*?)([ \t]*)$');
  intl := m[2] IS NOT NULL;
  s := regexp_match(m[3], '^(?:\(([0-9]+)\) ?|([0-9]+)[ /-])([1-9][0-9]*(?: [0-9]+)*)$');
  separated := s IS NOT NULL;
  IF separated THEN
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
  ELSE
    RETURN v;
  END IF;
  IF newp IS NULL OR loc !~ '^[1-9]' OR length(pre) + length(loc) > 10 THEN RETURN v; END IF;
  -- A number of today's plan as well (written whole, or with today's
  -- prefix separated) is ambiguous: left as written.
  IF EXISTS (SELECT FROM todays_ranges t WHERE length(pre || loc) = t.national_length
             AND pre || loc ~ ('^' || t.lead) AND (NOT separated OR t.prefix_length = length(pre)))
  THEN
    RETURN v;
  END IF;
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
few=many
if ((anchor_rows < rows)); then
  few=few
  psql -c "CREATE UNLOGGED TABLE few AS SELECT id, telefon FROM many WHERE id <= $anchor_rows"
fi
psql -c "VACUUM (FREEZE, ANALYZE)"
pg_case=$(case_expression pg)
converted=$(psql -c "SELECT count(*) FROM many WHERE prevod(telefon) <> telefon")
differ=$(psql -c "SET max_parallel_workers_per_gather = 8;
  SELECT count(*) FROM $few WHERE prevod(telefon) IS DISTINCT FROM prevod_plpgsql(telefon)")
check=$(psql -c "SET max_parallel_workers_per_gather = 8;
  SELECT count(*) FILTER (WHERE $case_rows),
         count(*) FILTER (WHERE $case_rows AND prevod(telefon) IS DISTINCT FROM ($pg_case))
  FROM many")
IFS='|' read -r case_applies case_differ <<<"$check"
[[ $differ == 0 ]] || { echo "sql_bench: prevod and prevod_plpgsql differ on $differ rows" >&2; exit 1; }
[[ $case_differ == 0 ]] || { echo "sql_bench: prevod and the CASE differ on $case_differ rows" >&2; exit 1; }
echo "PostgreSQL: $converted of $rows rows converted; prevod() and the CASE agree on all $case_applies rows it is written for, prevod() and prevod_plpgsql() on all $anchor_rows"

# Seconds of one query under SETTINGS: the server's own execution time.
execution_time() { awk -F': ' '/"Execution Time"/ { gsub(/[^0-9.]/, "", $2); printf "%.3f\n", $2 / 1000 }'; }
pg_time() { # SETTINGS EXPRESSION TABLE
  psql -c "$1 EXPLAIN (ANALYZE, TIMING OFF, FORMAT JSON) SELECT sum(length($2)) FROM $3" | execution_time
}
# Seconds of an UPDATE of every row of a fresh copy of TABLE.
pg_update() { # EXPRESSION TABLE
  psql -c "SET client_min_messages = warning; DROP TABLE IF EXISTS target" -c "CREATE UNLOGGED TABLE target AS SELECT telefon FROM $2" \
    -c "VACUUM (FREEZE, ANALYZE) target" \
    -c "SET max_parallel_workers_per_gather = 0; EXPLAIN (ANALYZE, TIMING OFF, FORMAT JSON) UPDATE target SET telefon = $1" |
    execution_time
  psql -c "DROP TABLE target"
}
serial="SET max_parallel_workers_per_gather = 0;"
workers() { echo "SET max_parallel_workers_per_gather = $1; SET parallel_leader_participation = off;
  SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;"; }
declare -A pg
pg[c]=$(rounds_of pg_time "$serial" "prevod(telefon)" many)
# The floor: a built-in function of the same text in the same statement.
pg[lower]=$(rounds_of pg_time "$serial" "lower(telefon)" many)
pg[scan]=$(rounds_of pg_time "$serial" "telefon" many)
pg[w1]=$(rounds_of pg_time "$(workers 1)" "prevod(telefon)" many)
pg[w4]=$(rounds_of pg_time "$(workers 4)" "prevod(telefon)" many)
pg[case]=$(rounds_of pg_time "$serial" "$pg_case" many)
pg[update_c]=$(rounds_of pg_update "prevod(telefon)" many)
pg[update_case]=$(rounds_of pg_update "$pg_case" many)
pg[few_c]=${pg[c]} pg[update_few_c]=${pg[update_c]}
if [[ $few != many ]]; then
  pg[few_c]=$(rounds_of pg_time "$serial" "prevod(telefon)" few)
  pg[update_few_c]=$(rounds_of pg_update "prevod(telefon)" few)
fi
pg[sql]=$(pg_time "$serial" "prevod_plpgsql(telefon)" "$few")
pg[update_sql]=$(pg_update "prevod_plpgsql(telefon)" "$few")
printf '%-38s %9s %12s\n' "PostgreSQL, $rows rows, one process" seconds rows/s
printf '%-38s %9s %12s\n' "prevod()" "${pg[c]}" "$(rate "$rows" "${pg[c]}")"
printf '%-38s %9s %12s\n' "lower()" "${pg[lower]}" "$(rate "$rows" "${pg[lower]}")"
printf '%-38s %9s\n' "the scan alone (length(telefon))" "${pg[scan]}"
printf '%-38s %9s %12s\n' "prevod(), 1 parallel worker" "${pg[w1]}" "$(rate "$rows" "${pg[w1]}")"
printf '%-38s %9s %12s\n' "prevod(), 4 parallel workers" "${pg[w4]}" "$(rate "$rows" "${pg[w4]}")"
echo "prevod() against lower(): $(ratio "${pg[c]}" "${pg[lower]}")x; 4 workers / 1 worker: $(ratio "${pg[w1]}" "${pg[w4]}")x"
peers() { # ENGINE ROWS LABEL:KEY...: scan and UPDATE of each
  local -n times=$1
  local count=$2 peer engine=PostgreSQL
  [[ $1 == pg ]] || engine=SQLite
  shift 2
  printf '%-38s %9s %12s %9s %12s\n' "$engine, $count rows, one process" scan rows/s UPDATE rows/s
  for peer in "$@"; do
    local key=${peer##*:}
    printf '%-38s %9s %12s %9s %12s\n' "${peer%:*}" "${times[$key]}" "$(rate "$count" "${times[$key]}")" \
      "${times[update_$key]}" "$(rate "$count" "${times[update_$key]}")"
  done
}
peers pg "$rows" "prevod():c" "CASE over the 46 prefixes:case"
echo "prevod() / CASE: scan $(ratio "${pg[case]}" "${pg[c]}")x, UPDATE $(ratio "${pg[update_case]}" "${pg[update_c]}")x"
peers pg "$anchor_rows" "prevod():few_c" "prevod_plpgsql() (one round):sql"
echo "prevod() / prevod_plpgsql(): scan $(ratio "${pg[sql]}" "${pg[few_c]}")x, UPDATE $(ratio "${pg[update_sql]}" "${pg[update_few_c]}")x"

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
CREATE TABLE few AS SELECT telefon FROM many WHERE rowid <= $anchor_rows;
CREATE TABLE old_prefixes(old_prefix TEXT PRIMARY KEY, new_prefix TEXT NOT NULL) WITHOUT ROWID;
INSERT INTO old_prefixes VALUES $(cat "$work/mapping.sql");
CREATE TABLE bands(old_prefix TEXT, above INTEGER, below INTEGER, lead_digits TEXT);
INSERT INTO bands VALUES $bands;
CREATE TABLE todays_ranges(lead TEXT, prefix_length INTEGER, national_length INTEGER);
INSERT INTO todays_ranges VALUES $todays;
SQL
# The same in one expression over telefon: a word before the number and the
# country code taken off, the prefix split at its separator or found as the
# longest old prefix, the band's lead digits, the numbers that read as
# numbers of today's plan too (ambiguous) left alone, the number written
# back with the country code as written; telefon itself where any step fails.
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
    AND NOT EXISTS (SELECT 1 FROM todays_ranges t WHERE length(c.pre || loc) = t.national_length
                    AND c.pre || loc GLOB t.lead || '*'
                    AND (NOT c.separated OR t.prefix_length = length(c.pre)))
), telefon)
SQL
lite_case=$(case_expression sqlite)
lite_rows=${case_rows/ ~ / REGEXP }
sqlite() { sqlite3 -batch "$db" -cmd ".load $sqlite_module" "$@"; }
differ=$(sqlite "SELECT count(*) FROM few WHERE prevod(telefon) IS NOT ($sqlite_expression)")
check=$(sqlite "SELECT count(*) FILTER (WHERE $lite_rows),
                       count(*) FILTER (WHERE $lite_rows AND prevod(telefon) IS NOT ($lite_case))
                FROM many")
IFS='|' read -r case_applies case_differ <<<"$check"
[[ $differ == 0 ]] || { echo "sql_bench: prevod and the SQL expression differ on $differ rows" >&2; exit 1; }
[[ $case_differ == 0 ]] || { echo "sql_bench: prevod and the CASE differ on $case_differ rows" >&2; exit 1; }
echo "SQLite: prevod() and the CASE agree on all $case_applies rows it is written for, prevod() and the pure-SQL expression on all $anchor_rows"
# Seconds of the whole sqlite3 run.
timed() { # COMMAND...
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
sqlite_time() { timed sqlite "SELECT sum(length($1)) FROM $2"; } # EXPRESSION TABLE
sqlite_update() { # EXPRESSION TABLE: an UPDATE of every row of a fresh copy of TABLE
  sqlite "DROP TABLE IF EXISTS target; CREATE TABLE target AS SELECT telefon FROM $2"
  timed sqlite "UPDATE target SET telefon = $1"
  sqlite "DROP TABLE target; VACUUM"
}
declare -A lite
lite[c]=$(rounds_of sqlite_time "prevod(telefon)" many)
lite[lower]=$(rounds_of sqlite_time "lower(telefon)" many)
lite[scan]=$(rounds_of sqlite_time "telefon" many)
lite[case]=$(rounds_of sqlite_time "$lite_case" many)
lite[update_c]=$(rounds_of sqlite_update "prevod(telefon)" many)
lite[update_case]=$(rounds_of sqlite_update "$lite_case" many)
lite[few_c]=${lite[c]} lite[update_few_c]=${lite[update_c]}
if ((anchor_rows < rows)); then
  lite[few_c]=$(rounds_of sqlite_time "prevod(telefon)" few)
  lite[update_few_c]=$(rounds_of sqlite_update "prevod(telefon)" few)
fi
lite[sql]=$(sqlite_time "$sqlite_expression" few)
lite[update_sql]=$(sqlite_update "$sqlite_expression" few)
printf '%-38s %9s %12s\n' "SQLite, $rows rows" seconds rows/s
printf '%-38s %9s %12s\n' "prevod()" "${lite[c]}" "$(rate "$rows" "${lite[c]}")"
printf '%-38s %9s %12s\n' "lower()" "${lite[lower]}" "$(rate "$rows" "${lite[lower]}")"
printf '%-38s %9s\n' "the scan alone (length(telefon))" "${lite[scan]}"
echo "prevod() against lower(): $(ratio "${lite[c]}" "${lite[lower]}")x"
peers lite "$rows" "prevod():c" "CASE over the 46 prefixes:case"
echo "prevod() / CASE: scan $(ratio "${lite[case]}" "${lite[c]}")x, UPDATE $(ratio "${lite[update_case]}" "${lite[update_c]}")x"
peers lite "$anchor_rows" "prevod():few_c" "pure-SQL expression (one round):sql"
echo "prevod() / pure SQL: scan $(ratio "${lite[sql]}" "${lite[few_c]}")x, UPDATE $(ratio "${lite[update_sql]}" "${lite[update_few_c]}")x"
