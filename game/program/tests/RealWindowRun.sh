#!/usr/bin/env bash
# The game as a player meets it, in a real X window (run under `xvfb-run -a` with an
# 800 x 600 screen): `kart` starts from its folder with no settings; the run gives the
# window the focus, drives the menus with xdotool pointer clicks and the race with keys,
# and captures the X root window as BMPs into SHOTS. It never waits a fixed time for the
# game: it waits for what it must see, the program's lines (a screen drawn, "Race mode"
# lines) or a pixel of a screenshot, each within a generous limit, so that a slow machine
# only takes longer. The path: the intro's picture whole and centred, the window covering
# the screen; a second copy started beside the first shows "already
# running" in a window and ends with 0; a new pilot, the main menu, pilots, options and
# the screen options, time trial and its best times, championship set-up and standings,
# network game, career and shop, then a single race (shortest layout, 4 karts, 1 lap):
# loading, the countdown under the start gantry, the race with its HUD, Escape and quit
# from the pause dialog, the results, back to the menus and quit from the main menu (exit
# code 0, settings with the new pilot and the profile written, no temporary file left). A
# second start with the pilot's profile damaged is not refused (the single-instance lock
# was released): it sets the profile aside, tells so in an alert naming the file, and ends
# by SIGTERM with 0.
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
# The keyboard race keeps its replay picture here too.
find "$SHOTS" -maxdepth 1 -name "*.bmp" ! -name replay.bmp -delete
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Screen size: the game draws full screen at 800 x 600 on an 800 x 600 screen.
W=800
H=600

# The centre of a control of a menu script, in screen pixels (x right, y down): the
# script places it by fractions, x to the right and y upwards from the bottom; a menu
# button without a size has the default one.
centre() { # SCRIPT NAME
  awk -v want="\"$2\"" -v W=$W -v H=$H '
    function done() {
      if (sx == "") { sx = (class == "MenuButton") ? 0.13 : 0; sy = (class == "MenuButton") ? 0.08 : 0 }
      printf "%d %d\n", (x + sx / 2) * W, (1 - (y + sy / 2)) * H; exit }
    $1 == "new" { if (hit) done(); class = $2; next }
    $1 == "name" { if (hit) done(); hit = ($2 == want); x = y = sx = sy = ""; next }
    hit && $1 == "x" { x = $2 } hit && $1 == "y" { y = $2 }
    hit && $1 == "size_x" { sx = $2 } hit && $1 == "size_y" { sy = $2 }
    hit && $1 == "}" { done() }' "$SCRIPTS/$1"
}

# A move in two steps, so the game sees the pointer travel, then the click. The game
# places a button where the pointer was when it went down, also when the moves and the
# click fall into one slow frame; what the click does is waited for by the caller.
click_at() { # X Y
  xdotool mousemove "$1" "$2" mousemove_relative 1 0 click 1
}

click() { # SCRIPT NAME
  local at
  at=$(centre "$1" "$2")
  if [ -z "$at" ]; then fail "no control \"$2\" in $1"; return; fi
  click_at $at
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

# Waits for a screen by its container: true once a frame of it was drawn (after COUNT
# earlier ones); the game tells so when that frame is presented, its fades over.
screen_count() { grep -cF "Menu screen \"$1\" drawn" "$LOG" 2>/dev/null; }
wait_screen() { # CONTAINER [SECONDS]
  local before=${SEEN[$1]:-0} i
  for ((i = 0; i < ${2:-60} * 10; i++)); do
    if [ "$(screen_count "$1")" -gt "$before" ]; then
      SEEN[$1]=$(screen_count "$1")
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
  # The run's pilot goes, as at the run's end: the other runs of the program start from
  # this folder, and a pilot left behind changes what they see.
  rm -f "$DIR/Save/$PILOT.svg" "$DIR/Save/$PILOT.svg".damaged*
  echo "--- program log"
  grep -v "^NI D3D" "$LOG"
  exit 1
}
declare -A SEEN

# A screenshot, which must differ from a blank frame (more than a few colours). With
# SECONDS, a blank one is taken again until then (a screen just shown may not be drawn yet
# when the machine is busy).
shot() { # NAME [SECONDS]
  local colours i
  for ((i = 0; i <= ${2:-0} * 5; i++)); do
    "$XSHOT" "$SHOTS/$1.bmp" || { fail "no screenshot $1"; return; }
    colours=$(tail -c +55 "$SHOTS/$1.bmp" | od -An -v -tx1 -w3 | sort -u | head -16 | wc -l)
    [ "$colours" -ge 16 ] && return
    sleep 0.2
  done
  fail "screenshot $1 is blank ($colours colours)"
}

# A pixel of a screenshot (x right, y down): "blue green red" (the BMP is 24-bit, bottom up).
pixel() { # FILE X Y
  od -An -tu1 -j $((54 + ((H - 1 - $3) * W + $2) * 3)) -N3 "$1"
}

# The pixels of a rectangle of a screenshot for which the awk test on b, g and r holds.
count_pixels() { # FILE X0 Y0 X1 Y1 TEST
  local y
  for ((y = $3; y < $5; y++)); do
    od -An -v -tu1 -w3 -j $((54 + ((H - 1 - y) * W + $2) * 3)) -N $((($4 - $2) * 3)) "$1"
  done | awk "{ b = \$1; g = \$2; r = \$3 } $6 { n++ } END { print n + 0 }"
}

# Takes screenshots as NAME until the test holds for at least COUNT pixels of the
# rectangle, at most SECONDS; false when it never does (shot_until: with a failure).
shot_poll() { # NAME SECONDS X0 Y0 X1 Y1 TEST COUNT
  local i
  for ((i = 0; i < $2 * 5; i++)); do
    "$XSHOT" "$SHOTS/$1.bmp" || return 1
    [ "$(count_pixels "$SHOTS/$1.bmp" "$3" "$4" "$5" "$6" "$7")" -ge "$8" ] && return 0
    sleep 0.2
  done
  return 1
}

shot_until() { # NAME SECONDS X0 Y0 X1 Y1 TEST COUNT WHAT
  shot_poll "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" && return 0
  fail "$1: $9"
  return 1
}

# The popup's dark blue box covers the middle of the screen, around its text and buttons;
# the race alone there is grey road, karts and walls.
dialog_drawn() { # FILE
  local at b g r
  for at in "200 280" "600 280" "400 300"; do
    read -r b g r < <(pixel "$1" $at)
    [ "${b:-0}" -gt $((${r:-0} + 25)) ] && [ "$b" -gt $((${g:-0} + 15)) ] || return 1
  done
}

start_kart() {
  : >"$LOG"
  SEEN=()
  SDL_VIDEODRIVER=x11 "$KART" 2>"$LOG" &
  PID=$!
}

# Without a window manager nothing gives the game's window the input focus (the game's
# input reads the keyboard and the mouse only while it is the active application).
# Only the mapped window takes the focus (the program may own unmapped helper windows too),
# and the typing that follows waits until the focus is really there: after the second
# copy's box closes, the server may hand the focus back late.
focus_kart() {
  local wid i
  wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$PID" 2>/dev/null | head -1)
  if [ -z "$wid" ]; then fail "no window of the game"; return; fi
  for ((i = 0; i < 50; i++)); do
    xdotool windowfocus "$wid" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && return 0
    sleep 0.1
  done
  fail "the game's window did not take the focus"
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

# Back to the main menu by a button; a championship or career that was not saved asks
# first (the popup's "No" leaves without saving).
back_to_main() { # SCRIPT NAME
  local menus=${SEEN[container_menu_principal]:-0} alerts=${SEEN[alert_container]:-0} i
  click "$1" "$2"
  for ((i = 0; i < 600; i++)); do
    [ "$(screen_count container_menu_principal)" -gt "$menus" ] && break
    if [ "$(screen_count alert_container)" -gt "$alerts" ]; then
      SEEN[alert_container]=$(screen_count alert_container)
      click_at 476 294
      break
    fi
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  wait_screen container_menu_principal
}

# A key tap until the program's line shows what it did: a frame that comes late may not
# see a short tap, which is tapped again, each time held a little longer.
tap_until() { # KEY TEXT SECONDS
  local i j n
  n=$(grep -cF -- "$2" "$LOG")
  for ((i = 1; i <= $3; i++)); do
    xdotool keydown "$1" sleep "0.$((i < 9 ? i : 9))" keyup "$1"
    for ((j = 0; j < 10; j++)); do
      [ "$(grep -cF -- "$2" "$LOG")" -gt "$n" ] && return 0
      sleep 0.1
    done
  done
  fail "$1 did not bring: $2"
  return 1
}

# A fresh start: no settings, no profile of this run, no movies.
rm -f "$DIR/data/settings.cfg" "$DIR/Save/$PILOT.svg" "$DIR/Save/$PILOT.svg".damaged*
rm -rf "$DIR/data/Cinematiques"

start_kart
# The intro's container shows for 2 s between the two (missing) movies, in the movies'
# 640 x 480 scaled to the screen: its picture whole and centred, the sun (at 320, 250 of
# the picture) in the middle of the screen, once its fade-in is over.
wait_for 'Menu screen "intro_container"' 120 &&
  shot_until intro 4 380 290 420 330 "r > 200 && g > 100 && b < 120" 1200 \
    "the intro's picture is not whole and centred on the screen"
wait_screen container_sp_nouveau 120
focus_kart
# Full screen: the game's window covers the screen, whatever mode it was in before.
covers_screen() {
  local wid WIDTH HEIGHT X Y SCREEN WINDOW
  wid=$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
  [ "${WIDTH:-0}" -eq $W ] && [ "${HEIGHT:-0}" -eq $H ] ||
    fail "the game's window is ${WIDTH:-?} x ${HEIGHT:-?}, not the screen's $W x $H"
}
covers_screen

# A second copy while the first runs: the single-instance lock refuses it, and it says so
# in a window (the system's box, or the game's own where the system has none) until the
# player answers; then it ends with 0 and the first runs on.
SECOND_LOG=$SHOTS/second.log
# The box is found by its process, or else as the one new window on the screen: the box
# the toolkit draws itself where the X server has core fonts carries no process id and no
# class, and its UTF-8 title is not matched by xdotool's name search, so the screen's
# windows are listed by xshot.
windows_before=$("$XSHOT" --windows | sort)
SDL_VIDEODRIVER=x11 "$KART" 2>"$SECOND_LOG" &
SECOND=$!
# A window seen once may be gone the next moment (a window closed as the box opens): the
# box is the one whose place can still be read.
box= geometry=
for ((i = 0; i < 300 && ${#box} == 0; i++)); do
  box=$(xdotool search --onlyvisible --pid "$SECOND" 2>/dev/null | head -1)
  [ -n "$box" ] || box=$(comm -13 <(echo "$windows_before") <("$XSHOT" --windows | sort) | head -1)
  if [ -n "$box" ] && ! geometry=$(xdotool getwindowgeometry --shell "$box" 2>/dev/null); then
    box=
  fi
  [ -n "$box" ] || sleep 0.2
done
if [ -z "$box" ]; then
  fail "the second copy showed no window: $(cat "$SECOND_LOG")"
else
  eval "$geometry"
  # The box is drawn once most of its rectangle is its own flat background.
  bx=$X by=$Y bw=$WIDTH bh=$HEIGHT
  for ((i = 0; i < 150; i++)); do
    "$XSHOT" "$SHOTS/already-running.bmp" || break
    read -r b0 g0 r0 < <(pixel "$SHOTS/already-running.bmp" $((bx + 3)) $((by + 3)))
    [ "$(count_pixels "$SHOTS/already-running.bmp" $bx $by $((bx + bw)) $((by + bh)) \
         "b == $b0 && g == $g0 && r == $r0")" -ge $((bw * bh / 2)) ] && break
    sleep 0.2
  done
  [ "$i" -lt 150 ] || fail "the second copy's box was not drawn"
  xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key --window "$box" Return
  for ((i = 0; i < 50 && $(kill -0 "$SECOND" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 0.1; done
  # Without the focus, its button answers a click (the game's own box has it at the
  # bottom, in the middle).
  kill -0 "$SECOND" 2>/dev/null && click_at $((bx + bw / 2)) $((by + bh - 36))
fi
for ((i = 0; i < 300 && $(kill -0 "$SECOND" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 0.1; done
if kill -0 "$SECOND" 2>/dev/null; then
  fail "the second copy did not end once answered"
  kill -9 "$SECOND"
fi
wait "$SECOND"
code=$?
[ "$code" -eq 0 ] || fail "the second copy ended with code $code"
running=$(grep "^901," "$SCRIPTS/local.txt" | cut -d, -f2- | tr -d '\r')
grep -qF -- "$running" "$SECOND_LOG" || fail "the second copy did not say \"$running\": $(cat "$SECOND_LOG")"
kill -0 "$PID" 2>/dev/null || fail "the first copy ended with the second"
focus_kart

shot new-pilot
# The name box has the focus; a click keeps it there. The name shows in the box. On a
# loaded machine the keys can reach the window before it holds the focus again after the
# second copy's box: then the box is emptied and the name typed once more.
for ((attempt = 1; attempt <= 3; attempt++)); do
  [ "$attempt" -gt 1 ] && focus_kart
  click menu_principal.txt sp_player_name
  [ "$attempt" -gt 1 ] && xdotool key --delay 50 $(printf 'BackSpace %.0s' {1..24})
  xdotool type --delay 150 "$PILOT"
  shot_poll new-pilot-typed 15 170 258 630 298 "r > 200 && g > 200 && b > 200" 150 && break
done
[ "$attempt" -le 3 ] || fail "new-pilot-typed: the typed name did not show"
click menu_principal.txt menu_sp_nouveau_accepter
wait_screen container_menu_principal && shot main-menu

# Pilots: the list with the new pilot (made, not yet chosen, so no row is); its row
# chosen, its button loads it (orange once usable) and comes back to the main menu.
click menu_principal.txt menu_pilote
wait_screen base_container && shot profiles
click_at 215 165
shot_until profile-chosen 30 80 495 240 520 "r > 200 && g > 100 && b < 100" 20 "choosing the pilot's row did not offer its loading"
click menu_principal.txt menu_sp_charger
wait_screen container_menu_principal
click menu_principal.txt menu_options
wait_screen container_options && shot options
# The screen options: the display named after what renders it, whole in its row.
click menu_principal.txt options_video
wait_screen container_option_video && shot options-screen
click menu_principal.txt video_retour
wait_screen container_options
click menu_principal.txt options_retour
wait_screen container_menu_principal

# Time trial and its best times.
click menu_principal.txt menu_contre_la_montre
wait_screen container_course_montre_menu_principal && shot time-trial
click menu_course_montre.txt course_montre_meilleurs_temps
wait_screen container_course_montre_meilleur_temps && shot time-trial-best
click menu_course_montre.txt course_montre_meilleurs_retour
wait_screen container_course_montre_menu_principal
# Nothing of a time trial can be saved: leaving it asks nothing.
alerts=$(grep -cF 'Menu screen "alert_container"' "$LOG")
click menu_course_montre.txt course_montre_retour
wait_screen container_menu_principal
[ "$(grep -cF 'Menu screen "alert_container"' "$LOG")" -eq "$alerts" ] || fail "leaving the time trial asked a question"

# The chosen row of a circuit list turns yellow.
ROW_CHOSEN="r > 200 && g > 200 && b < 100"
# Championship set-up, then the championship of one circuit (the shortest layout, the
# list's last row ticked) and its standings, all before any race.
click menu_principal.txt menu_arcade
click menu_principal.txt arcade_champ
click menu_principal.txt arcade_champ_new
wait_screen container_arcade_championnat_selection
click_at 150 471
shot_until championship 30 60 462 260 480 "$ROW_CHOSEN" 20 "the circuit was not ticked"
click menu_arcade.txt arcade_championnat_creer_accepter
wait_screen container_arcade_championnat && shot championship-circuits
click menu_arcade_championnat.txt piton_arcade_classement
wait_screen container_championnat_classement_general && shot standings
click menu_arcade_championnat.txt arcade_classement_retour
wait_screen container_arcade_championnat
back_to_main menu_arcade_championnat.txt piton_arcade_menu_principal

# Network game: the hosting screen (nothing is hosted: no socket opens).
click menu_principal.txt menu_multijoueur
click menu_principal.txt multi_creer
wait_screen container_multijoueur_create_game && shot lobby
click menu_multijoueur.txt creer_retour
wait_screen container_menu_principal

# Career: a new one, its championship screen, the garage and the shop.
click menu_principal.txt menu_carriere
click menu_principal.txt carriere_new
wait_screen container_carriere_championnat && shot career
click menu_carriere.txt bouton_garage
wait_screen container_carriere_pieces
click menu_carriere_pieces.txt bouton_magasin
wait_screen container_carriere_magasin && shot shop
click menu_carriere_magasin.txt Championnat
wait_screen container_carriere_championnat
back_to_main menu_carriere.txt piton_carriere_quitter

# The single race: shortest layout ("The Stadium - short", the last row the 100cc list
# shows; its scroll bar shows that one more is below), 4 karts (the default), 1 lap (3 by
# default, two presses on "-").
click menu_principal.txt menu_arcade
click menu_principal.txt arcade_single
wait_screen container_arcade_course_simple
click_at 150 471
click menu_arcade.txt arcade_cs_tours_moins
click menu_arcade.txt arcade_cs_tours_moins
shot_until single-race 30 60 462 260 480 "$ROW_CHOSEN" 20 "the circuit was not chosen"
click menu_arcade.txt arcade_cs_course
# The loading screen is up only while the race loads: shot as soon as it shows.
loads=$(grep -cF 'Menu screen "base_container"' "$LOG")
for ((i = 0; i < 600; i++)); do
  [ "$(grep -cF 'Menu screen "base_container"' "$LOG")" -gt "$loads" ] && break
  sleep 0.1
done
# Shots from the moment it shows until the race is loaded: the first one that is drawn is
# the loading screen, the last one taken before the load ended has the fullest bar (the
# screen draws on its own thread while the load runs, in steps of a second or less here).
rm -f "$SHOTS/loading.bmp" "$SHOTS/loading-later.bmp"
loading_shots=0
load_start=$EPOCHREALTIME
for ((i = 0; i < 6000; i++)); do
  grep -qF "Race mode: the race is loaded" "$LOG" && break
  kill -0 "$PID" 2>/dev/null || break
  "$XSHOT" "$SHOTS/loading-next.bmp" || break
  grep -qF "Race mode: the race is loaded" "$LOG" && break
  loading_shots=$((loading_shots + 1))
  if [ ! -f "$SHOTS/loading.bmp" ]; then
    colours=$(tail -c +55 "$SHOTS/loading-next.bmp" | od -An -v -tx1 -w3 | sort -u | head -16 | wc -l)
    [ "$colours" -ge 16 ] && cp "$SHOTS/loading-next.bmp" "$SHOTS/loading.bmp"
  else
    mv "$SHOTS/loading-next.bmp" "$SHOTS/loading-later.bmp"
  fi
done
rm -f "$SHOTS/loading-next.bmp"
load_ms=$(( (${EPOCHREALTIME/./} - ${load_start/./}) / 1000 ))
echo "the race loaded in $load_ms ms; $loading_shots shots of the loading screen"
# An optimised build can load the race before the first shot is taken, or before the
# screen's thread, waiting for the renderer the load holds, draws its first picture (on a
# busy machine that took over a second): then there is nothing to look at, which is no
# fault of the screen.
if [ ! -f "$SHOTS/loading.bmp" ]; then
  if { [ "$loading_shots" -eq 0 ] || [ "$load_ms" -lt 2000 ]; } && grep -qF "Race mode: the race is loaded" "$LOG"; then
    echo "note: no shot of the loading screen was drawn before the race was loaded"
  else
    fail "no screenshot of the loading screen before the race was loaded"
  fi
fi
wait_for "Race mode: the race is loaded" 180
# The countdown on the grid, under the start gantry: the last shot before the start.
for ((i = 0; i < 3000; i++)); do
  grep -qF "Race mode: the race started" "$LOG" && break
  kill -0 "$PID" 2>/dev/null || break
  "$XSHOT" "$SHOTS/countdown-next.bmp" && mv "$SHOTS/countdown-next.bmp" "$SHOTS/countdown.bmp"
done
wait_for "Race mode: the race started" 120
# The player's kart accelerates, held for a few seconds of the race.
xdotool keydown Up
sleep 4
shot race
xdotool keyup Up
tap_until Escape "Race mode: dialog" 10
# The dialog is drawn from the frame that opened it.
for ((i = 0; i < 150; i++)); do
  "$XSHOT" "$SHOTS/pause.bmp" && dialog_drawn "$SHOTS/pause.bmp" && break
  sleep 0.2
done
dialog_drawn "$SHOTS/pause.bmp" || fail "the pause dialog is not drawn in pause.bmp"
# The dialog's first button (Quit) answers to its hot key: the player retires and the
# results come.
tap_until q "answered 0" 10
wait_screen container_championship_apres_course 180 && shot results
click menu_championnat_apres_course.txt championnat_apres_course_continuer
wait_screen container_arcade_course_simple 60
back_to_main menu_arcade.txt arcade_cs_retour

# Quit from the main menu: the menus fade out and the program ends.
click menu_principal.txt menu_quitter
wait_exit 60
code=$?
[ "$code" -eq 0 ] || fail "the first run ended with code $code"
grep -q "^Profile.LastProfile.*$PILOT" "$DIR/data/settings.cfg" 2>/dev/null ||
  fail "settings.cfg was not written: $(cat "$DIR/data/settings.cfg" 2>/dev/null)"
[ -f "$DIR/Save/$PILOT.svg" ] || fail "the profile \"$PILOT\" was not written"
leftovers=$(find "$DIR/data" "$DIR/Save" -maxdepth 2 \( -name '*.tmp' -o -name '*~' -o -name '*.new' \) 2>/dev/null)
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

# Again, with the pilot's profile damaged: the single-instance lock is free (the second
# start is not refused); the profile is set aside whole and an alert over the main menu
# names its file; its back button shows the main menu; SIGTERM ends the program with 0.
DAMAGED="VERSION1 damaged on purpose"
printf '%s' "$DAMAGED" >"$DIR/Save/$PILOT.svg"
start_kart
wait_screen alert_container 120 && shot file-trouble
grep -qF "File trouble shown: Save/$PILOT.svg" "$LOG" || fail "the alert did not name Save/$PILOT.svg"
[ "$(cat "$DIR/Save/$PILOT.svg.damaged" 2>/dev/null)" = "$DAMAGED" ] || fail "the damaged profile was not set aside whole"
focus_kart
click_at 476 294
wait_screen container_menu_principal 60
kill -TERM "$PID"
wait_exit 60
code=$?
[ "$code" -eq 0 ] || fail "the second run ended with code $code"

rm -f "$DIR/Save/$PILOT.svg" "$DIR/Save/$PILOT.svg".damaged*
echo "screenshots in $SHOTS:"
ls "$SHOTS"
if [ "$failures" -ne 0 ]; then
  echo "--- program log"
  grep -v "^NI D3D" "$LOG"
  exit 1
fi
echo "the real-window run passed"
