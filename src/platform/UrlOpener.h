// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Hands a web address to the desktop, which opens it with the user's default browser. The
// address goes over exactly as given; the outcome is not examined and nothing waits for it.
void OpenWebAddress(const QString &address);
