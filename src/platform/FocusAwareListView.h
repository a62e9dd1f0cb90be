// SPDX-License-Identifier: MIT
#pragma once

#include <QListView>

// A list view that tells screen readers its current row has the focus only while the list
// has it, and tells them of that row once the focus has come in.
//
// Qt's list view tells of every new current row as a focus, whether the list has the focus or
// not: a screen reader then takes the focus to be in the list while the keys are elsewhere,
// and, finding no row of the list that says it is focused, looks through all of them (a
// catalogue of thousands of titles kept Orca busy for minutes). And when the focus comes into
// a list whose row was already current, Qt tells only of the list: Orca says the list's name
// and size but never the row it is on.
class FocusAwareListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void TellCurrentRow();
};
