// SPDX-License-Identifier: MIT
#include "TMemo.h"

#include "Exception.h"
#include "LineBreaks.h"

#include <climits>

bool TMemo::SetText(QString text)
{
    text = UniformLineBreaks(std::move(text));
    // Screen readers and input methods address characters with int positions.
    if (text.size() >= INT_MAX)
        throw Exception(QStringLiteral("Text exceeds memo capacity"));
    if (text == Text())
        return true;
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    SetPlainText(nul < 0 ? text : text.first(nul));
    return nul < 0;
}
