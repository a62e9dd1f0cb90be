// SPDX-License-Identifier: MIT
#include "ByteAnchors.h"

#include <algorithm>
#include <bit>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The most bytes a first or last place may hold for the vectorised test.
constexpr size_t VectorBytes = 8;

// How common a byte is in text, roughly: letters and spaces, and the bytes most Chinese
// characters begin with in UTF-8, most; the bytes of other characters beyond ASCII, which
// spread over many values, less; control bytes least.
int Commonness(unsigned char byte)
{
    if (byte == ' ' || (byte >= 'a' && byte <= 'z'))
        return 8;
    // The lead bytes score above letters, so for such a character the tested places tend to fall
    // on its later bytes, which score 2 or, within this same range, 10.
    if (byte >= 0xE4 && byte <= 0xE9)
        return 10;
    if (byte >= 0x20 && byte < 0x7F)
        return 4;
    if (byte == '\n' || byte == '\r')
        return 3;
    return byte >= 0x80 ? 2 : 1;
}

#if defined(__x86_64__)
// The two places of a group tested first, and the bytes each may hold.
struct TestedBytes
{
    // Offsets from the start of a candidate place, both the same when the strings are one byte
    // long. Only the first count[t] entries of bytes[t] are filled.
    qsizetype at[2];
    unsigned char bytes[2][VectorBytes];
    size_t count[2];
};

// Each calls candidate(place) for each place in [from, last) whose two tested places fit,
// in order, a vector of places at a time, while it returns true; returns where the vectors
// ended (places from there on are left), or -1 if candidate returned false. A place's bytes
// are read up to its last tested place.
template <class Candidate>
qsizetype ScanSse2(const unsigned char *data, qsizetype from, qsizetype last, const TestedBytes &tested,
                   Candidate candidate)
{
    __m128i wanted[2][VectorBytes];
    for (size_t t = 0; t < 2; ++t)
        for (size_t c = 0; c < tested.count[t]; ++c)
            wanted[t][c] = _mm_set1_epi8(char(tested.bytes[t][c]));
    qsizetype i = from;
    // With last = end - length + 1, the furthest byte loaded is at i + 15 + length - 1, which is
    // at most end - 1, so no load passes the end of the data.
    for (; i + 16 <= last; i += 16) {
        __m128i fit[2];
        for (size_t t = 0; t < 2; ++t) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + tested.at[t]));
            // The first byte is compared without a check because a place of a group holds at least
            // one byte.
            fit[t] = _mm_cmpeq_epi8(here, wanted[t][0]);
            for (size_t c = 1; c < tested.count[t]; ++c)
                fit[t] = _mm_or_si128(fit[t], _mm_cmpeq_epi8(here, wanted[t][c]));
        }
        // Bit n stands for place i + n, and bits &= bits - 1 clears the lowest one set, so places
        // come in ascending order: bits 0110 give i + 1, then i + 2.
        for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(fit[0], fit[1]))); bits != 0;
             bits &= bits - 1)
            if (!candidate(i + std::countr_zero(bits)))
                return -1;
    }
    return i;
}

// The target attribute allows AVX2 instructions in this function alone, so it may be called only
// once the processor is known to have them.
template <class Candidate>
[[gnu::target("avx2")]] qsizetype ScanAvx2(const unsigned char *data, qsizetype from, qsizetype last,
                                            const TestedBytes &tested, Candidate candidate)
{
    __m256i wanted[2][VectorBytes];
    for (size_t t = 0; t < 2; ++t)
        for (size_t c = 0; c < tested.count[t]; ++c)
            wanted[t][c] = _mm256_set1_epi8(char(tested.bytes[t][c]));
    qsizetype i = from;
    for (; i + 32 <= last; i += 32) {
        __m256i fit[2];
        for (size_t t = 0; t < 2; ++t) {
            const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i + tested.at[t]));
            fit[t] = _mm256_cmpeq_epi8(here, wanted[t][0]);
            for (size_t c = 1; c < tested.count[t]; ++c)
                fit[t] = _mm256_or_si256(fit[t], _mm256_cmpeq_epi8(here, wanted[t][c]));
        }
        for (unsigned bits = unsigned(_mm256_movemask_epi8(_mm256_and_si256(fit[0], fit[1]))); bits != 0;
             bits &= bits - 1)
            if (!candidate(i + std::countr_zero(bits)))
                return -1;
    }
    return i;
}
#endif

} // namespace

ByteAnchors::ByteAnchors(const std::vector<QByteArray> &strings, bool wholeMatches)
    : m_wholeMatches(wholeMatches)
{
    for (const QByteArray &string : strings) {
        // An empty string has no place to test, and a group of length 0 could not be scanned.
        if (string.isEmpty())
            continue;
        // One group for each length, so that the places of its strings line up.
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const Group &g) { return g.length == string.size(); });
        if (group == m_groups.end()) {
            m_groups.push_back({string.size(), std::vector<std::bitset<256>>(size_t(string.size())), {}, {}, {}});
            // push_back may have moved the groups, so the iterator is taken afresh.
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
        // The two places of fewest and rarest bytes, in order; of places as rare, those far
        // apart, whose bytes depend less on each other (as a UTF-8 character's do).
        std::vector<int> costs;
        for (qsizetype k = 0; k < group.length; ++k) {
            const std::vector<unsigned char> bytes = bytesOf(group.places[size_t(k)]);
            // The sum of 256 bytes at 10 each stays far below 1 << 20, so a place with too many
            // bytes for the vectors is chosen only when there are not two others.
            int cost = bytes.size() > VectorBytes ? 1 << 20 : 0;
            for (const unsigned char byte : bytes)
                cost += Commonness(byte);
            costs.push_back(cost);
        }
        const qsizetype rarest = std::min_element(costs.begin(), costs.end()) - costs.begin();
        // second == rarest means none is chosen yet, and it stays so for strings of one byte. With
        // costs 8, 8, 8 the rarest is place 0; place 1 is taken, then place 2 replaces it as
        // further away.
        qsizetype second = rarest;
        for (qsizetype k = 0; k < group.length; ++k)
            if (k != rarest
                && (second == rarest || costs[size_t(k)] < costs[size_t(second)]
                    || (costs[size_t(k)] == costs[size_t(second)]
                        && std::abs(k - rarest) > std::abs(second - rarest))))
                second = k;
        group.tested = {std::min(rarest, second), std::max(rarest, second)};
        for (size_t t = 0; t < 2; ++t)
            group.testedBytes[t] = bytesOf(group.places[size_t(group.tested[t])]);
        std::sort(group.strings.begin(), group.strings.end());
        // Duplicates would make the count of strings below differ from the count of ways.
        group.strings.erase(std::unique(group.strings.begin(), group.strings.end()),
                            group.strings.end());
        // A double, as the product over many places could overflow an integer.
        double ways = 1;
        for (const std::bitset<256> &place : group.places)
            ways *= double(place.count());
        // Every string is one of the ways, so equal counts mean the places admit nothing else.
        // "ab" and "cd" give 2 * 2 = 4 ways for 2 strings, "ad" among them, so the strings must
        // still be compared; "ab", "aB", "Ab" and "AB" give 4 for 4.
        group.placesSuffice = ways == double(group.strings.size());
    }
}

ByteAnchors::Found ByteAnchors::Find(const unsigned char *data, qsizetype from, qsizetype end) const
{
    Found first;
    for (const Group &group : m_groups) {
        // Later groups need only look for a hit no later than the one in hand: with a hit at 10
        // and length 3 the end becomes 13, and 10 is the last start that fits.
        const qsizetype groupEnd = first.at >= 0 ? std::min(end, first.at + group.length) : end;
        ForEachInGroup(group, data, from, groupEnd, [&](qsizetype at) {
            if (first.at < 0 || at < first.at)
                first = {at, group.length};
            // A negative result ends the scan, as the group's first hit is its earliest.
            return qsizetype(-1);
        });
    }
    return first;
}

qsizetype ByteAnchors::Count(const unsigned char *data, qsizetype from, qsizetype end,
                             const std::function<bool(qsizetype at)> &counts) const
{
    qsizetype count = 0;
    // A single group is counted in one pass, without starting a new search after each hit.
    if (m_groups.size() == 1) {
        const qsizetype length = m_groups.front().length;
        ForEachInGroup(m_groups.front(), data, from, end, [&](qsizetype at) {
            if (counts && !counts(at))
                return at + 1;
            ++count;
            return at + length;
        });
        return count;
    }
    // With several lengths the earliest hit can come from a different group each time, so each
    // step asks them all again.
    for (Found hit = Find(data, from, end); hit.at >= 0;) {
        if (counts && !counts(hit.at)) {
            hit = Find(data, hit.at + 1, end);
            continue;
        }
        ++count;
        hit = Find(data, hit.at + hit.length, end);
    }
    return count;
}

// found is given each fitting place and returns the next place wanted, or a negative number to
// stop. The result is true if it stopped the scan, false if the scan ran to the end.
template <class OnFound>
bool ByteAnchors::ForEachInGroup(const Group &group, const unsigned char *data, qsizetype from,
                                 qsizetype end, OnFound found)
{
    const qsizetype length = group.length;
    // Reads length bytes from at, so the caller keeps at + length within end.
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
#if defined(__x86_64__)
    // TestedBytes has room for VectorBytes at each place; a group with more goes to the plain loop
    // below from the start.
    if (group.testedBytes[0].size() <= VectorBytes && group.testedBytes[1].size() <= VectorBytes) {
        TestedBytes tested;
        for (size_t t = 0; t < 2; ++t) {
            tested.at[t] = group.tested[t];
            tested.count[t] = group.testedBytes[t].size();
            std::copy(group.testedBytes[t].begin(), group.testedBytes[t].end(), tested.bytes[t]);
        }
        const auto candidate = [&](qsizetype at) {
            // Returns false only when found asked to stop. The order matters: a place before next
            // must not reach found, or overlapping matches would be counted.
            return at < next || !fits(at) || (next = found(at)) >= 0;
        };
#if defined(WRENNET_SCAN_SSE2_ONLY)
        constexpr bool avx2 = false;
#else
        static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
        // The limit is one past the last start where a whole string fits. When the data is shorter
        // than that, no vector runs and i stays at from.
        i = avx2 ? ScanAvx2(data, i, end - length + 1, tested, candidate)
                 : ScanSse2(data, i, end - length + 1, tested, candidate);
        if (i < 0)
            return true;
    }
#endif
    // Takes the places the vectors left, fewer than 32 with AVX2 or 16 with SSE2. The start is the
    // later of i and next, since a match found near the end of the last vector may reach beyond
    // it.
    for (i = std::max(i, next); i + length <= end; ++i)
        if (i >= next && fits(i) && (next = found(i)) < 0)
            return true;
    return false;
}
