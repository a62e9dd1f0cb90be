// SPDX-License-Identifier: MIT
#pragma once

#include "FormScale.h"

#include <QStringList>
#include <QWidget>
#include <functional>

// The show commands a starting program can ask for. Linux has none, so an ordinary start
// uses SW_SHOWNORMAL; the others are reachable through TApplication::Run's parameter.
enum ShowCommand : int {
    SW_SHOWNORMAL = 1,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWMINNOACTIVE = 7,
};

// A top-level window of fixed client size with a system menu and a minimise box but no
// maximise box, first shown centred on the whole desktop. Positions and sizes are given
// as designed and scaled by the form's FormScale.
class TForm : public QWidget
{
    Q_OBJECT

public:
    struct WindowFont
    {
        QStringList families;
        int designPixels = 13;
    };

    // dpi 0 means the dpi of the primary screen.
    TForm(const WindowFont &font, int dpi = 0);

    const FormScale &Scale() const { return m_scale; }

    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    void SetClientSize(const QSize &designSize);

    // Closes the window; the application ends the program when its main window closes.
    void Close() { close(); }

    // The creation handler, run once by the application after the form is built.
    std::function<void()> OnCreate;
    void DoCreate();

    void ShowWithCommand(int showCommand);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void KeepFixedSize();
    void CentreOnDesktop();

    FormScale m_scale;
    QSize m_clientSize;
    bool m_placed = false;
    // The frame the window was centred with; a window manager tells its real size only
    // once it has framed the window.
    QMargins m_placedWithFrame;
};
