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

ByteAnchors::ByteAnchors(const std::vector<QByteArray> &strings, bool wholeMatches)
    : m_wholeMatches(wholeMatches)
{
    for (const QByteArray &string : strings) {
        if (string.isEmpty())
            continue;
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const Group &g) { return g.length == string.size(); });
        if (group == m_groups.end()) {
            m_groups.push_back({string.size(), std::vector<std::bitset<256>>(size_t(string.size())), {}, {}, {}});
            group = m_groups.end() - 1;
        }
        group->strings.push_back(string);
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
        std::sort(group.strings.begin(), group.strings.end());
        group.strings.erase(std::unique(group.strings.begin(), group.strings.end()),
                            group.strings.end());
        double ways = 1;
        for (const std::bitset<256> &place : group.places)
            ways *= double(place.count());
        group.placesSuffice = ways == double(group.strings.size());
    }
}

ByteAnchors::Found ByteAnchors::Find(const unsigned char *data, qsizetype from, qsizetype end) const
{
    Found first;
    for (const Group &group : m_groups) {
        const qsizetype groupEnd = first.at >= 0 ? std::min(end, first.at + group.length) : end;
        ForEachInGroup(group, data, from, groupEnd, [&](qsizetype at) {
            if (first.at < 0 || at < first.at)
                first = {at, group.length};
            return qsizetype(-1);
        });
    }
    return first;
}

qsizetype ByteAnchors::Count(const unsigned char *data, qsizetype from, qsizetype end) const
{
    qsizetype count = 0;
    if (m_groups.size() == 1) {
        const qsizetype length = m_groups.front().length;
        ForEachInGroup(m_groups.front(), data, from, end, [&](qsizetype at) {
            ++count;
            return at + length;
        });
        return count;
    }
    for (Found hit = Find(data, from, end); hit.at >= 0; hit = Find(data, hit.at + hit.length, end))
        ++count;
    return count;
}

template <class OnFound>
bool ByteAnchors::ForEachInGroup(const Group &group, const unsigned char *data, qsizetype from,
                                 qsizetype end, OnFound found)
{
    const qsizetype length = group.length;
    const auto fits = [&](qsizetype at) {
        for (qsizetype k = 0; k < length; ++k)
            if (!group.places[size_t(k)].test(data[at + k]))
                return false;
        if (group.placesSuffice)
            return true;
        const QByteArrayView here(reinterpret_cast<const char *>(data + at), length);
        return std::any_of(group.strings.begin(), group.strings.end(),
                           [&](const QByteArray &string) { return string == here; });
    };
    // The next place wanted: places before it are passed over.
    qsizetype next = from;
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
                if (at >= next && fits(at) && (next = found(at)) < 0)
                    return true;
            }
        }
    }
#endif
    for (i = std::max(i, next); i + length <= end; ++i)
        if (i >= next && fits(i) && (next = found(i)) < 0)
            return true;
    return false;
}
