// SPDX-License-Identifier: MIT
// The text view's side of its scrolling (ScrollModel): the scroll bar, resizing, the wheel and
// zoom.
#include "TextView.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

qreal TextView::TextWidth() const
{
    return std::max<qreal>(1, viewport()->width() - 2 * PieceLayouts::Margin);
}

// The font or the width changed: every piece is laid out anew, its rows counted again. The
// column a run of vertical moves aims at was measured on the old rows; where they wrap
// anew, the next vertical move measures it again from where the caret now is.
void TextView::ResetLayouts()
{
    if (m_layouts.Font() != font() || m_layouts.Width() != TextWidth())
        m_caret.ForgetGoal();
    m_layouts.SetFont(font());
    m_layouts.SetWidth(TextWidth());
    m_scroll.ForgetRowCounts();
}

// The scroll bar is set from the model; what it reports of being set is not a scroll.
void TextView::ShowScrollRange()
{
    m_settingScrollBar = true;
    verticalScrollBar()->setRange(0, m_scroll.ScrollMaximum());
    verticalScrollBar()->setPageStep(m_scroll.ScrollPageStep());
    m_settingScrollBar = false;
}

void TextView::ShowTop()
{
    m_settingScrollBar = true;
    verticalScrollBar()->setValue(m_scroll.ScrollValue());
    m_settingScrollBar = false;
    viewport()->update();
    // The caret moved on screen: an input method places its candidates by it.
    updateMicroFocus(Qt::ImCursorRectangle);
}

void TextView::SetCoveredBottom(int pixels)
{
    if (m_scroll.SetCoveredBottom(pixels))
        m_scroll.EnsureVisible(m_selection.cursor);
}

void TextView::ScrollBarAction(int action)
{
    if (action != QAbstractSlider::SliderPageStepAdd
        && action != QAbstractSlider::SliderPageStepSub)
        return;
    m_scroll.StepPage(action == QAbstractSlider::SliderPageStepAdd);
    // The scroll bar applies the step itself once this returns: it is told it has arrived.
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

void TextView::scrollContentsBy(int, int)
{
    if (!m_settingScrollBar)
        m_scroll.ScrollTo(verticalScrollBar()->value());
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    ResetLayouts();
    m_scroll.Rewrap();
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ResetLayouts();
        m_scroll.UpdateRange();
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
    m_scroll.Wheel(steps != 0 ? steps
                              : event->pixelDelta().y() / std::max(1, fontMetrics().lineSpacing()));
    event->accept();
}

// Ctrl and the wheel make the text larger or smaller, a pixel or a point per step.
void TextView::Zoom(int steps)
{
    if (steps == 0)
        return;
    if (!m_unzoomedFont)
        m_unzoomedFont = font();
    QFont zoomed = font();
    if (zoomed.pixelSize() > 0)
        zoomed.setPixelSize(std::max(1, zoomed.pixelSize() + steps));
    else
        zoomed.setPointSizeF(std::max<qreal>(1, zoomed.pointSizeF() + steps));
    setFont(zoomed);
}

void TextView::ResetZoom()
{
    if (m_unzoomedFont)
        setFont(*std::exchange(m_unzoomedFont, std::nullopt));
}
