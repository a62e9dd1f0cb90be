// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Every byte and every byte pair of a code page whose characters take one or two bytes (such
// as GBK or Shift-JIS), decoded once as the view decodes them, each with a line break after
// it: what the library search needs to know of the code page without decoding an article.
class CodePagePairs
{
public:
    // Decoded on the first call for a code page, then kept; null for a code page with longer
    // characters.
    static const CodePagePairs *For(int codePage);

    QStringView Alone(unsigned char byte) const { return Text(byte); }
    // Whether any character takes two bytes; if not, no pair is decoded.
    bool HasPairs() const { return m_starts.size() > 257; }
    QStringView Pair(unsigned char lead, unsigned char trail) const
    {
        Q_ASSERT(HasPairs());
        return Text(256 + lead * 256 + trail);
    }
    // The bytes and pairs that decode to character and nothing else.
    std::vector<QByteArray> BytesOf(char32_t character) const;

private:
    explicit CodePagePairs(int codePage);
    QStringView Text(int sequence) const
    {
        return QStringView(m_units).sliced(m_starts[size_t(sequence)],
                                           m_starts[size_t(sequence) + 1]
                                               - m_starts[size_t(sequence)]);
    }

    // The units of the bytes alone, then of the pairs by lead and trail, one after another.
    QString m_units;
    std::vector<qsizetype> m_starts;
    // The sequences (as indexed above) that are one character, ordered by that character.
    struct Written
    {
        char32_t character;
        int sequence;
    };
    std::vector<Written> m_written;
};
