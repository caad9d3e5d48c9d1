#!/usr/bin/env bash
# Installs what is missing, builds everything (optimised, no sanitizers) and starts the game
# program kart.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache hits across clones in other folders: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
./scripts/install-deps.sh

build=${KART_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKART_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

# kart starts from its build folder, beside the copy of data/ the build made there.
cd "$build/game"
exec ./kart "$@"
