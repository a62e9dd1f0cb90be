// SPDX-License-Identifier: MIT
// Input methods: the text being composed is drawn at the caret, and what they commit is
// typed; they ask about the text around the caret, a piece at most.
#include "TextView.h"

#include "LineBreaks.h"

#include <QInputMethodEvent>
#include <algorithm>

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    const qsizetype oldPiece = m_layouts.PieceOf(m_selection.cursor);
    m_preedit.clear();
    m_layouts.SetPreedit(0, QString());
    m_layouts.Forget(oldPiece);
    // An event with nothing to show or type (one that only deletes around the caret) leaves
    // the view where it is, as in Qt's text fields; any other brings the caret into view.
    const bool reveal = !event->preeditString().isEmpty() || !event->commitString().isEmpty()
                        || !event->attributes().isEmpty();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        qsizetype start = m_selection.Start();
        qsizetype length = m_selection.Length();
        qsizetype caretAfter = -1;
        if (length == 0) {
            start = m_edits.ValidPosition(m_selection.cursor + event->replacementStart());
            length = m_edits.ValidPosition(start + std::max(0, event->replacementLength())) - start;
            // Deleting around the caret (a range and nothing to commit) leaves the caret where
            // it was in the text, as a line edit does: it moves back by what went before it.
            if (event->commitString().isEmpty())
                caretAfter = m_selection.cursor
                             - std::clamp(m_selection.cursor - start, qsizetype(0), length);
        }
        // What an input method commits is a step of its own in the undo history, as in Qt's
        // text fields; keys typed after it join it, unless it held a line break (Qt's text
        // fields then start a new step, as after a typed Return).
        m_edits.EndRun();
        const QString committed = UniformLineBreaks(event->commitString());
        m_edits.Apply(start, length, committed, EditKind::Typing, false, reveal);
        if (committed.contains(u'\n'))
            m_edits.EndRun();
        if (caretAfter >= 0)
            m_edits.PlaceCaretAfterEdit(caretAfter, caretAfter, reveal);
    }
    m_preedit = event->preeditString();
    m_preeditAttributes = event->attributes();
    m_layouts.SetPreedit(m_selection.cursor, m_preedit);
    const qsizetype piece = m_layouts.PieceOf(m_selection.cursor);
    m_layouts.Forget(piece);
    // The text being composed may take more rows, or fewer, than the piece had.
    m_scroll.UpdateRowCounts({QString(), piece, piece + 1, piece + 1});
    m_scroll.UpdateRange();
    if (reveal)
        m_scroll.EnsureVisible(m_selection.cursor);
    viewport()->update();
    updateMicroFocus(Qt::ImCursorRectangle);
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype piece = m_layouts.PieceOf(m_selection.cursor);
    const TextDocument::Piece range = m_layouts.PieceAt(piece);
    const auto inPiece = [&range](qsizetype position) {
        return int(std::clamp(position, range.start, range.end) - range.start);
    };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle: {
        QRect caret = CharacterRect(m_selection.cursor);
        caret.setWidth(1);
        return caret.translated(viewport()->pos());
    }
    case Qt::ImSurroundingText:
        return PlainText().mid(range.start, range.end - range.start);
    case Qt::ImCursorPosition:
        return inPiece(m_selection.cursor);
    case Qt::ImAnchorPosition:
        return inPiece(m_selection.anchor);
    case Qt::ImAbsolutePosition:
        return m_selection.cursor;
    case Qt::ImCurrentSelection:
        return SelectedText();
    case Qt::ImTextBeforeCursor:
        return PlainText().mid(range.start, m_selection.cursor - range.start);
    case Qt::ImTextAfterCursor:
        return PlainText().mid(m_selection.cursor, range.end - m_selection.cursor);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
