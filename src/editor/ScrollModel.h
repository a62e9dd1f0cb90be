// SPDX-License-Identifier: MIT
#pragma once

#include "PieceLayouts.h"
#include "TextDocument.h"

#include <functional>
#include <optional>
#include <vector>

// Where a text view stands in its text and how it gets elsewhere: the row at the top of the
// view, the scroll bar's range, unit and value, a page step (a click on the scroll bar's track
// and the page keys alike), a turn of the wheel, and bringing the caret into view. It holds no
// widget, so it can be driven and checked without one: the view tells it how tall it is and
// hears when the scroll bar's range or the top changed.
//
// A short text is laid out whole, so its scroll bar counts rows, wrapped ones included; a long
// one's counts pieces, because counting its rows would mean laying out all of it. Everything
// is measured as in the plain-text edit, so that pages, the caret and clicks land where they
// land there: from the top of a row's text (the margin above the first row is not part of
// it), with the view beginning where the text of the row above the top ends.
class ScrollModel
{
public:
    // Texts up to this many characters are laid out whole to count their rows (a few ms).
    static constexpr qsizetype RowCountingLimit = 64 * 1024;

    // What the model needs of the view that shows it.
    struct Screen
    {
        std::function<int()> height; // of the view, in pixels
        std::function<void()> rangeChanged; // ScrollMaximum or ScrollPageStep may have changed
        std::function<void()> topChanged; // the top was set, to a new row or the same
    };

    ScrollModel(const TextDocument &doc, PieceLayouts &layouts, Screen screen);

    // Pixels at the bottom of the view that something lies over, such as a find bar: page
    // steps leave them out, and the end of the text can be scrolled up above them. Returns
    // whether they changed.
    bool SetCoveredBottom(int pixels);
    qreal UncoveredHeight() const;

    // The rows of every piece are counted again: the font or the width changed.
    void ForgetRowCounts() { m_rowCounts.clear(); }
    void UpdateRange();
    // After an edit, the pieces it touched are counted again; the others keep their counts.
    void UpdateRowCounts(const TextDocument::Change &change);

    VisualLine Top() const { return m_top; }
    void SetTop(VisualLine top);
    // A new text: the view at its top.
    void ShowStart();
    // The width changed and the pieces were laid out anew: the top stays as many rows below
    // the first row of its piece as it was, and the view keeps the pixel it began at.
    void Rewrap();

    int ScrollMaximum() const { return m_scrollMaximum; }
    int ScrollPageStep() const { return m_scrollPageStep; }
    int ScrollValue() const { return ScrollValue(m_top); }
    // The scroll bar's handle moved to value.
    void ScrollTo(int value);
    // Whether the handle is held down: while it is, a jump lands without laying out the
    // pieces on the way (see PieceLayouts::SetJumpingFar).
    void SetHandleDragged(bool dragged) { m_layouts.SetJumpingFar(dragged); }
    // A click on the scroll bar's track, above it or below.
    void StepPage(bool down);
    void ScrollLines(int lines);
    // A turn of the wheel by rows (up is positive).
    void Wheel(int rows);

    // How far into the top piece the view begins, and where a row's text begins on screen,
    // from the top of the view (negative above it).
    qreal ViewOffset() const;
    qreal RowY(VisualLine row) const;

    // Where Page Down or Page Up takes a caret at position, the view scrolled on as a page
    // step; goalX is the column a run of vertical moves aims at.
    qsizetype PageMove(qsizetype caret, bool down, qreal goalX);
    // How far below the top of the view the caret stood when a run of page moves began;
    // a caret moved otherwise ends the run.
    std::optional<qreal> PageRun() const { return m_pageCaretY; }
    void SetPageRun(std::optional<qreal> caretY) { m_pageCaretY = caretY; }
    void EndPageRun() { m_pageCaretY.reset(); }

    // Scrolls as little as brings the caret's row wholly into view.
    void EnsureVisible(qsizetype caret);

private:
    VisualLine LastPageTop(VisualLine last, qsizetype *unknown) const;
    int LinesInPage(VisualLine top, VisualLine last) const;
    void RefineRange();
    int ScrollValue(VisualLine line) const;
    VisualLine LineAtScrollValue(int value) const;
    qreal PieceOrigin(qsizetype piece) const;
    qreal RowStep(VisualLine row) const;
    VisualLine PageDownTop() const;
    VisualLine PageUpTop() const;
    qreal BottomMargin(VisualLine row) const;
    bool EndIsOnScreen() const;

    const TextDocument &m_doc;
    PieceLayouts &m_layouts;
    Screen m_screen;
    int m_coveredBottom = 0;

    VisualLine m_top;
    bool m_scrolledUp = false; // whether the last change of the top was up the text
    VisualLine m_maxTop;
    // Rows in the last page: a page, for the wheel.
    int m_pageRows = 1;
    // The piece whose unknown start left m_maxTop a guess, or -1 when it is exact.
    qsizetype m_maxTopUnknown = -1;
    // Where each piece's rows begin, counted through the text; empty when the text is too
    // long to lay out whole and the scroll bar counts pieces instead.
    std::vector<qsizetype> m_rowStarts;
    std::vector<int> m_rowCounts; // rows of each piece, kept across edits
    int m_scrollMaximum = 0;
    int m_scrollPageStep = 1;
    std::optional<qreal> m_pageCaretY;
};
