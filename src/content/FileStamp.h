// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <optional>
#include <sys/stat.h>

// What the file system says of a file's identity and last change: which file it is, its
// size, when its content and when its entry last changed. Any write, replacement or
// rename over it gives another stamp.
struct FileStamp
{
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;

    bool operator==(const FileStamp &other) const;
};

// The stamp of the file at path, or nothing when it cannot be looked at or changed too
// recently to be trusted: file times move in clock ticks of some milliseconds, so a write
// in the same tick as the stamp would leave it as it was. Only a file whose last change
// lies SettleSeconds back gives a stamp that another, equal stamp proves unchanged.
std::optional<FileStamp> SettledStampOf(const QByteArray &path);

constexpr int SettleSeconds = 2;
// Whether a stamp taken at now is settled in that sense.
bool Settled(const FileStamp &stamp, const timespec &now);
