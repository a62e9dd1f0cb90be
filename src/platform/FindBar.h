// SPDX-License-Identifier: MIT
#pragma once

#include "FoldedSearch.h"
#include "MatchCounter.h"
#include "StepwiseSearch.h"

#include <QAccessible>
#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QFrame>
#include <QPointer>
#include <chrono>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class TextView;

// The bar that finds text in a view. It lies along the view's bottom edge, over its last
// rows, so opening it changes neither the view's size nor the window's layout. Typing
// searches from the caret as the user types; the match is selected, the other matches on
// screen are marked, and the bar tells which match of how many it is.
//
// The bar can also search more than the view's text: in the wider scope it says so, marks
// the matches on screen but selects nothing as the user types, and leaves the searching and
// what the bar says to whoever offers that scope (wideSearchChanged, wideStep, SetStatus).
class FindBar : public QFrame
{
    Q_OBJECT

public:
    enum class Scope { View, Wide };

    explicit FindBar(TextView *view);
    ~FindBar() override;

    // Shows the bar with the focus in its field, which starts with the view's selection
    // when that is one line, else with the last search. The field keeps its text from one
    // scope to the other.
    void Open(Scope scope = Scope::View);
    Scope CurrentScope() const { return m_scope; }
    // The wider scope's name, which the bar shows while in it ("" offers no wider scope).
    void SetWideScopeName(const QString &name);
    // Hides the bar; the focus goes straight back to where the bar was opened from (the view,
    // or the titles), the match still selected.
    void Close();
    // The match after the selection, or before it; from the end the search wraps round.
    // They work with the last search while the bar is closed as well.
    void FindNext();
    void FindPrevious();
    // The view has a new text: the bar, if open, searches it from its start.
    void SearchFromStart();

    QLineEdit *Field() const { return m_field; }
    // What the bar says of the search: which match of how many, none, or a wrap.
    QString Status() const;
    // What the bar says in the wider scope, told by whoever searches it; a settled status
    // (not one that only says the search goes on) is read out by a screen reader.
    void SetStatus(const QString &status, bool settled = true);
    // Tells a screen reader the article a step of the wider scope went into, before the
    // match it selects there is read.
    void AnnounceArticle(const QString &title);
    // A panel of the wider scope (its results, say), which the bar places above itself,
    // across the view, while it is shown in that scope.
    void SetPanel(QWidget *panel);
    void ShowPanel(bool shown);
    // How long a search or a count goes on at a time, a slice of units after another, so that
    // a long text never holds up the next key press by much (a key press gives the search and
    // the count one stint between them); replaceable so that tests need not depend on speed.
    void SetStint(std::chrono::nanoseconds stint) { m_stint = stint; }
    // The search text as the view's search finds it.
    const FoldedPattern &Pattern() const { return m_pattern; }

signals:
    // In the wider scope: the search text changed, or the next or previous match is asked
    // for (Enter, F3 and their Shift forms).
    void wideSearchChanged(const QString &text);
    void wideStep(bool forwards);
    // The bar closed or changed scope.
    void scopeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void Place();
    void SearchAsTyped(const QString &text);
    void StartSearch(qsizetype from, bool forwards, bool typed);
    void FinishSearch();
    QDeadlineTimer NewStint() const;
    void ShowFound(const QDeadlineTimer &stint);
    void StartCounting(const QDeadlineTimer &stint);
    void ShowStatus();
    void SetScope(Scope scope);
    void SwitchScope(Scope scope);
    void LayOut();
    void ShowFittingStatus();
    // Light red while nothing is found.
    void ColourField();
    void Announce(const QString &status, bool settled);
    void AnnounceText(const QString &text);
    void MarkOtherMatches(qsizetype from, qsizetype to,
                          std::vector<std::pair<qsizetype, qsizetype>> &ranges) const;

    TextView *m_view;
    QWidget *m_viewport;
    QLineEdit *m_field;
    QGridLayout *m_grid;
    QHBoxLayout *m_wideRow;
    QLabel *m_scopeLabel;
    QPointer<QWidget> m_panel;
    QLabel *m_status;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;

    std::chrono::nanoseconds m_stint = std::chrono::milliseconds(1);
    Scope m_scope = Scope::View;
    QPointer<QWidget> m_openedFrom;
    // What a screen reader reads a new status from (see Announce), made when first needed,
    // and the status last told. A bar being opened tells nothing: the reader reads the status
    // with the field, as its description, when the field gets the focus.
    QAccessible::Id m_announcement = 0;
    QString m_announced;
    bool m_opening = false;

    FoldedPattern m_pattern;
    // Where the text typed so far is searched from: where the typing began, so that each text
    // typed selects its first match from there, whatever the shorter ones matched.
    qsizetype m_typingOrigin = 0;
    bool m_selecting = false; // while the bar itself selects a match
    bool m_typedSearch = false; // whether the search under way is of typed text
    bool m_notFound = false;
    QString m_wrapNote;
    QString m_statusText; // what the bar says; the label may show a part
    // Searching and counting go on a slice at a time between key presses.
    StepwiseSearch m_search;
    QBasicTimer m_searching;
    MatchCounter m_counter;
    QBasicTimer m_counting;
};
