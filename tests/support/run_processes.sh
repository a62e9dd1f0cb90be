# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests that run the program on a session bus of its own. Every process of the
# run carries run_mark in its environment, the session bus and whatever it starts included, so
# one that outlives the run can be found and ended. Needs work, the run's temporary folder, set
# before it is sourced; the run is started with "$run_mark" among its environment.

run_mark="WRENNET_TEST_RUN=$work"

# The ids of the processes of the run, one a line.
run_processes() { grep -lsxz -F "$run_mark" /proc/[0-9]*/environ | cut -d/ -f3 || true; }

# Fails when a process of the run is still there once the bus, which ends with the program,
# has had a moment to take what it started with it.
expect_no_process_left() {
    local _
    for _ in $(seq 40); do
        [ -z "$(run_processes)" ] && return 0
        sleep 0.05
    done
    echo "FAIL: processes of the run outlived it:"
    ps -o pid=,args= -p "$(run_processes | paste -sd,)" || true
    return 1
}
