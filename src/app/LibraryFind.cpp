// SPDX-License-Identifier: MIT
#include "LibraryFind.h"

#include "FindBar.h"
#include "LibraryResults.h"
#include "TListBox.h"
#include "TMemo.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr qint64 RunningStatusMs = 200;

} // namespace

LibraryFind::LibraryFind(const Window &window, QObject *parent)
    : QObject(parent), m_window(window), m_bar(window.memo->Finder()),
      m_results(new LibraryResults(m_search, window.titles->Items(), window.memo))
{
    m_bar->SetWideScopeName(QStringLiteral("在所有文章中查找"));
    m_bar->SetPanel(m_results);
    connect(m_bar, &FindBar::wideSearchChanged, this, &LibraryFind::Start);
    connect(m_bar, &FindBar::wideStep, this, &LibraryFind::Step);
    connect(m_bar, &FindBar::scopeChanged, this, [this] {
        if (m_bar->isHidden() || m_bar->CurrentScope() != FindBar::Scope::Wide)
            m_search.Cancel();
    });
    connect(&m_search, &LibrarySearch::progressed, this, &LibraryFind::Progressed);
    connect(&m_search, &LibrarySearch::finished, this, &LibraryFind::ShowStatus);
    connect(m_results, &LibraryResults::opened, this,
            [this](int article) { OpenMatch(article, true); });
    connect(m_results, &LibraryResults::leftByEscape, this,
            [this] { m_bar->Field()->setFocus(Qt::OtherFocusReason); });
    // Down in the field walks into the results.
    m_field = m_bar->Field();
    m_field->installEventFilter(this);
}

void LibraryFind::Open()
{
    m_bar->Open(FindBar::Scope::Wide);
}

bool LibraryFind::eventFilter(QObject *watched, QEvent *event)
{
    // Only pointers are compared before the event is known: the filter also sees the events
    // the field is sent while the bar around it is being destroyed.
    if (watched == m_field && event->type() == QEvent::KeyPress
        && m_bar->CurrentScope() == FindBar::Scope::Wide
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
        && m_results->Model().rowCount() > 0) {
        m_results->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LibraryFind::Start(const QString &text)
{
    m_results->Model().Clear();
    m_bar->ShowPanel(false);
    m_search.Start(m_window.libraryDir, m_window.titles->Items().Count(), text);
    ShowStatus();
}

void LibraryFind::Progressed(const std::vector<int> &newArticles)
{
    if (!newArticles.empty()) {
        m_results->Model().Add(newArticles);
        m_bar->ShowPanel(true);
    }
    // While the search runs, the count the bar shows changes a few times a second, not at
    // every batch: each change lays the bar out again and tells a screen reader of it.
    if (m_statusShown.isValid() && !m_statusShown.hasExpired(RunningStatusMs) && m_search.Running())
        return;
    ShowStatus();
}

void LibraryFind::ShowStatus()
{
    if (m_bar->CurrentScope() != FindBar::Scope::Wide)
        return;
    QString status;
    if (!m_search.Pattern().IsEmpty()) {
        const qsizetype articles = qsizetype(m_search.Results().size());
        if (articles == 0)
            status = m_search.Running() ? QStringLiteral("正在查找…") : QStringLiteral("找不到");
        else
            status = QStringLiteral("%1 篇文章，共 %2 处").arg(articles).arg(m_search.Matches());
        if (m_search.Unreadable() > 0)
            status += QStringLiteral("，%1 篇无法读取").arg(m_search.Unreadable());
        if (m_search.Running() && articles > 0)
            status += u'…';
    }
    m_bar->SetStatus(status, !m_search.Running());
    m_statusShown.start();
}

// On through the open article from the selection; past its last match (or its first, going
// back), the next article found in the catalogue's order, round from the end.
void LibraryFind::Step(bool forwards)
{
    const FoldedPattern &pattern = m_bar->Pattern();
    TMemo *memo = m_window.memo;
    const int shown = m_window.shownArticle();
    if (shown >= 0) {
        const QString &text = memo->PlainText();
        const TextMatch match = forwards
                                    ? pattern.FindForward(text, memo->SelectionEnd(), text.size())
                                    : pattern.FindBackward(text, 0, memo->SelectionStart());
        if (match.Found()) {
            memo->SetSelection(match.start, match.end);
            return;
        }
    }
    const std::vector<LibrarySearch::Found> &results = m_search.Results();
    if (results.empty())
        return;
    const auto after = std::upper_bound(
        results.begin(), results.end(), shown,
        [](int article, const LibrarySearch::Found &found) { return article < found.article; });
    const auto before = std::lower_bound(
        results.begin(), results.end(), shown,
        [](const LibrarySearch::Found &found, int article) { return found.article < article; });
    const int article =
        forwards
            ? (after != results.end() ? after->article : results.front().article)
            : (before != results.begin() ? std::prev(before)->article : results.back().article);
    OpenMatch(article, forwards);
}

// Opens the article as a click on its title does, and selects its first match, or its last.
void LibraryFind::OpenMatch(int article, bool first)
{
    const int shownBefore = m_window.shownArticle();
    m_window.openArticle(article);
    if (m_window.shownArticle() != article)
        return; // it could not be read: the error was shown
    if (article != shownBefore) {
        const TListBoxItems &titles = m_window.titles->Items();
        m_bar->AnnounceArticle(
            titles.data(titles.index(article), Qt::AccessibleTextRole).toString());
    }
    TMemo *memo = m_window.memo;
    const QString &text = memo->PlainText();
    const FoldedPattern &pattern = m_bar->Pattern();
    const TextMatch match = first ? pattern.FindForward(text, 0, text.size())
                                  : pattern.FindBackward(text, 0, text.size());
    if (match.Found())
        memo->SetSelection(match.start, match.end);
    // The row of the article opened is the list's current one, where walking the list goes on.
    if (const int row = m_results->Model().RowOf(article); row >= 0)
        m_results->SetRow(row);
}
