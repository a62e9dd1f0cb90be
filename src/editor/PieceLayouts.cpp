// SPDX-License-Identifier: MIT
#include "PieceLayouts.h"

#include <QFontMetricsF>
#include <QTextOption>

namespace {

// More laid-out pieces than this and the cache starts again; a screen needs a few dozen.
constexpr size_t KeptLayouts = 2000;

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

void PieceLayouts::SetPreedit(qsizetype position, const QString &text)
{
    m_preeditAt = position;
    m_preedit = text;
}

QTextLayout *PieceLayouts::Layout(qsizetype piece) const
{
    auto found = m_layouts.find(piece);
    if (found != m_layouts.end())
        return found->second.get();
    if (m_layouts.size() >= KeptLayouts)
        m_layouts.clear();

    const TextDocument::Piece range = m_doc.PieceAt(piece);
    auto layout = std::make_unique<QTextLayout>(
        m_doc.Text().mid(range.start, range.end - range.start), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(80);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (!m_preedit.isEmpty() && m_doc.PieceOf(m_preeditAt) == piece)
        layout->setPreeditArea(int(m_preeditAt - range.start), m_preedit);
    // The first line keeps the margin above it, as a plain-text edit does.
    qreal y = piece == 0 ? Margin : 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    ++m_made;
    return m_layouts.emplace(piece, std::move(layout)).first->second.get();
}

void PieceLayouts::KeepUntouched(const TextDocument::Change &change)
{
    const qsizetype shift = change.newEndPiece - change.oldEndPiece;
    std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> kept;
    for (auto &[piece, layout] : m_layouts) {
        if (piece < change.firstPiece)
            kept.emplace(piece, std::move(layout));
        else if (piece >= change.oldEndPiece)
            kept.emplace(piece + shift, std::move(layout));
    }
    m_layouts = std::move(kept);
}

int PieceLayouts::LineCount(qsizetype piece) const
{
    return std::max(1, Layout(piece)->lineCount());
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

VisualLine PieceLayouts::LineOfPosition(qsizetype position) const
{
    const qsizetype piece = m_doc.PieceOf(position);
    QTextLayout *layout = Layout(piece);
    const int offset = int(position - m_doc.PieceAt(piece).start);
    const QTextLine line = layout->lineForTextPosition(offset);
    return {piece, line.isValid() ? line.lineNumber() : LineCount(piece) - 1};
}

qsizetype PieceLayouts::PositionInLine(VisualLine line, qreal x) const
{
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    const qsizetype start = m_doc.PieceAt(line.piece).start;
    if (!textLine.isValid())
        return start;
    return start + textLine.xToCursor(x - Margin);
}

qreal PieceLayouts::CaretX(qsizetype position) const
{
    const VisualLine line = LineOfPosition(position);
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    return Margin + textLine.cursorToX(int(position - m_doc.PieceAt(line.piece).start));
}
