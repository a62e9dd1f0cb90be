// SPDX-License-Identifier: MIT
#pragma once

#include "ByteOrderMark.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

// Turns a content file's bytes into text: the byte-order mark picks the encoding and is
// not part of the text. UTF-8 gets one U+FFFD for each maximal ill-formed subsequence, as
// the Unicode Standard recommends, so a bad byte never costs more than its own place;
// UTF-16 is taken unit by unit (an unpaired surrogate stays, an odd last byte is ignored).
// Without a mark the bytes are in the given ANSI code page, through ICU, where a byte or
// sequence the code page cannot map is U+FFFD.
QString DecodeText(QByteArrayView bytes, int ansiCodePage);

// Sees each run of text as soon as it is decoded, while it is fresh in the cache, and may
// rewrite it in place: given the run, with room after it for as many units again, and how
// many units the whole text is expected to have (from the file's size), returns how many
// units the run now has.
using DecodedRuns =
    std::function<qsizetype(char16_t *run, qsizetype units, qsizetype expectedUnits)>;

// Reads with read (given where to put bytes and how many at most; 0 at the end) through a
// buffer of bufferBytes, decoding as it goes: DecodeText's text of all the bytes read, as
// runs (if given) left it.
QString DecodeWhileReading(int ansiCodePage, qint64 sizeHint, qsizetype bufferBytes,
                           const std::function<qsizetype(char *to, qsizetype most)> &read,
                           const DecodedRuns &runs = {});

// Decodes pieces of a file's text one by one, each as the whole file's decoding decodes
// those bytes: pieces that begin where a character begins and end where one ends, such as
// whole lines of a file in UTF-8 or in a code page (a line break's bytes are never part of
// another character there). No mark is looked for. Not for UTF-16.
class PieceDecoder
{
public:
    PieceDecoder(TextEncoding encoding, int ansiCodePage);
    ~PieceDecoder();
    PieceDecoder(const PieceDecoder &) = delete;
    PieceDecoder &operator=(const PieceDecoder &) = delete;

    // Decodes piece into out, which has room for piece.size() units (neither UTF-8 nor a code
    // page gives more), and returns how many units it wrote.
    qsizetype Decode(QByteArrayView piece, QChar *out);
    // The most bytes a character takes in the encoding.
    int LongestCharacter() const;

private:
    TextEncoding m_encoding;
    struct UConverter *m_converter = nullptr;
};

// The same, for whoever only looks at the text as it passes: no text is kept, each run is
// written where the last one was (runs' return is not used), and the memory taken is about
// three times bufferBytes whatever the file's size.
void DecodeInRuns(int ansiCodePage, qsizetype bufferBytes,
                  const std::function<qsizetype(char *to, qsizetype most)> &read,
                  const DecodedRuns &runs);
