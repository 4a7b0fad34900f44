#!/usr/bin/env bash
# Installs what is missing, builds, and plays the bundled game (or the game
# named with --game DIR; every argument goes to the engine).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target lirae
exec build/lirae "$@"
