// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// A regular file opened for reading to its end, once. Raises FileOpenError when the file
// cannot be opened or is not a regular file (nothing can block or read forever), and
// TooLargeForMemory when the file is larger than the memory the machine can give.
class FileReader
{
public:
    explicit FileReader(const QByteArray &path);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // The file's size when it was opened: a hint only, as files under /proc report 0 and a
    // file may grow while it is read.
    qint64 SizeHint() const { return m_sizeHint; }
    // Reads up to most bytes into to; 0 at the end of the file. Raises FileOpenError.
    qsizetype Read(char *to, qsizetype most);

private:
    QByteArray m_path;
    int m_fd = -1;
    qint64 m_sizeHint = 0;
};

// The memory the machine can still give, in bytes.
qint64 AvailableMemory();
