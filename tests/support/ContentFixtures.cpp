// SPDX-License-Identifier: MIT
#include "ContentFixtures.h"

#include "LoadText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace {

// Called by nftw for each entry. The C library's remove deletes files and empty directories alike,
// so one call serves both.
int RemoveEntry(const char *path, const struct stat *, int, FTW *)
{
    ::remove(path);
    return 0; // go on whatever happened, to remove as much as possible
}

} // namespace

QString LoadOrMessage(const QByteArray &path)
{
    try {
        return QStringLiteral("text:") + LoadText(path);
    } catch (const std::exception &error) {
        return QStringLiteral("error:") + QString::fromUtf8(error.what());
    }
}

QString OpenError(const QByteArray &path, const char *reason)
{
    // Both values go in with a single arg call, so a "%2" that happens to be in the path is not
    // itself replaced by the reason.
    return QStringLiteral("error:Cannot open file \"%1\". %2")
        .arg(QFile::decodeName(path), QString::fromLatin1(reason));
}

void WriteFileAt(const QByteArray &path, const QByteArray &bytes)
{
    // The system call takes the path's bytes unchanged, which a QString would not guarantee for
    // names that are not UTF-8.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), bytes.size()) != bytes.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
}

TestLibrary::~TestLibrary()
{
    // FTW_DEPTH visits a directory after its contents, so it is empty when its turn comes.
    // FTW_PHYS keeps the walk from following symbolic links out of the library.
    nftw(dir().constData(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

TestLibrary::TestLibrary()
{
    QVERIFY2(m_dir.isValid(), "no temporary directory");
}

QByteArray TestLibrary::dir() const
{
    return QFile::encodeName(m_dir.path());
}

void TestLibrary::write(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(full));
    file.write(bytes);
}
