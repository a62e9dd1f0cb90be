// SPDX-License-Identifier: MIT
#include "ScrollModel.h"

#include <algorithm>
#include <climits>
#include <cmath>

ScrollModel::ScrollModel(const TextDocument &doc, PieceLayouts &layouts, Screen screen)
    : m_doc(doc), m_layouts(layouts), m_screen(std::move(screen))
{
}

qreal ScrollModel::UncoveredHeight() const
{
    return std::max(1, m_screen.height() - m_coveredBottom);
}

bool ScrollModel::SetCoveredBottom(int pixels)
{
    if (pixels == m_coveredBottom)
        return false;
    m_coveredBottom = std::max(0, pixels);
    UpdateRange();
    return true;
}

void ScrollModel::UpdateRange()
{
    // A short text is laid out whole, so its scroll bar counts rows on screen, wrapped ones
    // included; a long one's counts pieces (lines, or parts of very long ones), because
    // counting its rows would mean laying out all of it.
    if (m_doc.Size() > RowCountingLimit) {
        m_rowCounts.clear();
    } else if (qsizetype(m_rowCounts.size()) != m_doc.PieceCount()) {
        m_rowCounts.clear();
        for (qsizetype piece = 0; piece < m_doc.PieceCount(); ++piece)
            m_rowCounts.push_back(m_layouts.LineCount(piece));
    }
    m_rowStarts.clear();
    if (!m_rowCounts.empty()) {
        m_rowStarts.reserve(m_rowCounts.size() + 1);
        m_rowStarts.push_back(0);
        for (const int rows : m_rowCounts)
            m_rowStarts.push_back(m_rowStarts.back() + rows);
    }

    // The last top line is the one from which the end of the text fills the view. Where a
    // long line's pieces near the end have not been laid out yet, finding its rows would lay
    // out all of it: until then the last top is guessed at or below the true one, so all of
    // the text stays in reach, and SetTop makes it exact once those pieces are known.
    const qsizetype lastPiece = m_doc.PieceCount() - 1;
    int lastPageRows = 1;
    m_maxTopUnknown = -1;
    if (!m_layouts.PieceStartKnown(lastPiece)) {
        m_maxTop = {lastPiece, 0};
        m_maxTopUnknown = lastPiece;
    } else {
        const VisualLine last{lastPiece, m_layouts.LineCount(lastPiece) - 1};
        m_maxTop = LastPageTop(last, &m_maxTopUnknown);
        lastPageRows = LinesInPage(m_maxTop, last);
    }
    m_pageRows = lastPageRows;
    m_scrollMaximum = ScrollValue(m_maxTop);
    // The handle shows the share of the text that fills the last page.
    const qsizetype lastPagePieces = m_doc.PieceCount() - m_maxTop.piece;
    m_scrollPageStep =
        m_rowStarts.empty() ? int(std::clamp<qsizetype>(lastPagePieces, 1, INT_MAX)) : lastPageRows;
    m_screen.rangeChanged();
    SetTop(m_top);
}

// The highest row from which the rest of the text fits on the last page: as in the
// plain-text edit, with room under it for the margin and a pixel more. The walk up stops
// before a piece whose start is not known yet, which it tells in unknown.
VisualLine ScrollModel::LastPageTop(VisualLine last, qsizetype *unknown) const
{
    const qreal room = UncoveredHeight() - 2 * PieceLayouts::Margin - 1;
    // reach: from where a row's text begins to the end of the text.
    qreal reach = m_layouts.PieceHeight(last.piece) - m_layouts.TextTop(last);
    VisualLine top = last;
    for (VisualLine above = last;;) {
        if (above.line == 0 && above.piece > 0 && !m_layouts.PieceStartKnown(above.piece - 1)) {
            *unknown = above.piece - 1;
            break;
        }
        if (!m_layouts.Previous(above))
            break;
        reach += RowStep(above);
        if (reach > room)
            break;
        top = above;
    }
    return top;
}

int ScrollModel::LinesInPage(VisualLine top, VisualLine last) const
{
    int lines = 1;
    for (VisualLine line = top; line != last && m_layouts.Next(line);)
        ++lines;
    return lines;
}

void ScrollModel::UpdateRowCounts(const TextDocument::Change &change)
{
    if (m_rowCounts.empty())
        return;
    // A text grown past the limit is no longer counted in rows: laying out every piece of a
    // large paste or undo only to throw the counts away would freeze the window.
    if (m_doc.Size() > RowCountingLimit) {
        m_rowCounts.clear();
        return;
    }
    const auto at = m_rowCounts.erase(m_rowCounts.begin() + change.firstPiece,
                                      m_rowCounts.begin() + change.oldEndPiece);
    m_rowCounts.insert(at, size_t(change.newEndPiece - change.firstPiece), 0);
    for (qsizetype piece = change.firstPiece; piece < change.newEndPiece; ++piece)
        m_rowCounts[size_t(piece)] = m_layouts.LineCount(piece);
}

int ScrollModel::ScrollValue(VisualLine line) const
{
    const qsizetype value =
        m_rowStarts.empty() ? line.piece : m_rowStarts[size_t(line.piece)] + line.line;
    return int(std::min<qsizetype>(value, INT_MAX));
}

VisualLine ScrollModel::LineAtScrollValue(int value) const
{
    if (m_rowStarts.empty())
        return {value, 0};
    const auto after =
        std::upper_bound(m_rowStarts.begin(), m_rowStarts.end() - 1, qsizetype(value));
    const qsizetype piece = after - m_rowStarts.begin() - 1;
    return {piece, int(value - m_rowStarts[size_t(piece)])};
}

// Once the pieces the last top was guessed for have been laid out, it is found exactly.
void ScrollModel::RefineRange()
{
    if (m_maxTopUnknown >= 0 && m_layouts.PieceStartKnown(m_maxTopUnknown))
        UpdateRange();
}

void ScrollModel::SetTop(VisualLine top)
{
    RefineRange();
    // Rows come and go under the top (an edit above it, a new font or width), so the line
    // asked for is kept to one that exists: a row its piece no longer has is counted on into
    // the pieces after it, as the plain-text edit keeps the number of its top row.
    top.piece = std::clamp<qsizetype>(top.piece, 0, m_doc.PieceCount() - 1);
    for (int rows = m_layouts.LineCount(top.piece);
         top.line >= rows && top.piece + 1 < m_doc.PieceCount();
         rows = m_layouts.LineCount(++top.piece))
        top.line -= rows;
    top = std::min(top, m_maxTop);
    top.line = std::clamp(top.line, 0, m_layouts.LineCount(top.piece) - 1);
    if (top != m_top)
        m_scrolledUp = top < m_top;
    m_top = top;
    // Laying out the top may have been what finds the last pieces.
    RefineRange();
    m_screen.topChanged();
}

void ScrollModel::ShowStart()
{
    m_top = {};
    UpdateRange();
    SetTop({});
}

void ScrollModel::Rewrap()
{
    // As in the plain-text edit, the top keeps its row number within its piece.
    const VisualLine old = m_top;
    const bool scrolledUp = m_scrolledUp;
    m_top = {old.piece, 0};
    UpdateRange();
    VisualLine top = m_top;
    for (int row = 0; row < old.line && m_layouts.Next(top); ++row) { }
    SetTop(top);
    m_scrolledUp = scrolledUp;
}

void ScrollModel::ScrollTo(int value)
{
    SetTop(LineAtScrollValue(value));
}

// How far into the top piece the view begins. The plain-text edit scrolls by whole pixels,
// so where the text of the row above the top ends between two, the view begins at the one
// on the side the last scroll came from.
qreal ScrollModel::ViewOffset() const
{
    const qreal offset = m_layouts.ViewOffset(m_top);
    return m_scrolledUp ? std::ceil(offset) : std::floor(offset);
}

// Where a piece's origin lies on screen, from the top of the view (negative above it).
qreal ScrollModel::PieceOrigin(qsizetype piece) const
{
    qreal origin = -ViewOffset();
    for (qsizetype p = m_top.piece; p < piece; ++p)
        origin += m_layouts.PieceHeight(p);
    for (qsizetype p = m_top.piece; p > piece; --p)
        origin -= m_layouts.PieceHeight(p - 1);
    return origin;
}

qreal ScrollModel::RowY(VisualLine row) const
{
    return PieceOrigin(row.piece) + m_layouts.TextTop(row);
}

// From where a row's text begins to where the text of the row after it begins.
qreal ScrollModel::RowStep(VisualLine row) const
{
    VisualLine next = row;
    const qreal nextTop = m_layouts.Next(next) && next.piece == row.piece
                              ? m_layouts.TextTop(next)
                              : m_layouts.PieceHeight(row.piece);
    return nextTop - m_layouts.TextTop(row);
}

// Page Down makes the first row whose text does not end on screen the top (the last row of
// a paragraph counts with the leading under it, and the last of the text with the margin).
VisualLine ScrollModel::PageDownTop() const
{
    const qreal height = UncoveredHeight();
    qreal origin = PieceOrigin(m_top.piece);
    for (VisualLine line = m_top;;) {
        VisualLine next = line;
        const bool more = m_layouts.Next(next);
        const bool lastOfPiece = !more || next.piece != line.piece;
        const qreal bottom = lastOfPiece ? m_layouts.PieceHeight(line.piece) + BottomMargin(line)
                                         : m_layouts.TextBottom(line);
        if (origin + bottom > height || !more)
            return line;
        if (next.piece != line.piece)
            origin += m_layouts.PieceHeight(line.piece);
        line = next;
    }
}

// Page Up looks up, piece by piece, for the first that begins more than a page above the
// view, and makes its first row whose text begins within the page the top; failing one, the
// first row of the piece after it, or its last row if that piece is the top's.
VisualLine ScrollModel::PageUpTop() const
{
    const qreal height = UncoveredHeight();
    qsizetype piece = m_top.piece;
    qreal origin = PieceOrigin(piece);
    while (origin >= -height && piece > 0)
        origin -= m_layouts.PieceHeight(--piece);
    const int rows = m_layouts.LineCount(piece);
    for (int line = 0; line < rows; ++line)
        if (origin + m_layouts.TextTop({piece, line}) >= -height)
            return {piece, line};
    if (piece + 1 < m_doc.PieceCount() && piece + 1 != m_top.piece)
        return {piece + 1, 0};
    return {piece, rows - 1};
}

// The margin under the text, which belongs to its last row.
qreal ScrollModel::BottomMargin(VisualLine row) const
{
    return m_layouts.Next(row) ? 0 : PieceLayouts::Margin;
}

// Whether the pieces from the top to the end of the text, and the margin under it, are all
// wholly on screen.
bool ScrollModel::EndIsOnScreen() const
{
    const qreal height = UncoveredHeight();
    qreal origin = PieceOrigin(m_top.piece);
    for (qsizetype piece = m_top.piece;; ++piece) {
        origin += m_layouts.PieceHeight(piece);
        if (piece + 1 == m_doc.PieceCount())
            return origin + PieceLayouts::Margin <= height;
        if (origin > height)
            return false;
    }
}

// Where the end of the text is already on screen, a click below the handle does nothing.
void ScrollModel::StepPage(bool down)
{
    if (!down)
        SetTop(PageUpTop());
    else if (!EndIsOnScreen())
        SetTop(PageDownTop());
}

// Page Down and Page Up scroll as a click on the scroll bar's track does, and the caret
// keeps its height on screen over a run of them: it goes row by row, at least one, until it
// is back at that height. Where the end of the text is already on screen, Page Down takes it
// to the last row; at the top, Page Up takes it to the first.
qsizetype ScrollModel::PageMove(qsizetype caret, bool down, qreal goalX)
{
    EnsureVisible(caret);
    VisualLine row = m_layouts.LineOfPosition(caret);
    if (!m_pageCaretY)
        m_pageCaretY = RowY(row);
    qreal aim = *m_pageCaretY;
    if (down && EndIsOnScreen())
        aim = UncoveredHeight();
    else if (!down && m_top == VisualLine{})
        aim = 0;
    else
        SetTop(down ? PageDownTop() : PageUpTop());

    qreal y = RowY(row);
    bool moved = false;
    for (VisualLine next = row; down ? m_layouts.Next(next) : m_layouts.Previous(next);
         next = row) {
        y += down ? RowStep(row) : -RowStep(next);
        row = next;
        moved = true;
        if (down ? y >= aim : y <= aim)
            break;
    }
    return moved ? m_layouts.PositionInLine(row, goalX) : caret;
}

void ScrollModel::ScrollLines(int lines)
{
    VisualLine top = m_top;
    for (; lines > 0 && m_layouts.Next(top); --lines) { }
    for (; lines < 0 && m_layouts.Previous(top); ++lines) { }
    SetTop(top);
}

// A turn scrolls the lines it is set to, but never more than a page, as a scroll bar does:
// in a low view, rows would otherwise pass unseen.
void ScrollModel::Wheel(int rows)
{
    ScrollLines(-std::clamp(rows, -m_pageRows, m_pageRows));
}

// A caret above the view makes its row the top. A caret whose text ends at or below the
// view's bottom makes the top the highest row from which its text still ends within the
// view (a row of the first line counts the margin above the text as well).
void ScrollModel::EnsureVisible(qsizetype caretPosition)
{
    const VisualLine caret = m_layouts.LineOfPosition(caretPosition);
    if (caret < m_top) {
        SetTop(caret);
        return;
    }
    const qreal height = UncoveredHeight();
    // The margin above the text counts for every row of the first line, however many pieces
    // it takes.
    const qsizetype firstLinePieces = m_doc.PiecesOf(0);
    const auto fits = [height, firstLinePieces](VisualLine row, qreal reach) {
        return reach + (row.piece < firstLinePieces ? PieceLayouts::Margin : 0) <= height;
    };
    // reach: from where a row's text begins to where the caret's text ends. The walk up is
    // at most a page long; it measures from the top row only where it gets there.
    qreal reach = m_layouts.TextBottom(caret) - m_layouts.TextTop(caret);
    VisualLine top = caret;
    bool fromTheTop = caret == m_top;
    for (VisualLine above = caret; top != m_top && m_layouts.Previous(above);) {
        reach += RowStep(above);
        fromTheTop = above == m_top;
        if (!fits(above, reach))
            break;
        top = above;
    }
    if (fromTheTop && RowY(m_top) + reach < height)
        return; // the caret's text ends on screen
    SetTop(top);
}
