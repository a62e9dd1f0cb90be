// SPDX-License-Identifier: MIT
#include "AnsiCodePage.h"
#include "Decoding.h"
#include "FaultAhead.h"
#include "LineRules.h"
#include "PiecewiseReading.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Builds text from bare UTF-16 units, so that an expected value can hold a lone surrogate or a
// NUL, as in Units({0xD800, u'A'}).
QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// An independent, byte-by-byte reading of the Unicode Standard's Table 3-7 (well-formed
// UTF-8) with one U+FFFD per maximal subpart of an ill-formed sequence.
QString ReferenceUtf8(QByteArrayView bytes)
{
    QString out;
    qsizetype i = 0;
    // Goes through unsigned char, because plain char may be signed and 0xC2 would then compare as
    // a negative number.
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        const unsigned char b = byte(i);
        int need = 0;
        // The range allowed for the next continuation byte only. Some lead bytes narrow it for the
        // byte right after them.
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // Two-byte leads start at C2: C0 and C1 could only begin overlong forms, so they fall
            // through to the last branch.
            need = 1;
            cp = b & 0x1F;
        } else if (b == 0xE0) {
            need = 2;
            // Below A0 the three bytes would encode a value under U+0800, which has a shorter
            // form.
            lo = 0xA0;
            cp = b & 0x0F;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            need = 2;
            cp = b & 0x0F;
        } else if (b == 0xED) {
            need = 2;
            // Above 9F the value would be a surrogate, U+D800 to U+DFFF, which UTF-8 may not
            // encode.
            hi = 0x9F;
            cp = b & 0x0F;
        } else if (b == 0xF0) {
            need = 3;
            // Below 90 the value would be under U+10000 and so overlong.
            lo = 0x90;
            cp = b & 0x07;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
            cp = b & 0x07;
        } else if (b == 0xF4) {
            need = 3;
            // Above 8F the value would pass U+10FFFF, the last code point.
            hi = 0x8F;
            cp = b & 0x07;
        } else {
            // Reached by stray continuation bytes, C0, C1 and F5 to FF. None can start a sequence,
            // so each is replaced on its own.
            out.append(QChar(0xFFFD));
            ++i;
            continue;
        }
        // Takes continuation bytes for as long as they fit. With F1 80 80 E1, need is 3; the two
        // 80s are accepted, E1 is out of range, and the loop stops with got at 2 and j on E1.
        qsizetype j = i + 1;
        int got = 0;
        while (got < need && j < bytes.size()) {
            const unsigned char c = byte(j);
            if (c < lo || c > hi)
                break;
            cp = (cp << 6) | (c & 0x3F);
            // The narrowed range applies to the second byte alone; from the third on, any
            // continuation byte will do.
            lo = 0x80;
            hi = 0xBF;
            ++j;
            ++got;
        }
        // Too few bytes, through a bad byte or the end of input: the accepted part becomes one
        // U+FFFD. Resuming at j leaves the offending byte to be read afresh as a possible lead,
        // and since j is at least i + 1 the loop always advances.
        if (got < need) {
            out.append(QChar(0xFFFD));
            i = j;
            continue;
        }
        // Values above U+FFFF become a surrogate pair: F0 9F 98 80 gives cp 0x1F600, stored as
        // D83D DE00.
        out.append(QString::fromUcs4(&cp, 1));
        i = j;
    }
    return out;
}

} // namespace

// Tests the way from a file's bytes to lines of text. A mark at the start decides the encoding,
// and the code page counts only for bytes without one. The same decoding is tried on whole
// buffers, in small reads, with a callback that rewrites the text in place, and with a helper that
// faults memory pages in ahead of the writer. ReferenceUtf8 supplies the expected text where fixed
// rows would not reach. The remaining tests cover the choice of code page from the locale and the
// splitting into lines.
class DecodingTest : public QObject
{
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("text");

        // A plain literal becomes a QByteArray that ends at its first NUL, so rows with zero bytes
        // pass an explicit length.
        const auto row = [](const char *name, const QByteArray &bytes, int codePage,
                            const QString &text) {
            QTest::newRow(name) << bytes << codePage << text;
        };
        // Marks
        row("utf8-mark",
            "\xEF\xBB\xBF"
            "A\xE4\xBD\xA0",
            1252, Units({u'A', 0x4F60}));
        // After the mark come 41 00 and 60 4F; with the low byte first, they are the units 0041
        // and 4F60.
        row("utf16le-mark",
            QByteArray("\xFF\xFE"
                       "A\0`O",
                       6),
            1252, Units({u'A', 0x4F60}));
        // The same two units with the high byte first: 00 41, then 4F 60.
        row("utf16be-mark", QByteArray("\xFE\xFF\0AO`", 6), 1252, Units({u'A', 0x4F60}));
        row("utf8-mark-only", "\xEF\xBB\xBF", 1252, QString());
        row("utf16le-mark-only", "\xFF\xFE", 1252, QString());
        row("utf16be-mark-only", "\xFE\xFF", 1252, QString());
        row("empty", "", 1252, QString());
        // One byte is too short for the mark FF FE, so it is ordinary content and goes through the
        // code page.
        row("short/FF-alone-is-1252", "\xFF", 1252, Units({0x00FF}));
        row("short/EF-BB-is-not-a-mark", "\xEF\xBB", 1252, Units({0x00EF, 0x00BB}));
        row("short/FE-alone", "\xFE", 1252, Units({0x00FE}));
        // Only one mark is looked for. FF FE after it is content, and as neither byte can occur in
        // UTF-8, each gives its own U+FFFD.
        row("utf8-mark-wins-over-nothing-else", "\xEF\xBB\xBF\xFF\xFE", 1252,
            Units({0xFFFD, 0xFFFD}));
        // UTF-16
        row("utf16le/odd-last-byte-ignored",
            QByteArray("\xFF\xFE"
                       "A\0B",
                       5),
            1252, QStringLiteral("A"));
        // The 00 left after the unit 00 41 is dropped without a replacement character, unlike a
        // cut character in UTF-8 or a code page.
        row("utf16be/odd-last-byte-ignored", QByteArray("\xFE\xFF\0A\0", 5), 1252,
            QStringLiteral("A"));
        // UTF-16 units pass through unchecked, so a lone surrogate stays as it is. Surrogates
        // encoded in UTF-8 are replaced instead, as table-3-10 shows.
        row("utf16le/unpaired-high-surrogate",
            QByteArray("\xFF\xFE\x00\xD8"
                       "A\0",
                       6),
            1252, Units({0xD800, u'A'}));
        row("utf16be/unpaired-low-surrogate", QByteArray("\xFE\xFF\xDC\x00", 4), 1252,
            Units({0xDC00}));
        row("utf16le/pair", QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6), 1252,
            Units({0xD83D, 0xDE00}));
        // Decoding keeps a NUL like any other unit; it is SplitLines that ends the text there.
        row("utf16le/nul-kept",
            QByteArray("\xFF\xFE"
                       "A\0\0\0B\0",
                       8),
            1252, Units({u'A', 0, u'B'}));
        // Malformed UTF-8: one U+FFFD per maximal subpart (Unicode Standard, Tables 3-8 to 3-11)
        row("utf8/table-3-8",
            "\xEF\xBB\xBF"
            "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
            1252, Units({0x61, 0xFFFD, 0xFFFD, 0xFFFD, 0x62, 0xFFFD, 0x63, 0xFFFD, 0xFFFD, 0x64}));
        // No byte here can be followed by the next one: E0 needs A0 or more after it, F0 needs 90
        // or more. So each of the eight is replaced separately.
        row("utf8/table-3-9-overlongs",
            "\xEF\xBB\xBF"
            "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41",
            1252, Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x41}));
        row("utf8/table-3-10-surrogates",
            "\xEF\xBB\xBF"
            "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41",
            1252, Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x41}));
        row("utf8/table-3-11-above-10FFFF",
            "\xEF\xBB\xBF"
            "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42",
            1252, Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x41, 0xFFFD, 0xFFFD, 0x42}));
        // Four cut sequences, E1 80, E2, F0 91 92 and F1 BF, give one U+FFFD each, however many
        // bytes they hold.
        row("utf8/table-3-11-truncated",
            "\xEF\xBB\xBF"
            "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41",
            1252, Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x41}));
        // E4 opens a three-byte character, but the input ends after two: both bytes together make
        // one replacement.
        row("utf8/truncated-at-end",
            "\xEF\xBB\xBF"
            "ab\xE4\xBD",
            1252, Units({u'a', u'b', 0xFFFD}));
        row("utf8/supplementary", "\xEF\xBB\xBF\xF0\x9F\x98\x80", 1252, Units({0xD83D, 0xDE00}));
        // Code pages, for files without a mark
        row("936/gbk", "\xC4\xE3\xBA\xC3", 936, QStringLiteral("你好"));
        // 20 cannot be a trail byte. Only the lead is replaced and the space survives, so a
        // damaged character does not swallow the one after it.
        row("936/bad-trail-byte", "\x81\x20\x41", 936, Units({0xFFFD, 0x20, 0x41}));
        // A lead byte with nothing after it is replaced, not silently dropped.
        row("936/lead-byte-at-end", "A\x81", 936, Units({u'A', 0xFFFD}));
        row("950/big5", "\xA4\xA4\xA4\xE5", 950, QStringLiteral("中文"));
        // The 41 here is the trail byte of ア, not the letter A. A byte below 80 can therefore be
        // judged only together with the one before it.
        row("932/shift-jis", "\x82\xA0\x83\x41", 932, QStringLiteral("あア"));
        row("949/korean", "\xC7\xD1", 949, QStringLiteral("한"));
        row("1251/cyrillic", "\xCF\xF0\xE8\xE2\xE5\xF2", 1251, QStringLiteral("Привет"));
        row("1252/western", "\x80\xE9\xFC", 1252, QStringLiteral("€éü"));
        // Without a mark UTF-8 is not guessed at: the three bytes become three characters of code
        // page 1252.
        row("1252/utf8-without-mark-is-garbled", "\xE4\xBD\xA0", 1252, Units({0xE4, 0xBD, 0xA0}));
        row("1253/greek", "\xC1\xE8", 1253, QStringLiteral("Αθ"));
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QString, text);
        QCOMPARE(DecodeText(bytes, codePage), text);
        // Read in pieces as small as a byte, with no idea of the size beforehand: a mark or
        // a character split between reads decodes as if read whole.
        for (const qsizetype piece : {1, 2, 3, 5})
            QCOMPARE(DecodeInPieces(bytes, codePage, piece), text);
    }

    // Random bytes behind a UTF-8 mark decode as the byte-by-byte reference says.
    void utf8MatchesReferenceOnRandomBytes()
    {
        // A fixed seed makes every run try the same bytes, so a failure can be repeated.
        QRandomGenerator random(20131109);
        for (int round = 0; round < 2000; ++round) {
            // The upper bound is exclusive: lengths run from 1 to 39 bytes, short enough for
            // sequences to be cut by the end quite often.
            QByteArray bytes(random.bounded(1, 40), Qt::Uninitialized);
            for (char &b : bytes) {
                // Mostly bytes near the interesting boundaries.
                static const unsigned char pool[] = {
                    0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                    0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF, 0x00};
                // One byte in three comes from the full range, the others from the pool. Uniform
                // bytes alone would seldom form the long, nearly valid sequences in which the
                // range limits matter.
                b = static_cast<char>(random.bounded(3) == 0
                                          ? random.bounded(256)
                                          : pool[random.bounded(int(sizeof pool))]);
            }
            // The added mark selects UTF-8, so the 1252 has no effect. The reference gets the
            // bytes without the mark, as it would decode the mark as a character.
            QCOMPARE(DecodeText("\xEF\xBB\xBF" + bytes, 1252), ReferenceUtf8(bytes));
        }
    }

    void characterAcrossPieces_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("character");
        QTest::addColumn<QString>("text");
        QTest::newRow("936/two-bytes") << 936 << QByteArray("\xC4\xE3") << QStringLiteral("你");
        QTest::newRow("932/two-bytes") << 932 << QByteArray("\x82\xA0") << QStringLiteral("あ");
        // Each row's text must be a single unit, because the length check in the test counts on
        // it.
        QTest::newRow("1252/one-byte") << 1252 << QByteArray("\x80") << QStringLiteral("€");
    }

    // A large buffer decoded at once is converted in pieces of 64 MiB; a character across
    // the first boundary, or starting just after it, is whole.
    void characterAcrossPieces()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, character);
        QFETCH(QString, text);
        // Has to match the piece size the decoder uses. If that changes and this does not, the
        // test still passes but no longer touches a boundary.
        constexpr qsizetype Piece = qsizetype(64) << 20;
        // At Piece - 1 a two-byte character has its lead in the first piece and its trail in the
        // second; at Piece it opens the second piece.
        for (const qsizetype at : {Piece - 1, Piece}) {
            QByteArray bytes(Piece + 16, 'a');
            bytes.replace(at, character.size(), character);
            const QString decoded = DecodeText(bytes, codePage);
            // The character's bytes become one unit. With two bytes that is 67,108,880 - 2 + 1 =
            // 67,108,879.
            QCOMPARE(decoded.size(), bytes.size() - character.size() + 1);
            // Everything before the character is one-byte letters, so its byte offset is also its
            // index in the text. The letters on either side show that nothing beside it was lost
            // or repeated.
            QCOMPARE(decoded.mid(at - 1, 3), u'a' + text + u'a');
        }
    }

    void runsSeeTheTextAsItIsDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<qsizetype>("bufferBytes");
        QTest::addColumn<double>("hintFactor");
        // The pattern is nine bytes long and ends in a lead byte with no continuation. Reads of
        // seven bytes cut it at a different place each time, so valid and broken sequences are
        // both split.
        const QByteArray utf8 =
            QByteArray("\xEF\xBB\xBF") + QByteArray("ab\xE4\xBD\xA0\r\nc\xE4").repeated(300);
        const QByteArray utf16 =
            QByteArray("\xFF\xFE") + QByteArray("a\0\r\0\n\0\x60\x4F").repeated(300) + "x";
        const QByteArray gbk = QByteArray("\xC4\xE3\xBA\xC3" "a\n").repeated(300);
        QTest::newRow("utf8/reads-cut-sequences") << utf8 << 1252 << qsizetype(7) << 1.0;
        QTest::newRow("utf8/one-read") << utf8 << 1252 << (qsizetype(1) << 20) << 1.0;
        // The factor scales the size announced beforehand: 2703 bytes times 0.1 announces 270, as
        // if the file had grown after it was measured. A factor of 0.0 announces nothing at all.
        QTest::newRow("utf8/file-grew") << utf8 << 1252 << qsizetype(64) << 0.1;
        QTest::newRow("utf16/odd-last-byte") << utf16 << 1252 << qsizetype(9) << 1.0;
        QTest::newRow("gbk/cut-characters") << gbk << 936 << qsizetype(5) << 1.0;
        QTest::newRow("gbk/file-grew") << gbk << 936 << qsizetype(4096) << 0.0;
    }

    // Whoever sees the runs may make each twice as long, in place, and the text is then what
    // they made: here every unit is doubled, which needs all the room there is.
    void runsSeeTheTextAsItIsDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(qsizetype, bufferBytes);
        QFETCH(double, hintFactor);
        QString doubled;
        for (const QChar unit : DecodeText(bytes, codePage))
            doubled += QString(2, unit);
        qsizetype at = 0;
        const QString text = DecodeWhileReading(
            codePage, qint64(double(bytes.size()) * hintFactor), bufferBytes,
            [&](char *to, qsizetype most) {
                // Serves the bytes in order, never more than asked for, and returns 0 once they
                // are used up.
                const qsizetype n = std::min(most, bytes.size() - at);
                std::memcpy(to, bytes.constData() + at, size_t(n));
                at += n;
                return n;
            },
            [](char16_t *run, qsizetype units, qsizetype) {
                // Works from the end because the doubling is in place: unit i lands on 2i and 2i +
                // 1. For "ab", b goes to slots 2 and 3 before a fills 0 and 1; going forward, a
                // would overwrite b before it was read.
                for (qsizetype i = units - 1; i >= 0; --i)
                    run[2 * i] = run[2 * i + 1] = run[i];
                // The run's new length, from which the decoder knows how much of the room now
                // holds text.
                return units * 2;
            });
        QCOMPARE(text, doubled);
    }

    void largeTextWhileFaultingAhead_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("hintFactor");
        // A text large enough for its pages to be faulted in beside the decoding, with the
        // file's size as expected, grown since it was measured (the text's room then moves
        // while the helper works on it) and shrunk; Chinese fills a third of its room.
        const QByteArray english = "The quick brown fox jumps over the lazy dog.\n";
        const QByteArray chinese = "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C\n";
        QTest::newRow("english/size-as-expected") << english << 1.0;
        QTest::newRow("english/file-grew") << english << 0.3;
        QTest::newRow("english/file-shrank") << english << 2.0;
        QTest::newRow("chinese/size-as-expected") << chinese << 1.0;
    }

    // What is read is the text, byte for byte, whatever the helper faulting pages in does.
    void largeTextWhileFaultingAhead()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, hintFactor);
        // About twice FaultAhead::Smallest, so the text is well past the size the helper is meant
        // for.
        QByteArray bytes =
            "\xEF\xBB\xBF" + line.repeated(qsizetype(FaultAhead::Smallest * 2) / line.size());
        // Numbered lines, so that a page written out of place would show.
        for (qsizetype at = 3, n = 0; at + 8 < bytes.size(); at += 4099, ++n)
            std::memcpy(bytes.data() + at,
                        QByteArray::number(n % 100000000, 16).rightJustified(8, '0').constData(),
                        8);
        qsizetype at = 0;
        // The announced size sets the room prepared at first; the real end is told only by the
        // reader returning 0.
        const QString text =
            DecodeWhileReading(1252, qint64(double(bytes.size()) * hintFactor), qsizetype(4) << 20,
                               [&](char *to, qsizetype most) {
                                   const qsizetype n = std::min(most, bytes.size() - at);
                                   std::memcpy(to, bytes.constData() + at, size_t(n));
                                   at += n;
                                   return n;
                               });
        // The numbers written over the text can cut Chinese characters apart, so the expected text
        // comes from the reference decoder, which replaces the broken parts by the same rule. The
        // three bytes of the mark are left out.
        QVERIFY(text == ReferenceUtf8(bytes.sliced(3)));
    }

    // The helper stops when told, with the writer far behind, and gives back the pages it
    // faulted past what was written; what was written stays. The buffer begins inside a page,
    // as a string's text does, after its header.
    void faultAheadGivesBackWhatWasNotWritten()
    {
        const auto page = size_t(sysconf(_SC_PAGESIZE));
        const size_t mapped = FaultAhead::Smallest * 4;
        // Fresh anonymous pages have no memory behind them until they are touched, so counting
        // resident pages shows how far the helper and the writer have gone.
        void *const mapping =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        auto *const pages = static_cast<char *>(mapping);
        // Counts the pages in memory between two offsets. Both must be multiples of the page size:
        // mincore refuses an unaligned start, and the vector has one entry per whole page, with
        // residency in its lowest bit.
        const auto resident = [&](size_t from, size_t to) {
            std::vector<unsigned char> in((to - from) / page);
            mincore(pages + from, to - from, in.data());
            return size_t(
                std::count_if(in.begin(), in.end(), [](unsigned char p) { return p & 1; }));
        };
        constexpr size_t Header = 24;
        // With 4096-byte pages this is 12,293 bytes; after the header they end at offset 12,317,
        // inside page 3 counted from 0. Page 4 is thus the first that holds nothing written.
        const size_t written = 3 * page + 5;
        {
            // The inner block matters: the helper must be destroyed, and so stopped, before the
            // pages are counted below and the mapping is removed.
            FaultAhead helper(pages + Header, mapped - Header);
            std::memset(pages + Header, 'w', written);
            helper.Written(written);
            // The helper faults in the window past the writer, at its own pace.
            const size_t windowEnd = FaultAhead::Window - (FaultAhead::Window >> 3);
            // The helper runs beside this thread, so its progress has to be polled for. The
            // deadline turns a helper that never gets there into a failure instead of an endless
            // wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (resident(windowEnd - page, windowEnd) == 0
                   && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Proves that pages past the writer really were faulted in. Without this, the zero
            // expected below would also hold for a helper that did nothing.
            QVERIFY(resident(windowEnd - page, windowEnd) == 1);
        }
        // Counting starts at page 4, since page 3 is only partly written and has to stay.
        QCOMPARE(resident(4 * page, mapped), size_t(0));
        // Giving back a page that holds written bytes would make them read as zeros, which this
        // would show, above all in the last, partly filled page.
        QCOMPARE(QByteArrayView(pages + Header, qsizetype(written)),
                 QByteArray(qsizetype(written), 'w'));
        munmap(mapping, mapped);
    }

    // Each pair of bytes is one unit, whatever the units are.
    void utf16IsUnitByUnit()
    {
        QRandomGenerator random(7);
        // An odd length on purpose: 4097 bytes make 2048 units, and the last byte is dropped.
        QByteArray bytes(4097, Qt::Uninitialized);
        for (char &b : bytes)
            b = static_cast<char>(random.bounded(256));
        const QString little = DecodeText("\xFF\xFE" + bytes, 1252);
        const QString big = DecodeText("\xFE\xFF" + bytes, 1252);
        QCOMPARE(little.size(), 2048);
        for (int i = 0; i < 2048; ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
            // Both readings come from the same pair with the roles swapped: 41 00 is 0041 in
            // little-endian order and 4100 in big-endian order. Surrogates may turn up in the
            // random data and must pass unchanged.
            QCOMPARE(little.at(i).unicode(), char16_t(lo | hi << 8));
            QCOMPARE(big.at(i).unicode(), char16_t(hi | lo << 8));
        }
    }

    void codePageForLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("codePage");
        // The encoding suffix does not count: zh_CN.UTF-8 and zh_SG.GBK both give 936. For Chinese
        // the territory decides between 936 and 950, and for Serbian the modifier @latin moves
        // 1251 to 1250, while @euro changes nothing for German. C, POSIX and an empty name give
        // 1252.
        const std::pair<const char *, int> rows[] = {{"zh_CN.UTF-8", 936},  {"zh_SG.GBK", 936},
                                                     {"zh_TW.UTF-8", 950},  {"zh_HK", 950},
                                                     {"zh_MO.UTF-8", 950},  {"ja_JP.UTF-8", 932},
                                                     {"ko_KR.EUC-KR", 949}, {"th_TH", 874},
                                                     {"vi_VN", 1258},       {"ru_RU.UTF-8", 1251},
                                                     {"uk_UA", 1251},       {"bg_BG", 1251},
                                                     {"sr_RS", 1251},       {"sr_RS@latin", 1250},
                                                     {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250},
                                                     {"hu_HU", 1250},       {"el_GR.UTF-8", 1253},
                                                     {"tr_TR", 1254},       {"az_AZ", 1254},
                                                     {"he_IL", 1255},       {"ar_EG", 1256},
                                                     {"fa_IR", 1256},       {"ur_PK", 1256},
                                                     {"et_EE", 1257},       {"lv_LV", 1257},
                                                     {"lt_LT", 1257},       {"en_US.UTF-8", 1252},
                                                     {"de_DE@euro", 1252},  {"fr_FR", 1252},
                                                     {"C", 1252},           {"C.UTF-8", 1252},
                                                     {"POSIX", 1252},       {"", 1252}};
        // The empty locale gets a visible row name, so that its result can be told apart in the
        // output.
        for (const auto &[locale, codePage] : rows)
            QTest::newRow(*locale ? locale : "(empty)") << QString::fromLatin1(locale) << codePage;
    }

    void codePageForLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, codePage);
        QCOMPARE(AnsiCodePageForLocale(locale.toStdString()), codePage);
    }

    void localeVariablesInOrder_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcCtype");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<int>("codePage");
        QTest::newRow("LC_ALL-wins")
            << QByteArray("ja_JP.UTF-8") << QByteArray("ru_RU") << QByteArray("zh_CN") << 932;
        QTest::newRow("LC_CTYPE-next")
            << QByteArray() << QByteArray("ru_RU") << QByteArray("zh_CN") << 1251;
        QTest::newRow("LANG-last")
            << QByteArray() << QByteArray() << QByteArray("zh_CN.UTF-8") << 936;
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << 1252;
    }

    void localeVariablesInOrder()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcCtype);
        QFETCH(QByteArray, lang);
        QFETCH(int, codePage);
        // An empty column removes the variable instead of setting it to an empty string, so the
        // rows describe variables that are absent.
        const auto set = [](const char *name, const QByteArray &value) {
            value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
        };
        set("LC_ALL", lcAll);
        set("LC_CTYPE", lcCtype);
        set("LANG", lang);
        // The rows change the environment within one process, so the code page must be worked out
        // anew on each call; a remembered answer would fail the second row.
        QCOMPARE(SystemAnsiCodePage(), codePage);
        qunsetenv("LC_ALL");
        qunsetenv("LC_CTYPE");
        // The environment belongs to the whole process, so later tests get a known locale back.
        qputenv("LANG", "C.UTF-8");
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one-line") << QStringLiteral("a") << QStringList{"a"};
        QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("lone-cr-and-lf") << QStringLiteral("a\rb\nc") << QStringList{"a", "b", "c"};
        // Only CR followed by LF counts as one break. In the reverse order they are two, with an
        // empty line between them.
        QTest::newRow("lf-cr-adds-empty") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
        // A break ends a line and does not start another, so the end of the text right after it
        // adds nothing.
        QTest::newRow("trailing-break-adds-nothing") << QStringLiteral("a\r\n") << QStringList{"a"};
        QTest::newRow("blank-lines-kept")
            << QStringLiteral("a\r\n\r\nb\n\nc") << QStringList{"a", "", "b", "", "c"};
        QTest::newRow("only-a-break") << QStringLiteral("\r\n") << QStringList{""};
        // The first break ends "a" and the second ends an empty line, which is kept.
        QTest::newRow("two-trailing-breaks") << QStringLiteral("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("spaces-not-trimmed")
            << QStringLiteral(" a \r\n\tb") << QStringList{" a ", "\tb"};
        // The explicit length of 5 carries the text past the NUL. The NUL ends the whole text, not
        // just its line: "c" after the break is lost as well.
        QTest::newRow("nul-inside-line-ends-text")
            << QString::fromUtf16(u"a\0b\nc", 5) << QStringList{"a"};
        QTest::newRow("nul-at-start-gives-nothing")
            << QString::fromUtf16(u"\0a", 2) << QStringList();
        // The NUL comes where a new line would begin, so that line is still empty and is not
        // added.
        QTest::newRow("nul-after-break") << QString::fromUtf16(u"a\r\n\0b", 5) << QStringList{"a"};
        QTest::newRow("duplicates-kept") << QStringLiteral("x\nx") << QStringList{"x", "x"};
    }

    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QStringList got;
        // The lines are views, so each is copied into a string of its own for the comparison.
        for (QStringView line : SplitLines(text))
            got.append(line.toString());
        QCOMPARE(got, lines);
    }
};

QTEST_GUILESS_MAIN(DecodingTest)
#include "tst_decoding.moc"
