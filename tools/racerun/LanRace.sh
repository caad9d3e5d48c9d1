#!/bin/bash
# A LAN race on loopback: a host, a joiner that finds it by search, a joiner that types its
# address, and a hostile peer sending the host garbage for ten seconds. Every racerun's kart
# 0 is driven by its computer pilot; the host's series has two circuits of one lap. Fails
# unless all four end well, the joins get kart numbers 7, 6, 5, every circuit is loaded and
# raced, the clients' race clocks only move forward, and the three players print the same
# results and standings for both circuits.
#   LanRace.sh RACERUN NETHOSTILE   (run in a folder holding data/)
set -u
RACERUN=$1
NETHOSTILE=$2
LIMIT=420   # seconds each process may take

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

for DIR in host search typed; do
    rm -rf "$DIR"
    mkdir -p "$DIR"
    ln -s ../data "$DIR/data"
done
PIDS=()
cleanup() {
    for PID in "${PIDS[@]}"; do kill "$PID" 2>/dev/null; done
}
trap cleanup EXIT

COMMON=(--laps 1 --circuits 2 --players 3 --track stade-court)
(cd host && exec timeout "$LIMIT" "$RACERUN" --host "$PORT" "${COMMON[@]}" --seed 3 >out.txt 2>err.txt) &
HOST=$!
PIDS+=("$HOST")
sleep 1
timeout 60 "$NETHOSTILE" --port "$PORT" --seconds 10 --seed 5 --connections 200 --datagrams 2000 >hostile.txt 2>&1 &
HOSTILE=$!
PIDS+=("$HOSTILE")
(cd search && exec timeout "$LIMIT" "$RACERUN" --join --search-port "$PORT" "${COMMON[@]}" --seed 4 >out.txt 2>err.txt) &
SEARCH=$!
PIDS+=("$SEARCH")
# The typed joiner comes once the searching one has its kart number, so that the kart
# numbers are given in a known order.
for _ in $(seq 1 300); do
    grep -q "lobby" search/out.txt 2>/dev/null && break
    sleep 0.1
done
(cd typed && exec timeout "$LIMIT" "$RACERUN" --join "127.0.0.1:$PORT" "${COMMON[@]}" --seed 5 >out.txt 2>err.txt) &
TYPED=$!
PIDS+=("$TYPED")

FAILED=0
for NAME in HOST SEARCH TYPED HOSTILE; do
    wait "${!NAME}"
    CODE=$?
    if [ "$CODE" != 0 ]; then
        echo "$NAME exited with $CODE"
        FAILED=1
    fi
done
PIDS=()
for DIR in host search typed; do
    echo "===== $DIR"
    cat "$DIR/out.txt"
    tail -n 20 "$DIR/err.txt"
done
echo "===== hostile"
cat hostile.txt

fail() {
    echo "FAILED: $*"
    FAILED=1
}
# Joins in order: the host's own kart 7, then 6 (by search) and 5 (typed address).
JOINS=$(grep -o "joined with kart [0-9]" host/out.txt | tr -d '\n')
[ "$JOINS" = "joined with kart 7joined with kart 6joined with kart 5" ] || fail "kart numbers: $JOINS"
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
[ "$(grep -c "loaded (its kart state 20)" host/out.txt)" = 6 ] || fail "the host did not see every player loaded at its 20th kart state"
for DIR in search typed; do
    [ "$(grep -c "the race clock only moved forward" "$DIR/out.txt")" = 2 ] || fail "$DIR: the race clock went backwards"
done
grep -q "net: frame time" host/out.txt || fail "the host printed no frame time"
grep -q "^nethostile:" hostile.txt || fail "the hostile peer did not finish"
# The results records and standings, identical everywhere.
records() { grep -E "^(results of|  place|standings after)" "$1/out.txt"; }
[ -n "$(records host)" ] || fail "no results"
[ "$(records host)" = "$(records search)" ] || fail "the searching joiner's results differ from the host's"
[ "$(records host)" = "$(records typed)" ] || fail "the typing joiner's results differ from the host's"
exit $FAILED
