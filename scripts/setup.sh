#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ortelan needs.
# Run as root on Debian 12; packages already present are skipped.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config git
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts standing in for Verdana, Tahoma, Arial and friends: every family platform/graphics/Font.cpp
  # substitutes (DejaVu Sans Condensed, for Tahoma, is in the extra package)
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fontconfig libfontconfig-dev
  # database
  mariadb-server mariadb-client unixodbc unixodbc-dev odbc-mariadb libsodium-dev
  # running under a virtual display
  xvfb xauth
  # Qt's own Russian texts for the standard dialogs
  qt6-translations-l10n
)

# The office: the desktop's own LibreOffice when it is there, otherwise the headless one.
if dpkg-query -W -f='${Status}' libreoffice-core 2>/dev/null | grep -q 'install ok installed'; then
  packages+=(libreoffice-writer libreoffice-calc)
else
  packages+=(libreoffice-writer-nogui libreoffice-calc-nogui)
fi
office_sdk=(libreoffice-dev)

missing=()
for p in "${packages[@]}" "${office_sdk[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: everything is installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# No recommends: the office SDK would pull a Java runtime, and mariadb-server its extra plugins.
apt-get install -y -q --no-install-recommends "${missing[@]}"
