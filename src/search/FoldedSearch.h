// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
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
    // The longest a match can be in the text: a character never folds to fewer units.
    qsizetype LongestMatch() const { return m_folded.size(); }

    // The end of the match that starts at position, or -1 when none starts there.
    qsizetype MatchAt(QStringView text, qsizetype position) const;

    // The first match that starts in [from, to).
    TextMatch FindForward(QStringView text, qsizetype from, qsizetype to) const;
    // The last match that starts in [from, to).
    TextMatch FindBackward(QStringView text, qsizetype from, qsizetype to) const;

private:
    template <class Visit>
    void ForEachCandidate(QStringView text, qsizetype from, qsizetype to, Visit visit) const;

    QString m_folded;
    // The units a match can start with: every unit whose folding begins as the search
    // text's does. Mostly two (a letter and its capital), a few more for letters such as
    // "s" (ſ, ß, ẞ and the st ligatures).
    std::vector<char16_t> m_firstUnits;
};

// A search as the find bar makes it, wrapping at either end of the text.
struct WrappedSearch
{
    TextMatch match;
    bool wrapped = false;
};
// The first match starting at or after from, else the first from the text's start.
WrappedSearch FindNextWrapping(QStringView text, const FoldedPattern &pattern, qsizetype from);
// The last match starting before before, else the last in the text.
WrappedSearch FindPreviousWrapping(QStringView text, const FoldedPattern &pattern,
                                   qsizetype before);
