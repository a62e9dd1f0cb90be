// SPDX-License-Identifier: MIT
// Dragging the selected text away, and dropping text into the view.
#include "TextView.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

void TextView::StartDrag()
{
    m_dragPending = false;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_edits.OfferDrag());
    // Taken now: a drop into this view changes the selection while the drag runs.
    const qsizetype start = m_selection.Start();
    const qsizetype length = m_selection.Length();
    const bool leftwards = m_selection.cursor < m_selection.anchor;
    // A move to another program takes the text away from here; a move within this view is
    // done by the drop itself.
    if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction
        && drag->target() != viewport() && drag->target() != this)
        m_edits.Apply(start, length, QString(), EditKind::Other, false, true, leftwards);
}

void TextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    m_dropCaret = PositionAt(event->position().toPoint());
    viewport()->update();
    event->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropCaret = -1;
    viewport()->update();
}

void TextView::dropEvent(QDropEvent *event)
{
    m_dropCaret = -1;
    const QString text = UniformLineBreaks(event->mimeData()->text());
    qsizetype at = PositionAt(event->position().toPoint());
    const bool moveHere = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (text.isEmpty() || (event->source() == this && m_selection.Contains(at))) {
        event->ignore();
        viewport()->update();
        return;
    }
    const bool moving = moveHere && HasSelection();
    if (moving) {
        const qsizetype start = m_selection.Start();
        const qsizetype length = m_selection.Length();
        m_edits.ReplaceSelection(QString(), EditKind::Other);
        if (at > start)
            at -= length;
    }
    // A move within the view undoes as one step: the text goes back where it came from.
    m_edits.Apply(at, 0, text, EditKind::Other, moving);
    // The dropped text stays selected, as where it came from.
    m_edits.Select(at, m_selection.cursor);
    event->acceptProposedAction();
}
