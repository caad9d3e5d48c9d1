#!/bin/bash
# A new player's key scripts against the upright check: the throttle held for the whole run
# and one or two presses of left or right of 0.6-2.5 s at random moments, on random
# layout-and-class pairs that have AI tables, in a race of four karts ended after 21-30 s
# ("racerun --keys SCRIPT --seconds S --check upright --trace FILE"). The scripts are drawn
# from SEED (default 1) by a generator of the script's own, so one seed draws the same table
# on every machine; the first two rows are the two scripts that put the kart on its side for
# a new player (stade-court 125cc and desert-court 250cc). One line per run: layout, class,
# seconds, script, the largest |roll| and |pitch| (degrees) and the deepest wheel under the
# track (m, from the trace's height_m; 0 when none went under), and pass or fail with the
# check's reason.
#
#   tools/racerun/UprightTable.sh RACERUN [COUNT] [SEED] [JOBS]
#
# Run it from the build folder that holds data/ (the pairs are the AI tables there). COUNT
# random scripts (default 20) follow the two; each run plays in a folder of its own under a
# temporary folder, JOBS at once (default 3).
set -u
RACERUN=$(realpath "$1")
COUNT=${2:-20}
SEED=${3:-1}
JOBS=${4:-3}
DATA=$(realpath data)
[ -d "$DATA/circuits" ] || { echo "no data/circuits here: run from the build folder" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

pairs=()
for table in "$DATA"/circuits/*_e*cc_AIThrottle.dat; do
    name=$(basename "$table" _AIThrottle.dat)
    case ${name##*_e} in
        100cc) pairs+=("${name%_e*cc} 0") ;;
        125cc) pairs+=("${name%_e*cc} 1") ;;
        250cc) pairs+=("${name%_e*cc} 2") ;;
    esac
done
[ ${#pairs[@]} -gt 0 ] || { echo "no AI tables in data/circuits" >&2; exit 2; }

# A linear congruential generator (the C library's constants), the same in every bash.
state=$SEED
draw() {  # draw N: a whole number from 0 to N-1 in $r
    state=$(( (state * 1103515245 + 12345) % 2147483648 ))
    r=$(( (state / 65536) % $1 ))
}
seconds_of() {  # seconds_of TENTHS: "12.3"
    echo "$(( $1 / 10 )).$(( $1 % 10 ))"
}

runs=("stade-court 1 21 up@0-30,right@60kmh+0.4,left@15-17" "desert-court 2 21 up@0-30,left@8-10")
for (( i = 0; i < COUNT; i++ )); do
    draw ${#pairs[@]}
    pair=${pairs[$r]}
    draw 10
    seconds=$(( 21 + r ))
    script="up@0-$seconds"
    draw 2
    steers=$(( 1 + r ))
    last_end=0
    for (( j = 0; j < steers; j++ )); do
        # In tenths of a second: 0.6-2.5 s long, starting at least 1 s after the green light
        # and 0.5 s after the steer before, ending 4 s or more before the run does.
        draw 2
        key=$([ "$r" -eq 0 ] && echo left || echo right)
        draw 20
        length=$(( 6 + r ))
        low=$(( last_end + 5 > 10 ? last_end + 5 : 10 ))
        high=$(( seconds * 10 - 40 - length ))
        [ "$high" -ge "$low" ] || break
        draw $(( high - low + 1 ))
        start=$(( low + r ))
        last_end=$(( start + length ))
        script+=",$key@$(seconds_of $start)-$(seconds_of $last_end)"
    done
    runs+=("$pair $seconds $script")
done

one_run() {
    local stem=$1 class=$2 seconds=$3 script=$4 row=$5
    local dir="$WORK/$row"
    mkdir -p "$dir" && ln -s "$DATA" "$dir/data"
    (cd "$dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
        "$RACERUN" --track "$stem" --class "$class" --karts 4 --laps 3 --seed 1 --keys "$script" \
        --seconds "$seconds" --check upright --trace trace.csv >out.txt 2>err.txt)
    local code=$?
    local check worst result
    check=$(grep '^check upright:' "$dir/out.txt" | sed 's/^check upright: //')
    # Over the rows: the largest |roll| and |pitch|, and the lowest wheel's height when it is
    # under the track.
    worst=$(awk -F, 'NR > 1 {
            r = $4 < 0 ? -$4 : $4; p = $5 < 0 ? -$5 : $5
            if (r > roll) roll = r; if (p > pitch) pitch = p; if ($6 < deep) deep = $6
        } END { printf "%6.1f %6.1f %6.2f", roll, pitch, deep < 0 ? -deep : 0 }' "$dir/trace.csv" 2>/dev/null)
    if [ "$code" -eq 0 ]; then
        result=pass
    elif [ -n "$check" ]; then
        result="fail: ${check#failed: }"
    else
        result="fail: $(grep -m 1 '^racerun: ' "$dir/err.txt" | sed 's/^racerun: //')"
    fi
    printf '%3d %-15s %-6s %3s  %-48s %s  %s\n' "$row" "$stem" "$(( class == 0 ? 100 : class == 1 ? 125 : 250 ))cc" \
        "$seconds" "$script" "${worst:-     -      -      -}" "$result"
}
export -f one_run
export RACERUN WORK DATA

printf '%3s %-15s %-6s %3s  %-48s %6s %6s %6s  %s\n' row layout class s script roll pitch under result
for (( i = 0; i < ${#runs[@]}; i++ )); do
    echo "${runs[$i]} $(( i + 1 ))"
done | xargs -P "$JOBS" -L 1 bash -c 'one_run $0 $1 $2 $3 $4' | sort -n
