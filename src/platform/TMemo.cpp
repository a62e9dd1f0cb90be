// SPDX-License-Identifier: MIT
#include "TMemo.h"

#include "Exceptions.h"

#include <climits>

void TMemo::SetText(const QString &text)
{
    // Screen readers and input methods address characters with int positions.
    if (text.size() >= INT_MAX)
        throw Exception(QStringLiteral("Text exceeds memo capacity"));
    if (text == Text())
        return;
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    SetPlainText(nul < 0 ? text : text.first(nul));
}
