// SPDX-License-Identifier: MIT
#include "ByteAnchors.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The most bytes a first or last place may hold for the vectorised test.
constexpr size_t VectorBytes = 8;

} // namespace

ByteAnchors::ByteAnchors(const std::vector<QByteArray> &strings)
{
    for (const QByteArray &string : strings) {
        if (string.isEmpty())
            continue;
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const Group &g) { return g.length == string.size(); });
        if (group == m_groups.end()) {
            m_groups.push_back({string.size(), std::vector<std::bitset<256>>(size_t(string.size())), {}, {}});
            group = m_groups.end() - 1;
        }
        for (qsizetype k = 0; k < string.size(); ++k)
            group->places[size_t(k)].set(static_cast<unsigned char>(string[k]));
    }
    for (Group &group : m_groups) {
        const auto bytesOf = [](const std::bitset<256> &place) {
            std::vector<unsigned char> bytes;
            for (int byte = 0; byte < 256; ++byte)
                if (place.test(size_t(byte)))
                    bytes.push_back(static_cast<unsigned char>(byte));
            return bytes;
        };
        group.firstBytes = bytesOf(group.places.front());
        group.lastBytes = bytesOf(group.places.back());
    }
}

qsizetype ByteAnchors::Find(const unsigned char *data, qsizetype from, qsizetype end) const
{
    qsizetype first = -1;
    for (const Group &group : m_groups) {
        const qsizetype found = FindInGroup(group, data, from, first >= 0 ? std::min(end, first + group.length) : end);
        if (found >= 0 && (first < 0 || found < first))
            first = found;
    }
    return first;
}

qsizetype ByteAnchors::FindInGroup(const Group &group, const unsigned char *data, qsizetype from,
                                   qsizetype end)
{
    const qsizetype length = group.length;
    const auto fits = [&](qsizetype at) {
        for (qsizetype k = 0; k < length; ++k)
            if (!group.places[size_t(k)].test(data[at + k]))
                return false;
        return true;
    };
    qsizetype i = from;
#if defined(__SSE2__)
    if (group.firstBytes.size() <= VectorBytes && group.lastBytes.size() <= VectorBytes) {
        __m128i first[VectorBytes];
        __m128i last[VectorBytes];
        for (size_t c = 0; c < VectorBytes; ++c) {
            // Padded with a byte of the set itself, which changes nothing.
            first[c] = _mm_set1_epi8(char(group.firstBytes[std::min(c, group.firstBytes.size() - 1)]));
            last[c] = _mm_set1_epi8(char(group.lastBytes[std::min(c, group.lastBytes.size() - 1)]));
        }
        const size_t firstCount = group.firstBytes.size();
        const size_t lastCount = group.lastBytes.size();
        for (; i + 16 + length - 1 <= end; i += 16) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i tail =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + length - 1));
            __m128i headFits = _mm_cmpeq_epi8(head, first[0]);
            for (size_t c = 1; c < firstCount; ++c)
                headFits = _mm_or_si128(headFits, _mm_cmpeq_epi8(head, first[c]));
            __m128i tailFits = _mm_cmpeq_epi8(tail, last[0]);
            for (size_t c = 1; c < lastCount; ++c)
                tailFits = _mm_or_si128(tailFits, _mm_cmpeq_epi8(tail, last[c]));
            for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(headFits, tailFits)));
                 mask != 0; mask &= mask - 1) {
                const qsizetype at = i + std::countr_zero(mask);
                if (fits(at))
                    return at;
            }
        }
    }
#endif
    for (; i + length <= end; ++i)
        if (fits(i))
            return i;
    return -1;
}
