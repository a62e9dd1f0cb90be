// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The one way a content file is read: all its bytes, decoded by its byte-order mark, or
// in the system's ANSI code page when it has none. Raises FileOpenError when the file
// cannot be opened, std::bad_alloc when it cannot fit in memory.
QString LoadText(const QByteArray &path);
