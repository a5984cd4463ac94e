#!/usr/bin/env bash
# Starts or stops the private PostgreSQL 15 server the tests run against.
# Usage: scripts/pg-test-server.sh start|stop <folder>
# The server listens only on a unix socket inside <folder>; "start" writes the
# connection settings to <folder>/connection (host=..., port=..., user=...,
# template=...) and creates a template database (UTF-8, C collation, citext)
# from which each test copies its own database.
set -euo pipefail

action=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
bin=${VELMARP_PG_BIN:-/usr/lib/postgresql/15/bin}
port=5432
user=velmarp
template=velmarp_test_template

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  if [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL server binaries not found in $bin (install the postgresql package)" >&2
    exit 1
  fi
  stop
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  as_owner "$bin/initdb" -D "$dir/data" -U "$user" --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -p $port -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bin/psql" -h "$dir" -p "$port" -U "$user" -d postgres -v ON_ERROR_STOP=1 -q \
    -c "CREATE DATABASE $template ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" >/dev/null
  as_owner "$bin/psql" -h "$dir" -p "$port" -U "$user" -d "$template" -v ON_ERROR_STOP=1 -q \
    -c "CREATE EXTENSION citext" >/dev/null
  printf 'host=%s\nport=%s\nuser=%s\ntemplate=%s\n' "$dir" "$port" "$user" "$template" >"$dir/connection.tmp"
  mv "$dir/connection.tmp" "$dir/connection"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop <folder>" >&2
  exit 2
  ;;
esac
