// SPDX-License-Identifier: MIT
#include "CaseFolding.h"
#include "FoldedSearch.h"
#include "MatchCounter.h"
#include "StepwiseSearch.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Every match a slow, plain reading finds: each run of whole characters whose folding is
// the search text's, tried at every start and end.
std::vector<TextMatch> MatchesByBruteForce(QStringView text, QStringView searchText)
{
    // The three replacements run in this order so that each break ends up as one "\r\n": a pair is
    // first reduced to "\n", then a lone "\r" is too, and only then is each "\n" widened. "a\rb"
    // and "a\nb" both become "a\r\nb". Widening first would turn the "\n" of an existing pair into
    // a second "\r\n". Only the search text is rewritten; the text is compared as it stands, so
    // positions found are positions in it.
    QString uniform = searchText.toString();
    uniform.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString wanted = CaseFolded(uniform);
    // True for a position that splits a "\r\n" or a surrogate pair. Both ends of the text count as
    // whole boundaries, and the range check also keeps the two lookups inside the text.
    const auto between = [&](qsizetype at) {
        return at > 0 && at < text.size()
               && ((text[at - 1] == u'\r' && text[at] == u'\n')
                   || (text[at - 1].isHighSurrogate() && text[at].isLowSurrogate()));
    };
    std::vector<TextMatch> found;
    for (qsizetype start = 0; start < text.size(); ++start) {
        if (between(start))
            continue;
        // The end starts one past the start, so a match covers at least one unit, and it may reach
        // text.size(). The shortest fitting run is taken and the next start tried, so the list is
        // in ascending order of start and holds overlapping matches: "aa" in "aaaa" gives 0..2,
        // 1..3 and 2..4. The checks below depend on that order.
        for (qsizetype end = start + 1; end <= text.size(); ++end)
            if (!between(end) && CaseFolded(text.sliced(start, end - start)) == wanted) {
                found.push_back({start, end});
                break;
            }
    }
    return found;
}

} // namespace

// Checks the folded search in layers. Fixed rows pin down single rules of the prefix test and of
// FindForward, random texts hold the pattern's forward, backward and counting passes against
// MatchesByBruteForce, and the last tests drive the searches that work in slices and want the same
// answer for each slice size.
class TestFoldedSearch : public QObject
{
    Q_OBJECT

private slots:
    void caseFoldedPrefix_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        const QString longTitle =
            QStringLiteral("Éléments de la théorie des ensembles, tome premier");
        QTest::newRow("ascii-other-letter") << "beta"
                                            << "a" << false;
        QTest::newRow("ascii-other-case") << "Beta"
                                          << "bE" << true;
        // U+212A folds to a plain "k", so one non-ASCII unit has to match an ASCII one, here from
        // the typed side and in the next row from the title's side.
        QTest::newRow("kelvin-sign-typed") << "kilo"
                                           << "\u212A" << true;
        QTest::newRow("kelvin-sign-in-title") << "\u212Aelvin"
                                              << "ke" << true;
        // The title folds to "strasse", so the typed "strass" ends halfway through what "ß" folds
        // to. A prefix may end there, whereas FindForward refuses such a half in the row
        // half-a-sharp-s-is-no-match.
        QTest::newRow("sharp-s-in-title") << "straße"
                                          << "STRASS" << true;
        QTest::newRow("sharp-s-typed") << "STRASSE"
                                       << "straß" << true;
        QTest::newRow("surrogate-pair") << "\U0001D400bc"
                                        << "\U0001D400b" << true;
        QTest::newRow("longer-than-the-title") << "ab"
                                               << "abc" << false;
        QTest::newRow("long-prefix") << longTitle << longTitle.toUpper().first(40) << true;
    }
    // Type-to-find compares under full case folding, whatever the first letter.
    void caseFoldedPrefix()
    {
        QFETCH(QString, title);
        QFETCH(QString, typed);
        // The typed text is handed over already folded, the title as it is. Passing unfolded typed
        // text would compare capitals with folded letters.
        QTEST(StartsWithCaseFolded(title, CaseFolded(typed)), "found");
    }

    // Start and end count UTF-16 units of the text as written, not of its folding, and the end is
    // exclusive. A pair of -1 stands for no match.
    void findForward_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("end");
        QTest::newRow("ascii-other-case") << "one Two three"
                                          << "TWO" << qsizetype(0) << qsizetype(4) << qsizetype(7);
        QTest::newRow("from-after-a-match") << "ab ab"
                                            << "ab" << qsizetype(1) << qsizetype(3) << qsizetype(5);
        // A match may be shorter than the search text: "STRASSE" has seven units, but "Straße"
        // takes up six, from 4 to 10. The next row has it the other way round, six units typed and
        // seven matched.
        QTest::newRow("sharp-s-found-by-ss")
            << "die Straße."
            << "STRASSE" << qsizetype(0) << qsizetype(4) << qsizetype(10);
        QTest::newRow("ss-found-by-sharp-s")
            << "STRASSE"
            << "straße" << qsizetype(0) << qsizetype(0) << qsizetype(7);
        // "ß" folds to "ss", and a single "s" would cover only half of that character. A match has
        // to begin and end with whole characters, so nothing is found.
        QTest::newRow("half-a-sharp-s-is-no-match")
            << "ß"
            << "s" << qsizetype(0) << qsizetype(-1) << qsizetype(-1);
        QTest::newRow("accented-capital") << "café"
                                          << "CAFÉ" << qsizetype(0) << qsizetype(0) << qsizetype(4);
        QTest::newRow("long-s") << "\u017Fun"
                                << "SUN" << qsizetype(0) << qsizetype(0) << qsizetype(3);
        QTest::newRow("ligature-st") << "po\uFB06"
                                     << "POST" << qsizetype(0) << qsizetype(0) << qsizetype(3);
        // Each of these letters takes two units, so the match runs from 1, past the pair at 1 and
        // 2, to the end of "y" at 4.
        QTest::newRow("beyond-the-first-plane")
            << "x\U00010400y"
            << "\U00010428Y" << qsizetype(0) << qsizetype(1) << qsizetype(4);
        // The lone "\n" typed stands for the text's "\r\n", so three units of search text match
        // the four units from 2 to 6.
        QTest::newRow("break-in-the-search-text")
            << "end\r\nnext"
            << "d\nn" << qsizetype(0) << qsizetype(2) << qsizetype(6);
        QTest::newRow("lone-cr-searched-finds-crlf")
            << "a\r\nb"
            << "a\rb" << qsizetype(0) << qsizetype(0) << qsizetype(4);
        QTest::newRow("no-match-across-a-break")
            << "ab\r\ncd"
            << "bc" << qsizetype(0) << qsizetype(-1) << qsizetype(-1);
        // U+1D400 is stored as D835 DC00. The search text equals its second unit, yet a match at 1
        // would cut the character in two.
        QTest::newRow("never-inside-a-pair") << "\U0001D400" << QString(QChar(0xDC00))
                                             << qsizetype(0) << qsizetype(-1) << qsizetype(-1);
        QTest::newRow("longer-than-the-text")
            << "ab"
            << "abc" << qsizetype(0) << qsizetype(-1) << qsizetype(-1);
        // A starting position beyond the text, here 5 in a text of 2 units, must give no match
        // rather than a read past the end.
        QTest::newRow("past-the-end") << "ab"
                                      << "a" << qsizetype(5) << qsizetype(-1) << qsizetype(-1);
        QTest::newRow("chinese-in-a-long-text")
            << QString(1000, u'字') + QStringLiteral("查找的字") << "查找" << qsizetype(3)
            << qsizetype(1000) << qsizetype(1002);
    }
    void findForward()
    {
        QFETCH(QString, text);
        QFETCH(QString, searchText);
        QFETCH(qsizetype, from);
        const TextMatch match = FoldedPattern(searchText).FindForward(text, from, text.size());
        QTEST(match.start, "start");
        QTEST(match.end, "end");
    }

    // The two lengths count pieces, not units, and are exclusive bounds: 80 allows up to 79
    // pieces, and a piece such as "\r\n" or U+10400 adds two units.
    void agreesWithBruteForce_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("longestText");
        QTest::addColumn<int>("longestSearch");
        const QStringList unusual = {
            QStringLiteral("a"),          QStringLiteral("A"),          QStringLiteral("s"),
            QStringLiteral("S"),          QStringLiteral("ß"),          QStringLiteral("\u1E9E"),
            QStringLiteral("\u017F"),     QStringLiteral("\uFB06"),     QStringLiteral("t"),
            QStringLiteral("\r\n"),       QStringLiteral("é"),          QStringLiteral("É"),
            QStringLiteral("\U00010400"), QStringLiteral("\U00010428"), QStringLiteral("x")};
        QTest::newRow("unusual-folds") << unusual << 80 << 6;
        // Long runs of ASCII, where the scan looks at a search text's first unit and one up to
        // fifteen on, with now and then a unit that is not ASCII inside them.
        QStringList ascii = {QStringLiteral("a"), QStringLiteral("A"),    QStringLiteral("s"),
                             QStringLiteral("S"), QStringLiteral("t"),    QStringLiteral(" "),
                             QStringLiteral("x"), QStringLiteral("\r\n"), QStringLiteral("k")};
        // Repeating the nine ASCII pieces four times weights the draw: 3 of the 39 entries are not
        // ASCII, about one piece in thirteen, which leaves ASCII runs long enough to matter.
        ascii = ascii + ascii + ascii + ascii
                + QStringList{QStringLiteral("ß"), QStringLiteral("\u212A"), QStringLiteral("é")};
        QTest::newRow("ascii-runs") << ascii << 300 << 24;
        // A text and a search text that repeat themselves, where comparing the search text at
        // every place would cost its length each time: the search goes on in one pass, whose
        // occurrences must begin and end with whole characters ("ss" over "ß", "st" over "ﬆ").
        QStringList repeating(14, QStringLiteral("a"));
        // Fifteen of the sixteen entries fold to "a", so long partial matches are frequent and a
        // "b" breaks them only now and then.
        repeating << QStringLiteral("A") << QStringLiteral("b");
        QTest::newRow("repeating-letters") << repeating << 200 << 40;
        QStringList repeatingFolds(24, QStringLiteral("s"));
        repeatingFolds << QStringLiteral("S") << QStringLiteral("ß") << QStringLiteral("\u017F")
                       << QStringLiteral("\uFB06") << QStringLiteral("t") << QStringLiteral("\r\n")
                       << QStringLiteral("\U00010400") << QStringLiteral("\U00010428");
        QTest::newRow("repeating-folds") << repeatingFolds << 200 << 40;
    }
    // Random texts: forwards, backwards and from every position, the search finds what the
    // slow reading finds, wherever the vectorised scan's blocks begin.
    void agreesWithBruteForce()
    {
        QFETCH(QStringList, pieces);
        QFETCH(int, longestText);
        QFETCH(int, longestSearch);
        // The fixed seed makes each run draw the same texts, so a failing round can be repeated.
        // Adding or reordering draws below changes all the later ones.
        QRandomGenerator random(20261216);
        const auto draw = [&](int count) {
            QString text;
            for (int i = 0; i < count; ++i)
                text += pieces[random.bounded(pieces.size())];
            return text;
        };
        for (int round = 0; round < 300; ++round) {
            const QString text = draw(random.bounded(1, longestText));
            QString searchText = draw(random.bounded(1, longestSearch));
            // Every other round, a piece of the text in other letter case, so that long
            // search texts are found too.
            if (round % 2 == 1) {
                // The cut is made by units and may split a "\r\n" or a surrogate pair. That is
                // wanted: half a break still counts as a break, and half a pair must not match
                // inside a whole one. The case is changed unit by unit, so the length stays the
                // same.
                searchText =
                    text.mid(random.bounded(text.size()), random.bounded(1, longestSearch));
                for (QChar &unit : searchText)
                    if (random.bounded(2) == 1)
                        unit = unit.isUpper() ? unit.toLower() : unit.toUpper();
            }
            const FoldedPattern pattern(searchText);
            const std::vector<TextMatch> expected = MatchesByBruteForce(text, searchText);
            const QByteArray context = (text + QStringLiteral(" / ") + searchText).toUtf8();
            // The loop includes text.size() itself, where the forward search has nothing left and
            // the backward search has the whole text before it.
            for (qsizetype from = 0; from <= text.size(); ++from) {
                // The list ascends by start, so the first entry at or after the position is the
                // nearest match forwards. Overlapping matches count here, unlike in the counting
                // below.
                const auto after =
                    std::find_if(expected.begin(), expected.end(),
                                 [&](const TextMatch &m) { return m.start >= from; });
                QVERIFY2(pattern.FindForward(text, from, text.size())
                             == (after == expected.end() ? TextMatch{} : *after),
                         context.constData());
                // Backwards, only the start has to lie before the position; the match may reach
                // past it. In "an an", searching back from 4 finds the match at 3..5.
                const auto before =
                    std::find_if(expected.rbegin(), expected.rend(),
                                 [&](const TextMatch &m) { return m.start < from; });
                QVERIFY2(pattern.FindBackward(text, 0, from)
                             == (before == expected.rend() ? TextMatch{} : *before),
                         context.constData());
            }
            // Counted, each match after the end of the one before, from the start.
            qsizetype greedyCount = 0;
            qsizetype greedyBefore = 0;
            const qsizetype mark = text.size() / 2;
            // Picks from the overlapping matches those a count keeps: the first, then each one
            // starting no earlier than the end of the last one kept. For "aa" in "aaaa", the
            // starts 0, 1 and 2 leave 0 and 2. Those starting before the mark are counted a second
            // time, to check the other figure CountForward gives.
            for (qsizetype next = 0; const TextMatch &match : expected)
                if (match.start >= next) {
                    ++greedyCount;
                    greedyBefore += match.start < mark;
                    next = match.end;
                }
            qsizetype count = 0;
            qsizetype before = 0;
            pattern.CountForward(text, 0, text.size(), mark, count, before);
            QVERIFY2(count == greedyCount && before == greedyBefore, context.constData());
        }
    }

    void wrapping_data()
    {
        QTest::addColumn<bool>("forwards");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<bool>("wrapped");
        // In "an an an", the matches start at 0, 3 and 6.
        QTest::newRow("next-at-the-caret") << true << qsizetype(3) << qsizetype(3) << false;
        QTest::newRow("next-wraps-to-the-start") << true << qsizetype(7) << qsizetype(0) << true;
        // Going back excludes a match that starts at the caret itself, so from 3 the answer is 0.
        // Going forwards includes it, as next-at-the-caret shows.
        QTest::newRow("previous-before-the-caret")
            << false << qsizetype(3) << qsizetype(0) << false;
        QTest::newRow("previous-wraps-to-the-end") << false << qsizetype(0) << qsizetype(6) << true;
    }
    // The search wraps round either end, and a slice at a time finds what one go finds.
    void wrapping()
    {
        QFETCH(bool, forwards);
        QFETCH(qsizetype, from);
        const QString text = QStringLiteral("an an an");
        // One unit at a time, two at a time, and a slice of three times the text, which is more
        // than a search going once round needs.
        for (const qsizetype slice : {qsizetype(1), qsizetype(2), text.size() * 3}) {
            StepwiseSearch search;
            search.Start(text, FoldedPattern(u"AN"), from, forwards);
            int steps = 0;
            // Step returns true once the search is over. The bound turns a search that never ends
            // into a failure: with 8 units of text, the ninth unfinished step fails.
            while (!search.Step(slice))
                QVERIFY(++steps <= text.size());
            QTEST(search.Result().match.start, "start");
            QTEST(search.Result().wrapped, "wrapped");
        }
    }

    // A search with nothing to find ends, not found and not wrapped.
    void searchingInVain()
    {
        StepwiseSearch search;
        search.Start(u"an an", FoldedPattern(u"x"), 2, true);
        search.Finish();
        QVERIFY(search.Done());
        QVERIFY(!search.Result().match.Found());
        QVERIFY(!search.Result().wrapped);
    }

    // The ordinal is one more than the number of counted matches that start before currentStart.
    // "Ab ab AB ab" has matches at 0, 3, 6 and 9, so 6 is the third.
    void counting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<qsizetype>("currentStart");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("ordinal");
        QTest::newRow("third-of-four") << "Ab ab AB ab"
                                       << "ab" << qsizetype(6) << qsizetype(4) << qsizetype(3);
        // Counted matches do not overlap: after the one at 0..2 the next is at 2..4, and the one
        // at 1 is passed over.
        QTest::newRow("each-after-the-last")
            << "aaaa"
            << "aa" << qsizetype(2) << qsizetype(2) << qsizetype(2);
        // With no match at all, the ordinal is still 1, as none comes before the position. It
        // means something only where a match starts at currentStart.
        QTest::newRow("none") << "abc"
                              << "x" << qsizetype(0) << qsizetype(0) << qsizetype(1);
        // "ß" is at 104, after 100 dots and "Stra". With slices of 1 or 7 units the counter stops
        // many times on the way and must neither lose the match nor count it twice.
        QTest::newRow("across-the-slices")
            << QString(100, u'.') + QStringLiteral("Straße") + QString(100, u'.') << "SS"
            << qsizetype(104) << qsizetype(1) << qsizetype(1);
    }
    // Counted a few units at a time, as between key presses, the figures are those of one go.
    void counting()
    {
        QFETCH(QString, text);
        QFETCH(QString, searchText);
        QFETCH(qsizetype, currentStart);
        for (const qsizetype slice : {qsizetype(1), qsizetype(7), text.size()}) {
            MatchCounter counter;
            counter.Start(text, FoldedPattern(searchText), currentStart);
            int steps = 0;
            while (!counter.Step(slice))
                QVERIFY(++steps <= text.size());
            QTEST(counter.Count(), "count");
            QTEST(counter.Ordinal(), "ordinal");
        }
    }
};

// Runs the tests without creating an application object, so nothing here may rely on one.
QTEST_APPLESS_MAIN(TestFoldedSearch)
#include "tst_foldedsearch.moc"
