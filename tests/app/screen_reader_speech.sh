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
program=$1 oracle=$2 library=$3
source "$here/../support/speech_session.sh"

# Each program beside its own copy of the library, as a user has it.
mkdir -p "$work/ours" "$work/oracle"
cp "$program" "$work/ours/wrennet"
cp "$oracle" "$work/oracle/speech_oracle"
cp -r "$library/." "$work/ours/"
cp -r "$library/." "$work/oracle/"

status=0
/usr/bin/python3 "$here/screen_reader_speech.py" "$work" "$work/ours/wrennet" \
    "$work/oracle/speech_oracle" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "the program's output:"
    tail -20 "$work/ours.log" 2>/dev/null || true
fi
exit "$status"
