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
  -DKART_FUZZ=ON -DKART_TESTS=OFF -DKART_SANITIZE=OFF -DKART_WERROR=ON >/dev/null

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

# One target: its seeds, then a bounded run; its output goes to a log of its own.
run_one() {
  local target=$1 exe corpus artifacts seeder
  exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  # Absolute paths: a target may change its working folder while it runs.
  corpus="$build_abs/corpus/$target"
  artifacts="$build_abs/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  seeder=$(find "$build" -type f -name "${target}_seeds" -perm -u+x | head -n 1)
  if [ -n "$seeder" ]; then "$seeder" "$corpus"; fi
  # A seed writer may leave a dictionary of the target's keywords beside the corpus.
  local dict=()
  if [ -f "$corpus.dict" ]; then dict=(-dict="$corpus.dict"); fi
  # ... and <corpus>.max_len, the input limit of a target whose seeds are larger.
  local max_len=65536
  if [ -f "$corpus.max_len" ]; then max_len=$(cat "$corpus.max_len"); fi
  "$exe" "${dict[@]}" -max_len="$max_len" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"
}

# The targets run side by side, one per core; each one's end of output is printed as it
# finishes, and any failure fails the whole run once all have ended.
logs="$build_abs/logs"
mkdir -p "$logs"
failed=()
declare -A pids=()
finish() {
  local pid=$1 status=$2 target=${pids[$1]}
  unset "pids[$1]"
  echo "run-fuzz: $target ended"
  if [ "$status" -eq 0 ]; then
    tail -n 12 "$logs/$target.txt"
  else
    tail -n 60 "$logs/$target.txt"
    failed+=("$target")
  fi
}
for target in "${targets[@]}"; do
  while [ ${#pids[@]} -ge "$jobs" ]; do
    status=0
    wait -n -p done_pid "${!pids[@]}" || status=$?
    finish "$done_pid" "$status"
  done
  echo "run-fuzz: $target for ${seconds}s"
  run_one "$target" >"$logs/$target.txt" 2>&1 &
  pids[$!]=$target
done
while [ ${#pids[@]} -gt 0 ]; do
  status=0
  wait -n -p done_pid "${!pids[@]}" || status=$?
  finish "$done_pid" "$status"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "run-fuzz: all targets clean"
