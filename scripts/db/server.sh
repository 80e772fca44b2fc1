#!/usr/bin/env bash
# A private MariaDB server for the demo and for tests. It never touches the machine's own server:
# its data folder, socket and pid file live in a folder of its own under /tmp, and it listens on a
# free loopback port only.
#
#   server.sh start STATE [PORT]   start (or restart on the data of) the server recorded in STATE;
#                                  STATE is a folder that receives server.env (PORT, SOCKET, DATADIR, PID)
#   server.sh stop STATE           stop it and remove its data folder
#   server.sh halt STATE           stop it but keep the data folder (a later start reuses data and port)
#   server.sh status STATE         exit 0 when it answers
#
# The server runs as root (as this project's machines do), with lower_case_table_names=1 and
# settings that favour speed over durability: it only ever holds demo and test data.
set -euo pipefail

cmd=${1:-}
state=${2:-}
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|stop|halt|status STATE [PORT]" >&2; exit 2; }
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

alive() {
  [ -n "${PID:-}" ] && kill -0 "$PID" 2>/dev/null
}

stop_server() {
  load_env
  if alive; then
    kill "$PID" 2>/dev/null || true
    for _ in $(seq 1 100); do alive || break; sleep 0.1; done
    if alive; then kill -9 "$PID" 2>/dev/null || true; sleep 0.2; fi
  fi
}

case "$cmd" in
start)
  load_env
  if alive; then
    echo "server.sh: already running on port $PORT"; exit 0
  fi
  want_port=${3:-$PORT}
  if [ -z "$BASE" ] || [ ! -d "$BASE/data/mysql" ]; then
    BASE=$(mktemp -d /tmp/ortelan-db.XXXXXX)
    mkdir -p "$BASE/data"
    mariadb-install-db --no-defaults --user=root --datadir="$BASE/data" \
      --auth-root-authentication-method=socket --skip-test-db \
      --lower-case-table-names=1 >"$BASE/install.log" 2>&1 \
      || { cat "$BASE/install.log" >&2; exit 1; }
  fi
  DATADIR="$BASE/data"
  SOCKET="$BASE/mysqld.sock"
  for attempt in 1 2 3 4 5; do
    PORT=${want_port:-$(free_port)}
    rm -f "$SOCKET" "$BASE/mysqld.pid"
    mariadbd --no-defaults --user=root --datadir="$DATADIR" --socket="$SOCKET" \
      --port="$PORT" --bind-address=127.0.0.1 --pid-file="$BASE/mysqld.pid" \
      --log-error="$BASE/error.log" --lower-case-table-names=1 \
      --character-set-server=cp1251 --collation-server=cp1251_general_ci \
      --innodb-buffer-pool-size=64M --innodb-log-file-size=32M \
      --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --skip-log-bin \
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
      cat >"$envfile" <<EOF
BASE=$BASE
DATADIR=$DATADIR
SOCKET=$SOCKET
PORT=$PORT
PID=$PID
EOF
      echo "server.sh: MariaDB on 127.0.0.1:$PORT, socket $SOCKET"
      exit 0
    fi
    kill "$PID" 2>/dev/null || true
    # The port was probably taken meanwhile; a fixed port given by the caller is not changed.
    if [ -n "${3:-}" ] && [ "$attempt" -ge 3 ]; then break; fi
    want_port=${3:-}
  done
  echo "server.sh: the server did not start; its log:" >&2
  tail -n 30 "$BASE/error.log" >&2 || true
  exit 1
  ;;
stop)
  stop_server
  load_env
  if [ -n "$BASE" ] && [[ "$BASE" == /tmp/ortelan-db.* ]]; then rm -rf "$BASE"; fi
  rm -f "$envfile"
  ;;
halt)
  stop_server
  ;;
status)
  load_env
  alive && mariadb-admin --no-defaults --socket="$SOCKET" --user=root ping >/dev/null 2>&1
  ;;
*)
  echo "usage: $0 start|stop|halt|status STATE [PORT]" >&2; exit 2
  ;;
esac
