#!/usr/bin/env bash
# Installs what is missing, builds the program, starts the private demo database (which writes main.ini
# and secret.ini beside the executable) and runs the program on it. Without a display the program runs
# under a virtual one (Xvfb), where nobody sees it.
# The demo data are loaded the first time; later runs find what was stored (scripts/db/demo.sh).
#   bash scripts/run.sh            stop the database afterwards with: bash scripts/db/demo.sh stop
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/db/demo.sh start build/app
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; starting the program under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1366x768x24" build/app/zelvan
fi
exec build/app/zelvan
