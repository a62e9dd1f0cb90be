// SPDX-License-Identifier: MIT
#pragma once

#include "FocusAwareListView.h"

#include <QAbstractListModel>
#include <vector>

class LibrarySearch;
class TListBoxItems;

// The articles a library search found, one row each in the catalogue's order: the title,
// how many matches, and the line of the first. Rows come in as the search finds them.
class LibraryResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    LibraryResultsModel(const LibrarySearch &search, const TListBoxItems &titles,
                        QObject *parent = nullptr);

    // The search started again: no rows.
    void Clear();
    // Rows for the articles, in the catalogue's order, that the search has just found.
    void Add(const std::vector<int> &articles);
    int ArticleAt(int row) const { return m_articles[size_t(row)]; }
    // The row of the article, or -1.
    int RowOf(int article) const;

    // Beside the display role (the title and the count): the first match's line, and where
    // the match is in it.
    enum Role { ContextRole = Qt::UserRole, MatchStartRole, MatchLengthRole };

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const LibrarySearch &m_search;
    const TListBoxItems &m_titles;
    std::vector<int> m_articles;
};

// The list of those rows. Enter or a click opens a row's article; Escape goes back to where
// the search is typed. Only while it has the focus has it a current row (a screen reader
// would hear of a focused row in a list it is not in); the row it had comes back with it.
class LibraryResults : public FocusAwareListView
{
    Q_OBJECT

public:
    LibraryResults(const LibrarySearch &search, const TListBoxItems &titles, QWidget *parent);
    LibraryResultsModel &Model() { return m_model; }
    // Tall enough for a few rows, fewer when there are fewer.
    QSize sizeHint() const override;
    // The row the list is on, current once it has the focus; the first when none was set.
    void SetRow(int row);

signals:
    void opened(int article);
    void leftByEscape();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    LibraryResultsModel m_model;
    int m_row = -1; // while the list has no focus
};
