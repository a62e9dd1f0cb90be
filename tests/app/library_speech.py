#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What Orca says, and how soon, while a person searches a large library: the focus into the
# search field, a word typed, Down into the results, Return to open one, Escape back, F3 into
# the next article found. A catalogue of thousands of titles must not keep Orca busy: each step
# is spoken within a second of its key, as with a handful of titles. Run by library_speech.sh
# inside a display and a session bus of their own, the program beside a library it made.
# usage: library_speech.py <work directory> <wrennet executable> [seconds allowed a step]
import os
import sys
import time

from orca_session import (LIMIT, Orca, Skip, application_of, click, events, fail, failures,
                          find, keys, named, start_program, stop_program, typed,
                          wait_for)

work, executable = sys.argv[1], sys.argv[2]
ALLOWED = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
WORD = "needle"


def heard(orca, mark, wanted):
    """The utterances since mark, once one holds each of the texts wanted."""
    said = orca.speech(mark)
    return said if all(any(w in u for u in said) for w in wanted) else None


def main():
    titles = open(os.path.join(os.path.dirname(executable), "List.txt"),
                  encoding="utf-8-sig").read().splitlines()
    found = [i for i, t in enumerate(titles) if t.startswith("Needle")]
    try:
        orca = Orca("library", work, braille=True)
    except Skip as why:
        print(f"SKIP: {why}")
        return 77
    output = open(os.path.join(work, "program.log"), "w")
    program = start_program(executable, output)
    rows = []
    try:
        app = application_of(program)
        listed = app and wait_for(lambda: find(app, lambda a: a.name == "标题"), LIMIT)
        if not listed:
            fail("the program did not show up on the accessibility bus")
            return 1
        orca.settle()
        click(listed.getChildAtIndex(0))
        orca.settle()
        # Each step: its name, its keys, what Orca must say (all of it), and the objects that
        # must not take the focus on the way (the view, around the find bar, was once thought
        # to: Orca names it when the focus comes into the bar, as the bar's ancestor).
        first, second = titles[found[0]], titles[found[1]]
        plan = [
            ("type to find", typed("n"), [first], []),
            ("title", keys("Down"), [titles[found[0] + 1]], []),
            ("library find", keys("ctrl+shift+f"), ["在所有文章中查找"], ["文章", "标题"]),
            ("type", typed(WORD), [f"{len(found)} 篇文章"], []),
            ("into results", keys("Down"), [first], []),
            ("open", keys("Return"), [first, WORD], []),
            ("back to field", keys("Escape"), ["在所有文章中查找"], []),
            # The match itself is read as a change of the view's selection, which Orca does not
            # hear when the match lies where the last one lay in the article before.
            ("next article", keys("F3"), [second], []),
            ("about page", keys("ctrl+Tab"), ["关于"], []),
            ("content page", keys("ctrl+shift+Tab"), ["在所有文章中查找"], []),
            # Into the titles from elsewhere: Orca reads the list around the row.
            ("back to titles", keys("Escape"), [second], []),
            ("article", keys("Tab"), ["文章"], []),
            ("titles", keys("shift+Tab"), [second], []),
        ]
        for step, action, wanted, passed_by in plan:
            mark, since = orca.mark(), len(events)
            start = time.monotonic()
            action()
            said = wait_for(lambda: heard(orca, mark, wanted), 30)
            took = time.monotonic() - start
            orca.settle()
            busy = time.monotonic() - start
            everything = orca.speech(mark)
            rows.append((step, took if said is not None else None, busy, everything))
            if os.environ.get("WRENNET_SPEECH_EVENTS"):
                print(step, [e for e in events[since:] if "focus" in e[0]])
            if said is None:
                fail(f"step {step}: Orca did not say {wanted} in 30 s; it said {everything}")
            elif took > ALLOWED:
                fail(f"step {step}: Orca said {wanted} {took:.2f} s after the key")
            for name in passed_by:
                if named(name, "object:state-changed:focused", detail=(1,))(since):
                    fail(f"step {step}: the focus passed through {name}")
        return 1 if failures else 0
    finally:
        # Each step: when Orca said what it must, when it was done, and all it said.
        for step, took, busy, said in rows:
            print(f"{step:14} {'-' if took is None else f'{took:5.2f} s'} {busy:6.2f} s  {said}")
        stop_program(program)
        output.close()
        orca.stop()


if __name__ == "__main__":
    sys.exit(main())
