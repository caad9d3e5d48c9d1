#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and runs each one
# for a short, bounded time on a small seed corpus. A crash or a sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache hits across clones in other folders: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

build=${KART_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${KART_FUZZ_SECONDS:-15}
jobs=${KART_FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKART_FUZZ=ON -DKART_TESTS=OFF -DKART_SANITIZE=OFF >/dev/null

build_abs=$(cd "$build" && pwd)

# Every target whose name ends in _fuzz.
mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z0-9_]*_fuzz\):.*/\1/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets"
  exit 0
fi
# A target may come with a seed writer, <target>_seeds, that writes files into its corpus.
mapfile -t seeders < <(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z0-9_]*_fuzz_seeds\):.*/\1/p' | sort -u)
cmake --build "$build" --target "${targets[@]}" "${seeders[@]}" -j "$jobs"

for target in "${targets[@]}"; do
  exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  # Absolute paths: a target may change its working folder while it runs.
  corpus="$build_abs/corpus/$target"
  artifacts="$build_abs/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  seeder=$(find "$build" -type f -name "${target}_seeds" -perm -u+x | head -n 1)
  if [ -n "$seeder" ]; then "$seeder" "$corpus"; fi
  # A seed writer may leave a dictionary of the target's keywords beside the corpus.
  dict=()
  if [ -f "$corpus.dict" ]; then dict=(-dict="$corpus.dict"); fi
  # ... and <corpus>.max_len, the input limit of a target whose seeds are larger.
  max_len=65536
  if [ -f "$corpus.max_len" ]; then max_len=$(cat "$corpus.max_len"); fi
  echo "run-fuzz: $target for ${seconds}s"
  "$exe" "${dict[@]}" -max_len="$max_len" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" 2>&1 | tail -n 12
  test "${PIPESTATUS[0]}" -eq 0
done
echo "run-fuzz: all targets clean"
