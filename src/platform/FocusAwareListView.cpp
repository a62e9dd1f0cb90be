// SPDX-License-Identifier: MIT
#include "FocusAwareListView.h"

#include <QAccessible>
#include <QTimer>

void FocusAwareListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus())
        QListView::currentChanged(current, previous); // which tells of the row
    else
        QAbstractItemView::currentChanged(current, previous);
}

void FocusAwareListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // The list's own focus is told after this event; the row's must come after that.
    QTimer::singleShot(0, this, &FocusAwareListView::TellCurrentRow);
}

void FocusAwareListView::TellCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !hasFocus() || !current.isValid())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
}
