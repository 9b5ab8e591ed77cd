#!/usr/bin/env bash
# Throwaway PostgreSQL cluster for the tests: source this file, then pg_start / pg_stop.
# Listens on 127.0.0.1 only, data in a temporary folder, at PG_PORT when it is given and else at
# a port nothing listens on, so that several test runs on one machine each have a server.

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$d"
}

pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_listening() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# A port of the dynamic range that nothing on this machine listens on.
pg_free_port() {
  local port tries
  for tries in $(seq 100); do
    port=$((49152 + RANDOM % 16384))
    pg_listening "$port" || { echo "$port"; return 0; }
  done
  echo "No free port for PostgreSQL found" >&2
  return 1
}

# Starts the server at port $2; fails when it cannot, leaving server.log and start.log in $PG_DIR.
pg_serve() {
  local bin=$1 port=$2
  rm -f "$PG_DIR/data/server.log"
  pg_as_owner "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/data/server.log" -w \
    -o "-h 127.0.0.1 -p $port -k $PG_DIR" start >"$PG_DIR/start.log" 2>&1
}

pg_start() {
  local bin port tries
  bin=$(pg_bindir) || return 1
  PG_DIR=$(mktemp -d /tmp/revize-pg.XXXXXX)
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$PG_DIR"
    PG_USER=postgres
  else
    PG_USER=$(id -un)
  fi
  pg_as_owner "$bin/initdb" -D "$PG_DIR/data" -U "$PG_USER" -A trust -E UTF8 --locale=C.UTF-8 >"$PG_DIR.initdb.log" 2>&1 \
    || { cat "$PG_DIR.initdb.log" >&2; return 1; }
  # Another run may take the same free port at the same moment: the one that loses tries another.
  for tries in $(seq 10); do
    port="${PG_PORT:-}"
    [ -n "$port" ] || port=$(pg_free_port) || return 1
    pg_serve "$bin" "$port" && break
    if [ -n "${PG_PORT:-}" ] || [ "$tries" -eq 10 ] || ! grep -q "Address already in use" "$PG_DIR/data/server.log"; then
      cat "$PG_DIR/start.log" "$PG_DIR/data/server.log" >&2
      return 1
    fi
  done
  export REVIZE_PG_HOST=127.0.0.1 REVIZE_PG_PORT="$port" REVIZE_PG_USER="$PG_USER" REVIZE_PG_REQUIRED=1
  export PATH="$bin:$PATH"
}

pg_stop() {
  [ -n "${PG_DIR:-}" ] || return 0
  local bin
  bin=$(pg_bindir) || return 0
  pg_as_owner "$bin/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR" "$PG_DIR.initdb.log"
  PG_DIR=""
}
