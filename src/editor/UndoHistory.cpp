// SPDX-License-Identifier: MIT
#include "UndoHistory.h"

void UndoHistory::Clear()
{
    m_edits.clear();
    m_done = 0;
    m_lastKind = EditKind::Other;
}

void UndoHistory::Record(EditKind kind, Edit edit)
{
    m_edits.resize(m_done);
    Edit *run = kind != EditKind::Other && kind == m_lastKind && !m_edits.empty() && !edit.joined
                    ? &m_edits.back()
                    : nullptr;
    const bool deletion = edit.inserted.isEmpty() && run && run->inserted.isEmpty();
    if (run && kind == EditKind::Typing && edit.removed.isEmpty()
        && run->position + run->inserted.size() == edit.position) {
        run->inserted += edit.inserted;
    } else if (kind == EditKind::Deleting && deletion
               && edit.position + edit.removed.size() == run->position) {
        // Backspace: what it takes lies before the run.
        run->removed.prepend(edit.removed);
        run->position = edit.position;
    } else if (kind == EditKind::Deleting && deletion && edit.position == run->position) {
        // Delete: what it takes lies after the run.
        run->removed.append(edit.removed);
    } else {
        m_edits.push_back(std::move(edit));
    }
    m_done = m_edits.size();
    m_lastKind = kind;
}

const Edit &UndoHistory::StepBack()
{
    m_lastKind = EditKind::Other;
    return m_edits[--m_done];
}

const Edit &UndoHistory::StepForward()
{
    m_lastKind = EditKind::Other;
    return m_edits[m_done++];
}
