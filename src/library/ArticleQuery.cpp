// SPDX-License-Identifier: MIT
#include "ArticleQuery.h"

#include "CaseFolding.h"
#include "CodePagePairs.h"
#include "Decoding.h"

#include <algorithm>

namespace {

// The most byte strings a search text is looked for as.
constexpr size_t MostStrings = 64;
// The most characters of the search text they are made of.
constexpr qsizetype MostCharacters = 4;

// The foldings of more than one character, such as "ss" for ß: a match may hold such a
// character where the search text has its folding, and then holds none of the characters
// of the folding itself. All such characters are in the first plane.
const std::vector<std::u32string> &LongFoldings()
{
    static const std::vector<std::u32string> foldings = [] {
        std::vector<std::u32string> found;
        const UnitFolding &folding = UnitFolding::Instance();
        for (char32_t unit = 0; unit < 0x10000; ++unit) {
            if (folding.FoldsToOne(char16_t(unit)) || QChar::isSurrogate(unit))
                continue;
            const char16_t one = char16_t(unit);
            char16_t folded[8];
            const qsizetype length = FoldInto(QStringView(&one, 1), folded, 8);
            const std::u32string characters =
                QStringView(folded, length).toString().toStdU32String();
            if (characters.size() > 1)
                found.push_back(characters);
        }
        return found;
    }();
    return foldings;
}

// The characters of the first plane that fold to exactly character.
std::vector<char16_t> FoldingTo(char32_t character)
{
    std::vector<char16_t> units;
    const UnitFolding &folding = UnitFolding::Instance();
    for (char32_t unit = 0; unit < 0x10000; ++unit)
        if (folding.FoldsToOne(char16_t(unit)) && folding.First(char16_t(unit)) == character)
            units.push_back(char16_t(unit));
    return units;
}

// The bytes of each character in the encoding: none where it cannot be written in it.
std::vector<QByteArray> BytesOf(char16_t unit, TextEncoding encoding, int codePage)
{
    if (encoding == TextEncoding::Utf8)
        return {QString(QChar(unit)).toUtf8()};
    return CodePagePairs::For(codePage)->BytesOf(unit);
}

} // namespace

ArticleQuery::ArticleQuery(const QString &searchText) : m_pattern(searchText) { }

const ByteAnchors *ArticleQuery::AnchorsFor(TextEncoding encoding, int ansiCodePage) const
{
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE || m_pattern.IsEmpty())
        return nullptr;
    const std::pair<int, int> key{int(encoding), encoding == TextEncoding::AnsiCodePage ? ansiCodePage : 0};
    const std::lock_guard lock(m_mutex);
    if (const auto made = m_anchors.find(key); made != m_anchors.end())
        return made->second.get();
    std::unique_ptr<ByteAnchors> &anchors = m_anchors[key];
    if (encoding == TextEncoding::AnsiCodePage && !CodePagePairs::For(ansiCodePage))
        return nullptr;
    const std::u32string folded = m_pattern.Folded().toString().toStdU32String();
    if (folded.find(U'\uFFFD') != std::u32string::npos || folded.find(U'\n') != std::u32string::npos)
        return nullptr;
    // Places a longer folding may take in a match are no anchor: the match may hold the
    // one character instead of the characters of its folding. Nor are NUL and characters
    // beyond the first plane, which the table of foldings does not hold.
    std::vector<bool> usable(folded.size(), true);
    for (size_t at = 0; at < folded.size(); ++at)
        usable[at] = folded[at] != 0 && folded[at] < 0x10000;
    for (const std::u32string &longer : LongFoldings())
        for (size_t at = folded.find(longer); at != std::u32string::npos; at = folded.find(longer, at + 1))
            std::fill(usable.begin() + qsizetype(at), usable.begin() + qsizetype(at + longer.size()), false);
    // The bytes each usable place may be written as, for the places near the start: one run
    // of them is enough, and a long search text need not cost a pass over the table for each.
    const size_t considered = std::min<size_t>(folded.size(), 64);
    std::vector<std::vector<QByteArray>> placeBytes(considered);
    for (size_t at = 0; at < considered; ++at) {
        if (!usable[at])
            continue;
        for (const char16_t unit : FoldingTo(folded[at]))
            for (QByteArray &bytes : BytesOf(unit, encoding, ansiCodePage))
                placeBytes[at].push_back(std::move(bytes));
        // A character no text of this encoding can hold: no match at all.
        if (placeBytes[at].empty()) {
            anchors = std::make_unique<ByteAnchors>(std::vector<QByteArray>{});
            return anchors.get();
        }
    }
    // The run of usable places that is rarest in text, written in few enough ways: a
    // character beyond ASCII counts most, a letter or digit more than the rest.
    const auto rarity = [&](size_t at) {
        const char32_t character = folded[at];
        return character >= 0x80 ? 4.0 : QChar::isLetterOrNumber(character) ? 1.0 : 0.3;
    };
    double best = 0;
    size_t bestStart = 0, bestLength = 0;
    for (size_t start = 0; start < considered; ++start) {
        size_t ways = 1;
        double score = 0;
        for (size_t length = 1; start + length <= considered && qsizetype(length) <= MostCharacters;
             ++length) {
            const size_t at = start + length - 1;
            if (!usable[at])
                break;
            ways *= placeBytes[at].size();
            if (ways > MostStrings)
                break;
            score += rarity(at);
            if (score > best) {
                best = score;
                bestStart = start;
                bestLength = length;
            }
        }
    }
    if (bestLength == 0)
        return nullptr;
    std::vector<QByteArray> strings{QByteArray()};
    for (size_t at = bestStart; at < bestStart + bestLength; ++at) {
        std::vector<QByteArray> longer;
        for (const QByteArray &before : strings)
            for (const QByteArray &bytes : placeBytes[at])
                longer.push_back(before + bytes);
        strings = std::move(longer);
    }
    // Strings of the whole search text, where no longer folding can stand for a part of it,
    // are all the ways a match is written.
    const bool whole = bestLength == folded.size();
    anchors = std::make_unique<ByteAnchors>(strings, whole);
    return anchors.get();
}
