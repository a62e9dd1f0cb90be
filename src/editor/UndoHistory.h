// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// What made an edit, which decides whether it joins the edit before it in the history.
enum class EditKind { Typing, Deleting, Other };

// One step of the history: what was removed and inserted at position, and where the caret
// and the anchor were before, so that undoing puts them back.
struct Edit
{
    qsizetype position;
    QString removed;
    QString inserted;
    qsizetype cursorBefore;
    qsizetype anchorBefore;
    // Undone and redone together with the edit before it, as the two halves of a move.
    bool joined = false;
    // The caret that removed the text stood at its start (Delete, Ctrl+Backspace, a selection
    // made leftwards). Put back by an undo, the text then goes after a place kept at its
    // start, as a text cursor stays where it was; otherwise such a place moves past it.
    bool removedFromStart = false;
};

// The edits that can be undone and redone. Typing, or deleting, that goes on from the last
// step joins it, so a run of either undoes as one step; an undo, or EndRun, ends the run.
class UndoHistory
{
public:
    static constexpr qsizetype JoinLimit = 64 * 1024;

    void Clear();
    // Records an edit; a new edit ends what could be redone.
    void Record(EditKind kind, Edit edit);
    // The next edit starts a step of its own.
    void EndRun() { m_mayJoin = false; }

    bool IsEmpty() const { return m_edits.empty(); }
    // How many steps an undo could go back.
    qsizetype StepsDone() const { return qsizetype(m_done); }
    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_edits.size(); }
    // How many edits the next undo, or redo, takes back or makes again as one step: an edit
    // and those joined to it. 0 when there is none.
    qsizetype UndoStepEdits() const;
    qsizetype RedoStepEdits() const;
    // The edit to revert, or to make again; the history steps past it.
    const Edit &StepBack();
    const Edit &StepForward();

private:
    std::vector<Edit> m_edits;
    size_t m_done = 0;
    bool m_mayJoin = false;
};
