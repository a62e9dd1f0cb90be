// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A label that reports a click of the left mouse button: press and release on the label.
// A label that acts as a link says so to screen readers, which can also press it.
class TLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    void SetLink(bool link);
    bool IsLink() const { return m_link; }
    // Grows the label to show its whole text, as the class library's labels do.
    void FitWidthToText();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    bool m_link = false;
};
