// SPDX-License-Identifier: MIT
#pragma once

#include <QStatusBar>

class QLabel;

// A status bar of fixed panels; the last panel reaches the bar's right edge whatever its
// stored width. It has no size grip and never takes the focus.
class TStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit TStatusBar(QWidget *parent = nullptr);
    QLabel *AddPanel(const QString &text, int width);
    QLabel *Panel(int index) const;

private:
    QList<QLabel *> m_panels;
};
