// SPDX-License-Identifier: MIT
// The editor's text and its index of lines and laid-out pieces.
#include "IndexChecks.h"
#include "TextDocument.h"

#include <QTest>

namespace {

// The index of a document, as the list of its lines' (start, end) pairs.
QList<QPair<qsizetype, qsizetype>> Lines(const TextDocument &doc)
{
    QList<QPair<qsizetype, qsizetype>> lines;
    // An end leaves out the line's break, so the gap up to the next start is the break's own
    // length: 2 for CRLF, 1 for a lone LF.
    for (qsizetype line = 0; line < doc.LineCount(); ++line)
        lines.append({doc.LineStart(line), doc.LineEnd(line)});
    return lines;
}

// Repeats the unit past the length, then cuts to exactly that many UTF-16 units. The unit must not
// be empty, or the loop would not end, and the cut may fall inside the last repeat.
QString LongLine(qsizetype length, const QString &unit)
{
    QString line;
    while (line.size() < length)
        line += unit;
    return line.first(length);
}

} // namespace

class TextDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QPair<qsizetype, qsizetype>>>("lines");
        using L = QList<QPair<qsizetype, qsizetype>>;
        QTest::newRow("empty") << QString() << L{{0, 0}};
        QTest::newRow("one") << QStringLiteral("abc") << L{{0, 3}};
        QTest::newRow("crlf") << QStringLiteral("a\r\nbc") << L{{0, 1}, {3, 5}};
        // A break at the very end opens one more line, empty, at 3 to 3.
        QTest::newRow("break-at-end") << QStringLiteral("a\r\n") << L{{0, 1}, {3, 3}};
        QTest::newRow("empty-lines") << QStringLiteral("\r\n\r\n") << L{{0, 0}, {2, 2}, {4, 4}};
        QTest::newRow("lone-lf") << QStringLiteral("a\nb") << L{{0, 1}, {2, 3}};
    }
    void lines()
    {
        QFETCH(QString, text);
        TextDocument doc;
        doc.SetText(text);
        QTEST(Lines(doc), "lines");
        // The position after the last character still belongs to the last line, even in an empty
        // text, where it is 0.
        QCOMPARE(doc.LineOf(doc.Size()), doc.LineCount() - 1);
        QCOMPARE(IndexDifference(doc), QString());
    }

    void longLinesArePieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pieces");
        const qsizetype n = TextDocument::PieceLength;
        QTest::newRow("exactly-one-piece") << LongLine(n, "ab ") << 1;
        QTest::newRow("words") << LongLine(3 * n + 7, "lorem ipsum ") << 4;
        QTest::newRow("ideographs") << LongLine(2 * n + 1, "春天来了") << 3;
        QTest::newRow("no-break-anywhere") << LongLine(2 * n + 1, "x") << 3;
        // Each emoji takes two units, so the odd length ends the text on half a pair; the check
        // below looks only at where pieces start.
        QTest::newRow("surrogate-pairs") << LongLine(2 * n + 3, "\U0001F600") << 3;
        QTest::newRow("between-short-lines") << "a\r\n" + LongLine(2 * n, "word ") + "\r\nb" << 4;
    }
    // A long line is cut into pieces at places where it could wrap, never inside a character.
    void longLinesArePieces()
    {
        QFETCH(QString, text);
        TextDocument doc;
        doc.SetText(text);
        // QTEST needs the type the column was declared with, hence the cast to int.
        QTEST(int(doc.PieceCount()), "pieces");
        QCOMPARE(IndexDifference(doc), QString());
        // Starts at the second piece: the first has nothing before it, and text[start - 1] would
        // be out of range.
        for (qsizetype index = 1; index < doc.PieceCount(); ++index) {
            const qsizetype start = doc.NominalPiece(index).start;
            // A piece that opens its line follows a line break, not a cut, so the checks on cuts
            // do not apply to it.
            if (start == doc.LineStart(doc.NominalPiece(index).line))
                continue;
            QVERIFY(!text[start].isLowSurrogate());
            // Where the text has spaces, a cut must come right after one. The rows of ideographs
            // and of x have none, so only their surrogates and piece counts are checked.
            if (text.contains(u' '))
                QCOMPARE(text[start - 1], QChar(u' '));
        }
    }

    void edits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("inserted");
        const QString lines = QStringLiteral("one\r\ntwo\r\nthree");
        QTest::newRow("type-in-line") << lines << 1 << 0 << "x";
        QTest::newRow("insert-break") << lines << 6 << 0 << "\r\n";
        QTest::newRow("remove-break") << lines << 3 << 2 << "";
        // Takes out positions 2 to 9, both breaks among them, and puts two new ones in: the result
        // is onA, B and Cthree.
        QTest::newRow("replace-across-lines") << lines << 2 << 8 << "A\r\nB\r\nC";
        QTest::newRow("whole-text") << lines << 0 << int(lines.size()) << "new";
        QTest::newRow("at-end") << lines << int(lines.size()) << 0 << "\r\n";
        QTest::newRow("line-becomes-long")
            << lines << 4 << 0 << LongLine(TextDocument::PieceLength * 2, "ab ");
        const QString longAfter = "a\r\nb\r\n" + LongLine(TextDocument::PieceLength * 2, "ab ")
                                  + "\r\n" + LongLine(TextDocument::PieceLength * 3, "cd ");
        QTest::newRow("break-before-long-lines") << longAfter << 1 << 0 << "\r\n\r\n";
        QTest::newRow("join-before-long-lines") << longAfter << 1 << 2 << "";
        // The first long line starts at 6, after two short lines of three units each with their
        // breaks, so this position is the CR between the long lines.
        QTest::newRow("join-two-long-lines")
            << longAfter << int(6 + TextDocument::PieceLength * 2) << 2 << "";
        // Removing two piece lengths from the line's start at 3 leaves one piece length, which
        // still fits in a single piece.
        QTest::newRow("long-line-becomes-short")
            << "x\r\n" + LongLine(TextDocument::PieceLength * 3, "ab ") << 3
            << int(TextDocument::PieceLength * 2) << "";
    }
    // After an edit the index is what a fresh document of the new text has.
    void edits()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QString, inserted);
        TextDocument doc;
        doc.SetText(text);
        // Replace changes doc in place, so a second document keeps the old index for comparing the
        // pieces outside the edit.
        TextDocument before;
        before.SetText(text);
        const TextDocument::Change change = doc.Replace(position, length, inserted);
        QCOMPARE(change.removed, text.mid(position, length));
        // Pieces outside the touched run hold what they held, renumbered after it.
        QCOMPARE(UntouchedPiecesDifference(before, doc, change), QString());
        QString expected = text;
        // QString's own replace gives the expected text, independently of how the document makes
        // its edit.
        expected.replace(position, length, inserted);
        QCOMPARE(doc.Text(), expected);
        QCOMPARE(IndexDifference(doc), QString());
    }
};

QTEST_GUILESS_MAIN(TextDocumentTest)
#include "tst_textdocument.moc"
