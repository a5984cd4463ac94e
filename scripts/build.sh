#!/usr/bin/env bash
# Configures (once) and builds VELMARP incrementally into build/.
# Usage: scripts/build.sh [--program] [extra cmake -D options...]
#   --program  builds only the two programs (velmarp and velmarp-updater), not the
#              test programs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VELMARP_BUILD_DIR:-build}
targets=()
if [ "${1:-}" = "--program" ]; then
  targets=(--target velmarp velmarp-updater)
  shift
fi
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
