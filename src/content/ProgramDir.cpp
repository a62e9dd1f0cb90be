// SPDX-License-Identifier: MIT
#include "ProgramDir.h"

#include <unistd.h>

// Reads the running program's path from a kernel link, then cuts it at its last slash.
QByteArray DirectoryOf(const QByteArray &filePath)
{
    const qsizetype slash = filePath.lastIndexOf('/');
    if (slash < 0)
        return QByteArray();
    return filePath.left(slash == 0 ? 1 : slash);
}

QByteArray ProgramDir()
{
    // The kernel gives the program's real path, whatever its length.
    QByteArray path(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return QByteArray(".");
        // readlink cuts an overlong path silently, so a length of 256 in 256 bytes may be partial
        // and is retried with 512.
        if (length < path.size()) {
            path.truncate(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return DirectoryOf(path);
}
