// SPDX-License-Identifier: MIT
// The text view's context menu, worded and enabled as every other text field's.
#include "TextView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace {

// Puts a tab between the translated label and the shortcut text, which QMenu draws as a separate
// column. The shortcut is only shown, not registered on the action, so the menu claims no key.
// Without a loaded translation, translate returns the English text.
QString MenuText(const char *text, QKeySequence::StandardKey key)
{
    // Qt's own wording, so the menu reads as in every other text field and is translated alike.
    QString label = QCoreApplication::translate("QWidgetTextControl", text);
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    if (key != QKeySequence::UnknownKey && !shortcut.isEmpty())
        label += u'\t' + shortcut;
    return label;
}

} // namespace

// The enabled states are a snapshot of the moment of the call, so a menu is built for one showing
// and not kept. It belongs to parent.
QMenu *TextView::CreateContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto add = [menu](const char *text, QKeySequence::StandardKey key, const char *name,
                            bool enabled, auto slot) {
        QAction *action = menu->addAction(MenuText(text, key), slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
    };
    const bool selection = HasSelection();
    // The clipboard may hand back null, hence the pointer test before hasText below.
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    add("&Undo", QKeySequence::Undo, "edit-undo", CanUndo(), [this] { Undo(); });
    add("&Redo", QKeySequence::Redo, "edit-redo", CanRedo(), [this] { Redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", selection, [this] { Cut(); });
    add("&Copy", QKeySequence::Copy, "edit-copy", selection, [this] { Copy(); });
    add("&Paste", QKeySequence::Paste, "edit-paste", clipboard && clipboard->hasText(),
        [this] { Paste(); });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", selection, [this] { Delete(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", m_doc.Size() > 0,
        [this] { SelectAll(); });
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = CreateContextMenu(this);
    // popup returns at once, so the menu must outlive this method. Without this attribute, each
    // request would leave another hidden menu as a child of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
