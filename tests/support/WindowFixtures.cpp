// SPDX-License-Identifier: MIT
#include "TestSupport.h"

#include "LoadText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace {

int RemoveEntry(const char *path, const struct stat *, int, FTW *)
{
    ::remove(path);
    return 0; // go on whatever happened, to remove as much as possible
}

} // namespace

QString LoadOrMessage(const QByteArray &path)
{
    try {
        return QStringLiteral("text:") + LoadText(path);
    } catch (const std::exception &error) {
        return QStringLiteral("error:") + QString::fromUtf8(error.what());
    }
}

QString OpenError(const QByteArray &path, const char *reason)
{
    return QStringLiteral("error:Cannot open file \"%1\". %2")
        .arg(QFile::decodeName(path), QString::fromLatin1(reason));
}

void WriteFileAt(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), bytes.size()) != bytes.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
}

TestLibrary::~TestLibrary()
{
    nftw(dir().constData(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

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
    box->button(QMessageBox::Ok)->click();
}

TestLibrary::TestLibrary()
{
    QVERIFY2(m_dir.isValid(), "no temporary directory");
}

QByteArray TestLibrary::dir() const
{
    return QFile::encodeName(m_dir.path());
}

void TestLibrary::write(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(full));
    file.write(bytes);
}

void WindowDeleter::operator()(TForm1 *form) const
{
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
