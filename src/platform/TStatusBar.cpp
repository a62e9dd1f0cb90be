// SPDX-License-Identifier: MIT
#include "TStatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

QLabel *TStatusBar::AddPanel(const QString &text, int width)
{
    // Earlier panels keep their stored width; the last one stretches to the right edge.
    if (!m_panels.isEmpty())
        m_panels.back()->setFixedWidth(m_panels.back()->minimumWidth());
    auto *panel = new QLabel(text, this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setMinimumWidth(width);
    panel->setFocusPolicy(Qt::NoFocus);
    addWidget(panel, 1);
    m_panels.append(panel);
    return panel;
}

QLabel *TStatusBar::Panel(int index) const
{
    return m_panels.value(index);
}
