// SPDX-License-Identifier: MIT
#include "CodePageCharacters.h"

#include "CodePagePairs.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const CodePageCharacters *CodePageCharacters::For(int codePage)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePageCharacters>> made;
    const std::lock_guard lock(mutex);
    auto [known, added] = made.try_emplace(codePage);
    if (added) {
        if (const CodePagePairs *pairs = CodePagePairs::For(codePage)) {
            known->second.reset(new CodePageCharacters(*pairs));
            if (!known->second->m_leadsPair)
                known->second.reset();
        }
    }
    return known->second.get();
}

CodePageCharacters::CodePageCharacters(const CodePagePairs &pairs) : m_pairs(256)
{
    if (!pairs.HasPairs())
        return;
    for (int lead = 0; lead < 256; ++lead)
        for (int trail = 0; trail < 256; ++trail) {
            // One character, or an ill-formed pair taken whole, unless the pair decodes as
            // its two bytes do apart.
            const QStringView pair = pairs.Pair(uchar(lead), uchar(trail));
            const QStringView first = pairs.Alone(uchar(lead));
            if (!pair.startsWith(first) || pair.sliced(first.size()) != pairs.Alone(uchar(trail))) {
                m_leads[size_t(lead)] = true;
                m_pairs[size_t(lead)].set(size_t(trail));
            }
        }
    for (int lead = 0; lead < 256; ++lead)
        for (int trail = 0; trail < 256; ++trail)
            if (m_leads.at(size_t(lead)) && m_leads.at(size_t(trail)) && !m_pairs[size_t(lead)].test(size_t(trail)))
                m_leadsPair = false;
    const auto first = std::find(m_leads.begin(), m_leads.end(), true);
    const auto last = std::find(first, m_leads.end(), false);
    if (first != m_leads.end() && std::find(last, m_leads.end(), true) == m_leads.end()) {
        m_leadsFrom = int(first - m_leads.begin());
        m_leadsTo = int(last - m_leads.begin()) - 1;
    }
}

qsizetype CodePageCharacters::RunOfLeads(const unsigned char *data, qsizetype from, qsizetype at) const
{
    qsizetype start = at;
#if defined(__SSE2__)
    if (m_leadsFrom >= 0) {
        // A byte is in the range when, less its start, it is at most the range's width.
        const __m128i low = _mm_set1_epi8(char(m_leadsFrom));
        const __m128i width = _mm_set1_epi8(char(m_leadsTo - m_leadsFrom));
        while (start - 16 >= from) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + start - 16));
            const __m128i above = _mm_sub_epi8(bytes, low);
            const __m128i in = _mm_cmpeq_epi8(_mm_max_epu8(above, width), width);
            const unsigned outside = ~unsigned(_mm_movemask_epi8(in)) & 0xFFFF;
            if (outside != 0)
                return start - 16 + (32 - std::countl_zero(outside));
            start -= 16;
        }
    }
#endif
    while (start > from && m_leads[data[start - 1]])
        --start;
    return start;
}

bool CodePageCharacters::Begins(const unsigned char *data, qsizetype &known, qsizetype at) const
{
    // A byte no character of two bytes begins with ends a character wherever it stands: from
    // the last such byte before at, if after known, the run of bytes that begin characters of
    // two holds such characters only.
    const qsizetype runStart = RunOfLeads(data, known, at);
    // An odd run's last byte begins a character of two with the byte at at, if they pair.
    const bool begins = (at - runStart) % 2 == 0 || !m_pairs[data[at - 1]].test(data[at]);
    known = begins ? at : at + 1;
    return begins;
}
