#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window first appears centred on the desktop: with a window manager its frame, as the
# manager reports it in _NET_FRAME_EXTENTS, is centred within a pixel; without one the client
# area is. Run in a virtual X display, once bare and once under openbox.
# usage: window_centred.sh <wrennet executable> <bundled library directory>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
program=$1 library=$2

for tool in Xvfb openbox xdotool xwininfo xprop dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/test installs it)"; exit 1; }
done

work=$(mktemp -d)
cleanup() { kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/program" "$work/home" "$work/runtime" "$work/wmhome"
chmod 700 "$work/runtime"
cp "$program" "$work/program/wrennet"
cp -r "$library/." "$work/program/"

screen_width=1024 screen_height=768
failures=0

# Prints the outer rectangle of the window: x y width height, the frame included.
outer_rect() {
    local x y width height left=0 right=0 top=0 bottom=0 extents
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
                                    /^ *Width:/ {print "width=" $2} /^ *Height:/ {print "height=" $2}')"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true)
    if [[ $extents =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]]; then
        left=${BASH_REMATCH[1]} right=${BASH_REMATCH[2]} top=${BASH_REMATCH[3]} bottom=${BASH_REMATCH[4]}
    fi
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

centred() {
    local x y width height
    read -r x y width height <<<"$1"
    local want_x=$(((screen_width - width) / 2)) want_y=$(((screen_height - height) / 2))
    [ $((x - want_x)) -le 1 ] && [ $((want_x - x)) -le 1 ] &&
        [ $((y - want_y)) -le 1 ] && [ $((want_y - y)) -le 1 ]
}

run_case() {
    local manager=$1 display window rect
    start_display "${screen_width}x${screen_height}"
    display=$DISPLAY
    local xvfb=$display_pid

    local manager_pid=
    if [ "$manager" = openbox ]; then
        DISPLAY=$display HOME="$work/wmhome" openbox >/dev/null 2>&1 &
        manager_pid=$!
        # The manager is ready once it names itself on the root window.
        for _ in $(seq 200); do
            DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.05
        done
    fi

    env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        dbus-run-session -- "$work/program/wrennet" &
    local pid=$!

    window=
    for _ in $(seq 600); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Wrennet1' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.05
    done
    if [ -z "$window" ]; then
        echo "FAIL ($manager): the window did not appear"
        display_report
        failures=$((failures + 1))
    else
        # The manager may still be framing the window: wait for it to be centred, then make
        # sure it stays so.
        for _ in $(seq 60); do
            rect=$(DISPLAY=$display outer_rect "$window")
            centred "$rect" && break
            sleep 0.05
        done
        sleep 0.5
        rect=$(DISPLAY=$display outer_rect "$window")
        if centred "$rect"; then
            echo "ok ($manager): outer rectangle $rect on ${screen_width}x${screen_height}"
        else
            echo "FAIL ($manager): outer rectangle $rect is not centred on ${screen_width}x${screen_height}"
            failures=$((failures + 1))
        fi
    fi
    # Ending the program ends its session bus.
    kill $(pgrep -P "$pid" -x wrennet) $manager_pid 2>/dev/null || true
    wait "$pid" $manager_pid 2>/dev/null || true
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
}

run_case none
run_case openbox
[ "$failures" -eq 0 ] || exit 1
echo "2 passed, 0 failed"
