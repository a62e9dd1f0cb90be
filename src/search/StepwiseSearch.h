// SPDX-License-Identifier: MIT
#pragma once

#include "FoldedSearch.h"

struct WrappedSearch
{
    TextMatch match;
    // Whether the match was found only round the end of the text.
    bool wrapped = false;
};

// A search for the next or the previous match, wrapping at either end, made a slice of the
// text at a time, so that a search through a long text never holds up the next key press.
// The text must stay as it is until the search is done or started again.
class StepwiseSearch
{
public:
    // The first match starting at or after from, else the first from the text's start; or,
    // backwards, the last starting before from, else the last in the text.
    void Start(QStringView text, const FoldedPattern &pattern, qsizetype from, bool forwards);
    // Searches on through about units more units of text; tells whether the search is done.
    bool Step(qsizetype units);
    void Finish() { Step(m_text.size() * 2 + 1); }
    bool Done() const { return m_done; }
    bool Forwards() const { return m_forwards; }
    const WrappedSearch &Result() const { return m_result; }

private:
    QStringView m_text;
    FoldedPattern m_pattern;
    bool m_forwards = true;
    qsizetype m_from = 0;
    // The part left to search: [m_low, m_high), taken from its start forwards or from its
    // end backwards.
    qsizetype m_low = 0;
    qsizetype m_high = 0;
    bool m_done = true;
    WrappedSearch m_result;
};
