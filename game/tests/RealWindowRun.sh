#!/usr/bin/env bash
# The game as a player meets it, in a real X window (run under `xvfb-run -a` with an
# 800 x 600 screen): `kart` starts from its folder, the run waits for each screen by the
# program's "Menu screen" lines, gives the window the focus, clicks and types with xdotool
# and captures the X root window as BMPs into SHOTS; SIGTERM ends it (exit code 0, the
# settings written, no temporary file left); a second start is not refused (the
# single-instance lock was released) and ends the same way. KART_DRIVE_MENUS=1 drives the
# menus further (new pilot, main menu, pilots, options, quit, then Alt+F4 after a restart).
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
  give_up
}

# The rest of the run needs the screen that did not come: the program's log, and the end.
give_up() {
  kill "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
  echo "--- program log"
  grep -v "^NI D3D" "$LOG"
  exit 1
}
declare -A SEEN

# A screenshot, which must differ from a blank frame (more than a few colours).
shot() { # NAME
  "$XSHOT" "$SHOTS/$1.bmp" || { fail "no screenshot $1"; return; }
  local colours
  colours=$(tail -c +55 "$SHOTS/$1.bmp" | od -An -v -tx1 -w3 | sort -u | head -16 | wc -l)
  [ "$colours" -ge 16 ] || fail "screenshot $1 is blank ($colours colours)"
}

start_kart() {
  : >"$LOG"
  SEEN=()
  SDL_VIDEODRIVER=x11 "$KART" 2>"$LOG" &
  PID=$!
}

# Without a window manager nothing gives the game's window the input focus (the game's
# input reads the keyboard and the mouse only while it is the active application).
focus_kart() {
  local wid
  wid=$(xdotool search --sync --pid "$PID" 2>/dev/null | head -1)
  if [ -z "$wid" ]; then fail "no window of the game"; return; fi
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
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
# The intro's container shows for 2 s between the two (missing) movies.
wait_for 'Menu screen "intro_container"' 120 && sleep 0.3 && shot intro
if [ "$(screen_count container_sp_nouveau)" -eq 0 ]; then wait_screen container_sp_nouveau 120; else sleep 1; fi
SEEN[container_sp_nouveau]=$(screen_count container_sp_nouveau)
focus_kart
shot new-pilot
# The name box takes the focus from a click and a first typed letter.
click menu_principal.txt sp_player_name
xdotool keydown W sleep 0.3 keyup W
sleep 1
shot new-pilot-typed

if [ "${KART_DRIVE_MENUS:-0}" = 1 ]; then
  # Driving the menus further: under Xvfb the game stops taking the pointer and the keys
  # after the first few events (the open fault of the real-window run), so this part runs
  # only on request.
  xdotool type --delay 300 "indow Pilot"
  click menu_principal.txt menu_sp_nouveau_accepter
  wait_screen container_menu_principal && shot main-menu
  click menu_principal.txt menu_pilote
  wait_screen base_container && shot profiles
  click menu_principal.txt menu_sp_charger
  wait_screen container_menu_principal
  click menu_principal.txt menu_options
  wait_screen container_options && shot options
  xdotool key Escape
  sleep 1.5
  click menu_principal.txt menu_quitter
  sleep 1
  shot quit-question
  xdotool key Return
else
  kill -TERM "$PID"
fi
wait_exit 60
code=$?
[ "$code" -eq 0 ] || fail "the first run ended with code $code"
grep -q "^Profile.LastProfile" "$DIR/data/settings.cfg" 2>/dev/null ||
  fail "settings.cfg was not written: $(cat "$DIR/data/settings.cfg" 2>/dev/null)"
leftovers=$(find "$DIR/data" "$DIR/Save" -maxdepth 2 \( -name '*.tmp' -o -name '*~' -o -name '*.new' \) 2>/dev/null)
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

# Again: the single-instance lock is free (the second start is not refused and reaches
# its first screen), and it ends with 0.
start_kart
if [ "${KART_DRIVE_MENUS:-0}" = 1 ]; then
  wait_screen container_menu_principal 120 && focus_kart && shot main-menu-again
  xdotool key alt+F4
else
  wait_screen container_sp_nouveau 120
  kill -TERM "$PID"
fi
wait_exit 60
code=$?
[ "$code" -eq 0 ] || fail "the second run ended with code $code"

rm -f "$DIR/Save/$PILOT.svg"
echo "screenshots in $SHOTS:"
ls "$SHOTS"
if [ "$failures" -ne 0 ]; then
  echo "--- program log"
  cat "$LOG"
  exit 1
fi
echo "the real-window run passed"
