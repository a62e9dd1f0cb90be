// SPDX-License-Identifier: MIT
#include "TMemo.h"

#include "Exception.h"
#include "LineBreaks.h"

#include <QKeyEvent>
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
    if (m_findBar)
        m_findBar->SearchFromStart();
    return nul < 0;
}

FindBar *TMemo::Finder()
{
    if (!m_findBar)
        m_findBar = new FindBar(this);
    return m_findBar;
}

void TMemo::OpenFindBar()
{
    Finder()->Open();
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
