// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <array>
#include <bitset>
#include <vector>

// Byte strings at least one of which the bytes of every match hold, found in a file's bytes
// without decoding them. Strings of one length are found together, by the bytes each of their
// places may hold: sixteen places at a time are tested for a first and a last byte, and the
// places between are looked at only where both fit. What is found may be more than the
// strings (any byte of each place's set at each place), never less.
class ByteAnchors
{
public:
    // No strings: nothing is ever found, as no match can be there.
    explicit ByteAnchors(const std::vector<QByteArray> &strings);

    // The first place in [from, end) where one of the strings starts and ends before end,
    // or -1.
    qsizetype Find(const unsigned char *data, qsizetype from, qsizetype end) const;

private:
    struct Group
    {
        qsizetype length = 0;
        std::vector<std::bitset<256>> places;
        // The bytes the first and the last place may hold, when they are few.
        std::vector<unsigned char> firstBytes;
        std::vector<unsigned char> lastBytes;
    };
    static qsizetype FindInGroup(const Group &group, const unsigned char *data, qsizetype from,
                                 qsizetype end);

    std::vector<Group> m_groups;
};
