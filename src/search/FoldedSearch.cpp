// SPDX-License-Identifier: MIT
#include "FoldedSearch.h"

#include "CaseFolding.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every break of the search text made CR LF, as the text's own breaks are.
QString WithUniformBreaks(QStringView searchText)
{
    QString uniform;
    uniform.reserve(searchText.size() * 2);
    for (qsizetype i = 0; i < searchText.size(); ++i) {
        const QChar unit = searchText[i];
        if (unit == u'\r' || unit == u'\n') {
            uniform += u"\r\n";
            if (unit == u'\r' && i + 1 < searchText.size() && searchText[i + 1] == u'\n')
                ++i;
        } else {
            uniform += unit;
        }
    }
    return uniform;
}

bool InsidePair(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return false;
    const QChar before = text[position - 1];
    const QChar after = text[position];
    return (before == u'\r' && after == u'\n')
           || (before.isHighSurrogate() && after.isLowSurrogate());
}

// The most candidate units compared side by side; a search text whose first unit more
// units fold to is scanned one unit at a time.
constexpr size_t VectorCandidates = 8;

} // namespace

FoldedPattern::FoldedPattern(QStringView searchText)
    : m_folded(CaseFolded(WithUniformBreaks(searchText)))
{
    if (m_folded.isEmpty())
        return;
    const UnitFolding &folding = UnitFolding::Instance();
    const char16_t first = m_folded.front().unicode();
    for (char32_t unit = 0; unit < 0x10000; ++unit)
        if (folding.First(char16_t(unit)) == first)
            m_firstUnits.push_back(char16_t(unit));
}

qsizetype FoldedPattern::MatchAt(QStringView text, qsizetype position) const
{
    if (m_folded.isEmpty() || position < 0 || position >= text.size() || InsidePair(text, position))
        return -1;
    const UnitFolding &folding = UnitFolding::Instance();
    const char16_t *const wanted = reinterpret_cast<const char16_t *>(m_folded.utf16());
    const qsizetype wantedSize = m_folded.size();
    qsizetype i = position;
    qsizetype k = 0;
    while (k < wantedSize) {
        if (i >= text.size())
            return -1;
        const char16_t unit = text[i].unicode();
        if (folding.FoldsToOne(unit)) {
            if (folding.First(unit) != wanted[k])
                return -1;
            ++i;
            ++k;
            continue;
        }
        // A character that folds to more than one unit, or one beyond the first plane.
        const qsizetype length =
            QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                                : 1;
        char16_t folded[8];
        const qsizetype foldedLength = FoldInto(text.sliced(i, length), folded, 8);
        if (foldedLength <= 0 || foldedLength > wantedSize - k
            || !std::equal(folded, folded + foldedLength, wanted + k))
            return -1;
        i += length;
        k += foldedLength;
    }
    return InsidePair(text, i) ? -1 : i;
}

// Calls visit(position) for every position in [from, to) that holds one of the first
// units, forwards or backwards, until visit returns false.
template <class Visit>
void FoldedPattern::ForEachCandidate(QStringView text, qsizetype from, qsizetype to,
                                     Visit visit) const
{
    const char16_t *const data = text.utf16();
    const char16_t first = m_folded.front().unicode();
    const UnitFolding &folding = UnitFolding::Instance();
    const auto isCandidate = [&](char16_t unit) { return folding.First(unit) == first; };
    qsizetype i = from;
#if defined(__SSE2__)
    if (m_firstUnits.size() <= VectorCandidates) {
        __m128i wanted[VectorCandidates];
        const size_t count = m_firstUnits.size();
        for (size_t c = 0; c < count; ++c)
            wanted[c] = _mm_set1_epi16(short(m_firstUnits[c]));
        // One bit for each unit of the eight at, in order.
        const auto hits = [&](qsizetype at) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            __m128i any = _mm_cmpeq_epi16(units, wanted[0]);
            for (size_t c = 1; c < count; ++c)
                any = _mm_or_si128(any, _mm_cmpeq_epi16(units, wanted[c]));
            return unsigned(_mm_movemask_epi8(_mm_packs_epi16(any, _mm_setzero_si128())));
        };
        for (; i + 8 <= to; i += 8)
            for (unsigned mask = hits(i); mask != 0; mask &= mask - 1)
                if (!visit(i + std::countr_zero(mask)))
                    return;
    }
#endif
    for (; i < to; ++i)
        if (isCandidate(data[i]) && !visit(i))
            return;
}

TextMatch FoldedPattern::FindForward(QStringView text, qsizetype from, qsizetype to) const
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    TextMatch match;
    if (m_folded.isEmpty() || from >= to)
        return match;
    ForEachCandidate(text, from, to, [&](qsizetype at) {
        const qsizetype end = MatchAt(text, at);
        if (end < 0)
            return true;
        match = {at, end};
        return false;
    });
    return match;
}

TextMatch FoldedPattern::FindBackward(QStringView text, qsizetype from, qsizetype to) const
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    // Backwards by blocks, each scanned forwards for its last match: the scan stays the
    // vectorised one, and a block is small enough not to waste much past a match.
    constexpr qsizetype Block = 4096;
    for (qsizetype blockEnd = to; blockEnd > from; blockEnd -= Block) {
        const qsizetype blockStart = std::max(from, blockEnd - Block);
        TextMatch last;
        ForEachCandidate(text, blockStart, blockEnd, [&](qsizetype at) {
            const qsizetype end = MatchAt(text, at);
            if (end >= 0)
                last = {at, end};
            return true;
        });
        if (last.Found())
            return last;
    }
    return {};
}

WrappedSearch FindNextWrapping(QStringView text, const FoldedPattern &pattern, qsizetype from)
{
    const TextMatch after = pattern.FindForward(text, from, text.size());
    if (after.Found())
        return {after, false};
    const TextMatch wrapped = pattern.FindForward(text, 0, from);
    return {wrapped, wrapped.Found()};
}

WrappedSearch FindPreviousWrapping(QStringView text, const FoldedPattern &pattern, qsizetype before)
{
    const TextMatch earlier = pattern.FindBackward(text, 0, before);
    if (earlier.Found())
        return {earlier, false};
    const TextMatch wrapped = pattern.FindBackward(text, before, text.size());
    return {wrapped, wrapped.Found()};
}
