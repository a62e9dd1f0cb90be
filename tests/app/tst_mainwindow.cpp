// SPDX-License-Identifier: MIT
#include "WindowFixtures.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QTabBar>

namespace {

// Checks a newly created main window against a table of control rectangles, then drives it with
// keys, a show command and the accessibility interfaces. A table row gives a control's object name
// and its rectangle at the designed scale; controls() finds the control by that name, scales the
// rectangle and compares the two. Each test builds its own window, so no state passes from one
// test to the next. Tests that send keys activate the window first and wait for the focus, because
// the keys go to whichever widget holds it.
struct Designed
{
    const char *name;
    QRect rect;
    bool insidePage; // placed by the page's alignment, so rounding may differ by a pixel
    bool label; // a label grows to fit its text
};

// The window's definition, control by control, at the designed scale.
const Designed Definition[] = {
    {"Label1", {16, 341, 104, 19}, false, true},
    {"PageControl1", {0, 0, 597, 335}, false, false},
    {"TabSheet1", {4, 33, 589, 298}, true, false},
    {"ListBox1", {0, 0, 193, 298}, true, false},
    {"Memo1", {193, 0, 396, 298}, true, false},
    {"TabSheet2", {4, 33, 589, 298}, true, false},
    {"Label2", {192, 88, 164, 19}, true, true},
    {"StatusBar1", {0, 372, 597, 19}, false, false},
    {"Button1", {514, 341, 75, 25}, false, false},
    {"Edit_SoftVer", {262, 292, 121, 27}, false, false},
    {"Button2", {424, 341, 75, 25}, false, false},
};

// The tolerance is inclusive: with 1, an expected 193 accepts 192 to 194. With 0 the two must be
// equal.
bool Near(int a, int b, int tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Reads the page from the selectors: 0 is the page that opens first, 1 the other.
int TabIndex(TForm1 *form)
{
    return form->PageControl1->Selectors()->currentIndex();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void controls_data()
    {
        // 0 stands for the screen's own resolution, which controls() looks up to work out the font
        // size it expects.
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("skin");
        QTest::newRow("screen-dpi/skin") << 0 << true;
        QTest::newRow("screen-dpi/plain") << 0 << false;
        QTest::newRow("120dpi/skin") << 120 << true;
        QTest::newRow("120dpi/plain") << 120 << false;
    }

    // Every control sits where the definition puts it, scaled by the measured line height,
    // with its text, font and visibility.
    void controls()
    {
        QFETCH(int, dpi);
        QFETCH(bool, skin);
        TestLibrary library;
        library.writeCatalogue("One\r\nTwo\r\n");
        Window form = CreateWindow(library.dir(), dpi, skin);
        ShowAndActivate(form.get());

        // Only the expected value uses this fallback; CreateWindow() was given the 0 itself.
        const int screenDpi =
            dpi ? dpi : qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
        // The font is checked before the scale, because the scale below is measured from this very
        // font. A wrong font would change every expected rectangle with it and the comparisons
        // could still pass.
        QCOMPARE(form->font().pixelSize(), FormScale::FontPixelsForDpi(13, screenDpi));
        const FormScale scale(QFontMetrics(form->font()).height());
        QCOMPARE(form->Scale().MeasuredLineHeight(), scale.MeasuredLineHeight());
        // The height follows from the table: the status bar starts at 372 and is 19 high, which
        // makes 391.
        QCOMPARE(form->size(), scale(QSize(597, 391)));

        for (const Designed &designed : Definition) {
            // The search goes down through the children, so controls inside the pages are found
            // from the form too.
            auto *control = form->findChild<QWidget *>(designed.name);
            // A failure leaves the test here, before the null pointer is used.
            QVERIFY2(control, designed.name);
            // Table positions are relative to the control's parent, as geometry() is, so ListBox1
            // at 0,0 means the corner of its page and not of the window.
            const QRect expected = scale(designed.rect);
            const QRect actual = control->geometry();
            const int tolerance = designed.insidePage ? 1 : 0;
            // Only a label's width may exceed the definition, and it may not fall below it: at a
            // scale of one, Label1 passes at 104 or 120 wide and fails at 103. Its position and
            // height are held to the same tolerance as any other control's.
            const bool placed =
                Near(actual.x(), expected.x(), tolerance)
                && Near(actual.y(), expected.y(), tolerance)
                && Near(actual.height(), expected.height(), tolerance)
                && (designed.label ? actual.width() >= expected.width()
                                   : Near(actual.width(), expected.width(), tolerance));
            QVERIFY2(placed, qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, expected %6,%7 %8x%9")
                                            .arg(designed.name)
                                            .arg(actual.x())
                                            .arg(actual.y())
                                            .arg(actual.width())
                                            .arg(actual.height())
                                            .arg(expected.x())
                                            .arg(expected.y())
                                            .arg(expected.width())
                                            .arg(expected.height())));
        }

        // The caption ends in the same version text that Edit_SoftVer holds, so a new version
        // changes both expectations.
        QCOMPARE(form->windowTitle(), QStringLiteral("Wrennet1.0.20131109"));
        QCOMPARE(AppCode, QStringLiteral("Quillabee"));
        QCOMPARE(form->Label1->text(), QStringLiteral("rozazavo"));
        QCOMPARE(form->Label2->text(), QStringLiteral("Corvanet " WRENNET_PUBLISHER_HOST));
        QCOMPARE(form->Button1->text(), QStringLiteral("退出"));
        QCOMPARE(form->Button2->text(), QStringLiteral("软件更新"));
        QCOMPARE(form->Edit_SoftVer->text(), QStringLiteral("1.0.20131109"));
        // The field is hidden, yet its row in the table still holds it to its place.
        QVERIFY(!form->Edit_SoftVer->isVisible());
        QCOMPARE(form->PageControl1->Selectors()->tabText(0), QStringLiteral("内容"));
        QCOMPARE(form->PageControl1->Selectors()->tabText(1), QStringLiteral("关于"));
        QCOMPARE(form->PageControl1->ActivePage(), form->TabSheet1);
        QCOMPARE(form->StatusBar1->Panel(0)->text(), QString());
        // The single panel may fall short of the bar by up to 8 designed pixels.
        QVERIFY(form->StatusBar1->Panel(0)->width() >= form->StatusBar1->width() - scale(8));
        QVERIFY(!form->StatusBar1->isSizeGripEnabled());

        QCOMPARE(form->Label1->font().pixelSize(), scale(13));
        QCOMPARE(form->Memo1->font().pixelSize(), scale(15));
        QCOMPARE(form->Label1->cursor().shape(), Qt::PointingHandCursor);
        // A row is exactly one text line high, with no padding.
        QCOMPARE(form->ListBox1->sizeHintForRow(0), QFontMetrics(form->font()).height());

        // The shop link is drawn in fuchsia.
        const QImage label = form->Label1->grab().toImage();
        // One matching pixel is enough, and both loops stop at it.
        bool fuchsia = false;
        for (int y = 0; y < label.height() && !fuchsia; ++y)
            for (int x = 0; x < label.width() && !fuchsia; ++x) {
                const QColor c = label.pixelColor(x, y);
                // Ranges leave room for blended glyph edges: 255,0,255 passes, while 192,0,192
                // fails because 192 is not above 200.
                fuchsia = c.red() > 200 && c.green() < 90 && c.blue() > 200;
            }
        QVERIFY(fuchsia);

        // The font the system gives has Chinese glyphs, so no text is drawn as empty boxes.
        const QString family = QFontInfo(form->font()).family();
        // The family is the failure message, so a failing run names the font that was chosen.
        QVERIFY2(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(family));

        // Nothing is selected at the start, so the article view is empty although the catalogue
        // has two titles.
        QCOMPARE(form->ListBox1->ItemIndex(), -1);
        QCOMPARE(form->Memo1->Text(), QString());
    }

    void focusOrder_data()
    {
        QTest::addColumn<bool>("skin");
        QTest::newRow("skin") << true;
        QTest::newRow("plain") << false;
    }

    // The focus starts on the exit button and Tab walks the controls in their tab order,
    // never reaching the hidden version field or the status bar.
    void focusOrder()
    {
        QFETCH(bool, skin);
        Window form = CreateWindowWithOneTitle(0, skin);
        ShowAndActivate(form.get());
        // Activation arrives through the event loop, so the focus is waited for and not read at
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), form->Button1);

        // The list begins with the control after the exit button and ends with the exit button,
        // which proves that the walk closes into a ring.
        const QList<QWidget *> order{form->Button2, form->PageControl1->Selectors(), form->ListBox1,
                                     form->Memo1, form->Button1};
        for (QWidget *next : order) {
            // The key goes to the control reached by the last step, so a wrong stop fails at that
            // step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void pageCycling_data()
    {
        QTest::addColumn<QString>("focusOn");
        // False means that the page must stay at 0 through every press.
        QTest::addColumn<bool>("cycles");
        QTest::addColumn<int>("backKey");
        QTest::addColumn<Qt::KeyboardModifiers>("backModifiers");
        // Combining the two flags gives Qt::KeyboardModifiers, the type of the column. QTest
        // checks the type of each value in a row, which is also why the keys are cast to int.
        const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        // X11 and Wayland send Ctrl+Shift+Tab as Backtab; other sources send it as Tab.
        QTest::newRow("page-selectors/backtab")
            << "PageSelectors" << true << int(Qt::Key_Backtab) << ctrlShift;
        QTest::newRow("page-selectors/tab")
            << "PageSelectors" << true << int(Qt::Key_Tab) << ctrlShift;
        QTest::newRow("title-list/backtab")
            << "ListBox1" << true << int(Qt::Key_Backtab) << ctrlShift;
        QTest::newRow("title-list/tab") << "ListBox1" << true << int(Qt::Key_Tab) << ctrlShift;
        QTest::newRow("article-view/backtab")
            << "Memo1" << true << int(Qt::Key_Backtab) << ctrlShift;
        // The exit button lies outside the page control, so the keys must not switch pages from
        // there.
        QTest::newRow("exit-button/backtab")
            << "Button1" << false << int(Qt::Key_Backtab) << ctrlShift;
    }

    // Ctrl+Tab and Ctrl+Shift+Tab switch pages while the focus is on the selectors or in a page;
    // with two pages, either direction twice comes back to the first, and the focus with it to
    // where it was.
    void pageCycling()
    {
        QFETCH(QString, focusOn);
        QFETCH(bool, cycles);
        QFETCH(int, backKey);
        QFETCH(Qt::KeyboardModifiers, backModifiers);
        Window form = CreateWindowWithOneTitle();
        ShowAndActivate(form.get());
        auto *target = form->findChild<QWidget *>(focusOn);
        target->setFocus();
        // The focus must have settled first, since every press below is sent to the focused
        // widget.
        QTRY_COMPARE(QApplication::focusWidget(), target);

        // The focused widget is looked up again for each press, because switching pages moves the
        // focus. It must also be visible, so a focus left behind on the hidden page is caught.
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus && focus->isVisible());
            QTest::keyClick(focus, key, modifiers);
        };
        // Where the keys cycle, the index runs 0, 1, 0 forwards and then 0, 1, 0 backwards. From
        // the exit button it stays 0 throughout.
        press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(TabIndex(form.get()), cycles ? 1 : 0);
        press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(TabIndex(form.get()), 0);
        QCOMPARE(QApplication::focusWidget(), target);
        press(Qt::Key(backKey), backModifiers);
        QCOMPARE(TabIndex(form.get()), cycles ? 1 : 0);
        press(Qt::Key(backKey), backModifiers);
        QCOMPARE(TabIndex(form.get()), 0);
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // A maximised start stretches what is aligned and leaves the rest where it was.
    void maximisedStart()
    {
        Window form = CreateWindowWithOneTitle();
        // These are taken before the window is shown, so they hold the layout at its designed
        // size.
        const QRect label = form->Label1->geometry();
        const QRect button = form->Button1->geometry();
        const QRect list = form->ListBox1->geometry();
        const int memoWidth = form->Memo1->width();
        const int pageHeight = form->PageControl1->height();

        form->ShowWithCommand(SW_SHOWMAXIMIZED);
        // The window system may maximise after the call has returned, so the test waits until the
        // window is wider than its scaled design width.
        QTRY_VERIFY(form->width() > form->Scale()(597));
        QTRY_COMPARE(form->PageControl1->width(), form->width());
        // The page control stretches sideways only; its height stays.
        QCOMPARE(form->PageControl1->height(), pageHeight);
        QCOMPARE(form->StatusBar1->width(), form->width());
        // QRect::bottom() is y + height - 1. At the designed size that is 372 + 19 - 1 = 390 in a
        // window 391 high, the last pixel row.
        QCOMPARE(form->StatusBar1->geometry().bottom(), form->height() - 1);
        // The article view takes up the extra width, while the title list beside it keeps its own.
        QVERIFY(form->Memo1->width() > memoWidth);
        QCOMPARE(form->ListBox1->geometry(), list);
        QCOMPARE(form->Label1->geometry(), label);
        QCOMPARE(form->Button1->geometry(), button);
    }

    void accessibility_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("title-list") << "ListBox1" << int(QAccessible::List) << "标题";
        QTest::newRow("article-view") << "Memo1" << int(QAccessible::EditableText) << "文章";
        QTest::newRow("exit-button") << "Button1" << int(QAccessible::Button) << "退出";
        QTest::newRow("update-button") << "Button2" << int(QAccessible::Button) << "软件更新";
        QTest::newRow("shop-link") << "Label1" << int(QAccessible::Link) << "rozazavo";
        // An empty name makes accessibility() skip the name check; the tabs' names are tested in
        // accessibleActions().
        QTest::newRow("page-selectors")
            << "PageSelectors" << int(QAccessible::PageTabList) << QString();
    }

    // A screen reader hears each control by its role and name.
    void accessibility()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        Window form = CreateWindowWithOneTitle();
        ShowAndActivate(form.get());
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(form->findChild<QWidget *>(control));
        // Stops here if there is no interface, before role() is called on it.
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
        if (!name.isEmpty())
            QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    // The page selectors name their pages, and the shop link can be pressed by a screen reader.
    void accessibleActions()
    {
        Window form = CreateWindowWithOneTitle();
        ShowAndActivate(form.get());
        QAccessibleInterface *tabs =
            QAccessible::queryAccessibleInterface(form->PageControl1->Selectors());
        QStringList pages;
        // A tab bar can list its scroll buttons as children as well, so only children with the tab
        // role are collected.
        for (int i = 0; i < tabs->childCount(); ++i)
            if (tabs->child(i)->role() == QAccessible::PageTab)
                pages.append(tabs->child(i)->text(QAccessible::Name));
        // The outer brackets keep the macro from splitting its arguments at the comma in the
        // braces.
        QCOMPARE(pages, (QStringList{"内容", "关于"}));

        int clicks = 0;
        // The receiver is the test object and not the form, so the disconnect below, which removes
        // only the form's connections, leaves this counter in place.
        connect(form->Label1, &TLabel::clicked, this, [&] { ++clicks; });
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(form->Label1);
        QVERIFY(link->actionInterface());
        QVERIFY(link->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // Pressing through the screen reader opens the page as a click would; the test only
        // counts the press, so no browser starts.
        disconnect(form->Label1, &TLabel::clicked, form.get(), nullptr);
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks, 1);
    }

    // The user cannot resize the window.
    void fixedSize()
    {
        Window form = CreateWindowWithOneTitle();
        // Equal minimum and maximum sizes are what stop the user from resizing.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(form->windowFlags() & Qt::WindowSystemMenuHint);
    }
};

// The moc output included after this must follow the class, because Q_OBJECT is used in a source
// file and not in a header.
WRENNET_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
