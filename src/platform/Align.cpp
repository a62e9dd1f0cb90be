// SPDX-License-Identifier: MIT
#include "Align.h"

#include <QEvent>
#include <QObject>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace {

// Keeps each control's alignment in a dynamic property and lays out a parent's direct children by
// cutting strips off its contents rectangle. SetAlign moves nothing itself: it gives the parent an
// event filter that calls AlignControls at the next resize, and callers can also call that
// directly.
constexpr char AlignProperty[] = "wrennetAlign";
constexpr char KeeperProperty[] = "wrennetAlignKept";

// Watches a parent and re-arranges its aligned children after each change of size.
class AlignKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            AlignControls(static_cast<QWidget *>(watched));
        // False lets the parent still handle its own resize event.
        return false;
    }
};

} // namespace

void SetAlign(QWidget *control, TAlign align)
{
    control->setProperty(AlignProperty, static_cast<int>(align));
    QWidget *parent = control->parentWidget();
    if (!parent || align == TAlign::alNone)
        return;
    // The property marks a parent that already has a keeper, so a second aligned child does not
    // make each resize arrange twice. The parent owns the keeper.
    if (!parent->property(KeeperProperty).toBool()) {
        parent->setProperty(KeeperProperty, true);
        parent->installEventFilter(new AlignKeeper(parent));
    }
}

TAlign GetAlign(const QWidget *control)
{
    const QVariant value = control->property(AlignProperty);
    // A control never given an alignment has no such property and counts as alNone.
    return value.isValid() ? static_cast<TAlign>(value.toInt()) : TAlign::alNone;
}

void AlignControls(QWidget *parent)
{
    QRect rest = parent->contentsRect();
    const auto children = parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Each kind takes its share in turn, in the order the controls were created.
    for (TAlign kind :
         {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (QWidget *child : children) {
            // Child windows such as dialogs have a parent too, but their geometry is in screen
            // coordinates.
            if (GetAlign(child) != kind || child->isWindow())
                continue;
            const QSize size = child->size();
            QRect place;
            switch (kind) {
            case TAlign::alTop:
                place = QRect(rest.left(), rest.top(), rest.width(), size.height());
                rest.setTop(rest.top() + size.height());
                break;
            case TAlign::alBottom:
                // QRect's bottom() is top + height - 1, hence the + 1. In a rest of rows 0 to 99,
                // a control 20 high starts at row 80 and leaves 0 to 79.
                place = QRect(rest.left(), rest.bottom() + 1 - size.height(), rest.width(),
                              size.height());
                rest.setBottom(rest.bottom() - size.height());
                break;
            case TAlign::alLeft:
                place = QRect(rest.left(), rest.top(), size.width(), rest.height());
                rest.setLeft(rest.left() + size.width());
                break;
            case TAlign::alRight:
                place =
                    QRect(rest.right() + 1 - size.width(), rest.top(), size.width(), rest.height());
                rest.setRight(rest.right() - size.width());
                break;
            case TAlign::alClient:
                // The rest is not reduced here, so several client controls get the same rectangle,
                // one over another.
                place = rest;
                break;
            case TAlign::alNone:
                break;
            }
            child->setGeometry(place);
        }
    }
}
