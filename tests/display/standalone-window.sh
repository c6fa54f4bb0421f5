#!/usr/bin/env bash
# The standalone application on a real X display, driven by real X input: a
# window titled "KELO" of the editor's size appears within a few seconds,
# keeps running while the liquid field animates and is dragged, opens each
# page at a click on its button or tab, finds and loads a sound typed into
# the library's search, and quits cleanly when its close button is clicked.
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

# The pages, seen in dumps of the window: colours that only the open page
# has at a place fixed by the editor's layout at 1280 x 860. The editor sits
# inside JUCE's border, below its title bar.
source "$(dirname "$0")/xwd-pixels.sh"
border=$(( (width - 1280) / 2 ))
top=$(( height - 860 - border ))
snap() { xwd -id "$window" -silent >"$work/now.xwd"; }
at() { xwd_pixel "$work/now.xwd" $(( $1 + border )) $(( $2 + top )); }
click() { xdotool mousemove --window "$window" $(( $1 + border )) $(( $2 + top )) click 1; }
# Waits up to 20 seconds for the editor's pixel (X, Y) to take a colour.
wait_for() {
    local what="$1" x="$2" y="$3" colour="$4"
    for _ in $(seq 40); do
        snap
        [ "$(at "$x" "$y")" = "$colour" ] && { echo "$what"; return 0; }
        sleep 0.5
    done
    fail "$what: not seen, pixel ($x, $y) is $(at "$x" "$y") rather than $colour"
}
# The sound's name in the header: how many pixels of its text colour, and
# where they start and end.
name() { xwd_extent "$work/now.xwd" $(( 440 + border )) $(( 18 + top )) 400 32 e5edf6; }

snap
read -r _ left right < <(name)
[ "$left" -ge 0 ] || fail "the header shows no sound name"
first_name="$left $right"

click 70 89 # LIBRARY
wait_for "the library opens" 100 120 111c21
click 150 174 # its search box
sleep 0.5
xdotool type --delay 50 glass
# The first row is then "Quartz Heartbeat" of the family Glass & Keys: its
# violet dot, dimmed while the row is not chosen.
wait_for "the search lists the glass sounds" 40 256 595485
click 150 263
wait_for "the chosen row is lit in its family's violet" 29 260 b29aff

for _ in $(seq 20); do
    snap
    read -r _ left right < <(name)
    [ "$left $right" != "$first_name" ] && break
    sleep 0.5
done
[ "$left $right" != "$first_name" ] || fail "the header still shows the first sound's name"
centre=$(( (left + right) / 2 - border ))
[ "$centre" -ge 634 ] && [ "$centre" -le 646 ] || fail "the new name is not centred in the header (centre at $centre)"
echo "the header shows the new name (x $((left - border))..$((right - border)))"

click 817 105 # PERFORM
wait_for "the performance panel opens on WHEELS (pitch destination box)" 400 234 141e2d
[ "$(at 100 120)" != 111c21 ] || fail "the library stayed open under the performance panel"
click 300 160 # the tab "LOOP / ACID / STABS"
wait_for "LOOP / ACID / STABS shows (pattern box)" 600 205 141e2d
click 436 160 # the tab "ACID SEQUENCE"
wait_for "ACID SEQUENCE shows (the edited step's pad)" 280 275 245249
click 154 89 # KEYS
wait_for "the keyboard shows (a white key)" 30 810 c5cedb
kill -0 "$pid" 2>/dev/null || fail "the application died on the pages: $(tail -n 5 "$work/log")"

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
