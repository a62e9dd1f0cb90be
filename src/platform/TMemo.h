// SPDX-License-Identifier: MIT
#pragma once

#include "TextView.h"

#include <QString>

// A multi-line edit that wraps at its right edge and has a vertical scroll bar. Its text
// is replaced whole; a text equal to what it shows now leaves caret and scroll alone.
class TMemo : public TextView
{
    Q_OBJECT

public:
    using TextView::TextView;

    // Replaces the content with text, whose line breaks are all CR LF. The view shows the
    // text up to a NUL. Raises "Text exceeds memo capacity" for a text it cannot hold.
    void SetText(const QString &text);
    // What the view holds now, with CR LF line breaks, including the user's edits.
    const QString &Text() const { return PlainText(); }
};
