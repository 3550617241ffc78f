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

# The cluster's own folder: DIR itself, or, when the cluster's owner cannot reach DIR (a build tree
# under a private folder such as one made by mktemp -d), a folder of its own under /tmp whose path
# DIR/where records.
cluster_dir() {
  if [ -f "$dir/where" ]; then cat "$dir/where"; else echo "$dir"; fi
}

stop_cluster() {
  local at
  at=$(cluster_dir 2>/dev/null || echo "$dir")
  if [ -n "$bindir" ] && [ -f "$at/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$at/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [ "$at" != "$dir" ]; then rm -rf "$at"; fi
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
    if [ ${#as_owner[@]} -gt 0 ]; then
      chown -R "$owner" "$dir"
      if ! "${as_owner[@]}" test -w "$dir/sock"; then
        at=$(mktemp -d /tmp/hoglet-pg-XXXXXX)
        mkdir -p "$at/sock"
        chown -R "$owner" "$at"
        echo "$at" >"$dir/where"
        rm -rf "$dir/sock"
        dir_for_cluster=$at
      fi
    fi
    at=${dir_for_cluster:-$dir}
    "${as_owner[@]}" "$bindir/initdb" -D "$at/data" -U hoglet --auth=trust -E UTF8 --no-locale >"$at/initdb.log" 2>&1 ||
      { cat "$at/initdb.log" >&2; exit 1; }
    # No TCP at all (nothing to collide with other test runs); fsync off: these tests check what the
    # server does with the database's answers, not PostgreSQL's own crash safety.
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$at/data" -l "$at/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$at/sock' -c fsync=${PG_CLUSTER_FSYNC:-off} -c max_connections=300 ${PG_CLUSTER_OPTIONS:-}" \
      start >/dev/null || { cat "$at/server.log" >&2; exit 1; }
    echo "postgresql:///postgres?host=$at/sock&user=hoglet" >"$dir/url"
    ;;
  stop)
    stop_cluster
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
