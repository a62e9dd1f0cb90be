// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// What loading a content file gives: "text:" and its text, or "error:" and the message of
// the error it raised.
QString LoadOrMessage(const QByteArray &path);

// The message of a file that cannot be opened, as LoadOrMessage reports it.
QString OpenError(const QByteArray &path, const char *reason);

// Writes bytes to a path given as bytes, which need not be valid UTF-8.
void WriteFileAt(const QByteArray &path, const QByteArray &bytes);

// A library directory of a test's own making.
class TestLibrary
{
public:
    TestLibrary();
    // Removes everything, including names that are not UTF-8 and files without permissions.
    ~TestLibrary();
    QByteArray dir() const;
    // Writes bytes to a file of the library, creating its directory.
    void write(const QString &relativePath, const QByteArray &bytes) const;
    void writeCatalogue(const QByteArray &bytes) const { write(QStringLiteral("List.txt"), bytes); }
    void writeArticle(int n, const QByteArray &bytes) const
    {
        write(QStringLiteral("txt/%1.txt").arg(n), bytes);
    }
    QString path(const QString &relativePath) const { return m_dir.filePath(relativePath); }

private:
    QTemporaryDir m_dir;
};
