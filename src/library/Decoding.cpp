// SPDX-License-Identifier: MIT
#include "library/Decoding.h"

#include "library/AnsiCodePage.h"
#include "library/HugePages.h"
#include "library/Utf8.h"

#include <QtEndian>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

namespace {

// Turns a whole buffer of bytes into one QString. DecodeText strips the byte-order mark and picks
// a path: UTF-8 and UTF-16 go to their own routines, while anything else goes through
// DecodeCodePage to DecodeWith, which runs an ICU converter. Each call opens its own converter and
// closes it through the owning pointer, so calls share no state here.
struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Every byte sequence a converter cannot turn into a character becomes U+FFFD, whatever
// substitute the code page itself would name.
void SubstituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *,
                                    int32_t, UConverterCallbackReason reason, UErrorCode *status)
{
    // ICU also calls this on reset, close and clone, when there is nothing to replace. For a bad
    // sequence status arrives holding the error, and unless it is cleared the conversion stops
    // there.
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}


// Throws when ICU has no converter of that name, so a returned converter is never null.
Converter OpenConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("No converter for ") + name);
    ucnv_setToUCallBack(converter.get(), SubstituteReplacementCharacter, nullptr, nullptr,
                        nullptr, &status);
    return converter;
}

QString DecodeWith(const char *converterName, QByteArrayView bytes)
{
    Converter converter = OpenConverter(converterName);
    // Each character these encodings hold takes at least as many bytes as UTF-16 units,
    // and each bad sequence gives one unit; the loop below still grows the text if needed.
    QString text = UnwrittenText(bytes.size() + 1);
    const char *source = bytes.data();
    const char *sourceEnd = source + bytes.size();
    qsizetype written = 0;
    for (;;) {
        // Both pointers are worked out anew each round, as growing the text may move it; source
        // stays where ICU left it.
        auto *target = reinterpret_cast<UChar *>(text.data()) + written;
        auto *targetEnd = reinterpret_cast<UChar *>(text.data()) + text.size();
        UErrorCode status = U_ZERO_ERROR;
        // The flush argument is true because these are all the bytes: a character cut off at the
        // end is then reported as ill-formed, not held back for more input.
        ucnv_toUnicode(converter.get(), &target, targetEnd, &source, sourceEnd, nullptr, true,
                       &status);
        written = target - reinterpret_cast<UChar *>(text.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // The text has at least one unit even for empty input, so doubling always makes room.
            // Units already written are kept.
            text.resize(text.size() * 2);
            continue;
        }
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Cannot decode text: ") + u_errorName(status));
        break;
    }
    text.truncate(written);
    return text;
}

} // namespace

QString DecodeUtf8(QByteArrayView bytes)
{
    // One unit per byte is enough: a four-byte character takes two units, shorter ones take one.
    QString text = UnwrittenText(bytes.size());
    text.truncate(DecodeUtf8Into(bytes, text.data()));
    return text;
}

QString DecodeUtf16(QByteArrayView bytes, TextEncoding byteOrder)
{
    const qsizetype units = bytes.size() / 2;
    QString text = UnwrittenText(units);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
    if (byteOrder == TextEncoding::Utf16BE)
        qFromBigEndian<char16_t>(in, units, out);
    else
        qFromLittleEndian<char16_t>(in, units, out);
    return text;
}

QString DecodeCodePage(QByteArrayView bytes, int codePage)
{
    return DecodeWith(CodePageConverterName(codePage).constData(), bytes);
}

QString DecodeText(QByteArrayView bytes, int ansiCodePage)
{
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    const QByteArrayView body = bytes.sliced(mark.length);
    switch (mark.encoding) {
    case TextEncoding::Utf8:
        return DecodeUtf8(body);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return DecodeUtf16(body, mark.encoding);
    case TextEncoding::AnsiCodePage:
        // Only here does ansiCodePage matter; a mark overrides it.
        break;
    }
    return DecodeCodePage(body, ansiCodePage);
}
