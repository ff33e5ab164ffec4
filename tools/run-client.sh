#!/usr/bin/env bash
# What `make run` runs: starts the development hall as a child process (free ports, a fresh
# database in a temporary folder), points the desktop client at it and runs the client. With a
# display (DISPLAY or WAYLAND_DISPLAY) the client opens its window for a person; without one,
# or with --headless, its autopilot walks the road and writes a picture of every screen. The
# hall is stopped at the end, also on failure or Ctrl-C. Exits with the client's code (0 when
# the road succeeded); a failed step is named.
#
#   tools/run-client.sh BUILD_DIR [--headless] [--no-pictures] [runner options...]
# PLAZA_CLIENT replaces the client program (tests).
set -u

build=${1:?usage: tools/run-client.sh BUILD_DIR [--headless] [runner options...]}
shift
hall_program=$build/apps/devhall/plaza-devhall
client=${PLAZA_CLIENT:-$build/apps/plaza-desktop/plaza-desktop}
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/plaza-run.XXXXXX")
hall_log=$run_dir/hall.log
client_log=$run_dir/client.log
pictures=$run_dir/pictures
hall_pid=

say() { echo "make run: $*"; }
fail() {
    say "FAILED at step \"$1\": $2"
    exit 1
}

stop_hall() {
    [ -n "$hall_pid" ] || return 0
    if kill -0 "$hall_pid" 2>/dev/null; then kill -TERM "$hall_pid" 2>/dev/null; fi
    wait "$hall_pid" 2>/dev/null
    say "hall stopped (pid $hall_pid)"
    hall_pid=
}
trap stop_hall EXIT
trap 'say "interrupted"; exit 130' INT
trap 'say "terminated"; exit 143' TERM

# The hall's port of a server, from its "plaza-devhall: <name> server on <host>:<port>" line.
hall_port() { sed -n "s/^plaza-devhall: $1 server on .*:\([0-9]*\)$/\1/p" "$hall_log" | head -n 1; }

# The hall on free ports: the logon, message and HTTP servers on ports the system picks, the
# rooms from a random base (another base when one of them is taken).
start_hall() {
    local attempt waited base
    for attempt in 1 2 3 4 5; do
        # Below the range the system hands out to connections (32768 and up on Linux), where
        # the ten ports of a base collide with the connections of whatever else runs.
        base=$((10000 + RANDOM % 20000))
        "$hall_program" --database "$run_dir/hall.db" --logon-port 0 --message-port 0 --http-port 0 \
            --room-base-port "$base" >"$hall_log" 2>&1 &
        hall_pid=$!
        for waited in $(seq 1 300); do
            grep -q '^plaza-devhall: ready$' "$hall_log" && return 0
            kill -0 "$hall_pid" 2>/dev/null || break
            sleep 0.1
        done
        say "the hall did not start: $(tail -n 1 "$hall_log"); trying other ports"
        stop_hall
    done
    return 1
}

mode=
pictures_wanted=1
client_args=()
for arg in "$@"; do
    case $arg in
        --headless) mode=autopilot ;;
        --no-pictures) pictures_wanted= ;;
        *) client_args+=("$arg") ;;
    esac
done
if [ -z "$mode" ]; then
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then mode=window; else mode=autopilot; fi
fi

[ -x "$hall_program" ] || fail "start the hall" "$hall_program is not built"
start_hall || fail "start the hall" "it did not get ready (its log: $hall_log)"
http_port=$(hall_port http)
logon_port=$(hall_port logon)
message_port=$(hall_port message)
say "hall running (pid $hall_pid): HTTP $http_port, logon $logon_port, message $message_port; its log: $hall_log"

client_options=(--update-host "127.0.0.1:$http_port" --logon-server "127.0.0.1:$logon_port" --message-port "$message_port"
    --data "$run_dir/data")
if [ -n "$pictures_wanted" ]; then client_options+=(--snapshot "$pictures"); else pictures="(none)"; fi
if [ "$mode" = window ]; then
    say "the client opens its window; close it to end"
    client_options+=(--window)
else
    say "the client's autopilot walks the road (no display, or --headless)"
    client_options+=(--autopilot)
fi

"$client" "${client_options[@]}" "${client_args[@]}" 2>&1 | tee "$client_log"
status=${PIPESTATUS[0]}
say "pictures: $pictures"
say "logs: $client_log (client), $hall_log (hall)"
if [ "$status" -eq 0 ]; then
    say "done"
else
    failed=$(grep -m 1 'the road failed at step' "$client_log" | sed 's/^plaza-desktop: //')
    say "FAILED (exit $status): ${failed:-the client failed, see its log}"
fi
exit "$status"
