#!/usr/bin/env bash
# The private demo database: starts a MariaDB of its own whose data stay in the state folder, loads the
# schema and the demo data into the database girm the first time, and writes the two files the program
# reads beside its executable:
#   main.ini    ConnectionType=Auto with the server's loopback address and port
#   secret.ini  the database user, its password and the digest key (mode 600: only you can read it)
#
#   demo.sh start BINDIR [STATE]          start the demo; what its users stored is there again
#   demo.sh stop [STATE]                  stop the server; the data stay in STATE/data
#   demo.sh reset [--yes] BINDIR [STATE]  delete everything stored in girm and load the demo data afresh
# STATE defaults to ~/.local/share/ortelan/demo-db. Stop, start and a reboot keep the data; only reset
# deletes them, after saying what it deletes (and asking on a terminal unless --yes is given).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
[ -n "$cmd" ] && shift
default_state="${XDG_DATA_HOME:-$HOME/.local/share}/ortelan/demo-db"
usage() { echo "usage: $0 start BINDIR [STATE] | stop [STATE] | reset [--yes] BINDIR [STATE]" >&2; exit 2; }

# Starts the server on the kept data, loads the demo data when girm is not there yet (or when asked
# with reload=1), and writes main.ini and secret.ini into BINDIR.
start_demo() {
  local bindir=$1 state=$2 reload=$3 pw
  mkdir -p "$bindir" "$state"
  bash "$here/odbc-register.sh"
  bash "$here/server.sh" start --data "$state/data" "$state"
  # shellcheck disable=SC1091
  . "$state/server.env"
  umask 077
  local newpw=0
  if [ ! -s "$state/secret.ini" ]; then
    # A password of our own for this demo installation, with the characters a connection string
    # must escape, and the demo's own digest key.
    pw="demo;$(head -c 12 /dev/urandom | base64 | tr -d '/+=' ) }pw"
    {
      echo "# Ortelan demo database account (only the owner may read this file)"
      echo "db_user=ortelan"
      echo "db_password=$pw"
      echo "digest_key=Ortelan demo digest key"
    } >"$state/secret.ini"
    chmod 600 "$state/secret.ini"
    newpw=1
  fi
  pw=$(sed -n 's/^db_password=//p' "$state/secret.ini")
  if [ "$reload" = 1 ] || ! mariadb --no-defaults --socket="$SOCKET" --user=root -e "use girm" 2>/dev/null; then
    ORTELAN_DB_PASSWORD=$pw bash "$here/load.sh" "$state" girm demo ortelan
  elif [ "$newpw" = 1 ]; then
    # The stored data stay; only the account gets the new password.
    ORTELAN_DB_PASSWORD=$pw bash "$here/load.sh" "$state" girm user ortelan
  fi
  install -m 600 "$state/secret.ini" "$bindir/secret.ini"
  umask 022
  cat >"$bindir/main.ini" <<INI
[Main]
ConnectionType=Auto
Server=127.0.0.1
Port=$PORT
INI
  echo "demo.sh: database girm on 127.0.0.1:$PORT, data in $state/data; wrote $bindir/main.ini and $bindir/secret.ini"
}

case "$cmd" in
start)
  [ -n "${1:-}" ] || usage
  start_demo "$1" "${2:-$default_state}" 0
  ;;
stop)
  state=${1:-$default_state}
  if [ ! -d "$state/data" ]; then
    echo "demo.sh: no demo database in $state (its data would be in $state/data)" >&2
    exit 1
  fi
  bash "$here/server.sh" stop "$state"
  echo "demo.sh: demo database stopped; its data stay in $state/data (demo.sh reset loads the demo data afresh)"
  ;;
reset)
  yes=0
  if [ "${1:-}" = --yes ]; then yes=1; shift; fi
  [ -n "${1:-}" ] || usage
  state=${2:-$default_state}
  echo "demo.sh: reset deletes the demo database girm in $state/data with everything stored in it"
  echo "         (tests and questions, students, groups, marks, attempts, files and accounts added or"
  echo "         changed since the demo data were loaded) and loads the demo data afresh."
  if [ "$yes" = 0 ]; then
    if [ ! -t 0 ]; then echo "demo.sh: nothing deleted; give --yes to reset without a terminal" >&2; exit 1; fi
    read -r -p "Type yes to delete them: " answer
    [ "$answer" = yes ] || { echo "demo.sh: nothing deleted"; exit 1; }
  fi
  start_demo "$1" "$state" 1
  ;;
*)
  usage
  ;;
esac
