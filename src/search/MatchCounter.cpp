// SPDX-License-Identifier: MIT
#include "MatchCounter.h"

// Resumes each slice where the last count stopped, which lies past the slice's edge when a match
// crosses it; an empty pattern is done at once, uncounted.
void MatchCounter::Start(QStringView text, const FoldedPattern &pattern, qsizetype currentStart)
{
    m_text = text;
    m_pattern = pattern;
    m_currentStart = currentStart;
    m_next = pattern.IsEmpty() ? text.size() : 0;
    m_count = 0;
    m_before = 0;
}

bool MatchCounter::Step(qsizetype units)
{
    const qsizetype sliceEnd = std::min(m_text.size(), m_next + std::max<qsizetype>(units, 1));
    m_next = m_pattern.CountForward(m_text, m_next, sliceEnd, m_currentStart, m_count, m_before);
    return Done();
}
