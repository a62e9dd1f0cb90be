// SPDX-License-Identifier: MIT
// The UTF-8 decoder, vectorised and scalar, against the text the bytes were made from and
// against ICU's: ill-formed bytes at every offset around the blocks it works in, and random
// texts.
#include "IcuUtf8.h"
#include "Utf8.h"

#include <QRandomGenerator>
#include <QTest>
#include <cstring>
#include <memory>

namespace {

using Decoder = qsizetype (*)(QByteArrayView, QChar *);

// From a copy of exactly the bytes into exactly the room promised, so that a read or a write
// past either end is caught by AddressSanitizer.
QString Decode(Decoder decode, QByteArrayView bytes)
{
    const auto size = size_t(bytes.size());
    const auto input = std::make_unique<char[]>(size);
    if (size != 0)
        std::memcpy(input.get(), bytes.data(), size);
    const auto output = std::make_unique<QChar[]>(size);
    const qsizetype units = decode(QByteArrayView(input.get(), bytes.size()), output.get());
    return QString(output.get(), units);
}

QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// The characters around the bytes under test.
const QString Fillers[] = {
    QStringLiteral("the quiet page keeps its margin "),
    QStringLiteral("éñøßþðæ"),
    QStringLiteral("春天的小河在石头缝里说话，"),
    QStringLiteral("a中é文b字ü"),
    QStringLiteral("x😀中é"),
};

// Whole characters of filler, from its start, that fill exactly bytes: padded with dots
// where the next character would not fit, on the side away from where the bytes under
// test go.
QByteArray FillerBytes(const QString &filler, qsizetype bytes, bool padAtStart)
{
    QByteArray text;
    for (qsizetype i = 0;; i = (i + 1) % filler.size()) {
        const qsizetype length = filler[i].isHighSurrogate() ? 2 : 1;
        const QByteArray character = filler.mid(i, length).toUtf8();
        if (text.size() + character.size() > bytes)
            break;
        text += character;
        i += length - 1;
    }
    const QByteArray pad(bytes - text.size(), '.');
    return padAtStart ? pad + text : text + pad;
}

} // namespace

class Utf8Test : public QObject
{
    Q_OBJECT

private slots:
    void atBlockEdges_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, const QByteArray &bytes, const QString &text) {
            QTest::newRow(name) << bytes << text;
        };
        constexpr char16_t R = 0xFFFD;
        // Ill-formed: one U+FFFD per maximal subpart.
        row("truncated/C2", "\xC2", Units({R}));
        row("truncated/E4", "\xE4", Units({R}));
        row("truncated/E4-BD", "\xE4\xBD", Units({R}));
        row("truncated/F0-9F", "\xF0\x9F", Units({R}));
        row("truncated/F0-9F-98", "\xF0\x9F\x98", Units({R}));
        row("truncated/F4-8F-BF", "\xF4\x8F\xBF", Units({R}));
        row("truncated/lead-before-ascii",
            "\xE4\xBD"
            "A",
            Units({R, u'A'}));
        row("truncated/lead-before-lead", "\xE4\xE4\xBD\xA0", Units({R, 0x4F60}));
        row("truncated/two-byte-lead-before-lead", "\xC3\xC3\xA9", Units({R, 0xE9}));
        row("truncated/four-byte-lead-before-three", "\xF0\x9F\xE4\xBD\xA0", Units({R, 0x4F60}));
        row("overlong/C0-AF", "\xC0\xAF", Units({R, R}));
        row("overlong/C1-BF", "\xC1\xBF", Units({R, R}));
        row("overlong/E0-80-AF", "\xE0\x80\xAF", Units({R, R, R}));
        row("overlong/E0-9F-BF", "\xE0\x9F\xBF", Units({R, R, R}));
        row("overlong/F0-80-80-AF", "\xF0\x80\x80\xAF", Units({R, R, R, R}));
        row("overlong/F0-8F-BF-BF", "\xF0\x8F\xBF\xBF", Units({R, R, R, R}));
        row("surrogate/ED-A0-80", "\xED\xA0\x80", Units({R, R, R}));
        row("surrogate/ED-BF-BF", "\xED\xBF\xBF", Units({R, R, R}));
        row("surrogate/pair-encoded", "\xED\xA0\xBD\xED\xB2\xA9", Units({R, R, R, R, R, R}));
        row("above-10FFFF/F4-90-80-80", "\xF4\x90\x80\x80", Units({R, R, R, R}));
        row("above-10FFFF/F7-BF-BF-BF", "\xF7\xBF\xBF\xBF", Units({R, R, R, R}));
        row("stray/80", "\x80", Units({R}));
        row("stray/BF", "\xBF", Units({R}));
        row("stray/run", "\x80\xBF\x80\xBF\x80", Units({R, R, R, R, R}));
        row("stray/after-character", "\xE4\xBD\xA0\x80", Units({0x4F60, R}));
        row("stray/after-two-byte", "\xC3\xA9\xA9", Units({0xE9, R}));
        row("never/F5", "\xF5", Units({R}));
        row("never/F5-to-FF", "\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF",
            Units({R, R, R, R, R, R, R, R, R, R, R}));
        row("never/FF-before-continuation", "\xFF\x80", Units({R, R}));
        // The Unicode Standard's own example of replacing maximal subparts: a truncated
        // four-byte, a truncated three-byte and a truncated two-byte sequence, then stray
        // continuation bytes, one alone and two in a row.
        row("mixed/truncated-and-stray",
            "a\xF1\x80\x80\xE1\x80\xC2"
            "b\x80"
            "c\x80\xBF"
            "d",
            Units({u'a', R, R, R, u'b', R, u'c', R, R, u'd'}));
        // Well-formed, at the limits of each length and around the surrogates: none refused.
        row("limit/U+007F", "\x7F", Units({0x7F}));
        row("limit/U+0080", "\xC2\x80", Units({0x80}));
        row("limit/U+07FF", "\xDF\xBF", Units({0x7FF}));
        row("limit/U+0800", "\xE0\xA0\x80", Units({0x800}));
        row("limit/U+D7FF", "\xED\x9F\xBF", Units({0xD7FF}));
        row("limit/U+E000", "\xEE\x80\x80", Units({0xE000}));
        row("limit/U+FFFF", "\xEF\xBF\xBF", Units({0xFFFF}));
        row("limit/U+10000", "\xF0\x90\x80\x80", Units({0xD800, 0xDC00}));
        row("limit/U+10FFFF", "\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF}));
        row("limit/U+0000", QByteArray("\0", 1), Units({0}));
    }

    // ICU, the oracle of randomTexts, replaces just what the table says: one U+FFFD for each
    // maximal subpart, not one for each byte nor one for a whole run of bad bytes.
    void icuReplacesMaximalSubparts_data() { atBlockEdges_data(); }
    void icuReplacesMaximalSubparts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(IcuUtf8(bytes), text);
    }

    // The bytes at every offset from 0 to 72 in texts of each kind, with a few bytes after
    // them or many: every place in a 16-byte block, across the 32- and 64-byte ones, and in
    // the scalar tail.
    void atBlockEdges()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        for (const QString &filler : Fillers) {
            for (qsizetype offset = 0; offset <= 72; ++offset) {
                for (const qsizetype after : {0, 1, 2, 3, 13, 17, 80}) {
                    const QByteArray before = FillerBytes(filler, offset, true);
                    const QByteArray rest = FillerBytes(filler, after, false);
                    const QByteArray input = before + bytes + rest;
                    const QString expected =
                        QString::fromUtf8(before) + text + QString::fromUtf8(rest);
                    const QString vector = Decode(DecodeUtf8Into, input);
                    const QString scalar = Decode(DecodeUtf8IntoScalar, input);
                    if (vector != expected || scalar != expected)
                        QFAIL(qPrintable(
                            QStringLiteral("filler %1, offset %2, %3 bytes after: "
                                           "vector %4, scalar %5, expected %6")
                                .arg(filler)
                                .arg(offset)
                                .arg(after)
                                .arg(QString::fromLatin1(vector.toUtf8().toHex(' ')),
                                     QString::fromLatin1(scalar.toUtf8().toHex(' ')),
                                     QString::fromLatin1(expected.toUtf8().toHex(' ')))));
                }
            }
        }
    }

    // Texts of ASCII, two-, three- and four-byte characters in proportions that change from
    // text to text decode to themselves; then, with a few bytes changed, inserted or removed,
    // both decoders still give what ICU gives.
    void randomTexts()
    {
        QRandomGenerator random(20240611);
        static const uint8_t interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF,
                                              0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE4, 0xED,
                                              0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
        for (int round = 0; round < 3000; ++round) {
            int weights[4];
            for (int &weight : weights)
                weight = random.bounded(4) == 0 ? 0 : random.bounded(1, 10);
            if (weights[0] + weights[1] + weights[2] + weights[3] == 0)
                weights[2] = 1;
            QString original;
            const int characters = random.bounded(0, 200);
            for (int c = 0; c < characters; ++c) {
                int pick = random.bounded(weights[0] + weights[1] + weights[2] + weights[3]);
                int kind = 0;
                while (pick >= weights[kind])
                    pick -= weights[kind++];
                char32_t code = 0;
                switch (kind) {
                case 0:
                    code = char32_t(random.bounded(0x00, 0x80));
                    break;
                case 1:
                    code = char32_t(random.bounded(0x80, 0x800));
                    break;
                case 2:
                    do
                        code = char32_t(random.bounded(0x800, 0x10000));
                    while (code >= 0xD800 && code <= 0xDFFF);
                    break;
                default:
                    code = char32_t(random.bounded(0x10000, 0x110000));
                }
                original += QString::fromUcs4(&code, 1);
            }
            QByteArray bytes = original.toUtf8();
            QCOMPARE(Decode(DecodeUtf8Into, bytes), original);

            const int changes = random.bounded(0, 5);
            for (int change = 0; change < changes && !bytes.isEmpty(); ++change) {
                const qsizetype at = random.bounded(bytes.size());
                const char byte = char(
                    random.bounded(2) ? interesting[random.bounded(int(std::size(interesting)))]
                                      : random.bounded(256));
                switch (random.bounded(4)) {
                case 0:
                    bytes[at] = byte;
                    break;
                case 1:
                    bytes.insert(at, byte);
                    break;
                case 2:
                    bytes.remove(at, 1);
                    break;
                default:
                    bytes.truncate(at);
                }
            }
            const QString icu = IcuUtf8(bytes);
            const QString vector = Decode(DecodeUtf8Into, bytes);
            const QString scalar = Decode(DecodeUtf8IntoScalar, bytes);
            if (vector != icu || scalar != icu)
                QFAIL(qPrintable(QStringLiteral("round %1: bytes %2: vector %3, scalar %4, ICU %5")
                                     .arg(round)
                                     .arg(QString::fromLatin1(bytes.toHex(' ')),
                                          QString::fromLatin1(vector.toUtf8().toHex(' ')),
                                          QString::fromLatin1(scalar.toUtf8().toHex(' ')),
                                          QString::fromLatin1(icu.toUtf8().toHex(' ')))));
        }
    }
};

QTEST_GUILESS_MAIN(Utf8Test)
#include "tst_utf8.moc"
