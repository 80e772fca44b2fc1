#!/usr/bin/env bash
# The private demo database: starts a MariaDB of its own, loads the schema and the demo data into
# the database girm, and writes the two files the program reads beside its executable:
#   main.ini    ConnectionType=Auto with the server's loopback address and port
#   secret.ini  the database user, its password and the digest key (mode 600: only you can read it)
#
#   demo.sh start BINDIR [STATE]   (STATE defaults to ~/.local/share/ortelan/demo-db)
#   demo.sh stop [STATE]
# A start on a STATE whose server is still running only rewrites the two files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
default_state="${XDG_DATA_HOME:-$HOME/.local/share}/ortelan/demo-db"

case "$cmd" in
start)
  bindir=${2:?BINDIR}
  state=${3:-$default_state}
  mkdir -p "$bindir" "$state"
  bash "$here/odbc-register.sh"
  fresh=1
  if bash "$here/server.sh" status "$state" 2>/dev/null; then fresh=0; fi
  bash "$here/server.sh" start "$state"
  # shellcheck disable=SC1091
  . "$state/server.env"
  umask 077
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
    fresh=1
  fi
  if [ "$fresh" = 1 ] || ! mariadb --no-defaults --socket="$SOCKET" --user=root -e "use girm" 2>/dev/null; then
    ORTELAN_DB_PASSWORD=$(sed -n 's/^db_password=//p' "$state/secret.ini") \
      bash "$here/load.sh" "$state" girm demo ortelan
  fi
  install -m 600 "$state/secret.ini" "$bindir/secret.ini"
  umask 022
  cat >"$bindir/main.ini" <<INI
[Main]
ConnectionType=Auto
Server=127.0.0.1
Port=$PORT
INI
  echo "demo.sh: database girm on 127.0.0.1:$PORT; wrote $bindir/main.ini and $bindir/secret.ini"
  ;;
stop)
  state=${2:-$default_state}
  bash "$here/server.sh" stop "$state"
  rm -f "$state/secret.ini"
  ;;
*)
  echo "usage: $0 start BINDIR [STATE] | stop [STATE]" >&2; exit 2
  ;;
esac
