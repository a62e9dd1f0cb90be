#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What Orca says while a person reads an article and finds in it, in the program and in Qt's own
# widgets placed and named as the window's (speech_oracle.cpp). Each program runs with an Orca
# of its own; the same real X keys are pressed in both, one step at a time, and the speech of
# each step is what Orca wrote to its debug file between the step's keys and the moment it had
# nothing left to do. Run by screen_reader_speech.sh inside a display and a session bus of
# their own.
#
# The program must
#  - name the article view when the focus comes into it, and again when it comes back from
#    the find field;
#  - name the find field when Ctrl+F puts the focus in it;
#  - have the count of matches spoken after a search is typed, the count it shows;
#  - have its caret moves and selections spoken as the plain-text edit has them spoken.
# The two views wrap at different widths, so a row spoken, or the text a selection grew by, is
# compared as what it is in each program's own view: a row on screen is found from where each
# character is drawn, not from the text interface under test.
# WRENNET_SPEECH_QUIET sets how long Orca must be quiet for a step to be over (1.5 s), and
# WRENNET_SPEECH_LOGS names a directory to keep Orca's debug files in.
# usage: screen_reader_speech.py <work directory> <wrennet executable> <oracle executable>
import os
import re
import shutil
import sys

import pyatspi

from orca_session import (LIMIT, Orca, Skip, application_of, click, events, fail, failures,
                          find, keys, named, start_program, stop_program, typed,
                          wait_for)

work, programs = sys.argv[1], {"oracle": sys.argv[3], "ours": sys.argv[2]}

TITLE_ROW = 1  # "Welcome to Wrennet": short words, a long second paragraph, "the" many times
SEARCH = "the"
BREAKS = "\r\n\u2028\u2029"

def row_at(text, offset):
    """The row on screen that holds offset, from where each character is drawn."""
    count = text.characterCount
    start, end = max(0, offset - 400), min(count, offset + 400)
    around = text.getText(start, end)

    def char(i):
        return around[i - start] if start <= i < end else "\n"

    def top(i):
        x, y, width, height = text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS)
        return y if height > 0 else None

    at = offset
    if at >= count or char(at) in BREAKS:
        at -= 1
        if at < 0 or char(at) in BREAKS:
            return ""
    y = top(at)
    if y is None:
        return ""
    first, last = at, at + 1
    while first > start and char(first - 1) not in BREAKS and top(first - 1) == y:
        first -= 1
    while last < end and char(last) not in BREAKS and top(last) == y:
        last += 1
    return text.getText(first, last)


def normalise(utterances, known):
    """Utterances with white space made single and the texts known in them named."""
    out = []
    for utterance in utterances:
        said = " ".join(utterance.split())
        for text, token in sorted(known, key=lambda k: -len(k[0])):
            text = " ".join(text.split())
            if len(text) >= 2 and text in said:
                said = said.replace(text, token)
        out.append(said)
    return out


def run(name, executable):
    """Drives one program under an Orca of its own; returns its steps and what they showed."""
    orca = Orca(name, work)
    output = open(os.path.join(work, f"{name}.log"), "w")
    program = start_program(executable, output)
    steps = []
    try:
        app = application_of(program)
        if app is None:
            fail(f"{name}: the program did not show up on the accessibility bus")
            return None
        view = wait_for(lambda: find(app, lambda a: a.name == "文章"
                                     and a.getRole() == pyatspi.ROLE_TEXT))
        titles = wait_for(lambda: find(app, lambda a: a.getRole() in (pyatspi.ROLE_LIST,
                                                                      pyatspi.ROLE_LIST_BOX)))
        window = wait_for(lambda: [w for w in app if w is not None
                                   and w.getState().contains(pyatspi.STATE_ACTIVE)], LIMIT)
        if view is None or titles is None or titles.childCount <= TITLE_ROW or not window:
            fail(f"{name}: no active window with an article view 文章 and a title list")
            return None
        orca.settle()
        text = view.queryText()
        title = titles.getChildAtIndex(TITLE_ROW).name

        plan = [("open", "open", lambda: click(titles.getChildAtIndex(TITLE_ROW)),
                 named("文章", "object:text-changed:insert")),
                ("view", "focus", keys("Tab"), named("文章", "object:state-changed:focused",
                                                     detail=(1,)))]
        plan += [(f"char {i}", "move", keys("Right"), named("文章", "object:text-caret-moved"))
                 for i in (1, 2, 3)]
        plan += [(f"word {i}", "move", keys("ctrl+Right"),
                  named("文章", "object:text-caret-moved")) for i in (1, 2)]
        plan += [(f"line {i}", "move", keys("Down"), named("文章", "object:text-caret-moved"))
                 for i in (1, 2)]
        plan += [(f"select char {i}", "move", keys("shift+Right"),
                  named("文章", "object:text-caret-moved")) for i in (1, 2, 3)]
        plan += [("select line", "move", keys("shift+Down"),
                  named("文章", "object:text-caret-moved")),
                 ("find", "find", keys("ctrl+f"),
                  named("查找", "object:state-changed:focused", detail=(1,)))]
        plan += [(f"type {SEARCH[:i]}", "type", typed(SEARCH[i - 1]),
                  named("查找", "object:text-caret-moved", detail=(i,)))
                 for i in range(1, len(SEARCH) + 1)]
        plan += [("back", "move", keys("Escape"),
                  named("文章", "object:state-changed:focused", detail=(1,)))]

        caret = 0
        for step, kind, action, reacted in plan:
            since, mark = len(events), orca.mark()
            action()
            if not wait_for(lambda: reacted(since)):
                fail(f"{name}, step {step}: the program sent no event for it")
            orca.settle()
            before, caret = caret, text.caretOffset
            low, high = sorted((before, caret))
            result = {"step": step, "kind": kind, "speech": orca.speech(mark),
                       "events": events[since:],
                       "known": [(row_at(text, caret), "‹row›"),
                                 (text.getText(low, high), "‹span›")]}
            if step == "open":
                shown = text.getText(0, min(200, text.characterCount))
                if title not in shown:
                    fail(f"{name}: the title {title!r} opened {shown[:40]!r}")
            if kind == "type":
                field = find(app, lambda a: a.name == "查找" and a.getRole() == pyatspi.ROLE_TEXT)
                result["status"] = field.description if field else None
                result["article"] = text.getText(0, text.characterCount)
            steps.append(result)
        return steps
    finally:
        stop_program(program)
        output.close()
        orca.stop()
        if os.environ.get("WRENNET_SPEECH_LOGS"):
            shutil.copy(orca.log, os.environ["WRENNET_SPEECH_LOGS"])


def role_word(steps, name):
    """The word Orca says for the article view's role, from the article view being named."""
    for utterance in steps[0]["speech"] + steps[1]["speech"]:
        found = re.fullmatch(re.escape(name) + r" (\S+?)\.?", utterance.strip())
        if found:
            return found.group(1)
    return None


def names(step, name, role):
    return any(re.fullmatch(re.escape(name) + " " + re.escape(role) + r"\.?", u.strip())
               for u in step["speech"])


COUNT = re.compile(r"第 \d+ 个，共 (\d+) 个|找不到")


def count_heard(steps):
    """Whether the count the find field shows after the search typed was spoken last."""
    typed_steps = [s for s in steps if s["kind"] == "type"]
    status = typed_steps[-1]["status"] or ""
    spoken = [u for s in steps if s["kind"] in ("find", "type") for u in s["speech"]
              if COUNT.search(u)]
    return status, spoken


def lost_a_key(name):
    """Whether Qt's bridge in the program said that a key event it handed to the screen reader
    got no answer in time, as on a busy machine: Orca then does not know which key moved the
    caret, and may speak a word's move as a character's."""
    try:
        with open(os.path.join(work, f"{name}.log"), encoding="utf-8", errors="replace") as file:
            return "keyEventError" in file.read()
    except OSError:
        return False


def main():
    results = {}
    try:
        # A run in which a key was lost says nothing of either program: both run again, once.
        for attempt in (1, 2):
            for name, executable in programs.items():
                results[name] = run(name, executable)
            lost = [name for name in programs if lost_a_key(name)]
            if not lost or attempt == 2:
                break
            print(f"a key event of {' and '.join(lost)} got no answer from Orca in time: "
                  "both programs run again")
            failures.clear()
    except Skip as why:
        print(f"SKIP: {why}")
        return 77
    if any(r is None for r in results.values()):
        return 1
    oracle, ours = results["oracle"], results["ours"]

    print("What Orca said, step by step (the oracle first, then the program):")
    for theirs, mine in zip(oracle, ours):
        print(f"  {theirs['step']}:")
        print(f"    oracle {theirs['speech']}")
        print(f"    ours   {mine['speech']}")

    role = role_word(oracle, "文章")
    if role is None:
        fail(f"the oracle's article view was not named on Tab: {oracle[1]['speech']}")
        return 1
    # The article view named as the focus comes into it and comes back to it.
    if not names(ours[1], "文章", role):
        fail(f"Tab into the article view did not name it '文章 {role}': {ours[1]['speech']}")
    back = ours[-1]
    if not names(back, "文章", role):
        fail(f"Escape back to the article view did not name it '文章 {role}': {back['speech']}")
    # The find field named as Ctrl+F puts the focus in it.
    found = [s for s in ours if s["kind"] == "find"][0]
    if not names(found, "查找", role):
        fail(f"Ctrl+F did not name the find field '查找 {role}': {found['speech']}")
    # The count the field shows is the count of the text, and it is what was spoken last.
    for name, steps in (("oracle", oracle), ("ours", ours)):
        status, spoken = count_heard(steps)
        article = [s for s in steps if s["kind"] == "type"][-1]["article"]
        total = COUNT.fullmatch(status)
        truth = article.lower().count(SEARCH)
        heard = bool(spoken) and status in spoken[-1]
        print(f"{name}: the field says {status!r} of {truth} matches; counts spoken {spoken}")
        if name == "ours":
            if not total or int(total.group(1) or 0) != truth:
                fail(f"the find field says {status!r} where the article has {truth} matches")
            if not heard:
                fail(f"the count {status!r} was not the last count spoken: {spoken}")
    # Caret moves and selections, and the return to the view, spoken as for the plain-text
    # edit, in the same order, each row and grown selection as it is in each view.
    for theirs, mine in zip(oracle, ours):
        if mine["kind"] != "move":
            continue
        expected = normalise(theirs["speech"], theirs["known"])
        heard = normalise(mine["speech"], mine["known"])
        if heard != expected:
            fail(f"step {mine['step']}: {heard} where the plain-text edit has {expected}")
            for label, step in (("oracle", theirs), ("ours", mine)):
                print(f"  {label} events:")
                for event in step["events"]:
                    print(f"    {event}")
    if failures:
        print(f"{len(failures)} differences from what a reader needs")
        return 1
    print("the program is spoken as the plain-text edit is, its find field and count too")
    return 0


sys.exit(main())
