// SPDX-License-Identifier: MIT
#include "platform/TMemo.h"

#include "platform/Exceptions.h"

#include <QTextDocument>
#include <climits>

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on, as in every other control of a dialog-like window.
    setTabChangesFocus(true);
}

void TMemo::SetText(const QString &text)
{
    // A text document addresses its characters with int positions.
    if (text.size() >= INT_MAX)
        throw Exception(QStringLiteral("Text exceeds memo capacity"));

    const bool unedited = !document()->isModified();
    if ((unedited && text == m_loaded) || (!unedited && text == Text()))
        return;

    const qsizetype nul = text.indexOf(QChar(u'\0'));
    m_loaded = nul < 0 ? text : text.first(nul);
    setPlainText(m_loaded);
    document()->setModified(false);
}

QString TMemo::Text() const
{
    if (!document()->isModified())
        return m_loaded;
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}
