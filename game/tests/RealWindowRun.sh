#!/usr/bin/env bash
# The game as a player meets it, in a real X window (run under `xvfb-run -a` with an
# 800 x 600 screen): `kart` starts from its folder, the run waits for each screen by the
# program's "Menu screen" lines, drives it with xdotool pointer moves, clicks and key
# presses, and captures the X root window as BMPs into SHOTS. Then it quits from the main
# menu and checks the exit code, the settings and the profile written, no temporary file
# left and the single-instance lock free; starts again (the profile and the settings are
# taken back: the main menu comes at once) and closes the window with Alt+F4.
#
#   RealWindowRun.sh KART XSHOT SHOTS
set -uo pipefail

KART=$1
XSHOT=$2
SHOTS=$3
DIR=$(dirname "$KART")
SCRIPTS=$DIR/data/scripts
PILOT="Window Pilot"
LOG=$SHOTS/kart.log
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.bmp
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Screen size: the game draws full screen at 800 x 600 on an 800 x 600 screen.
W=800
H=600

# The centre of a control of a menu script, in screen pixels (x right, y down): the
# script places it by fractions, x to the right and y upwards from the bottom.
centre() { # SCRIPT NAME
  awk -v want="\"$2\"" -v W=$W -v H=$H '
    $1 == "name" { hit = ($2 == want); x = y = sx = sy = ""; next }
    hit && $1 == "x" { x = $2 } hit && $1 == "y" { y = $2 }
    hit && $1 == "size_x" { sx = $2 } hit && $1 == "size_y" { sy = $2 }
    hit && x != "" && y != "" && sx != "" && sy != "" {
      printf "%d %d\n", (x + sx / 2) * W, (1 - (y + sy / 2)) * H; exit }' "$SCRIPTS/$1"
}

click() { # SCRIPT NAME
  local at
  at=$(centre "$1" "$2")
  if [ -z "$at" ]; then fail "no control \"$2\" in $1"; return; fi
  # A move in two steps, so the game sees the pointer travel, then the click.
  xdotool mousemove $at sleep 0.3 mousemove_relative 1 0 sleep 0.3 click 1
  sleep 0.5
}

# Waits until the program's log has the line (the screen shown), at most N seconds.
wait_for() { # TEXT SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -qF -- "$1" "$LOG" 2>/dev/null && return 0
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "waited for: $1"
  return 1
}

# Waits for a screen by its container; true once it was shown (after COUNT earlier ones).
screen_count() { grep -cF "Menu screen \"$1\"" "$LOG" 2>/dev/null; }
wait_screen() { # CONTAINER [SECONDS]
  local before=${SEEN[$1]:-0} i
  for ((i = 0; i < ${2:-60} * 10; i++)); do
    if [ "$(screen_count "$1")" -gt "$before" ]; then
      SEEN[$1]=$(screen_count "$1")
      sleep 1  # the screen's fade and first frames
      return 0
    fi
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "screen \"$1\" did not come"
  return 1
}
declare -A SEEN

shot() { # NAME
  "$XSHOT" "$SHOTS/$1.bmp" || fail "no screenshot $1"
}

start_kart() {
  : >"$LOG"
  SEEN=()
  SDL_VIDEODRIVER=x11 "$KART" 2>"$LOG" &
  PID=$!
}

# Waits for the program's end; its exit code.
wait_exit() { # SECONDS
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    kill -0 "$PID" 2>/dev/null || { wait "$PID"; return $?; }
    sleep 0.1
  done
  kill -9 "$PID"
  wait "$PID"
  return 124
}

# A fresh start: no settings, no profile of this run.
rm -f "$DIR/data/settings.cfg" "$DIR/Save/$PILOT.svg" "$DIR/Save/$PILOT.svg.damaged"
rm -rf "$DIR/data/Cinematiques"

start_kart
# The intro's container shows for 2 s once the first (missing) movie was looked for.
wait_for "Movie intro.bik" 120 && sleep 0.5 && shot intro
if [ "$(screen_count container_sp_nouveau)" -eq 0 ]; then wait_screen container_sp_nouveau 120; else sleep 1; fi
SEEN[container_sp_nouveau]=$(screen_count container_sp_nouveau)
shot new-pilot
# A name typed into the box, then "Accept": the profile is made and the main menu comes.
click menu_principal.txt sp_player_name
xdotool type --delay 80 "$PILOT"
sleep 0.5
click menu_principal.txt menu_sp_nouveau_accepter
wait_screen container_menu_principal && shot main-menu
# The pilots' screen and back.
click menu_principal.txt menu_pilote
wait_screen base_container && shot profiles
click menu_principal.txt menu_sp_charger
wait_screen container_menu_principal
# The options and back (Escape).
click menu_principal.txt menu_options
wait_screen container_options && shot options
xdotool key Escape
sleep 1.5
# Quit from the main menu: its question, then yes.
if [ "$(screen_count container_menu_principal)" -le "${SEEN[container_menu_principal]}" ]; then
  click menu_principal.txt menu_sp_charger >/dev/null 2>&1
fi
click menu_principal.txt menu_quitter
sleep 1
shot quit-question
xdotool key Return
wait_exit 60
code=$?
[ "$code" -eq 0 ] || fail "quitting from the menu ended with code $code"
grep -q "^Profile.LastProfile \"$PILOT\"" "$DIR/data/settings.cfg" 2>/dev/null ||
  fail "settings.cfg was not written with the profile: $(cat "$DIR/data/settings.cfg" 2>/dev/null)"
[ -f "$DIR/Save/$PILOT.svg" ] || fail "the profile was not written"
leftovers=$(find "$DIR/data" "$DIR/Save" -maxdepth 2 \( -name '*.tmp' -o -name '*~' -o -name '*.new' \) 2>/dev/null)
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

# Again: the lock is free (no refusal), the profile is taken back (the main menu comes at
# once); Alt+F4 closes the window.
start_kart
wait_screen container_menu_principal 120 && shot main-menu-again
xdotool key alt+F4
wait_exit 60
code=$?
[ "$code" -eq 0 ] || fail "closing the window ended with code $code"
grep -q "^Profile.LastProfile \"$PILOT\"" "$DIR/data/settings.cfg" 2>/dev/null || fail "settings lost at the close"

rm -f "$DIR/Save/$PILOT.svg"
echo "screenshots in $SHOTS:"
ls "$SHOTS"
if [ "$failures" -ne 0 ]; then
  echo "--- program log"
  cat "$LOG"
  exit 1
fi
echo "the real-window run passed"
