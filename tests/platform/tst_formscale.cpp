// SPDX-License-Identifier: MIT
// How a window designed for one screen is scaled to another, and where it is centred.
#include "FormScale.h"

#include <QTest>

// Checks two pure calculations against tables of worked numbers: the sizes a layout gets from a
// measured line height, and the position that centres a window on a desktop. Each slot whose name
// ends in _data fills the rows for the slot it is named after, which Qt Test then runs once per
// row, so columns and QFETCH names must match. The two halves share no state.
class FormScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void scaling_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("label1Font");
        // The layout rows fit value * measured / 19 rounded to nearest: for 20, 597 gives 628.4,
        // so 628, and 13 gives 13.7, so 14.
        QTest::newRow("96dpi-designed-font") << 96 << 19 << 13 << 597 << 13;
        QTest::newRow("96dpi-taller-fallback-font") << 96 << 20 << 13 << 628 << 14;
        QTest::newRow("96dpi-shorter-font") << 96 << 17 << 13 << 534 << 12;
        QTest::newRow("120dpi") << 120 << 23 << 16 << 723 << 16;
        QTest::newRow("144dpi") << 144 << 28 << 20 << 880 << 19;
        QTest::newRow("192dpi") << 192 << 38 << 26 << 1194 << 26;
    }

    // The window font follows the dpi; the layout follows the measured line height.
    void scaling()
    {
        QFETCH(int, dpi);
        QFETCH(int, measured);
        QFETCH(int, fontPixels);
        QFETCH(int, clientWidth);
        QFETCH(int, label1Font);
        QCOMPARE(FormScale::FontPixelsForDpi(13, dpi), fontPixels);
        const FormScale scale(measured);
        QCOMPARE(scale(597), clientWidth);
        QCOMPARE(scale(13), label1Font);
    }

    void desktopCentre_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("one-screen") << QRect(0, 0, 1280, 800) << QSize(603, 420) << QPoint(339, 190);
        QTest::newRow("two-screens-side-by-side") << QRect(0, 0, 3200, 1080) << QSize(603, 420) << QPoint(1299, 330);
        // The desktop's left edge counts: -1920 + (3840 - 600) / 2 = -300.
        QTest::newRow("screen-left-of-primary") << QRect(-1920, 0, 3840, 1080) << QSize(600, 400) << QPoint(-300, 340);
        // Centring would give negative coordinates here; the expected position stops at the
        // desktop's corner.
        QTest::newRow("window-larger-than-desktop") << QRect(0, 0, 500, 300) << QSize(603, 420) << QPoint(0, 0);
    }

    void desktopCentre()
    {
        QFETCH(QRect, desktop);
        QFETCH(QSize, outer);
        QFETCH(QPoint, position);
        QCOMPARE(DesktopCentredPosition(desktop, outer), position);
    }
};

QTEST_GUILESS_MAIN(FormScaleTest)
#include "tst_formscale.moc"
