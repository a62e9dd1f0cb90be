// SPDX-License-Identifier: MIT
#pragma once

#include "LibrarySearch.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <functional>

class FindBar;
class LibraryResults;
class TListBox;
class TMemo;

// The find bar's search of every article (Ctrl+Shift+F): typing searches the library beside
// the window and leaves the article shown alone; the articles found are listed above the
// bar with their counts and the line of their first match, and the bar counts them. Enter
// and F3 go on through the open article and then into the next article found, in the
// catalogue's order, round from the end; a row opens its article as a click on its title
// does, with the match selected.
class LibraryFind : public QObject
{
    Q_OBJECT

public:
    struct Window
    {
        TMemo *memo;
        TListBox *titles;
        QByteArray libraryDir;
        // Opens the article of a title as a click on it does.
        std::function<void(int article)> openArticle;
        // The article the view shows, or -1.
        std::function<int()> shownArticle;
    };

    explicit LibraryFind(const Window &window, QObject *parent = nullptr);

    void Open();
    const LibrarySearch &Search() const { return m_search; }
    LibraryResults *Results() const { return m_results; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Start(const QString &text);
    void Progressed(const std::vector<int> &newArticles);
    void Step(bool forwards);
    void OpenMatch(int article, bool first);
    void ShowStatus();

    Window m_window;
    FindBar *m_bar;
    QObject *m_field; // the bar's field, which this watches
    LibrarySearch m_search;
    LibraryResults *m_results;
    QElapsedTimer m_statusShown; // when the bar last showed the count
};
