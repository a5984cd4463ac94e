#!/usr/bin/env bash
# Installs what is missing, builds and starts VELMARP on the embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --program
exec build/app/velmarp "$@"
