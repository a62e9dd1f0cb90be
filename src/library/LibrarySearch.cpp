// SPDX-License-Identifier: MIT
#include "LibrarySearch.h"

#include "ArticlesPresent.h"
#include "ContentPaths.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

// What the threads of one search share.
struct LibrarySearch::Run
{
    QByteArray libraryDir;
    std::unique_ptr<ArticleQuery> query;
    int articleCount = 0;
    std::atomic<int> next{0};
    std::atomic<int> threadsLeft{0};
    std::atomic<bool> cancelled{false};
    // Which articles have a file, listed by the first thread before any is searched.
    std::once_flag listed;
    std::optional<std::vector<bool>> present;
};

// What a thread found since it last handed its findings over.
struct LibrarySearch::Batch
{
    std::vector<Found> found;
    int searched = 0;
    int unreadable = 0;
    bool last = false; // the thread's last batch
};

namespace {

// A thread hands over what it found at least this often, and at once when it finds an
// article that holds a match before any other was found: the first result shows at once,
// and a long search of a million missing files still makes the count go on.
constexpr qint64 HandOverMs = 50;
constexpr int SearchNiceness = 5;

} // namespace

LibrarySearch::LibrarySearch(QObject *parent) : QObject(parent)
{
    m_threads.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

LibrarySearch::~LibrarySearch()
{
    Cancel();
    WaitForThreads();
}

void LibrarySearch::WaitForThreads()
{
    m_threads.waitForDone();
}

void LibrarySearch::Cancel()
{
    if (m_run)
        m_run->cancelled = true;
    m_run.reset();
    m_running = false;
}

void LibrarySearch::Start(const QByteArray &libraryDir, int articleCount, const QString &searchText)
{
    Cancel();
    m_pattern = FoldedPattern(searchText);
    m_results.clear();
    m_matches = 0;
    m_unreadable = 0;
    m_searched = 0;
    m_articleCount = articleCount;
    if (m_pattern.IsEmpty() || articleCount <= 0) {
        emit progressed({});
        emit finished();
        return;
    }
    auto run = std::make_shared<Run>();
    run->libraryDir = libraryDir;
    run->query = std::make_unique<ArticleQuery>(searchText);
    run->articleCount = articleCount;
    const int threads = std::min(m_threads.maxThreadCount(), articleCount);
    run->threadsLeft = threads;
    m_run = run;
    m_running = true;
    for (int t = 0; t < threads; ++t)
        m_threads.start([this, run] {
            // The window's thread comes first: it must answer the next key at once, and the
            // threads searching take every core there is.
            setpriority(PRIO_PROCESS, id_t(gettid()), SearchNiceness);
            Batch batch;
            QDeadlineTimer handOver(HandOverMs);
            const auto stopped = [&run] { return run->cancelled.load(std::memory_order_relaxed); };
            const auto send = [&] {
                QMetaObject::invokeMethod(
                    this,
                    [this, run, batch = std::move(batch)]() mutable {
                        Take(run, std::move(batch));
                    },
                    Qt::QueuedConnection);
                batch = Batch();
                handOver.setRemainingTime(HandOverMs);
            };
            std::call_once(run->listed, [&] {
                run->present = ArticlesPresent(run->libraryDir, run->articleCount, stopped);
            });
            for (int article; !stopped() && (article = run->next++) < run->articleCount;) {
                // Missing and unreadable articles are counted, not shown one by one.
                if (run->present && !(*run->present)[size_t(article)]) {
                    ++batch.unreadable; // no file of its name
                } else {
                    try {
                        ArticleMatches matches = SearchArticle(
                            ArticleFile(run->libraryDir, article + 1), *run->query, stopped);
                        if (matches.count > 0)
                            batch.found.push_back({article, std::move(matches)});
                    } catch (const std::exception &) {
                        ++batch.unreadable;
                    }
                }
                ++batch.searched;
                if (handOver.hasExpired() || (!batch.found.empty() && article < 64))
                    send();
            }
            batch.last = true;
            send();
        });
}

// Runs in the window's thread: the findings of a search that has since been replaced or
// cancelled are dropped.
void LibrarySearch::Take(const std::shared_ptr<Run> &run, Batch batch)
{
    if (run != m_run)
        return;
    m_searched += batch.searched;
    m_unreadable += batch.unreadable;
    std::vector<int> newArticles;
    for (Found &found : batch.found) {
        m_matches += found.matches.count;
        newArticles.push_back(found.article);
        const auto at = std::lower_bound(
            m_results.begin(), m_results.end(), found.article,
            [](const Found &result, int article) { return result.article < article; });
        m_results.insert(at, std::move(found));
    }
    std::sort(newArticles.begin(), newArticles.end());
    const bool done = batch.last && --run->threadsLeft == 0;
    if (done)
        m_running = false;
    emit progressed(newArticles);
    if (done) {
        m_run.reset();
        emit finished();
    }
}

const LibrarySearch::Found *LibrarySearch::ResultFor(int article) const
{
    const auto at =
        std::lower_bound(m_results.begin(), m_results.end(), article,
                         [](const Found &result, int wanted) { return result.article < wanted; });
    return at != m_results.end() && at->article == article ? &*at : nullptr;
}
