# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests that listen as a screen reader does, on a session bus of their own.

# Starts the accessibility bus as a desktop session does, in the background of the sourcing
# shell, and tells it that a screen reader is on: Qt reads that switch when it starts and turns
# its bridge on. Needs a session bus.
start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    local _
    for _ in $(seq 200); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.05
    done
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled \
        variant:boolean:true >/dev/null
}
