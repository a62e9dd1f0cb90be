// SPDX-License-Identifier: MIT
// Mark detection and decoding of every encoding: the first byte picks the code page that a
// file without a mark is read in; the rest is the file.
#include "ByteOrderMark.h"
#include "Decoding.h"
#include "FuzzCheck.h"
#include "IcuUtf8.h"
#include "PiecewiseReading.h"
#include "Utf8.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

constexpr int CodePages[] = {1252, 936,  950,  932,  949,  874,  1250,
                             1251, 1253, 1254, 1255, 1256, 1257, 1258};

bool WellFormedUtf16(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 == text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Whatever the bytes, mark or none, the vectorised UTF-8 decoder gives what the scalar one
// does, into exactly the room it is promised.
bool VectorMatchesScalar(QByteArrayView bytes)
{
    const auto room = size_t(bytes.size());
    const auto vector = std::make_unique<QChar[]>(room);
    const auto scalar = std::make_unique<QChar[]>(room);
    const qsizetype units = DecodeUtf8Into(bytes, vector.get());
    return units == DecodeUtf8IntoScalar(bytes, scalar.get())
           && std::equal(vector.get(), vector.get() + units, scalar.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int codePage = CodePages[data[0] % std::size(CodePages)];
    const QByteArrayView file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const ByteOrderMark mark = DetectByteOrderMark(file);
    const QByteArrayView body = file.sliced(mark.length);
    const QString text = DecodeText(file, codePage);
    // Read in pieces of a few bytes, the size unknown beforehand, it decodes the same.
    FUZZ_CHECK(DecodeInPieces(file, codePage, 1 + data[0] / 32) == text);
    FUZZ_CHECK(VectorMatchesScalar(file));

    switch (mark.encoding) {
    case TextEncoding::Utf8: {
        // At most one unit per byte; only well-formed text comes out, and well-formed input
        // comes back byte for byte.
        FUZZ_CHECK(text.size() <= body.size());
        FUZZ_CHECK(WellFormedUtf16(text));
        FUZZ_CHECK(text == IcuUtf8(body));
        const bool inputWellFormed = QString::fromUtf8(body).toUtf8() == body;
        if (inputWellFormed || !text.contains(QChar(0xFFFD)))
            FUZZ_CHECK(text.toUtf8() == body);
        break;
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        // Every pair of bytes is one unit, unchanged.
        FUZZ_CHECK(text.size() == body.size() / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto first = static_cast<uint8_t>(body[2 * i]);
            const auto second = static_cast<uint8_t>(body[2 * i + 1]);
            const char16_t unit = mark.encoding == TextEncoding::Utf16LE
                                      ? char16_t(first | second << 8)
                                      : char16_t(second | first << 8);
            FUZZ_CHECK(text[i].unicode() == unit);
        }
        break;
    case TextEncoding::AnsiCodePage:
        // Each character of these code pages takes at least one byte per UTF-16 unit.
        FUZZ_CHECK(text.size() <= body.size());
        FUZZ_CHECK(WellFormedUtf16(text));
        break;
    }
    return 0;
}
