// SPDX-License-Identifier: MIT
#pragma once

#include "library/ByteOrderMark.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

struct UConverter;

// Turns a content file's bytes into text: the byte-order mark picks the encoding and is
// not part of the text; without a mark the bytes are in the given ANSI code page, through
// ICU, where a byte or sequence the code page cannot map is U+FFFD.
QString DecodeText(QByteArrayView bytes, int ansiCodePage);

// UTF-8 with one U+FFFD for each maximal ill-formed subsequence, as the Unicode Standard
// recommends: a bad byte never costs more than its own place in the text.
QString DecodeUtf8(QByteArrayView bytes);

// Each pair of bytes is one UTF-16 code unit, unchanged (an unpaired surrogate stays as it
// is); an odd last byte is ignored.
QString DecodeUtf16(QByteArrayView bytes, TextEncoding byteOrder);


// Decodes a content file's bytes as they are read, into one text, so that the whole file
// never has to be in memory beside its text. The result is DecodeText's on all the bytes.
class StreamDecoder
{
public:
    // sizeHint: how many bytes the file is expected to have; the text is sized for it once.
    StreamDecoder(int ansiCodePage, qint64 sizeHint);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder &) = delete;
    StreamDecoder &operator=(const StreamDecoder &) = delete;

    // Decodes what it can of bytes and returns how many bytes at their end it left: a mark
    // or a character cut off by the end of the read. Those go first in the next call.
    qsizetype Feed(QByteArrayView bytes);
    // The text, after the last bytes (what the last Feed left).
    QString Finish(QByteArrayView rest);

private:
    void Start(QByteArrayView firstBytes);
    void Reserve(qsizetype units);
    void Convert(QByteArrayView bytes, bool last);

    int m_ansiCodePage;
    qint64 m_sizeHint;
    bool m_started = false;
    TextEncoding m_encoding = TextEncoding::AnsiCodePage;
    QString m_text;
    qsizetype m_written = 0;
    struct ConverterCloser
    {
        void operator()(UConverter *converter) const;
    };
    std::unique_ptr<UConverter, ConverterCloser> m_converter;
};

// Reads with read (given where to put bytes and how many at most; 0 at the end) through a
// buffer of bufferBytes, decoding as it goes: DecodeText's text of all the bytes read.
QString DecodeWhileReading(int ansiCodePage, qint64 sizeHint, qsizetype bufferBytes,
                           const std::function<qsizetype(char *to, qsizetype most)> &read);
