// SPDX-License-Identifier: MIT
#include "FileReader.h"

#include "ContentErrors.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseOpenError(const QByteArray &path, const QString &reason)
{
    throw FileOpenError(path, reason);
}

[[noreturn]] void RaiseSystemError(const QByteArray &path, int error)
{
    // The system's own text for the error, in the user's language.
    RaiseOpenError(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Closes the file on every way out until released.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    // Keeps the file open: its new owner closes it.
    void Release() { m_fd = -1; }

private:
    int m_fd;
};

} // namespace

qint64 AvailableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return LLONG_MAX;
    qint64 available = -1;
    qint64 swapFree = 0;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "MemAvailable:")
            available = fields[1].toLongLong() * 1024;
        else if (fields[0] == "SwapFree:")
            swapFree = fields[1].toLongLong() * 1024;
    }
    return available < 0 ? LLONG_MAX : available + swapFree;
}

FileReader::FileReader(const QByteArray &path) : m_path(path)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than what open() says.
        struct stat status
        {
        };
        if (stat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode)
            && !S_ISDIR(status.st_mode))
            RaiseOpenError(path, QStringLiteral("Not a regular file"));
        RaiseSystemError(path, error);
    }
    FileDescriptor closeOnError(m_fd);

    struct stat status
    {
    };
    if (fstat(m_fd, &status) != 0)
        RaiseSystemError(path, errno);
    if (S_ISDIR(status.st_mode))
        RaiseSystemError(path, EISDIR);
    if (!S_ISREG(status.st_mode))
        RaiseOpenError(path, QStringLiteral("Not a regular file"));

    // The text is decoded next, to at most two bytes per byte read; refuse at once what
    // cannot fit rather than have the system end the program halfway. A small file is not
    // worth asking the system for its memory (a search of every article opens thousands).
    m_sizeHint = status.st_size;
    constexpr qint64 SurelyFits = qint64(1) << 20;
    if (m_sizeHint > SurelyFits && m_sizeHint > AvailableMemory() / 3)
        throw TooLargeForMemory();
    closeOnError.Release();
}

FileReader::~FileReader()
{
    ::close(m_fd);
}

qsizetype FileReader::Read(char *to, qsizetype most)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, to, static_cast<size_t>(most));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            RaiseSystemError(m_path, errno);
    }
}
