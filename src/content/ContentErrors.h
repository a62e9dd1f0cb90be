// SPDX-License-Identifier: MIT
#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QString>

// A content file could not be opened, for the given reason:
// Cannot open file "<absolute path>". <reason without trailing spaces, controls and periods>
class FileOpenError : public Exception
{
public:
    FileOpenError(const QByteArray &path, const QString &reason);
};

// A file's bytes could not be turned into text: "Cannot decode text: <ICU's error name>",
// or "No converter for <code page>" when ICU has no converter for the system's code page.
class DecodingError : public Exception
{
public:
    using Exception::Exception;
    static DecodingError NoConverter(const QByteArray &converterName);
    static DecodingError Failed(const char *icuErrorName);
};

// A file larger than the memory the machine can still give; read, it would only push the
// machine into swap or the out-of-memory killer.
class TooLargeForMemory : public Exception
{
public:
    TooLargeForMemory() : Exception(QStringLiteral("Out of memory")) { }
};
