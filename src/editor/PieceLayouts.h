// SPDX-License-Identifier: MIT
#pragma once

#include "TextDocument.h"

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// One row on screen: a line of a piece's layout.
struct VisualLine
{
    qsizetype piece = 0;
    int line = 0;
    auto operator<=>(const VisualLine &) const = default;
};

// The layouts of the pieces of a document that have been shown or measured, made when first
// asked for and kept in a small cache: a screen needs a few dozen, so a text of any size
// costs only what is on screen. Every piece is laid out on its own, wrapped at the width
// given, the first piece with the view's margin above it.
//
// A long line must wrap as if it were laid out whole, so its pieces start on its rows: each
// piece is laid out from where it starts to its nominal end, and the next piece starts at
// the start of that layout's last row, the only row the cut may have shortened. That row is
// laid out again as the next piece's first, and is not shown as part of this one. Where the
// pieces of a line start is found from the last start known, one layout a piece, and kept
// until the font or the width changes, or an edit changes the text before it. A jump far
// into a long line does not lay out every piece on the way: a piece just before the one
// shown starts at its cut, and only there can a row wrap early.
class PieceLayouts
{
public:
    // Room between the text and the frame, as a plain-text edit leaves it.
    static constexpr qreal Margin = 4;
    // A piece further than this from the last start found is not reached by laying out
    // every piece on the way, which would freeze a jump to the end of a 10 MB line for a
    // second or more: the piece AnchorLead before it starts at its cut instead.
    static constexpr qsizetype FarthestChain = 32;
    static constexpr qsizetype AnchorLead = 2;
    // While the scroll bar's handle is dragged, a jump of more than one piece is a far one,
    // with the piece just before the one shown starting at its cut: a drag moves several
    // pieces a frame, and laying out each on the way would make every frame of it slow. (The
    // handle shows the top row, so no row above the piece looked for is in sight.) Starts
    // found so are kept as those of any far jump.
    void SetJumpingFar(bool far) { m_jumpingFar = far; }

    explicit PieceLayouts(const TextDocument &doc) : m_doc(doc) { }

    // A new font or width lays out everything anew.
    void SetFont(const QFont &font);
    void SetWidth(qreal width);
    const QFont &Font() const { return m_font; }
    qreal Width() const { return m_width; }
    // Text an input method is composing, shown at position without being part of the text.
    void SetPreedit(qsizetype position, const QString &text);

    // Where a piece starts and ends for the font and width; its number is the document's.
    TextDocument::Piece PieceAt(qsizetype index) const;
    // The piece that shows position; a position between two pieces of a line is shown at
    // the start of the later one.
    qsizetype PieceOf(qsizetype position) const;
    // Whether the start of a piece is known without laying out any piece before it.
    bool PieceStartKnown(qsizetype index) const;

    // The layout of a piece. Past the rows of the piece it may hold one more, the next
    // piece's first: LineCount says how many rows are the piece's own.
    QTextLayout *Layout(qsizetype piece) const;
    void Forget();
    void Forget(qsizetype piece) { m_layouts.erase(piece); }
    // After an edit at position, pieces it did not touch keep their layouts, renumbered, and
    // a long line keeps where its pieces start up to the edit: a key typed costs the layout of
    // its own line, whatever the size of the text.
    void KeepUntouched(const TextDocument::Change &change, qsizetype position);

    // How many pieces have been laid out so far: what showing or editing has cost.
    qint64 LayoutsMade() const { return m_made; }

    int LineCount(qsizetype piece) const;
    qreal LineTop(VisualLine line) const;
    qreal LineBottom(VisualLine line) const;
    qreal LineHeight(VisualLine line) const { return LineBottom(line) - LineTop(line); }
    // Where the text of a row begins: its top, below the margin above the first row.
    qreal TextTop(VisualLine line) const;
    // Where the text of a row ends: its bottom without the leading under it.
    qreal TextBottom(VisualLine line) const;
    // How far into its piece the view begins when top is its first row. As in the plain-text
    // edit, that is where the text of the row above ends, so a top row that is not its
    // paragraph's first sits lower by the leading (a pixel or so) than its own top.
    qreal ViewOffset(VisualLine top) const
    {
        return top.line == 0 ? 0 : TextBottom({top.piece, top.line - 1});
    }
    qreal PieceHeight(qsizetype piece) const;
    // The row after or before line through the whole text; false at either end.
    bool Next(VisualLine &line) const;
    bool Previous(VisualLine &line) const;
    VisualLine LineOfPosition(qsizetype position) const;
    // A layout that holds the text being composed counts it among its characters: these turn
    // a position in the text into an offset in its piece's layout, and back. An offset inside
    // the composition is the position it is composed at.
    // At the place of the composition, after says whether the offset wanted is after it.
    int ToLayout(qsizetype piece, qsizetype position, bool after = false) const;
    qsizetype FromLayout(qsizetype piece, int offset) const;
    // The position nearest to x (from the view's left edge) in line.
    qsizetype PositionInLine(VisualLine line, qreal x) const;
    // Where the caret stands at position, from the view's left edge.
    qreal CaretX(qsizetype position) const;

private:
    // Where the pieces of a long line start, from the line's start, where found: starts[k]
    // is the start of piece k, starts[0] the line's start; starts[k + 1] came from piece k
    // laid out up to ends[k].
    struct LineCuts
    {
        static constexpr qsizetype Unknown = -1;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::vector<qsizetype> starts;
        std::vector<qsizetype> ends;
    };
    struct Laid
    {
        std::unique_ptr<QTextLayout> layout;
        int rows = 1;
    };
    LineCuts &CutsOf(qsizetype firstPiece, qsizetype line) const;
    // Finds the starts of the line's pieces up to piece (counted in the line), or to its end.
    void FindStarts(LineCuts &cuts, qsizetype firstPiece, qsizetype piece) const;
    // Lays out piece k of a long line and learns from it where piece k + 1 starts.
    std::unique_ptr<QTextLayout> LayOut(qsizetype start, qsizetype end,
                                        Qt::LayoutDirection direction, qsizetype index,
                                        bool withPreedit) const;
    void Keep(qsizetype piece, Laid laid) const;
    const Laid &LaidOut(qsizetype piece) const;
    static int RowsOf(const LineCuts &cuts, qsizetype k, const QTextLayout &layout);

    const TextDocument &m_doc;
    QFont m_font;
    qreal m_width = 1;
    qsizetype m_preeditAt = 0;
    QString m_preedit;
    mutable std::unordered_map<qsizetype, Laid> m_layouts;
    // By the number of the line's first piece, which edits of other lines shift as a whole.
    mutable std::map<qsizetype, LineCuts> m_cuts;
    mutable qint64 m_made = 0;
    bool m_jumpingFar = false;
};
