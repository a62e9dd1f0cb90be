#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built program with a Chinese input method, as a user of IBus and its pinyin engine has
# it: a virtual X display with a window manager, a session bus of the run's own, the IBus
# daemon on it with the pinyin engine chosen, and a watcher of IBus's own bus that records
# what the program and the daemon tell each other. Pinyin is typed with real X key events into
# the article view and into the find field, and into the middle of a long article; what the
# program shows is read through AT-SPI and from the screen (input_method_end_to_end.py).
# Skipped (77) when IBus or its pinyin engine is not installed (scripts/test installs them).
# usage: input_method_end_to_end.sh <wrennet executable> [size of the long article in MB]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1 long_mb=${2:-100}

if [ -z "${WRENNET_PRIVATE_BUS:-}" ]; then
    if ! command -v ibus-daemon >/dev/null || ! command -v ibus >/dev/null \
        || [ ! -f /usr/share/ibus/component/libpinyin.xml ]; then
        echo "SKIP: ibus and ibus-libpinyin are not installed (scripts/test installs them)"
        exit 77
    fi
    # Every process of the run carries the run's mark, those the buses start included, so
    # that what outlives the run (IBus's X server helper leaves its parent) is found.
    work=$(mktemp -d)
    source "$here/../support/run_processes.sh"
    outer_cleanup() {
        kill $(run_processes) 2>/dev/null || true
        for _ in $(seq 40); do [ -z "$(run_processes)" ] && break; sleep 0.05; done
        rm -rf "$work"
    }
    trap outer_cleanup EXIT
    # A session bus of our own, so the test neither sees nor disturbs a desktop's IBus.
    status=0
    env "$run_mark" WRENNET_PRIVATE_BUS=1 WRENNET_RUN_DIR="$work" \
        dbus-run-session -- "$0" "$@" || status=$?
    if [ "$status" -eq 0 ]; then
        expect_no_process_left || status=1
    fi
    exit "$status"
fi

source "$here/../support/accessibility_bus.sh"
source "$here/../support/virtual_display.sh"
work=$WRENNET_RUN_DIR
cleanup() {
    kill $(jobs -p) 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

mkdir -p "$work/program/txt" "$work/home" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/program/wrennet"

# The library: a short article whose lines the checks rely on, and a long one of many lines.
# 你好 is in the short one twice, for the find bar to count.
printf '\xef\xbb\xbf%s\r\n%s\r\n' "输入法" "长文章" >"$work/program/List.txt"
{
    printf '\xef\xbb\xbf'
    printf '%s\r\n' "第一行" "你好，世界。" "short" "第四行在这里，光标停在行尾" "The fifth line." \
        "最后一行你好"
} >"$work/program/txt/1.txt"
/usr/bin/python3 - "$work/program/txt/2.txt" "$long_mb" <<'EOF'
import sys
words = "the quiet page keeps its margin while the lamp burns and the boats come home".split()
block = "".join(" ".join(words[(i + k) % len(words)] for k in range(8)) + f" 春天的小河 {i}\r\n"
                for i in range(4096)).encode()
size = int(float(sys.argv[2]) * 1_000_000)
with open(sys.argv[1], "wb") as f:
    f.write(b"\xef\xbb\xbf")
    for _ in range(size // len(block)):
        f.write(block)
EOF

start_display 1024x768
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    XDG_RUNTIME_DIR="$work/runtime"
# GSettings keeps the accessibility switch and the engine's settings in memory rather than in
# a desktop's dconf.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0
# The Chinese locale where the machine has it; the input method does not depend on it.
if locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
    export LANG=zh_CN.UTF-8
else
    export LANG=C.UTF-8
fi
unset LC_ALL LC_CTYPE

openbox >"$work/openbox.log" 2>&1 &
start_accessibility_bus

# IBus as a desktop starts it, with its X input method server and without a panel, keeping its
# settings in memory; it is ready when it says it has taken the engine. (Choosing one fails
# while the daemon is not listening yet, and the tool exits with 1 here even when the engine is
# taken, so only what it says afterwards counts.)
ibus_config=()
[ -x /usr/libexec/ibus-memconf ] && ibus_config=(--config=/usr/libexec/ibus-memconf)
ibus-daemon --xim --panel=disable --emoji-extension=disable "${ibus_config[@]}" --verbose \
    >"$work/ibus.log" 2>&1 &
ibus_pid=$!
engine=
for _ in $(seq 600); do
    kill -0 "$ibus_pid" 2>/dev/null || break
    ibus engine libpinyin >/dev/null 2>&1 || true
    engine=$(ibus engine 2>/dev/null || true)
    [ "$engine" = libpinyin ] && break
    sleep 0.05
done
if [ "$engine" != libpinyin ]; then
    echo "FAIL: IBus did not take the libpinyin engine (it says: '$engine')"
    tail -20 "$work/ibus.log"
    exit 1
fi

# Everything said on IBus's bus, from before the program connects to it.
address=$(ibus address)
stdbuf -oL dbus-monitor --address "$address" >"$work/ibus-bus.log" 2>"$work/dbus-monitor.log" &
monitor_pid=$!
# It shows others' messages only, once it listens: it does when it shows a question asked.
for _ in $(seq 200); do
    ibus engine >/dev/null 2>&1 || true
    grep -q 'member=' "$work/ibus-bus.log" 2>/dev/null && break
    kill -0 "$monitor_pid" 2>/dev/null || break
    sleep 0.05
done
if ! grep -q 'member=' "$work/ibus-bus.log"; then
    echo "FAIL: IBus's bus cannot be watched"
    cat "$work/dbus-monitor.log"
    exit 1
fi

QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$work/program/wrennet" >"$work/program.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    xdotool search --name '^Wrennet1' >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if ! xdotool search --name '^Wrennet1' >/dev/null 2>&1; then
    echo "FAIL: the window did not appear"
    display_report
    exit 1
fi

status=0
/usr/bin/python3 "$here/input_method_end_to_end.py" "$pid" "$work/ibus-bus.log" \
    "$work/program/txt/1.txt" "$work/program/txt/2.txt" || status=$?
if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program ended"
    status=1
fi
if grep -E 'ERROR: AddressSanitizer|runtime error:' "$work/program.log"; then status=1; fi
[ "$status" -eq 0 ] || { echo "program output:"; tail -40 "$work/program.log"; exit "$status"; }
echo "1 passed, 0 failed"
