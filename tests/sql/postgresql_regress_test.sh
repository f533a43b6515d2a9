#!/usr/bin/env bash
# PostgreSQL's own regression tests of the extension (tests/sql/regress:
# sql/NAME.sql run by psql, its output compared with expected/NAME.out), run
# by pg_regress against a server this test starts (postgresql_server.sh).
# Usage: postgresql_regress_test.sh PG_BINDIR MODULE EXTENSION_DIR PG_REGRESS
set -uo pipefail
bindir=$1 module=$2 extension=$3 pg_regress=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[[ -x $pg_regress ]] || { echo "no pg_regress at $pg_regress (postgresql-server-dev)"; exit 1; }

# shellcheck source=postgresql_server.sh
source "$here/postgresql_server.sh"
pg_server_start "$bindir" "$module" "$extension" || { echo "FAIL: the server did not start"; exit 1; }
out=$pg_dir/regress
mkdir -p "$out" || exit 1

tests=()
for file in "$here"/regress/sql/*.sql; do
  name=${file##*/}
  tests+=("${name%.sql}")
done
# The expected output was written in the C locale and UTF-8.
if ! LC_ALL=C PGCLIENTENCODING=UTF8 "$pg_regress" --bindir="$(dirname "$pg_psql")" --host="$pg_dir" \
    --user=postgres --inputdir="$here/regress" --outputdir="$out" --dbname=contrib_regression \
    "${tests[@]}"; then
  cat "$out/regression.diffs" 2>/dev/null
  [[ -n ${PRECISLOVANIE_REGRESS_KEEP:-} ]] && cp -r "$out" "$PRECISLOVANIE_REGRESS_KEEP"
  exit 1
fi
