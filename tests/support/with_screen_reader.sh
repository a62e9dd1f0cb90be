#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command as on a desktop with a screen reader listening: a virtual X display, a
# session bus of its own, the accessibility bus told that a screen reader is on, and a
# listener subscribed to every object event, so that Qt's bridge turns each accessibility
# event of the program into what it sends. The command's exit code is returned.
# usage: with_screen_reader.sh <command> [arguments]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/accessibility_bus.sh"
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
if [ -z "${WRENNET_PRIVATE_BUS:-}" ]; then
    WRENNET_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
cleanup() { kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"

start_display 1024x768
export XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory

start_accessibility_bus

# The listener: Qt's bridge sends only the events somebody has asked for.
/usr/bin/python3 -c '
import pyatspi
pyatspi.Registry.registerEventListener(lambda event: None, "object", "window", "focus")
open("'"$work/listening"'", "w").close()
pyatspi.Registry.start()
' >/dev/null 2>&1 &
for _ in $(seq 200); do [ -e "$work/listening" ] && break; sleep 0.05; done

status=0
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" || status=$?
exit "$status"
