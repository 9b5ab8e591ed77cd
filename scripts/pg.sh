#!/usr/bin/env bash
# Throwaway PostgreSQL cluster for the tests: source this file, then pg_start / pg_stop.
# Listens on 127.0.0.1 only, at a non-default port, data in a temporary folder.

PG_PORT="${PG_PORT:-54329}"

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

pg_start() {
  local bin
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
  pg_as_owner "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/data/server.log" -w \
    -o "-h 127.0.0.1 -p $PG_PORT -k $PG_DIR" start >/dev/null || { cat "$PG_DIR/data/server.log" >&2; return 1; }
  export REVIZE_PG_HOST=127.0.0.1 REVIZE_PG_PORT="$PG_PORT" REVIZE_PG_USER="$PG_USER" REVIZE_PG_REQUIRED=1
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
