// SPDX-License-Identifier: MIT
#include "CaretMoves.h"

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

} // namespace

qsizetype CaretMoves::Target(QKeySequence::StandardKey move, const TextSelection &selection,
                             bool select)
{
    const qsizetype at = selection.cursor;
    if (move == QKeySequence::MoveToNextLine || move == QKeySequence::MoveToPreviousLine)
        AimVertically(at);
    else
        ForgetGoal();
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
        if (!select && !selection.IsEmpty())
            return selection.End();
        return NextPosition(at, QTextLayout::SkipCharacters);
    case QKeySequence::MoveToPreviousChar:
        if (!select && !selection.IsEmpty())
            return selection.Start();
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
            ForgetGoal();
            return m_doc.Size();
        }
        return VerticalMove(at, 1);
    case QKeySequence::MoveToPreviousLine:
        if (select && IsFirstRow(at)) {
            ForgetGoal();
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
    default:
        return at;
    }
}

qreal CaretMoves::AimVertically(qsizetype caret)
{
    if (m_goalX < 0)
        m_goalX = m_layouts.CaretX(caret);
    return m_goalX;
}

qsizetype CaretMoves::NextPosition(qsizetype position, QTextLayout::CursorMode mode) const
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

qsizetype CaretMoves::PreviousPosition(qsizetype position, QTextLayout::CursorMode mode) const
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
bool CaretMoves::LineIsRightToLeft(qsizetype position) const
{
    const qsizetype line = m_doc.LineOf(position);
    const qsizetype start = m_doc.LineStart(line);
    return QStringView(m_doc.Text()).sliced(start, m_doc.LineEnd(line) - start).isRightToLeft();
}

qsizetype CaretMoves::VerticalMove(qsizetype position, int lines) const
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

bool CaretMoves::IsLastRow(qsizetype position) const
{
    VisualLine row = m_layouts.LineOfPosition(position);
    return !m_layouts.Next(row);
}

bool CaretMoves::IsFirstRow(qsizetype position) const
{
    VisualLine row = m_layouts.LineOfPosition(position);
    return !m_layouts.Previous(row);
}

qsizetype CaretMoves::VisualLineStart(qsizetype position) const
{
    const VisualLine line = m_layouts.LineOfPosition(position);
    return m_layouts.FromLayout(line.piece,
                                m_layouts.Layout(line.piece)->lineAt(line.line).textStart());
}

qsizetype CaretMoves::VisualLineEnd(qsizetype position) const
{
    const VisualLine line = m_layouts.LineOfPosition(position);
    const QTextLayout *layout = m_layouts.Layout(line.piece);
    const QTextLine textLine = layout->lineAt(line.line);
    const qsizetype start = m_layouts.FromLayout(line.piece, textLine.textStart());
    qsizetype end = m_layouts.FromLayout(line.piece, textLine.textStart() + textLine.textLength());
    // A wrapped line ends before the space it wrapped at; the end itself shows on the next line.
    if (line.line + 1 < layout->lineCount() && end > start && m_doc.Text()[end - 1].isSpace())
        --end;
    return end;
}

// The word a double click selects, as every text field has it: from the start of the word
// at or before position (where a word move back from just after position lands) to the end
// of the word that starts there. A word is a run of characters that are neither white space
// nor separators, or a run of separators; so a run of ideographs is one word, and a click on
// the spaces after a word takes that word.
std::pair<qsizetype, qsizetype> CaretMoves::WordAt(qsizetype position) const
{
    const QString &text = m_doc.Text();
    const qsizetype line = m_doc.LineOf(position);
    const qsizetype lineStart = m_doc.LineStart(line);
    const qsizetype lineEnd = m_doc.LineEnd(line);
    qsizetype start = position;
    const bool afterLastWord =
        position > lineStart && position == lineEnd
        && (text[position - 1].isSpace() || IsWordSeparator(text[position - 1]));
    if (position > lineStart && !afterLastWord)
        start = FindInLine(m_doc, position < lineEnd ? position + 1 : position,
                           [](const QString &window, qsizetype offset) {
                               return WordMove(window, offset, false);
                           });
    qsizetype end = start;
    if (end < lineEnd && IsWordSeparator(text[end])) {
        while (end < lineEnd && IsWordSeparator(text[end]))
            ++end;
    } else {
        while (end < lineEnd && !text[end].isSpace() && !IsWordSeparator(text[end]))
            ++end;
    }
    return {start, end};
}
