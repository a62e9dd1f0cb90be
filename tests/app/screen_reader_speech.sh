#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a screen reader says of the program, beside what it says of Qt's own widgets placed and
# named as the window's (speech_oracle): Orca runs on a virtual display and a session bus of
# their own, with the accessibility bus, and writes what it would speak to its debug file.
# The same keys are pressed in each program with real X events; screen_reader_speech.py
# collects the speech of each step and compares. Exits 77 when Orca cannot run here.
# usage: screen_reader_speech.sh <wrennet executable> <speech_oracle executable>
#                                <bundled library directory>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/accessibility_bus.sh"
source "$here/../support/virtual_display.sh"
program=$1 oracle=$2 library=$3

for tool in Xvfb openbox xdotool xprop dbus-run-session dbus-send /usr/bin/orca \
    /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/test installs it)"
        exit 77
    fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is not installed (scripts/test installs it)"
    exit 77
fi

# A session bus of our own, so the test neither sees nor disturbs a desktop's.
if [ -z "${WRENNET_PRIVATE_BUS:-}" ]; then
    WRENNET_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
cleanup() { kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# Each program beside its own copy of the library, as a user has it.
mkdir -p "$work/ours" "$work/oracle" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/ours/wrennet"
cp "$oracle" "$work/oracle/speech_oracle"
cp -r "$library/." "$work/ours/"
cp -r "$library/." "$work/oracle/"

start_display 1024x768
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
# GSettings keeps the accessibility switch and Orca's settings in memory rather than in a
# desktop's dconf.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0
# The program's own language where the machine has it; Orca then speaks its role names in it.
if locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
    export LANG=zh_CN.UTF-8
else
    export LANG=C.UTF-8
fi
export LC_ALL= LANGUAGE=

# Orca reads a window manager's activation of the window as the user's arrival in it.
openbox --sm-disable >/dev/null 2>&1 &
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

start_accessibility_bus

status=0
/usr/bin/python3 "$here/screen_reader_speech.py" "$work" "$work/ours/wrennet" \
    "$work/oracle/speech_oracle" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "the program's output:"
    tail -20 "$work/ours.log" 2>/dev/null || true
fi
exit "$status"
