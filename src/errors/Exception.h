// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// An error that carries the text the user is shown. what() gives it in UTF-8, so the
// error display treats these like any other std::exception.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    const char *what() const noexcept override;
    QString Message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A silent abort: it ends a handler and shows nothing.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};
