// SPDX-License-Identifier: MIT
// Text offered to other programs: made on request, the range asked for, with LF breaks, in
// UTF-8 for another program and as a string for this one. Qt's own replace and encoder are
// the oracle.
#include "OfferedText.h"

#include <QTest>

namespace {

constexpr qsizetype Block = qsizetype(1) << 14; // what the encoder takes at a time

} // namespace

class OfferedTextTest : public QObject
{
    Q_OBJECT

private slots:
    void madeOnRequest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        const QString line = QStringLiteral("a line\r\n");
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("no-break") << QStringLiteral("plain") << 0 << 5;
        QTest::newRow("breaks") << line.repeated(3) << 0 << 24;
        QTest::newRow("a-range-inside") << line.repeated(3) << 2 << 16;
        QTest::newRow("ending-after-a-cr-kept") << QStringLiteral("ab\r") << 0 << 3;
        QTest::newRow("chinese-and-astral") << QStringLiteral("春天\r\n😀 的小河\r\n") << 0 << 11;
        QTest::newRow("break-across-the-block")
            << QString(Block - 1, u'x') + QStringLiteral("\r\nnext") << 0 << int(Block + 5);
        QTest::newRow("pair-across-the-block")
            << QString(Block - 1, u'x') + QStringLiteral("😀\r\nnext") << 0 << int(Block + 7);
        // Large enough for the pages to be faulted in by a helper thread, with a short run
        // after the last break.
        QTest::newRow("sixteen-megabytes-and-more")
            << QStringLiteral("line\r\n").repeated(1500000) + QStringLiteral("end") << 0 << 9000003;
        QTest::newRow("many-blocks-of-chinese")
            << QStringLiteral("春天的小河在石头缝里说话\r\n").repeated(5000) << 7 << 60000;
    }
    void madeOnRequest()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        const OfferedText offer(text, start, length);
        const QString expected =
            text.mid(start, length).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(offer.formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(offer.text(), expected);
        QCOMPARE(offer.data(QStringLiteral("text/plain")), expected.toUtf8());
    }

    // The text is held shared until it must change: a copy of the range, or the text an
    // edit removed, is taken instead.
    void sharedUntilKept()
    {
        QString text = QStringLiteral("one\r\ntwo");
        OfferedText offer(text, 5, 3);
        QVERIFY(offer.Shares(text));
        QVERIFY(offer.Holds(text, 5, 3));
        offer.KeepCopy();
        QVERIFY(!offer.Shares(text));
        text[5] = u'T';
        QCOMPARE(offer.text(), QStringLiteral("two"));
        offer.Adopt(QStringLiteral("other\r\n"));
        QCOMPARE(offer.text(), QStringLiteral("other\n"));
    }
};

QTEST_MAIN(OfferedTextTest)
#include "tst_offeredtext.moc"
