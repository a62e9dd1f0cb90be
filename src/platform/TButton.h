// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button that a focused user can also press with Enter, but not with Shift, Ctrl or
// Alt held; Space works as on every push button.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
