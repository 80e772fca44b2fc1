#!/usr/bin/env bash
# Registers the MariaDB ODBC driver a second time under a name that contains "MySQL", so that the
# connection string the program builds for ConnectionType=AUTO finds it. Debian names the driver
# "MariaDB Unicode"; the extra entry points at the same library. Run as root; harmless to repeat.
set -euo pipefail
name="MySQL ODBC Driver (MariaDB)"
lib=$(odbcinst -q -d -n "MariaDB Unicode" 2>/dev/null | sed -n 's/^Driver=//p' | head -n1)
[ -n "$lib" ] || lib=libmaodbc.so
if odbcinst -q -d 2>/dev/null | grep -qxF "[$name]"; then
  echo "odbc-register: \"$name\" is registered"
  exit 0
fi
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
cat >"$tmp" <<INI
[$name]
Description=MariaDB Connector/ODBC under a MySQL name
Driver=$lib
Threading=0
INI
odbcinst -i -d -f "$tmp" >/dev/null
echo "odbc-register: registered \"$name\" ($lib)"
