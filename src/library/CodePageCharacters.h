// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <array>
#include <bitset>
#include <vector>

class CodePagePairs;

// Where characters begin in the bytes of a code page whose characters take one or two bytes
// (such as GBK or Shift-JIS), told without decoding: a byte pair is one character or two
// just as the code page's decoder takes it, ill-formed pairs included, learnt once by
// decoding every pair. Lets a match found in the bytes be told from bytes that end one
// character and begin the next.
class CodePageCharacters
{
public:
    // Null for a code page with longer characters, or where two bytes that each may begin a
    // character of two do not always make one (none of the code pages a locale gives here).
    static const CodePageCharacters *For(int codePage);

    // Whether a character begins at at, given known, where one begins, at or before at; known
    // is moved on to where one begins at or after at.
    bool Begins(const unsigned char *data, qsizetype &known, qsizetype at) const;

private:
    explicit CodePageCharacters(const CodePagePairs &pairs);
    // Where the run of bytes that begin characters of two ending just before at begins, and
    // not before from.
    qsizetype RunOfLeads(const unsigned char *data, qsizetype from, qsizetype at) const;
    // The bytes a character of two bytes begins with, and for each, the bytes that end it.
    std::array<bool, 256> m_leads{};
    std::vector<std::bitset<256>> m_pairs;
    // Whether any two such bytes are one character, as in GBK: in a run of them from where a
    // character begins, characters begin at every other byte.
    bool m_leadsPair = true;
    // The bytes that begin characters of two, when they are one range (as in GBK), which
    // lets a run of them be found sixteen bytes at a time.
    int m_leadsFrom = -1;
    int m_leadsTo = -1;
};
