# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests that hear the program through Orca: checks that what they need is
# installed (exits 77 when not), runs the sourcing script again on a session bus of its own,
# and starts, in a temporary folder $work, a virtual display with a window manager, the
# accessibility bus and the locale Orca and the program speak in.
support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$support/accessibility_bus.sh"
source "$support/virtual_display.sh"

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
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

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
