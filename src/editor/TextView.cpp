// SPDX-License-Identifier: MIT
// The text view's text and its edits: replacing it whole, the edits a user makes, undo and
// redo, the caret and the selection, and the clipboard.
#include "TextView.h"

#include "LineBreaks.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <climits>

TextView::TextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(1);
    ResetLayouts();
    InstallAccessibility();
}

TextView::~TextView() = default;

void TextView::SetPlainText(const QString &text)
{
    m_doc.SetText(text);
    m_history.Clear();
    m_selection = {};
    m_goalX = -1;
    ResetLayouts();
    m_top = {};
    UpdateScrollRange();
    SetTop({});
    RestartBlink();
    if (QAccessible::isActive()) {
        QAccessibleEvent reset(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&reset);
    }
    Q_EMIT textChanged();
    Q_EMIT cursorPositionChanged();
}

QString TextView::SelectedText() const
{
    return PlainText().mid(m_selection.Start(), m_selection.Length());
}

void TextView::ReplaceRange(qsizetype position, qsizetype length, const QString &text)
{
    Apply(position, length, UniformLineBreaks(text), EditKind::Other);
}

void TextView::Apply(qsizetype position, qsizetype length, const QString &text, EditKind kind)
{
    if (length == 0 && text.isEmpty())
        return;
    const TextSelection before = m_selection;
    QString removed = ReplaceText(position, length, text);
    m_history.Record(kind, {position, std::move(removed), text, before.cursor, before.anchor});
    PlaceCaretAfterEdit(position + text.size(), position + text.size());
}

void TextView::ReplaceSelection(const QString &text, EditKind kind)
{
    Apply(m_selection.Start(), m_selection.Length(), text, kind);
}

void TextView::PlaceCaretAfterEdit(qsizetype cursor, qsizetype anchor)
{
    m_selection.cursor = cursor;
    m_selection.anchor = anchor;
    m_goalX = -1;
    EnsureCursorVisible();
    RestartBlink();
    Q_EMIT cursorPositionChanged();
}

// Changes the text and what is laid out of it; returns what was removed.
QString TextView::ReplaceText(qsizetype position, qsizetype length, const QString &text)
{
    TextDocument::Change change = m_doc.Replace(position, length, text);
    m_layouts.KeepUntouched(change);
    UpdateRowCounts(change);
    UpdateScrollRange();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent update(this, int(position), change.removed, text);
        QAccessible::updateAccessibility(&update);
    }
    Q_EMIT textChanged();
    return std::move(change.removed);
}

void TextView::Undo()
{
    if (!CanUndo())
        return;
    const Edit &edit = m_history.StepBack();
    ReplaceText(edit.position, edit.inserted.size(), edit.removed);
    PlaceCaretAfterEdit(edit.cursorBefore, edit.anchorBefore);
}

void TextView::Redo()
{
    if (!CanRedo())
        return;
    const Edit &edit = m_history.StepForward();
    ReplaceText(edit.position, edit.removed.size(), edit.inserted);
    PlaceCaretAfterEdit(edit.position + edit.inserted.size(), edit.position + edit.inserted.size());
}

void TextView::MoveCursor(qsizetype position, bool keepAnchor)
{
    position = std::clamp<qsizetype>(position, 0, m_doc.Size());
    const bool moved =
        position != m_selection.cursor || (!keepAnchor && m_selection.anchor != position);
    m_selection.cursor = position;
    if (!keepAnchor)
        m_selection.anchor = position;
    m_history.EndRun();
    EnsureCursorVisible();
    RestartBlink();
    viewport()->update();
    if (moved) {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this,
                                             int(std::min<qsizetype>(m_selection.cursor, INT_MAX)));
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT cursorPositionChanged();
    }
}

void TextView::SetCursorPosition(qsizetype position, bool keepAnchor)
{
    m_goalX = -1;
    MoveCursor(position, keepAnchor);
}

void TextView::SelectAll()
{
    m_selection.anchor = 0;
    SetCursorPosition(m_doc.Size(), true);
    ShareSelection();
}

void TextView::Copy() const
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void TextView::Cut()
{
    if (!HasSelection())
        return;
    Copy();
    Delete();
}

void TextView::Delete()
{
    ReplaceSelection(QString(), EditKind::Other);
}

void TextView::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    ReplaceSelection(UniformLineBreaks(text), EditKind::Other);
}

// Offers the selection to the X11 primary selection, from which a middle click pastes.
void TextView::ShareSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && HasSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TextView::RestartBlink()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0 && hasFocus())
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}
