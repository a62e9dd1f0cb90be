// SPDX-License-Identifier: MIT
#include "TApplication.h"

#include "ErrorText.h"

#include "AtSpiGuard.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

TApplication *Application = nullptr;

namespace {

// Qt looks for plugins in its installed plugin folder, in the folders QT_PLUGIN_PATH names
// and in the program's own directory. The program's directory is where the articles are,
// filled by whoever wrote them: a folder there called platforms/ or styles/ must never put
// code into the reader. Only the installed folder is searched, as Qt names it before the
// application object exists (afterwards a qt.conf beside the program could rename it).
//
// The QApplication loads its first plugins (platform, theme, style) while it is being made,
// and before that it adds the program's directory to whatever list it was given. It then
// drops only the folders that were on its own list from before, so that list must already
// name the program's directory: it is made while QT_PLUGIN_PATH names that directory too.
QString SearchOnlyInstalledPlugins()
{
    const QString installed = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const QString programDir =
        QDir(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path())
            .canonicalPath();
    const bool hadUserPaths = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
    const QByteArray userPaths = qgetenv("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH", QFile::encodeName(programDir) + ':' + userPaths);
    QCoreApplication::setLibraryPaths({installed});
    if (hadUserPaths)
        qputenv("QT_PLUGIN_PATH", userPaths);
    else
        qunsetenv("QT_PLUGIN_PATH");
    return installed;
}

// The words Qt itself puts in the window (the article view's menu, the OK of the error box)
// come in the user's language, as in every other program on the desktop. They come from
// Qt's installed translations only, never from the program's directory, as its plugins do.
std::unique_ptr<QTranslator> LoadQtTranslation()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace

TApplication::TApplication(const char *programName)
{
    m_argv[0] = const_cast<char *>(programName);
    const QString plugins = SearchOnlyInstalledPlugins();
    m_qapp = std::make_unique<QApplication>(m_argc, m_argv);
    // The later loads (image formats, icon engines, accessibility) see this one folder too,
    // whatever was added while the application object was made.
    QCoreApplication::setLibraryPaths({plugins});
    m_qtTranslator = LoadQtTranslation();
    // The window is drawn left to right whatever the language of Qt's words: a right-to-left
    // translation would otherwise mirror it.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Only closing the main window ends the program; an error box closing never does.
    QApplication::setQuitOnLastWindowClosed(false);
    // Any process on the accessibility bus may call the program's accessible objects; a call
    // that does not fit must never reach Qt's bridge, which would end the program.
    GuardAtSpiBridge();
    Application = this;
}

TApplication::~TApplication()
{
    delete m_mainForm;
    if (Application == this)
        Application = nullptr;
}

TForm *TApplication::MainForm() const
{
    return m_mainForm.data();
}

void TApplication::Initialize()
{
    // Nothing to prepare on Linux: there is no COM to initialise.
}

void TApplication::AdoptForm(TForm *form)
{
    RunHandler([form] { form->DoCreate(); });
    if (!m_mainForm) {
        m_mainForm = form;
        form->installEventFilter(this);
    }
}

bool TApplication::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the main window ends the program; the window itself need not know it is the main one.
    if (event->type() == QEvent::Close && watched == m_mainForm)
        Terminate();
    return false;
}

void TApplication::RunHandler(const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

int TApplication::Run(int showCommand)
{
    m_terminating = false;
    if (m_mainForm)
        m_mainForm->ShowWithCommand(showCommand);
    return QApplication::exec();
}

void TApplication::Terminate()
{
    // Quitting closes the remaining windows, which may ask again; one request is enough.
    if (m_terminating)
        return;
    m_terminating = true;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::HandleException(std::exception_ptr error)
{
    // A control that holds the mouse would keep it while the box is open.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();

    const std::optional<QString> text = ErrorText(error);
    if (!text)
        return;

    QPointer<QWidget> previousFocus = QApplication::focusWidget();
    QMessageBox box(QMessageBox::Critical, Title, *text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (previousFocus) {
        previousFocus->activateWindow();
        previousFocus->setFocus(Qt::OtherFocusReason);
    }
}
