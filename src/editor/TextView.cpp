// SPDX-License-Identifier: MIT
// The text view's side of its text and edits (TextEdits): a new text shown, each edit laid out
// and scrolled, and screen readers and input methods told where the text and the caret went.
#include "TextView.h"

#include <QAccessible>
#include <QApplication>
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
            [this] { m_scroll.SetHandleDragged(true); });
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [this] { m_scroll.SetHandleDragged(false); });
    ResetLayouts();
    InstallAccessibility();
}

TextView::~TextView() = default;

void TextView::SetPlainText(const QString &text)
{
    const TextSelection before = m_selection;
    ShowNewText(m_edits.SetText(text), before);
}

void TextView::SetPlainText(IndexedText text)
{
    const TextSelection before = m_selection;
    ShowNewText(m_edits.SetText(std::move(text)), before);
}

void TextView::ShowNewText(const QString &old, const TextSelection &before)
{
    m_caret.ForgetGoal();
    m_scroll.EndPageRun();
    m_clickedUnit = {};
    ResetLayouts();
    m_scroll.ShowStart();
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

// What an edit changed is laid out again and shown. The clicked word or line moves with the
// text, as a text cursor does: a place in what was removed goes to where it was, and what is
// inserted there goes before it unless keepPlaces.
void TextView::TextReplaced(const TextDocument::Change &change, qsizetype position,
                            qsizetype length, const QString &inserted, bool keepPlaces)
{
    for (qsizetype *place : {&m_clickedUnit.start, &m_clickedUnit.end}) {
        if (*place >= position + length)
            *place -= length;
        else if (*place > position)
            *place = position;
        if (*place > position || (*place == position && !keepPlaces))
            *place += inserted.size();
    }
    m_layouts.KeepUntouched(change, position);
    m_scroll.UpdateRowCounts(change);
    m_scroll.UpdateRange();
    viewport()->update();
    NotifyTextChange(position, change.removed, inserted);
}

// A caret placed by an edit aims a vertical move at its own column and ends a run of page
// moves; one placed by a move ends a run of page moves where it moved.
void TextView::CaretPlaced(const TextSelection &before, bool reveal, bool edited)
{
    if (edited)
        m_caret.ForgetGoal();
    if (edited || m_selection.cursor != before.cursor)
        m_scroll.EndPageRun();
    if (reveal)
        m_scroll.EnsureVisible(m_selection.cursor);
    RestartBlink();
    NotifyCaret(before);
}

void TextView::MoveCursor(qsizetype position, bool keepAnchor)
{
    m_edits.Select(keepAnchor ? m_selection.anchor : position, position);
}

void TextView::SetCursorPosition(qsizetype position, bool keepAnchor)
{
    m_caret.ForgetGoal();
    MoveCursor(position, keepAnchor);
}

void TextView::SetSelection(qsizetype anchor, qsizetype cursor)
{
    m_caret.ForgetGoal();
    m_edits.Select(anchor, cursor);
}

void TextView::SelectAll()
{
    m_caret.ForgetGoal();
    // The view stays where it is: the caret goes to the end, but the text being read does
    // not scroll away.
    m_edits.Select(0, m_doc.Size(), false);
    m_edits.ShareSelection();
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
