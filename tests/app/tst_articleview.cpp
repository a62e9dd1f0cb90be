// SPDX-License-Identifier: MIT
#include "WindowFixtures.h"

#include "FileStamp.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QScrollBar>
#include <functional>

namespace {

// Drives the window with mouse, key and accessibility events and checks which title is selected
// and which text the memo shows. The table-driven tests of choosing carry their steps as
// functions, run on a fresh Fixture that owns a library on disk, a window on it and a clock the
// test moves by hand. Other tests rewrite or remove article files between two choices, to tell
// when the file is read again and when the reader's place is kept. Row numbers in the tests are
// positions in this list, so a change of its order changes what they expect.
const QStringList TitleTexts{"Alpha", "beta",   "",         "Gamma", "Élan",    "Жук",
                             "Ωmega", "Straße", "alphabet", "Delta", "Epsilon", "Zeta"};

// A library whose article n says "article n".
void WriteLibrary(const TestLibrary &library)
{
    // The file opens with a UTF-8 byte-order mark. The blank third title is a line of its own, so
    // the titles after it keep their numbers, while the break at the end adds no thirteenth title.
    library.writeCatalogue("\xEF\xBB\xBF" + TitleTexts.join("\r\n").toUtf8() + "\r\n");
    // Articles are numbered from 1 and rows from 0: row 9 shows article 10.
    for (int n = 1; n <= TitleTexts.size(); ++n)
        library.writeArticle(n, "article " + QByteArray::number(n));
}

// Clicks the middle of a row. The row's rectangle is in the viewport's coordinates, so the click
// goes to the viewport and not to the list itself. Nothing scrolls here, so the row must already
// be in view.
void ClickRow(TForm1 *form, int row, Qt::MouseButton button = Qt::LeftButton)
{
    TListBox *list = form->ListBox1;
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), button, {}, rect.center());
}

// Sends each character as text without a key code, so that ж or ω can be typed whatever the
// keyboard layout. The fixture's clock stands still meanwhile, so the characters of one call fall
// within one search.
void Type(TForm1 *form, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, form->ListBox1, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

// What a test of the window needs. The library is declared before the window, so it is destroyed
// after it and its files outlast the window that shows them.
struct Fixture
{
    TestLibrary library;
    Window form;
    // Read by the list as the present time. Tests add to it instead of waiting, which makes a
    // pause exact to the unit.
    qint64 now = 1000;

    Fixture()
    {
        WriteLibrary(library);
        form = CreateWindow(library.dir());
        ShowAndActivate(form.get());
        // The clock holds a pointer to this fixture, so a fixture must not be copied or moved once
        // built.
        form->ListBox1->SetTypeToFindClock([this] { return now; });
        form->ListBox1->setFocus();
    }
};

using Steps = std::function<void(Fixture &)>;

} // namespace

// Lets a test table hold a function in a column. It specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Steps)

class ArticleViewTest : public QObject
{
    Q_OBJECT

private slots:
    // A row gives the steps, the index selected after them and the text then shown; -1 and an
    // empty text mean that nothing was chosen. The steps only run in selection(), on a fixture of
    // their own, so no row depends on another.
    void selection_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("article");

        const auto row = [](const char *name, Steps steps, int selected, const char *article) {
            QTest::newRow(name) << steps << selected << QString::fromUtf8(article);
        };
        row(
            "click-first", [](Fixture &f) { ClickRow(f.form.get(), 0); }, 0, "article 1");
        row(
            "click-tenth", [](Fixture &f) { ClickRow(f.form.get(), 9); }, 9, "article 10");
        // Row 2 has no text, yet it can be chosen like the others and has its own article.
        row(
            "click-blank-title", [](Fixture &f) { ClickRow(f.form.get(), 2); }, 2, "article 3");
        row(
            "right-click-selects-nothing",
            [](Fixture &f) { ClickRow(f.form.get(), 4, Qt::RightButton); }, -1, "");
        row(
            "down-arrow",
            [](Fixture &f) {
                ClickRow(f.form.get(), 0);
                QTest::keyClick(f.form->ListBox1, Qt::Key_Down);
            },
            1, "article 2");
        // Up from row 3 lands on the blank row 2, so the arrow keys do not skip a title without
        // text.
        row(
            "up-arrow",
            [](Fixture &f) {
                ClickRow(f.form.get(), 3);
                QTest::keyClick(f.form->ListBox1, Qt::Key_Up);
            },
            2, "article 3");
        row(
            "end-key",
            [](Fixture &f) {
                ClickRow(f.form.get(), 0);
                QTest::keyClick(f.form->ListBox1, Qt::Key_End);
            },
            11, "article 12");
        row(
            "home-key",
            [](Fixture &f) {
                ClickRow(f.form.get(), 5);
                QTest::keyClick(f.form->ListBox1, Qt::Key_Home);
            },
            0, "article 1");
        // A page reaches past the last of the twelve titles, so the selection stops at row 11.
        row(
            "page-down",
            [](Fixture &f) {
                ClickRow(f.form.get(), 0);
                QTest::keyClick(f.form->ListBox1, Qt::Key_PageDown);
            },
            11, "article 12");
        row(
            "type-first-letter", [](Fixture &f) { Type(f.form.get(), "g"); }, 3, "article 4");
        row(
            "type-is-case-insensitive", [](Fixture &f) { Type(f.form.get(), "BETA"); }, 1,
            "article 2");
        row(
            "type-accented", [](Fixture &f) { Type(f.form.get(), "éL"); }, 4, "article 5");
        row(
            "type-cyrillic", [](Fixture &f) { Type(f.form.get(), "ж"); }, 5, "article 6");
        row(
            "type-greek", [](Fixture &f) { Type(f.form.get(), "ω"); }, 6, "article 7");
        // Straße folds to strasse, so seven typed letters match a title of six characters.
        row(
            "type-full-case-folding", [](Fixture &f) { Type(f.form.get(), "STRASSE"); }, 7,
            "article 8");
        // Both Alpha in row 0 and alphabet in row 8 begin with alph; the upper one is taken.
        row(
            "first-match-from-the-top", [](Fixture &f) { Type(f.form.get(), "alph"); }, 0,
            "article 1");
        // Row 0 still matches at alpha; the b rules it out, and the selection moves on to alphabet
        // in row 8.
        row(
            "longer-prefix-moves-on", [](Fixture &f) { Type(f.form.get(), "alphab"); }, 8,
            "article 9");
        row(
            "no-match-changes-nothing", [](Fixture &f) { Type(f.form.get(), "q"); }, -1, "");
        // The d selects Delta in row 9. No title begins with dx, so the selection and the article
        // stay.
        row(
            "no-match-keeps-selection",
            [](Fixture &f) {
                Type(f.form.get(), "d");
                Type(f.form.get(), "x");
            },
            9, "article 10");
        // A gap of exactly 500 is already a pause: b is searched for alone and finds beta in row
        // 1.
        row(
            "pause-starts-new-search",
            [](Fixture &f) {
                Type(f.form.get(), "a");
                f.now += 500;
                Type(f.form.get(), "b");
            },
            1, "article 2");
        // One unit less is no pause: the search text is now ab, which no title begins with, so
        // Alpha stays selected.
        row(
            "no-pause-continues-search",
            [](Fixture &f) {
                Type(f.form.get(), "a");
                f.now += 499;
                Type(f.form.get(), "b");
            },
            0, "article 1");
        // Typing has reached alphabet in row 8. Without the b, the text is alpha again, and the
        // search goes back up to row 0.
        row(
            "backspace-shortens-search",
            [](Fixture &f) {
                Type(f.form.get(), "alphab");
                QTest::keyClick(f.form->ListBox1, Qt::Key_Backspace);
            },
            0, "article 1");
        // With no text typed, Backspace leaves an empty search, which the first title satisfies:
        // the selection jumps from row 6 to row 0.
        row(
            "backspace-after-pause-selects-first",
            [](Fixture &f) {
                ClickRow(f.form.get(), 6);
                f.now += 600;
                QTest::keyClick(f.form->ListBox1, Qt::Key_Backspace);
            },
            0, "article 1");
        // Were Enter left out of the search text, alph and ab would join to alphab and select row
        // 8. Row 0 staying selected shows that it is not skipped.
        row(
            "enter-joins-the-search",
            [](Fixture &f) {
                Type(f.form.get(), "alph");
                QTest::keyClick(f.form->ListBox1, Qt::Key_Return);
                Type(f.form.get(), "ab");
            },
            0, "article 1");
        // No title begins with a space, and the blank title in row 2 does not count as a match
        // either.
        row(
            "space-is-typed", [](Fixture &f) { Type(f.form.get(), " "); }, -1, "");
    }

    // Every way of choosing a title shows the article at its position.
    void selection()
    {
        QFETCH(Steps, steps);
        QFETCH(int, selected);
        QFETCH(QString, article);
        Fixture fixture;
        // Made before the steps run, so that a message box they open is recorded; none is
        // expected.
        BoxAnswerer answerer;
        steps(fixture);
        QCOMPARE(fixture.form->ListBox1->ItemIndex(), selected);
        QCOMPARE(fixture.form->Memo1->Text(), article);
        QVERIFY(answerer.boxes.isEmpty());
    }

    // The same columns as in selection_data(), but the steps act through the accessibility
    // interfaces, without mouse or keys, as assistive software does.
    void accessibleChoice_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("article");
        const auto row = [](const char *name, Steps steps, int selected, const char *article) {
            QTest::newRow(name) << steps << selected << QString::fromUtf8(article);
        };
        // The list presents itself as a table whose titles are in column 0. The cell is looked up
        // at each use, not kept across a change of selection.
        const auto cell = [](Fixture &f, int row) {
            return QAccessible::queryAccessibleInterface(f.form->ListBox1)
                ->tableInterface()
                ->cellAt(row, 0);
        };
        // A screen reader activates a title through its cell's first action.
        row(
            "first-action",
            [cell](Fixture &f) {
                cell(f, 3)->actionInterface()->doAction(
                    cell(f, 3)->actionInterface()->actionNames().at(0));
            },
            3, "article 4");
        row(
            "toggle",
            [cell](Fixture &f) {
                cell(f, 9)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            },
            9, "article 10");
        row(
            "press",
            [cell](Fixture &f) {
                cell(f, 0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            },
            0, "article 1");
        // Toggling a selected title does not deselect it: row 5 stays chosen, and the file
        // rewritten since the click is read again.
        row(
            "toggle-the-selected-title",
            [cell](Fixture &f) {
                ClickRow(f.form.get(), 5);
                f.library.writeArticle(6, "read again");
                cell(f, 5)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            },
            5, "read again");
        // Here the row is selected through the table itself, not through an action of its cell.
        row(
            "select-row",
            [](Fixture &f) {
                QAccessible::queryAccessibleInterface(f.form->ListBox1)
                    ->tableInterface()
                    ->selectRow(7);
            },
            7, "article 8");
        // The program's own change of the list is no choice of the user's.
        row(
            "set-item-index", [](Fixture &f) { f.form->ListBox1->SetItemIndex(4); }, 4, "");
    }

    // A title chosen through a screen reader shows its article as a click does.
    void accessibleChoice()
    {
        QFETCH(Steps, steps);
        QFETCH(int, selected);
        QFETCH(QString, article);
        Fixture fixture;
        BoxAnswerer answerer;
        steps(fixture);
        QCOMPARE(fixture.form->ListBox1->ItemIndex(), selected);
        QCOMPARE(fixture.form->Memo1->Text(), article);
        QVERIFY(answerer.boxes.isEmpty());
    }

    // Choosing the selected title again, by click or by type-to-find, reads its file again.
    void sameTitleReadsTheFileAgain()
    {
        Fixture f;
        ClickRow(f.form.get(), 0);
        f.library.writeArticle(1, "changed once");
        ClickRow(f.form.get(), 0);
        QCOMPARE(f.form->Memo1->Text(), QStringLiteral("changed once"));
        f.library.writeArticle(1, "changed twice");
        // The a finds Alpha, which is selected already; finding it again still counts as choosing
        // it.
        Type(f.form.get(), "a");
        QCOMPARE(f.form->Memo1->Text(), QStringLiteral("changed twice"));
        // Rewritten at once, at the same size: its stamp may not have moved, yet it is read.
        f.library.writeArticle(1, "CHANGED TWICE");
        ClickRow(f.form.get(), 0);
        QCOMPARE(f.form->Memo1->Text(), QStringLiteral("CHANGED TWICE"));
    }

    // Ctrl+F in the title list opens the article's find bar once an article is shown, and
    // another title keeps the bar open and is searched from its start; the window's layout
    // stays as designed.
    void findFromTheTitles()
    {
        Fixture f;
        TForm1 *form = f.form.get();
        QTest::keyClick(form->ListBox1, Qt::Key_F, Qt::ControlModifier);
        // No article has been chosen yet, so the bar must not show. It may not even exist, which
        // is why a null pointer passes here.
        QVERIFY(!form->Memo1->FindBarIfMade() || form->Memo1->FindBarIfMade()->isHidden());
        ClickRow(form, 0);
        // Taken before the bar opens and compared at the end, when the bar is still open.
        const QRect memoArea = form->Memo1->geometry();
        QTest::keyClick(form->ListBox1, Qt::Key_F, Qt::ControlModifier);
        FindBar *bar = form->Memo1->FindBarIfMade();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->Field());
        QTest::keyClicks(bar->Field(), "1");
        QCOMPARE(form->Memo1->SelectedText(), QStringLiteral("1"));
        ClickRow(form, 9);
        QCOMPARE(form->Memo1->Text(), QStringLiteral("article 10"));
        QVERIFY(bar->isVisible());
        // In article 10, seven letters and a space come before the 1, so the match starts at 8.
        QCOMPARE(form->Memo1->SelectionStart(), 8);
        // The status reads as match 1 of 1, counted anew for the new article.
        QCOMPARE(bar->Status(), QStringLiteral("第 1 个，共 1 个"));
        QCOMPARE(form->Memo1->geometry(), memoArea);
    }

    // Escape gives the focus straight back to where the bar was opened from, the titles or
    // the article, with no other control taking it on the way (a screen reader would name
    // each one).
    void escapeReturnsTheFocus_data()
    {
        QTest::addColumn<bool>("fromTheTitles");
        QTest::newRow("titles") << true;
        QTest::newRow("article") << false;
    }
    void escapeReturnsTheFocus()
    {
        QFETCH(bool, fromTheTitles);
        Fixture f;
        TForm1 *form = f.form.get();
        ClickRow(form, 0);
        // The cast gives both branches of the conditional a common type.
        QWidget *from = fromTheTitles ? static_cast<QWidget *>(form->ListBox1) : form->Memo1;
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F, Qt::ControlModifier);
        FindBar *bar = form->Memo1->FindBarIfMade();
        QCOMPARE(QApplication::focusWidget(), bar->Field());
        QList<QWidget *> focused;
        // Watching starts once the field has the focus, so the list holds only the changes that
        // Escape brings about.
        const auto watch = connect(qApp, &QApplication::focusChanged, this,
                                   [&focused](QWidget *, QWidget *now) { focused << now; });
        QTest::keyClick(bar->Field(), Qt::Key_Escape);
        disconnect(watch);
        // Exactly one change is allowed. A stop at another widget, or a moment with no focus at
        // all (a null entry), would make the list longer.
        QCOMPARE(focused, QList<QWidget *>{from});
        QVERIFY(!bar->isVisible());
    }

    // The first two columns are ages in seconds, counted back from the test's fixed time; a
    // negative age lies in the future.
    void settledStamps_data()
    {
        QTest::addColumn<int>("modifiedAgo");
        QTest::addColumn<int>("changedAgo");
        QTest::addColumn<bool>("settled");
        QTest::newRow("long-ago") << 600 << 600 << true;
        // The limit is inclusive: at an age of exactly SettleSeconds, a stamp is settled.
        QTest::newRow("just-settled") << SettleSeconds << SettleSeconds << true;
        QTest::newRow("content-just-written") << 0 << 0 << false;
        // Both times have to be old enough. Content 600 seconds old does not help when the entry
        // changed a second ago.
        QTest::newRow("entry-just-changed") << 600 << 1 << false;
        QTest::newRow("time-in-the-future") << -60 << 600 << false;
    }
    // Only a file that last changed a while ago is trusted to be unchanged by its stamp;
    // an article chosen again is read again unless its stamp is settled and the same.
    void settledStamps()
    {
        QFETCH(int, modifiedAgo);
        QFETCH(int, changedAgo);
        // A fixed time keeps the result independent of the real clock. The stamp reuses its
        // nanoseconds, so the ages are whole seconds.
        const timespec now{1'800'000'000, 500'000'000};
        // The first three values are the same for every row, so the two times alone decide the
        // outcome.
        const FileStamp stamp{1,
                              2,
                              3,
                              {now.tv_sec - modifiedAgo, now.tv_nsec},
                              {now.tv_sec - changedAgo, now.tv_nsec}};
        QTEST(Settled(stamp, now), "settled");
    }

    // An unchanged article chosen again leaves caret and scroll where the reader left them;
    // after the reader typed into it, the file's text comes back.
    void sameArticleKeepsPlaceUnlessEdited()
    {
        Fixture f;
        QByteArray longText;
        for (int i = 0; i < 300; ++i)
            longText += "line " + QByteArray::number(i) + "\r\n";
        f.library.writeArticle(1, longText);
        ClickRow(f.form.get(), 0);
        QScrollBar *scroll = f.form->Memo1->verticalScrollBar();
        // Without this much room to scroll, the bar would clamp the value set next and the check
        // of the place would prove little.
        QVERIFY(scroll->maximum() > 100);
        scroll->setValue(100);
        f.form->Memo1->SetCursorPosition(500);
        // Read back after the caret is set, as moving the caret may itself scroll the view.
        const int scrolled = scroll->value();

        ClickRow(f.form.get(), 0);
        QCOMPARE(scroll->value(), scrolled);
        QCOMPARE(f.form->Memo1->CursorPosition(), 500);

        f.form->Memo1->setFocus();
        QTest::keyClicks(f.form->Memo1, "typed");
        // Makes sure the typing reached the memo, or the text coming back below would prove
        // nothing.
        QVERIFY(f.form->Memo1->Text() != QString::fromLatin1(longText));
        ClickRow(f.form.get(), 0);
        QCOMPARE(f.form->Memo1->Text(), QString::fromLatin1(longText));
        // Putting the file's text back replaces the whole text, so caret and scroll return to the
        // start.
        QCOMPARE(f.form->Memo1->CursorPosition(), 0);
        QCOMPARE(scroll->value(), 0);
    }

    // The view shows an article up to a NUL, so such an article is shown anew each time.
    void articleWithNulIsReplacedEachTime()
    {
        Fixture f;
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "line\r\n";
        // The length is given because the NUL would otherwise end the literal: 3 for end, 1 for
        // the NUL and 6 for hidden make 10.
        text += QByteArray("end\0hidden", 10);
        f.library.writeArticle(1, text);
        ClickRow(f.form.get(), 0);
        QVERIFY(!f.form->Memo1->Text().contains(QStringLiteral("hidden")));
        QVERIFY(f.form->Memo1->Text().endsWith(QStringLiteral("end")));
        QScrollBar *scroll = f.form->Memo1->verticalScrollBar();
        // Moved off the top, so that a return to 0 tells that the text was set anew.
        scroll->setValue(50);
        ClickRow(f.form.get(), 0);
        QCOMPARE(scroll->value(), 0);
    }

    // A row gives the bytes of the file, the text expected with its breaks as CR LF, and the
    // number of lines, which is one more than the number of breaks.
    void lineBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("lines");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\nc") << QStringLiteral("a\r\nb\r\nc") << 3;
        QTest::newRow("lf") << QByteArray("a\nb\nc") << QStringLiteral("a\r\nb\r\nc") << 3;
        QTest::newRow("cr") << QByteArray("a\rb\rc") << QStringLiteral("a\r\nb\r\nc") << 3;
        // An LF followed by a CR is no pair, so each becomes a break of its own with an empty line
        // between them: three lines.
        QTest::newRow("lf-cr-is-two-breaks")
            << QByteArray("a\n\rb") << QStringLiteral("a\r\n\r\nb") << 3;
        // Two bytes of byte-order mark and three big-endian units make 8. The length is needed
        // because the text holds zero bytes.
        QTest::newRow("utf16be-lf")
            << QByteArray("\xFE\xFF\0a\0\n\0b", 8) << QStringLiteral("a\r\nb") << 2;
        // The literal is in pieces because a hex escape takes in every hex digit after it, and a
        // and b are hex digits. The byte FF never occurs in UTF-8, so it shows as U+FFFD.
        QTest::newRow("malformed-utf8-shows-replacement") << QByteArray("\xEF\xBB\xBF"
                                                                        "a\xFF"
                                                                        "b")
                                                          << QStringLiteral("a\uFFFDb") << 1;
    }

    // Whatever the line breaks of the file, the view shows the same lines.
    void lineBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(int, lines);
        Fixture f;
        f.library.writeArticle(1, bytes);
        ClickRow(f.form.get(), 0);
        QCOMPARE(f.form->Memo1->Text(), shown);
        QCOMPARE(f.form->Memo1->Document().LineCount(), lines);
    }

    // A missing article is reported, the previous text stays, the selection moves, and
    // choosing it again tries again.
    void missingArticle()
    {
        Fixture f;
        ClickRow(f.form.get(), 0);
        // Removed while the window is open; article 5 belongs to row 4.
        QFile::remove(f.library.path("txt/5.txt"));
        BoxAnswerer answerer;
        ClickRow(f.form.get(), 4);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().text,
                 QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                     .arg(f.library.path("txt/5.txt")));
        QCOMPARE(f.form->Memo1->Text(), QStringLiteral("article 1"));
        // List and memo disagree for now: the title in row 4 is selected while article 1 is still
        // shown.
        QCOMPARE(f.form->ListBox1->ItemIndex(), 4);

        f.library.writeArticle(5, "article 5 at last");
        ClickRow(f.form.get(), 4);
        QCOMPARE(f.form->Memo1->Text(), QStringLiteral("article 5 at last"));
        // Still the one box from before: the second try found the file and had nothing to report.
        QCOMPARE(answerer.boxes.size(), 1);
    }

    // Backspace in an empty title list selects nothing and reads nothing (not even txt/0.txt).
    void backspaceInEmptyList()
    {
        // The shared fixture always writes twelve titles, so this test builds its own library and
        // window.
        TestLibrary library;
        library.writeCatalogue("");
        // With nothing selected the index is -1, and the article number worked out from it would
        // be 0. The file exists so that reading it by mistake would show in the memo.
        library.writeArticle(0, "nobody's article");
        Window form = CreateWindow(library.dir());
        ShowAndActivate(form.get());
        form->ListBox1->setFocus();
        BoxAnswerer answerer;
        QTest::keyClick(form->ListBox1, Qt::Key_Backspace);
        QCOMPARE(form->ListBox1->ItemIndex(), -1);
        QCOMPARE(form->Memo1->Text(), QString());
        QVERIFY(answerer.boxes.isEmpty());
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
WRENNET_TEST_MAIN(ArticleViewTest)
#include "tst_articleview.moc"
