// SPDX-License-Identifier: MIT
// The editor's index under any run of edits: after each one, lines and pieces are what a
// fresh index of the same text has, the pieces cover every line in order, and the pieces
// the edit says it left alone hold what they held.
#include "FuzzCheck.h"
#include "TextDocument.h"

#include <QString>
#include <cstdint>

namespace {

// Runs that make lines long, break them, and sit awkwardly at cuts: spaces, ideographs,
// surrogate pairs, combining marks, lone CR and LF.
const char16_t *const Runs[] = {u"a", u" ", u"\r\n", u"春", u"\U0001F600", u"e\u0301", u"\r", u"\n", u"ab cd "};

void VerifyIndex(const TextDocument &doc)
{
    TextDocument fresh;
    fresh.SetText(doc.Text());
    FUZZ_CHECK(fresh.LineCount() == doc.LineCount());
    for (qsizetype line = 0; line < doc.LineCount(); ++line) {
        FUZZ_CHECK(fresh.LineStart(line) == doc.LineStart(line));
        FUZZ_CHECK(fresh.LineEnd(line) == doc.LineEnd(line));
    }
    FUZZ_CHECK(fresh.PieceCount() == doc.PieceCount());
    qsizetype end = 0;
    for (qsizetype index = 0; index < doc.PieceCount(); ++index) {
        const TextDocument::Piece piece = doc.PieceAt(index);
        const TextDocument::Piece expected = fresh.PieceAt(index);
        FUZZ_CHECK(piece.line == expected.line && piece.start == expected.start && piece.end == expected.end);
        const bool firstOfLine = piece.start == doc.LineStart(piece.line);
        FUZZ_CHECK(firstOfLine || piece.start == end);
        FUZZ_CHECK(piece.end >= piece.start);
        FUZZ_CHECK(piece.end - piece.start <= TextDocument::PieceLength + TextDocument::CutSearch);
        FUZZ_CHECK(doc.PieceOf(piece.start) == index);
        end = piece.end;
    }
}

QString PieceText(const TextDocument &doc, qsizetype index)
{
    const TextDocument::Piece piece = doc.PieceAt(index);
    return doc.Text().mid(piece.start, piece.end - piece.start);
}

void VerifyUntouched(const TextDocument &before, const TextDocument &after, const TextDocument::Change &change)
{
    FUZZ_CHECK(change.firstPiece <= change.oldEndPiece && change.firstPiece <= change.newEndPiece);
    FUZZ_CHECK(after.PieceCount() - change.newEndPiece == before.PieceCount() - change.oldEndPiece);
    for (qsizetype index = 0; index < change.firstPiece; ++index)
        FUZZ_CHECK(PieceText(after, index) == PieceText(before, index));
    for (qsizetype index = change.newEndPiece; index < after.PieceCount(); ++index)
        FUZZ_CHECK(PieceText(after, index) == PieceText(before, index - change.newEndPiece + change.oldEndPiece));
}

} // namespace

// Each edit takes four bytes: what, where (a share of the text), how much, and which run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TextDocument doc;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const qsizetype at = doc.Size() * data[i + 1] / 255;
        const QString run = QString::fromUtf16(Runs[data[i + 3] % std::size(Runs)]);
        const qsizetype count = qsizetype(data[i + 2]) * 40;
        const TextDocument before = doc;
        TextDocument::Change change;
        switch (data[i] % 4) {
        case 0: // insert a long stretch of one run
            change = doc.Replace(at, 0, run.repeated(count + 1));
            break;
        case 1: // remove
            change = doc.Replace(at, std::min(count + 1, doc.Size() - at), QString());
            break;
        case 2: // replace a little with a run
            change = doc.Replace(at, std::min<qsizetype>(data[i + 2] % 8, doc.Size() - at), run);
            break;
        default: // replace everything
            change = doc.Replace(0, doc.Size(), run.repeated(count % 20000 + 1));
            break;
        }
        VerifyIndex(doc);
        VerifyUntouched(before, doc, change);
    }
    return 0;
}
