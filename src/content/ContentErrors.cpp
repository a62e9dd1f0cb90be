// SPDX-License-Identifier: MIT
#include "ContentErrors.h"

#include <QFile>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

// Builds the messages that the content exceptions carry. An open failure names the file by
// absolute path, followed by the trimmed reason.
QByteArray AbsolutePath(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    QByteArray cwd(PATH_MAX, Qt::Uninitialized);
    // Without a working directory the message still names the path, as it was given.
    if (!getcwd(cwd.data(), cwd.size()))
        return path;
    cwd.truncate(static_cast<qsizetype>(std::strlen(cwd.constData())));
    return cwd + '/' + path;
}

QString OpenMessage(const QByteArray &path, const QString &reason)
{
    qsizetype end = reason.size();
    // Trims from the end only, so "Is a directory. " becomes "Is a directory"; a reason of nothing
    // but such characters becomes empty.
    while (end > 0) {
        const QChar last = reason.at(end - 1);
        if (last != u' ' && last != u'.' && last.unicode() >= 0x20)
            break;
        --end;
    }
    // Both values go into one arg call, so a %2 inside the path is not taken for a placeholder.
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(QFile::decodeName(AbsolutePath(path)), reason.first(end));
}

} // namespace

FileOpenError::FileOpenError(const QByteArray &path, const QString &reason)
    : Exception(OpenMessage(path, reason))
{
}

DecodingError DecodingError::NoConverter(const QByteArray &converterName)
{
    return DecodingError(QStringLiteral("No converter for ") + QString::fromLatin1(converterName));
}

DecodingError DecodingError::Failed(const char *icuErrorName)
{
    return DecodingError(QStringLiteral("Cannot decode text: ")
                         + QString::fromLatin1(icuErrorName));
}
