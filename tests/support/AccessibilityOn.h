// SPDX-License-Identifier: MIT
#pragma once

// Turns the platform's accessibility on, as a screen reader's arrival does, so that widgets
// send their accessibility events; the offscreen platform starts with it off.
void SetAccessibilityActive(bool active);
