#!/bin/bash
# A LAN race on loopback: a host, a joiner that finds it by search, a joiner that types its
# address, a joiner that goes silent once its ready flag is out, a hostile peer sending the
# host garbage for ten seconds, and a forger sending every machine the closed notice (one
# byte, type 251) from the players' and the host's ports through a raw socket, and as a frame
# on a connection of its own. Two seconds into the first race a second forger sends, within
# two seconds, 10,000 kart states from the searching joiner's port to the host and 10,000
# from the host's port to that joiner, their sequence numbers walking 2^20 at a time round
# the counter, then running from afar and from 1. From the lobby on, a third forger sends
# kart states from the typing joiner's port to the host and from the host's port to it:
# four in a row every 1/30 s numbered from 0x70000001, six every 0.25 s numbered from 100
# behind the peer's, and replays of the peer's own a second later; their states (but the
# replays) carry the top speed of the speed byte (24.43 m/s). Two seconds into the second
# race a fourth sends one kart state each way between the host and the searching joiner,
# half a window ahead of the peer's numbers (a forger who sees the traffic), which the
# filters take; it prints how long each end then waited for the other's kart states. Every racerun's kart 0 is driven by its
# computer pilot; the host's series has two circuits of one lap. Fails unless all end well,
# the joins get kart numbers 7, 6, 5, 4, the host drops the silent joiner while the others
# wait to load, every circuit is loaded and raced by the others, nobody is dropped while
# racing, both ends of the forged walk take each other's kart states again within a second
# of it, no kart of a joiner has a top speed in the results above the one its own kart states
# carried, each kart that raced has a time and
# a top speed its class reaches, the clients'
# race clocks only move forward, the three honest players print the same results and
# standings for both circuits, and each circuit's results list every kart of its race
# exactly once.
#   LanRace.sh RACERUN NETHOSTILE   (run in a folder holding data/)
set -u
RACERUN=$1
NETHOSTILE=$2
LIMIT=420   # seconds each process may take
SILENCE=20  # seconds the host waits for a silent player while the others load

# A free port: nothing listening on it (the search uses the same port number over UDP).
PORT=0
for _ in $(seq 1 20); do
    CANDIDATE=$((30000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$CANDIDATE") 2>/dev/null; then
        PORT=$CANDIDATE
        break
    fi
done
if [ "$PORT" = 0 ]; then
    echo "no free port found"
    exit 1
fi

for DIR in host search typed silent; do
    rm -rf "$DIR"
    mkdir -p "$DIR"
    ln -s ../data "$DIR/data"
done
rm -f forged.txt hostile.txt walk.txt states.txt ahead.txt
PIDS=()
cleanup() {
    for PID in "${PIDS[@]}"; do kill "$PID" 2>/dev/null; done
}
trap cleanup EXIT

# Waits until the file holds the text (at most 30 s, or the seconds given).
await() {
    for _ in $(seq 1 $((${3:-30} * 10))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
udp_port() { grep -o "^net: UDP port [0-9]*" "$1/out.txt" | head -n 1 | grep -o "[0-9]*$"; }

COMMON=(--laps 1 --circuits 2 --players 4 --track stade-court)
(cd host && exec timeout "$LIMIT" "$RACERUN" --host "$PORT" "${COMMON[@]}" --silence-limit "$SILENCE" --seed 3 >out.txt 2>err.txt) &
HOST=$!
PIDS+=("$HOST")
sleep 1
timeout 60 "$NETHOSTILE" --port "$PORT" --seconds 10 --seed 5 --connections 200 --datagrams 2000 >hostile.txt 2>&1 &
HOSTILE=$!
PIDS+=("$HOSTILE")
(cd search && exec timeout "$LIMIT" "$RACERUN" --join --search-port "$PORT" "${COMMON[@]}" --seed 4 >out.txt 2>err.txt) &
SEARCH=$!
PIDS+=("$SEARCH")
# Each joiner comes once the one before it has its kart number, so that the kart numbers
# are given in a known order.
await search/out.txt "lobby"
(cd typed && exec timeout "$LIMIT" "$RACERUN" --join "127.0.0.1:$PORT" "${COMMON[@]}" --seed 5 >out.txt 2>err.txt) &
TYPED=$!
PIDS+=("$TYPED")
await typed/out.txt "lobby"
(cd silent && exec timeout "$LIMIT" "$RACERUN" --join "127.0.0.1:$PORT" "${COMMON[@]}" --seed 6 --go-silent 90 \
    >out.txt 2>err.txt) &
SILENT=$!
PIDS+=("$SILENT")

# The forger, once the honest machines' UDP ports are known, until the host ends.
for DIR in host search typed; do await "$DIR/out.txt" "^net: UDP port"; done
PLAYERS="$(udp_port host),$(udp_port search),$(udp_port typed)"
timeout "$LIMIT" "$NETHOSTILE" --port "$PORT" --forge-from "$PLAYERS" --forge-to "$PLAYERS" --seconds "$LIMIT" \
    --until-gone "$HOST" >forged.txt 2>&1 &
FORGER=$!
PIDS+=("$FORGER")

# Forged kart states between the host and the typing joiner, until the host ends.
timeout "$LIMIT" "$NETHOSTILE" --port "$PORT" --states-from "$(udp_port typed)" --states-to "$(udp_port typed)" \
    --states far,behind,replay --seconds "$LIMIT" --until-gone "$HOST" >states.txt 2>&1 &
STATES=$!
PIDS+=("$STATES")

# The walk, two seconds into the first race.
WALK_SECONDS=2
await host/out.txt "s: race$" "$LIMIT" && sleep 2
timeout 60 "$NETHOSTILE" --port "$PORT" --walk-from "$(udp_port search)" --walk-to "$(udp_port search)" \
    --datagrams 10000 --seconds "$WALK_SECONDS" --seed 3 >walk.txt 2>&1 &
WALKER=$!
PIDS+=("$WALKER")

# One state each way ahead of the searching joiner's numbers, two seconds into the second
# race (not the typing joiner's: the forger of its states would take the state ahead for
# its peer's highest number, and number its own from there).
for _ in $(seq 1 $((LIMIT * 10))); do
    [ "$(grep -c "s: race$" host/out.txt)" -ge 2 ] && break
    sleep 0.1
done
sleep 2
timeout 60 "$NETHOSTILE" --port "$PORT" --states-from "$(udp_port search)" --states-to "$(udp_port search)" \
    --states ahead --seconds 30 >ahead.txt 2>&1 &
AHEAD=$!
PIDS+=("$AHEAD")

FAILED=0
for NAME in HOST SEARCH TYPED SILENT HOSTILE FORGER WALKER STATES AHEAD; do
    wait "${!NAME}"
    CODE=$?
    if [ "$CODE" != 0 ]; then
        echo "$NAME exited with $CODE"
        FAILED=1
    fi
done
PIDS=()
for DIR in host search typed silent; do
    echo "===== $DIR"
    cat "$DIR/out.txt"
    tail -n 20 "$DIR/err.txt"
done
echo "===== hostile"
cat hostile.txt
echo "===== forged"
cat forged.txt
echo "===== walk"
cat walk.txt
echo "===== forged kart states"
cat states.txt
echo "===== one state ahead"
cat ahead.txt

fail() {
    echo "FAILED: $*"
    FAILED=1
}
# Joins in order: the host's own kart 7, then 6 (by search), 5 (typed address), 4 (silent).
JOINS=$(grep -o "joined with kart [0-9]" host/out.txt | tr -d '\n')
[ "$JOINS" = "joined with kart 7joined with kart 6joined with kart 5joined with kart 4" ] || fail "kart numbers: $JOINS"
grep -q "found racerun at 127.0.0.1:$PORT" search/out.txt || fail "the search found no host"
# The host starts each circuit only once it has every joiner's ready flag. A joiner sees
# the other joiner's flag with the lobby's profiles, which a slow frame of the host can let
# its race setup overtake: a joiner must get the setup of both circuits.
[ "$(grep -c "ready flags were all here" host/out.txt)" = 2 ] || fail "host: ready flags not seen for both circuits"
for DIR in host search typed; do
    [ "$(grep -c "^results of circuit" "$DIR/out.txt")" = 2 ] || fail "$DIR: not two circuits of results"
done
for DIR in search typed; do
    [ "$(grep -c "race setup, " "$DIR/out.txt")" = 2 ] || fail "$DIR: no race setup for both circuits"
done
# The silent joiner is dropped while the others wait to load circuit 1, once, and only it.
grep -q "silent from now on" silent/out.txt || fail "the silent joiner did not go silent"
grep -q "Network: kart 4 (.*) sent nothing for" host/err.txt || fail "the host did not drop the silent joiner for its silence"
# Until the last results nobody else leaves (the joiners leave at the end).
left_before_end() { sed '/^results of circuit 2:/q' "$1/out.txt" | grep "^net: kart [0-9] left"; }
for DIR in host search typed; do
    [ "$(left_before_end "$DIR")" = "net: kart 4 left" ] || fail "$DIR: players left other than the silent one"
done
[ "$(grep -c "loaded (its kart state 20)" host/out.txt)" = 6 ] || fail "the host did not see every player loaded at its 20th kart state"
for DIR in search typed; do
    [ "$(grep -c "the race clock only moved forward" "$DIR/out.txt")" = 2 ] || fail "$DIR: the race clock went backwards"
done
grep -q "net: frame time" host/out.txt || fail "the host printed no frame time"
grep -q "^nethostile: [0-9]* connections" hostile.txt || fail "the hostile peer did not finish"
grep -q "^nethostile: forged [1-9][0-9]* closed notices from the players' ports and [1-9][0-9]* from the host's port" forged.txt ||
    fail "no closed notices were forged"
# The walk went out whole, nobody was dropped while racing, and each end of it took the
# other's kart states again within a second of it: the longest wait for one in the first race
# is at most the walk's time and a second.
grep -q "^nethostile: walked 10000 forged kart states from port [0-9]* to port $PORT and 10000 from port $PORT" walk.txt ||
    fail "the forged walk did not go out whole"
grep -q "while its kart raced" host/err.txt && fail "the host dropped a player while racing"
longest_wait() { sed -n "s/^net: circuit 1: the longest wait for a kart state while racing: .*$2 \([0-9.]*\) s.*/\1/p" "$1/out.txt"; }
for CHECK in "host|kart 6" "search|the host's"; do
    WAIT=$(longest_wait "${CHECK%%|*}" "${CHECK#*|}")
    echo "longest wait for a kart state in circuit 1 (${CHECK%%|*}, ${CHECK#*|}): ${WAIT:-none} s"
    awk -v w="$WAIT" -v limit="$WALK_SECONDS" 'BEGIN { exit !(w != "" && w + 0 <= limit + 1) }' ||
        fail "${CHECK%%|*}: the kart states of ${CHECK#*|} were not taken again within a second of the walk"
done
# The forged kart states went out beside the races, each kind each way, and the one state
# ahead too; none of the forged states' top speed reached the results. How long each end
# of the state ahead waited for the other's kart states in the second race is printed.
TYPED_PORT=$(udp_port typed)
for WAY in "$TYPED_PORT to port $PORT" "$PORT to port $TYPED_PORT"; do
    grep -qE "^nethostile: forged kart states from port $WAY: [1-9][0-9]* far, [1-9][0-9]* behind, [1-9][0-9]* replayed;" \
        states.txt || fail "the forged kart states from port $WAY did not all go out"
done
SEARCH_PORT=$(udp_port search)
for WAY in "$SEARCH_PORT to port $PORT" "$PORT to port $SEARCH_PORT"; do
    grep -qE "^nethostile: forged kart states from port $WAY: 1 ahead;" ahead.txt ||
        fail "the kart state ahead from port $WAY did not go out"
done
# A joiner's kart's top speed in the host's results is at most the one its own kart states
# carried (the forged ones carry 24.43 m/s, the speed byte's top, which a kart's own states
# carry too once it goes that fast).
result_speed() { sed -n "/^results of circuit $2:/,/^standings/s/^  place [0-9] kart $3 time .* speed \([0-9.]*\)$/\1/p" "$1/out.txt"; }
for DIR in search typed; do
    for CIRCUIT in 1 2; do
        OWN=$(sed -n "s/^net: circuit $CIRCUIT: the top speed its own kart states carried: \(kart [0-9] [0-9.]*\)$/\1/p" "$DIR/out.txt")
        KART=$(echo "$OWN" | awk '{print $2}')
        CARRIED=$(echo "$OWN" | awk '{print $3}')
        SHOWN=$(result_speed host "$CIRCUIT" "$KART")
        echo "circuit $CIRCUIT, $DIR's kart ${KART:-?}: top speed carried ${CARRIED:-none}, in the results ${SHOWN:-none}"
        awk -v c="$CARRIED" -v r="$SHOWN" 'BEGIN { exit !(c != "" && r != "" && r + 0 <= c + 0.005) }' ||
            fail "circuit $CIRCUIT: the results give $DIR's kart a top speed its own kart states did not carry"
    done
done
longest_wait_2() { sed -n "s/^net: circuit 2: the longest wait for a kart state while racing: .*$2 \([0-9.]*\) s.*/\1/p" "$1/out.txt"; }
echo "longest wait for a kart state in circuit 2, after the state ahead (host, kart 6): $(longest_wait_2 host "kart 6") s;" \
    "(search, the host's): $(longest_wait_2 search "the host's") s"
# The results records and standings, identical everywhere.
records() { grep -E "^(results of|  place|standings after)" "$1/out.txt"; }
[ -n "$(records host)" ] || fail "no results"
[ "$(records host)" = "$(records search)" ] || fail "the searching joiner's results differ from the host's"
[ "$(records host)" = "$(records typed)" ] || fail "the typing joiner's results differ from the host's"
# The others raced each circuit to its finish, not ended by the kart that left: the winner
# of each has a time of its own.
[ "$(grep -A1 "^results of circuit" host/out.txt | grep -cE "^  place 1 kart [0-9] time [0-9]")" = 2 ] ||
    fail "a circuit ended without a kart across the line"
# Every kart that raced crossed the line with a time of its own (a kart fading out after its
# finish ended the host's race about four seconds later, the others without a time), and no
# top speed is above what the class's karts reach (about 25 m/s): a kart another machine
# drives moves here only as its frames say.
[ "$(grep -cE "^  place [0-9] kart [0-9] time -" host/out.txt)" = 0 ] || fail "a kart that raced has no time"
awk '/^  place [0-9] kart [0-9] time / { if ($NF + 0 > 30) high = 1 } END { exit high }' host/out.txt ||
    fail "a top speed above 30 m/s"
# Each circuit's results list every kart of its race once: circuit 1 the silent joiner's
# kart too (after the others), circuit 2 the three that raced it.
karts_of() {
    awk -v c="results of circuit $2:" '$0 == c {f = 1; next} /^standings after/ {f = 0} f && /^  place/ {print $4}' "$1/out.txt"
}
for DIR in host search typed; do
    [ "$(karts_of "$DIR" 1 | sort | tr '\n' ' ')" = "4 5 6 7 " ] || fail "$DIR: circuit 1 does not list karts 4-7 once each"
    [ "$(karts_of "$DIR" 1 | tail -n 1)" = 4 ] || fail "$DIR: the kart that left is not listed last in circuit 1"
    [ "$(karts_of "$DIR" 2 | sort | tr '\n' ' ')" = "5 6 7 " ] || fail "$DIR: circuit 2 does not list karts 5-7 once each"
done
exit $FAILED
