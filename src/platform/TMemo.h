// SPDX-License-Identifier: MIT
#pragma once

#include "FindBar.h"
#include "TextView.h"

#include <QString>

// A multi-line edit that wraps at its right edge and has a vertical scroll bar. Its text
// is replaced whole; a text equal to what it shows now leaves caret and scroll alone.
// Ctrl+F opens its find bar; F3 and Shift+F3 find the next and the previous match.
class TMemo : public TextView
{
    Q_OBJECT

public:
    using TextView::TextView;

    // Replaces the content with text, its line breaks made CR LF. The view shows the text up
    // to a NUL; tells whether it shows all of it. Raises "Text exceeds memo capacity" for a
    // text it cannot hold.
    bool SetText(QString text);
    // The same for a text already made ready, its breaks CR LF and cut at its NUL.
    bool SetText(IndexedText text);
    // What the view holds now, with CR LF line breaks, including the user's edits.
    const QString &Text() const { return PlainText(); }

    void OpenFindBar(FindBar::Scope scope = FindBar::Scope::View);
    // The find bar, made when it is first opened or asked for.
    FindBar *FindBarIfMade() const { return m_findBar; }
    FindBar *Finder();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    FindBar *m_findBar = nullptr;
};
