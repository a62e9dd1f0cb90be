// SPDX-License-Identifier: MIT
#pragma once

#include "Unit1.h"
#include "TApplication.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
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

// What loading a content file gives: "text:" and its text, or "error:" and the message of
// the error it raised.
QString LoadOrMessage(const QByteArray &path);

// The message of a file that cannot be opened, as LoadOrMessage reports it.
QString OpenError(const QByteArray &path, const char *reason);

// Writes bytes to a path given as bytes, which need not be valid UTF-8.
void WriteFileAt(const QByteArray &path, const QByteArray &bytes);

// A library directory of a test's own making.
class TestLibrary
{
public:
    TestLibrary();
    // Removes everything, including names that are not UTF-8 and files without permissions.
    ~TestLibrary();
    QByteArray dir() const;
    // Writes bytes to a file of the library, creating its directory.
    void write(const QString &relativePath, const QByteArray &bytes) const;
    void writeCatalogue(const QByteArray &bytes) const { write(QStringLiteral("List.txt"), bytes); }
    void writeArticle(int n, const QByteArray &bytes) const
    {
        write(QStringLiteral("txt/%1.txt").arg(n), bytes);
    }
    QString path(const QString &relativePath) const { return m_dir.filePath(relativePath); }

private:
    QTemporaryDir m_dir;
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
#define WRENNET_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        TApplication application(argv[0]);                                                    \
        Application->Title = QStringLiteral("Wrennet");                                       \
        TestClass test;                                                                        \
        return QTest::qExec(&test, argc, argv);                                                \
    }
