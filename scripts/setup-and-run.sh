#!/usr/bin/env bash
# Installs what is missing, builds the program and its updater and starts VELMARP
# on the embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --program
exec "${VELMARP_BUILD_DIR:-build}/app/velmarp" "$@"
