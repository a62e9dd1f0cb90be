// SPDX-License-Identifier: MIT
// Drawing the pieces on screen, and finding where a position is drawn and which position a
// point shows.
#include "TextView.h"

#include <QPainter>
#include <algorithm>

namespace {

// The colour other matches of a search are marked in, light enough for text on it to read
// as it does on the page, and apart from the selection's.
const QColor MarkedBackground(0xFF, 0xE0, 0x70);

} // namespace

void TextView::SetMarkedRanges(MarkedRanges find)
{
    m_markedRanges = std::move(find);
    viewport()->update();
}

void TextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const qsizetype selectionStart = SelectionStart();
    const qsizetype selectionEnd = SelectionEnd();
    const qsizetype caretPiece = m_layouts.PieceOf(m_selection.cursor);

    QTextCharFormat selected;
    selected.setBackground(colours.brush(QPalette::Highlight));
    selected.setForeground(colours.brush(QPalette::HighlightedText));

    const qsizetype topPiece = m_scroll.Top().piece;
    const qreal top = -m_scroll.ViewOffset();
    const qreal height = viewport()->height();
    std::vector<std::pair<qsizetype, qsizetype>> marked;
    if (m_markedRanges) {
        qsizetype last = topPiece;
        for (qreal y = top + m_layouts.PieceHeight(last);
             y < height && last + 1 < m_doc.PieceCount();)
            y += m_layouts.PieceHeight(++last);
        m_markedRanges(m_layouts.PieceAt(topPiece).start, m_layouts.PieceAt(last).end, marked);
    }
    QTextCharFormat markedFormat;
    markedFormat.setBackground(MarkedBackground);

    // Only the rows in the part to paint are drawn: a piece of a long line has dozens of rows
    // out of sight, and the caret's blinking repaints a sliver.
    const QRectF toPaint = event->rect();
    qreal y = top;
    for (qsizetype piece = topPiece; piece < m_doc.PieceCount() && y < height; ++piece) {
        QTextLayout *layout = m_layouts.Layout(piece);
        const TextDocument::Piece range = m_layouts.PieceAt(piece);
        QList<QTextLayout::FormatRange> formats;
        for (const auto &[markStart, markEnd] : marked) {
            const qsizetype from = std::max(markStart, range.start);
            const qsizetype to = std::min(markEnd, range.end);
            if (from < to)
                formats.append({int(from - range.start), int(to - from), markedFormat});
        }
        const qsizetype from = std::max(selectionStart, range.start);
        const qsizetype to = std::min(selectionEnd, range.end);
        // A selected line break shows as selected room at the end of its line.
        const bool breakSelected = selectionStart <= range.end && selectionEnd > range.end
                                   && range.end == m_doc.LineEnd(range.line);
        if (from < to || breakSelected)
            formats.append(
                {int(from - range.start), int(std::max<qsizetype>(0, to - from)), selected});
        if (piece == caretPiece && !m_preedit.isEmpty()) {
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            formats.append(
                {int(m_selection.cursor - range.start), int(m_preedit.size()), underline});
            for (const QInputMethodEvent::Attribute &a : m_preeditAttributes)
                if (a.type == QInputMethodEvent::TextFormat && a.length > 0)
                    formats.append({int(m_selection.cursor - range.start) + a.start, a.length,
                                    qvariant_cast<QTextFormat>(a.value).toCharFormat()});
        }
        const QPointF origin(PieceLayouts::Margin, y);
        const qreal pieceHeight = m_layouts.PieceHeight(piece);
        // The row past the piece's own is the next piece's first, drawn there.
        painter.save();
        if (layout->lineCount() > m_layouts.LineCount(piece))
            painter.setClipRect(QRectF(0, y, viewport()->width(), pieceHeight), Qt::IntersectClip);
        // (An empty clip would draw every row.)
        const QRectF rows = toPaint & QRectF(0, y, viewport()->width(), pieceHeight);
        if (!rows.isEmpty())
            layout->draw(&painter, origin, formats, rows);
        if (breakSelected) {
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            const QRectF room(PieceLayouts::Margin + last.naturalTextWidth(), y + last.y(),
                              fontMetrics().averageCharWidth(), last.height());
            painter.fillRect(room, colours.brush(QPalette::Highlight));
        }
        if (piece == caretPiece && m_caretShown && hasFocus()) {
            int offset = int(m_selection.cursor - range.start);
            if (!m_preedit.isEmpty())
                offset += m_preedit.size();
            layout->drawCursor(&painter, origin, offset, 1);
        }
        if (m_dropCaret >= 0 && m_layouts.PieceOf(m_dropCaret) == piece)
            layout->drawCursor(&painter, origin, int(m_dropCaret - range.start), 1);
        painter.restore();
        y += pieceHeight;
    }
}

QRect TextView::CharacterRect(qsizetype position) const
{
    if (position < 0 || position > m_doc.Size())
        return {};
    const VisualLine line = m_layouts.LineOfPosition(position);
    qreal y = -m_scroll.ViewOffset();
    if (line < m_scroll.Top())
        return {};
    for (qsizetype piece = m_scroll.Top().piece; piece < line.piece; ++piece) {
        y += m_layouts.PieceHeight(piece);
        if (y > viewport()->height())
            return {};
    }
    QTextLayout *layout = m_layouts.Layout(line.piece);
    const QTextLine textLine = layout->lineAt(line.line);
    const int offset = int(position - m_layouts.PieceAt(line.piece).start);
    const qreal x = textLine.cursorToX(offset);
    const qreal next = offset < layout->text().size() ? textLine.cursorToX(offset + 1) : x + 1;
    return QRectF(PieceLayouts::Margin + std::min(x, next), y + textLine.y(),
                  std::max<qreal>(1, std::abs(next - x)), textLine.height())
        .toAlignedRect();
}

std::pair<qsizetype, qsizetype> TextView::PositionsOnScreen() const
{
    const QRect area = viewport()->rect();
    return {m_caret.VisualLineStart(PositionAt(area.topLeft())),
            m_caret.VisualLineEnd(PositionAt(area.bottomRight()))};
}

qsizetype TextView::PositionAt(QPoint point) const
{
    // As the plain-text edit finds it, so that clicks and drags land where they land there.
    // From the top piece, whole pieces are passed going down while the point is below them,
    // and going up while it is above them; going up, it steps by the height of the piece it
    // leaves, not of the one it enters.
    const qreal y = point.y() + m_scroll.ViewOffset();
    qsizetype piece = m_scroll.Top().piece;
    qreal origin = 0;
    while (piece + 1 < m_doc.PieceCount() && origin + m_layouts.PieceHeight(piece) <= y)
        origin += m_layouts.PieceHeight(piece++);
    while (piece > 0 && origin > y)
        origin -= m_layouts.PieceHeight(piece--);
    // In the piece: the row the point is on, by the top and bottom of the rows' text. Above
    // every row is the piece's start; past a row's text, its end.
    const QTextLayout *layout = m_layouts.Layout(piece);
    const int rows = m_layouts.LineCount(piece);
    int offset = 0;
    for (int row = 0; row < rows; ++row) {
        const QTextLine line = layout->lineAt(row);
        const QRectF text = line.naturalTextRect();
        if (text.top() > y - origin) {
            offset = std::min(offset, line.textStart());
        } else if (text.bottom() <= y - origin) {
            offset = std::max(offset, line.textStart() + line.textLength());
        } else {
            return m_layouts.PositionInLine({piece, row}, point.x());
        }
    }
    return m_layouts.FromLayout(piece, offset);
}
