// SPDX-License-Identifier: MIT
#pragma once

#include "ContentFixtures.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <memory>

// What an error box showed.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool mainWindowVisible = false;
};

// Answers every modal box that opens while it lives: records what it showed, then
// presses OK, as a user would.
class BoxAnswerer : public QObject
{
    Q_OBJECT

public:
    BoxAnswerer();
    QList<ShownBox> boxes;

private:
    void answer();
    QTimer m_timer;
};

// Destroys a window and forgets it as Form1.
struct WindowDeleter
{
    void operator()(TForm1 *form) const;
};
using Window = std::unique_ptr<TForm1, WindowDeleter>;

// Creates the window as the program does (Form1, then its creation handler), on a library
// of the test's choosing; the window is not shown.
Window CreateWindow(const QByteArray &libraryDir, int dpi = 0, bool skin = true);

// The window on a library of one title, "One", for tests of the window itself; the
// library is gone once the title list holds its text.
Window CreateWindowWithOneTitle(int dpi = 0, bool skin = true);

// Shows the window and waits until it is exposed and active.
void ShowAndActivate(TForm1 *form);

// Runs a test object inside the one application object of the program.
#define WRENNET_TEST_MAIN(TestClass)                    \
    int main(int argc, char *argv[])                    \
    {                                                   \
        TApplication application(argv[0]);              \
        Application->Title = QStringLiteral("Wrennet"); \
        TestClass test;                                 \
        return QTest::qExec(&test, argc, argv);         \
    }
