// SPDX-License-Identifier: MIT
#include "LibraryResults.h"
#include "WindowFixtures.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Five titles; the third has no article.
void WriteLibrary(const TestLibrary &library)
{
    library.writeCatalogue("One\r\nTwo\r\nThree\r\nFour\r\nFive\r\n");
    library.writeArticle(1, "alpha beta\r\nALPHA");
    library.writeArticle(2, "nothing here");
    library.writeArticle(4, "gamma alpha");
    library.writeArticle(5, "\xEF\xBB\xBF"
                            "Alphabet");
}

struct Fixture
{
    TestLibrary library;
    Window form;

    Fixture()
    {
        WriteLibrary(library);
        form = CreateWindow(library.dir());
        ShowAndActivate(form.get());
        form->ListBox1->setFocus();
    }
    FindBar *Bar() const { return form->Memo1->FindBarIfMade(); }
    LibraryResults *Results() const { return form->Memo1->findChild<LibraryResults *>(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Where the view is: the title shown and the selection in its article.
    QString Place() const
    {
        return QStringLiteral("%1:%2-%3")
            .arg(form->ListBox1->ItemIndex())
            .arg(form->Memo1->SelectionStart())
            .arg(form->Memo1->SelectionEnd());
    }
};

const QString AllFound = QStringLiteral("3 篇文章，共 4 处，1 篇无法读取");

} // namespace

class LibraryFindTest : public QObject
{
    Q_OBJECT

private slots:
    void opens_data()
    {
        QTest::addColumn<bool>("fromTheView");
        QTest::newRow("from-the-titles-before-any-article") << false;
        QTest::newRow("from-the-article-view") << true;
    }
    // Ctrl+Shift+F opens the bar on the whole library and says so; Ctrl+F takes the same
    // search text back to the article, Ctrl+Shift+F to the library again.
    void opens()
    {
        QFETCH(bool, fromTheView);
        Fixture f;
        if (fromTheView) {
            f.form->ListBox1->SelectByUser(0);
            f.form->Memo1->setFocus();
        }
        f.Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        FindBar *bar = f.Bar();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->CurrentScope(), FindBar::Scope::Wide);
        QCOMPARE(QApplication::focusWidget(), bar->Field());
        auto *scope = bar->findChild<QLabel *>(QStringLiteral("FindScope"));
        QVERIFY(scope->isVisible());
        QCOMPARE(scope->text(), QStringLiteral("在所有文章中查找"));
        QCOMPARE(bar->Field()->accessibleName(), QStringLiteral("在所有文章中查找"));
        QTest::keyClicks(bar->Field(), "alpha");
        QTRY_COMPARE(bar->Status(), AllFound);

        f.Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(bar->CurrentScope(), FindBar::Scope::View);
        QVERIFY(bar->isVisible());
        QVERIFY(!scope->isVisible());
        QVERIFY(!f.Results()->isVisible());
        QCOMPARE(bar->Field()->text(), QStringLiteral("alpha"));
        QCOMPARE(bar->Status(),
                 fromTheView ? QStringLiteral("第 1 个，共 2 个") : QStringLiteral("找不到"));

        f.Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(bar->CurrentScope(), FindBar::Scope::Wide);
        QTRY_COMPARE(bar->Status(), AllFound);
        QVERIFY(f.Results()->isVisible());
    }

    // Typing searches every article and leaves the one shown as it is: the articles found
    // are listed in the catalogue's order with their counts and the line of their first
    // match, and the bar counts them, for a screen reader too.
    void typingListsTheArticles()
    {
        Fixture f;
        f.form->ListBox1->SelectByUser(1);
        f.Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(f.Bar()->Field(), "alpha");
        QTRY_COMPARE(f.Bar()->Status(), AllFound);
        QCOMPARE(f.Bar()->Field()->accessibleDescription(), AllFound);
        QCOMPARE(f.form->Memo1->Text(), QStringLiteral("nothing here"));
        QCOMPARE(f.Place(), QStringLiteral("1:0-0"));
        const LibraryResultsModel &rows = f.Results()->Model();
        QStringList listed;
        for (int row = 0; row < rows.rowCount(); ++row)
            listed << rows.index(row).data().toString() + u'|'
                          + rows.index(row).data(LibraryResultsModel::ContextRole).toString();
        QCOMPARE(listed, QStringList({QStringLiteral("One（2 处）|alpha beta"),
                                      QStringLiteral("Four（1 处）|gamma alpha"),
                                      QStringLiteral("Five（1 处）|Alphabet")}));
        QVERIFY(f.Results()->isVisible());

        QTest::keyClicks(f.Bar()->Field(), "z");
        QTRY_COMPARE(f.Bar()->Status(), QStringLiteral("找不到，1 篇无法读取"));
        QCOMPARE(rows.rowCount(), 0);
        QVERIFY(!f.Results()->isVisible());
    }

    void walking_data()
    {
        QTest::addColumn<QList<bool>>("forwards");
        QTest::addColumn<QStringList>("places");
        // Matches: title 0 at 0 and 12, title 3 at 6, title 4 at 0.
        QTest::newRow("on-through-each-article-and-round")
            << QList<bool>{true, true, true, true, true}
            << QStringList{"0:0-5", "0:12-17", "3:6-11", "4:0-5", "0:0-5"};
        QTest::newRow("back-round-from-the-first")
            << QList<bool>{true, false, false, false}
            << QStringList{"0:0-5", "4:0-5", "3:6-11", "0:12-17"};
    }
    // Enter and F3 go on through the open article, then into the next article found, round
    // from the end of the catalogue; their Shift forms go back.
    void walking()
    {
        QFETCH(QList<bool>, forwards);
        QFETCH(QStringList, places);
        Fixture f;
        f.Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(f.Bar()->Field(), "ALPHA");
        QTRY_COMPARE(f.Bar()->Status(), AllFound);
        QStringList walked;
        for (qsizetype step = 0; step < forwards.size(); ++step) {
            if (step % 2 == 0)
                f.Press(Qt::Key_Return, forwards[step] ? Qt::NoModifier : Qt::ShiftModifier);
            else
                f.Press(Qt::Key_F3, forwards[step] ? Qt::NoModifier : Qt::ShiftModifier);
            walked << f.Place();
        }
        QCOMPARE(walked, places);
        QCOMPARE(QApplication::focusWidget(), f.Bar()->Field());
    }

    // Down walks into the list; Enter or a click on a row opens its article as a click on its
    // title does, the first match selected; Escape goes back to the field.
    void rowsOpenTheirArticle()
    {
        Fixture f;
        f.Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(f.Bar()->Field(), "alpha");
        QTRY_COMPARE(f.Bar()->Status(), AllFound);
        f.Press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), f.Results());
        f.Press(Qt::Key_Down);
        f.Press(Qt::Key_Return);
        QCOMPARE(f.Place(), QStringLiteral("3:6-11"));
        QCOMPARE(f.form->Memo1->Text(), QStringLiteral("gamma alpha"));
        QCOMPARE(QApplication::focusWidget(), f.Results());

        LibraryResults *list = f.Results();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->Model().index(2)).center());
        QCOMPARE(f.Place(), QStringLiteral("4:0-5"));
        f.Press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), f.Bar()->Field());
    }

    // Only while the list has the focus is one of its rows current, which a screen reader
    // hears as focused; the row it was on comes back with the focus, as does the row of an
    // article opened from the field meanwhile.
    void rowCurrentOnlyWithTheFocus()
    {
        Fixture f;
        f.Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(f.Bar()->Field(), "alpha");
        QTRY_COMPARE(f.Bar()->Status(), AllFound);
        LibraryResults *list = f.Results();
        QVERIFY(!list->currentIndex().isValid());
        f.Press(Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 0);
        f.Press(Qt::Key_Down);
        f.Press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), f.Bar()->Field());
        QVERIFY(!list->currentIndex().isValid());
        QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 1); // still drawn
        f.Press(Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        f.Press(Qt::Key_Escape);
        f.Press(Qt::Key_F3); // into the article of the first row
        QCOMPARE(f.Place(), QStringLiteral("0:0-5"));
        QVERIFY(!list->currentIndex().isValid());
        f.Press(Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 0);
    }
};

WRENNET_TEST_MAIN(LibraryFindTest)
#include "tst_libraryfind.moc"
