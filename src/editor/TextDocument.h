// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// The text of an editor and an index of its lines. A line ends at LF; a CR just before that
// LF belongs to the break, so a CR LF text shows one line per break. The index is rebuilt
// in one pass on load and patched on each edit, so nothing is laid out or copied per line.
//
// A very long line is numbered in pieces of about PieceLength characters, each laid out on
// its own: a 10 MB line without a break is then shown, scrolled and edited by laying out
// only the pieces on screen. The document gives each piece its nominal stretch, cut where a
// line may break (after a space, between ideographs; a cut moves back by up to CutSearch to
// find one). Where a piece really starts depends on the rows, so on the font and the width:
// the layouts move each cut back to the start of the row that holds it (PieceLayouts), so
// that no cut shows as an early wrap. The numbering is the document's, and does not move.
class TextDocument
{
public:
    static constexpr qsizetype PieceLength = 4096;
    static constexpr qsizetype CutSearch = 128;

    void SetText(const QString &text);
    // The same, with the start of each line already found (IndexedUniformText finds them
    // in the pass that makes the breaks uniform), so that a large text is read once.
    void SetText(QString text, std::vector<qsizetype> lineStarts);
    const QString &Text() const { return m_text; }
    qsizetype Size() const { return m_text.size(); }

    qsizetype LineCount() const { return qsizetype(m_lineStarts.size()); }
    qsizetype LineStart(qsizetype line) const { return m_lineStarts[size_t(line)]; }
    // Where the line's text ends, before its break.
    qsizetype LineEnd(qsizetype line) const;
    qsizetype LineOf(qsizetype position) const;

    // A piece is a run of a line laid out on its own; pieces are numbered through the text.
    struct Piece
    {
        qsizetype line;
        qsizetype start; // position in the text
        qsizetype end;
    };
    qsizetype PieceCount() const;
    // The nominal stretch of a piece, and the piece whose nominal stretch holds position (a
    // position between two pieces of a line belongs to the later one).
    Piece NominalPiece(qsizetype index) const;
    qsizetype NominalPieceOf(qsizetype position) const;
    qsizetype FirstPieceOf(qsizetype line) const;
    qsizetype PiecesOf(qsizetype line) const;

    // What an edit did: the text it removed, and the pieces it touched. Pieces before
    // firstPiece are as they were; those from oldEndPiece on are now numbered from
    // newEndPiece on and hold the same text.
    struct Change
    {
        QString removed;
        qsizetype firstPiece;
        qsizetype oldEndPiece;
        qsizetype newEndPiece;
    };
    // Replaces length characters at position with text.
    Change Replace(qsizetype position, qsizetype length, const QString &text);
    // Whether that replacement hands the old text over whole instead of writing into it
    // (anything else sharing the text's buffer then keeps it as it was, for nothing).
    bool ReplacesWhole(qsizetype position, qsizetype length) const
    {
        return position == 0 && length == m_text.size();
    }

private:
    struct LongLine
    {
        qsizetype line;
        qsizetype firstPiece;
        qsizetype pieces;
    };
    void IndexLines();
    void ReplaceInPlace(qsizetype position, qsizetype length, const QString &text);
    void IndexLongLines();
    void ReindexLongLines(qsizetype firstLine, qsizetype oldLastLine, qsizetype newLastLine);
    qsizetype EndPieceOf(qsizetype line) const { return FirstPieceOf(line) + PiecesOf(line); }
    qsizetype Cut(qsizetype lineStart, qsizetype lineLength, qsizetype piece) const;

    QString m_text;
    std::vector<qsizetype> m_lineStarts{0};
    std::vector<LongLine> m_longLines;
};
