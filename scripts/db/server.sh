#!/usr/bin/env bash
# A private MariaDB server for the demo and for tests. It never touches the machine's own server: its
# socket, pid file and logs live in a folder of its own under /tmp (a socket's path must stay short), its
# data there too unless they are kept elsewhere, and it listens on a free loopback port only.
#
#   server.sh start STATE [PORT]             start (or restart on the data of) the server recorded in STATE;
#                                            STATE is a folder that receives server.env (PORT, SOCKET,
#                                            DATADIR, PID, BASE)
#   server.sh start --data DIR STATE [PORT]  the same with the data kept in DIR, which stop and a reboot
#                                            leave alone; data a server of STATE held under /tmp move to DIR
#   server.sh stop STATE                     stop it and remove its folder under /tmp (data kept in DIR stay)
#   server.sh halt STATE                     stop it but keep everything (a later start reuses data and port)
#   server.sh status STATE                   exit 0 when it answers
#
# The server runs as root (as this project's machines do), with lower_case_table_names=1. Data under /tmp
# are test data, and their server favours speed over durability; kept data get the server's safe defaults.
set -euo pipefail

usage() { echo "usage: $0 start [--data DIR] STATE [PORT] | stop|halt|status STATE" >&2; exit 2; }
cmd=${1:-}
[ -n "$cmd" ] || usage
shift
keep=""
if [ "$cmd" = start ] && [ "${1:-}" = --data ]; then
  [ -n "${2:-}" ] || usage
  mkdir -p "$2"
  keep=$(cd "$2" && pwd)
  shift 2
fi
state=${1:-}
port_arg=${2:-}
[ -n "$state" ] || usage
mkdir -p "$state"
state=$(cd "$state" && pwd)
envfile="$state/server.env"

port_taken() {
  if command -v ss >/dev/null 2>&1; then
    ss -Hltn "sport = :$1" 2>/dev/null | grep -q .
  else
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
  fi
}

free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 30000 ))
    if ! port_taken "$p"; then echo "$p"; return 0; fi
  done
  echo "server.sh: no free port" >&2; return 1
}

load_env() {
  PORT=""; SOCKET=""; DATADIR=""; PID=""; BASE=""
  # shellcheck disable=SC1090
  [ -f "$envfile" ] && . "$envfile"
  return 0
}

write_env() {
  cat >"$envfile" <<ENV
BASE=$BASE
DATADIR=$DATADIR
SOCKET=$SOCKET
PORT=$PORT
PID=$PID
ENV
}

# After a reboot the recorded number may belong to another process: only our server on our socket counts.
alive() {
  [ -n "${PID:-}" ] && [ -n "${SOCKET:-}" ] && kill -0 "$PID" 2>/dev/null || return 1
  [ -r "/proc/$PID/cmdline" ] || return 0
  tr '\0' '\n' <"/proc/$PID/cmdline" | grep -qxF -- "--socket=$SOCKET"
}

stop_server() {
  load_env
  if alive; then
    kill "$PID" 2>/dev/null || true
    for _ in $(seq 1 300); do alive || break; sleep 0.1; done
    if alive; then kill -9 "$PID" 2>/dev/null || true; sleep 0.2; fi
  fi
}

case "$cmd" in
start)
  load_env
  # Data under /tmp that a server of this state held before its data were kept move to the kept folder.
  move=0
  if [ -n "$keep" ] && [[ "$DATADIR" == /tmp/ortelan-db.*/data ]] && [ -d "$DATADIR/mysql" ] \
     && [ -z "$(ls -A "$keep")" ]; then
    move=1
  fi
  if alive; then
    if [ "$move" = 0 ]; then echo "server.sh: already running on port $PORT"; exit 0; fi
    stop_server
  fi
  want_port=${port_arg:-$PORT}
  if [ -n "$keep" ]; then
    if [ "$move" = 1 ]; then
      rmdir "$keep"
      mv "$DATADIR" "$keep"
      echo "server.sh: moved the data from $DATADIR to $keep"
    fi
    DATADIR=$keep
  elif [ -z "$DATADIR" ] || [ ! -d "$DATADIR/mysql" ]; then
    DATADIR=""
  fi
  if [ -z "$BASE" ] || [ ! -d "$BASE" ]; then BASE=$(mktemp -d /tmp/ortelan-db.XXXXXX); fi
  [ -n "$DATADIR" ] || DATADIR="$BASE/data"
  fast=()
  if [ "$DATADIR" = "$BASE/data" ]; then
    fast=(--innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0)
  fi
  if [ ! -d "$DATADIR/mysql" ]; then
    mkdir -p "$DATADIR"
    mariadb-install-db --no-defaults --user=root --datadir="$DATADIR" \
      --auth-root-authentication-method=socket --skip-test-db \
      --lower-case-table-names=1 >"$BASE/install.log" 2>&1 \
      || { cat "$BASE/install.log" >&2; exit 1; }
  fi
  SOCKET="$BASE/mysqld.sock"
  for attempt in 1 2 3 4 5; do
    PORT=${want_port:-$(free_port)}
    rm -f "$SOCKET" "$BASE/mysqld.pid"
    mariadbd --no-defaults --user=root --datadir="$DATADIR" --socket="$SOCKET" \
      --port="$PORT" --bind-address=127.0.0.1 --pid-file="$BASE/mysqld.pid" \
      --log-error="$BASE/error.log" --lower-case-table-names=1 \
      --character-set-server=cp1251 --collation-server=cp1251_general_ci \
      --innodb-buffer-pool-size=64M --innodb-log-file-size=32M "${fast[@]}" --skip-log-bin \
      --max-allowed-packet=64M --skip-name-resolve --max-connections=100 \
      >/dev/null 2>&1 &
    PID=$!
    for _ in $(seq 1 300); do
      if [ -S "$SOCKET" ] && mariadb-admin --no-defaults --socket="$SOCKET" --user=root ping >/dev/null 2>&1; then
        break
      fi
      kill -0 "$PID" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$PID" 2>/dev/null && [ -S "$SOCKET" ]; then
      write_env
      echo "server.sh: MariaDB on 127.0.0.1:$PORT, socket $SOCKET, data $DATADIR"
      exit 0
    fi
    kill "$PID" 2>/dev/null || true
    # The port was probably taken meanwhile; a fixed port given by the caller is not changed.
    if [ -n "$port_arg" ] && [ "$attempt" -ge 3 ]; then break; fi
    want_port=$port_arg
  done
  echo "server.sh: the server did not start; its log:" >&2
  tail -n 30 "$BASE/error.log" >&2 || true
  exit 1
  ;;
stop)
  stop_server
  load_env
  if [ -n "$BASE" ] && [[ "$BASE" == /tmp/ortelan-db.* ]]; then rm -rf "$BASE"; fi
  if [ -n "$DATADIR" ] && [ "$DATADIR" != "$BASE/data" ] && [ -d "$DATADIR/mysql" ]; then
    # Kept data: the next start finds them, and their port, again.
    BASE=""; SOCKET=""; PID=""
    write_env
  else
    rm -f "$envfile"
  fi
  ;;
halt)
  stop_server
  ;;
status)
  load_env
  alive && mariadb-admin --no-defaults --socket="$SOCKET" --user=root ping >/dev/null 2>&1
  ;;
*)
  usage
  ;;
esac
