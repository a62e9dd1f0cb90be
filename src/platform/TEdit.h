// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// A single-line edit field; the program reads its text.
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
    QString Text() const { return text(); }
};
