// SPDX-License-Identifier: MIT
// Where the caret goes, and how the text view answers the keyboard.
#include "TextView.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// Words come from the text, not from the pieces that show it: a word may run across the cut
// between two pieces. find looks in a window of the line around position and gives a place
// in it; a place on an edge of the window that is not an edge of the line may be the
// window's own doing, so the window is widened and the search made again.
template <class Find>
qsizetype FindInLine(const TextDocument &doc, qsizetype position, Find find)
{
    const qsizetype line = doc.LineOf(position);
    const qsizetype lineStart = doc.LineStart(line);
    const qsizetype lineEnd = doc.LineEnd(line);
    for (qsizetype reach = TextDocument::PieceLength;; reach *= 4) {
        const qsizetype from = std::max(lineStart, position - reach);
        const qsizetype to = std::min(lineEnd, position + reach);
        const QString window = doc.Text().mid(from, to - from);
        const qsizetype found = from + find(window, position - from);
        if ((found > from || from == lineStart) && (found < to || to == lineEnd))
            return found;
    }
}

// The word moves of a layout, which follow the text's word boundaries as every text field's do.
qsizetype WordMove(const QString &window, qsizetype offset, bool forwards)
{
    QTextLayout layout(window);
    return forwards ? layout.nextCursorPosition(int(offset), QTextLayout::SkipWords)
                    : layout.previousCursorPosition(int(offset), QTextLayout::SkipWords);
}

// The punctuation that ends a word for word moves and double clicks in Qt's text layouts.
bool IsWordSeparator(QChar unit)
{
    static constexpr char16_t separators[] = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return std::find(std::begin(separators), std::end(separators) - 1, unit.unicode())
           != std::end(separators) - 1;
}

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

qsizetype TextView::NextPosition(qsizetype position, QTextLayout::CursorMode mode) const
{
    if (position >= m_doc.Size())
        return m_doc.Size();
    const qsizetype line = m_doc.LineOf(position);
    if (position >= m_doc.LineEnd(line))
        return line + 1 < m_doc.LineCount() ? m_doc.LineStart(line + 1) : m_doc.Size();
    if (mode == QTextLayout::SkipWords)
        return FindInLine(m_doc, position, [](const QString &window, qsizetype offset) {
            return WordMove(window, offset, true);
        });
    const qsizetype piece = m_layouts.PieceOf(position);
    return m_layouts.FromLayout(piece, m_layouts.Layout(piece)->nextCursorPosition(
                                           m_layouts.ToLayout(piece, position, true), mode));
}

qsizetype TextView::PreviousPosition(qsizetype position, QTextLayout::CursorMode mode) const
{
    if (position <= 0)
        return 0;
    const qsizetype line = m_doc.LineOf(position);
    if (position <= m_doc.LineStart(line))
        return m_doc.LineEnd(line - 1);
    if (mode == QTextLayout::SkipWords)
        return FindInLine(m_doc, position, [](const QString &window, qsizetype offset) {
            return WordMove(window, offset, false);
        });
    qsizetype piece = m_layouts.PieceOf(position);
    if (m_layouts.PieceAt(piece).start == position)
        --piece; // the first position of a piece is the end of the one before
    return m_layouts.FromLayout(piece, m_layouts.Layout(piece)->previousCursorPosition(
                                           m_layouts.ToLayout(piece, position), mode));
}

// A line's direction is that of its first strong character, as the layout decides it.
bool TextView::LineIsRightToLeft(qsizetype position) const
{
    const qsizetype line = m_doc.LineOf(position);
    const qsizetype start = m_doc.LineStart(line);
    return QStringView(m_doc.Text()).sliced(start, m_doc.LineEnd(line) - start).isRightToLeft();
}

qsizetype TextView::VerticalMove(qsizetype position, int lines) const
{
    VisualLine line = m_layouts.LineOfPosition(position);
    const VisualLine from = line;
    for (; lines > 0 && m_layouts.Next(line); --lines) { }
    for (; lines < 0 && m_layouts.Previous(line); ++lines) { }
    // With no row to go to, the caret stays where it is, even off the column aimed at.
    if (line == from)
        return position;
    return m_layouts.PositionInLine(line, m_goalX);
}

bool TextView::IsLastRow(qsizetype position) const
{
    VisualLine row = m_layouts.LineOfPosition(position);
    return !m_layouts.Next(row);
}

bool TextView::IsFirstRow(qsizetype position) const
{
    VisualLine row = m_layouts.LineOfPosition(position);
    return !m_layouts.Previous(row);
}

qsizetype TextView::VisualLineStart(qsizetype position) const
{
    const VisualLine line = m_layouts.LineOfPosition(position);
    return m_layouts.FromLayout(line.piece,
                                m_layouts.Layout(line.piece)->lineAt(line.line).textStart());
}

qsizetype TextView::VisualLineEnd(qsizetype position) const
{
    const VisualLine line = m_layouts.LineOfPosition(position);
    const QTextLayout *layout = m_layouts.Layout(line.piece);
    const QTextLine textLine = layout->lineAt(line.line);
    const qsizetype start = m_layouts.FromLayout(line.piece, textLine.textStart());
    qsizetype end = m_layouts.FromLayout(line.piece, textLine.textStart() + textLine.textLength());
    // A wrapped line ends before the space it wrapped at; the end itself shows on the next line.
    if (line.line + 1 < layout->lineCount() && end > start && PlainText()[end - 1].isSpace())
        --end;
    return end;
}

// The word a double click selects, as every text field has it: from the start of the word
// at or before position (where a word move back from just after position lands) to the end
// of the word that starts there. A word is a run of characters that are neither white space
// nor separators, or a run of separators; so a run of ideographs is one word, and a click on
// the spaces after a word takes that word.
void TextView::WordAt(qsizetype position, qsizetype &start, qsizetype &end) const
{
    const QString &text = m_doc.Text();
    const qsizetype line = m_doc.LineOf(position);
    const qsizetype lineStart = m_doc.LineStart(line);
    const qsizetype lineEnd = m_doc.LineEnd(line);
    start = position;
    const bool afterLastWord =
        position > lineStart && position == lineEnd
        && (text[position - 1].isSpace() || IsWordSeparator(text[position - 1]));
    if (position > lineStart && !afterLastWord)
        start = FindInLine(m_doc, position < lineEnd ? position + 1 : position,
                           [](const QString &window, qsizetype offset) {
                               return WordMove(window, offset, false);
                           });
    end = start;
    if (end < lineEnd && IsWordSeparator(text[end])) {
        while (end < lineEnd && IsWordSeparator(text[end]))
            ++end;
    } else {
        while (end < lineEnd && !text[end].isSpace() && !IsWordSeparator(text[end]))
            ++end;
    }
}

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
        const bool vertical =
            m.move == QKeySequence::MoveToNextLine || m.move == QKeySequence::MoveToPreviousLine
            || m.move == QKeySequence::MoveToNextPage || m.move == QKeySequence::MoveToPreviousPage;
        // A run of vertical moves aims at the column where it began.
        if (!vertical)
            m_goalX = -1;
        else if (m_goalX < 0)
            m_goalX = m_layouts.CaretX(m_selection.cursor);
        const bool page =
            m.move == QKeySequence::MoveToNextPage || m.move == QKeySequence::MoveToPreviousPage;
        const qsizetype target = MoveTarget(m.move, select);
        // A vertical move with no row to go to (a page move scrolls first) leaves the caret
        // and any selection as they are, but brings the caret into view, as in the plain-text
        // edit; a page move that moves keeps the caret's height on screen for the next.
        const std::optional<qreal> pageCaretY = m_pageCaretY;
        if (!vertical || target != m_selection.cursor)
            MoveCursor(target, select);
        else if (!page)
            EnsureCursorVisible();
        if (page)
            m_pageCaretY = pageCaretY;
        if (select)
            ShareSelection();
        return true;
    }
    return false;
}

qsizetype TextView::MoveTarget(QKeySequence::StandardKey move, bool select)
{
    const qsizetype at = m_selection.cursor;
    // The arrows point on screen: in a right-to-left line the next character lies to the left.
    if (LineIsRightToLeft(at)) {
        if (move == QKeySequence::MoveToNextChar)
            move = QKeySequence::MoveToPreviousChar;
        else if (move == QKeySequence::MoveToPreviousChar)
            move = QKeySequence::MoveToNextChar;
        else if (move == QKeySequence::MoveToNextWord)
            move = QKeySequence::MoveToPreviousWord;
        else if (move == QKeySequence::MoveToPreviousWord)
            move = QKeySequence::MoveToNextWord;
    }
    switch (move) {
    case QKeySequence::MoveToNextChar:
        // Without Shift, the arrow first ends a selection at its far side.
        if (!select && HasSelection())
            return SelectionEnd();
        return NextPosition(at, QTextLayout::SkipCharacters);
    case QKeySequence::MoveToPreviousChar:
        if (!select && HasSelection())
            return SelectionStart();
        return PreviousPosition(at, QTextLayout::SkipCharacters);
    case QKeySequence::MoveToNextWord:
        return NextPosition(at, QTextLayout::SkipWords);
    case QKeySequence::MoveToPreviousWord:
        return PreviousPosition(at, QTextLayout::SkipWords);
    case QKeySequence::MoveToNextLine:
        // From the last row, Shift+Down selects to the end of the text and Down stays. Gone
        // to the end, the caret's column there is the one the next vertical move aims at, as
        // in Qt's text fields; likewise at the start.
        if (select && IsLastRow(at)) {
            m_goalX = -1;
            return m_doc.Size();
        }
        return VerticalMove(at, 1);
    case QKeySequence::MoveToPreviousLine:
        if (select && IsFirstRow(at)) {
            m_goalX = -1;
            return 0;
        }
        return VerticalMove(at, -1);
    case QKeySequence::MoveToStartOfLine:
        return VisualLineStart(at);
    case QKeySequence::MoveToEndOfLine:
        return VisualLineEnd(at);
    case QKeySequence::MoveToStartOfDocument:
        return 0;
    case QKeySequence::MoveToEndOfDocument:
        return m_doc.Size();
    case QKeySequence::MoveToNextPage:
        return PageMoveTarget(true);
    case QKeySequence::MoveToPreviousPage:
        return PageMoveTarget(false);
    default:
        return at;
    }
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
        ReplaceSelection(QStringLiteral("\r\n"), EditKind::Other);
    else if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord))
        DeleteNextTo(false, event->matches(QKeySequence::DeleteStartOfWord));
    else if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord))
        DeleteNextTo(true, event->matches(QKeySequence::DeleteEndOfWord));
    else
        return false;
    EnsureCursorVisible();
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
    qsizetype other = forwards ? NextPosition(m_selection.cursor, mode)
                               : PreviousPosition(m_selection.cursor, mode);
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
    Apply(start, length, QString(), lineBreak ? EditKind::Other : EditKind::Deleting, false, true,
          forwards != word);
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
        ReplaceSelection(event->text(), EditKind::Typing);
        event->accept();
        return;
    }
    event->ignore();
}
