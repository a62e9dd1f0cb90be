// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

struct TextMatch
{
    qsizetype start = -1;
    qsizetype end = -1;
    bool Found() const { return start >= 0; }
    friend bool operator==(const TextMatch &, const TextMatch &) = default;
};

// What a reader searches for, ready to be found in a text whose line breaks are CR LF.
//
// A match ignores case by full Unicode case folding: it is a run of whole characters whose
// foldings, put together, are the search text's folding. So "STRASSE" finds "Straße" and
// "É" finds "é", while "s" does not find half of "ß". A match never starts or ends between
// the CR and the LF of a break or inside a surrogate pair, and it spans a line break only
// where the search text holds one (a break of any kind in the search text finds any break,
// as the text's breaks are all CR LF).
class FoldedPattern
{
public:
    FoldedPattern() = default;
    explicit FoldedPattern(QStringView searchText);

    bool IsEmpty() const { return m_folded.isEmpty(); }
    // The search text folded, its breaks CR LF: what a match folds to.
    QStringView Folded() const { return m_folded; }
    // The longest a match can be in the text: a character never folds to fewer units.
    qsizetype LongestMatch() const { return m_folded.size(); }

    // The end of the match that starts at position, or -1 when none starts there.
    qsizetype MatchAt(QStringView text, qsizetype position) const;

    // The first match that starts in [from, to).
    TextMatch FindForward(QStringView text, qsizetype from, qsizetype to) const;
    // The last match that starts in [from, to).
    TextMatch FindBackward(QStringView text, qsizetype from, qsizetype to) const;
    // Adds to count the matches that start in [from, to), each found after the end of the
    // one before, and to before those of them that start before mark. Returns the end of
    // the last match, or to: where counting goes on.
    qsizetype CountForward(QStringView text, qsizetype from, qsizetype to, qsizetype mark,
                           qsizetype &count, qsizetype &before) const;

private:
    template <class Visit>
    void ForEachCandidate(QStringView text, qsizetype from, qsizetype to, Visit visit) const;
    template <class OnMatch>
    void ForEachMatch(QStringView text, qsizetype from, qsizetype to, OnMatch onMatch) const;
    template <class OnMatch>
    void ScanLinear(QStringView text, qsizetype from, qsizetype to, OnMatch onMatch) const;
    // MatchAt, adding to work the units it compared.
    qsizetype MatchEnd(QStringView text, qsizetype position, qsizetype &work) const;

    QString m_folded;
    // For each length k of a prefix of the folded search text, the longest proper prefix
    // that is also a suffix of it (the failure links of a Knuth-Morris-Pratt automaton).
    std::vector<qsizetype> m_borders;
    // The units a match can start with, whose folding begins as the search text's does:
    // those that fold to that one unit (mostly a letter and its capital), and those that
    // fold to more (for "s": ß, ẞ and the st ligatures) or are half a character.
    std::vector<char16_t> m_startsAlone;
    std::vector<char16_t> m_startsLonger;
    // For the units after the first, up to three of them, the ASCII units that fold to
    // them (0xFFFF where there are fewer than two).
    std::vector<std::array<char16_t, 2>> m_asciiAhead;
    // Where the text is all ASCII, a match is a run of units that each fold to the search
    // text's unit there: the ASCII units that fold to its first unit, and to its unit
    // m_farAhead units on (at most 15 on), tell most places where none starts.
    std::array<char16_t, 2> m_asciiFirst{0xFFFF, 0xFFFF};
    std::array<char16_t, 2> m_asciiFar{0xFFFF, 0xFFFF};
    qsizetype m_farAhead = 0;
};
