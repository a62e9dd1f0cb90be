// SPDX-License-Identifier: MIT
#include "StepwiseSearch.h"

// Searches one side of the starting position and then the other, shrinking the window [m_low,
// m_high) by a slice at a time until a match turns up or both sides are spent. An empty pattern is
// done at once, with nothing found.
void StepwiseSearch::Start(QStringView text, const FoldedPattern &pattern, qsizetype from,
                           bool forwards)
{
    m_text = text;
    m_pattern = pattern;
    m_forwards = forwards;
    m_from = std::clamp<qsizetype>(from, 0, text.size());
    m_low = forwards ? m_from : 0;
    m_high = forwards ? text.size() : m_from;
    m_result = {};
    m_done = pattern.IsEmpty();
}

bool StepwiseSearch::Step(qsizetype units)
{
    units = std::max<qsizetype>(units, 1);
    while (!m_done && units > 0) {
        if (m_low >= m_high) {
            // This part searched in vain: the rest of the text, round the end, if not yet.
            if (m_result.wrapped) {
                m_done = true;
                break;
            }
            m_result.wrapped = true;
            // Forwards from 8 in 20 units, [8, 20) came first and [0, 8) is left.
            m_low = m_forwards ? 0 : m_from;
            m_high = m_forwards ? m_from : m_text.size();
            continue;
        }
        const qsizetype slice = std::min(units, m_high - m_low);
        units -= slice;
        if (m_forwards) {
            m_result.match = m_pattern.FindForward(m_text, m_low, m_low + slice);
            m_low += slice;
        } else {
            m_result.match = m_pattern.FindBackward(m_text, m_high - slice, m_high);
            m_high -= slice;
        }
        m_done = m_result.match.Found();
    }
    // A failed search went round the end too, but the flag speaks only of a match.
    if (m_done && !m_result.match.Found())
        m_result.wrapped = false;
    return m_done;
}
