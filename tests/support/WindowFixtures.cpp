// SPDX-License-Identifier: MIT
#include "WindowFixtures.h"

#include <QAbstractButton>
#include <QApplication>

// Builds the main window for a test, shows it and destroys it, and answers message boxes from a 10
// ms timer, which still fires while a modal box runs its own event loop.
BoxAnswerer::BoxAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::answer);
    m_timer.start(10);
}

void BoxAnswerer::answer()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    ShownBox shown;
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    shown.buttons = box->standardButtons();
    shown.mainWindowVisible = Form1 && Form1->isVisible();
    boxes.append(shown);
    // Pressed last, after the record is taken, since the click closes the box.
    box->button(QMessageBox::Ok)->click();
}

void WindowDeleter::operator()(TForm1 *form) const
{
    // Cleared only while it still points to this window, so that a newer one is not forgotten.
    if (Form1 == form)
        Form1 = nullptr;
    delete form;
}

Window CreateWindow(const QByteArray &libraryDir, int dpi, bool skin)
{
    TForm1::Options options;
    options.libraryDir = libraryDir;
    options.dpi = dpi;
    options.skinActive = skin;
    Application->CreateForm(Form1, options);
    return Window(Form1);
}

Window CreateWindowWithOneTitle(int dpi, bool skin)
{
    TestLibrary library;
    library.writeCatalogue("One\r\n");
    return CreateWindow(library.dir(), dpi, skin);
}

void ShowAndActivate(TForm1 *form)
{
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}
