#!/usr/bin/env bash
# The standalone application on a real X display, driven by real X input: a
# window titled "KELO" of the editor's size appears within a few seconds,
# keeps running while the liquid field animates and is dragged, and quits
# cleanly when its close button is clicked.
#
#   standalone-window.sh PATH/TO/KELO     (on a display: see on-virtual-display)
set -euo pipefail

app="$1"
fail() { echo "standalone-window: $*" >&2; exit 1; }

# A home of its own: the application keeps its settings there.
home="$(mktemp -d)"
work="$(mktemp -d)"
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$home" "$work"
}
trap cleanup EXIT

HOME="$home" "$app" >"$work/log" 2>&1 &
pid=$!

window="$(timeout 20 xdotool search --sync --onlyvisible --name '^KELO$' | head -n 1)" \
    || fail "no window titled KELO within 20 seconds"

# The editor opens at 1280 x 860; the window adds JUCE's title bar and border.
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
echo "window $window: ${width} x ${height}"
[ "$width" -ge 1280 ] && [ "$width" -le 1296 ] || fail "window is $width wide, not the editor's 1280"
[ "$height" -ge 860 ] && [ "$height" -le 900 ] || fail "window is $height high, not the editor's 860"

# The field animates: a later picture of the window differs from the first
# (within half a second, or a few on a busy machine).
xwd -id "$window" -silent >"$work/first.xwd"
changed=""
for _ in $(seq 20); do
    sleep 0.5
    xwd -id "$window" -silent >"$work/later.xwd"
    cmp -s "$work/first.xwd" "$work/later.xwd" || { changed=yes; break; }
done
[ -n "$changed" ] || fail "the window did not change in 10 seconds"

# Drag the molecule across the field, as a player does.
xdotool mousemove --window "$window" 644 420 mousedown 1 \
        mousemove --window "$window" 700 400 mousemove --window "$window" 780 360 mouseup 1
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the application died while the field animated: $(tail -n 5 "$work/log")"

# The close button sits at the right end of the title bar. On a machine so
# busy that the window cannot keep up, the sanitizer build has been seen to
# miss a first click: click again every few seconds, as a player would, for
# up to a minute (the leak check at exit takes its time too).
for attempt in $(seq 12); do
    xdotool mousemove --window "$window" $((width - 20)) 17 click 1
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
    echo "standalone-window: still running 5 seconds after click $attempt"
done
kill -0 "$pid" 2>/dev/null && fail "the application did not quit within a minute of clicks on its close button"

status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the application quit with status $status: $(tail -n 20 "$work/log")"
echo "quit cleanly"
