#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built program with a screen reader's listener subscribed, as on a desktop: a virtual X
# display, a session bus of its own, the accessibility bus started by its launcher and told
# that a screen reader is on. Articles are opened and text typed with real X events; the
# listener checks what it hears and that no error box opens (accessibility_end_to_end.py).
# usage: accessibility_end_to_end.sh <wrennet executable> <bundled library directory>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/accessibility_bus.sh"
source "$here/../support/virtual_display.sh"
program=$1 library=$2

# A session bus of our own, so the test neither sees nor disturbs a desktop's.
if [ -z "${WRENNET_PRIVATE_BUS:-}" ]; then
    WRENNET_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
cleanup() { kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/program" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/program/wrennet"
cp -r "$library/." "$work/program/"
# A long article after the bundled ones: 20 MB of lines of text, UTF-8 with its mark.
printf '长文\r\n' >>"$work/program/List.txt"
python3 -c '
import sys
line = "Every line of the long article says the same, with its number: %07d.\r\n"
with open(sys.argv[1], "wb") as out:
    out.write(b"\xef\xbb\xbf" + "".join(line % i for i in range(300000)).encode())
' "$work/program/txt/$(($(ls "$work/program/txt" | wc -l) + 1)).txt"

start_display 1024x768
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
# GSettings keeps the accessibility switch in memory rather than in a desktop's dconf.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0

start_accessibility_bus

QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 "$work/program/wrennet" >"$work/program.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    xdotool search --name '^Wrennet1' >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
sleep 0.5

status=0
/usr/bin/python3 "$here/accessibility_end_to_end.py" "$pid" "$work/program" || status=$?
if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program ended"
    status=1
fi
if grep -E 'ERROR: AddressSanitizer|runtime error:' "$work/program.log"; then status=1; fi
[ "$status" -eq 0 ] || { echo "program output:"; tail -40 "$work/program.log"; exit "$status"; }
echo "1 passed, 0 failed"
