// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A control is not redrawn while it is filled, and is redrawn once afterwards, also when
// filling it fails.
class SuspendedUpdates
{
public:
    explicit SuspendedUpdates(QWidget *control) : m_control(control)
    {
        m_control->setUpdatesEnabled(false);
    }
    ~SuspendedUpdates() { m_control->setUpdatesEnabled(true); }
    SuspendedUpdates(const SuspendedUpdates &) = delete;
    SuspendedUpdates &operator=(const SuspendedUpdates &) = delete;

private:
    QWidget *m_control;
};
