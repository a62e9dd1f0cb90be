// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The base of every error the program raises for the user to read: it carries the text the
// error display shows. what() gives that text in UTF-8, so code that knows only
// std::exception still reports it whole.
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
    EAbort() : Exception(QStringLiteral("Operation aborted")) { }
};
