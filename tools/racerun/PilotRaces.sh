#!/bin/bash
# The computer pilots' races on every layout-and-class pair that has AI tables: 3 laps,
# 8 karts, one race per seed given; each race's report into OUTDIR (LAYOUT-CLASS-SEED.txt).
#
#   CORES=2-4 PAR=3 tools/racerun/PilotRaces.sh RUNDIR OUTDIR "1 2" [racerun options...]
#   tools/racerun/PilotRaces.py OUTDIR [all]      sums them up (see there)
#
# RUNDIR holds racerun and data/ (copies, so that a rebuild does not change a set that runs);
# the races run PAR at once pinned to CORES. How the pilots' race is measured: --see-all.
set -u
RUN=$(realpath "$1"); OUT=$2; SEEDS=$3; shift 3
EXTRA=("$@")
CORES=${CORES:-2-4}; PAR=${PAR:-3}
mkdir -p "$OUT"; OUT=$(realpath "$OUT")
jobs=()
for table in "$RUN"/data/circuits/*_e*cc_AIThrottle.dat; do
  name=$(basename "$table" _AIThrottle.dat); stem=${name%_e*cc}
  case ${name##*_e} in 100cc) c=0;; 125cc) c=1;; 250cc) c=2;; *) continue;; esac
  for s in $SEEDS; do jobs+=("$stem $c $s"); done
done
one() {
  set -- $1
  local d="$OUT/w-$1-$2-$3"; mkdir -p "$d"; ln -sfn "$RUN/data" "$d/data"
  (cd "$d" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    taskset -c "$CORES" "$RUN/racerun" --track "$1" --class "$2" --laps 3 --karts 8 --seed "$3" \
    "${EXTRA[@]}" > "$OUT/$1-$2-$3.txt" 2> "$OUT/$1-$2-$3.err"; echo "exit $?" >> "$OUT/$1-$2-$3.txt")
  rm -rf "$d"
}
export -f one; export OUT RUN CORES; export EXTRA_STR="${EXTRA[*]}"
printf '%s\n' "${jobs[@]}" | xargs -P "$PAR" -I{} bash -c 'EXTRA=($EXTRA_STR); one "{}"'
