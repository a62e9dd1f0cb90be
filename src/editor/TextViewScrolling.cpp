// SPDX-License-Identifier: MIT
// How the text view scrolls: its top line, the scroll bar's range and unit, the wheel,
// zoom, and keeping the caret in view.
#include "TextView.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace {

// Texts up to this many characters are laid out whole to count their rows (a few ms).
constexpr qsizetype RowCountingLimit = 64 * 1024;

} // namespace

qreal TextView::TextWidth() const
{
    return std::max<qreal>(1, viewport()->width() - 2 * PieceLayouts::Margin);
}

// The font or the width changed: every piece is laid out anew, its rows counted again.
void TextView::ResetLayouts()
{
    m_layouts.SetFont(font());
    m_layouts.SetWidth(TextWidth());
    m_rowCounts.clear();
}

void TextView::UpdateScrollRange()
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
        m_maxTop = PageTopAbove(last, {-1, 0}, &m_maxTopUnknown);
        lastPageRows = LinesInPage(m_maxTop, last);
    }
    m_settingScrollBar = true;
    verticalScrollBar()->setRange(0, ScrollValue(m_maxTop));
    // The handle shows the share of the text that fills the last page.
    const qsizetype lastPagePieces = m_doc.PieceCount() - m_maxTop.piece;
    verticalScrollBar()->setPageStep(m_rowStarts.empty()
                                         ? int(std::clamp<qsizetype>(lastPagePieces, 1, INT_MAX))
                                         : lastPageRows);
    m_settingScrollBar = false;
    SetTop(m_top);
}

// The highest line from which a page of the view still shows all of last; the walk up stops
// early at stop, if given, and with unknown given, before a piece whose start is not known
// yet, which it tells there.
VisualLine TextView::PageTopAbove(VisualLine last, VisualLine stop, qsizetype *unknown) const
{
    const qreal height = UncoveredHeight();
    qreal filled = m_layouts.LineHeight(last);
    VisualLine top = last;
    for (VisualLine above = last; top != stop;) {
        if (unknown && above.line == 0 && above.piece > 0
            && !m_layouts.PieceStartKnown(above.piece - 1)) {
            *unknown = above.piece - 1;
            break;
        }
        if (!m_layouts.Previous(above))
            break;
        filled += m_layouts.LineHeight(above);
        if (filled > height)
            break;
        top = above;
    }
    return top;
}

int TextView::LinesInPage(VisualLine top, VisualLine last) const
{
    int lines = 1;
    for (VisualLine line = top; line != last && m_layouts.Next(line);)
        ++lines;
    return lines;
}

// After an edit, the pieces it touched are counted again; the others keep their counts.
void TextView::UpdateRowCounts(const TextDocument::Change &change)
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

int TextView::VisibleLineCount() const
{
    return int(UncoveredHeight() / std::max<qreal>(1, QFontMetricsF(font()).lineSpacing()));
}

qreal TextView::UncoveredHeight() const
{
    return std::max(1, viewport()->height() - m_coveredBottom);
}

void TextView::SetCoveredBottom(int pixels)
{
    if (pixels == m_coveredBottom)
        return;
    m_coveredBottom = std::max(0, pixels);
    UpdateScrollRange();
    EnsureCursorVisible();
}

int TextView::ScrollValue(VisualLine line) const
{
    const qsizetype value =
        m_rowStarts.empty() ? line.piece : m_rowStarts[size_t(line.piece)] + line.line;
    return int(std::min<qsizetype>(value, INT_MAX));
}

VisualLine TextView::LineAtScrollValue(int value) const
{
    if (m_rowStarts.empty())
        return {value, 0};
    const auto after =
        std::upper_bound(m_rowStarts.begin(), m_rowStarts.end() - 1, qsizetype(value));
    const qsizetype piece = after - m_rowStarts.begin() - 1;
    return {piece, int(value - m_rowStarts[size_t(piece)])};
}

// Once the pieces the last top was guessed for have been laid out, it is found exactly.
void TextView::RefineScrollRange()
{
    if (m_maxTopUnknown >= 0 && m_layouts.PieceStartKnown(m_maxTopUnknown))
        UpdateScrollRange();
}

void TextView::SetTop(VisualLine top)
{
    RefineScrollRange();
    // Rows come and go under the top (an edit above it, a new font or width), so the line
    // asked for is kept to one that exists.
    top = std::min(top, m_maxTop);
    top.piece = std::clamp<qsizetype>(top.piece, 0, m_doc.PieceCount() - 1);
    top.line = std::clamp(top.line, 0, m_layouts.LineCount(top.piece) - 1);
    m_top = top;
    m_settingScrollBar = true;
    verticalScrollBar()->setValue(ScrollValue(m_top));
    m_settingScrollBar = false;
    viewport()->update();
    // Laying out the top may have been what finds the last pieces.
    RefineScrollRange();
}

// A click on the scroll bar's track moves by a page of rows, the rows on screen, whatever
// unit the scroll bar counts: a page of pieces may hold rows the user never saw.
void TextView::ScrollBarAction(int action)
{
    if (action != QAbstractSlider::SliderPageStepAdd
        && action != QAbstractSlider::SliderPageStepSub)
        return;
    VisualLine target = m_top;
    if (action == QAbstractSlider::SliderPageStepAdd) {
        // The first row not wholly on screen becomes the top.
        const qreal height = UncoveredHeight();
        qreal filled = 0;
        for (VisualLine line = m_top;;) {
            filled += m_layouts.LineHeight(line);
            target = line;
            if (filled > height || !m_layouts.Next(line))
                break;
        }
    } else if (VisualLine above = m_top; m_layouts.Previous(above)) {
        // The rows above the top fill the page, the old top just below it.
        target = PageTopAbove(above);
    }
    SetTop(target);
    // The scroll bar applies the step itself once this returns: it is told it has arrived.
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

void TextView::scrollContentsBy(int, int)
{
    if (!m_settingScrollBar)
        SetTop(LineAtScrollValue(verticalScrollBar()->value()));
}

void TextView::ScrollLines(int lines)
{
    VisualLine top = m_top;
    for (; lines > 0 && m_layouts.Next(top); --lines) { }
    for (; lines < 0 && m_layouts.Previous(top); ++lines) { }
    SetTop(top);
}

void TextView::EnsureCursorVisible()
{
    const VisualLine caret = m_layouts.LineOfPosition(m_selection.cursor);
    if (caret < m_top) {
        SetTop(caret);
        return;
    }
    // If the page that ends with the caret's line begins below the top, the caret is below
    // the view, and that page is the one to show.
    const VisualLine top = PageTopAbove(caret, m_top);
    if (m_top < top)
        SetTop(top);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    ResetLayouts();
    // Keep the line that was at the top there, as far as the new width allows.
    const qsizetype topPiece = m_top.piece;
    m_top = {topPiece, 0};
    UpdateScrollRange();
    SetTop({topPiece, 0});
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ResetLayouts();
        UpdateScrollRange();
    }
    viewport()->update();
}

void TextView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        Zoom(event->angleDelta().y() / 120);
        event->accept();
        return;
    }
    const int steps = event->angleDelta().y() / 120 * QApplication::wheelScrollLines();
    if (steps == 0 && event->pixelDelta().y() == 0) {
        event->ignore();
        return;
    }
    ScrollLines(steps != 0 ? -steps
                           : -event->pixelDelta().y() / std::max(1, fontMetrics().lineSpacing()));
    event->accept();
}

// Ctrl and the wheel make the text larger or smaller, a pixel or a point per step.
void TextView::Zoom(int steps)
{
    if (steps == 0)
        return;
    QFont zoomed = font();
    if (zoomed.pixelSize() > 0)
        zoomed.setPixelSize(std::max(1, zoomed.pixelSize() + steps));
    else
        zoomed.setPointSizeF(std::max<qreal>(1, zoomed.pointSizeF() + steps));
    setFont(zoomed);
}
