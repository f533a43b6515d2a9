# Sourced: starts a PostgreSQL server of its own with the extension, for a
# test or the benchmark, and stops it when the shell exits, whatever the
# outcome.
#
# The server runs from a copy of this machine's PostgreSQL in a temporary
# folder: the server finds its share and library folders relative to its own
# program, so a copy of the programs, with links to every file of the
# installed share and lib folders beside the built extension's files,
# is an installation in which CREATE EXTENSION finds the extension, and
# nothing is installed on the machine (PostgreSQL 15 has no setting for where
# control files are read). The copy, the data folder and the Unix socket are
# in that folder; the server listens on no TCP port. PostgreSQL refuses to run
# as root: under root the folder is given to the unprivileged user nobody and
# the server runs as nobody.
#
# pg_server_start PG_BINDIR MODULE EXTENSION_DIR [SETTING=VALUE...], where
# EXTENSION_DIR holds precislovanie.control and the precislovanie--*.sql
# scripts,
# sets pg_dir, pg_psql (run as psql -h "$pg_dir" -U postgres) and PGHOST,
# PGUSER, and an exit trap (a caller with one of its own sets it again after,
# calling pg_server_stop); pg_server_stop stops it and removes the folder.

pg_server_start() {
  local bindir=$1 module=$2 extension=$3
  shift 3
  local settings=("$@")
  local pg_config_bin=$bindir/pg_config
  [[ -x $pg_config_bin ]] || pg_config_bin=$(command -v pg_config)
  local pkglibdir sharedir
  pkglibdir=$("$pg_config_bin" --pkglibdir) && sharedir=$("$pg_config_bin" --sharedir) || return 1
  pg_dir=$(mktemp -d /tmp/precislovanie-pg.XXXXXX) || return 1
  trap pg_server_stop EXIT
  # A signal ends the shell through its exit trap too.
  trap 'exit 1' INT TERM HUP
  pg_as=()
  if [[ $(id -u) -eq 0 ]]; then
    pg_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env --)
  fi

  local root=$pg_dir/installation
  mkdir -p "$root$bindir" "$root$pkglibdir" "$root$sharedir/extension" || return 1
  cp "$bindir/postgres" "$bindir/initdb" "$bindir/pg_ctl" "$root$bindir/" || return 1
  local file
  # The machine's own copy of this extension, where one is installed, is left
  # out: a link to it would be written through by the copies below.
  for file in "$pkglibdir"/* "$sharedir"/*; do
    [[ $file == "$sharedir/extension" || ${file##*/} == precislovanie* ]] && continue
    ln -s "$file" "$root${file%/*}/" || return 1
  done
  for file in "$sharedir"/extension/*; do
    [[ ${file##*/} == precislovanie* ]] && continue
    ln -s "$file" "$root$sharedir/extension/"
  done
  cp "$module" "$root$pkglibdir/" &&
    cp "$extension"/precislovanie.control "$extension"/precislovanie--*.sql \
      "$root$sharedir/extension/" || return 1
  [[ ${#pg_as[@]} -eq 0 ]] || chown -R nobody:nogroup "$pg_dir" || return 1

  pg_bindir=$root$bindir
  if ! "${pg_as[@]}" "$pg_bindir/initdb" -D "$pg_dir/data" -U postgres --auth=trust -E UTF8 \
      --locale=C >"$pg_dir/initdb.log" 2>&1; then
    cat "$pg_dir/initdb.log"
    return 1
  fi
  {
    echo "listen_addresses = ''"
    echo "unix_socket_directories = '$pg_dir'"
    echo "fsync = off"
    local setting
    for setting in "${settings[@]}"; do echo "$setting"; done
  } >>"$pg_dir/data/postgresql.conf"
  if ! "${pg_as[@]}" "$pg_bindir/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
      start >/dev/null; then
    cat "$pg_dir/server.log"
    return 1
  fi
  pg_psql=$bindir/psql
  export PGHOST=$pg_dir PGUSER=postgres
}

pg_server_stop() {
  [[ -n ${pg_dir:-} && -d $pg_dir ]] || return 0
  if [[ -f $pg_dir/data/postmaster.pid ]]; then
    "${pg_as[@]}" "$pg_bindir/pg_ctl" -D "$pg_dir/data" -m immediate -w stop >/dev/null 2>&1
  fi
  rm -rf "$pg_dir"
  pg_dir=
}
