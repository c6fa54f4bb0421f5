#!/usr/bin/env bash
# The standalone application inside a JACK graph, driven by real X input: with
# its settings on JACK it joins a JACK server of its own (the dummy driver, no
# sound card), a recorder takes its outputs, and a note played on the editor's
# on-screen keyboard reaches the recording. When the server stops, the
# application keeps running, says that its audio device went away and still
# quits cleanly; started again without a server, it says the device is
# missing.
#
#   standalone-jack.sh PATH/TO/KELO [PERIOD]    (on a display: see on-virtual-display)
#
# PERIOD is the server's buffer size, 512 frames unless a build too slow for
# that deadline (ThreadSanitizer) asks for more.
#
# Exits 77 (skipped) only where JACK's server and tools are not installed
# (./kelo installs them).
set -euo pipefail

app="$1"
period="${2:-512}"
fail() {
    echo "standalone-jack: $*" >&2
    for log in app jackd; do
        [ -s "${work:-}/$log.log" ] && { echo "--- $log's output:" >&2; tail -n 40 "$work/$log.log" >&2; }
    done
    exit 1
}

for tool in jackd jack_wait jack_lsp jack_rec python3; do
    command -v "$tool" >/dev/null || { echo "standalone-jack: $tool is not installed, skipped" >&2; exit 77; }
done

# libjack names its clients' sockets after the client alone, not the server,
# so two of these tests at once (from two build folders) would take each
# other's "KELO", "jackrec" and "lsp": they take turns. The programs started
# below do not inherit the lock, so none that outlives the test keeps it.
exec 9>/tmp/kelo-jack-test.lock
flock -w 150 9 || { echo "standalone-jack: another JACK test held the lock for 150 seconds" >&2; exit 1; }

# The threads libjack started for a client whose server went away are never
# joined: the client is dropped, because closing it can cancel a thread that
# is still leaving the shutdown callback. ThreadSanitizer need not report them.
export TSAN_OPTIONS="${TSAN_OPTIONS:-}:report_thread_leaks=0"

home="$(mktemp -d)"
work="$(mktemp -d)"
server_pid="" app_pid="" recorder_pid=""

# jackd registers itself in a table of at most eight servers that only a
# clean exit, or a later server of the same name, clears: it is always asked
# to stop, and killed only when it does not.
stop_server() {
    kill -TERM "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$server_pid" 2>/dev/null && echo "standalone-jack: jackd still running 5 seconds after SIGTERM, killed" >&2
    kill -9 "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

cleanup() {
    for pid in $recorder_pid $app_pid; do
        kill -9 "$pid" 2>/dev/null || true
    done
    [ -z "$server_pid" ] || stop_server
    # The semaphores libjack leaves behind for this server's clients.
    rm -f /dev/shm/jack_sem.*"_${JACK_DEFAULT_SERVER:-none}_"*
    rm -rf "$home" "$work"
}
trap cleanup EXIT

size_of() {
    xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}

# The standalone keeps its device settings in ~/.config/KELO.settings, as
# the Options > Audio/MIDI Settings dialog writes them: JACK, playing into the
# server's own outputs. Written afresh for each start.
start_app() {
    mkdir -p "$home/.config"
    cat >"$home/.config/KELO.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
EOF
    HOME="$home" "$app" >>"$work/app.log" 2>&1 9>&- &
    app_pid=$!
    window="$(timeout 20 xdotool search --sync --onlyvisible --name '^KELO$' | head -n 1)" \
        || fail "no window titled KELO within 20 seconds"
    read -r width height < <(size_of "$window")
}

# Waits for the message box titled $1 and closes it with its OK button
# (centred, 41 pixels above the box's lower edge), as a player would.
answer_message() {
    local title="$1" box box_width box_height
    box="$(timeout 10 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1)" \
        || fail "no message \"$title\" within 10 seconds"
    read -r box_width box_height < <(size_of "$box")
    for _ in $(seq 8); do
        xdotool mousemove --window "$box" $((box_width / 2)) $((box_height - 41)) click 1 2>/dev/null || true
        for _ in $(seq 30); do
            xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
            sleep 0.1
        done
    done
    fail "the message \"$title\" did not close with its OK button"
}

# The close button sits at the right end of the title bar; a click lost on a
# busy machine is repeated every few seconds for up to a minute (a sanitizer
# build takes its time to quit).
quit_app() {
    for attempt in $(seq 12); do
        xdotool mousemove --window "$window" $((width - 20)) 17 click 1
        for _ in $(seq 50); do
            kill -0 "$app_pid" 2>/dev/null || break 2
            sleep 0.1
        done
        echo "standalone-jack: still running 5 seconds after click $attempt"
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the application did not quit within a minute of clicks on its close button"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the application quit with status $status: $(tail -n 20 "$work/app.log")"
}

# A server name of its own, so that tests side by side never meet: the
# virtual display's number, which no other running test has, and which later
# runs reuse (so a server that had to be killed leaves no lasting entry in
# jackd's table). Every JACK program below reads it from the environment. No
# real-time scheduling: a container or CI machine may not grant it, and the
# dummy driver needs none.
display_number="${DISPLAY##*:}"
display_number="${display_number%%.*}"
export JACK_DEFAULT_SERVER="kelo-test-display-${display_number:-none}"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >"$work/jackd.log" 2>&1 9>&- &
server_pid=$!
jack_wait --wait --timeout 10 >>"$work/jackd.log" 2>&1 || fail "the JACK server did not start: $(tail -n 5 "$work/jackd.log")"

start_app

# The application's JACK client is named after it, one output port per
# channel.
for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -qx 'KELO:out_2' && break
    sleep 0.1
done
jack_lsp 2>/dev/null | grep -qx 'KELO:out_2' \
    || fail "no KELO output ports in the JACK graph within 10 seconds: $(jack_lsp 2>&1 | tr '\n' ' ')"

# The recorder (client "jackrec") joins the graph and connects both outputs
# to itself; it takes 8 seconds, time enough for the note on a busy machine.
jack_rec -f "$work/take.wav" -d 8 -b 16 KELO:out_1 KELO:out_2 >"$work/rec.log" 2>&1 9>&- &
recorder_pid=$!
for _ in $(seq 50); do
    jack_lsp -c KELO:out_2 2>/dev/null | grep -q '^ *jackrec:' && break
    sleep 0.1
done
jack_lsp -c KELO:out_2 2>/dev/null | grep -q '^ *jackrec:' \
    || fail "the recorder did not connect to KELO's outputs: $(cat "$work/rec.log")"

# The editor (1280 x 860) sits inside JUCE's window border, below its title
# bar. KEYS (122, 75, 64, 28) shows the keyboard, which then lies at
# (20, H - 94, W - 40, 61) with 36 white keys from note 48; the lower part of
# a white key is free of black keys. The key held is the fifteenth white
# key, note 72.
border=$(((width - 1280) / 2))
top=$((height - 860 - border))
[ "$border" -ge 0 ] && [ "$top" -ge 0 ] && [ "$top" -le 40 ] \
    || fail "window is $width x $height, not the editor's 1280 x 860 with a title bar"
xdotool mousemove --window "$window" $((border + 154)) $((top + 89)) click 1
sleep 0.5
key_x=$((border + 20 + 1240 * 14 / 36 + 17))
key_y=$((top + 860 - 94 + 50))
xdotool mousemove --window "$window" "$key_x" "$key_y" mousedown 1
sleep 1.5
xdotool mouseup 1

wait "$recorder_pid" || fail "the recorder failed: $(tail -n 5 "$work/rec.log")"
recorder_pid=""

# The recording is not silent: its peak, in dBFS, is well above the 16-bit
# floor.
measured="$(python3 - "$work/take.wav" <<'EOF'
import array, math, sys, wave
with wave.open(sys.argv[1]) as w:
    assert w.getsampwidth() == 2 and w.getnchannels() == 2, "16-bit stereo expected"
    frames = w.getnframes()
    samples = array.array("h", w.readframes(frames))
peak = max((abs(s) for s in samples), default=0) / 32768
print(f"{frames} {20 * math.log10(peak) if peak > 0 else -999:.1f}")
EOF
)" || fail "the recording could not be read"
read -r frames peak_db <<<"$measured"
echo "recorded $frames frames at 48000 Hz, peak $peak_db dBFS"
[ "$frames" -ge 48000 ] || fail "only $frames frames recorded"
awk -v p="$peak_db" 'BEGIN { exit !(p > -40) }' || fail "the recording is silent (peak $peak_db dBFS)"

# The server stops under the application: it keeps running and says so, and
# quits cleanly once the player has read the message.
stop_server
answer_message "Audio device lost"
kill -0 "$app_pid" 2>/dev/null || fail "the application died when the server stopped: $(tail -n 5 "$work/app.log")"
echo "told: Audio device lost"
quit_app
echo "quit cleanly"

# Started again while no server runs, it says that its device is missing.
start_app
answer_message "Audio device missing"
echo "told: Audio device missing"
quit_app
echo "quit cleanly"
