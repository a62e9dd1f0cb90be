// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <algorithm>

// The caret and the anchor of a text view: the selection runs between them, whichever
// comes first, and is empty when they meet.
struct TextSelection
{
    qsizetype cursor = 0;
    qsizetype anchor = 0;

    bool IsEmpty() const { return cursor == anchor; }
    qsizetype Start() const { return std::min(cursor, anchor); }
    qsizetype End() const { return std::max(cursor, anchor); }
    qsizetype Length() const { return End() - Start(); }
    // Whether position lies in the selection or at one of its ends, where a press starts a
    // drag of it.
    bool Contains(qsizetype position) const
    {
        return !IsEmpty() && position >= Start() && position <= End();
    }
};
