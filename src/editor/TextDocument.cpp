// SPDX-License-Identifier: MIT
#include "TextDocument.h"

#include "BreakScan.h"
#include "FaultAhead.h"
#include "HugePages.h"

#include <algorithm>
#include <cstring>

namespace {

// The test sees one UTF-16 unit. The gap from U+D800 to U+F8FF keeps surrogates out, so neither
// half of a pair counts, and a character outside the basic plane gives Cut no break of this kind.
bool Ideographic(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u < 0xD800) || (u >= 0xF900 && u < 0xFFF0);
}

} // namespace

void TextDocument::SetText(const QString &text)
{
    m_text = text;
    IndexLines();
}

// The caller's starts are taken unchecked. They must match what IndexLines would build: 0 first,
// then the position after each '\n', ascending, because LineOf and LineEnd search and subtract on
// that basis.
void TextDocument::SetText(QString text, std::vector<qsizetype> lineStarts)
{
    m_text = std::move(text);
    m_lineStarts = std::move(lineStarts);
    IndexLongLines();
}

void TextDocument::IndexLines()
{
    // One pass finds every break; the index grows as it goes, a few bytes a line.
    m_lineStarts.clear();
    // Gives back the room of the previous index, so that a small text loaded after a huge one need
    // not keep it; the reserve then guesses at one line for every 64 characters.
    m_lineStarts.shrink_to_fit();
    m_lineStarts.reserve(size_t(m_text.size() / 64) + 1);
    m_lineStarts.push_back(0);
    ForEachBreak(m_text, [this](qsizetype at, char16_t unit) {
        // Only '\n' starts a line. Other units reported here are passed over, so a lone '\r' stays
        // inside its line.
        if (unit == u'\n')
            m_lineStarts.push_back(at + 1);
        return true;
    });
    IndexLongLines();
}

void TextDocument::IndexLongLines()
{
    m_longLines.clear();
    qsizetype extra = 0;
    for (qsizetype line = 0; line < LineCount(); ++line) {
        // A line whose start is near the next one's cannot be long; only the rest is measured.
        if (line + 1 < LineCount()
            && m_lineStarts[size_t(line + 1)] - m_lineStarts[size_t(line)] <= PieceLength)
            continue;
        const qsizetype pieces = PiecesOf(line);
        if (pieces > 1) {
            m_longLines.push_back({line, line + extra, pieces});
            extra += pieces - 1;
        }
    }
}

// After an edit that turned lines firstLine..oldLastLine into firstLine..newLastLine: only
// those lines are measured again, the long lines after them are renumbered.
void TextDocument::ReindexLongLines(qsizetype firstLine, qsizetype oldLastLine,
                                    qsizetype newLastLine)
{
    // The line starts and the text must already be the new ones, since PiecesOf measures by them,
    // while the long-line entries still carry the old numbers that both searches go by.
    const auto byLine = [](const LongLine &l, qsizetype line) { return l.line < line; };
    const auto from = std::lower_bound(m_longLines.begin(), m_longLines.end(), firstLine, byLine);
    const auto to = std::lower_bound(from, m_longLines.end(), oldLastLine + 1, byLine);
    for (auto it = to; it != m_longLines.end(); ++it)
        it->line += newLastLine - oldLastLine;
    std::vector<LongLine> edited;
    for (qsizetype line = firstLine; line <= newLastLine; ++line)
        if (const qsizetype pieces = PiecesOf(line); pieces > 1)
            edited.push_back({line, 0, pieces});
    // Kept as an index because the erase and insert below invalidate the iterators.
    const size_t start = size_t(from - m_longLines.begin());
    m_longLines.insert(m_longLines.erase(from, to), edited.begin(), edited.end());

    qsizetype extra = 0;
    if (start > 0) {
        const LongLine &before = m_longLines[start - 1];
        // The extra pieces up to and including the entry before the edit. Entries from start on
        // are renumbered even if their lines did not change, as a line that gains a piece pushes
        // all later pieces on.
        extra = before.firstPiece - before.line + before.pieces - 1;
    }
    for (size_t i = start; i < m_longLines.size(); ++i) {
        m_longLines[i].firstPiece = m_longLines[i].line + extra;
        extra += m_longLines[i].pieces - 1;
    }
}

qsizetype TextDocument::LineEnd(qsizetype line) const
{
    if (line + 1 >= LineCount())
        return m_text.size();
    qsizetype end = m_lineStarts[size_t(line + 1)] - 1;
    // The '\r' of a "\r\n" belongs to the break. The comparison with the line's start keeps an
    // empty line from looking at the character before it.
    if (end > m_lineStarts[size_t(line)] && m_text[end - 1] == u'\r')
        --end;
    return end;
}

qsizetype TextDocument::LineOf(qsizetype position) const
{
    // The last start at or before position, so a position just after a '\n' is on the new line.
    // The first start being 0 keeps the result from going below 0.
    return std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position)
           - m_lineStarts.begin() - 1;
}

qsizetype TextDocument::PiecesOf(qsizetype line) const
{
    const qsizetype length = LineEnd(line) - LineStart(line);
    // Rounds up, and an empty line still takes one piece. Were PieceLength 100, 250 characters
    // would give (250 + 99) / 100 = 3.
    return length <= PieceLength ? 1 : (length + PieceLength - 1) / PieceLength;
}

qsizetype TextDocument::PieceCount() const
{
    if (m_longLines.empty())
        return LineCount();
    const LongLine &last = m_longLines.back();
    return LineCount() + (last.firstPiece - last.line) + last.pieces - 1;
}

qsizetype TextDocument::FirstPieceOf(qsizetype line) const
{
    auto it = std::lower_bound(m_longLines.begin(), m_longLines.end(), line,
                               [](const LongLine &l, qsizetype value) { return l.line < value; });
    if (it != m_longLines.end() && it->line == line)
        return it->firstPiece;
    if (it == m_longLines.begin())
        return line;
    --it;
    return line + (it->firstPiece - it->line) + it->pieces - 1;
}

qsizetype TextDocument::Cut(qsizetype lineStart, qsizetype lineLength, qsizetype piece) const
{
    if (piece == 0)
        return lineStart;
    // Cuts are worked out on each call, not stored. A piece's end and the next one's start agree
    // because both come from here with the same arguments. The search goes only backwards, nearest
    // first, so a cut never lies after its nominal place.
    const qsizetype nominal = lineStart + std::min(piece * PieceLength, lineLength);
    for (qsizetype q = nominal; q > nominal - CutSearch; --q) {
        const QChar before = m_text[q - 1];
        if (before.isSpace() || (Ideographic(before) && Ideographic(m_text[q])))
            return q;
    }
    // No place to break nearby: cut between two characters, never inside one.
    qsizetype q = nominal;
    if (m_text[q].isLowSurrogate())
        --q;
    while (q > nominal - CutSearch / 2 && m_text[q].isMark())
        --q;
    return q;
}

TextDocument::Piece TextDocument::NominalPiece(qsizetype index) const
{
    qsizetype line = index;
    qsizetype piece = 0;
    qsizetype pieces = 1;
    auto it =
        std::upper_bound(m_longLines.begin(), m_longLines.end(), index,
                         [](qsizetype value, const LongLine &l) { return value < l.firstPiece; });
    if (it != m_longLines.begin()) {
        --it;
        if (index < it->firstPiece + it->pieces) {
            line = it->line;
            piece = index - it->firstPiece;
            pieces = it->pieces;
        } else {
            line = index - (it->firstPiece - it->line) - (it->pieces - 1);
        }
    }
    const qsizetype start = LineStart(line);
    const qsizetype length = LineEnd(line) - start;
    return {line, Cut(start, length, piece),
            piece + 1 < pieces ? Cut(start, length, piece + 1) : start + length};
}

qsizetype TextDocument::NominalPieceOf(qsizetype position) const
{
    const qsizetype line = LineOf(position);
    const qsizetype first = FirstPieceOf(line);
    const qsizetype pieces = PiecesOf(line);
    if (pieces == 1)
        return first;
    const qsizetype start = LineStart(line);
    const qsizetype length = LineEnd(line) - start;
    // The clamp is for the end of a line whose length is an exact multiple of PieceLength, where
    // the division gives one piece too many. Because cuts lie at or before their nominal places,
    // position may already be in the next piece, which the next test finds.
    qsizetype piece = std::min((position - start) / PieceLength, pieces - 1);
    if (piece + 1 < pieces && Cut(start, length, piece + 1) <= position)
        ++piece;
    else if (Cut(start, length, piece) > position)
        --piece;
    return first + piece;
}

// The text changes in its own buffer: a keystroke in a 100 MB text must not copy it into
// fresh memory (QString's insert does so whenever it runs out of room, and always at the
// very start). Growing through reserve lets the allocator extend the buffer where it lies;
// the room it gains is not yet written, so a large paste can still fill it with huge pages.
void TextDocument::ReplaceInPlace(qsizetype position, qsizetype length, const QString &text)
{
    const qsizetype oldSize = m_text.size();
    const qsizetype newSize = oldSize - length + text.size();
    // The spare eighth keeps a run of insertions from growing the buffer each time: a needed
    // 800,000 characters reserve 904,096.
    if (newSize > m_text.capacity()) {
        m_text.reserve(newSize + newSize / 8 + 4096);
        AdviseHugePages(m_text.data(), size_t(m_text.capacity()) * sizeof(QChar));
    }
    // Growing comes before the move, to make room for the tail, and shrinking after it, since the
    // tail is still read from beyond the new end. The data pointer is taken only after the calls
    // that may move the buffer.
    if (newSize > oldSize)
        m_text.resize(newSize);
    QChar *data = m_text.data();
    std::memmove(data + position + text.size(), data + position + length,
                 size_t(oldSize - position - length) * sizeof(QChar));
    CopyFaultingAhead(data + position, text.constData(), size_t(text.size()) * sizeof(QChar));
    if (newSize < oldSize)
        m_text.truncate(newSize);
}

TextDocument::Change TextDocument::Replace(qsizetype position, qsizetype length,
                                           const QString &text)
{
    if (ReplacesWhole(position, length)) {
        // The whole text goes: hand it over instead of copying it.
        const qsizetype oldPieces = PieceCount();
        QString removed = std::exchange(m_text, text);
        IndexLines();
        return {std::move(removed), 0, oldPieces, PieceCount()};
    }
    // The old piece numbers and the removed text must be read before the buffer and the indexes
    // change. The first piece holds for both sides of the edit, as no line before this one
    // changes.
    const qsizetype editedLine = LineOf(position);
    const qsizetype firstPiece = FirstPieceOf(editedLine);
    const qsizetype oldEndPiece = EndPieceOf(LineOf(position + length));
    QString removed = m_text.mid(position, length);
    ReplaceInPlace(position, length, text);

    // Lines that began inside the removed run are gone; those after it move.
    const auto first = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    // A line starting exactly at position stays, as its break lies before the run; one starting at
    // position + length goes. Replacing 3 characters at 1 in "ab\ncd\nef" by "\n" turns starts 0,
    // 3, 6 into 0, 2, 4: 3 is dropped, 6 moves by -2, and 1 + 0 + 1 is added.
    const auto last = std::upper_bound(first, m_lineStarts.end(), position + length);
    const qsizetype removedBreaks = last - first;
    const qsizetype shift = text.size() - length;
    for (auto it = last; it != m_lineStarts.end(); ++it)
        *it += shift;
    std::vector<qsizetype> added;
    ForEachBreak(text, [&added, position](qsizetype at, char16_t unit) {
        if (unit == u'\n')
            added.push_back(position + at + 1);
        return true;
    });
    // The added starts go where the removed ones were, which keeps the index ascending: they lie
    // after position and before each shifted start.
    const auto at = m_lineStarts.erase(first, last);
    m_lineStarts.insert(at, added.begin(), added.end());
    const qsizetype newLastLine = editedLine + qsizetype(added.size());
    ReindexLongLines(editedLine, editedLine + removedBreaks, newLastLine);
    return {std::move(removed), firstPiece, oldEndPiece, EndPieceOf(newLastLine)};
}
