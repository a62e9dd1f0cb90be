#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's directory is the library, filled by whoever wrote the articles: Qt must not
# look there for plugins. The built program runs beside its library and a folder of every
# kind Qt loads plugins from, each holding a plugin file, and is traced while a title is
# opened, the about page is shown and the exit button is pressed: nothing under those
# folders may be touched, while Qt's installed plugin folder is searched as usual. The program
# runs on a session bus of its own, and no process of the run may outlive it.
# Needs strace (scripts/test installs it).
# usage: plugin_search.sh <wrennet executable> <bundled library directory>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1 library=$2

command -v strace >/dev/null || { echo "FAIL: strace is not installed (scripts/test installs it)"; exit 1; }
# Some containers forbid tracing; that says nothing about the program.
if ! strace -o /dev/null true 2>/dev/null; then echo "SKIP: this machine does not allow tracing"; exit 77; fi

work=$(mktemp -d)
source "$here/../support/run_processes.sh"
source "$here/../support/virtual_display.sh"
cleanup() { kill $(jobs -p) $(run_processes) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/program" "$work/home" "$work/runtime" "$work/bus/home" "$work/bus/runtime"
chmod 700 "$work/runtime" "$work/bus/runtime"
cp "$program" "$work/program/wrennet"
cp -r "$library/." "$work/program/"
plugin_folders=(platforms platformthemes platforminputcontexts styles imageformats iconengines
                accessible accessiblebridge generic xcbglintegrations egldeviceintegrations)
for folder in "${plugin_folders[@]}"; do
    mkdir "$work/program/$folder"
    echo "not a plugin" > "$work/program/$folder/libcanary.so"
done
program_dir=$(cd "$work/program" && pwd -P)
# A qt.conf beside the program would name any folder as Qt's plugin folder; the program's
# own is built in, so this one must not even be read.
printf '[Paths]\nPrefix=%s\nPlugins=%s\n' "$program_dir" "$program_dir" >"$work/program/qt.conf"

start_display 1024x768

# A session bus of the run's own, which ends with the program: without one, libdbus would
# start a bus itself (dbus-x11's autolaunch) that outlives the run and writes into its home.
# The bus is not traced: only the program's own looking counts.
env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/bus/home" XDG_RUNTIME_DIR="$work/bus/runtime" \
    "$run_mark" dbus-run-session -- \
    env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    strace -f -qq -e trace=%file -o "$work/trace" "$work/program/wrennet" &
pid=$!

window=
for _ in $(seq 1200); do
    window=$(xdotool search --name '^Wrennet1' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || { echo "FAIL: the window did not appear"; display_report; exit 1; }
# The search for what outlives the run must see the run while it lasts.
run_processes | grep -qx "$pid" || { echo "FAIL: the run's processes cannot be found"; exit 1; }
sleep 0.5

# Clicks at a point of the window as it is laid out, a 597 x 391 client area, scaled by the
# size the window has.
click_at() {
    local width height
    read -r width height < <(xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}')
    xdotool mousemove --window "$window" $((($1 * width + 298) / 597)) $((($2 * height + 195) / 391)) click 1
}

click_at 60 $((33 + 10 + 2 * 19))
sleep 0.3
xdotool key --window "$window" Down ctrl+Tab
sleep 0.3
click_at $((514 + 37)) $((341 + 12))

for _ in $(seq 400); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: the exit button did not end the program"; exit 1; fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; exit 1; }
expect_no_process_left

failures=0
for folder in "${plugin_folders[@]}"; do
    if grep -F "\"$program_dir/$folder" "$work/trace" >"$work/touched"; then
        echo "FAIL: Qt looked for plugins in the program's $folder/:"
        head -5 "$work/touched"
        failures=$((failures + 1))
    fi
done
if grep -E "\"$program_dir/qt6?\.conf\"" "$work/trace" | grep -v ENOENT >"$work/touched"; then
    echo "FAIL: Qt read the qt.conf beside the program:"
    head -3 "$work/touched"
    failures=$((failures + 1))
fi
# The trace did see plugins being searched for, where Qt keeps them.
if ! grep -E 'openat\(.*/platforms", .*O_DIRECTORY\) = [0-9]' "$work/trace" | grep -vqF "\"$program_dir/"; then
    echo "FAIL: the trace shows no search of Qt's installed platforms folder"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
