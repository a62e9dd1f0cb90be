// SPDX-License-Identifier: MIT
#pragma once

#include "FocusAwareListView.h"
#include "TypeToFind.h"

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QStringView>
#include <vector>

// The entries of a list box, kept as one text and a view of each line into it, so a
// catalogue of a million titles costs one string and an index, not a million strings.
class TListBoxItems : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void Clear();
    // Takes the lines, each a view into text. A list holds at most INT_MAX entries; the
    // entries beyond that are refused with "Unable to insert a line", the earlier ones stay.
    void Assign(QString text, std::vector<QStringView> lines);
    int Count() const { return static_cast<int>(m_lines.size()); }
    QStringView operator[](int index) const { return m_lines[static_cast<size_t>(index)]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // For drawing and for screen readers, the beginning of a long title only; the whole
    // title is operator[]'s.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString m_text;
    std::vector<QStringView> m_lines;
};

// A single-selection list box. It reports selectedByUser for each change of selection the user
// makes (a click on an entry, the navigation keys, type-to-find and Backspace, a screen
// reader's activation of an entry) and never for the program's own changes.
class TListBox : public FocusAwareListView
{
    Q_OBJECT

public:
    explicit TListBox(QWidget *parent = nullptr);

    TListBoxItems &Items() { return m_items; }
    const TListBoxItems &Items() const { return m_items; }

    // The selected entry counted from 0, or -1 when none is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The user's choice of an entry, made another way than with the mouse or the keys (a
    // screen reader's): selects it and reports selectedByUser, even when it was selected.
    void SelectByUser(int index);

    // The clock of type-to-find, replaceable so that tests need not wait.
    void SetTypeToFindClock(TypeToFind::Clock clock) { m_search.SetClock(std::move(clock)); }

Q_SIGNALS:
    void selectedByUser();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Lets screen readers read and choose the titles of every list box; once is enough.
    static void InstallAccessibility();

    void SearchFor(const QString &text);
    bool HandleNavigationKey(QKeyEvent *event);

    TListBoxItems m_items;
    TypeToFind m_search;
};
