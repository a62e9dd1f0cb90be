// SPDX-License-Identifier: MIT
#include "Exception.h"

// The UTF-8 copy is kept so that what()'s pointer outlives the call.
Exception::Exception(const QString &message) : m_message(message), m_utf8(message.toUtf8()) { }

const char *Exception::what() const noexcept
{
    return m_utf8.constData();
}
