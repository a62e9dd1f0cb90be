// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

// Full Unicode case folding, as a reader expects a search to ignore case: "STRASSE" and
// "straße" fold alike, and so do "É" and "é".
QString CaseFolded(QStringView text);

// Folds units into out, which holds capacity units; the folded length, or -1 when out is
// too small. A character folds to at most three units.
qsizetype FoldInto(QStringView units, char16_t *out, qsizetype capacity);

// Whether text begins with prefix when both are compared under full case folding; the
// prefix is given folded already.
bool StartsWithCaseFolded(QStringView text, QStringView foldedPrefix);

// The folding of one character, by table for the characters of the Basic Multilingual Plane
// that fold to a single unit, which is nearly all of them.
class UnitFolding
{
public:
    // The table is built once, on first use (about 65,000 foldings).
    static const UnitFolding &Instance();

    // The first unit of the unit's folding; a surrogate is its own.
    char16_t First(char16_t unit) const { return m_first[unit]; }
    // Whether the unit folds to exactly one unit (then First is all of it); a surrogate is
    // half a character and never does.
    bool FoldsToOne(char16_t unit) const { return m_single[unit]; }

private:
    UnitFolding();
    char16_t m_first[0x10000];
    bool m_single[0x10000];
};
