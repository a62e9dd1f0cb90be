// SPDX-License-Identifier: MIT
#pragma once

#include "Decoding.h"

#include <QByteArray>
#include <QString>

// The one way a content file is read: all its bytes, decoded by its byte-order mark, or
// in the system's ANSI code page when it has none. Raises FileOpenError when the file
// cannot be opened, TooLargeForMemory when it cannot fit in memory, DecodingError when
// the code page's converter fails. Runs, if given, sees the text as it is decoded.
QString LoadText(const QByteArray &path, const DecodedRuns &runs = {});
