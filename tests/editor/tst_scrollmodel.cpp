// SPDX-License-Identifier: MIT
// The text view's scrolling without a widget: what the scroll bar counts, page steps at the
// ends of the text, the covered bottom, and the far jumps of a dragged handle.
#include "ScrollModel.h"

#include <QTest>

namespace {

QFont TestFont()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    return font;
}

// A text shown in a view of the given size, at its top.
struct Scrolled
{
    explicit Scrolled(const QString &text, int viewHeight = 200, int width = 300)
        : height(viewHeight)
    {
        doc.SetText(text);
        layouts.SetFont(TestFont());
        layouts.SetWidth(width);
        model.ShowStart();
    }

    TextDocument doc;
    PieceLayouts layouts{doc};
    int height;
    int rangeChanges = 0;
    ScrollModel model{doc, layouts, {[this] { return height; }, [this] { ++rangeChanges; }, [] {}}};
};

QString Lines(int count, const QString &line)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1 %2").arg(i).arg(line);
    return lines.join(QStringLiteral("\r\n"));
}

QString LongLine(qsizetype length)
{
    QString line;
    while (line.size() < length)
        line += QStringLiteral("lorem ipsum dolor sit amet ");
    return line.first(length);
}

const QString Wrapping = QStringLiteral("a line long enough to wrap at least once in the view");

} // namespace

class ScrollModelTest : public QObject
{
    Q_OBJECT

private slots:
    void scrollBarCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rows");
        QTest::newRow("short-text-counts-rows-wrapped-ones-too") << Lines(40, Wrapping) << true;
        QTest::newRow("text-of-the-limit-counts-rows")
            << Lines(1, LongLine(ScrollModel::RowCountingLimit - 2)) << true;
        QTest::newRow("text-past-the-limit-counts-pieces")
            << Lines(1, LongLine(ScrollModel::RowCountingLimit - 1)) << false;
        QTest::newRow("many-lines-count-pieces")
            << Lines(ScrollModel::RowCountingLimit / Wrapping.size() + 1, Wrapping) << false;
    }
    // A short text's scroll bar counts its rows on screen, a long one's its pieces; either
    // way a value names one top row and the handle's page is what the last page holds.
    void scrollBarCounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, rows);
        Scrolled s(text);
        QVERIFY((s.doc.Size() > ScrollModel::RowCountingLimit) != rows);

        // Where the end of a long line has not been laid out yet, the last top is a guess
        // at or below the true one; there it is found exactly.
        const int guess = s.model.ScrollMaximum();
        s.model.ScrollTo(guess);
        const int maximum = s.model.ScrollMaximum();
        QVERIFY(maximum <= guess);
        QCOMPARE(s.model.ScrollValue(), maximum);

        qsizetype total = s.doc.PieceCount();
        if (rows) {
            total = 0;
            for (VisualLine line; ++total, s.layouts.Next(line);) { }
            QVERIFY(total > s.doc.PieceCount()); // some rows are wrapped ones
        }
        QCOMPARE(qsizetype(s.model.ScrollMaximum() + s.model.ScrollPageStep()), total);

        for (int value : {0, 1, 2, maximum / 3, maximum - 1, maximum}) {
            s.model.ScrollTo(value);
            QCOMPARE(s.model.ScrollValue(), value);
            VisualLine expected{value, 0};
            if (rows) {
                expected = {};
                for (int row = 0; row < value; ++row)
                    QVERIFY(s.layouts.Next(expected));
            }
            QCOMPARE(s.model.Top(), expected);
        }
        s.model.ScrollTo(maximum + 5);
        QCOMPARE(s.model.ScrollValue(), maximum);
    }

    void pageStepsAtTheEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromTheEnd"); // else from the top
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("topMoves");
        const QString few = Lines(4, QStringLiteral("short"));
        const QString many = Lines(80, Wrapping);
        QTest::newRow("all-on-screen/down") << few << false << true << false;
        QTest::newRow("all-on-screen/up") << few << false << false << false;
        QTest::newRow("at-the-top/up") << many << false << false << false;
        QTest::newRow("at-the-top/down") << many << false << true << true;
        QTest::newRow("at-the-end/down") << many << true << true << false;
        QTest::newRow("at-the-end/up") << many << true << false << true;
    }
    // A click on the track past either end of the text leaves the view where it is; where
    // there is text beyond, a page step moves the view less than a page, so no row is passed
    // unseen, and the caret of a page key goes with it.
    void pageStepsAtTheEnds()
    {
        QFETCH(QString, text);
        QFETCH(bool, fromTheEnd);
        QFETCH(bool, down);
        QFETCH(bool, topMoves);
        Scrolled s(text);
        if (fromTheEnd)
            s.model.ScrollTo(s.model.ScrollMaximum());
        const VisualLine before = s.model.Top();
        s.model.StepPage(down);
        QCOMPARE(s.model.Top() != before, topMoves);
        if (topMoves) {
            // The row before the later top was wholly on screen in the view from the earlier
            // one (a pixel either way for where the view begins between two).
            const VisualLine earlier = std::min(before, s.model.Top());
            VisualLine seen = std::max(before, s.model.Top());
            QVERIFY(s.layouts.Previous(seen));
            s.model.SetTop(earlier);
            const qreal y = s.model.RowY(seen);
            const qreal bottom = y + s.layouts.TextBottom(seen) - s.layouts.TextTop(seen);
            QVERIFY2(y > -1 && bottom <= s.model.UncoveredHeight() + 1,
                     qPrintable(QStringLiteral("%1..%2").arg(y).arg(bottom)));
        }

        // The page keys: a caret on the second row, or on the last, goes a row at least
        // where the view moves; where it cannot, it goes to the last row (down) or to the
        // first (up).
        s.model.SetTop(before);
        VisualLine from = before;
        if (fromTheEnd)
            while (s.layouts.Next(from)) { }
        else
            QVERIFY(s.layouts.Next(from));
        const qsizetype caret = s.layouts.PositionInLine(from, 0);
        const VisualLine to = s.layouts.LineOfPosition(s.model.PageMove(caret, down, 0));
        if (!topMoves)
            QCOMPARE(to, down ? s.layouts.LineOfPosition(s.doc.Size()) : VisualLine{});
        else
            QVERIFY(down ? from < to : to < from);
    }

    void coveredBottom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("covered");
        QTest::newRow("rows/a-bar") << Lines(60, Wrapping) << 40;
        QTest::newRow("rows/most-of-the-view") << Lines(60, Wrapping) << 170;
        QTest::newRow("pieces/a-bar") << Lines(3000, Wrapping) << 40;
    }
    // What lies over the bottom of the view is left out of a page: the end of the text can
    // be scrolled up above it, and the caret is kept above it.
    void coveredBottom()
    {
        QFETCH(QString, text);
        QFETCH(int, covered);
        Scrolled s(text);
        const int uncoveredMaximum = s.model.ScrollMaximum();
        const int changes = s.rangeChanges;
        QVERIFY(s.model.SetCoveredBottom(covered));
        QVERIFY(!s.model.SetCoveredBottom(covered));
        QCOMPARE(s.rangeChanges, changes + 1);
        QCOMPARE(s.model.UncoveredHeight(), qreal(s.height - covered));
        QVERIFY(s.model.ScrollMaximum() > uncoveredMaximum);

        // The caret at the end takes the view as far down as it goes.
        s.model.EnsureVisible(s.doc.Size());
        VisualLine last = s.model.Top();
        while (s.layouts.Next(last)) { }
        const qreal lastBottom =
            s.model.RowY(last) + s.layouts.TextBottom(last) - s.layouts.TextTop(last);
        QVERIFY(lastBottom <= s.model.UncoveredHeight());

        s.model.ScrollTo(0);
        const qsizetype caret = s.doc.LineStart(s.doc.LineCount() / 2);
        s.model.EnsureVisible(caret);
        const VisualLine row = s.layouts.LineOfPosition(caret);
        const qreal caretBottom =
            s.model.RowY(row) + s.layouts.TextBottom(row) - s.layouts.TextTop(row);
        QVERIFY(caretBottom <= s.model.UncoveredHeight());
        QVERIFY(caretBottom > s.model.UncoveredHeight() - 2 * s.layouts.LineHeight(row));
    }

    void handleJumps_data()
    {
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<int>("distance"); // in pieces, from the last whose start is known
        QTest::addColumn<bool>("far");
        QTest::newRow("released/the-farthest-chain")
            << false << int(PieceLayouts::FarthestChain) << false;
        QTest::newRow("released/past-the-farthest-chain")
            << false << int(PieceLayouts::FarthestChain + 1) << true;
        QTest::newRow("dragged/one-piece") << true << 1 << false;
        QTest::newRow("dragged/two-pieces") << true << 2 << true;
        QTest::newRow("dragged/past-the-farthest-chain")
            << true << int(PieceLayouts::FarthestChain + 1) << true;
    }
    // Where the handle lands in a long line, the pieces on the way are laid out to find where
    // each starts, unless that is far: then a piece a little before the landing starts at its
    // cut, and those before it stay unknown. While the handle is held, more than a piece is far.
    void handleJumps()
    {
        QFETCH(bool, dragged);
        QFETCH(int, distance);
        QFETCH(bool, far);
        Scrolled s(LongLine((PieceLayouts::FarthestChain + 8) * TextDocument::PieceLength));
        qsizetype known = 0;
        while (s.layouts.PieceStartKnown(known + 1))
            ++known;
        const qsizetype target = known + distance;
        QVERIFY(target < s.doc.PieceCount());
        s.model.SetHandleDragged(dragged);
        s.model.ScrollTo(int(target));
        s.model.SetHandleDragged(false);
        QCOMPARE(s.model.Top(), (VisualLine{target, 0}));

        const qsizetype lead = dragged ? 1 : PieceLayouts::AnchorLead;
        for (qsizetype piece = known + 1; piece <= target; ++piece) {
            const bool skipped = far && piece < target - lead;
            QVERIFY2(s.layouts.PieceStartKnown(piece) != skipped,
                     qPrintable(QStringLiteral("piece %1").arg(piece)));
        }
        if (far)
            QCOMPARE(s.layouts.PieceAt(target - lead).start,
                     s.doc.NominalPiece(target - lead).start);
    }

    // A turn of the wheel scrolls the rows it is set to, but never more than a page, in
    // either direction: in a low view, rows would otherwise pass unseen.
    void wheel_data()
    {
        QTest::addColumn<int>("rows"); // up is positive, as the wheel turns
        QTest::addColumn<int>("viewHeight");
        QTest::newRow("three-down") << -3 << 200;
        QTest::newRow("three-up") << 3 << 200;
        QTest::newRow("three-down-in-a-low-view") << -3 << 40;
        QTest::newRow("three-up-in-a-low-view") << 3 << 40;
        QTest::newRow("many-down") << -1000 << 200;
        QTest::newRow("many-up") << 1000 << 200;
        QTest::newRow("one-down-in-a-one-row-view") << -1 << 20;
    }

    void wheel()
    {
        QFETCH(int, rows);
        QFETCH(int, viewHeight);
        Scrolled view(Lines(400, QStringLiteral("row")), viewHeight);
        const int start = 200;
        view.model.ScrollTo(start);
        QCOMPARE(view.model.ScrollValue(), start);
        const int page = view.model.ScrollPageStep();
        QVERIFY(page >= 1 && page < 100);
        view.model.Wheel(rows);
        QCOMPARE(view.model.ScrollValue(), start - std::clamp(rows, -page, page));
    }
};

QTEST_MAIN(ScrollModelTest)
#include "tst_scrollmodel.moc"
