// SPDX-License-Identifier: MIT
#include "IndexChecks.h"

namespace {

// Gives the characters a piece covers, so that pieces of two documents can be compared even where
// their positions differ.
QString PieceText(const TextDocument &doc, qsizetype index)
{
    const TextDocument::Piece piece = doc.NominalPiece(index);
    return doc.Text().mid(piece.start, piece.end - piece.start);
}

} // namespace

// Indexes the same text afresh and reports the first way in which the document's own index departs
// from it, or an empty string if none is found. Counts are compared before the loops, so that an
// index valid in one document is valid in the other.
QString IndexDifference(const TextDocument &doc)
{
    TextDocument fresh;
    fresh.SetText(doc.Text());
    if (fresh.LineCount() != doc.LineCount())
        return QStringLiteral("%1 lines, a fresh index has %2")
            .arg(doc.LineCount())
            .arg(fresh.LineCount());
    for (qsizetype line = 0; line < doc.LineCount(); ++line) {
        if (fresh.LineStart(line) != doc.LineStart(line)
            || fresh.LineEnd(line) != doc.LineEnd(line))
            return QStringLiteral("line %1 is %2..%3, fresh %4..%5")
                .arg(line)
                .arg(doc.LineStart(line))
                .arg(doc.LineEnd(line))
                .arg(fresh.LineStart(line))
                .arg(fresh.LineEnd(line));
    }
    if (fresh.PieceCount() != doc.PieceCount())
        return QStringLiteral("%1 pieces, a fresh index has %2")
            .arg(doc.PieceCount())
            .arg(fresh.PieceCount());
    // The end of the piece before, carried from one round to the next to check that the pieces
    // leave no gaps.
    qsizetype end = 0;
    for (qsizetype index = 0; index < doc.PieceCount(); ++index) {
        const TextDocument::Piece piece = doc.NominalPiece(index);
        const TextDocument::Piece expected = fresh.NominalPiece(index);
        if (piece.line != expected.line || piece.start != expected.start
            || piece.end != expected.end)
            return QStringLiteral("piece %1 differs from a fresh index's").arg(index);
        // Within a line, a piece starts where the last one ended. The first piece of a line
        // instead needs the piece before to have reached the end of the previous line: with lines
        // at 0..2 and 4..6, the piece at 4 follows one ending at 2.
        const bool firstOfLine = piece.start == doc.LineStart(piece.line);
        if (firstOfLine ? (index > 0 && end != doc.LineEnd(piece.line - 1)) : piece.start != end)
            return QStringLiteral("piece %1 does not follow the one before").arg(index);
        // An empty piece is accepted only if its line ends where the piece starts, as on an empty
        // line.
        if (piece.end < piece.start
            || (piece.end == piece.start && doc.LineEnd(piece.line) != piece.start))
            return QStringLiteral("piece %1 is empty").arg(index);
        if (piece.end - piece.start > TextDocument::PieceLength + TextDocument::CutSearch)
            return QStringLiteral("piece %1 is too long").arg(index);
        // Looks up the first and last positions of the piece. An empty piece has no last position
        // of its own, so only its start is tried.
        if (doc.NominalPieceOf(piece.start) != index
            || (piece.end > piece.start && doc.NominalPieceOf(piece.end - 1) != index))
            return QStringLiteral("piece %1 is not found again by its positions").arg(index);
        end = piece.end;
    }
    if (end != doc.LineEnd(doc.LineCount() - 1))
        return QStringLiteral("the pieces end at %1, the text's last line at %2")
            .arg(end)
            .arg(doc.LineEnd(doc.LineCount() - 1));
    return {};
}

// Checks that an edit altered only the pieces it reported: firstPiece up to oldEndPiece before it,
// firstPiece up to newEndPiece after it, both ends exclusive. Returns the first difference, or an
// empty string.
QString UntouchedPiecesDifference(const TextDocument &before, const TextDocument &after,
                                  const TextDocument::Change &change)
{
    if (change.firstPiece > change.oldEndPiece || change.firstPiece > change.newEndPiece)
        return QStringLiteral("the change's pieces are out of order");
    if (after.PieceCount() - change.newEndPiece != before.PieceCount() - change.oldEndPiece)
        return QStringLiteral("the pieces after the change are not those after it before");
    for (qsizetype index = 0; index < change.firstPiece; ++index)
        if (PieceText(after, index) != PieceText(before, index))
            return QStringLiteral("piece %1 before the change differs").arg(index);
    // Pieces after the change are paired by their distance from its end. If oldEndPiece is 3 and
    // newEndPiece is 5, piece 5 now is compared with piece 3 before. The equal counts checked
    // above keep the second index in range.
    for (qsizetype index = change.newEndPiece; index < after.PieceCount(); ++index)
        if (PieceText(after, index)
            != PieceText(before, index - change.newEndPiece + change.oldEndPiece))
            return QStringLiteral("piece %1 after the change differs").arg(index);
    return {};
}
