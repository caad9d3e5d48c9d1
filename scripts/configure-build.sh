#!/usr/bin/env bash
# Configures the one sanitizer build that serves both the tests and the fuzz targets:
# clang, AddressSanitizer and UndefinedBehaviorSanitizer on everything, the libraries also
# instrumented for libFuzzer's coverage, warnings from our code failing it.
#
#   scripts/configure-build.sh <build folder> [ON|OFF]    (the test programs, default ON)
#   KART_CI_BUILD=ON   the build CI makes (.ci/run sets it): a unity build, each target's
#                      sources compiled in batches of 16 per translation unit, with line
#                      tables only for debug information. Far less compile and link work
#                      on few cores; a one-file edit then recompiles its whole batch, and a
#                      debugger shows no variables. Sanitizer reports give file, line and
#                      inlined frames either way.
#
# -O1 as the sanitizers advise: the end-to-end races run about twice as fast as
# unoptimised, with the same results (no contraction, no fast-math). lld links the many
# sanitizer programs faster than the default linker.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
tests=${2:-ON}
# A folder configured with another compiler starts afresh (CMake keeps its first compiler).
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  echo "configure-build: $build was configured with another compiler; configuring it afresh"
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
if [ "${KART_CI_BUILD:-OFF}" = ON ]; then
  unity=ON debug=-gline-tables-only
else
  unity=OFF debug=-g
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="$debug -O1" -DCMAKE_C_FLAGS_DEBUG="$debug -O1" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_UNITY_BUILD=$unity -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
  -DKART_SANITIZE=ON -DKART_FUZZ=ON -DKART_TESTS="$tests" -DKART_WERROR=ON
