// SPDX-License-Identifier: MIT
// How the text view answers the keyboard: a move key goes to CaretMoves (a page key to
// ScrollModel::PageMove), an edit key to TextEdits.
#include "TextView.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

// Whether a key types its text, by the rule of Qt's text fields, so that typing agrees with
// every other field on the desktop. Format characters (joiners, direction marks) are typed
// whatever the modifiers, as some layouts give them with Ctrl+Shift. Ctrl alone or with Shift
// makes a command; AltGr, which some layouts report as Ctrl+Alt, still types. A character
// outside the first plane comes as a surrogate pair, which is typed; a lone surrogate is not.
// Tab moves the focus, so it is not typed here.
bool TypesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse
           || (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

} // namespace

bool TextView::HandleMoveKey(QKeyEvent *event)
{
    struct Move
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
    };
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
    };
    for (const Move &m : moves) {
        const bool select = event->matches(m.select);
        if (!select && !event->matches(m.move))
            continue;
        const bool page =
            m.move == QKeySequence::MoveToNextPage || m.move == QKeySequence::MoveToPreviousPage;
        const bool vertical = page || m.move == QKeySequence::MoveToNextLine
                              || m.move == QKeySequence::MoveToPreviousLine;
        const qsizetype target =
            page ? m_scroll.PageMove(m_selection.cursor, m.move == QKeySequence::MoveToNextPage,
                                     m_caret.AimVertically(m_selection.cursor))
                 : m_caret.Target(m.move, m_selection, select);
        // A vertical move with no row to go to (a page move scrolls first) leaves the caret
        // and any selection as they are, but brings the caret into view, as in the plain-text
        // edit; a page move that moves keeps the caret's height on screen for the next.
        const std::optional<qreal> pageCaretY = m_scroll.PageRun();
        if (!vertical || target != m_selection.cursor)
            MoveCursor(target, select);
        else if (!page)
            m_scroll.EnsureVisible(m_selection.cursor);
        if (page)
            m_scroll.SetPageRun(pageCaretY);
        if (select)
            m_edits.ShareSelection();
        return true;
    }
    return false;
}

bool TextView::HandleEditKey(QKeyEvent *event)
{
    // Select all and copy leave the view where it is; every other edit key brings the caret
    // into view, even when it finds nothing to do, as in the plain-text edit.
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return true;
    }
    if (event->matches(QKeySequence::Cut))
        Cut();
    else if (event->matches(QKeySequence::Paste))
        Paste();
    else if (event->matches(QKeySequence::Undo))
        Undo();
    else if (event->matches(QKeySequence::Redo))
        Redo();
    else if (event->matches(QKeySequence::InsertParagraphSeparator)
             || event->matches(QKeySequence::InsertLineSeparator))
        m_edits.ReplaceSelection(QStringLiteral("\r\n"), EditKind::Other);
    else if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord))
        DeleteNextTo(false, event->matches(QKeySequence::DeleteStartOfWord));
    else if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord))
        DeleteNextTo(true, event->matches(QKeySequence::DeleteEndOfWord));
    else
        return false;
    m_scroll.EnsureVisible(m_selection.cursor);
    return true;
}

// Backspace and Delete: the selection if there is one, else a character or a word beside
// the caret.
void TextView::DeleteNextTo(bool forwards, bool word)
{
    if (HasSelection()) {
        Delete();
        return;
    }
    const QTextLayout::CursorMode mode =
        word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    qsizetype other = forwards ? m_caret.NextPosition(m_selection.cursor, mode)
                               : m_caret.PreviousPosition(m_selection.cursor, mode);
    // Backspace takes a whole character only where it was typed as one (a surrogate pair, a
    // line break); after a combining mark it takes just the mark, as editors do.
    if (!forwards && !word && m_selection.cursor > 0
        && PlainText()[m_selection.cursor - 1] != u'\n')
        other =
            m_selection.cursor
            - (PlainText()[m_selection.cursor - 1].isLowSurrogate() && m_selection.cursor > 1 ? 2
                                                                                              : 1);
    const qsizetype start = std::min(m_selection.cursor, other);
    const qsizetype length = std::max(m_selection.cursor, other) - start;
    // A line break deleted is an undo step of its own, and a run of deleted characters does
    // not go on past it, as in Qt's text fields.
    const QStringView removed = QStringView(PlainText()).sliced(start, length);
    const bool lineBreak = removed.contains(u'\r') || removed.contains(u'\n');
    // Delete and Ctrl+Backspace remove from the caret at the start, as a text cursor whose
    // anchor was moved (Delete) or which moved back to the start of the word.
    m_edits.Apply(start, length, QString(), lineBreak ? EditKind::Other : EditKind::Deleting, false,
                  true, forwards != word);
}

bool TextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the editor uses are its own, not the window's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        // Typing wins over the window's shortcuts only without Ctrl, Alt or Meta, as in
        // Qt's text fields: a key with them stays the window's when it has such a shortcut.
        const bool typing =
            TypesText(key)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        static const QKeySequence::StandardKey own[] = {
            QKeySequence::Copy,
            QKeySequence::Cut,
            QKeySequence::Paste,
            QKeySequence::Undo,
            QKeySequence::Redo,
            QKeySequence::SelectAll,
            QKeySequence::Delete,
            QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord,
            QKeySequence::MoveToNextWord,
            QKeySequence::MoveToPreviousWord,
            QKeySequence::SelectNextWord,
            QKeySequence::SelectPreviousWord,
            QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument,
            QKeySequence::SelectStartOfDocument,
            QKeySequence::SelectEndOfDocument,
        };
        if (typing || std::any_of(std::begin(own), std::end(own), [key](auto k) {
                return key->matches(k);
            })) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Ctrl+plus, Ctrl+minus and Ctrl+0 zoom as Ctrl and the wheel do, for users without a
// wheel; Ctrl+= is Ctrl+plus without the Shift that plus needs on many keyboards, and the
// keypad's keys count too.
bool TextView::HandleZoomKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::ControlModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        Zoom(1);
        return true;
    case Qt::Key_Minus:
        Zoom(-1);
        return true;
    case Qt::Key_0:
        ResetZoom();
        return true;
    default:
        return false;
    }
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    if (HandleMoveKey(event) || HandleEditKey(event) || HandleZoomKey(event)) {
        event->accept();
        return;
    }
    if (TypesText(event)) {
        m_edits.ReplaceSelection(event->text(), EditKind::Typing);
        event->accept();
        return;
    }
    event->ignore();
}
