#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Asks a program every 50 ms whether it answers, as a window manager does (a _NET_WM_PING sent
to its window) and, given "atspi", as a screen reader does (the role of its accessible root,
asked over the accessibility bus); the program's main thread answers both. Appends a line for
each question to FOLDER/probes, "<x|atspi> <asked> <answered>" in monotonic ns (answered -1:
the program ended first), creates FOLDER/probing once each kind was answered, and ends with
the program.
usage: answer_prober.py PID FOLDER [atspi]"""
import os
import select
import subprocess
import sys
import threading
import time

from Xlib import X
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

INTERVAL = 0.05
pid, folder = int(sys.argv[1]), sys.argv[2]
kinds = ["x"] + (["atspi"] if len(sys.argv) > 3 and sys.argv[3] == "atspi" else [])
probes = open(f"{folder}/probes", "a", buffering=1)
lock = threading.Lock()
answered_once = {kind: threading.Event() for kind in kinds}


def alive():
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


def note(kind, asked, answered):
    with lock:
        probes.write(f"{kind} {asked} {answered}\n")
    if answered >= 0:
        answered_once[kind].set()


def window_of_program():
    while alive():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.05)
    return None


def ask_as_window_manager():
    """The ping comes back to the root window, to whoever listens there for its structure."""
    window = window_of_program()
    if window is None:
        return
    x = xdisplay.Display()
    # The window goes when the program ends, maybe with a ping on its way to it.
    x.set_error_handler(lambda *error: None)
    x.screen().root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
    protocols = x.intern_atom("WM_PROTOCOLS")
    ping = x.intern_atom("_NET_WM_PING")
    target = x.create_resource_object("window", window)
    stamp = 0
    while alive():
        stamp += 1
        asked = time.monotonic_ns()
        target.send_event(xevent.ClientMessage(window=target, client_type=protocols,
                                               data=(32, [ping, stamp, window, 0, 0])),
                          event_mask=X.NoEventMask)
        x.flush()
        answered = -1
        while answered < 0 and alive():
            if not x.pending_events():
                select.select([x], [], [], 0.1)
            while x.pending_events():
                got = x.next_event()
                if (got.type == X.ClientMessage and got.client_type == protocols
                        and got.data[1][0] == ping and got.data[1][1] == stamp):
                    answered = time.monotonic_ns()
        note("x", asked, answered)
        time.sleep(INTERVAL)


def ask_as_screen_reader():
    """Straight over D-Bus, so that no cache of a client library answers in its place."""
    from gi.repository import Gio, GLib
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000,
                                None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(name, path, interface, method, arguments=None, timeout=5000):
        return bus.call_sync(name, path, interface, method, arguments, None,
                             Gio.DBusCallFlags.NONE, timeout, None).unpack()

    def program_on_bus():
        for name in call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "ListNames")[0]:
            if not name.startswith(":"):
                continue
            try:
                if call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0] == pid:
                    return name
            except GLib.Error:
                pass
        return None

    name = None
    while name is None and alive():
        name = program_on_bus()
        if name is None:
            time.sleep(0.05)
    while alive():
        asked = time.monotonic_ns()
        try:
            call(name, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetRole",
                 timeout=600000)
            answered = time.monotonic_ns()
        except GLib.Error:
            answered = -1
        note("atspi", asked, answered)
        time.sleep(INTERVAL)


for kind, ask in [("x", ask_as_window_manager), ("atspi", ask_as_screen_reader)]:
    if kind in kinds:
        threading.Thread(target=ask, daemon=True).start()
while alive() and not all(event.is_set() for event in answered_once.values()):
    time.sleep(0.01)
open(f"{folder}/probing", "w").close()
while alive():
    time.sleep(0.1)
