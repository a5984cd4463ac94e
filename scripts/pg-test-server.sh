#!/usr/bin/env bash
# Starts or stops the private PostgreSQL 15 server the tests run against.
# Usage: scripts/pg-test-server.sh start|stop <folder>
# The server's files and its unix socket live in a folder of their own under
# /tmp, made by "start" and removed by "stop": run by root, the server runs as
# the postgres user, who must reach that folder wherever the clone lies (root's
# home folder is closed to it), and a socket's path must stay short. <folder>
# holds only "server", naming that folder, and "connection", the settings the
# tests connect with (host=..., port=..., user=..., template=...). "start" also
# creates a template database (UTF-8, C collation, citext) from which each test
# copies its own database.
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

# The server folder a previous "start" named, if it is one this script makes.
started_server() {
  local server
  [ -f "$dir/server" ] || return 1
  server=$(cat "$dir/server")
  [[ $server =~ ^/tmp/velmarp-pg\.[A-Za-z0-9]+$ ]] || return 1
  echo "$server"
}

stop() {
  local server
  if server=$(started_server); then
    if [ -f "$server/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$server/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$server"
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
  server=$(mktemp -d /tmp/velmarp-pg.XXXXXXXX)
  echo "$server" >"$dir/server"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$server"; fi
  as_owner "$bin/initdb" -D "$server/data" -U "$user" --auth=trust -E UTF8 --locale=C >"$server/initdb.log" 2>&1 ||
    { cat "$server/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$server/data" -l "$server/server.log" -w -t 60 \
    -o "-k $server -p $port -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$server/server.log" >&2; exit 1; }
  as_owner "$bin/psql" -h "$server" -p "$port" -U "$user" -d postgres -v ON_ERROR_STOP=1 -q \
    -c "CREATE DATABASE $template ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" >/dev/null
  as_owner "$bin/psql" -h "$server" -p "$port" -U "$user" -d "$template" -v ON_ERROR_STOP=1 -q \
    -c "CREATE EXTENSION citext" >/dev/null
  printf 'host=%s\nport=%s\nuser=%s\ntemplate=%s\n' "$server" "$port" "$user" "$template" >"$dir/connection.tmp"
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
