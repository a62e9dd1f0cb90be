// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

class QTabBar;
class TPageControl;

// One page of a page control; it fills the page control's page area.
class TTabSheet : public QWidget
{
    Q_OBJECT

public:
    TTabSheet(TPageControl *pageControl, const QString &caption);
};

// Pages with their selectors drawn as a row of buttons above the page area. Ctrl+Tab and
// Ctrl+Shift+Tab cycle the pages while the focus is on the selectors or inside a page.
class TPageControl : public QWidget
{
    Q_OBJECT

public:
    // margin and selectorHeight are in pixels: the page area starts margin + selectorHeight
    // + margin from the top and keeps margin from the other three edges.
    TPageControl(QWidget *parent, int margin, int selectorHeight);

    int PageCount() const;
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *page);
    QTabBar *Selectors() const { return m_selectors; }
    void SelectNextPage(bool forward);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet *page, const QString &caption);
    void ShowPage(int index);
    QRect PageArea() const;

    QTabBar *m_selectors;
    QList<TTabSheet *> m_pages;
    int m_margin;
    int m_selectorHeight;
    // Where the focus was when a page switch moved it to the selectors, while it is there.
    QPointer<QWidget> m_focusLeft;
    bool m_focusMovedOut = false;
};
