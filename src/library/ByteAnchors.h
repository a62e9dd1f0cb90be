// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <array>
#include <bitset>
#include <functional>
#include <vector>

// Byte strings at least one of which the bytes of every match hold, found in a file's bytes
// without decoding them. Strings of one length are found together, by the bytes each of their
// places may hold: sixteen places at a time are tested for a first and a last byte, and the
// places between are looked at only where both fit, and the bytes found are then compared
// with the strings themselves.
class ByteAnchors
{
public:
    // No strings: nothing is ever found, as no match can be there. wholeMatches: the strings
    // are all the ways a match may be written, each bytes of nothing but a match.
    explicit ByteAnchors(const std::vector<QByteArray> &strings, bool wholeMatches = false);

    struct Found
    {
        qsizetype at = -1;
        qsizetype length = 0;
    };
    // The first place in [from, end) where one of the strings starts and ends before end.
    Found Find(const unsigned char *data, qsizetype from, qsizetype end) const;
    // How many times the strings are found in [from, end), each after the end of the one
    // before, in one pass; with counts, only places it takes are counted (and it is asked
    // about places in order).
    qsizetype Count(const unsigned char *data, qsizetype from, qsizetype end,
                    const std::function<bool(qsizetype at)> &counts = {}) const;
    bool WholeMatches() const { return m_wholeMatches; }

private:
    struct Group
    {
        qsizetype length = 0;
        std::vector<std::bitset<256>> places;
        // The two places tested first, sixteen at a time, and the bytes each may hold: the
        // places whose bytes are likely the rarest in text.
        std::array<qsizetype, 2> tested{};
        std::array<std::vector<unsigned char>, 2> testedBytes;
        std::vector<QByteArray> strings;
        // Whether the strings are every way of taking a byte of each place's set (a search
        // text in ASCII, in either case): the places' test is then the whole test.
        bool placesSuffice = false;
    };
    // Calls found(place) for each place in [from, end) where a string of the group starts,
    // in order, from the place it returns on (the first place it wants next), until it
    // returns -1; returns whether it did.
    template <class OnFound>
    static bool ForEachInGroup(const Group &group, const unsigned char *data, qsizetype from,
                               qsizetype end, OnFound found);

    std::vector<Group> m_groups;
    bool m_wholeMatches;
};
