// SPDX-License-Identifier: MIT
#pragma once

#include "TForm.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QApplication;
class QTranslator;

// The one application object: it owns the QApplication, creates the main window, runs the
// message loop, ends it when the main window closes, and shows every error that leaves a
// handler.
class TApplication : public QObject
{
public:
    // The QApplication gets only the program name, so no command-line option is read.
    explicit TApplication(const char *programName);
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    void Initialize();

    // The main window owns its taskbar entry; on Linux every top-level window does.
    bool MainFormOnTaskBar = false;
    // The caption of every error box.
    QString Title;

    TForm *MainForm() const;

    // Builds a form, stores it into reference, then runs its creation handler; the first
    // form created becomes the main window once that handler has returned.
    template <class Form, class... Args>
    void CreateForm(Form *&reference, Args &&...args)
    {
        auto *form = new Form(std::forward<Args>(args)...);
        reference = form;
        AdoptForm(form);
    }

    // Shows the main window as the show command asks and dispatches events until the
    // application is told to terminate.
    int Run(int showCommand = SW_SHOWNORMAL);

    // Ends the message loop once the events already waiting have been handled.
    void Terminate();

    // The error display: shows the exception's text in a modal box, or nothing for EAbort.
    void HandleException(std::exception_ptr error);

    // Every event handler runs through here. Qt's event loop must never see an exception, so
    // whatever leaves a handler is caught at this one place and shown by the error display;
    // the handler is abandoned at the failing step and the loop goes on.
    void RunHandler(const std::function<void()> &handler) noexcept;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AdoptForm(TForm *form);

    int m_argc = 1;
    char *m_argv[2] = {};
    std::unique_ptr<QApplication> m_qapp;
    // Qt's own words in the user's language; gone before the QApplication is.
    std::unique_ptr<QTranslator> m_qtTranslator;
    // Cleared when the main window is destroyed, so it never points at a window gone.
    QPointer<TForm> m_mainForm;
    bool m_terminating = false;
};

extern TApplication *Application;
