// SPDX-License-Identifier: MIT
#include "WindowFixtures.h"

#include <QWindow>
#include <functional>

using Action = std::function<void(TForm1 *)>;
// Lets a test table hold an Action in a column and QFETCH read it back. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Action)

namespace {

// Sends the key straight to the exit button, whichever control has the focus.
void Key(TForm1 *form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(form->Button1, key, modifiers);
}

struct RunResult
{
    // Worked out after the loop has returned: true unless one of the test's own timers closed the
    // window.
    bool endedByItself = false;
    // Read as soon as the action returns, before the test closes anything.
    bool visibleAfterAction = false;
};

// Runs the message loop with the window, does the action once the window is up, and
// reports whether the loop ended by itself; otherwise the test ends it.
RunResult RunWith(TForm1 *form, const Action &action, int showCommand = SW_SHOWNORMAL)
{
    RunResult result;
    bool forced = false;
    // Declared after the result and the flag that the timers refer to, so it is destroyed before
    // them.
    QObject scope; // the timers below die with this call
    // A zero timer fires only once the loop inside Run() is turning, by which time the window can
    // be shown.
    QTimer::singleShot(0, &scope, [&] {
        if (!QTest::qWaitForWindowExposed(form))
            qWarning("window not exposed");
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("window not active");
        action(form);
        result.visibleAfterAction = form->isVisible();
        // A window the action left open is closed by the test, once pending events have run.
        if (result.visibleAfterAction)
            QTimer::singleShot(50, &scope, [&] {
                // Set before Close(), so that an end caused by the test is not counted as the
                // window's own.
                forced = true;
                form->Close();
            });
    });
    // A last resort after ten seconds, for a loop that is still running, such as when the action
    // hides the window without ending it.
    QTimer::singleShot(10000, &scope, [&] {
        forced = true;
        form->Close();
    });
    Application->Run(showCommand);
    result.endedByItself = !forced;
    return result;
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    // A catalogue that cannot be opened shows its box before the window; then the window
    // opens with its caption set and an empty list.
    void failingCreationHandlerShowsBoxBeforeWindow()
    {
        TestLibrary library; // no List.txt
        // Must exist before the window is created, because the box appears during creation.
        BoxAnswerer answerer;
        Window form = CreateWindow(library.dir());
        QCOMPARE(answerer.boxes.size(), 1);
        QVERIFY(!answerer.boxes.first().mainWindowVisible);
        QCOMPARE(answerer.boxes.first().text,
                 QStringLiteral("Cannot open file \"%1/List.txt\". No such file or directory.")
                     .arg(QFile::decodeName(library.dir())));
        QCOMPARE(Application->MainForm(), form.get());

        // Both start at values the checks below reject, so the test fails if the action never
        // runs.
        bool shownWithCaption = false;
        int titles = -1;
        RunWith(form.get(), [&](TForm1 *f) {
            shownWithCaption = f->isVisible() && f->windowTitle() == "Wrennet1.0.20131109";
            titles = f->ListBox1->Items().Count();
            f->Close();
        });
        QVERIFY(shownWithCaption);
        QCOMPARE(titles, 0);
    }

    void waysToClose_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("ends");

        QTest::newRow("exit-button-click")
            << Action([](TForm1 *f) { QTest::mouseClick(f->Button1, Qt::LeftButton); }) << true;
        QTest::newRow("enter-on-exit-button")
            << Action([](TForm1 *f) { Key(f, Qt::Key_Return); }) << true;
        QTest::newRow("keypad-enter-on-exit-button")
            << Action([](TForm1 *f) { Key(f, Qt::Key_Enter, Qt::KeypadModifier); }) << true;
        QTest::newRow("space-on-exit-button")
            << Action([](TForm1 *f) { Key(f, Qt::Key_Space); }) << true;
        // Closes through the platform window, as the title bar's button does, where the next row
        // calls the form's own method.
        QTest::newRow("close-box") << Action([](TForm1 *f) { f->windowHandle()->close(); }) << true;
        QTest::newRow("close-method") << Action([](TForm1 *f) { f->Close(); }) << true;
        QTest::newRow("shift-enter-does-nothing")
            << Action([](TForm1 *f) { Key(f, Qt::Key_Return, Qt::ShiftModifier); }) << false;
        QTest::newRow("ctrl-enter-does-nothing")
            << Action([](TForm1 *f) { Key(f, Qt::Key_Return, Qt::ControlModifier); }) << false;
        QTest::newRow("alt-enter-does-nothing")
            << Action([](TForm1 *f) { Key(f, Qt::Key_Return, Qt::AltModifier); }) << false;
    }

    // Every way to close ends the message loop, with no question asked.
    void waysToClose()
    {
        QFETCH(Action, action);
        QFETCH(bool, ends);
        Window form = CreateWindowWithOneTitle();

        BoxAnswerer answerer;
        const RunResult result = RunWith(form.get(), action);
        QCOMPARE(result.endedByItself, ends);
        // The two results are opposites. A row that ends the loop leaves no visible window; a row
        // that does nothing leaves it open, and RunWith() closes it after 50 ms.
        QCOMPARE(result.visibleAfterAction, !ends);
        QVERIFY(answerer.boxes.isEmpty());
    }

    // The close request waits behind the events already posted.
    void quitIsQueuedBehindPendingEvents()
    {
        Window form = CreateWindowWithOneTitle();
        bool pendingRan = false;
        RunWith(form.get(), [&](TForm1 *f) {
            // Posted before the click. If the click ended the loop at once, this call would not
            // run and the flag would stay false.
            QMetaObject::invokeMethod(
                f, [&] { pendingRan = true; }, Qt::QueuedConnection);
            f->Button1Click();
        });
        QVERIFY(pendingRan);
    }

    void showCommands_data()
    {
        QTest::addColumn<int>("showCommand");
        QTest::addColumn<Qt::WindowStates>("state");
        // The casts make the values match the column types exactly, as QTest requires.
        QTest::newRow("normal") << int(SW_SHOWNORMAL) << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("maximised")
            << int(SW_SHOWMAXIMIZED) << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("minimised")
            << int(SW_SHOWMINNOACTIVE) << Qt::WindowStates(Qt::WindowMinimized);
    }

    void showCommands()
    {
        QFETCH(int, showCommand);
        QFETCH(Qt::WindowStates, state);
        Window form = CreateWindowWithOneTitle();
        Qt::WindowStates seen;
        QObject scope;
        // The state is read after a short delay, to let the window system apply it, and before
        // Close() can change it.
        QTimer::singleShot(50, &scope, [&] {
            seen = form->windowState();
            form->Close();
        });
        // Closes the window again if the loop is still running after three seconds. Otherwise the
        // timer goes with its scope.
        QTimer::singleShot(3000, &scope, [&] { form->Close(); });
        Application->Run(showCommand);
        QCOMPARE(seen, state);
    }
};

WRENNET_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
