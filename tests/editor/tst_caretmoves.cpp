// SPDX-License-Identifier: MIT
// Caret moves without a widget: the column a run of vertical moves aims at, and vertical
// moves through a long line laid out in pieces.
#include "CaretMoves.h"

#include <QTest>

Q_DECLARE_METATYPE(QKeySequence::StandardKey)

namespace {

// A text laid out at a width, as a view shows it.
struct Laid
{
    Laid(const QString &text, const QFont &font, int width)
    {
        doc.SetText(text);
        layouts.SetFont(font);
        layouts.SetWidth(width);
    }
    TextDocument doc;
    PieceLayouts layouts{doc};
    CaretMoves moves{doc, layouts};
};

QFont SerifFont()
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(15);
    return font;
}

} // namespace

class CaretMovesTest : public QObject
{
    Q_OBJECT

private slots:
    void goalColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<QList<QKeySequence::StandardKey>>("keys");
        QTest::addColumn<qsizetype>("caret");
        using K = QList<QKeySequence::StandardKey>;
        const QString three = QStringLiteral("abcd\r\nab\r\nabcd"); // lines at 0, 6 and 10
        QTest::newRow("a-run-keeps-its-column-through-a-short-row")
            << three << qsizetype(3)
            << K{QKeySequence::MoveToNextLine, QKeySequence::MoveToNextLine} << qsizetype(13);
        QTest::newRow("end-starts-a-new-column")
            << three << qsizetype(1)
            << K{QKeySequence::MoveToNextLine, QKeySequence::MoveToEndOfLine,
                 QKeySequence::MoveToNextLine}
            << qsizetype(12);
        QTest::newRow("a-character-move-starts-a-new-column")
            << three << qsizetype(3)
            << K{QKeySequence::MoveToNextLine, QKeySequence::MoveToPreviousChar,
                 QKeySequence::MoveToNextLine}
            << qsizetype(11);
        QTest::newRow("a-run-up-and-down-keeps-its-column")
            << three << qsizetype(13)
            << K{QKeySequence::MoveToPreviousLine, QKeySequence::MoveToPreviousLine,
                 QKeySequence::MoveToNextLine, QKeySequence::MoveToNextLine}
            << qsizetype(13);
        QTest::newRow("a-move-to-the-start-starts-a-new-column")
            << three << qsizetype(13)
            << K{QKeySequence::MoveToPreviousLine, QKeySequence::MoveToStartOfDocument,
                 QKeySequence::MoveToNextLine}
            << qsizetype(6);
    }
    // A run of vertical moves aims at the column where it began; any other move ends the run,
    // and the next vertical move aims at the column the caret then stands in.
    void goalColumn()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, start);
        QFETCH(QList<QKeySequence::StandardKey>, keys);
        Laid laid(text, SerifFont(), 400);
        TextSelection selection{start, start};
        for (const QKeySequence::StandardKey key : keys) {
            const qsizetype target = laid.moves.Target(key, selection, false);
            selection = {target, target};
        }
        QTEST(selection.cursor, "caret");
    }

    void verticalMovesInALongLine_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("goal"); // from the view's left edge
        for (const int width : {120, 396})
            for (const qreal goal : {0.0, 50.5, 110.0})
                QTest::addRow("width-%d/goal-%g", width, goal) << width << goal;
    }
    // Down through every row of a line of several pieces, and Up back, lands where one layout
    // of the whole line puts the column aimed at, across the cuts between pieces too.
    void verticalMovesInALongLine()
    {
        QFETCH(int, width);
        QFETCH(qreal, goal);
        QString line;
        while (line.size() < 3 * TextDocument::PieceLength)
            line += QStringLiteral("a quiet margin lamp burns extraordinarily ");
        Laid laid(line, SerifFont(), width);
        QVERIFY(laid.doc.PieceCount() >= 3);

        QTextLayout whole(line, SerifFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTabStopDistance(80);
        whole.setTextOption(option);
        whole.beginLayout();
        for (QTextLine row = whole.createLine(); row.isValid(); row = whole.createLine())
            row.setLineWidth(width);
        whole.endLayout();

        // The run begins on the first row, at the position nearest the goal: it aims at the
        // column of that position.
        const qsizetype first = laid.layouts.PositionInLine({0, 0}, goal);
        TextSelection caret{first, first};
        const qreal aim = laid.moves.AimVertically(first);
        const auto expected = [&](int row) {
            return qsizetype(whole.lineAt(row).xToCursor(aim - PieceLayouts::Margin));
        };
        QCOMPARE(first, expected(0));
        const auto move = [&](QKeySequence::StandardKey key) {
            const qsizetype target = laid.moves.Target(key, caret, false);
            caret = {target, target};
        };
        for (int row = 1; row < whole.lineCount(); ++row) {
            move(QKeySequence::MoveToNextLine);
            QVERIFY2(caret.cursor == expected(row),
                     qPrintable(QStringLiteral("down to row %1: %2").arg(row).arg(caret.cursor)));
        }
        move(QKeySequence::MoveToNextLine);
        QCOMPARE(caret.cursor, expected(whole.lineCount() - 1)); // no row to go to
        for (int row = whole.lineCount() - 2; row >= 0; --row) {
            move(QKeySequence::MoveToPreviousLine);
            QVERIFY2(caret.cursor == expected(row),
                     qPrintable(QStringLiteral("up to row %1: %2").arg(row).arg(caret.cursor)));
        }
    }
};

QTEST_MAIN(CaretMovesTest)
#include "tst_caretmoves.moc"
