// SPDX-License-Identifier: MIT
#include "TForm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

int PrimaryScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : FormScale::DesignDpi;
}

QRect WholeDesktop()
{
    QRect desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return desktop;
}

} // namespace

TForm::TForm(const WindowFont &windowFont, int dpi)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint)
{
    QFont font;
    font.setFamilies(windowFont.families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(
        FormScale::FontPixelsForDpi(windowFont.designPixels, dpi > 0 ? dpi : PrimaryScreenDpi()));
    setFont(font);
    m_scale = FormScale(QFontMetrics(font).height());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void TForm::SetClientSize(const QSize &designSize)
{
    m_clientSize = m_scale(designSize);
    KeepFixedSize();
}

void TForm::KeepFixedSize()
{
    setMinimumSize(m_clientSize);
    setMaximumSize(m_clientSize);
    resize(m_clientSize);
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate();
}

void TForm::ShowWithCommand(int showCommand)
{
    switch (showCommand) {
    case SW_SHOWMAXIMIZED:
        // The user cannot maximise this window, but a start that asks for it gets it.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showMaximized();
        break;
    case SW_SHOWMINNOACTIVE:
        setAttribute(Qt::WA_ShowWithoutActivating);
        showMinimized();
        break;
    default:
        show();
        break;
    }
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed && !(windowState() & Qt::WindowMaximized)) {
        m_placed = true;
        CentreOnDesktop();
        if (QWindow *window = windowHandle())
            window->installEventFilter(this);
    }
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    // Under X11 the window is placed before the manager has put a frame round it, so the frame
    // it was centred with is none; the first time it is exposed the manager has framed it and
    // the frame is known, and the window moves once so that the frame is what is centred.
    // Without a manager the frame stays none and nothing moves.
    QWindow *window = windowHandle();
    if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        if (window->frameMargins() != m_placedWithFrame
            && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            CentreOnDesktop();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // After a maximised start the window goes back to its fixed size once restored.
    if (event->type() == QEvent::WindowStateChange && !m_clientSize.isEmpty()
        && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && size() != m_clientSize)
        KeepFixedSize();
}

void TForm::CentreOnDesktop()
{
    QWindow *window = windowHandle();
    m_placedWithFrame = window ? window->frameMargins() : QMargins();
    const QPoint corner = DesktopCentredPosition(WholeDesktop(), size().grownBy(m_placedWithFrame));
    // The frame's corner goes there. The window knows its frame as soon as the manager has
    // framed it; the widget learns it later, and its move() would place the client area.
    if (window)
        window->setFramePosition(corner);
    else
        move(corner);
}
