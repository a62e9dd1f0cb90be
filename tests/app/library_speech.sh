#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What Orca says, and how soon, while a library of many titles is searched (library_speech.py):
# the program beside a catalogue of the given number of titles, three of which hold the word
# searched; only the first <made> articles are written, the others are missing as a user's may
# be. Exits 77 when Orca cannot run here.
# usage: library_speech.sh <wrennet executable> <titles> [<made> [<seconds allowed a step>]]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1 titles=$2 made=${3:-$2} allowed=${4:-1.0}
source "$here/../support/speech_session.sh"

mkdir -p "$work/library/txt"
cp "$program" "$work/library/wrennet"
# Titles 3, the middle one and the one before the last (counted from 1, the first never) hold
# the word; the others are plain. Each article is a few lines, the word once in those that
# hold it.
/usr/bin/python3 - "$work/library" "$titles" "$made" <<'PY'
import os, sys
folder, titles, made = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
needles = {n for n in (3, titles // 2, titles - 1) if n >= 2}
with open(os.path.join(folder, "List.txt"), "w", encoding="utf-8-sig", newline="\r\n") as catalogue:
    for n in range(1, titles + 1):
        catalogue.write((f"Needle story {n}" if n in needles else f"Plain story {n}") + "\n")
for n in sorted(set(range(1, min(made, titles) + 1)) | needles):
    with open(os.path.join(folder, "txt", f"{n}.txt"), "w", encoding="utf-8-sig",
              newline="\r\n") as article:
        article.write(f"Story {n}.\nA quiet line.\n")
        if n in needles:
            article.write("Here lies the needle of the story.\n")
PY

# A run in which the bridge lost a key event on its way to Orca (as on a busy machine; it says
# so in the program's output), or in which Orca missed one event of the program's (the row
# reached in the results, once in some twenty runs here), runs again, once: a program that
# keeps Orca busy fails both.
for attempt in 1 2; do
    status=0
    /usr/bin/python3 "$here/library_speech.py" "$work" "$work/library/wrennet" "$allowed" ||
        status=$?
    if [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || [ "$attempt" -eq 2 ]; then
        break
    fi
    echo "the run starts again"
done
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "the program's output:"
    tail -20 "$work/program.log" 2>/dev/null || true
fi
exit "$status"
