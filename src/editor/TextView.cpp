// SPDX-License-Identifier: MIT
// The text view's text and its edits: replacing it whole, the edits a user makes, undo and
// redo, the caret and the selection, and the clipboard.
#include "TextView.h"

#include "LineBreaks.h"
#include "OfferedText.h"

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
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &TextView::ScrollBarAction);
    connect(verticalScrollBar(), &QAbstractSlider::sliderPressed, this,
            [this] { m_layouts.SetJumpingFar(true); });
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [this] { m_layouts.SetJumpingFar(false); });
    ResetLayouts();
    InstallAccessibility();
}

TextView::~TextView() = default;

void TextView::SetPlainText(const QString &text)
{
    const QString old = m_doc.Text(); // shared, not copied
    const TextSelection before = m_selection;
    m_offers.BeforeEdit(old, 0, old.size(), false);
    m_doc.SetText(text);
    ShowNewText(old, before);
}

void TextView::SetPlainText(IndexedText text)
{
    const QString old = m_doc.Text(); // shared, not copied
    const TextSelection before = m_selection;
    m_offers.BeforeEdit(old, 0, old.size(), false);
    m_doc.SetText(std::move(text.text), std::move(text.lineStarts));
    ShowNewText(old, before);
}

void TextView::ShowNewText(const QString &old, const TextSelection &before)
{
    m_history.Clear();
    m_selection = {};
    m_goalX = -1;
    m_pageCaretY.reset();
    m_clickedUnit = {};
    ResetLayouts();
    m_top = {};
    UpdateScrollRange();
    SetTop({});
    RestartBlink();
    NotifyTextChange(0, old, m_doc.Text());
    // The text is new, so a reader learns where the caret is even where its offset is the same.
    NotifyCaret(before, true);
}

namespace {

void SendAccessibleEvent(QAccessibleEvent &&event)
{
    QAccessible::updateAccessibility(&event);
}

// What a screen reader is sent of a removed or inserted text: all of it up to
// MaxReportedChange characters, else its first ones (not splitting a character).
QString ReportedPart(const QString &text)
{
    if (text.size() <= TextView::MaxReportedChange)
        return text; // shared, not copied
    qsizetype length = TextView::MaxReportedChange;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

// Screen readers are told each change with the event class Qt's bridge expects for it; the
// bridge sends the removed and inserted text along. A reader speaks a phrase of that at most
// ("pasted", a typed word), and reads the text itself from the offset it is given, so a
// change longer than MaxReportedChange is sent with only its first characters: the whole of
// a 10 MB article in one event kept a listener busy for seconds, a 100 MB one for minutes.
void TextView::NotifyTextChange(qsizetype position, const QString &removed, const QString &inserted)
{
    if (QAccessible::isActive() && (!removed.isEmpty() || !inserted.isEmpty())) {
        const int at = int(std::min<qsizetype>(position, INT_MAX));
        const QString removedPart = ReportedPart(removed);
        const QString insertedPart = ReportedPart(inserted);
        if (removed.isEmpty())
            SendAccessibleEvent(QAccessibleTextInsertEvent(this, at, insertedPart));
        else if (inserted.isEmpty())
            SendAccessibleEvent(QAccessibleTextRemoveEvent(this, at, removedPart));
        else
            SendAccessibleEvent(QAccessibleTextUpdateEvent(this, at, removedPart, insertedPart));
    }
    Q_EMIT textChanged();
}

// Tells screen readers and listeners where the caret and the selection went.
void TextView::NotifyCaret(const TextSelection &before, bool always)
{
    const bool caretMoved = before.cursor != m_selection.cursor;
    if (!always && !caretMoved && before.anchor == m_selection.anchor)
        return;
    if (QAccessible::isActive()) {
        const bool selectionChanged =
            before.IsEmpty() != m_selection.IsEmpty()
            || (!m_selection.IsEmpty()
                && (before.Start() != m_selection.Start() || before.End() != m_selection.End()));
        if (selectionChanged)
            SendAccessibleEvent(QAccessibleTextSelectionEvent(
                this, int(std::min<qsizetype>(m_selection.Start(), INT_MAX)),
                int(std::min<qsizetype>(m_selection.End(), INT_MAX))));
        if (caretMoved || always)
            SendAccessibleEvent(QAccessibleTextCursorEvent(
                this, int(std::min<qsizetype>(m_selection.cursor, INT_MAX))));
    }
    // An input method places its candidate window at the caret, where it asks for it when told.
    updateMicroFocus();
    Q_EMIT cursorPositionChanged();
}

qsizetype TextView::ValidPosition(qsizetype position) const
{
    const QString &text = m_doc.Text();
    position = std::clamp<qsizetype>(position, 0, text.size());
    if (position > 0 && position < text.size()
        && ((text[position] == u'\n' && text[position - 1] == u'\r')
            || (text[position].isLowSurrogate() && text[position - 1].isHighSurrogate())))
        --position;
    return position;
}

QString TextView::SelectedText() const
{
    return PlainText().mid(m_selection.Start(), m_selection.Length());
}

void TextView::ReplaceRange(qsizetype position, qsizetype length, const QString &text)
{
    const qsizetype from = ValidPosition(std::min(position, position + length));
    const qsizetype to = ValidPosition(std::max(position, position + length));
    Apply(from, to - from, UniformLineBreaks(text), EditKind::Other);
}

void TextView::Apply(qsizetype position, qsizetype length, const QString &text, EditKind kind,
                     bool joinPrevious, bool reveal, bool removedFromStart)
{
    if (length == 0 && text.isEmpty())
        return;
    // Screen readers and input methods address characters with int positions; a text that
    // would outgrow them is refused, as one the memo cannot hold.
    if (m_doc.Size() - length + text.size() >= INT_MAX)
        return;
    const TextSelection before = m_selection;
    QString removed = ReplaceText(position, length, text);
    m_history.Record(kind, {position, std::move(removed), text, before.cursor, before.anchor,
                            joinPrevious, length > 0 && removedFromStart});
    PlaceCaretAfterEdit(position + text.size(), position + text.size(), reveal);
}

void TextView::ReplaceSelection(const QString &text, EditKind kind)
{
    Apply(m_selection.Start(), m_selection.Length(), text, kind, false, true,
          m_selection.cursor < m_selection.anchor);
}

void TextView::PlaceCaretAfterEdit(qsizetype cursor, qsizetype anchor, bool reveal)
{
    const TextSelection before = m_selection;
    m_selection.cursor = cursor;
    m_selection.anchor = anchor;
    m_goalX = -1;
    m_pageCaretY.reset();
    if (reveal)
        EnsureCursorVisible();
    RestartBlink();
    NotifyCaret(before);
}

// Changes the text and what is laid out of it; returns what was removed.
QString TextView::ReplaceText(qsizetype position, qsizetype length, const QString &text,
                              bool keepPlaces)
{
    m_offers.BeforeEdit(m_doc.Text(), position, length, !m_doc.ReplacesWhole(position, length));
    TextDocument::Change change = m_doc.Replace(position, length, text);
    m_offers.AfterEdit(change.removed);
    // The clicked word or line moves with the text, as a text cursor does: a place in what
    // was removed goes to where it was, and what is inserted there goes before it unless
    // keepPlaces.
    for (qsizetype *place : {&m_clickedUnit.start, &m_clickedUnit.end}) {
        if (*place >= position + length)
            *place -= length;
        else if (*place > position)
            *place = position;
        if (*place > position || (*place == position && !keepPlaces))
            *place += text.size();
    }
    m_layouts.KeepUntouched(change, position);
    UpdateRowCounts(change);
    UpdateScrollRange();
    viewport()->update();
    NotifyTextChange(position, change.removed, text);
    return std::move(change.removed);
}

void TextView::Undo()
{
    if (!CanUndo())
        return;
    // Joined edits go back together, the last made first; the caret goes where it was before
    // the first of them.
    TextSelection before;
    bool joined = false;
    do {
        const Edit &edit = m_history.StepBack();
        ReplaceText(edit.position, edit.inserted.size(), edit.removed, edit.removedFromStart);
        before = {edit.cursorBefore, edit.anchorBefore};
        joined = edit.joined;
    } while (joined && CanUndo());
    PlaceCaretAfterEdit(before.cursor, before.anchor);
}

void TextView::Redo()
{
    if (!CanRedo())
        return;
    qsizetype end = 0;
    do {
        const Edit &edit = m_history.StepForward();
        ReplaceText(edit.position, edit.removed.size(), edit.inserted);
        end = edit.position + edit.inserted.size();
    } while (m_history.NextIsJoined());
    PlaceCaretAfterEdit(end, end);
}

void TextView::MoveCursor(qsizetype position, bool keepAnchor)
{
    Select(keepAnchor ? m_selection.anchor : position, position);
}

void TextView::Select(qsizetype anchor, qsizetype cursor, bool reveal)
{
    const TextSelection before = m_selection;
    m_selection = {ValidPosition(cursor), ValidPosition(anchor)};
    if (m_selection.cursor != before.cursor)
        m_pageCaretY.reset();
    if (reveal)
        EnsureCursorVisible();
    RestartBlink();
    viewport()->update();
    NotifyCaret(before);
}

void TextView::SetCursorPosition(qsizetype position, bool keepAnchor)
{
    m_goalX = -1;
    MoveCursor(position, keepAnchor);
}

void TextView::SetSelection(qsizetype anchor, qsizetype cursor)
{
    m_goalX = -1;
    Select(anchor, cursor);
}

void TextView::SelectAll()
{
    m_goalX = -1;
    // The view stays where it is: the caret goes to the end, but the text being read does
    // not scroll away.
    Select(0, m_doc.Size(), false);
    ShareSelection();
}

void TextView::Copy()
{
    if (HasSelection())
        m_offers.OfferClipboard(m_doc.Text(), m_selection.Start(), m_selection.Length());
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
void TextView::ShareSelection()
{
    m_offers.OfferSelection(m_doc.Text(), m_selection.Start(), m_selection.Length());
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
