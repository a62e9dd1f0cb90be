#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Orca run headless beside a program under test, and the program driven with real X keys: what
# the speech tests share. Orca writes what it would say to its debug file; a step is over when
# Orca has had nothing to do for a while. The program's events, as Orca hears them, are kept in
# events, to tell why it said what it said.
import os
import re
import subprocess
import time

import pyatspi

import listening
from listening import pump


# How long Orca's debug file must stay unchanged, with no event left half done, for a step to
# be over; a loaded machine only makes the steps longer.
QUIET = float(os.environ.get("WRENNET_SPEECH_QUIET", "1.5"))
LIMIT = 60

# Orca's own command started without what a desktop needs: its debug file written a line at
# a time, so that it can be read as Orca goes; no speech server, whose absence leaves every
# utterance in the file; and no look for other Orcas of this user, which it would end (with
# --replace) or give way to, here where other runs may have theirs.
LAUNCHER = r"""
import builtins, importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("orca_command", "/usr/bin/orca")
command = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_command", loader))
loader.exec_module(command)
command.otherOrcas = lambda: []
command.setProcessName = lambda name: True
command.open = lambda path, mode: builtins.open(path, mode, buffering=1, encoding="utf-8")
import orca.speech
orca.speech._initSpeechServer = lambda name, info: None
sys.argv = ["orca"] + sys.argv[1:]
sys.exit(command.main())
"""


class Skip(Exception):
    pass


failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def wait_for(what, seconds=20):
    return listening.wait_for(what, seconds)


# The program's events, as Orca hears them, to tell why it said what it said.
events = []


def record(event):
    try:
        name, role = event.source.name, event.source.getRoleName()
    except Exception:  # the source may be gone by now
        name, role = None, None
    events.append((event.type, role, name, event.detail1, event.detail2))


for kind in ("focus:", "object:state-changed:focused", "object:state-changed:showing",
             "object:property-change:accessible-description", "object:text-caret-moved",
             "object:text-selection-changed", "object:text-changed", "window:activate"):
    pyatspi.Registry.registerEventListener(record, kind)

SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\{", re.S)


class Orca:
    # Orca as a user starts it has braille on (it builds each braille line whether or not a
    # display is there); the speech comparison turns it off, as it turns off key echo.
    def __init__(self, name, work, braille=False):
        self.log = os.path.join(work, f"orca-{name}.log")
        self.output = open(os.path.join(work, f"orca-{name}.out"), "w")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-c", LAUNCHER, "--debug-file", self.log, "-d", "key-echo"]
            + ([] if braille else ["-d", "braille"]),
            stdout=self.output, stderr=subprocess.STDOUT)
        # Orca says that it is on once it listens.
        if not wait_for(lambda: self.process.poll() is not None or self.speech(0), LIMIT):
            self.stop()
            raise Skip(f"Orca said nothing in {LIMIT} s of starting")
        if self.process.poll() is not None:
            raise Skip(f"Orca ended at its start ({self.process.returncode}): "
                       + self.tail(os.path.join(work, f"orca-{name}.out")))
        self.settle()

    @staticmethod
    def tail(path):
        try:
            with open(path, encoding="utf-8", errors="replace") as file:
                return " | ".join(file.read().strip().splitlines()[-5:])
        except OSError:
            return ""

    def text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        return len(self.text())

    def speech(self, mark):
        # Orca indents the later lines of an utterance in its file.
        return [m.group(1).replace("\n" + " " * 18, "\n")
                for m in SPEECH.finditer(self.text()[mark:])]

    def busy(self):
        """Whether an event has been queued and not yet taken, or taken and not yet done."""
        text = self.text()
        return (text.count("EVENT MANAGER: Queueing ") != text.count("EVENT MANAGER: Dequeued ")
                or text.count("\nvvvvv PROCESS ") != text.count("\n^^^^^ PROCESS "))

    def settle(self):
        """Waits until Orca has had nothing to do for QUIET seconds."""
        end = time.monotonic() + LIMIT
        size, since = -1, time.monotonic()
        while time.monotonic() < end:
            now = os.path.getsize(self.log) if os.path.exists(self.log) else 0
            if now != size or self.busy():
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= QUIET:
                return
            pump(0.05)
        fail(f"Orca was still busy {LIMIT} s into a step")

    def stop(self):
        # Orca's handler of the signal may wait for its main loop: it is killed if it must be.
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.output.close()


def keys(*names):
    def press():
        subprocess.run(["xdotool", "key", "--delay", "120", *names], check=True)
    return press


def typed(text):
    def press():
        subprocess.run(["xdotool", "type", "--delay", "120", text], check=True)
    return press


def named(name, kind, **details):
    """A waiter for an event of kind from the object named name since the step began."""
    def seen(since):
        return any(e[0].startswith(kind) and e[2] == name
                   and all(e[3 + i] == v for i, v in enumerate(details.get("detail", ())))
                   for e in events[since:])
    return seen


def find(root, test):
    return pyatspi.findDescendant(root, test, breadth_first=True)


def click(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True)


def start_program(executable, log):
    """The program started as a screen reader's user has it, its output written to log."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1")
    return subprocess.Popen([executable], env=env, stdout=log, stderr=subprocess.STDOUT)


def application_of(program):
    """The program's application on the accessibility bus, once it shows up there, or None."""
    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None
    return wait_for(application, LIMIT)


def stop_program(program):
    program.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
