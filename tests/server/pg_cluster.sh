#!/usr/bin/env bash
# A PostgreSQL server of the tests' own: `pg_cluster.sh start DIR` creates a cluster in DIR (initdb),
# starts it listening only on a Unix socket in DIR/sock and writes the base connection URL to DIR/url;
# `pg_cluster.sh stop DIR` stops it and removes DIR. PostgreSQL refuses to run as root, so as root the
# cluster runs as the `postgres` user (or `nobody`). Without PostgreSQL's binaries it writes no URL and
# the tests that need it skip, except under CI=true, where it fails. PG_CLUSTER_FSYNC=on keeps
# PostgreSQL's own flushes to disk (the benchmark wants them; the tests do not need them);
# PG_CLUSTER_OPTIONS adds server settings ("-c name=value ...").
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}

bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then bindir=$candidate; fi
done

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id -u "$owner" >/dev/null 2>&1 || owner=nobody
  as_owner=(runuser -u "$owner" --)
fi

stop_cluster() {
  if [ -n "$bindir" ] && [ -f "$dir/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case $action in
  start)
    stop_cluster  # what a killed earlier run left behind
    if [ -z "$bindir" ]; then
      echo "PostgreSQL binaries (initdb, pg_ctl) not found: install postgresql" >&2
      if [ "${CI:-}" = "true" ]; then exit 1; fi
      exit 0
    fi
    mkdir -p "$dir/sock"
    if [ ${#as_owner[@]} -gt 0 ]; then chown -R "$owner" "$dir"; fi
    "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U hoglet --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    # No TCP at all (nothing to collide with other test runs); fsync off: these tests check what the
    # server does with the database's answers, not PostgreSQL's own crash safety.
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir/sock' -c fsync=${PG_CLUSTER_FSYNC:-off} -c max_connections=300 ${PG_CLUSTER_OPTIONS:-}" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql:///postgres?host=$dir/sock&user=hoglet" >"$dir/url"
    ;;
  stop)
    stop_cluster
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
