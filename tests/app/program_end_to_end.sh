#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built program as a person uses it, in a virtual X display: the caption the window
# system shows, a few clicks and keys, the pages switched both ways by real key presses (the
# page shown is read from the window's look with ImageMagick), the exit button, exit code 0 —
# and not one file written anywhere the program could write, nor a process left behind.
# usage: program_end_to_end.sh <wrennet executable> <bundled library directory>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1 library=$2

work=$(mktemp -d)
source "$here/../support/run_processes.sh"
source "$here/../support/virtual_display.sh"
cleanup() {
    kill $(jobs -p) $(run_processes) 2>/dev/null || true
    # The virtual display is gone, socket and all, before the next test starts one: a server
    # still shutting down can remove the socket of a new one on the same display number.
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The program and its library together, as a user gets them; home and XDG dirs empty.
mkdir -p "$work/program" "$work/home" "$work/config" "$work/cache" "$work/data" "$work/state" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/program/wrennet"
cp -r "$library/." "$work/program/"
# The session bus gets a home and runtime dir of its own: what it keeps there is not the
# program's writing.
mkdir -p "$work/bus/home" "$work/bus/runtime"
chmod 700 "$work/bus/runtime"

start_display 1024x768

before=$(cd "$work" && find . \( -path ./display -o -path ./bus \) -prune -o -print | sort)

# The program gets a private session bus, which ends with it. Without one, libdbus would
# start a bus of its own (dbus-x11's autolaunch) that outlives the run and writes into the
# empty home.
env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/bus/home" XDG_RUNTIME_DIR="$work/bus/runtime" \
    "$run_mark" dbus-run-session -- \
    env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$work/program/wrennet" &
pid=$!

window=
for _ in $(seq 600); do
    window=$(xdotool search --name '^Wrennet1' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || { echo "FAIL: the window did not appear"; display_report; exit 1; }
caption=$(xprop -id "$window" _NET_WM_NAME)
[ "$caption" = '_NET_WM_NAME(UTF8_STRING) = "Wrennet1.0.20131109"' ] || { echo "FAIL: caption $caption"; exit 1; }
sleep 0.3

# Clicks at a point of the window as it is laid out, a 597 x 391 client area; the window is
# scaled as a whole to the screen's dpi and font, so the point is scaled by the size it has.
click_at() {
    local width height
    read -r width height < <(xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}')
    xdotool mousemove --window "$window" $((($1 * width + 298) / 597)) $((($2 * height + 195) / 391)) click 1
}

# What a patch of the window looks like, at a point of the designed client area scaled as
# click_at scales it: the empty foot of the title list, white on the content page and the
# page's own background on the about page.
list_foot() {
    local width height
    read -r width height < <(xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}')
    import -window "$window" -crop "$(((40 * width + 298) / 597))x$(((12 * height + 195) / 391))+$(((60 * width + 298) / 597))+$(((305 * height + 195) / 391))" \
        +repage -format '%#' info:
}

# Waits for the content page ("content") or any other page ("other") to be shown, as the
# foot of the title list says; the first look at the content page is the one compared with.
content_look=
expect_page() {
    local look
    for _ in $(seq 40); do
        look=$(list_foot)
        if [ "$1" = content ] && [ "$look" = "$content_look" ]; then return 0; fi
        if [ "$1" = other ] && [ "$look" != "$content_look" ]; then return 0; fi
        sleep 0.05
    done
    echo "FAIL: after $2 the $1 page is not shown"
    exit 1
}

# A title, the next one by key; then the pages by real key presses in both directions, the
# focus first in the title list, then on the page selectors where it lands when the list is
# hidden, then in the list again.
click_at 60 $((33 + 10 + 2 * 19))
sleep 0.2
content_look=$(list_foot)
xdotool key Down
xdotool key ctrl+Tab
expect_page other "Ctrl+Tab in the title list"
xdotool key ctrl+shift+Tab
expect_page content "Ctrl+Tab, Ctrl+Shift+Tab"
xdotool key ctrl+shift+Tab
expect_page other "Ctrl+Shift+Tab on the page selectors"
xdotool key ctrl+Tab
expect_page content "Ctrl+Shift+Tab, Ctrl+Tab"
click_at 60 $((33 + 10 + 3 * 19))
xdotool key ctrl+shift+Tab
expect_page other "Ctrl+Shift+Tab in the title list"
xdotool key ctrl+shift+Tab
expect_page content "Ctrl+Shift+Tab twice"
xdotool key ctrl+Tab
expect_page other "Ctrl+Tab on the page selectors"
click_at $((514 + 37)) $((341 + 12))

status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: the exit button did not end the program"; exit 1; fi
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; exit 1; }

expect_no_process_left

after=$(cd "$work" && find . \( -path ./display -o -path ./bus \) -prune -o -print | sort)
if [ "$before" != "$after" ]; then
    echo "FAIL: the program wrote files:"
    diff <(echo "$before") <(echo "$after") | grep '^>' || true
    exit 1
fi
echo "1 passed, 0 failed"
