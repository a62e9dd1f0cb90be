// SPDX-License-Identifier: MIT
#include "TListBox.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>

class ListBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void longTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("100-MB") << QString(100'000'000, u'x');
        QTest::newRow("4-MB-of-narrow-dots") << QString(4'000'000, u'.');
        QTest::newRow("surrogate-pairs") << QStringLiteral("\U0001F600").repeated(1'000'000);
        QTest::newRow("pair-after-an-odd-start")
            << u'a' + QStringLiteral("\U0001F600").repeated(1'000'000);
        QTest::newRow("short") << QStringLiteral("Short title");
    }

    // However long a title is, the list draws and measures only a beginning of it wide enough
    // to fill the list, and a screen reader gets a name of bounded length; the whole title is
    // still the list's entry.
    void longTitle()
    {
        QFETCH(QString, title);
        TListBox list;
        list.Items().Assign(title, {QStringView(title)});
        list.resize(200, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        const QString shown = list.Items().data(list.Items().index(0), Qt::DisplayRole).toString();
        QVERIFY(title.startsWith(shown));
        QVERIFY2(shown.size() <= 10'000, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.size() == title.size()
                || list.fontMetrics().horizontalAdvance(shown) > 4 * list.viewport()->width());
        QVERIFY(shown.isEmpty() || !shown.back().isHighSurrogate());

        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(&list)->child(0);
        QVERIFY(cell);
        const QString name = cell->text(QAccessible::Name);
        QVERIFY2(name.size() <= 2'000, qPrintable(QString::number(name.size())));
        if (name != title) {
            QVERIFY(name.endsWith(u'…'));
            const QString spoken = name.chopped(1);
            QVERIFY(title.startsWith(spoken));
            QVERIFY(!spoken.back().isHighSurrogate());
        }
        QCOMPARE(list.Items()[0].size(), title.size());
    }
};

QTEST_MAIN(ListBoxTest)
#include "tst_listbox.moc"
