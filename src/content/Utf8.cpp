// SPDX-License-Identifier: MIT
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WRENNET_UTF8_VECTOR 1
#endif

namespace {

// One character, or one maximal ill-formed subsequence as one U+FFFD, from p; returns where
// the next one starts.
inline const uint8_t *DecodeOne(const uint8_t *p, const uint8_t *end, char16_t *&o)
{
    const uint8_t lead = *p;
    if (lead < 0x80) {
        *o++ = lead;
        return p + 1;
    }
    // The well-formed sequences (Table 3-7): how many bytes follow, and the range the
    // first of them must fall in; the others are always 80..BF.
    int follow;
    uint8_t low = 0x80, high = 0xBF;
    char32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        *o++ = u'\xFFFD';
        return p + 1;
    }
    ++p;
    int got = 0;
    while (got < follow && p != end && *p >= low && *p <= high) {
        code = (code << 6) | (*p & 0x3F);
        low = 0x80;
        high = 0xBF;
        ++p;
        ++got;
    }
    if (got < follow) {
        // The maximal subpart read so far is one replacement; the byte that broke it
        // starts afresh.
        *o++ = u'\xFFFD';
        return p;
    }
    if (code < 0x10000) {
        *o++ = char16_t(code);
    } else {
        *o++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
        *o++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    return p;
}

char16_t *DecodeScalar(const uint8_t *p, const uint8_t *const end, char16_t *o)
{
    while (p != end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            uint64_t block;
            std::memcpy(&block, p, 8);
            if (block & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                o[i] = p[i];
            o += 8;
            p += 8;
        }
        if (p != end)
            p = DecodeOne(p, end, o);
    }
    return o;
}

#if defined(WRENNET_UTF8_VECTOR)

// How the sixteen bytes from the start of a character are turned into units by two shuffles,
// chosen by which of the first twelve end a character (bit i: byte i + 1 starts one). Up to
// six characters of one to three bytes are taken, one to a 16-bit lane; twelve bits keep
// the table small enough to stay in the cache, where it matters.
struct BlockPlan
{
    uint8_t consumed = 0; // bytes of whole characters of one to three bytes; 0: none
    uint8_t characters = 0; // units they give
};

struct BlockPlans
{
    std::array<BlockPlan, 4096> plan;
    // For each 16-bit lane: the character's last byte low, the byte before it high.
    alignas(16) uint8_t tail[4096][16];
    // The lead byte of a three-byte character, high in its lane; zero for the others.
    alignas(16) uint8_t lead[4096][16];
};

constexpr uint8_t Zero = 0x80; // a shuffle index that gives 0

constexpr BlockPlans MakeBlockPlans()
{
    BlockPlans plans{};
    for (unsigned ends = 0; ends < 4096; ++ends) {
        for (int i = 0; i < 16; ++i) {
            plans.tail[ends][i] = Zero;
            plans.lead[ends][i] = Zero;
        }
        int start = 0, characters = 0;
        for (int i = 0; i < 12 && characters < 6; ++i) {
            if (!(ends >> i & 1))
                continue;
            const int length = i - start + 1;
            if (length > 3)
                break; // four-byte characters, or a run of continuation bytes, go the slow way
            plans.tail[ends][2 * characters] = uint8_t(i);
            if (length >= 2)
                plans.tail[ends][2 * characters + 1] = uint8_t(i - 1);
            if (length == 3)
                plans.lead[ends][2 * characters + 1] = uint8_t(i - 2);
            ++characters;
            start = i + 1;
        }
        plans.plan[ends] = {uint8_t(start), uint8_t(characters)};
    }
    return plans;
}

constexpr BlockPlans Plans = MakeBlockPlans();

// Sixteen flags a byte each, by the high or the low four bits of a byte, for the pairs of a
// lead byte and the byte after it that the rule of continuation bytes alone lets through:
// an overlong two-byte lead, E0 before 80..9F, ED before A0..BF (surrogates), F0 before
// 80..8F, F4 before 90..BF (past U+10FFFF), and leads F5..FF.
enum PairError : uint8_t {
    OverlongTwo = 1,
    OverlongThree = 2,
    Surrogate = 4,
    OverlongFour = 8,
    TooLarge = 16,
    NeverLead = 32,
};
alignas(16) constexpr uint8_t LeadHigh[16] = {0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              OverlongTwo,
                                              0,
                                              OverlongThree | Surrogate,
                                              OverlongFour | TooLarge | NeverLead};
alignas(16) constexpr uint8_t LeadLow[16] = {OverlongTwo | OverlongThree | OverlongFour,
                                             OverlongTwo,
                                             0,
                                             0,
                                             TooLarge,
                                             NeverLead,
                                             NeverLead,
                                             NeverLead,
                                             NeverLead,
                                             NeverLead,
                                             NeverLead,
                                             NeverLead,
                                             NeverLead,
                                             Surrogate | NeverLead,
                                             NeverLead,
                                             NeverLead};
alignas(16) constexpr uint8_t NextHigh[16] = {0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              OverlongTwo | OverlongThree | OverlongFour
                                                  | NeverLead,
                                              OverlongTwo | OverlongThree | TooLarge | NeverLead,
                                              OverlongTwo | Surrogate | TooLarge | NeverLead,
                                              OverlongTwo | Surrogate | TooLarge | NeverLead,
                                              0,
                                              0,
                                              0,
                                              0};

constexpr int Block = 64;

// Decodes from p while a block and a vector past it are left, and returns where it stopped
// in both. Each block of 64 bytes starts a character, so a block never needs the one before
// it: all of it is checked at once, then the whole characters that end in it are turned
// into units a few at a time, by plans chosen from where characters end. Where the check
// fails, the scalar decoder takes the block, so the replacements are always its own.
__attribute__((target("sse4.1"))) std::pair<const uint8_t *, char16_t *>
DecodeBlocksSse41(const uint8_t *p, const uint8_t *const end, char16_t *o)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i leadHigh = _mm_load_si128(reinterpret_cast<const __m128i *>(LeadHigh));
    const __m128i leadLow = _mm_load_si128(reinterpret_cast<const __m128i *>(LeadLow));
    const __m128i nextHigh = _mm_load_si128(reinterpret_cast<const __m128i *>(NextHigh));
    const __m128i threesTail =
        _mm_setr_epi8(2, 1, 5, 4, 8, 7, 11, 10, 14, 13, Zero, Zero, Zero, Zero, Zero, Zero);
    const __m128i threesLead = _mm_setr_epi8(Zero, 0, Zero, 3, Zero, 6, Zero, 9, Zero, 12, Zero,
                                             Zero, Zero, Zero, Zero, Zero);
    while (end - p >= Block + 16) {
        __m128i v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
        if (_mm_movemask_epi8(any) == 0) {
            for (int i = 0; i < 4; ++i) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 16 * i), _mm_cvtepu8_epi16(v[i]));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 16 * i + 8),
                                 _mm_unpackhi_epi8(v[i], zero));
            }
            p += Block;
            o += Block;
            continue;
        }

        // A byte must be a continuation byte (80..BF) exactly when one of the three before
        // it is a lead byte that wants it; the pairs that rule lets through are looked up.
        // The block starts as if after ASCII.
        uint64_t continuation = 0, high = 0;
        __m128i fine = _mm_set1_epi8(-1);
        __m128i pairErrors = zero;
        __m128i previous = zero;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = v[i];
            const __m128i before1 = _mm_alignr_epi8(bytes, previous, 15);
            const __m128i before2 = _mm_alignr_epi8(bytes, previous, 14);
            const __m128i before3 = _mm_alignr_epi8(bytes, previous, 13);
            previous = bytes;
            const __m128i isContinuation = _mm_cmplt_epi8(bytes, _mm_set1_epi8(int8_t(0xC0)));
            const __m128i wanted =
                _mm_or_si128(_mm_subs_epu8(before1, _mm_set1_epi8(int8_t(0xBF))),
                             _mm_or_si128(_mm_subs_epu8(before2, _mm_set1_epi8(int8_t(0xDF))),
                                          _mm_subs_epu8(before3, _mm_set1_epi8(int8_t(0xEF)))));
            fine = _mm_and_si128(fine, _mm_xor_si128(_mm_cmpeq_epi8(wanted, zero), isContinuation));
            const __m128i flags = _mm_and_si128(
                _mm_and_si128(_mm_shuffle_epi8(
                                  leadHigh, _mm_and_si128(_mm_srli_epi16(before1, 4), lowNibble)),
                              _mm_shuffle_epi8(leadLow, _mm_and_si128(before1, lowNibble))),
                _mm_shuffle_epi8(nextHigh, _mm_and_si128(_mm_srli_epi16(bytes, 4), lowNibble)));
            pairErrors = _mm_or_si128(pairErrors, flags);
            continuation |= uint64_t(uint16_t(_mm_movemask_epi8(isContinuation))) << (16 * i);
            high |= uint64_t(uint16_t(_mm_movemask_epi8(bytes))) << (16 * i);
        }
        // Bit i: byte i ends a character, as byte i + 1 starts one. The last byte's is not
        // known, so the character it ends waits for the next block.
        const uint64_t ends = ~continuation >> 1;
        // Bytes past the last whole character are checked too; an error there only sends
        // this block the slow way, and the next block starts before it anyway.
        if (!_mm_test_all_ones(fine) || !_mm_testz_si128(pairErrors, pairErrors) || ends == 0) {
            const uint8_t *const stop = p + Block;
            do
                p = DecodeOne(p, end, o);
            while (p < stop);
            continue;
        }
        const int limit = Block - std::countl_zero(ends);
        int at = 0;
        while (at < limit) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
            if (((high >> at) & 0xFFFF) == 0 && at + 16 <= limit) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_cvtepu8_epi16(bytes));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8),
                                 _mm_unpackhi_epi8(bytes, zero));
                at += 16;
                o += 16;
                continue;
            }
            if ((unsigned(ends >> at) & 0x7FFF) == 0x4924) {
                // Five three-byte characters, as Chinese text mostly is: fixed shuffles
                // and a fixed step, which the processor can run ahead of.
                const __m128i tail = _mm_shuffle_epi8(bytes, threesTail);
                const __m128i lead = _mm_shuffle_epi8(bytes, threesLead);
                _mm_storeu_si128(
                    reinterpret_cast<__m128i *>(o),
                    _mm_or_si128(_mm_or_si128(_mm_and_si128(tail, _mm_set1_epi16(0x003F)),
                                              _mm_and_si128(_mm_srli_epi16(tail, 2),
                                                            _mm_set1_epi16(0x0FC0))),
                                 _mm_slli_epi16(lead, 4)));
                at += 15;
                o += 5;
                continue;
            }
            const unsigned index = unsigned(ends >> at) & 0xFFF;
            const BlockPlan plan = Plans.plan[index];
            if (plan.consumed == 0) {
                // A four-byte character, checked above.
                const uint8_t *const c = p + at;
                const char32_t code = (char32_t(c[0] & 0x07) << 18 | char32_t(c[1] & 0x3F) << 12
                                       | char32_t(c[2] & 0x3F) << 6 | char32_t(c[3] & 0x3F))
                                      - 0x10000;
                o[0] = char16_t(0xD800 + (code >> 10));
                o[1] = char16_t(0xDC00 + (code & 0x3FF));
                at += 4;
                o += 2;
                continue;
            }
            // Each lane: the last byte | the byte before << 8, and the lead of a three-byte
            // character << 8 in the other. ASCII keeps seven bits; a continuation byte gives
            // its six, and so does a two-byte lead, whose sixth bit is clear.
            const __m128i tail = _mm_shuffle_epi8(
                bytes, _mm_load_si128(reinterpret_cast<const __m128i *>(Plans.tail[index])));
            const __m128i lead = _mm_shuffle_epi8(
                bytes, _mm_load_si128(reinterpret_cast<const __m128i *>(Plans.lead[index])));
            const __m128i units = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(tail, _mm_set1_epi16(0x007F)),
                             _mm_and_si128(_mm_srli_epi16(tail, 2), _mm_set1_epi16(0x0FC0))),
                _mm_slli_epi16(lead, 4));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), units);
            at += plan.consumed;
            o += plan.characters;
        }
        p += limit;
    }
    return {p, o};
}

#endif

} // namespace

qsizetype DecodeUtf8IntoScalar(QByteArrayView bytes, QChar *out)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
    char16_t *const start = reinterpret_cast<char16_t *>(out);
    return DecodeScalar(p, p + bytes.size(), start) - start;
}

qsizetype DecodeUtf8Into(QByteArrayView bytes, QChar *out)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
    const uint8_t *const end = p + bytes.size();
    char16_t *const start = reinterpret_cast<char16_t *>(out);
    char16_t *o = start;
#if defined(WRENNET_UTF8_VECTOR)
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    if (sse41)
        std::tie(p, o) = DecodeBlocksSse41(p, end, o);
#endif
    // The last few bytes, fewer than a block.
    return DecodeScalar(p, end, o) - start;
}
