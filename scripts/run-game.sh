#!/usr/bin/env bash
# Installs what is missing, builds everything (optimised, no sanitizers) and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

build=${KART_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKART_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

if [ -x "$build/game/kart" ]; then
  cd "$build/game"
  exec ./kart "$@"
fi
echo "Built everything. The game program 'kart' does not exist yet: so far the engine"
echo "libraries, the platform layers and the tools in $build/tools build and are tested"
echo "by scripts/run-tests.sh."
