// SPDX-License-Identifier: MIT
#include "Decoding.h"

#include "AnsiCodePage.h"
#include "FaultAhead.h"
#include "HugePages.h"
#include "Utf8.h"

#include "ContentErrors.h"
#include <QtEndian>
#include <cstring>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

namespace {

// Every byte sequence a converter cannot turn into a character becomes U+FFFD, whatever
// substitute the code page itself would name.
void SubstituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *,
                                    int32_t, UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Units of UTF-16 in the given byte order into out; an odd last byte is left.
void Utf16Into(QByteArrayView bytes, TextEncoding byteOrder, QChar *out)
{
    const qsizetype units = bytes.size() / 2;
    auto *to = reinterpret_cast<char16_t *>(out);
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    if (byteOrder == TextEncoding::Utf16BE)
        qFromBigEndian<char16_t>(in, units, to);
    else
        qFromLittleEndian<char16_t>(in, units, to);
}

// Where a read's bytes stop being decodable on their own: before a sequence that the end
// cuts off. A byte from C0 up is never a continuation, so a sequence begun before the last
// such byte is already complete or broken and decodes the same whatever follows.
qsizetype Utf8CompleteLength(QByteArrayView bytes)
{
    for (qsizetype i = bytes.size() - 1; i >= 0 && i >= bytes.size() - 3; --i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte < 0x80)
            break;
        if (byte >= 0xC0) {
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return bytes.size() - i < length ? i : bytes.size();
        }
    }
    return bytes.size();
}

// Decodes a content file's bytes as they are read, into one text, so that the whole file
// never has to be in memory beside its text. The result is DecodeText's on all the bytes.
class StreamDecoder
{
public:
    // sizeHint: how many bytes the file is expected to have; the text is sized for it once.
    // Runs, if given, sees what each Feed of at most feedBytes decodes.
    StreamDecoder(int ansiCodePage, qint64 sizeHint, const DecodedRuns &runs = {},
                  qsizetype feedBytes = 0);
    // Keeps no text: each run goes where the last one was, once runs has seen it.
    void KeepNothing() { m_keepNothing = true; }

    // Decodes what it can of bytes and returns how many bytes at their end it left: a mark
    // or a character cut off by the end of the read. Those go first in the next call.
    qsizetype Feed(QByteArrayView bytes);
    // The text, after the last bytes (what the last Feed left).
    QString Finish(QByteArrayView rest);

private:
    void Start(QByteArrayView firstBytes);
    void Reserve(qsizetype units);
    void Convert(QByteArrayView bytes, bool last);
    void Wrote(qsizetype units);

    int m_ansiCodePage;
    qint64 m_sizeHint;
    DecodedRuns m_runs;
    qsizetype m_feedBytes;
    bool m_keepNothing = false;
    qsizetype m_expectedUnits = 0;
    bool m_started = false;
    TextEncoding m_encoding = TextEncoding::AnsiCodePage;
    QString m_text;
    qsizetype m_written = 0;
    struct ConverterCloser
    {
        void operator()(UConverter *converter) const { ucnv_close(converter); }
    };
    std::unique_ptr<UConverter, ConverterCloser> m_converter;
    std::unique_ptr<FaultAhead> m_faultAhead;
};

} // namespace

StreamDecoder::StreamDecoder(int ansiCodePage, qint64 sizeHint, const DecodedRuns &runs,
                             qsizetype feedBytes)
    : m_ansiCodePage(ansiCodePage), m_sizeHint(std::max<qint64>(sizeHint, 0)), m_runs(runs),
      m_feedBytes(feedBytes)
{
}

void StreamDecoder::Start(QByteArrayView firstBytes)
{
    m_started = true;
    m_encoding = DetectByteOrderMark(firstBytes).encoding;
    // Room for the whole expected text at once: at most one unit per byte, half that for
    // UTF-16; a file that grows while it is read makes the text grow. An eighth more is
    // kept (as address space only, never touched unless used) for the runs to grow into, as
    // lone line breaks widened to CR LF make them, and room for the last run to double:
    // growing a large buffer later would remap it, and remapped memory loses its huge pages.
    const bool utf16 = m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE;
    const qsizetype units = qsizetype(utf16 ? m_sizeHint / 2 : m_sizeHint) + 1;
    m_expectedUnits = units;
    const qsizetype lastRun = m_runs ? std::min(units, m_feedBytes) : 0;
    if (m_keepNothing) {
        // Room for one feed's run, twice, as the runs may double it.
        m_text = QString(2 * (m_feedBytes + 8), Qt::Uninitialized);
    } else {
        m_text = UnwrittenText(units + units / 8 + lastRun);
        m_faultAhead = std::make_unique<FaultAhead>(reinterpret_cast<char *>(m_text.data()),
                                                    size_t(units) * sizeof(QChar));
    }
    if (m_encoding == TextEncoding::AnsiCodePage) {
        const QByteArray name = CodePageConverterName(m_ansiCodePage);
        UErrorCode status = U_ZERO_ERROR;
        m_converter.reset(ucnv_open(name.constData(), &status));
        if (U_FAILURE(status))
            throw DecodingError::NoConverter(name);
        ucnv_setToUCallBack(m_converter.get(), SubstituteReplacementCharacter, nullptr, nullptr,
                            nullptr, &status);
    }
}

void StreamDecoder::Reserve(qsizetype units)
{
    // Whoever sees the runs may make each twice as long.
    if (m_runs)
        units *= 2;
    if (m_text.size() - m_written < units) {
        m_faultAhead.reset(); // its buffer is about to move
        m_text.resize(std::max(m_text.size() * 2, m_written + units));
    }
}

void StreamDecoder::Wrote(qsizetype units)
{
    if (m_runs)
        units =
            m_runs(reinterpret_cast<char16_t *>(m_text.data()) + m_written, units, m_expectedUnits);
    if (m_keepNothing)
        return;
    m_written += units;
    if (m_faultAhead)
        m_faultAhead->Written(size_t(m_written) * sizeof(QChar));
}

qsizetype StreamDecoder::Feed(QByteArrayView bytes)
{
    if (!m_started) {
        // The mark is three bytes at most; wait for them.
        if (bytes.size() < 3)
            return bytes.size();
        Start(bytes);
        bytes = bytes.sliced(DetectByteOrderMark(bytes).length);
    }
    switch (m_encoding) {
    case TextEncoding::Utf8: {
        const qsizetype complete = Utf8CompleteLength(bytes);
        Reserve(complete);
        Wrote(DecodeUtf8Into(bytes.first(complete), m_text.data() + m_written));
        return bytes.size() - complete;
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const qsizetype units = bytes.size() / 2;
        Reserve(units);
        Utf16Into(bytes, m_encoding, m_text.data() + m_written);
        Wrote(units);
        return bytes.size() % 2;
    }
    case TextEncoding::AnsiCodePage:
        break;
    }
    // The converter keeps a sequence cut off by the end of the read until the next call.
    Convert(bytes, false);
    return 0;
}

void StreamDecoder::Convert(QByteArrayView bytes, bool last)
{
    // ICU refuses a call given more than about a billion units of room or two billion bytes,
    // and the text of a large file has more room than that: it is converted a piece at a
    // time, each with room for the piece only. The converter carries a character cut off
    // between pieces as it does between reads.
    constexpr qsizetype PieceBytes = qsizetype(64) << 20;
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    for (;;) {
        const char *const pieceEnd = source + std::min<qsizetype>(sourceEnd - source, PieceBytes);
        // These code pages give at most one unit per byte, and one for each bad sequence.
        const qsizetype room = pieceEnd - source + 8;
        Reserve(room);
        auto *const text = reinterpret_cast<UChar *>(m_text.data());
        UChar *target = text + m_written;
        UChar *const targetEnd = target + std::min(room, m_text.size() - m_written);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter.get(), &target, targetEnd, &source, pieceEnd, nullptr,
                       last && pieceEnd == sourceEnd, &status);
        Wrote(target - text - m_written);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status))
            throw DecodingError::Failed(u_errorName(status));
        if (source == sourceEnd)
            return;
    }
}

QString StreamDecoder::Finish(QByteArrayView rest)
{
    if (!m_started) {
        Start(rest);
        rest = rest.sliced(DetectByteOrderMark(rest).length);
    }
    if (m_encoding == TextEncoding::Utf8) {
        // What is left is a cut-off sequence: it decodes to replacement characters.
        Reserve(rest.size());
        Wrote(DecodeUtf8Into(rest, m_text.data() + m_written));
    } else if (m_encoding != TextEncoding::AnsiCodePage) {
        Feed(rest); // an odd last byte is ignored
    } else {
        Convert(rest, true);
    }
    m_faultAhead.reset();
    m_text.truncate(m_written);
    return std::move(m_text);
}

QString DecodeText(QByteArrayView bytes, int ansiCodePage)
{
    StreamDecoder decoder(ansiCodePage, bytes.size());
    return decoder.Finish(bytes);
}

namespace {

// Feeds the decoder all that read gives, through buffer, and finishes it.
QString ReadThrough(StreamDecoder &decoder, QByteArray &buffer,
                    const std::function<qsizetype(char *to, qsizetype most)> &read)
{
    qsizetype left = 0;
    for (;;) {
        const qsizetype got = read(buffer.data() + left, buffer.size() - left);
        if (got == 0)
            break;
        const qsizetype have = left + got;
        left = decoder.Feed(QByteArrayView(buffer.constData(), have));
        std::memmove(buffer.data(), buffer.constData() + have - left, size_t(left));
    }
    return decoder.Finish(QByteArrayView(buffer.constData(), left));
}

} // namespace

QString DecodeWhileReading(int ansiCodePage, qint64 sizeHint, qsizetype bufferBytes,
                           const std::function<qsizetype(char *to, qsizetype most)> &read,
                           const DecodedRuns &runs)
{
    // Room for what a read leaves (three bytes at most) and more.
    QByteArray buffer(std::max<qsizetype>(bufferBytes, 8), Qt::Uninitialized);
    StreamDecoder decoder(ansiCodePage, sizeHint, runs, buffer.size());
    return ReadThrough(decoder, buffer, read);
}

void DecodeInRuns(int ansiCodePage, qsizetype bufferBytes,
                  const std::function<qsizetype(char *to, qsizetype most)> &read,
                  const DecodedRuns &runs)
{
    QByteArray buffer(std::max<qsizetype>(bufferBytes, 8), Qt::Uninitialized);
    StreamDecoder decoder(ansiCodePage, buffer.size(), runs, buffer.size());
    decoder.KeepNothing();
    ReadThrough(decoder, buffer, read);
}

PieceDecoder::PieceDecoder(TextEncoding encoding, int ansiCodePage) : m_encoding(encoding)
{
    if (encoding != TextEncoding::AnsiCodePage)
        return;
    const QByteArray name = CodePageConverterName(ansiCodePage);
    UErrorCode status = U_ZERO_ERROR;
    m_converter = ucnv_open(name.constData(), &status);
    if (U_FAILURE(status))
        throw DecodingError::NoConverter(name);
    ucnv_setToUCallBack(m_converter, SubstituteReplacementCharacter, nullptr, nullptr, nullptr,
                        &status);
}

PieceDecoder::~PieceDecoder()
{
    if (m_converter)
        ucnv_close(m_converter);
}

int PieceDecoder::LongestCharacter() const
{
    return m_converter ? ucnv_getMaxCharSize(m_converter) : 4;
}

qsizetype PieceDecoder::Decode(QByteArrayView piece, QChar *out)
{
    if (!m_converter)
        return DecodeUtf8Into(piece, out);
    ucnv_resetToUnicode(m_converter);
    const char *source = piece.data();
    auto *target = reinterpret_cast<UChar *>(out);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(m_converter, &target, target + piece.size(), &source,
                   piece.data() + piece.size(), nullptr, true, &status);
    if (U_FAILURE(status))
        throw DecodingError::Failed(u_errorName(status));
    return target - reinterpret_cast<UChar *>(out);
}
