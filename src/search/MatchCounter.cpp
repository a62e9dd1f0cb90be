// SPDX-License-Identifier: MIT
#include "MatchCounter.h"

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
    while (m_next < sliceEnd) {
        const TextMatch match = m_pattern.FindForward(m_text, m_next, sliceEnd);
        if (!match.Found()) {
            m_next = sliceEnd;
            break;
        }
        ++m_count;
        if (match.start < m_currentStart)
            ++m_before;
        m_next = match.end;
    }
    return Done();
}
