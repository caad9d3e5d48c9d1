#!/usr/bin/env bash
# Installs what is missing, builds every library and program with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer (the build scripts/run-fuzz.sh reuses: the fuzz targets
# are built with the rest), and runs every test headless.
#
#   --build-only         configure and build, run no test
#   --test-only          run the tests of the build as it is
#   KART_TEST_BUILD_DIR  build folder (default build-tests)
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache hits across clones in other folders: paths are hashed relative to the checkout.
# Its depend mode takes the headers from the compiler's dependency file instead of running
# the preprocessor first: a miss, every compile of a cold cache, then costs no more than
# the compile (about a fifth more without it).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1

mode=${1:-all}
case "$mode" in
  all|--build-only|--test-only) ;;
  *) echo "usage: $0 [--build-only | --test-only]" >&2; exit 2 ;;
esac
jobs=$(nproc)
build=${KART_TEST_BUILD_DIR:-build-tests}
if [ "$mode" != --test-only ]; then
  ./scripts/install-deps.sh
  ./scripts/configure-build.sh "$build" ON
  cmake --build "$build" -j "$jobs"
fi
if [ "$mode" = --build-only ]; then
  exit 0
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
ctest --test-dir "$build" --output-on-failure -j "$jobs"
