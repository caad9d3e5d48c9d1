#!/usr/bin/env bash
# Installs what is missing, builds every library and program with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache hits across clones in other folders: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
./scripts/install-deps.sh

jobs=$(nproc)
build=${KART_TEST_BUILD_DIR:-build-tests}
# -O1 as the sanitizers advise: the end-to-end races run about twice as fast as unoptimised,
# with the same results (no contraction, no fast-math).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKART_SANITIZE=ON -DKART_TESTS=ON -DKART_WERROR=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
cmake --build "$build" -j "$jobs"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
ctest --test-dir "$build" --output-on-failure -j "$jobs"
