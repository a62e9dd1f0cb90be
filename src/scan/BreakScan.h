// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Calls found(position, unit) for every LF, CR and NUL of text, in order, in one pass, until
// found returns false. Sixteen units are compared at a time and only the places that hold
// one of the three are visited. Qt's indexOf is vectorised as well, but a text of short lines
// would call it once a line, and a search for each kind of break would read the text again.
template <class Found>
void ForEachBreak(QStringView text, Found found)
{
    const char16_t *const data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i nul = _mm_setzero_si128();
    const auto hits = [&](qsizetype at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)),
                         _mm_cmpeq_epi16(units, nul));
        return unsigned(_mm_movemask_epi8(any));
    };
    for (; i + 16 <= size; i += 16) {
        // Two bits a unit, one for each of its bytes: every second bit is enough.
        unsigned mask = (hits(i) | hits(i + 8) << 16) & 0x55555555u;
        while (mask != 0) {
            const qsizetype at = i + std::countr_zero(mask) / 2;
            if (!found(at, data[at]))
                return;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        const char16_t unit = data[i];
        if ((unit == u'\n' || unit == u'\r' || unit == u'\0') && !found(i, unit))
            return;
    }
}
