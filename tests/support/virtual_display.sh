# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests and scripts that run the program on a virtual X display.
# start_display WIDTHxHEIGHT starts Xvfb, waits until a client can reach it, exports DISPLAY
# and sets display_pid. Needs work, the run's temporary folder, set before it is called.
#
# Every run left to itself takes the lowest free display, :0 mostly, and a server that is
# still shutting down can take the socket of the next one on the same number with it: the
# program then found no display to connect to (seen twice on a loaded machine). So each run
# takes a display number of its own at random, among thousands, checks that a client can
# connect, and starts again elsewhere if not.
start_display() {
    local size=$1 number file
    for _ in 1 2 3 4 5; do
        number=$((1000 + RANDOM))
        [ -e "/tmp/.X$number-lock" ] && continue
        file="$work/display"
        : >"$file"
        exec 3<>"$file"
        # -noreset: the server does not start over each time its last client leaves, so a
        # client that connects just then (the program, right after the check below) cannot
        # meet a server in the middle of that. Its messages are kept for display_report.
        Xvfb ":$number" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
            >"$work/xvfb.log" 2>&1 &
        display_pid=$!
        # The server writes its number once it accepts connections, or exits.
        for _ in $(seq 600); do
            [ -s "$file" ] || ! kill -0 "$display_pid" 2>/dev/null && break
            sleep 0.05
        done
        exec 3>&-
        export DISPLAY=":$number"
        if [ -s "$file" ] && xprop -root >/dev/null 2>&1; then
            return 0
        fi
        kill "$display_pid" 2>/dev/null || true
        wait "$display_pid" 2>/dev/null || true
    done
    echo "FAIL: no virtual display could be started" >&2
    return 1
}

# What to print when the program could not use the display: whether the server still runs,
# and what it said.
display_report() {
    if kill -0 "$display_pid" 2>/dev/null; then
        echo "the display $DISPLAY (process $display_pid) still runs"
    else
        echo "the display $DISPLAY (process $display_pid) has ended"
    fi
    echo "its messages:"
    tail -20 "$work/xvfb.log" 2>/dev/null || true
}
