#!/usr/bin/env bash
# Installs what is missing, builds everything (optimised, no sanitizers) and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache hits across clones in other folders: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
./scripts/install-deps.sh

build=${KART_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKART_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

if [ -x "$build/game/kart" ]; then
  cd "$build/game"
  exec ./kart "$@"
fi
echo "Built everything. The game program 'kart' does not exist yet. What runs so far:"
echo "  $build/starter/quillmoor          the slideshow starter (reads splash/config.txt)"
echo "  $build/tools/nifinspect FILE.nif  prints the objects of a scene file as a tree"
echo "  $build/platform/d3d7/tools/d3d7cube   a lit, textured, fogged spinning cube"
echo "  $build/platform/d3d7/tools/d3d7bench  the rendering layer against plain OpenGL"
echo "Every library is tested by scripts/run-tests.sh."
