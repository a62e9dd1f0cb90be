#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The program as a screen reader meets it: a listener subscribed to the text events of every
# application, while a person opens articles and types into the article view. Run by
# accessibility_end_to_end.sh inside a display and a session bus of its own.
# usage: accessibility_end_to_end.py <pid of the program> <its folder, with its library>
import subprocess
import sys
import threading

import pyatspi

import listening
from listening import pump

pid = int(sys.argv[1])
folder = sys.argv[2]
events = []


def record(event):
    try:
        name = event.source.name
        role = event.source.getRole()
    except Exception:  # the source may be gone by now
        name, role = None, None
    events.append((event.type, name, role, event.detail1, event.detail2, event.any_data))


for kind in ("object:text-changed", "object:text-caret-moved", "object:text-selection-changed",
             "object:property-change:accessible-description", "object:state-changed:focused"):
    pyatspi.Registry.registerEventListener(record, kind)


def wait_for(what, seconds=10):
    return listening.wait_for(what, seconds)


def fail(message):
    print("FAIL: " + message)
    for event in events[-30:]:
        print("  event:", event)
    sys.exit(1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, test):
    return pyatspi.findDescendant(root, test, breadth_first=True)


app = wait_for(application, 20)
if app is None:
    fail("the program did not show up on the accessibility bus")


def check_windows(when):
    # An error box is a second top-level window, or a dialog or alert anywhere in the program.
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    roles = [w.getRole() for w in windows if w is not None]
    if len(roles) != 1 or roles[0] in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
        fail(f"{when}: top-level windows {[pyatspi.Accessible.getRoleName(w) for w in windows]}")
    boxes = find(app, lambda a: a.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT))
    if boxes is not None:
        fail(f"{when}: a box appeared: {boxes.name}")
    shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True).stdout.split()
    if len(shown) != 1:
        fail(f"{when}: {len(shown)} windows are shown")


def answered_in_time(call, what, seconds=10):
    """Asks the program something on the accessibility bus; it must answer, not hang."""
    answer = []
    asking = threading.Thread(target=lambda: answer.append(call()), daemon=True)
    asking.start()
    asking.join(seconds)
    if not answer:
        fail(f"no answer within {seconds} s to {what}")
    return answer[0]


def read_selection(which):
    """What another program reads from the X11 selection or the clipboard."""
    return subprocess.run(["xclip", "-o", "-selection", which], capture_output=True,
                          timeout=60).stdout.decode()


def click(accessible, dx=0.5, dy=0.5):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = extents.x + int(extents.width * dx)
    y = extents.y + int(extents.height * dy)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


memo = wait_for(lambda: find(app, lambda a: a.name == "文章"))
if memo is None or memo.getRole() != pyatspi.ROLE_TEXT:
    fail("no article view named 文章 with the text role")
titles = wait_for(lambda: find(app, lambda a: a.getRole() in (pyatspi.ROLE_LIST,
                                                                pyatspi.ROLE_LIST_BOX)))
if titles is None or titles.childCount < 3:
    fail("no title list with three titles")
check_windows("at the start")

# Each title opened: the view tells of its new text, and nothing else opens.
text = memo.queryText()
for row in (1, 2, 0):
    events.clear()
    click(titles.getChildAtIndex(row))
    changed = wait_for(lambda: [e for e in events if e[0].startswith("object:text-changed")
                                and e[1] == "文章"])
    if not changed:
        fail(f"no text-changed event from the article view after opening title {row}")
    pump(0.3)
    count = text.characterCount
    for kind, _, _, offset, length, data in events:
        if kind.startswith("object:text-changed:insert") and (offset < 0 or offset + length > count
                                                              or length != len(data)):
            fail(f"an insert at {offset} of {length} ({data!r}) in a text of {count}")
        if kind == "object:text-caret-moved" and not 0 <= offset <= count:
            fail(f"the caret moved to {offset} in a text of {count}")
    check_windows(f"after opening title {row}")

# Typed at the end of the article: one insert per key, each where the one before ended,
# and the caret after each.
click(memo, 0.5, 0.2)
subprocess.run(["xdotool", "key", "ctrl+End"], check=True)
wait_for(lambda: text.caretOffset == text.characterCount, 5)
end = text.characterCount
events.clear()
subprocess.run(["xdotool", "type", "--delay", "40", "hello"], check=True)
inserts = wait_for(lambda: (lambda found: found if len(found) >= 5 else None)(
    [e for e in events if e[0] == "object:text-changed:insert" and e[1] == "文章"]))
if not inserts:
    fail("typing gave no five text-changed:insert events")
expected = [("object:text-changed:insert", "文章", pyatspi.ROLE_TEXT, end + i, 1, c)
            for i, c in enumerate("hello")]
if [e[:6] for e in inserts] != expected:
    fail(f"typed inserts {inserts}")
carets = [e[3] for e in events if e[0] == "object:text-caret-moved" and e[1] == "文章"]
if carets[-1:] != [end + 5] or carets != sorted(carets):
    fail(f"caret moves {carets} while typing after {end}")
if text.getText(end, end + 5) != "hello":
    fail(f"the view holds {text.getText(end, end + 5)!r} where hello was typed")

# A selection made with the keyboard is told as one.
events.clear()
subprocess.run(["xdotool", "key", "shift+Home"], check=True)
selections = wait_for(lambda: [e for e in events if e[0] == "object:text-selection-changed"])
if not selections:
    fail("no text-selection-changed event for shift+Home")
start, stop = text.getSelection(0)
if stop != end + 5 or start >= stop:
    fail(f"the selection is {start}-{stop}")
check_windows("after typing")

# The find bar: its field is named, and the count it shows is told as the field's description.
events.clear()
subprocess.run(["xdotool", "key", "ctrl+f"], check=True)
field = wait_for(lambda: find(app, lambda a: a.name == "查找" and a.getRole() != pyatspi.ROLE_PANEL))
if field is None:
    fail("ctrl+F showed no field named 查找")
# The field has the focus before its caret or selection is told: a screen reader that hears
# of a focused field's caret first takes it for the focus quietly, and then does not name it.
focused = wait_for(lambda: [i for i, e in enumerate(events)
                            if e[0] == "object:state-changed:focused" and e[1] == "查找" and e[3] == 1])
told_first = [e[0] for e in events[:focused[0] if focused else len(events)]
              if e[1] == "查找" and e[0] in ("object:text-caret-moved", "object:text-selection-changed")]
if not focused or told_first:
    fail(f"ctrl+F told the find field's {told_first} before its focus ({bool(focused)})")
subprocess.run(["xdotool", "type", "--delay", "40", "hello"], check=True)
answered_in_time(lambda: field.queryText().getRangeExtents(0, 2147483647, pyatspi.DESKTOP_COORDS),
                 "the find field's extents of the range (0, 2147483647)")
# The event names the field; a screen reader then reads its description, as here.
told = wait_for(lambda: [e for e in events
                         if e[0] == "object:property-change:accessible-description"
                         and e[1] == "查找"])
if not told:
    fail("typing into the find field told no change of its description")
if not wait_for(lambda: field.description == "第 1 个，共 1 个"):
    fail(f"the find field says {field.description!r}, not 第 1 个，共 1 个, "
         "for hello typed once in the article")
start, stop = text.getSelection(0)
if text.getText(start, stop) != "hello":
    fail(f"the find bar selected {text.getText(start, stop)!r}, not the match")
subprocess.run(["xdotool", "key", "Escape"], check=True)
check_windows("after finding")

# Text moved by drag and drop, with the pointer, goes back whole with one undo: the word
# typed on the last line is dragged to the start of the top row on screen.
subprocess.run(["xdotool", "key", "ctrl+End", "shift+Home"], check=True)
if not wait_for(lambda: text.getText(*text.getSelection(0)) == "hello", 5):
    fail(f"shift+Home on the last line selected {text.getText(*text.getSelection(0))!r}")
before = text.getText(0, text.characterCount)
start, stop = text.getSelection(0)
x, y, width, height = text.getRangeExtents(start, stop, pyatspi.DESKTOP_COORDS)
x, y = x + width // 2, y + height // 2
view = memo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
to_x, to_y = view.x + 6, view.y + 12
subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1"], check=True)
pump(0.2)
for step in range(1, 11):
    subprocess.run(["xdotool", "mousemove", str(x + (to_x - x) * step // 10),
                    str(y + (to_y - y) * step // 10)], check=True)
    pump(0.05)
subprocess.run(["xdotool", "mouseup", "1"], check=True)
if not wait_for(lambda: text.characterCount == len(before)
                and text.getText(start, stop) != "hello"
                and "hello" in text.getText(0, text.characterCount)):
    fail(f"the drag moved nothing: the text ends {text.getText(start - 10, stop)!r}")
subprocess.run(["xdotool", "key", "ctrl+z"], check=True)
if not wait_for(lambda: text.getText(0, text.characterCount) == before, 5):
    fail(f"one undo left the text ending {text.getText(start - 10, stop)!r}, "
         "not as before the move")
check_windows("after a move by drag and drop")

# Middle-click text: the selection made with the keyboard, with LF breaks.
subprocess.run(["xdotool", "key", "ctrl+Home", "shift+Down", "shift+Down"], check=True)
start, stop = wait_for(lambda: (lambda s: s if s[1] > s[0] else None)(text.getSelection(0)), 5)
selected = text.getText(start, stop)
if "\r\n" not in selected or read_selection("primary") != selected.replace("\r\n", "\n"):
    fail(f"xclip read {read_selection('primary')!r} from the X11 selection of {selected!r}")

# The long article: a screen reader is told its new text in a bounded event, with offsets
# and lengths that agree with the text it then reads; it hears the caret move at once after;
# other programs read it whole, with LF breaks, from the X11 selection and the clipboard;
# the extents of the range to INT_MAX are answered.
with open(f"{folder}/txt/{titles.childCount}.txt", "rb") as article:
    long_text = article.read().decode("utf-8-sig")
events.clear()
click(titles.getChildAtIndex(titles.childCount - 1))
if not wait_for(lambda: text.characterCount == len(long_text), 60):
    fail(f"the long article did not open: {text.characterCount} characters")
pump(0.5)
click(memo, 0.5, 0.2)
for kind, name, _, offset, length, data in events:
    if kind.startswith("object:text-changed") and name == "文章":
        if length != len(data) or length > 4096:
            fail(f"{kind} at {offset} of {length} carried {len(data)} characters")
        if kind.endswith("insert") and text.getText(offset, offset + length) != data:
            fail(f"{kind} at {offset} carried text that is not there")
subprocess.run(["xdotool", "key", "ctrl+End"], check=True)
if not wait_for(lambda: [e for e in events if e[0] == "object:text-caret-moved"
                         and e[3] == len(long_text)], 10):
    fail("the listener did not hear the caret move to the end of the long article")
events.clear()
subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
if not wait_for(lambda: [e for e in events if e[0] == "object:text-selection-changed"], 10):
    fail("no selection event for ctrl+A in the long article")
if read_selection("primary") != long_text.replace("\r\n", "\n"):
    fail("the X11 selection did not give the whole long article with LF breaks")
subprocess.run(["xdotool", "key", "ctrl+c"], check=True)
if not wait_for(lambda: read_selection("clipboard") == long_text.replace("\r\n", "\n"), 10):
    fail("the clipboard did not give the whole long article with LF breaks")
extents = answered_in_time(lambda: text.getRangeExtents(0, 2147483647, pyatspi.DESKTOP_COORDS),
                           "the article view's extents of the range (0, 2147483647)")
if extents[2] <= 0 or extents[3] <= 0:
    fail(f"the extents of the whole article are {extents}")
check_windows("after the long article")

# Still answering: the accessibility bus and the window system both get an answer.
if application() is None or app.name == "":
    fail("the program no longer answers on the accessibility bus")
if subprocess.run(["xdotool", "search", "--pid", str(pid)], capture_output=True).returncode != 0:
    fail("the program's window is gone")
print(f"{len(events)} events after the selection, {len(inserts)} inserts typed")
