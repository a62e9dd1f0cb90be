// SPDX-License-Identifier: MIT
#include "PieceLayouts.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>

namespace {

// More laid-out pieces than this and the cache starts again; a screen needs a few dozen.
constexpr size_t KeptLayouts = 2000;

Qt::LayoutDirection DirectionOf(const TextDocument &doc, qsizetype line)
{
    const qsizetype start = doc.LineStart(line);
    return QStringView(doc.Text()).sliced(start, doc.LineEnd(line) - start).isRightToLeft()
               ? Qt::RightToLeft
               : Qt::LeftToRight;
}

} // namespace

void PieceLayouts::SetFont(const QFont &font)
{
    m_font = font;
    Forget();
}

void PieceLayouts::SetWidth(qreal width)
{
    m_width = width;
    Forget();
}

void PieceLayouts::Forget()
{
    m_layouts.clear();
    m_cuts.clear();
}

void PieceLayouts::SetPreedit(qsizetype position, const QString &text)
{
    m_preeditAt = position;
    m_preedit = text;
}

std::unique_ptr<QTextLayout> PieceLayouts::LayOut(qsizetype start, qsizetype end,
                                                  Qt::LayoutDirection direction, qsizetype index,
                                                  bool withPreedit) const
{
    auto layout = std::make_unique<QTextLayout>(m_doc.Text().mid(start, end - start), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(80);
    // A piece of a long line takes the direction of the whole line, not of its own first
    // letter, so that its rows are ordered and aligned as the line's.
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (withPreedit)
        layout->setPreeditArea(int(m_preeditAt - start), m_preedit);
    // The first line keeps the margin above it, as a plain-text edit does.
    qreal y = index == 0 ? Margin : 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    ++m_made;
    return layout;
}

namespace {

// Piece k of a line was laid out from cuts.starts[k] to end: the next piece starts at its
// last row, which the cut may have shortened. A row longer than the whole piece leaves no
// row to start at; the next piece then starts at the cut, the one early wrap left.
template <typename Cuts>
void NoteNextStart(Cuts &cuts, qsizetype k, qsizetype end, const QTextLayout &layout)
{
    const int lines = layout.lineCount();
    const qsizetype start = cuts.starts[size_t(k)];
    cuts.ends[size_t(k)] = end;
    cuts.starts[size_t(k + 1)] = lines >= 2 ? start + layout.lineAt(lines - 1).textStart() : end;
}

} // namespace

PieceLayouts::LineCuts &PieceLayouts::CutsOf(qsizetype firstPiece, qsizetype line) const
{
    auto found = m_cuts.find(firstPiece);
    if (found == m_cuts.end()) {
        LineCuts cuts;
        cuts.direction = DirectionOf(m_doc, line);
        const auto pieces = size_t(m_doc.PiecesOf(line));
        cuts.starts.assign(pieces, LineCuts::Unknown);
        cuts.ends.assign(pieces, LineCuts::Unknown);
        cuts.starts[0] = 0;
        found = m_cuts.emplace(firstPiece, std::move(cuts)).first;
    }
    return found->second;
}

void PieceLayouts::FindStarts(LineCuts &cuts, qsizetype firstPiece, qsizetype piece) const
{
    const qsizetype target = std::min(piece, qsizetype(cuts.starts.size()) - 1);
    if (cuts.starts[size_t(target)] != LineCuts::Unknown)
        return;
    const qsizetype lineStart = m_doc.LineStart(m_doc.NominalPiece(firstPiece).line);
    qsizetype k = target;
    while (cuts.starts[size_t(k)] == LineCuts::Unknown)
        --k;
    const qsizetype lead = m_jumpingFar ? 1 : AnchorLead;
    if (target - k > (m_jumpingFar ? lead : FarthestChain)) {
        // Too far to find every start on the way: a piece a little before the one looked
        // for starts at its cut, the one place where a row may wrap early, out of sight.
        k = target - lead;
        cuts.starts[size_t(k)] = m_doc.NominalPiece(firstPiece + k).start - lineStart;
        cuts.ends[size_t(k - 1)] = cuts.starts[size_t(k)];
    }
    for (; k < target; ++k) {
        const qsizetype end = m_doc.NominalPiece(firstPiece + k).end - lineStart;
        auto layout = LayOut(lineStart + cuts.starts[size_t(k)], lineStart + end, cuts.direction,
                             firstPiece + k, false);
        NoteNextStart(cuts, k, end, *layout);
        // The pieces just before the one looked for are likely to be shown next to it.
        if (k + 2 >= target && m_preedit.isEmpty() && !m_layouts.contains(firstPiece + k)) {
            const int rows = RowsOf(cuts, k, *layout);
            Keep(firstPiece + k, {std::move(layout), rows});
        }
    }
}

// A piece shows every row of its layout but the last, which is the next piece's first; the
// last piece of a line, and one cut inside its only row, show all.
int PieceLayouts::RowsOf(const LineCuts &cuts, qsizetype k, const QTextLayout &layout)
{
    const bool next = k + 1 < qsizetype(cuts.starts.size())
                      && cuts.starts[size_t(k + 1)] != LineCuts::Unknown
                      && cuts.starts[size_t(k + 1)] != cuts.ends[size_t(k)];
    return std::max(1, layout.lineCount() - (next ? 1 : 0));
}

void PieceLayouts::Keep(qsizetype piece, Laid laid) const
{
    if (m_layouts.size() >= KeptLayouts)
        m_layouts.clear();
    m_layouts.emplace(piece, std::move(laid));
}

const PieceLayouts::Laid &PieceLayouts::LaidOut(qsizetype piece) const
{
    auto found = m_layouts.find(piece);
    if (found != m_layouts.end())
        return found->second;

    const TextDocument::Piece nominal = m_doc.NominalPiece(piece);
    const qsizetype first = m_doc.FirstPieceOf(nominal.line);
    const bool preedit = !m_preedit.isEmpty() && PieceOf(m_preeditAt) == piece;
    Laid laid;
    if (m_doc.PiecesOf(nominal.line) == 1) {
        laid.layout = LayOut(nominal.start, nominal.end, Qt::LayoutDirectionAuto, piece, preedit);
        laid.rows = std::max(1, laid.layout->lineCount());
    } else {
        LineCuts &cuts = CutsOf(first, nominal.line);
        const qsizetype k = piece - first;
        // With text being composed in it, the piece's rows are not its rows in the text:
        // where the next piece starts is found without it.
        FindStarts(cuts, first, preedit ? k + 1 : k);
        found = m_layouts.find(piece);
        if (found != m_layouts.end())
            return found->second;
        const qsizetype lineStart = m_doc.LineStart(nominal.line);
        laid.layout =
            LayOut(lineStart + cuts.starts[size_t(k)], nominal.end, cuts.direction, piece, preedit);
        if (k + 1 < qsizetype(cuts.starts.size())
            && cuts.starts[size_t(k + 1)] == LineCuts::Unknown)
            NoteNextStart(cuts, k, nominal.end - lineStart, *laid.layout);
        laid.rows = RowsOf(cuts, k, *laid.layout);
    }
    Keep(piece, std::move(laid));
    return m_layouts.find(piece)->second;
}

QTextLayout *PieceLayouts::Layout(qsizetype piece) const
{
    return LaidOut(piece).layout.get();
}

TextDocument::Piece PieceLayouts::PieceAt(qsizetype index) const
{
    const TextDocument::Piece nominal = m_doc.NominalPiece(index);
    const qsizetype pieces = m_doc.PiecesOf(nominal.line);
    if (pieces == 1)
        return nominal;
    const qsizetype first = m_doc.FirstPieceOf(nominal.line);
    const qsizetype k = index - first;
    LineCuts &cuts = CutsOf(first, nominal.line);
    FindStarts(cuts, first, k);
    FindStarts(cuts, first, k + 1);
    const qsizetype lineStart = m_doc.LineStart(nominal.line);
    return {nominal.line, lineStart + cuts.starts[size_t(k)],
            k + 1 < pieces ? lineStart + cuts.starts[size_t(k + 1)] : nominal.end};
}

qsizetype PieceLayouts::PieceOf(qsizetype position) const
{
    const qsizetype line = m_doc.LineOf(position);
    const qsizetype first = m_doc.FirstPieceOf(line);
    const qsizetype pieces = m_doc.PiecesOf(line);
    if (pieces == 1)
        return first;
    LineCuts &cuts = CutsOf(first, line);
    const qsizetype offset = position - m_doc.LineStart(line);
    // A piece starts at or before its nominal start, so the piece that shows position is
    // the one whose nominal stretch holds it, or one after.
    qsizetype k = m_doc.NominalPieceOf(position) - first;
    FindStarts(cuts, first, k);
    while (k + 1 < pieces) {
        FindStarts(cuts, first, k + 1);
        if (cuts.starts[size_t(k + 1)] > offset)
            break;
        ++k;
    }
    return first + k;
}

bool PieceLayouts::PieceStartKnown(qsizetype index) const
{
    const TextDocument::Piece nominal = m_doc.NominalPiece(index);
    const qsizetype first = m_doc.FirstPieceOf(nominal.line);
    if (index == first)
        return true;
    const auto found = m_cuts.find(first);
    return found != m_cuts.end()
           && found->second.starts[size_t(index - first)] != LineCuts::Unknown;
}

void PieceLayouts::KeepUntouched(const TextDocument::Change &change, qsizetype position)
{
    const qsizetype shift = change.newEndPiece - change.oldEndPiece;
    std::unordered_map<qsizetype, Laid> kept;
    for (auto &[piece, laid] : m_layouts) {
        if (piece < change.firstPiece)
            kept.emplace(piece, std::move(laid));
        else if (piece >= change.oldEndPiece)
            kept.emplace(piece + shift, std::move(laid));
    }
    m_layouts = std::move(kept);

    std::map<qsizetype, LineCuts> cuts;
    for (auto &[first, line] : m_cuts) {
        if (first < change.firstPiece)
            cuts.emplace(first, std::move(line));
        else if (first >= change.oldEndPiece)
            cuts.emplace(first + shift, std::move(line));
    }
    // The edited line keeps the starts found from text before the edit, as long as the
    // pieces they came from still end where they did.
    const auto edited = m_cuts.find(change.firstPiece);
    const qsizetype editedLine = m_doc.LineOf(position);
    if (edited != m_cuts.end() && change.firstPiece < change.oldEndPiece
        && m_doc.PiecesOf(editedLine) > 1
        && edited->second.direction == DirectionOf(m_doc, editedLine)) {
        LineCuts &line = edited->second;
        const qsizetype lineStart = m_doc.LineStart(editedLine);
        const auto pieces = size_t(m_doc.PiecesOf(editedLine));
        line.starts.resize(pieces, LineCuts::Unknown);
        line.ends.resize(pieces, LineCuts::Unknown);
        // A start found from text wholly before the edit, with the cut it came from where it
        // was, still holds; the first that does not ends what is kept.
        for (size_t k = 0; k + 1 < pieces; ++k) {
            if (line.ends[k] == LineCuts::Unknown)
                continue;
            if (lineStart + line.ends[k] > position
                || m_doc.NominalPiece(change.firstPiece + qsizetype(k)).end
                       != lineStart + line.ends[k]) {
                std::fill(line.starts.begin() + qsizetype(k) + 1, line.starts.end(),
                          LineCuts::Unknown);
                std::fill(line.ends.begin() + qsizetype(k), line.ends.end(), LineCuts::Unknown);
                break;
            }
        }
        cuts.emplace(change.firstPiece, std::move(line));
    }
    m_cuts = std::move(cuts);
}

int PieceLayouts::LineCount(qsizetype piece) const
{
    return LaidOut(piece).rows;
}

qreal PieceLayouts::LineTop(VisualLine line) const
{
    return line.line == 0 ? 0 : Layout(line.piece)->lineAt(line.line).y();
}

qreal PieceLayouts::LineBottom(VisualLine line) const
{
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    return textLine.isValid() ? textLine.y() + textLine.height() : QFontMetricsF(m_font).height();
}

qreal PieceLayouts::TextTop(VisualLine line) const
{
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    return textLine.isValid() ? textLine.y() : LineTop(line);
}

qreal PieceLayouts::TextBottom(VisualLine line) const
{
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    return textLine.isValid() ? textLine.naturalTextRect().bottom() : LineBottom(line);
}

qreal PieceLayouts::PieceHeight(qsizetype piece) const
{
    return LineBottom({piece, LineCount(piece) - 1});
}

bool PieceLayouts::Next(VisualLine &line) const
{
    if (line.line + 1 < LineCount(line.piece)) {
        ++line.line;
        return true;
    }
    if (line.piece + 1 >= m_doc.PieceCount())
        return false;
    line = {line.piece + 1, 0};
    return true;
}

bool PieceLayouts::Previous(VisualLine &line) const
{
    if (line.line > 0) {
        --line.line;
        return true;
    }
    if (line.piece == 0)
        return false;
    line.piece -= 1;
    line.line = LineCount(line.piece) - 1;
    return true;
}

int PieceLayouts::ToLayout(qsizetype piece, qsizetype position, bool after) const
{
    const qsizetype offset = position - PieceAt(piece).start;
    const QTextLayout *layout = Layout(piece);
    const int composedAt = layout->preeditAreaText().isEmpty() ? -1 : layout->preeditAreaPosition();
    const bool beyond = composedAt >= 0 && (offset > composedAt || (after && offset == composedAt));
    return int(beyond ? offset + layout->preeditAreaText().size() : offset);
}

qsizetype PieceLayouts::FromLayout(qsizetype piece, int offset) const
{
    const TextDocument::Piece range = PieceAt(piece);
    const QTextLayout *layout = Layout(piece);
    if (!layout->preeditAreaText().isEmpty() && offset > layout->preeditAreaPosition())
        offset =
            std::max(layout->preeditAreaPosition(), offset - int(layout->preeditAreaText().size()));
    return std::clamp(range.start + offset, range.start, range.end);
}

VisualLine PieceLayouts::LineOfPosition(qsizetype position) const
{
    const qsizetype piece = PieceOf(position);
    const int rows = LineCount(piece);
    const int offset = ToLayout(piece, position);
    const QTextLine line = Layout(piece)->lineForTextPosition(offset);
    return {piece, line.isValid() ? std::min(line.lineNumber(), rows - 1) : rows - 1};
}

qsizetype PieceLayouts::PositionInLine(VisualLine line, qreal x) const
{
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    if (!textLine.isValid())
        return PieceAt(line.piece).start;
    return FromLayout(line.piece, textLine.xToCursor(x - Margin));
}

qreal PieceLayouts::CaretX(qsizetype position) const
{
    const VisualLine line = LineOfPosition(position);
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    return Margin + textLine.cursorToX(ToLayout(line.piece, position));
}
