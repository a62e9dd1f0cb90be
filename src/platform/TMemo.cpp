// SPDX-License-Identifier: MIT
#include "TMemo.h"

#include "Exception.h"
#include "LineBreaks.h"

#include <QKeyEvent>
#include <climits>

bool TMemo::SetText(QString text)
{
    // The article shown again as it is: a comparison, not a pass that builds anything.
    if (text == Text())
        return true;
    // The text is shown up to its first NUL, its breaks made CR LF and its lines indexed,
    // all in one pass.
    return SetText(IndexedUniformText(std::move(text), true));
}

bool TMemo::SetText(IndexedText indexed)
{
    // Screen readers and input methods address characters with int positions.
    if (indexed.text.size() >= INT_MAX)
        throw Exception(QStringLiteral("Text exceeds memo capacity"));
    const bool whole = !indexed.cutAtNul;
    if (whole && indexed.text == Text())
        return true;
    SetPlainText(std::move(indexed));
    if (m_findBar)
        m_findBar->SearchFromStart();
    return whole;
}

FindBar *TMemo::Finder()
{
    if (!m_findBar)
        m_findBar = new FindBar(this);
    return m_findBar;
}

void TMemo::OpenFindBar(FindBar::Scope scope)
{
    Finder()->Open(scope);
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find))
        Finder()->Open();
    else if (event->matches(QKeySequence::FindNext))
        Finder()->FindNext();
    else if (event->matches(QKeySequence::FindPrevious))
        Finder()->FindPrevious();
    else
        TextView::keyPressEvent(event);
}
