// SPDX-License-Identifier: MIT
#include "TPageControl.h"

#include <QApplication>
#include <QShortcut>
#include <QTabBar>

TTabSheet::TTabSheet(TPageControl *pageControl, const QString &caption) : QWidget(pageControl)
{
    pageControl->AddPage(this, caption);
}

TPageControl::TPageControl(QWidget *parent, int margin, int selectorHeight)
    : QWidget(parent), m_selectors(new QTabBar(this)), m_margin(margin),
      m_selectorHeight(selectorHeight)
{
    m_selectors->setObjectName(QStringLiteral("PageSelectors"));
    m_selectors->setDrawBase(false);
    m_selectors->setExpanding(false);
    m_selectors->setFocusPolicy(Qt::TabFocus);
    m_selectors->installEventFilter(this);
    connect(m_selectors, &QTabBar::currentChanged, this, &TPageControl::ShowPage);

    // X11 and Wayland report Ctrl+Shift+Tab as Backtab with Ctrl and Shift, and offer it to the
    // shortcuts both as Ctrl+Shift+Tab and as Ctrl+Backtab. Two matching keys make the press
    // ambiguous and then no shortcut fires, so Ctrl+Backtab without Shift is not one of ours.
    const std::pair<QList<QKeySequence>, bool> directions[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab)}, true},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
         false},
    };
    for (const auto &[keys, forward] : directions) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, forward = forward] { SelectNextPage(forward); });
    }
}

void TPageControl::AddPage(TTabSheet *page, const QString &caption)
{
    m_pages.append(page);
    m_selectors->addTab(caption);
    page->setGeometry(PageArea());
    page->setVisible(m_pages.size() - 1 == m_selectors->currentIndex());
}

int TPageControl::PageCount() const
{
    return static_cast<int>(m_pages.size());
}

TTabSheet *TPageControl::ActivePage() const
{
    return m_pages.value(m_selectors->currentIndex());
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    const qsizetype index = m_pages.indexOf(page);
    if (index >= 0)
        m_selectors->setCurrentIndex(static_cast<int>(index));
}

void TPageControl::SelectNextPage(bool forward)
{
    const int count = PageCount();
    if (count == 0)
        return;
    const int step = forward ? 1 : count - 1;
    m_selectors->setCurrentIndex((m_selectors->currentIndex() + step) % count);
}

void TPageControl::ShowPage(int index)
{
    QWidget *focus = QApplication::focusWidget();
    const bool focusInPage = focus && focus != m_selectors && isAncestorOf(focus);
    const bool focusMovedOut = focus && focus == m_selectors && m_focusMovedOut;
    for (int i = 0; i < PageCount(); ++i)
        m_pages[i]->setVisible(i == index);
    // The focus must not stay behind on a page that is no longer shown: it goes to the
    // selectors, and back where it was when that page is shown again while it is still there
    // (Ctrl+Tab and Ctrl+Shift+Tab from the article view come back to the view).
    if (focusInPage && !focus->isVisible()) {
        m_focusLeft = focus;
        m_selectors->setFocus(Qt::TabFocusReason);
        m_focusMovedOut = true;
    } else if (focusMovedOut && m_focusLeft && m_focusLeft->isVisible()
               && m_focusLeft->isEnabled()) {
        m_focusLeft->setFocus(Qt::OtherFocusReason);
    }
}

bool TPageControl::eventFilter(QObject *watched, QEvent *event)
{
    // Once the focus leaves the selectors, it is no longer the one a page switch moved there.
    if (watched == m_selectors && event->type() == QEvent::FocusOut)
        m_focusMovedOut = false;
    return QWidget::eventFilter(watched, event);
}

QRect TPageControl::PageArea() const
{
    return QRect(m_margin, 2 * m_margin + m_selectorHeight, width() - 2 * m_margin,
                 height() - 3 * m_margin - m_selectorHeight);
}

void TPageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_selectors->setGeometry(m_margin, m_margin, width() - 2 * m_margin, m_selectorHeight);
    for (TTabSheet *page : m_pages)
        page->setGeometry(PageArea());
}
