// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The directory that holds the running program, with symlinks resolved, so a link to the
// program elsewhere still finds the library beside the real file. Paths are bytes: a
// directory name need not be valid UTF-8.
QByteArray ProgramDir();

// The directory part of a file's path: everything before the last "/", which is dropped
// unless it is the root.
QByteArray DirectoryOf(const QByteArray &filePath);
