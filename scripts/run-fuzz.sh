#!/usr/bin/env bash
# Builds the libFuzzer targets (scripts/configure-build.sh: clang, the sanitizers, the
# libraries instrumented) and runs each one on its seeds for a fixed number of inputs from
# a fixed seed, so two runs of one commit fuzz the same inputs (the network targets apart,
# whose sockets' timing varies). A crash or a sanitizer report fails.
#
#   KART_FUZZ_BUILD_DIR  build folder (default: the tests build of scripts/run-tests.sh,
#                        KART_TEST_BUILD_DIR or build-tests, when it is there, as it holds
#                        the same libraries; else build-fuzz, made without the tests)
#   KART_FUZZ_SECONDS    about how long each target runs (default 15): its number of runs
#                        is its line of scripts/fuzz-runs.txt (the runs of about 15 s on
#                        one core) scaled by this
#   KART_FUZZ_SEED       the fuzzers' random seed (default 1)
#   KART_FUZZ_JOBS       targets run side by side (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache hits across clones in other folders: paths are hashed relative to the checkout.
# Its depend mode takes the headers from the compiler's dependency file instead of running
# the preprocessor first: a miss, every compile of a cold cache, then costs no more than
# the compile (about a fifth more without it).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1

tests_build=${KART_TEST_BUILD_DIR:-build-tests}
if [ -n "${KART_FUZZ_BUILD_DIR:-}" ]; then
  build=$KART_FUZZ_BUILD_DIR
elif grep -qs '^KART_FUZZ:BOOL=ON' "$tests_build/CMakeCache.txt"; then
  build=$tests_build
else
  build=build-fuzz
fi
seconds=${KART_FUZZ_SECONDS:-15}
seed=${KART_FUZZ_SEED:-1}
jobs=${KART_FUZZ_JOBS:-$(nproc)}
runs_table="$PWD/scripts/fuzz-runs.txt"
# Runs of a target the table does not name.
default_runs=1000

# Configures and builds every target whose name ends in _fuzz and every seed writer,
# <target>_seeds; fills the arrays targets.
targets=()
build_targets() {
  # A tests build is configured by scripts/run-tests.sh (and again by the build when its
  # files change); a folder of the fuzz targets alone is configured here.
  if ! { grep -qs '^KART_FUZZ:BOOL=ON' "$build/CMakeCache.txt" &&
         grep -qs '^KART_TESTS:BOOL=ON' "$build/CMakeCache.txt"; }; then
    ./scripts/configure-build.sh "$build" OFF >/dev/null
  fi
  mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z0-9_]*_fuzz\):.*/\1/p' | sort -u)
  if [ ${#targets[@]} -eq 0 ]; then
    return
  fi
  local seeders
  mapfile -t seeders < <(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z0-9_]*_fuzz_seeds\):.*/\1/p' | sort -u)
  cmake --build "$build" --target "${targets[@]}" "${seeders[@]}" -j "$jobs"
}

# The runs of one target: its table entry scaled from 15 s to KART_FUZZ_SECONDS.
runs_of() {
  local per15
  per15=$(awk -v t="$1" '$1 == t { print $2; exit }' "$runs_table" 2>/dev/null || true)
  if [ -z "$per15" ]; then
    echo "run-fuzz: $1 is not in scripts/fuzz-runs.txt; it runs $default_runs inputs" >&2
    per15=$default_runs
  fi
  echo $(( (per15 * seconds + 14) / 15 ))
}

# An executable of the build by its name. The folders that the targets' runs empty and fill
# side by side are not searched: a folder removed while find reads it made find fail, and
# the target with it, before it ran.
find_exe() {
  find "$build" \( -path "$build/corpus" -o -path "$build/found" -o -path "$build/artifacts" \
    -o -path "$build/logs" \) -prune -o -type f -name "$1" -perm -u+x -print | head -n 1
}

# One target: fresh seeds, then its runs; its output goes to a log of its own. The seeds
# are written anew each time and what the run finds goes to a folder of its own, so the
# next run starts from the same corpus.
run_one() {
  local target=$1 exe corpus found artifacts seeder runs
  exe=$(find_exe "$target")
  # Absolute paths: a target may change its working folder while it runs.
  corpus="$build_abs/corpus/$target"
  found="$build_abs/found/$target"
  artifacts="$build_abs/artifacts/$target/"
  rm -rf "$corpus" "$found" "$corpus.dict" "$corpus.max_len"
  mkdir -p "$corpus" "$found" "$artifacts"
  seeder=$(find_exe "${target}_seeds")
  if [ -n "$seeder" ]; then "$seeder" "$corpus"; fi
  # A seed writer may leave a dictionary of the target's keywords beside the corpus.
  local dict=()
  if [ -f "$corpus.dict" ]; then dict=(-dict="$corpus.dict"); fi
  # ... and <corpus>.max_len, the input limit of a target whose seeds are larger.
  local max_len=65536
  if [ -f "$corpus.max_len" ]; then max_len=$(cat "$corpus.max_len"); fi
  runs=$(runs_of "$target")
  echo "run-fuzz: $target: $runs runs from seed $seed"
  # The time limit only stops a target far slower than its table entry says (the run is
  # then not the same as another); the end of the log says so. Mutations guided by the
  # values a target compares are off: those values include what differs from process to
  # process (process numbers in temporary paths, addresses), which made two runs from one
  # seed drift apart. Targets on loopback sockets still depend on their timing.
  "$exe" "${dict[@]}" -seed="$seed" -runs="$runs" -use_cmp=0 -max_len="$max_len" \
    -max_total_time=$((seconds * 4 + 60)) -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$found" "$corpus"
  local done_runs
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$logs/$target.txt" | tail -n 1)
  if [ -n "$done_runs" ] && [ "$done_runs" -lt "$runs" ]; then
    echo "run-fuzz: $target stopped at its time limit after $done_runs of $runs runs"
  fi
}

# The targets run side by side, one per core; each one's end of output is printed as it
# finishes, and any failure fails the whole run once all have ended.
run_all() {
  logs="$build_abs/logs"
  mkdir -p "$logs"
  local failed=() status done_pid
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
    echo "run-fuzz: $target"
    run_one "$target" >"$logs/$target.txt" 2>&1 &
    pids[$!]=$target
  done
  while [ ${#pids[@]} -gt 0 ]; do
    status=0
    wait -n -p done_pid "${!pids[@]}" || status=$?
    finish "$done_pid" "$status"
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "run-fuzz: failed: ${failed[*]} (${#failed[@]} of ${#targets[@]} targets)"
    return 1
  fi
  echo "run-fuzz: all ${#targets[@]} targets clean"
}

build_targets
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets"
  exit 0
fi
build_abs=$(cd "$build" && pwd)
run_all
