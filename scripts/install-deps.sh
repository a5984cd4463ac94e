#!/usr/bin/env bash
# Installs the Debian 12 packages VELMARP needs to build, run and test.
# Quick when everything is already there: apt is only called for missing packages.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n fonts-liberation2 fonts-dejavu-core
  libsqlite3-dev libpq-dev libcurl4-openssl-dev libxml2-dev libxslt1-dev
  libxlsxwriter-dev libzip-dev mdbtools mdbtools-dev qtkeychain-qt6-dev
  postgresql postgresql-contrib
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool poppler-utils python3 python3-aiosmtpd python3-pyftpdlib python3-openssl
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Italian locale for the test pass under LANG=it_IT.UTF-8.
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf8$'; then
  $SUDO sed -i 's/^# *it_IT.UTF-8 UTF-8/it_IT.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
