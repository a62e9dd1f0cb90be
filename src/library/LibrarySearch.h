// SPDX-License-Identifier: MIT
#pragma once

#include "ArticleSearch.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <vector>

// A search of every article of the library, beside the window, on every core: articles are
// taken in the catalogue's order, one at a time by whichever thread is free, and what each
// holds is handed to the window as it is found. A new search, or Cancel, stops the one under
// way: its threads drop what they have at the next piece of a file and take no more.
class LibrarySearch : public QObject
{
    Q_OBJECT

public:
    struct Found
    {
        int article = 0; // its place in the catalogue, from 0
        ArticleMatches matches;
    };

    explicit LibrarySearch(QObject *parent = nullptr);
    ~LibrarySearch() override;

    // Searches the articles of the titles 1 to articleCount for searchText; an empty search
    // text finds nothing and ends at once.
    void Start(const QByteArray &libraryDir, int articleCount, const QString &searchText);
    void Cancel();
    // Waits until the threads of every run, replaced ones too, have stopped; what they sent
    // last is still to be delivered to this object's thread, as queued calls are.
    void WaitForThreads();

    bool Running() const { return m_running; }
    // The articles that hold a match, in the catalogue's order; they grow while it runs.
    const std::vector<Found> &Results() const { return m_results; }
    // What the article holds, if it holds a match.
    const Found *ResultFor(int article) const;
    qsizetype Matches() const { return m_matches; }
    // Articles that are missing or could not be read.
    int Unreadable() const { return m_unreadable; }
    int Searched() const { return m_searched; }
    int ArticleCount() const { return m_articleCount; }
    const FoldedPattern &Pattern() const { return m_pattern; }

signals:
    // More articles were searched; newArticles are those of them that hold a match, in the
    // catalogue's order (each now in Results()).
    void progressed(const std::vector<int> &newArticles);
    void finished();

private:
    struct Run;
    struct Batch;
    void Take(const std::shared_ptr<Run> &run, Batch batch);

    QThreadPool m_threads;
    std::shared_ptr<Run> m_run;
    FoldedPattern m_pattern;
    std::vector<Found> m_results;
    qsizetype m_matches = 0;
    int m_unreadable = 0;
    int m_searched = 0;
    int m_articleCount = 0;
    bool m_running = false;
};
