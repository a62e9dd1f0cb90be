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

class QLabel;
class QLineEdit;
class QToolButton;
class TextView;

// The bar that finds text in a view. It lies along the view's bottom edge, over its last
// rows, so opening it changes neither the view's size nor the window's layout. Typing
// searches from the caret as the user types; the match is selected, the other matches on
// screen are marked, and the bar tells which match of how many it is.
class FindBar : public QFrame
{
    Q_OBJECT

public:
    explicit FindBar(TextView *view);
    ~FindBar() override;

    // Shows the bar with the focus in its field, which starts with the view's selection
    // when that is one line, else with the last search.
    void Open();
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void Place();
    void SearchAsTyped(const QString &text);
    void StartSearch(qsizetype from, bool forwards, bool typed);
    void FinishSearch();
    void ShowFound(const QDeadlineTimer &stint);
    void StartCounting(const QDeadlineTimer &stint);
    void ShowStatus();
    void SetStatus(const QString &status);
    void ShowFittingStatus();
    void Announce(const QString &status);
    void MarkOtherMatches(qsizetype from, qsizetype to,
                          std::vector<std::pair<qsizetype, qsizetype>> &ranges) const;

    TextView *m_view;
    QWidget *m_viewport;
    QLineEdit *m_field;
    QLabel *m_status;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;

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
