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
    m_selectingWords = false;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->button() == Qt::LeftButton && m_tripleClick.isActive()
        && (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click takes the whole line with its break.
        m_tripleClick.stop();
        const qsizetype line = m_doc.LineOf(at);
        m_goalX = -1;
        Select(m_doc.LineStart(line),
               line + 1 < m_doc.LineCount() ? m_doc.LineStart(line + 1) : m_doc.Size());
        ShareSelection();
    } else if (event->button() == Qt::LeftButton && !shift && m_selection.Contains(at)) {
        m_dragPending = true;
        m_dragStart = point;
    } else if (event->button() == Qt::LeftButton) {
        SetCursorPosition(at, shift);
        m_dragPoint = point;
    } else if (event->button() == Qt::MiddleButton
               && QGuiApplication::clipboard()->supportsSelection()) {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        SetCursorPosition(at);
        if (!text.isEmpty())
            Apply(at, 0, UniformLineBreaks(text), EditKind::Other);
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
    const qsizetype at = PositionAt(m_dragPoint);
    if (m_selectingWords) {
        qsizetype start = 0;
        qsizetype end = 0;
        WordAt(at, start, end);
        Select(at < m_wordAnchorStart ? m_wordAnchorEnd : m_wordAnchorStart,
               at < m_wordAnchorStart ? start : std::max(end, m_wordAnchorEnd));
    } else {
        MoveCursor(at, true);
    }
    if (viewport()->rect().contains(QPoint(viewport()->width() / 2, m_dragPoint.y())))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(AutoScrollMs, this);
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    m_autoScroll.stop();
    if (m_dragPending) {
        // A click on the selection that did not become a drag just places the caret.
        m_dragPending = false;
        SetCursorPosition(PositionAt(event->position().toPoint()));
    }
    if (event->button() == Qt::LeftButton)
        ShareSelection();
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    WordAt(PositionAt(event->position().toPoint()), m_wordAnchorStart, m_wordAnchorEnd);
    m_selectingWords = true;
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    m_tripleClickPoint = event->position().toPoint();
    m_goalX = -1;
    Select(m_wordAnchorStart, m_wordAnchorEnd);
    ShareSelection();
}

void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
    } else if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
    } else if (event->timerId() == m_autoScroll.timerId()) {
        ScrollLines(m_dragPoint.y() < 0 ? -1 : 1);
        MoveCursor(PositionAt(m_dragPoint), true);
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
