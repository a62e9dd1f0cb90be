// SPDX-License-Identifier: MIT
#include "TLabel.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

// What a screen reader sees of a link label: a link, named by its text, that can be pressed.
class LinkLabelAccessible : public QAccessibleWidget
{
public:
    explicit LinkLabelAccessible(TLabel *label) : QAccessibleWidget(label, QAccessible::Link)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text t) const override
    {
        // A name the base class finds wins; the label's text is only the fallback.
        if (t == QAccessible::Name && QAccessibleWidget::text(t).isEmpty())
            return static_cast<TLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            emit static_cast<TLabel *>(widget())->clicked();
    }
};

// Returns null for anything but a link label, leaving it to other factories. Qt caches the
// interface it gets, so SetLink must run before the label is first queried.
QAccessibleInterface *LinkLabelFactory(const QString &, QObject *object)
{
    auto *label = qobject_cast<TLabel *>(object);
    return label && label->IsLink() ? new LinkLabelAccessible(label) : nullptr;
}

} // namespace

void TLabel::SetLink(bool link)
{
    // The static initialiser installs the factory once, however many labels call this; the comma
    // supplies a value, as installFactory returns none.
    static const bool installed = (QAccessible::installFactory(LinkLabelFactory), true);
    Q_UNUSED(installed);
    m_link = link;
}

void TLabel::FitWidthToText()
{
    // Only ever widens: with text 100 pixels wide, a width of 80 becomes 100 and 120 stays.
    const int needed = fontMetrics().horizontalAdvance(text());
    if (width() < needed)
        resize(needed, height());
}

void TLabel::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button clears the flag, so left press, right press, left release is no
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasClick = m_pressed && event->button() == Qt::LeftButton
                          && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (wasClick)
        emit clicked();
}
