// SPDX-License-Identifier: MIT
#include "FoldedSearch.h"

#include "CaseFolding.h"

#include <algorithm>
#include <array>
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
// How many units after the first the vectorised scan compares.
constexpr int CheckedAhead = 3;

#if defined(__SSE2__)
// The units a match may start with, and those it may go on with, as a vectorised scan
// compares them. A set is padded to a size fixed at compile time (with U+FFFF, which only
// costs a needless look where a text holds it), so that the comparisons unroll.
template <size_t Ones, size_t Others>
struct StartUnits
{
    __m128i alone[Ones];
    __m128i longer[Others];
    __m128i asciiAhead[CheckedAhead][2];
    int ahead = 0;
    __m128i asciiFirst[2];
    __m128i asciiFar[2];
    qsizetype farAhead = 0;

    StartUnits(const std::vector<char16_t> &startsAlone, const std::vector<char16_t> &startsLonger,
               const std::vector<std::array<char16_t, 2>> &asciiAheadUnits,
               std::array<char16_t, 2> asciiFirstUnits, std::array<char16_t, 2> asciiFarUnits,
               qsizetype farAheadUnits)
        : farAhead(farAheadUnits)
    {
        for (size_t c = 0; c < 2; ++c) {
            asciiFirst[c] = _mm_set1_epi16(short(asciiFirstUnits[c]));
            asciiFar[c] = _mm_set1_epi16(short(asciiFarUnits[c]));
        }
        for (size_t c = 0; c < Ones; ++c)
            alone[c] = _mm_set1_epi16(short(c < startsAlone.size() ? startsAlone[c] : 0xFFFF));
        for (size_t c = 0; c < Others; ++c)
            longer[c] = _mm_set1_epi16(short(c < startsLonger.size() ? startsLonger[c] : 0xFFFF));
        ahead = int(asciiAheadUnits.size());
        for (int k = 0; k < ahead; ++k)
            for (int c = 0; c < 2; ++c)
                asciiAhead[k][c] = _mm_set1_epi16(short(asciiAheadUnits[size_t(k)][size_t(c)]));
    }
};

template <size_t Count>
__m128i AnyOf(__m128i units, const __m128i (&wanted)[Count])
{
    __m128i any = _mm_cmpeq_epi16(units, wanted[0]);
    for (size_t c = 1; c < Count; ++c)
        any = _mm_or_si128(any, _mm_cmpeq_epi16(units, wanted[c]));
    return any;
}

inline __m128i Load(const char16_t *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

inline unsigned Bits(__m128i lanes)
{
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(lanes, _mm_setzero_si128())));
}

// Visits the places a match may start at from i on, sixteen units at a time, while the
// units read stay inside the text; leaves i where it stopped. False if visit said stop.
template <size_t Ones, size_t Others, class Visit>
bool ScanBlocks(const StartUnits<Ones, Others> &units, const char16_t *data, qsizetype size,
                qsizetype &i, qsizetype to, Visit &visit)
{
    const __m128i nonAsciiBits = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    // One bit for each of the eight places from at whose first unit fits, in order, and
    // whose next units fit too.
    const auto hits = [&](qsizetype at, __m128i first) {
        __m128i fits = AnyOf(first, units.alone);
        const unsigned starts = Bits(AnyOf(first, units.longer));
        if (Bits(fits) == 0)
            return starts;
        __m128i nonAscii = zero;
        for (int k = 0; k < units.ahead; ++k) {
            const __m128i next = Load(data + at + 1 + k);
            nonAscii = _mm_or_si128(
                nonAscii,
                _mm_cmpeq_epi16(_mm_cmpeq_epi16(_mm_and_si128(next, nonAsciiBits), zero), zero));
            fits = _mm_and_si128(fits, _mm_or_si128(AnyOf(next, units.asciiAhead[k]), nonAscii));
        }
        return Bits(fits) | starts;
    };
    const qsizetype reach = std::max<qsizetype>(CheckedAhead, units.farAhead);
    for (; i + 16 <= to && i + 16 + reach <= size; i += 16) {
        const __m128i low = Load(data + i);
        const __m128i high = Load(data + i + 8);
        // Sixteen places and the units up to farAhead past them all ASCII (the two pairs of
        // loads cover them, farAhead being 15 at most): each unit folds to one, so a match
        // starting there has the search text's first unit first and its far unit farAhead on.
        const __m128i farLow = Load(data + i + units.farAhead);
        const __m128i farHigh = Load(data + i + 8 + units.farAhead);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(
                _mm_and_si128(_mm_or_si128(_mm_or_si128(low, high), _mm_or_si128(farLow, farHigh)),
                              nonAsciiBits),
                zero))
            == 0xFFFF) {
            const auto asciiHits = [&](__m128i first, __m128i far) {
                return Bits(
                    _mm_and_si128(AnyOf(first, units.asciiFirst), AnyOf(far, units.asciiFar)));
            };
            const unsigned mask = asciiHits(low, farLow) | asciiHits(high, farHigh) << 8;
            for (unsigned left = mask; left != 0; left &= left - 1)
                if (!visit(i + std::countr_zero(left)))
                    return false;
            continue;
        }
        // Most blocks hold none of the first units: one test for all sixteen.
        if (_mm_movemask_epi8(
                _mm_or_si128(_mm_or_si128(AnyOf(low, units.alone), AnyOf(low, units.longer)),
                             _mm_or_si128(AnyOf(high, units.alone), AnyOf(high, units.longer))))
            == 0)
            continue;
        const unsigned mask = hits(i, low) | hits(i + 8, high) << 8;
        for (unsigned left = mask; left != 0; left &= left - 1)
            if (!visit(i + std::countr_zero(left)))
                return false;
    }
    return true;
}
#endif

} // namespace

FoldedPattern::FoldedPattern(QStringView searchText)
    : m_folded(CaseFolded(WithUniformBreaks(searchText)))
{
    if (m_folded.isEmpty())
        return;
    const UnitFolding &folding = UnitFolding::Instance();
    const char16_t first = m_folded[0].unicode();
    for (char32_t codeUnit = 0; codeUnit < 0x10000; ++codeUnit) {
        const char16_t unit = char16_t(codeUnit);
        if (folding.First(unit) == first)
            (folding.FoldsToOne(unit) ? m_startsAlone : m_startsLonger).push_back(unit);
    }
    // The ASCII units that fold to a unit: at most a letter and its capital (a unit no ASCII
    // one folds to is left to the units that are not ASCII).
    const auto asciiFoldingTo = [&folding](char16_t wanted) {
        std::array<char16_t, 2> units{0xFFFF, 0xFFFF};
        size_t found = 0;
        for (char16_t unit = 0; unit < 0x80 && found < 2; ++unit)
            if (folding.First(unit) == wanted)
                units[found++] = unit;
        return units;
    };
    for (qsizetype k = 1; k < std::min<qsizetype>(m_folded.size(), CheckedAhead + 1); ++k)
        m_asciiAhead.push_back(asciiFoldingTo(m_folded[k].unicode()));
    m_farAhead = std::min<qsizetype>(m_folded.size() - 1, 15);
    m_asciiFirst = asciiFoldingTo(first);
    m_asciiFar = asciiFoldingTo(m_folded[m_farAhead].unicode());
    m_borders.assign(size_t(m_folded.size()), 0);
    for (qsizetype k = 1, border = 0; k < m_folded.size(); ++k) {
        while (border > 0 && m_folded[k] != m_folded[border])
            border = m_borders[size_t(border - 1)];
        if (m_folded[k] == m_folded[border])
            ++border;
        m_borders[size_t(k)] = border;
    }
}

qsizetype FoldedPattern::MatchAt(QStringView text, qsizetype position) const
{
    qsizetype work = 0;
    return MatchEnd(text, position, work);
}

qsizetype FoldedPattern::MatchEnd(QStringView text, qsizetype position, qsizetype &work) const
{
    if (m_folded.isEmpty() || position < 0 || position >= text.size() || InsidePair(text, position))
        return -1;
    const UnitFolding &folding = UnitFolding::Instance();
    const char16_t *const wanted = reinterpret_cast<const char16_t *>(m_folded.utf16());
    const qsizetype wantedSize = m_folded.size();
    qsizetype i = position;
    qsizetype k = 0;
    // What was compared, however the comparison ends.
    const auto counted = [&](qsizetype end) {
        work += i - position + 1;
        return end;
    };
    while (k < wantedSize) {
        if (i >= text.size())
            return counted(-1);
        const char16_t unit = text[i].unicode();
        if (folding.FoldsToOne(unit)) {
            if (folding.First(unit) != wanted[k])
                return counted(-1);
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
            return counted(-1);
        i += length;
        k += foldedLength;
    }
    return counted(InsidePair(text, i) ? -1 : i);
}

// Calls visit(position), in order, for every position in [from, to) where a match may
// start, until visit returns false. The vectorised scan looks at each place's first few
// units: the first must be one a match can start with; if it folds to exactly the search
// text's first unit, each unit after it must be an ASCII one that folds to the search text's
// unit there, until the first unit that is not ASCII (from there on, a character may fold
// to more than one unit, and the places no longer line up).
template <class Visit>
void FoldedPattern::ForEachCandidate(QStringView text, qsizetype from, qsizetype to,
                                     Visit visit) const
{
    const char16_t *const data = text.utf16();
    qsizetype i = from;
#if defined(__SSE2__)
    const size_t ones = m_startsAlone.size();
    const size_t others = m_startsLonger.size();
    bool going = true;
    if (ones <= 2 && others <= 2)
        going = ScanBlocks(StartUnits<2, 2>(m_startsAlone, m_startsLonger, m_asciiAhead,
                                            m_asciiFirst, m_asciiFar, m_farAhead),
                           data, text.size(), i, to, visit);
    else if (ones <= VectorCandidates && others <= VectorCandidates)
        going = ScanBlocks(
            StartUnits<VectorCandidates, VectorCandidates>(
                m_startsAlone, m_startsLonger, m_asciiAhead, m_asciiFirst, m_asciiFar, m_farAhead),
            data, text.size(), i, to, visit);
    if (!going)
        return;
#endif
    const char16_t first = m_folded.front().unicode();
    const UnitFolding &folding = UnitFolding::Instance();
    for (; i < to; ++i)
        if (folding.First(data[i]) == first && !visit(i))
            return;
}

// Calls onMatch(match), in order of their starts, for the matches that start in [from, to),
// overlapping or not; onMatch returns where the next match it wants may start at the
// earliest, or -1 to stop. Each place the vectorised scan leaves is compared with the search
// text, which costs little in a text as people write it; but where the search text and the
// text repeat themselves ("aaab" in a line of "a"s), each comparison goes on for nearly the
// search text's length. Once the comparisons have cost more than a few times the text they
// covered, the rest is searched in one pass (ScanLinear), whose cost does not depend on what
// is searched for.
template <class OnMatch>
void FoldedPattern::ForEachMatch(QStringView text, qsizetype from, qsizetype to,
                                 OnMatch onMatch) const
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    if (m_folded.isEmpty() || from >= to)
        return;
    const qsizetype allowance = 2 * m_folded.size() + 64;
    qsizetype wanted = from;
    qsizetype work = 0;
    qsizetype linearFrom = -1;
    ForEachCandidate(text, from, to, [&](qsizetype at) {
        if (at < wanted)
            return true;
        const qsizetype end = MatchEnd(text, at, work);
        if (end >= 0) {
            wanted = onMatch(TextMatch{at, end});
            if (wanted < 0)
                return false;
        }
        if (work > 4 * (at - from) + allowance) {
            linearFrom = std::max(at + 1, wanted);
            return false;
        }
        return true;
    });
    if (linearFrom >= 0 && linearFrom < to)
        ScanLinear(text, linearFrom, to, onMatch);
}

// The matches that start in [from, to), found in one pass over the text: each character is
// folded and its units fed to a Knuth-Morris-Pratt automaton of the folded search text. An
// occurrence is a match where it begins with a character's first unit and ends with one's
// last, outside a CR LF pair and a surrogate pair. The units an occurrence may reach back to
// are in a ring, with the place of the character each begins.
template <class OnMatch>
void FoldedPattern::ScanLinear(QStringView text, qsizetype from, qsizetype to,
                               OnMatch onMatch) const
{
    const UnitFolding &folding = UnitFolding::Instance();
    const qsizetype length = m_folded.size();
    const char16_t *const wanted = reinterpret_cast<const char16_t *>(m_folded.utf16());
    // A match that starts before to ends before to + length: a character is never shorter
    // than its folding.
    const qsizetype stop = std::min(text.size(), to + length);
    std::vector<qsizetype> characterAt(size_t(length), -1);
    qsizetype fed = 0;
    qsizetype matched = 0;
    qsizetype next = from;
    qsizetype i = from;
    // Half a surrogate pair begins no match, and the characters after it are whole.
    if (InsidePair(text, i) && text[i].isLowSurrogate())
        ++i;
    while (i < stop) {
        const char16_t unit = text[i].unicode();
        char16_t folded[8];
        qsizetype units = 1;
        qsizetype characterLength = 1;
        if (folding.FoldsToOne(unit)) {
            folded[0] = folding.First(unit);
        } else {
            if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                characterLength = 2;
            units = FoldInto(text.sliced(i, characterLength), folded, 8);
        }
        for (qsizetype u = 0; u < units; ++u) {
            characterAt[size_t(fed % length)] = u == 0 ? i : -1;
            ++fed;
            while (matched > 0 && wanted[matched] != folded[u])
                matched = m_borders[size_t(matched - 1)];
            if (wanted[matched] == folded[u])
                ++matched;
            if (matched < length)
                continue;
            matched = m_borders[size_t(length - 1)];
            // The occurrence's first unit is the one the ring holds next.
            const qsizetype start = characterAt[size_t(fed % length)];
            const qsizetype end = i + characterLength;
            if (u + 1 == units && start >= next && start < to && !InsidePair(text, start)
                && !InsidePair(text, end)) {
                next = onMatch(TextMatch{start, end});
                if (next < 0)
                    return;
            }
        }
        i += characterLength;
    }
}

TextMatch FoldedPattern::FindForward(QStringView text, qsizetype from, qsizetype to) const
{
    TextMatch found;
    ForEachMatch(text, from, to, [&found](const TextMatch &match) {
        found = match;
        return qsizetype(-1);
    });
    return found;
}

TextMatch FoldedPattern::FindBackward(QStringView text, qsizetype from, qsizetype to) const
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    // Backwards by blocks, each searched forwards for its last match: the scan stays the
    // vectorised one, and a block is small enough not to waste much past a match, and large
    // enough beside the search text that a block's pass costs about its own length.
    const qsizetype block = std::max<qsizetype>(4096, 2 * m_folded.size());
    for (qsizetype blockEnd = to; blockEnd > from; blockEnd -= block) {
        const qsizetype blockStart = std::max(from, blockEnd - block);
        TextMatch last;
        ForEachMatch(text, blockStart, blockEnd, [&last](const TextMatch &match) {
            last = match;
            return match.start + 1;
        });
        if (last.Found())
            return last;
    }
    return {};
}

qsizetype FoldedPattern::CountForward(QStringView text, qsizetype from, qsizetype to,
                                      qsizetype mark, qsizetype &count, qsizetype &before) const
{
    qsizetype next = std::max<qsizetype>(from, 0);
    // One scan for the whole range: a common word has a match every few units, and
    // starting a scan anew for each would cost more than the matches themselves.
    ForEachMatch(text, from, to, [&](const TextMatch &match) {
        ++count;
        before += match.start < mark;
        next = match.end;
        return next;
    });
    return std::max(next, std::min(to, text.size()));
}
