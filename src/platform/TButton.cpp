// SPDX-License-Identifier: MIT
#include "TButton.h"

#include <QKeyEvent>

// Return and keypad Enter click the button directly; with a listed modifier held, the event is
// ignored so that the parent can handle it.
void TButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        constexpr auto held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if (event->modifiers() & held) {
            event->ignore();
        } else {
            event->accept();
            click();
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}
