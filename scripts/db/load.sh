#!/usr/bin/env bash
# Creates a fresh database on the private server recorded in STATE (see server.sh), loads the
# schema and, with "demo", the demo data, and grants a database user on it; with "user" it only
# (re)creates the user and its grant, and the database keeps what it holds.
#
#   load.sh STATE DBNAME schema|demo|user [USER]
#
# The user's password is read from the environment variable ORTELAN_DB_PASSWORD (never from the
# command line, where other processes could see it). Without USER no user is created.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
state=${1:?STATE}; db=${2:?DBNAME}; what=${3:?schema|demo|user}; user=${4:-}
# shellcheck disable=SC1091
. "$state/server.env"
[[ "$db" =~ ^[A-Za-z0-9_]+$ ]] || { echo "load.sh: bad database name" >&2; exit 2; }

client() { mariadb --no-defaults --socket="$SOCKET" --user=root "$@"; }

case "$what" in
schema|demo)
  client -e "DROP DATABASE IF EXISTS \`$db\`; CREATE DATABASE \`$db\` CHARACTER SET cp1251 COLLATE cp1251_general_ci;"
  client --default-character-set=utf8mb4 "$db" <"$root/sql/schema.sql"
  if [ "$what" = demo ]; then
    client --default-character-set=utf8mb4 "$db" <"$root/sql/demo.sql"
  fi
  ;;
user) [ -n "$user" ] || { echo "load.sh: user needs USER" >&2; exit 2; } ;;
*) echo "load.sh: schema, demo or user" >&2; exit 2 ;;
esac

if [ -n "$user" ]; then
  [[ "$user" =~ ^[A-Za-z0-9_]+$ ]] || { echo "load.sh: bad user name" >&2; exit 2; }
  pw=${ORTELAN_DB_PASSWORD:-}
  # SQL string literal: backslashes and quotes doubled.
  pwq=${pw//\\/\\\\}; pwq=${pwq//\'/\'\'}
  client <<SQL
CREATE OR REPLACE USER '$user'@'127.0.0.1' IDENTIFIED BY '$pwq';
CREATE OR REPLACE USER '$user'@'localhost' IDENTIFIED BY '$pwq';
GRANT ALL PRIVILEGES ON \`$db\`.* TO '$user'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`$db\`.* TO '$user'@'localhost';
SQL
fi
if [ "$what" = user ]; then echo "load.sh: user $user set on database $db"; else echo "load.sh: database $db loaded ($what)"; fi
