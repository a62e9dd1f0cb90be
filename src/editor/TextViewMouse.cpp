// SPDX-License-Identifier: MIT
// How the text view answers the mouse: placing the caret, selecting by dragging, words and
// lines by double and triple clicks, the middle-button paste, and the timers behind them.
#include "TextView.h"

#include "LineBreaks.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QMouseEvent>

namespace {

// How often a drag outside the view scrolls it by a line.
constexpr int AutoScrollMs = 50;

} // namespace

void TextView::mousePressEvent(QMouseEvent *event)
{
    if (!m_preedit.isEmpty())
        QGuiApplication::inputMethod()->commit();
    const QPoint point = event->position().toPoint();
    const qsizetype at = PositionAt(point);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->button() == Qt::LeftButton && m_tripleClick.isActive()
        && (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click takes the whole line with its break: the caret's, as in Qt's text
        // fields, which is the clicked one unless keys moved the caret since the second.
        m_tripleClick.stop();
        const qsizetype line = m_doc.LineOf(m_selection.cursor);
        m_clickedUnit = {m_doc.LineStart(line),
                         line + 1 < m_doc.LineCount() ? m_doc.LineStart(line + 1) : m_doc.Size(),
                         true};
        m_caret.ForgetGoal();
        m_edits.Select(m_clickedUnit.start, m_clickedUnit.end);
        m_edits.ShareSelection();
    } else if (event->button() == Qt::LeftButton && !shift && m_selection.Contains(at)) {
        m_dragPending = true;
        m_dragStart = point;
    } else if (event->button() == Qt::LeftButton) {
        if (!shift)
            m_clickedUnit = {};
        if (shift && m_clickedUnit.Active()) {
            m_caret.ForgetGoal();
            ExtendFromClickedUnit(at, point.x(), true);
        } else {
            SetCursorPosition(at, shift);
        }
        m_dragPoint = point;
    } else if (event->button() == Qt::MiddleButton
               && QGuiApplication::clipboard()->supportsSelection()) {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        SetCursorPosition(at);
        if (!text.isEmpty())
            m_edits.Apply(at, 0, UniformLineBreaks(text), EditKind::Other);
    }
    event->accept();
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragPending) {
        if ((event->position().toPoint() - m_dragStart).manhattanLength()
            >= QApplication::startDragDistance())
            StartDrag();
        return;
    }
    m_dragPoint = event->position().toPoint();
    SelectToDragPoint();
    if (viewport()->rect().contains(m_dragPoint))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(AutoScrollMs, this);
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    // A drag that ended outside the view brings the caret into it when let go.
    if (m_autoScroll.isActive()) {
        m_autoScroll.stop();
        m_scroll.EnsureVisible(m_selection.cursor);
    }
    if (m_dragPending) {
        // A click on the selection that did not become a drag just places the caret, where
        // it is shown: the view does not move.
        m_dragPending = false;
        const qsizetype at = PositionAt(event->position().toPoint());
        m_caret.ForgetGoal();
        m_edits.Select(at, at, false);
    }
    if (event->button() == Qt::LeftButton)
        m_edits.ShareSelection();
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [start, end] = m_caret.WordAt(PositionAt(event->position().toPoint()));
    // A fourth click in a row comes as a double click and takes the word, but shift+clicks
    // and drags go on extending by the lines of the third, as in Qt's text fields.
    if (!m_clickedUnit.line)
        m_clickedUnit = {start, end, false};
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    m_tripleClickPoint = event->position().toPoint();
    m_caret.ForgetGoal();
    // The word is taken where it shows: the view stays where the first click left it, so a
    // third click lands on the same row.
    m_edits.Select(start, end, false);
    m_edits.ShareSelection();
}

void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
    } else if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
    } else if (event->timerId() == m_autoScroll.timerId()) {
        // Beside the view, rather than above or below it, nothing scrolls.
        if (m_dragPoint.y() < 0)
            m_scroll.ScrollLines(-1);
        else if (m_dragPoint.y() >= viewport()->height())
            m_scroll.ScrollLines(1);
        SelectToDragPoint();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

// A drag selects to where the pointer is, by whole words or lines after a double or triple
// click; the view stays where it is.
void TextView::SelectToDragPoint()
{
    const qsizetype at = PositionAt(m_dragPoint);
    if (m_clickedUnit.Active())
        ExtendFromClickedUnit(at, m_dragPoint.x(), false);
    else
        m_edits.Select(m_selection.anchor, at, false);
}

// Extends the selection from the clicked word or line to the one at position, keeping all of
// the clicked one selected; within it, the clicked one is the selection. By words, as in Qt's
// text fields, the caret goes to the nearer edge of the word under the pointer (at x), and
// nothing changes while the pointer is beside the word rather than over it.
void TextView::ExtendFromClickedUnit(qsizetype position, qreal x, bool reveal)
{
    const ClickedUnit &unit = m_clickedUnit;
    if (position >= unit.start && position <= unit.end) {
        m_edits.Select(unit.start, unit.end, reveal);
        return;
    }
    const qsizetype anchor = position < unit.start ? unit.end : unit.start;
    if (unit.line) {
        const qsizetype line = m_doc.LineOf(position);
        const qsizetype lineEnd =
            line + 1 < m_doc.LineCount() ? m_doc.LineStart(line + 1) : m_doc.Size();
        m_edits.Select(anchor, position < unit.start ? m_doc.LineStart(line) : lineEnd, reveal);
        return;
    }
    const auto [start, end] = m_caret.WordAt(position);
    if (start == end || !(m_layouts.LineOfPosition(start) == m_layouts.LineOfPosition(end)))
        return;
    const qreal startX = m_layouts.CaretX(start);
    const qreal endX = m_layouts.CaretX(end);
    if (x < std::min(startX, endX) || x > std::max(startX, endX))
        return;
    m_edits.Select(anchor, x - startX < endX - x ? start : end, reveal);
}
