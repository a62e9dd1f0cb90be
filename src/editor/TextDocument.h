// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// The text of an editor and an index of its lines. A line ends at LF; a CR just before that
// LF belongs to the break, so a CR LF text shows one line per break. The index is rebuilt
// in one pass on load and patched on each edit, so nothing is laid out or copied per line.
//
// A very long line is cut into pieces of about PieceLength characters (a cut moves back by
// up to CutSearch to a better place), each laid out on its own: a 10 MB line without a
// break is then shown, scrolled and edited by laying out only the pieces on screen. A piece
// ends where a line may break (after a space, between ideographs), so the cut shows at most
// as one early wrap every few thousand characters.
class TextDocument
{
public:
    static constexpr qsizetype PieceLength = 4096;
    static constexpr qsizetype CutSearch = 128;

    void SetText(const QString &text);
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
    Piece PieceAt(qsizetype index) const;
    // The piece that shows position; a position between two pieces of a line is shown at
    // the start of the later one.
    qsizetype PieceOf(qsizetype position) const;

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
    qsizetype PiecesOf(qsizetype line) const;
    qsizetype FirstPieceOf(qsizetype line) const;
    qsizetype EndPieceOf(qsizetype line) const { return FirstPieceOf(line) + PiecesOf(line); }
    qsizetype Cut(qsizetype lineStart, qsizetype lineLength, qsizetype piece) const;

    QString m_text;
    std::vector<qsizetype> m_lineStarts{0};
    std::vector<LongLine> m_longLines;
};
