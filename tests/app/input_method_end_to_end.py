#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Pinyin typed through IBus into the program, as its user types it: "nihao" and Space into the
# article view and into the find field, and into the middle of a long article. What the view
# holds is read through AT-SPI, what it draws from the screen, and what the program and IBus
# tell each other from the record of IBus's bus that input_method_end_to_end.sh keeps.
# usage: input_method_end_to_end.py <pid of the program> <record of IBus's bus>
#                                   <short article file> <long article file>
#        input_method_end_to_end.py --heartbeat <pid of the program>
import re
import subprocess
import sys
import time

import pyatspi

# The longest the program may keep its user waiting at any step of typing.
ANSWER_LIMIT = 2.0


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, test):
    return pyatspi.findDescendant(root, test, breadth_first=True)


def wait_for(what, seconds=20):
    end = time.monotonic() + seconds
    while True:
        found = what()
        if found or time.monotonic() > end:
            return found
        time.sleep(0.05)


def heartbeat(pid):
    """Asks the article view for its caret over and over, writing when each question went out
    ("b") and when its answer came ("e"), until it is ended: Qt answers on the thread that
    handles input, so a long answer is a time the program did not take keys either."""
    app = wait_for(lambda: application(pid))
    memo = find(app, lambda a: a.name == "文章")
    text = memo.queryText()
    while True:
        print(f"b {time.monotonic():.6f}", flush=True)
        while True:
            try:
                text.caretOffset
                break
            except Exception:  # no answer in the bus's time: the question is still open
                time.sleep(0.05)
        print(f"e {time.monotonic():.6f}", flush=True)
        time.sleep(0.05)


if sys.argv[1] == "--heartbeat":
    heartbeat(int(sys.argv[2]))

pid = int(sys.argv[1])
bus_record = sys.argv[2]
with open(sys.argv[3], encoding="utf-8-sig", newline="") as f:
    short_article = f.read()
long_file = sys.argv[4]
failures = []


def fail(message):
    """A failure that leaves nothing further to check."""
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    """A failure that the checks after it do not depend on: they still run."""
    if not condition:
        print("FAIL: " + message, flush=True)
        failures.append(message)
    return condition


# The record of IBus's bus, as dbus-monitor writes it: a header line per message, then its
# arguments, one a line.
class Message:
    def __init__(self, header):
        self.sender = re.search(r"sender=(\S+)", header).group(1)
        found = re.search(r"destination=(\(null destination\)|\S+)", header)
        self.destination = found.group(1) if found else None
        found = re.search(r"interface=([^;]+); member=(\S+)", header)
        self.interface, self.member = found.groups() if found else (None, None)
        self.lines = []

    def strings(self):
        return [m.group(1) for m in (re.match(r'\s*string "(.*)"$', line)
                                     for line in self.lines) if m]

    def numbers(self):
        return [int(m.group(1)) for m in (re.match(r"\s*u?int32 (-?\d+)$", line)
                                          for line in self.lines) if m]


parsed = {"read": 0, "messages": []}


def bus_messages():
    """The messages recorded so far; each call reads only what was added since the last."""
    with open(bus_record, "rb") as f:
        f.seek(parsed["read"])
        added = f.read()
    complete = added[:added.rfind(b"\n") + 1]
    parsed["read"] += len(complete)
    messages = parsed["messages"]
    for line in complete.decode("utf-8", errors="replace").split("\n")[:-1]:
        if re.match(r"(method call|method return|signal|error) time=", line):
            messages.append(Message(line))
        elif messages:
            messages[-1].lines.append(line)
    return list(messages)


def program_on_ibus():
    """The program's name on IBus's bus: the one that made Qt's input context."""
    for m in bus_messages():
        if m.member == "CreateInputContext" and "QIBusInputContext" in m.strings():
            return m.sender
    return None


def to_program(member, since):
    """What IBus told the program since a point of the record, of one kind: the texts it
    carries (a preedit's, a commit's)."""
    found = []
    for m in bus_messages()[since:]:
        strings = m.strings()
        if m.destination == ibus_client and m.member == member and strings[:1] == ["IBusText"]:
            found.append(strings[1] if len(strings) > 1 else "")
    return found


def first_candidate(before):
    """The first candidate of the last list the engine showed before a point of the record,
    and which candidate it had chosen."""
    for m in reversed(bus_messages()[:before]):
        if m.interface == "org.freedesktop.IBus.Engine" and m.member == "UpdateLookupTable":
            strings, numbers = m.strings(), m.numbers()
            if "IBusText" in strings and len(numbers) >= 2:
                return strings[strings.index("IBusText") + 1], numbers[1]
    return None, None


def cursor_location(before):
    """The last place of the caret the program gave IBus before a point of the record, on the
    screen: what IBus puts its candidate window beside."""
    for m in reversed(bus_messages()[:before]):
        if m.sender != ibus_client or len(m.numbers()) < 4:
            continue
        x, y, width, height = m.numbers()[:4]
        if m.member == "SetCursorLocation":
            return x, y, width, height
        if m.member == "SetCursorLocationRelative":
            window = app.getChildAtIndex(0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return window.x + x, window.y + y, width, height
    return None


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True)


def click(accessible, dx=0.5, dy=0.5):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = extents.x + int(extents.width * dx)
    y = extents.y + int(extents.height * dy)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def compose(letters, steps):
    """Types pinyin a key at a time, each once IBus has shown the program what the key before
    it composed; tells the times each took, from the key to the new preedit."""
    for letter in letters:
        since = len(bus_messages())
        start = time.monotonic()
        key(letter)
        if not wait_for(lambda: to_program("UpdatePreeditText", since), 20):
            fail(f"IBus showed the program no text being composed after {letter!r} of "
                 f"{letters!r}")
        steps.append((letter, time.monotonic() - start))
    return to_program("UpdatePreeditText", 0)[-1]


def screen(box):
    """The pixels of a part of the screen, as rows of RGB bytes."""
    x, y, width, height = box
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                          "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return raw, width


def changed_pixels(before, after, left, top):
    """Where two looks at the same part of the screen differ, in screen coordinates; the
    part's top left corner is at left, top."""
    (a, width), (b, _) = before, after
    return [(left + (i // 3) % width, top + (i // 3) // width)
            for i in range(0, min(len(a), len(b)), 3)
            if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 48]


def whole(text):
    return text.getText(0, text.characterCount)


app = wait_for(lambda: application(pid), 30)
if app is None:
    fail("the program did not show up on the accessibility bus")
memo = wait_for(lambda: find(app, lambda a: a.name == "文章"))
titles = wait_for(lambda: find(app, lambda a: a.getRole() in (pyatspi.ROLE_LIST,
                                                                pyatspi.ROLE_LIST_BOX)))
if memo is None or memo.getRole() != pyatspi.ROLE_TEXT or titles is None or titles.childCount != 2:
    fail("no article view named 文章 with the text role beside a list of the two titles")
ibus_client = wait_for(program_on_ibus)
if ibus_client is None:
    fail("the program made no input context on IBus's bus: Qt's IBus plugin is not in use")
text = memo.queryText()

# The short article, the caret at the end of its fourth line: away from the view's corner,
# with nothing drawn on its right.
click(titles.getChildAtIndex(0))
if not wait_for(lambda: whole(text) == short_article):
    fail(f"the first title opened {whole(text)[:60]!r}, not the short article")
click(memo, 0.5, 0.1)
key("ctrl+Home", "Down", "Down", "Down", "End")
line_end = short_article.index("光标停在行尾") + len("光标停在行尾")
if not wait_for(lambda: text.caretOffset == line_end, 10):
    fail(f"the caret is at {text.caretOffset}, not at the end of the fourth line ({line_end})")
if not memo.getState().contains(pyatspi.STATE_FOCUSED):
    fail("the article view does not have the focus after a click into it")
view = memo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
caret = text.getCharacterExtents(line_end, pyatspi.DESKTOP_COORDS)
if caret[0] - view.x < 40 or caret[1] - view.y < 40:
    fail(f"the caret at {caret[:2]} is too near the view's corner {view.x, view.y} to tell "
         "where the candidate window goes")
view_box = (view.x, view.y, view.width, view.height)
before = screen(view_box)

# a, b: "nihao" composed in the view: drawn at the caret and not yet in the text.
steps = []
composed = compose("nihao", steps)
print(f"view: typed n i h a o, IBus composed {composed!r}")
check(whole(text) == short_article and text.caretOffset == line_end,
      f"while composing, the view's text changed to {whole(text)!r} (caret {text.caretOffset})")
# The composed text is drawn from the caret on: right of it, the caret's row changes; left of
# it and on the other rows, no more than a caret's height of pixels may change (the caret
# blinks, and the look before may still show it where it was a moment earlier).
row_top, row_bottom = caret[1] - 2, caret[1] + caret[3] + 2
drawn = None


def drawn_at_caret():
    global drawn
    points = changed_pixels(before, screen(view_box), view.x, view.y)
    on_row = [(x, y) for x, y in points if row_top <= y < row_bottom]
    drawn = (len([1 for x, _ in on_row if x > caret[0] + 1]),
             len([1 for x, _ in on_row if x < caret[0] - 1]), len(points) - len(on_row))
    return drawn[0] >= 60 and drawn[1] <= 30 and drawn[2] <= 30


check(wait_for(drawn_at_caret, 10),
      f"the text being composed is not drawn at the caret ({caret[0]}, {caret[1]}): of the "
      f"view's pixels, {drawn[0]} changed right of it on its row, {drawn[1]} left of it, "
      f"{drawn[2]} on other rows")
print(f"view: while composing, {drawn[0]} pixels changed right of the caret at "
      f"({caret[0]}, {caret[1]}), {drawn[1]} left of it, {drawn[2]} on other rows")

before_space = len(bus_messages())
told = cursor_location(before_space)
candidate, chosen = first_candidate(before_space)
key("space")
if not wait_for(lambda: text.characterCount != len(short_article)):
    fail(f"Space committed nothing into the view; IBus committed "
         f"{to_program('CommitText', before_space)!r}")
commits = to_program("CommitText", before_space)
committed = commits[-1] if commits else None
print(f"view: Space, IBus committed {commits!r}, its first candidate was {candidate!r}")
check(committed == "你好" and candidate == committed and chosen == 0,
      f"Space committed {committed!r}, not 你好 as the first candidate ({candidate!r}, "
      f"candidate {chosen} chosen)")
if committed:
    expected = short_article[:line_end] + committed + short_article[line_end:]
    check(wait_for(lambda: whole(text) == expected, 5)
          and text.caretOffset == line_end + len(committed),
          f"after the commit the view holds {whole(text)!r} with the caret at "
          f"{text.caretOffset}, not {committed!r} at {line_end} and the caret after it")

# c: the candidate window beside the caret: the place the program last gave IBus lies on the
# caret's row, from where the composed text starts to where it ends (the committed text now
# fills that room).
if committed:
    x, y, width, height = text.getRangeExtents(line_end, line_end + len(committed),
                                               pyatspi.DESKTOP_COORDS)
    print(f"view: the program last told IBus the caret is at {told}; the caret is at "
          f"{tuple(caret)}, the composed text took {x, y, width, height}")
    check(told is not None and abs(told[1] - caret[1]) <= 3
          and caret[0] - 3 <= told[0] <= x + width + 3,
          f"IBus was last told the caret is at {told}, not at the caret ({caret[0]}, "
          f"{caret[1]}) or in the composed text's room ({x}..{x + width}): the candidate "
          "window opens away from the text")

key("ctrl+z")
check(wait_for(lambda: whole(text) == short_article and text.caretOffset == line_end, 5),
      f"one Ctrl+Z left {whole(text)!r} with the caret at {text.caretOffset}, not the text "
      "as it was before the commit")
print(f"view: Ctrl+Z, the view holds {text.characterCount} characters, the caret at "
      f"{text.caretOffset}")

# d: the find field takes pinyin too, and searches for what is committed.
key("ctrl+Home")
wait_for(lambda: text.caretOffset == 0, 5)
key("ctrl+f")
field = wait_for(lambda: find(app, lambda a: a.name == "查找" and a.getRole() != pyatspi.ROLE_PANEL
                              and a.getState().contains(pyatspi.STATE_FOCUSED)))
if field is None:
    fail("Ctrl+F gave no focused find field named 查找")
field_text = field.queryText()
composed = compose("nihao", [])
check(whole(field_text) == "", f"while composing, the find field holds {whole(field_text)!r}")
before_space = len(bus_messages())
field_told = cursor_location(before_space)
key("space")
wait_for(lambda: whole(field_text) != "", 20)
commits = to_program("CommitText", before_space)
print(f"find field: typed n i h a o, IBus composed {composed!r}; Space, IBus committed "
      f"{commits!r}; the field holds {whole(field_text)!r}")
if check(whole(field_text) == "你好", f"the find field holds {whole(field_text)!r}, not 你好"):
    first = short_article.index("你好")
    status = f"第 1 个，共 {short_article.count('你好')} 个"
    check(wait_for(lambda: field.description == status, 10),
          f"the find field says {field.description!r}, not {status!r}")
    check(wait_for(lambda: text.getSelection(0) == (first, first + 2), 5),
          f"the find bar selected {text.getSelection(0)} in the view, not the first 你好 at "
          f"{first}")
    print(f"find field: it says {field.description!r}, the view's selection is "
          f"{text.getSelection(0)}")
check(whole(text) == short_article, "what was typed into the find field went into the view")
# The field tells Qt where its caret is, as the view should: the candidate window goes there.
box = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
# (Its caret stands out of the field's box by a pixel or two.)
check(field_told is not None and box.x - 3 <= field_told[0] <= box.x + box.width + 3
      and box.y - 3 <= field_told[1] <= box.y + box.height + 3,
      f"IBus was last told the caret is at {field_told}, outside the find field {tuple(box)}")
key("Escape")
wait_for(lambda: memo.getState().contains(pyatspi.STATE_FOCUSED), 5)

# e: composing in the middle of a long article keeps the program answering. A second process
# asks the view for its caret all along; each step is timed from its key to what it shows.
with open(long_file, "rb") as f:
    long_length = len(f.read().decode("utf-8-sig"))
start = time.monotonic()
click(titles.getChildAtIndex(1))
if not wait_for(lambda: text.characterCount == long_length, 120):
    fail(f"the long article did not open: the view holds {text.characterCount} characters, "
         f"not {long_length}")
opened = time.monotonic() - start
beat = subprocess.Popen([sys.executable, __file__, "--heartbeat", str(pid)],
                        stdout=subprocess.PIPE, text=True)
# Typing starts once the second process has had its first answer.
beats = []
while not beats or not beats[-1].startswith("e "):
    beats.append(beat.stdout.readline().strip())
    if beats[-1] == "" and beat.poll() is not None:
        fail("the process asking the view for its caret ended")
steps = []

# The scroll bar's thumb dragged from the top to the middle, then a click into the text.
bar = find(memo, lambda a: a.getRole() == pyatspi.ROLE_SCROLL_BAR
           and a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height > 100)
if bar is None:
    fail("the long article's view has no vertical scroll bar")
track = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
value = bar.queryValue()
x = track.x + track.width // 2
start = time.monotonic()
subprocess.run(["xdotool", "mousemove", str(x), str(track.y + 6), "mousedown", "1",
                "mousemove", str(x), str(track.y + track.height // 4),
                "mousemove", str(x), str(track.y + track.height // 2), "mouseup", "1"], check=True)
if not wait_for(lambda: value.maximumValue > 0
                and 0.35 <= value.currentValue / value.maximumValue <= 0.65, 20):
    fail(f"dragging the scroll bar's thumb to the middle scrolled to {value.currentValue} of "
         f"{value.maximumValue}")
steps.append(("drag", time.monotonic() - start))
start = time.monotonic()
before_click = text.caretOffset
click(memo, 0.5, 0.5)
if not wait_for(lambda: text.caretOffset != before_click, 20):
    fail("a click into the middle of the long article left the caret where it was")
steps.append(("click", time.monotonic() - start))
position = text.caretOffset
if not 0.3 <= position / long_length <= 0.7:
    fail(f"the click put the caret at {position} of {long_length}, not near the middle")
around = text.getText(position - 8, position + 8)

composed = compose("nihao", steps)
since = len(bus_messages())
start = time.monotonic()
key("space")
landed = wait_for(lambda: text.characterCount == long_length + 2, 20)
steps.append(("space", time.monotonic() - start))
commits = to_program("CommitText", since)
got = text.getText(position - 8, position + 10)
check(landed and got == around[:8] + "你好" + around[8:] and text.caretOffset == position + 2,
      f"the commit in the long article left {got!r} (caret {text.caretOffset}), not 你好 "
      f"between {around[:8]!r} and {around[8:]!r} at {position}")
start = time.monotonic()
key("ctrl+z")
undone = wait_for(lambda: text.characterCount == long_length, 20)
steps.append(("ctrl+z", time.monotonic() - start))
check(undone and text.getText(position - 8, position + 8) == around,
      f"Ctrl+Z in the long article left {text.getText(position - 8, position + 10)!r}")
ended = time.monotonic()
beat.terminate()
beats += beat.communicate()[0].split("\n")

# Each question the second process asked, with how long its answer took; one still waiting
# for its answer counts until now.
waits, asked = [], None
for line in beats:
    if line.startswith("b "):
        asked = float(line[2:])
    elif line.startswith("e ") and asked is not None:
        waits.append(float(line[2:]) - asked)
        asked = None
if asked is not None:
    waits.append(ended - asked)
print(f"long article: {long_length} characters opened in {opened:.2f} s; caret put at "
      f"{position}; typed n i h a o, IBus composed {composed!r}; Space, IBus committed "
      f"{commits!r}")
print("long article: each step, key to answer: "
      + ", ".join(f"{name} {seconds * 1000:.0f} ms" for name, seconds in steps))
print(f"long article: {len(waits)} questions to the view while typing, the longest answered "
      f"in {max(waits, default=0) * 1000:.0f} ms")
check(len(waits) >= 5, f"the view was asked {len(waits)} times while typing: too few to tell")
slow = [(name, round(seconds, 2)) for name, seconds in steps if seconds > ANSWER_LIMIT]
check(not slow, f"steps in the long article took over {ANSWER_LIMIT} s: {slow}")
check(max(waits, default=0) <= ANSWER_LIMIT,
      f"the program did not answer for {max(waits):.2f} s while pinyin was typed into the "
      "long article")

if application(pid) is None:
    fail("the program no longer answers on the accessibility bus")
if failures:
    sys.exit(1)
