#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A screen reader's ear for the benchmarks: subscribed to every object, window and focus event,
as a screen reader is, it appends to FOLDER/heard, as it receives them, a line for each caret
move ("caret <monotonic ns> <offset>") and each text change ("text <monotonic ns> <characters
it carried>"), and creates FOLDER/listening once subscribed.
usage: screen_reader_listener.py FOLDER"""
import sys
import time

import pyatspi

folder = sys.argv[1]
heard = open(f"{folder}/heard", "a", buffering=1)


def hear(event):
    if event.type.startswith("object:text-caret-moved"):
        heard.write(f"caret {time.monotonic_ns()} {event.detail1}\n")
    elif event.type.startswith("object:text-changed"):
        # The text comes with the event: a reader speaks part of it.
        text = event.any_data if isinstance(event.any_data, str) else ""
        heard.write(f"text {time.monotonic_ns()} {len(text)}\n")


pyatspi.Registry.registerEventListener(hear, "object", "window", "focus")
open(f"{folder}/listening", "w").close()
pyatspi.Registry.start()
