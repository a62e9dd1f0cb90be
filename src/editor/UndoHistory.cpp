// SPDX-License-Identifier: MIT
#include "UndoHistory.h"

void UndoHistory::Clear()
{
    m_edits.clear();
    m_done = 0;
    m_mayJoin = false;
}

// As in Qt's text fields, a typed insertion joins the last step when that step's text ends
// just where the insertion goes, whatever made the step (typing, a paste, a drop, what an
// input method committed) and wherever the caret went in between; so does a deleted
// character join a step of deleted characters it touches. A step that ends with a line
// break, or took one away, is joined by nothing. Nor is a step that inserted or removed more
// than JoinLimit characters: joining would copy its text, which may be shared with the
// clipboard, on a keystroke.
void UndoHistory::Record(EditKind kind, Edit edit)
{
    m_edits.resize(m_done);
    Edit *last = m_mayJoin && kind != EditKind::Other && !m_edits.empty() && !edit.joined
                     ? &m_edits.back()
                     : nullptr;
    const auto endsWithBreak = [](const QString &text) {
        return !text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r');
    };
    const bool deletions = last && edit.inserted.isEmpty() && last->inserted.isEmpty()
                           && last->removed.size() <= JoinLimit && !last->removed.contains(u'\n')
                           && !last->removed.contains(u'\r');
    if (last && kind == EditKind::Typing && edit.removed.isEmpty() && !last->inserted.isEmpty()
        && last->inserted.size() <= JoinLimit && !endsWithBreak(last->inserted)
        && last->position + last->inserted.size() == edit.position) {
        last->inserted += edit.inserted;
    } else if (kind == EditKind::Deleting && deletions
               && edit.position + edit.removed.size() == last->position) {
        // Backspace: what it takes lies before the step.
        last->removed.prepend(edit.removed);
        last->position = edit.position;
    } else if (kind == EditKind::Deleting && deletions && edit.position == last->position) {
        // Delete: what it takes lies after the step.
        last->removed.append(edit.removed);
    } else {
        m_edits.push_back(std::move(edit));
    }
    m_done = m_edits.size();
    m_mayJoin = true;
}

qsizetype UndoHistory::UndoStepEdits() const
{
    // The last edit made, and before it back to the first of a run of joined edits.
    size_t first = m_done;
    while (first > 0 && m_edits[--first].joined) { }
    return qsizetype(m_done - first);
}

qsizetype UndoHistory::RedoStepEdits() const
{
    if (m_done == m_edits.size())
        return 0;
    size_t end = m_done + 1;
    while (end < m_edits.size() && m_edits[end].joined)
        ++end;
    return qsizetype(end - m_done);
}

const Edit &UndoHistory::StepBack()
{
    m_mayJoin = false;
    return m_edits[--m_done];
}

const Edit &UndoHistory::StepForward()
{
    // A step made again can be joined, as the last step made.
    m_mayJoin = true;
    return m_edits[m_done++];
}
