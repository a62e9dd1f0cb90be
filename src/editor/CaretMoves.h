// SPDX-License-Identifier: MIT
#pragma once

#include "PieceLayouts.h"
#include "TextDocument.h"
#include "TextSelection.h"

#include <QKeySequence>
#include <QTextLayout>
#include <utility>

// Where the caret goes on each move key but the page keys (ScrollModel::PageMove), and the
// word a double click takes. Characters and words come from the text, rows from the pieces
// laid out on screen; nothing here scrolls or draws, so it works without a widget.
//
// A run of vertical moves aims at the column where it began, even through shorter rows: that
// column is the one state kept, until a move of another kind (or anything else that places
// the caret) forgets it.
class CaretMoves
{
public:
    CaretMoves(const TextDocument &doc, const PieceLayouts &layouts)
        : m_doc(doc), m_layouts(layouts)
    {
    }

    // Where a move key takes the caret of selection; select: with Shift, which extends the
    // selection instead of ending it. Page moves are left to the scroll model.
    qsizetype Target(QKeySequence::StandardKey move, const TextSelection &selection, bool select);

    // The column a run of vertical moves aims at, measured at caret when a run begins.
    qreal AimVertically(qsizetype caret);
    void ForgetGoal() { m_goalX = -1; }

    qsizetype NextPosition(qsizetype position, QTextLayout::CursorMode mode) const;
    qsizetype PreviousPosition(qsizetype position, QTextLayout::CursorMode mode) const;
    // Where the row on screen that shows position starts and ends.
    qsizetype VisualLineStart(qsizetype position) const;
    qsizetype VisualLineEnd(qsizetype position) const;
    // The word a double click at position takes, as a range.
    std::pair<qsizetype, qsizetype> WordAt(qsizetype position) const;

private:
    bool LineIsRightToLeft(qsizetype position) const;
    qsizetype VerticalMove(qsizetype position, int lines) const;
    bool IsLastRow(qsizetype position) const;
    bool IsFirstRow(qsizetype position) const;

    const TextDocument &m_doc;
    const PieceLayouts &m_layouts;
    qreal m_goalX = -1; // where vertical moves aim, kept across a run of them
};
