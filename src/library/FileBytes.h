// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Reads every byte of a regular file, to its end, once. Raises FileOpenError when the file
// cannot be opened or is not a regular file (nothing can block or read forever), and
// std::bad_alloc when the file is larger than the memory the machine can give.
QByteArray ReadFileBytes(const QByteArray &path);

// The message of a file that cannot be opened, for the given reason:
// Cannot open file "<absolute path>". <reason without trailing spaces, controls and periods>
QString FileOpenMessage(const QByteArray &path, const QString &reason);

// The memory the machine can still give, in bytes.
qint64 AvailableMemory();
