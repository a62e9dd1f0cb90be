// SPDX-License-Identifier: MIT
#include "TextEdits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <climits>

// Carries every change of the text along one route. User and outside edits meet in Apply, which
// swaps the text through ReplaceText, records the swap in the history and places the caret; Undo
// and Redo replay recorded swaps through ReplaceText too, but record nothing. SetText goes around
// that route: it clears the history and selection and leaves telling the view to its caller.
QString TextEdits::SetText(const QString &text)
{
    QString old = m_doc.Text(); // shared, not copied
    // The last argument is false because the old text is handed over whole, not written into.
    m_offers.BeforeEdit(old, 0, old.size(), false);
    m_doc.SetText(text);
    m_history.Clear();
    m_selection = {};
    return old;
}

QString TextEdits::SetText(IndexedText text)
{
    QString old = m_doc.Text(); // shared, not copied
    m_offers.BeforeEdit(old, 0, old.size(), false);
    m_doc.SetText(std::move(text.text), std::move(text.lineStarts));
    m_history.Clear();
    m_selection = {};
    return old;
}

// One step back is enough: in "a\r\nb", position 2 becomes 1, where a caret may stand. The text is
// indexed only strictly inside its ends, so 0 and the size pass as they are.
qsizetype TextEdits::ValidPosition(qsizetype position) const
{
    const QString &text = m_doc.Text();
    position = std::clamp<qsizetype>(position, 0, text.size());
    if (position > 0 && position < text.size()
        && ((text[position] == u'\n' && text[position - 1] == u'\r')
            || (text[position].isLowSurrogate() && text[position - 1].isHighSurrogate())))
        --position;
    return position;
}

QString TextEdits::SelectedText() const
{
    return m_doc.Text().mid(m_selection.Start(), m_selection.Length());
}

void TextEdits::Select(qsizetype anchor, qsizetype cursor, bool reveal)
{
    const TextSelection before = m_selection;
    m_selection = {ValidPosition(cursor), ValidPosition(anchor)};
    m_listener.placed(before, reveal, false);
}

void TextEdits::ReplaceRange(qsizetype position, qsizetype length, const QString &text)
{
    // A length of -3 at 10 gives the range 7 to 10. Both ends move back, so in "a\r\nb" a range
    // over the LF alone takes the whole break, and one over the CR alone becomes empty.
    const qsizetype from = ValidPosition(std::min(position, position + length));
    const qsizetype to = ValidPosition(std::max(position, position + length));
    Apply(from, to - from, UniformLineBreaks(text), EditKind::Other);
}

void TextEdits::Apply(qsizetype position, qsizetype length, const QString &text, EditKind kind,
                      bool joinPrevious, bool reveal, bool removedFromStart)
{
    // Returning here keeps an empty step out of the history and leaves the selection as it is.
    if (length == 0 && text.isEmpty())
        return;
    // Screen readers and input methods address characters with int positions; a text that
    // would outgrow them is refused, as one the memo cannot hold.
    if (m_doc.Size() - length + text.size() >= INT_MAX)
        return;
    const TextSelection before = m_selection;
    QString removed = ReplaceText(position, length, text);
    // Recorded after the swap, which yields the removed text, but with the caret from before it,
    // for Undo to restore.
    m_history.Record(kind, {position, std::move(removed), text, before.cursor, before.anchor,
                            joinPrevious, length > 0 && removedFromStart});
    PlaceCaretAfterEdit(position + text.size(), position + text.size(), reveal);
}

void TextEdits::ReplaceSelection(const QString &text, EditKind kind)
{
    Apply(m_selection.Start(), m_selection.Length(), text, kind, false, true,
          m_selection.cursor < m_selection.anchor);
}

void TextEdits::PlaceCaretAfterEdit(qsizetype cursor, qsizetype anchor, bool reveal)
{
    const TextSelection before = m_selection;
    m_selection.cursor = cursor;
    m_selection.anchor = anchor;
    m_listener.placed(before, reveal, true);
}

QString TextEdits::ReplaceText(qsizetype position, qsizetype length, const QString &text,
                               bool keepPlaces)
{
    // The offers must see the old text before Replace may write into its buffer.
    m_offers.BeforeEdit(m_doc.Text(), position, length, !m_doc.ReplacesWhole(position, length));
    TextDocument::Change change = m_doc.Replace(position, length, text);
    m_offers.AfterEdit(change.removed);
    m_listener.replaced(change, position, length, text, keepPlaces);
    // Moved out last, since the offers and the listener still read it above.
    return std::move(change.removed);
}

void TextEdits::Undo()
{
    if (!m_history.CanUndo())
        return;
    // Joined edits go back together, the last made first; the caret goes where it was before
    // the first of them.
    TextSelection before;
    for (qsizetype edits = m_history.UndoStepEdits(); edits > 0; --edits) {
        const Edit &edit = m_history.StepBack();
        // If "ab" at 4 became "xyz", this replaces the 3 characters at 4 with "ab".
        ReplaceText(edit.position, edit.inserted.size(), edit.removed, edit.removedFromStart);
        before = {edit.cursorBefore, edit.anchorBefore};
    }
    PlaceCaretAfterEdit(before.cursor, before.anchor);
}

void TextEdits::Redo()
{
    if (!m_history.CanRedo())
        return;
    qsizetype end = 0;
    for (qsizetype edits = m_history.RedoStepEdits(); edits > 0; --edits) {
        const Edit &edit = m_history.StepForward();
        ReplaceText(edit.position, edit.removed.size(), edit.inserted);
        // The last edit redone decides the caret: "xyz" put in at 4 leaves it at 7.
        end = edit.position + edit.inserted.size();
    }
    PlaceCaretAfterEdit(end, end);
}

void TextEdits::Copy()
{
    if (!m_selection.IsEmpty())
        m_offers.OfferClipboard(m_doc.Text(), m_selection.Start(), m_selection.Length());
}

void TextEdits::Cut()
{
    if (m_selection.IsEmpty())
        return;
    // Copy comes first, as Delete empties the selection it reads.
    Copy();
    Delete();
}

void TextEdits::Delete()
{
    ReplaceSelection(QString(), EditKind::Other);
}

void TextEdits::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text must not delete the selection.
    if (text.isEmpty())
        return;
    ReplaceSelection(UniformLineBreaks(text), EditKind::Other);
}

void TextEdits::ShareSelection()
{
    // Unlike Copy, this passes on an empty selection too, as length 0.
    m_offers.OfferSelection(m_doc.Text(), m_selection.Start(), m_selection.Length());
}

OfferedText *TextEdits::OfferDrag()
{
    return m_offers.OfferDrag(m_doc.Text(), m_selection.Start(), m_selection.Length());
}
