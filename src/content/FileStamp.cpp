// SPDX-License-Identifier: MIT
#include "FileStamp.h"

#include <ctime>

namespace {

// Takes a stamp of a file's identity, size and times, and compares stamps field by field. A stamp
// is given only once both times are old enough, since a file written moments ago can change again
// without its times visibly moving.
bool Same(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool FileStamp::operator==(const FileStamp &other) const
{
    return device == other.device && inode == other.inode && size == other.size
           && Same(modified, other.modified) && Same(changed, other.changed);
}

bool Settled(const FileStamp &stamp, const timespec &now)
{
    // A time exactly SettleSeconds old counts as settled; one in the future does not.
    const auto settledBy = [&now](const timespec &t) {
        return t.tv_sec < now.tv_sec - SettleSeconds
               || (t.tv_sec == now.tv_sec - SettleSeconds && t.tv_nsec <= now.tv_nsec);
    };
    return settledBy(stamp.modified) && settledBy(stamp.changed);
}

std::optional<FileStamp> SettledStampOf(const QByteArray &path)
{
    struct stat status
    {
    };
    timespec now{};
    if (stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || clock_gettime(CLOCK_REALTIME, &now) != 0)
        return std::nullopt;
    const FileStamp stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim,
                          status.st_ctim};
    if (!Settled(stamp, now))
        return std::nullopt;
    return stamp;
}
