#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A screen reader's listener, waiting as one does: the events it subscribed to are taken in
# while it waits. What the tests that listen to the program on the accessibility bus share.
import time

from gi.repository import GLib


def pump(seconds):
    """Lets the listener take in events for a while, as a screen reader's loop does."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(what, seconds):
    """What what() gives once it is something, taking in events meanwhile; None after seconds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = what()
        if found:
            return found
        pump(0.05)
    return None
