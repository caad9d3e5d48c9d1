#!/bin/bash
# A new player's first races: the accelerator held from the green light and one or two
# steering presses of 0.6 to 2.5 s at a moment drawn at random, which often end in a barrier
# at speed. The scripts are drawn from a fixed seed (a small generator of its own, so the list
# is the same on every machine) over every layout and class; each runs 21 s of a 4-kart race.
# One line per script: layout, class, seed, keys, kart 0's largest |roll| and |pitch| to the
# track (degrees), its lowest wheel's height over the track (m, negative under it), and pass
# (|roll| and |pitch| under 45 degrees, no wheel more than 0.1 m under the track) or fail.
#
#   tools/racerun/SteerIntoWalls.sh RACERUN [COUNT] [JOBS] [SEED]
#
# Run it from the build folder that holds data/. COUNT scripts (default 20), JOBS at once
# (default 3), drawn from SEED (default 76). Exit code 1 when a script fails.
set -u
RACERUN=$(realpath "$1")
COUNT=${2:-20}
JOBS=${3:-3}
SEED=${4:-76}
DATA=$(realpath data)
[ -d "$DATA/circuits" ] || { echo "no data/circuits here: run from the build folder" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

LAYOUTS=(automne-court automne-long desert-court desert-long egypte-court egypte-long routier-court
         routier-long seacoast-court seacoast-long stade-court stade-long suisse-court suisse-long
         tokyo-court tokyo-long typique-court typique-long ville-court ville-long)

# A linear congruential generator (the C library's constants): NEXT holds 0 .. 32767.
state=$SEED
next() {
    state=$(( (state * 1103515245 + 12345) % 2147483648 ))
    NEXT=$(( state / 65536 % 32768 ))
}
# TENTHS: a whole number of tenths of a second between A and B.
tenths() {
    next
    TENTHS=$(( $1 + NEXT % ($2 - $1 + 1) ))
}
seconds() { printf '%d.%d' $(( $1 / 10 )) $(( $1 % 10 )); }

runs=()
for (( i = 0; i < COUNT; i++ )); do
    next; stem=${LAYOUTS[$(( NEXT % ${#LAYOUTS[@]} ))]}
    next; class=$(( NEXT % 3 ))
    next; seed=$(( 1 + NEXT % 9 ))
    next; steers=$(( 1 + NEXT % 2 ))
    keys=up@0-30
    at=20
    for (( s = 0; s < steers; s++ )); do
        next; key=$([ $(( NEXT % 2 )) -eq 0 ] && echo left || echo right)
        # Pressed between 2 and 13 s after the green light, the second press at least 0.5 s
        # after the first is let go.
        tenths "$at" 130; start=$TENTHS
        tenths 6 25; end=$(( start + TENTHS ))
        keys="$keys,$key@$(seconds $start)-$(seconds $end)"
        at=$(( end + 5 ))
        [ "$at" -gt 130 ] && break
    done
    runs+=("$stem $class $seed $keys")
done

one_run() {
    local stem=$1 class=$2 seed=$3 keys=$4
    local dir="$WORK/$stem-$class-$seed-$keys"
    mkdir -p "$dir" && ln -s "$DATA" "$dir/data"
    (cd "$dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
        "$RACERUN" --track "$stem" --class "$class" --karts 4 --laps 3 --seed "$seed" \
        --keys "$keys" --seconds 21 --trace trace.csv >out.txt 2>err.txt)
    # The trace from the green light on: roll_deg, pitch_deg and height_m are columns 4-6.
    awk -F, -v stem="$stem" -v class="$class" -v seed="$seed" -v keys="$keys" '
        NR > 1 && $1 >= 0 {
            r = $4 < 0 ? -$4 : $4; p = $5 < 0 ? -$5 : $5
            if (r > R) R = r; if (p > P) P = p; if ($6 < H) H = $6; n++
        }
        END {
            ok = n > 0 && R < 45 && P < 45 && H >= -0.1
            printf "%-15s %3dcc %d  %-44s %6.1f %6.1f %6.2f  %s\n", stem, \
                class == 0 ? 100 : class == 1 ? 125 : 250, seed, keys, R, P, H, \
                n == 0 ? "fail: no trace" : ok ? "pass" : "fail"
        }' R=0 P=0 H=99 "$dir/trace.csv"
}
export -f one_run
export RACERUN WORK DATA

printf '%-15s %5s %s  %-44s %6s %6s %6s  %s\n' layout class seed keys roll pitch height result
printf '%s\n' "${runs[@]}" | xargs -P "$JOBS" -L 1 bash -c 'one_run $0 $1 $2 $3' | tee "$WORK/table.txt" | sort
! grep -q ' fail' "$WORK/table.txt"
