// SPDX-License-Identifier: MIT
#include "AnsiCodePage.h"
#include "ArticleSearch.h"
#include "ArticlesPresent.h"
#include "CodePagePairs.h"
#include "ContentFixtures.h"
#include "ContentPaths.h"
#include "Decoding.h"
#include "LibrarySearch.h"
#include "LineBreaks.h"
#include "LoadText.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucnv.h>

namespace {

// The text in a legacy code page, by ICU.
QByteArray Encoded(const QString &text, const char *codePage)
{
    // ICU calls do nothing once the status holds a failure, so the one check at the end covers
    // both the opening and the conversion.
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(codePage, &status);
    // Four bytes a UTF-16 unit and eight to spare leave room for the one- and two-byte code pages
    // used here. Were the buffer too small, ICU would report an overflow as a failure and the
    // result would be empty.
    QByteArray bytes(text.size() * 4 + 8, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                                           reinterpret_cast<const UChar *>(text.utf16()),
                                           int32_t(text.size()), &status);
    ucnv_close(converter);
    // A failure comes back as an empty array, which a caller would write as an empty article. A
    // character the code page lacks is no failure: ICU writes its substitute character in its
    // place.
    return U_SUCCESS(status) ? bytes.first(length) : QByteArray();
}

// The mark comes first, then the units in the text's order with the bytes inside each set by
// bigEndian: "A" gives FF FE 41 00 or FE FF 00 41. A surrogate pair keeps its first half first in
// both orders.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar unit : text) {
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xFF);
        // The length is given because the byte has no terminator after it, and is itself zero for
        // ASCII text.
        bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return bytes;
}

// What the find bar counts once the article is open: the file loaded as the article view
// loads it, counted whole.
qsizetype CountInView(const QByteArray &path, const QString &searchText)
{
    UniformTextBuilder builder(true);
    // The builder handles the runs while the text is being loaded, so it has to exist before the
    // load. Finish comes after it and takes the loaded text over by a move.
    QString text = LoadText(path, [&builder](char16_t *run, qsizetype units, qsizetype expected) {
        return builder.Run(run, units, expected);
    });
    const QString shown = builder.Finish(std::move(text)).text;
    qsizetype count = 0;
    qsizetype before = 0;
    // The count is filled in by reference over the whole text, from 0 to its size. The call takes
    // "before" as well, but it is not read here.
    FoldedPattern(searchText).CountForward(shown, 0, shown.size(), 0, count, before);
    return count;
}

// The locale of a test's choosing, for the code page of files without a mark.
class Locale
{
public:
    // LC_ALL overrides LANG and the other locale variables. It belongs to the whole process, so
    // this object must be made before a search starts and outlive it; the tests declare it first,
    // and it is destroyed last. An LC_ALL that was not set comes back empty, which POSIX treats as
    // not set.
    explicit Locale(const QByteArray &name) : m_old(qgetenv("LC_ALL")) { qputenv("LC_ALL", name); }
    ~Locale() { qputenv("LC_ALL", m_old); }

private:
    QByteArray m_old;
};

// Placeholders in a test's list of articles: no file at that number, or a directory bearing the
// file's name. They are told by their content, so no article can have these very bytes as its
// text.
const QByteArray Missing = "<missing>";
const QByteArray Directory = "<directory>";

} // namespace

// The expected counts come from two sides: numbers written out in the tables, and CountInView,
// which counts the same file through the article view's loading. Random articles have the second
// alone.
class TestLibrarySearch : public QObject
{
    Q_OBJECT

private slots:
    void counts_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QList<QByteArray>>("articles");
        QTest::addColumn<QString>("searchText");
        // One count an article, in the order of the list: entry n belongs to article n + 1.
        // Missing articles and directories have a count of 0 here and are added up in
        // "unreadable".
        QTest::addColumn<QList<qsizetype>>("counts");
        QTest::addColumn<int>("unreadable");
        // The UTF-8 byte order mark. An article without it, or a UTF-16 one, is read in the code
        // page of the locale.
        const QByteArray mark("\xEF\xBB\xBF");
        using Counts = QList<qsizetype>;
        // ß folds to "ss", so all three spellings match. The literal is split after \x9F because
        // the "e" that follows is a hexadecimal digit and would be taken into the escape.
        QTest::newRow("utf8-folded-as-ctrl-f") << QByteArray("C.UTF-8")
                                               << QList<QByteArray>{mark
                                                                        + "Stra\xC3\x9F"
                                                                          "e strasse STRASSE",
                                                                    mark + "street"}
                                               << "strasse" << Counts{3, 0} << 0;
        // Counted by their bytes where those are all the ways a match is written: each after
        // the end of the one before, the Kelvin sign's three bytes as a "k".
        QTest::newRow("utf8-counted-by-bytes")
            << QByteArray("C.UTF-8")
            << QList<QByteArray>{mark + "aaaaa Aa", mark
                                                        + "\xE2\x84\xAA"
                                                          "K kk KKK"}
            << "aA" << Counts{3, 0} << 0;
        // A stray lead byte before a Kelvin sign holds the bytes of no "kk", though each of
        // its bytes is one some "kk" has at that place.
        QTest::newRow("utf8-kelvin-sign") << QByteArray("C.UTF-8")
                                          << QList<QByteArray>{mark + "aaaaa Aa",
                                                               mark
                                                                   + "\xE2\x84\xAA"
                                                                     "K kk KKK",
                                                               mark + "\xE2\xE2\x84\xAA"}
                                          << "kk" << Counts{0, 3, 0} << 0;
        // The same bytes read two ways. Without the mark, C3 is a character of its own, Ã, which
        // folds to the ã searched for; with it, C3 A9 is é and nothing matches.
        QTest::newRow("no-mark-is-the-code-page")
            << QByteArray("C.UTF-8") << QList<QByteArray>{"caf\xC3\xA9", mark + "caf\xC3\xA9"}
            << "caf\u00E3" << Counts{1, 0} << 0;
        // The two marks pick opposite byte orders. U+1D400 adds a surrogate pair to the first
        // article, and does not fold to a plain "a".
        QTest::newRow("utf16-both-orders")
            << QByteArray("C.UTF-8")
            << QList<QByteArray>{Utf16("Ab ab \U0001D400", false), Utf16("aB", true)} << "AB"
            << Counts{2, 1} << 0;
        // The first article depends on the locale to be read as GBK; the second has the mark and
        // is UTF-8 under a Chinese locale too.
        QTest::newRow("gbk-under-zh-cn")
            << QByteArray("zh_CN.UTF-8")
            << QList<QByteArray>{Encoded("中文，中文。", "windows-936"), mark + "中文"} << "中文"
            << Counts{2, 1} << 0;
        // 爸小 is B0 D6 D0 A1 in GBK, and 中 is D6 D0: bytes across two characters.
        QTest::newRow("gbk-bytes-inside-characters")
            << QByteArray("zh_CN.UTF-8")
            << QList<QByteArray>{Encoded("爸小", "windows-936"), Encoded("爸中小", "windows-936")}
            << "中" << Counts{0, 1} << 0;
        // A break in the search text matches a break of any of the three kinds, but not a space.
        QTest::newRow("match-across-a-break")
            << QByteArray("C.UTF-8")
            << QList<QByteArray>{"the end\nof it", "the end\r\nof it", "the end\rof it",
                                 "the end of it"}
            << "END\nOF" << Counts{1, 1, 1, 0} << 0;
        // The length of 7 keeps the NUL and what follows it in the array. The second "abc" lies
        // after the NUL, so the count is 1, not 2.
        QTest::newRow("nul-ends-the-text")
            << QByteArray("C.UTF-8") << QList<QByteArray>{QByteArray("abc\0abc", 7)} << "abc"
            << Counts{1} << 0;
        // FF and FE can occur nowhere in UTF-8, and each becomes its own U+FFFD. The first "a" and
        // "b" have one between them and match; the second pair has two and does not.
        QTest::newRow("malformed-utf8") << QByteArray("C.UTF-8")
                                        << QList<QByteArray>{mark
                                                             + "a\xFF"
                                                               "b a\xFF\xFE"
                                                               "b"}
                                        << "a\uFFFDb" << Counts{1} << 0;
        // The directory exists under the article's name but cannot be read as a file, so it is
        // counted with the missing article: 2 unreadable.
        QTest::newRow("missing-and-unreadable")
            << QByteArray("C.UTF-8") << QList<QByteArray>{"one", Missing, Directory, "one one"}
            << "one" << Counts{1, 0, 0, 2} << 2;
        // Found by a listing of the directory: names of more than one digit, one with a zero.
        QTest::newRow("articles-10-to-12-of-12")
            << QByteArray("C.UTF-8")
            << (QList<QByteArray>(9, Missing) << "one"
                                              << "one"
                                              << "one one")
            << "one" << Counts{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2} << 9;
        QTest::newRow("no-article-directory")
            << QByteArray("C.UTF-8") << QList<QByteArray>{Missing, Missing} << "one" << Counts{0, 0}
            << 2;
    }
    // Every article's count is what the find bar counts in it once it is open; articles that
    // are missing or cannot be read are counted apart.
    void counts()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QList<QByteArray>, articles);
        QFETCH(QString, searchText);
        QFETCH(QList<qsizetype>, counts);
        const Locale chosen(locale);
        TestLibrary library;
        for (int n = 0; n < articles.size(); ++n) {
            // Articles are numbered from 1, the list from 0, hence n + 1 here and in the calls
            // below. A missing article is simply not written.
            if (articles[n] == Directory)
                QVERIFY(
                    QDir(library.path(QString())).mkpath(QStringLiteral("txt/%1.txt").arg(n + 1)));
            else if (articles[n] != Missing)
                library.writeArticle(n + 1, articles[n]);
        }
        LibrarySearch search;
        // The spy is attached before Start, so that it is there for the signal whenever it comes.
        // The wait then runs the event loop for up to ten seconds.
        QSignalSpy finished(&search, &LibrarySearch::finished);
        search.Start(library.dir(), int(articles.size()), searchText);
        QVERIFY(finished.wait(10000));
        // Articles that could not be read count as searched too.
        QCOMPARE(search.Searched(), articles.size());
        QTEST(search.Unreadable(), "unreadable");
        qsizetype total = 0;
        for (int n = 0; n < articles.size(); ++n) {
            // An article with no match has no result, so a null pointer stands for a count of 0.
            const LibrarySearch::Found *found = search.ResultFor(n);
            QCOMPARE(found ? found->matches.count : 0, counts[n]);
            total += counts[n];
            if (articles[n] != Missing && articles[n] != Directory)
                QCOMPARE(counts[n], CountInView(ArticleFile(library.dir(), n + 1), searchText));
        }
        QCOMPARE(search.Matches(), total);
        // Results hold just the articles with matches: counts of 0, 3, 0 leave one result.
        QCOMPARE(qsizetype(search.Results().size()), counts.size() - counts.count(0));
    }

    // The first match's line is kept to show it, cut around the match when it is long.
    void context_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("match");
        // The context leaves out the line's breaks and shows the tab as a space, while the match
        // keeps the case it has in the article.
        QTest::newRow("its-line") << QByteArray("first\r\nthe Word\there\nlast") << "the Word here"
                                  << "Word";
        // Of the long line, 40 characters are kept before the match (39 x and a space) and 80
        // after it (a space and 79 y), with an ellipsis at either end.
        const QByteArray longLine = QByteArray(100, 'x') + " word " + QByteArray(100, 'y');
        QTest::newRow("cut-around")
            << longLine << "…" + QString(39, u'x') + " word " + QString(79, u'y') + "…"
            << "word";
    }
    void context()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, match);
        TestLibrary library;
        library.writeArticle(1, bytes);
        const ArticleQuery query(QStringLiteral("word"));
        // First three bytes a read, so that the line and the match are spread over several pieces,
        // then with the default sizes. Both must give the same context.
        for (const ArticleReading reading : {ArticleReading{3, 0}, ArticleReading{}}) {
            const ArticleMatches found =
                SearchArticle(ArticleFile(library.dir(), 1), query, {}, reading);
            QTEST(found.context, "context");
            // The match's start counts the ellipsis: in the cut line it is 1 + 39 + 1 = 41.
            QCOMPARE(found.context.mid(found.contextMatchStart, found.contextMatchLength), match);
        }
    }

    // Random articles in every encoding, read a few bytes at a time or in large pieces: each
    // count is the article view's.
    void agreesWithTheArticleView()
    {
        // Pieces that are awkward side by side: ß and "ss" fold alike, a lone \r may land before a
        // lone \n, 爸小 holds the GBK bytes of 中, and U+FFFD is also what malformed bytes decode to.
        const QStringList pieces = {
            QStringLiteral("a"),  QStringLiteral("A"),    QStringLiteral("ß"),
            QStringLiteral("ss"), QStringLiteral("S"),    QStringLiteral("\r\n"),
            QStringLiteral("\n"), QStringLiteral("\r"),   QStringLiteral("中"),
            QStringLiteral("文"), QStringLiteral("爸小"), QStringLiteral("\U0001D400"),
            QStringLiteral(" "),  QStringLiteral("é"),    QStringLiteral("\uFFFD")};
        // A fixed seed makes the same articles on each run, so a failure can be repeated. Adding a
        // piece or a draw changes the rounds that follow.
        QRandomGenerator random(20261218);
        const auto draw = [&](int count) {
            QString text;
            for (int i = 0; i < count; ++i)
                text += pieces[random.bounded(pieces.size())];
            return text;
        };
        // Articles without a mark are read as code page 936, the one case 2 writes and case 3 does
        // not.
        const Locale chosen("zh_CN.UTF-8");
        TestLibrary library;
        for (int round = 0; round < 200; ++round) {
            // The upper bound is left out, so this is 1 to 199 pieces. The text is never empty,
            // which the draw of a starting place in it below relies on.
            const QString text = draw(random.bounded(1, 200));
            QByteArray bytes;
            switch (random.bounded(6)) {
            case 0:
                bytes = "\xEF\xBB\xBF" + text.toUtf8();
                break;
            case 1:
                bytes = Utf16(text, random.bounded(2) == 1);
                break;
            case 2:
                // Characters that GBK lacks are substituted here. The expected count is taken from
                // the written file, not from the text, so it still holds.
                bytes = Encoded(text, "windows-936");
                break;
            case 3: // bytes the code page cannot all map
                bytes = text.toUtf8();
                break;
            case 4: // any bytes at all, breaks and NULs among them
                // The literal has 14 bytes, its NUL among them, and the bound must follow if it
                // changes: a larger one would reach past its end.
                for (int i = random.bounded(1, 300); i > 0; --i)
                    bytes += "\r\n\0abAB\x81\xD6\xD0\xFE\x80\xC3\x9F"[random.bounded(14)];
                for (int i = random.bounded(0, 40); i > 0; --i)
                    bytes += char(random.bounded(256));
                break;
            default: // a NUL, and malformed UTF-8
                // E4 B8 begins a three-byte character that the NUL cuts short. The text is then
                // repeated after the NUL, where its matches must not be counted.
                bytes = "\xEF\xBB\xBF" + text.toUtf8() + QByteArray("\xE4\xB8", 2)
                        + QByteArray(1, '\0') + text.toUtf8();
            }
            library.writeArticle(1, bytes);
            const QByteArray path = ArticleFile(library.dir(), 1);
            // Even rounds search for 1 to 3 pieces drawn anew, which may not occur at all. Odd
            // rounds take up to 5 units out of the text itself, so that matches are common; such a
            // cut may leave half a surrogate pair.
            const QString searchText =
                round % 2 == 0 ? draw(random.bounded(1, 4))
                               : text.mid(random.bounded(text.size()), random.bounded(1, 6));
            const qsizetype expected = CountInView(path, searchText);
            // Decoded a few bytes at a time, and searched in its bytes first.
            const ArticleQuery query(searchText);
            // From 1 to 23 bytes a read: small enough to part the bytes of a character, a UTF-16
            // unit or a \r\n between two reads.
            const qsizetype readBytes = random.bounded(1, 24);
            for (const ArticleReading reading : {ArticleReading{readBytes, 0}, ArticleReading{}}) {
                const ArticleMatches found = SearchArticle(path, query, {}, reading);
                QVERIFY2(found.count == expected,
                         qPrintable(QStringLiteral("%1 / %2 / read %3, whole %4: %5 != %6")
                                        .arg(QString::fromLatin1(bytes.toHex()), searchText)
                                        .arg(reading.readBytes)
                                        .arg(reading.wholeFileBytes)
                                        .arg(found.count)
                                        .arg(expected)));
            }
        }
    }

    // In code pages of one- and two-byte characters, matches are counted in the bytes, where
    // a character begins; bytes full of pairs that end one character and begin the next.
    void codePagesAgreeWithTheView_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("characters");
        QTest::newRow("GBK") << QByteArray("zh_CN.UTF-8") << QStringLiteral("中文爸小€A1");
        // The half-width ｶ and ﾅ are one byte each, among two-byte characters. The second byte of
        // 表 is 5C, a backslash when it stands alone.
        QTest::newRow("Shift-JIS") << QByteArray("ja_JP.UTF-8") << QStringLiteral("日本語ｶﾅ表a1");
        QTest::newRow("Korean") << QByteArray("ko_KR.UTF-8") << QStringLiteral("한국어글b1");
        QTest::newRow("Big5") << QByteArray("zh_TW.UTF-8") << QStringLiteral("中文許功c1");
    }

    void codePagesAgreeWithTheView()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, characters);
        const Locale chosen(locale);
        // The code page follows from the locale, so it is asked for after the locale is set. The
        // articles are then encoded in the very page the search reads them in.
        const QByteArray codePage = "windows-" + QByteArray::number(SystemAnsiCodePage());
        // Breaks, a NUL, and bytes whose meaning depends on what precedes them: 40 and 5C are
        // ASCII alone, but the second half of a pair in several of these code pages. The NUL needs
        // its length given, as a literal would end at it.
        std::vector<QByteArray> pieces = {"\r",   "\n",   "\r\n", QByteArray(1, '\0'),
                                          "\x81", "\xFE", "\x80", "\xFF",
                                          "\x7F", "\x40", "\x5C"};
        for (const QChar character : characters) {
            // 中 in GBK adds D6 D0, D6 and D0. A lone D6 before D6 D0 pairs as D6 D6 and leaves D0
            // to begin the next character, so the bytes of 中 are there but 中 is not.
            const QByteArray bytes = Encoded(character, codePage);
            pieces.push_back(bytes);
            for (const char byte : bytes) // each byte alone, where a pair may take it
                pieces.push_back(QByteArray(1, byte));
        }
        QRandomGenerator random(20261219);
        TestLibrary library;
        const QByteArray path = ArticleFile(library.dir(), 1);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes;
            for (int i = random.bounded(1, 200); i > 0; --i)
                bytes += pieces[random.bounded(int(pieces.size()))];
            library.writeArticle(1, bytes);
            QString searchText;
            for (int i = random.bounded(1, 4); i > 0; --i)
                searchText += characters[random.bounded(characters.size())];
            const ArticleMatches found = SearchArticle(path, ArticleQuery(searchText), {});
            QVERIFY2(found.count == CountInView(path, searchText),
                     qPrintable(QString::fromLatin1(bytes.toHex()) + QStringLiteral(" / ")
                                + searchText));
        }
    }

    // The code page's bytes and pairs, decoded a row at a time, come out as each decodes
    // alone; and a character is found under every way the code page writes it.
    void codePagePairsDecodeAsAlone_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QByteArrayList>("ways");
        QTest::newRow("936") << 936 << QStringLiteral("中") << QByteArrayList{"\xD6\xD0"};
        // The ways are listed in ascending order of their bytes, as the test sorts what it finds
        // before comparing.
        QTest::newRow("932-twice")
            << 932 << QStringLiteral("≒") << QByteArrayList{"\x81\xE0", "\x87\x90"};
        QTest::newRow("932-one-byte") << 932 << QStringLiteral("ｶ") << QByteArrayList{"\xB6"};
        QTest::newRow("949") << 949 << QStringLiteral("한") << QByteArrayList{"\xC7\xD1"};
        QTest::newRow("950") << 950 << QStringLiteral("許") << QByteArrayList{"\xB3\x5C"};
        QTest::newRow("1252") << 1252 << QStringLiteral("€") << QByteArrayList{"\x80"};
        // A character the code page cannot write has no ways at all, which is an empty list and
        // not a failure.
        QTest::newRow("874-unwritable") << 874 << QStringLiteral("中") << QByteArrayList{};
    }

    void codePagePairsDecodeAsAlone()
    {
        QFETCH(int, codePage);
        QFETCH(QString, character);
        QFETCH(QByteArrayList, ways);
        const CodePagePairs *pairs = CodePagePairs::For(codePage);
        QVERIFY(pairs);
        PieceDecoder decoder(TextEncoding::AnsiCodePage, codePage);
        QChar out[8];
        // A lead byte at the end of a piece might still await its second half. The newline, which
        // is no second half in these code pages, settles it, and is then chopped off the result.
        // The decoder is shared by all the calls, so none may leave a byte pending.
        const auto alone = [&](QByteArray bytes) {
            bytes += '\n';
            return QString(out, decoder.Decode(bytes, out)).chopped(1);
        };
        for (int lead = 0; lead < 256; ++lead) {
            QCOMPARE(pairs->Alone(uchar(lead)), alone(QByteArray(1, char(lead))));
            // The table has pairs exactly where the decoder's longest character is two bytes. For
            // 1252 and 874 the loop below does not run.
            QCOMPARE(pairs->HasPairs(), decoder.LongestCharacter() == 2);
            for (int trail = 0; pairs->HasPairs() && trail < 256; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                // Up to 65,536 pairs are compared; the first that differs ends the test and is
                // named in hexadecimal.
                if (pairs->Pair(uchar(lead), uchar(trail)) != alone(QByteArray(pair, 2)))
                    QFAIL(qPrintable(QString::fromLatin1(QByteArray(pair, 2).toHex())));
            }
        }
        std::vector<QByteArray> found = pairs->BytesOf(character.toUcs4().at(0));
        std::sort(found.begin(), found.end());
        QCOMPARE(QByteArrayList(found.begin(), found.end()), ways);
    }

    // The listing of the articles is given again only while the directory stays as it was,
    // a name added or removed in the same second included.
    void listingFollowsTheDirectory()
    {
        TestLibrary library;
        library.writeArticle(1, "one");
        library.writeArticle(3, "one");
        const QByteArray txt = library.dir() + "/txt";
        // The access time is left as it is and the modification time set a minute back. This has
        // to follow the two writes, since adding a name to a directory renews its time.
        const timespec longAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
        QCOMPARE(utimensat(AT_FDCWD, txt.constData(), longAgo, 0), 0);
        QCOMPARE(ArticlesPresent(library.dir(), 3, {}), (std::vector<bool>{true, false, true}));
        // Asked again with the directory untouched, the answer must be the same.
        QCOMPARE(ArticlesPresent(library.dir(), 3, {}), (std::vector<bool>{true, false, true}));
        library.writeArticle(2, "one");
        QCOMPARE(ArticlesPresent(library.dir(), 3, {}), (std::vector<bool>{true, true, true}));
        QVERIFY(QFile::remove(QString::fromLocal8Bit(ArticleFile(library.dir(), 3))));
        QCOMPARE(ArticlesPresent(library.dir(), 3, {}), (std::vector<bool>{true, true, false}));
        // The directory is as it was, but one more article is asked for: the answer has to grow to
        // four entries, not repeat the three given before.
        QCOMPARE(ArticlesPresent(library.dir(), 4, {}),
                 (std::vector<bool>{true, true, false, false}));
    }

    // A new search drops what the last one would still have found.
    void newSearchReplacesTheLast()
    {
        TestLibrary library;
        // Odd numbers hold "alpha" and even ones "beta", 100 of each, so a result of the first
        // search can be told by its article.
        for (int n = 1; n <= 200; ++n)
            library.writeArticle(n, n % 2 ? "alpha" : "beta");
        LibrarySearch search;
        QSignalSpy finished(&search, &LibrarySearch::finished);
        search.Start(library.dir(), 200, QStringLiteral("alpha"));
        // No events are handled between the two starts, so whatever the first search's threads
        // have posted by now is still undelivered.
        search.Start(library.dir(), 200, QStringLiteral("beta"));
        QVERIFY(finished.wait(10000));
        // Everything the first search's threads sent, delivered.
        search.WaitForThreads();
        // The order matters: once the threads are done nothing more can be posted, and delivering
        // what is queued would then bring out a late signal or result before the checks.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(search.Results().size(), size_t(100));
        for (const LibrarySearch::Found &found : search.Results())
            QCOMPARE(found.article % 2, 1);
    }
};

// No window is needed, but an application object is: the spy's waits and the posted events run on
// its event loop.
QTEST_GUILESS_MAIN(TestLibrarySearch)
#include "tst_librarysearch.moc"
