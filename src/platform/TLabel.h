// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A label that reports a click of the left mouse button: press and release on the label.
class TLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
