// SPDX-License-Identifier: MIT
#pragma once

#include "FoldedSearch.h"

// Counts the matches of a search through a text a slice at a time, so that a long text can
// be counted between key presses. Matches are counted from the text's start, each after the
// end of the one before, and the current match's number among them is found on the way.
// The text must stay as it is until the count is done or started again.
class MatchCounter
{
public:
    void Start(QStringView text, const FoldedPattern &pattern, qsizetype currentStart);
    // Counts on through about units more units of text; tells whether the count is done.
    bool Step(qsizetype units);
    bool Done() const { return m_next >= m_text.size(); }

    qsizetype Count() const { return m_count; }
    // The current match's number, from one: the matches that start before it, plus one.
    qsizetype Ordinal() const { return m_before + 1; }

private:
    QStringView m_text;
    FoldedPattern m_pattern;
    qsizetype m_currentStart = 0;
    qsizetype m_next = 0;
    qsizetype m_count = 0;
    qsizetype m_before = 0;
};
