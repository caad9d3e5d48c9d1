#!/bin/bash
# The keyboard pilot on every layout-and-class pair that has AI tables: a race of LAPS laps
# (default 3) of eight karts at 60 and at 20 frames per second, kart 0 driven by the pilot
# through the player's keys ("racerun --keys pilot --check pilot"). One line per run: layout,
# class, frames per second, kart 0's best lap, the best lap a computer kart drove in the
# race, kart 0's wall hits and resets, and pass or fail (with the reason: a bound of the trace,
# a best lap slower than 1.25 times the best computer lap, or no finish; a pass names a bound
# the check could not apply, such as the lap bound in a race without a computer kart's lap).
#
#   tools/racerun/KeyboardTable.sh RACERUN [LAPS] [JOBS] [FPS...]
#
# Run it from the build folder that holds data/ (the pairs are the AI tables there). Each run
# plays in a folder of its own under a temporary folder; JOBS runs at once (default 4).
set -u
RACERUN=$(realpath "$1")
LAPS=${2:-3}
JOBS=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
FPS_LIST=${*:-60 20}
DATA=$(realpath data)
[ -d "$DATA/circuits" ] || { echo "no data/circuits here: run from the build folder" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

runs=()
for table in "$DATA"/circuits/*_e*cc_AIThrottle.dat; do
    name=$(basename "$table" _AIThrottle.dat)
    stem=${name%_e*cc}
    case ${name##*_e} in
        100cc) class=0 ;;
        125cc) class=1 ;;
        250cc) class=2 ;;
        *) continue ;;
    esac
    for fps in $FPS_LIST; do
        runs+=("$stem $class $fps")
    done
done

one_run() {
    local stem=$1 class=$2 fps=$3
    local dir="$WORK/$stem-$class-$fps"
    mkdir -p "$dir" && ln -s "$DATA" "$dir/data"
    (cd "$dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
        "$RACERUN" --track "$stem" --class "$class" --laps "$LAPS" --fps "$fps" --seed 1 \
        --keys pilot --check pilot >out.txt 2>err.txt)
    local code=$?
    local line check best ai walls resets result
    line=$(grep '^kart 0:' "$dir/out.txt")
    check=$(grep '^check pilot:' "$dir/out.txt" | sed 's/^check pilot: //')
    best=$(sed -n 's/.*best lap \([^,]*\),.*/\1/p' <<<"$line")
    ai=$(sed -n 's/.*best computer lap \([^,]*\),.*/\1/p' <<<"$line")
    walls=$(sed -n 's/.*wall hits \([0-9]*\),.*/\1/p' <<<"$line")
    resets=$(sed -n 's/.*resets \([0-9]*\),.*/\1/p' <<<"$line")
    # The run's own reason (no finish, a disqualification) before the trace's.
    local why
    why=$(grep -m 1 '^racerun: ' "$dir/err.txt" | sed 's/^racerun: //')
    check=${check#failed: }
    if [ "$code" -eq 0 ]; then
        # A bound the check could not apply is named after the verdict.
        result="pass${check#passed}"
    elif [ -n "$why" ] && [ "$why" != "$check" ] && [ -n "$check" ] && [ "$check" != passed ]; then
        result="fail: $why; $check"
    elif [ -n "$check" ] && [ "$check" != passed ]; then
        result="fail: $check"
    else
        result="fail: ${why:-exit code $code}"
    fi
    printf '%-16s %-6s %4s  %-10s %-10s %5s %7s  %s\n' "$stem" "$(( class == 0 ? 100 : class == 1 ? 125 : 250 ))cc" \
        "$fps" "${best:--}" "${ai:--}" "${walls:--}" "${resets:--}" "$result"
}
export -f one_run
export RACERUN LAPS WORK DATA

printf '%-16s %-6s %4s  %-10s %-10s %5s %7s  %s\n' layout class fps "best lap" "best AI" walls resets result
printf '%s\n' "${runs[@]}" | xargs -P "$JOBS" -L 1 bash -c 'one_run $0 $1 $2' | sort -k1,1 -k2,2 -k3,3nr
