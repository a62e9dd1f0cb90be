// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

// A content file could not be opened. The message names the file and the reason:
// Cannot open file "<absolute path>". <reason>
class FileOpenError : public std::runtime_error
{
public:
    explicit FileOpenError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
