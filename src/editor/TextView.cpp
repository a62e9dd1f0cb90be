// SPDX-License-Identifier: MIT
#include "TextView.h"

#include "LineBreaks.h"
#include "TextViewAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextOption>
#include <algorithm>

namespace {

// Room between the text and the frame, as a plain-text edit leaves it.
constexpr qreal Margin = 4;
// More laid-out pieces than this and the cache starts again; a screen needs a few dozen.
constexpr size_t KeptLayouts = 2000;
// Texts up to this many characters are laid out whole to count their rows (a few ms).
constexpr qsizetype RowCountingLimit = 64 * 1024;

} // namespace

TextView::TextView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(1);
    InstallTextViewAccessibility();
}

TextView::~TextView() = default;

void TextView::SetPlainText(const QString &text)
{
    m_doc.SetText(text);
    m_undo.clear();
    m_undoDone = 0;
    m_lastEdit = EditKind::Other;
    m_cursor = m_anchor = 0;
    m_goalX = -1;
    ForgetLayouts();
    m_top = {};
    UpdateScrollRange();
    SetTop({});
    RestartBlink();
    if (QAccessible::isActive()) {
        QAccessibleEvent reset(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&reset);
    }
    Q_EMIT textChanged();
    Q_EMIT cursorPositionChanged();
}

// ---- Layout -------------------------------------------------------------------------

qreal TextView::TextWidth() const
{
    return std::max<qreal>(1, viewport()->width() - 2 * Margin);
}

void TextView::ForgetLayouts()
{
    m_layouts.clear();
    m_rowCounts.clear();
}

QTextLayout *TextView::Layout(qsizetype piece) const
{
    auto found = m_layouts.find(piece);
    if (found != m_layouts.end())
        return found->second.get();
    if (m_layouts.size() >= KeptLayouts)
        m_layouts.clear();

    const TextDocument::Piece range = m_doc.PieceAt(piece);
    auto layout = std::make_unique<QTextLayout>(PlainText().mid(range.start, range.end - range.start), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(80);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (!m_preedit.isEmpty() && m_doc.PieceOf(m_cursor) == piece)
        layout->setPreeditArea(int(m_cursor - range.start), m_preedit);
    // The first line keeps the margin above it, as a plain-text edit does.
    qreal y = piece == 0 ? Margin : 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(TextWidth());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return m_layouts.emplace(piece, std::move(layout)).first->second.get();
}

int TextView::LineCountOf(qsizetype piece) const
{
    return std::max(1, Layout(piece)->lineCount());
}

qreal TextView::LineTop(qsizetype piece, int line) const
{
    return line == 0 ? 0 : Layout(piece)->lineAt(line).y();
}

qreal TextView::LineBottom(qsizetype piece, int line) const
{
    const QTextLine textLine = Layout(piece)->lineAt(line);
    return textLine.isValid() ? textLine.y() + textLine.height() : QFontMetricsF(font()).height();
}

qreal TextView::PieceHeight(qsizetype piece) const
{
    return LineBottom(piece, LineCountOf(piece) - 1);
}

bool TextView::Next(VisualLine &line) const
{
    if (line.line + 1 < LineCountOf(line.piece)) {
        ++line.line;
        return true;
    }
    if (line.piece + 1 >= m_doc.PieceCount())
        return false;
    line = {line.piece + 1, 0};
    return true;
}

bool TextView::Previous(VisualLine &line) const
{
    if (line.line > 0) {
        --line.line;
        return true;
    }
    if (line.piece == 0)
        return false;
    line.piece -= 1;
    line.line = LineCountOf(line.piece) - 1;
    return true;
}

TextView::VisualLine TextView::LineOfPosition(qsizetype position) const
{
    const qsizetype piece = m_doc.PieceOf(position);
    QTextLayout *layout = Layout(piece);
    const int offset = int(position - m_doc.PieceAt(piece).start);
    const QTextLine line = layout->lineForTextPosition(offset);
    return {piece, line.isValid() ? line.lineNumber() : LineCountOf(piece) - 1};
}

qsizetype TextView::PositionInLine(VisualLine line, qreal x) const
{
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    const qsizetype start = m_doc.PieceAt(line.piece).start;
    if (!textLine.isValid())
        return start;
    return start + textLine.xToCursor(x - Margin);
}

qreal TextView::CaretX(qsizetype position) const
{
    const VisualLine line = LineOfPosition(position);
    const QTextLine textLine = Layout(line.piece)->lineAt(line.line);
    return Margin + textLine.cursorToX(int(position - m_doc.PieceAt(line.piece).start));
}

// ---- Scrolling ----------------------------------------------------------------------

void TextView::UpdateScrollRange()
{
    // A short text is laid out whole, so its scroll bar counts rows on screen, wrapped ones
    // included; a long one's counts pieces (lines, or parts of very long ones), because
    // counting its rows would mean laying out all of it.
    if (m_doc.Size() > RowCountingLimit) {
        m_rowCounts.clear();
    } else if (qsizetype(m_rowCounts.size()) != m_doc.PieceCount()) {
        m_rowCounts.clear();
        for (qsizetype piece = 0; piece < m_doc.PieceCount(); ++piece)
            m_rowCounts.push_back(LineCountOf(piece));
    }
    m_rowStarts.clear();
    if (!m_rowCounts.empty()) {
        m_rowStarts.reserve(m_rowCounts.size() + 1);
        m_rowStarts.push_back(0);
        for (const int rows : m_rowCounts)
            m_rowStarts.push_back(m_rowStarts.back() + rows);
    }

    // The last top line is the one from which the end of the text fills the view.
    VisualLine top{m_doc.PieceCount() - 1, 0};
    top.line = LineCountOf(top.piece) - 1;
    const qreal height = viewport()->height();
    qreal filled = LineBottom(top.piece, top.line) - LineTop(top.piece, top.line);
    int lastPageRows = 1;
    for (VisualLine above = top; Previous(above);) {
        const qreal lineHeight = LineBottom(above.piece, above.line) - LineTop(above.piece, above.line);
        if (filled + lineHeight > height)
            break;
        filled += lineHeight;
        top = above;
        ++lastPageRows;
    }
    m_maxTop = top;
    m_settingScrollBar = true;
    verticalScrollBar()->setRange(0, ScrollValue(m_maxTop));
    // The handle shows the share of the text that fills the last page.
    const qsizetype lastPagePieces = m_doc.PieceCount() - m_maxTop.piece;
    verticalScrollBar()->setPageStep(m_rowStarts.empty() ? int(std::clamp<qsizetype>(lastPagePieces, 1, INT_MAX))
                                                         : lastPageRows);
    m_settingScrollBar = false;
    if (m_maxTop < m_top)
        SetTop(m_maxTop);
}

int TextView::VisibleLineCount() const
{
    return int(viewport()->height() / std::max<qreal>(1, QFontMetricsF(font()).lineSpacing()));
}

int TextView::ScrollValue(VisualLine line) const
{
    const qsizetype value = m_rowStarts.empty() ? line.piece : m_rowStarts[size_t(line.piece)] + line.line;
    return int(std::min<qsizetype>(value, INT_MAX));
}

TextView::VisualLine TextView::LineAtScrollValue(int value) const
{
    if (m_rowStarts.empty())
        return {value, 0};
    const auto after = std::upper_bound(m_rowStarts.begin(), m_rowStarts.end() - 1, qsizetype(value));
    const qsizetype piece = after - m_rowStarts.begin() - 1;
    return {piece, int(value - m_rowStarts[size_t(piece)])};
}

void TextView::SetTop(VisualLine top)
{
    m_top = std::min(top, m_maxTop);
    m_settingScrollBar = true;
    verticalScrollBar()->setValue(ScrollValue(m_top));
    m_settingScrollBar = false;
    viewport()->update();
}

void TextView::scrollContentsBy(int, int)
{
    if (!m_settingScrollBar)
        SetTop(LineAtScrollValue(verticalScrollBar()->value()));
}

void TextView::ScrollLines(int lines)
{
    VisualLine top = m_top;
    for (; lines > 0 && Next(top); --lines) {}
    for (; lines < 0 && Previous(top); ++lines) {}
    SetTop(top);
}

void TextView::EnsureCursorVisible()
{
    const VisualLine caret = LineOfPosition(m_cursor);
    if (caret < m_top) {
        SetTop(caret);
        return;
    }
    // Walk up from the caret's line for a view's height: if the top is not reached, the
    // caret is below the view and the line reached becomes the top.
    const qreal height = viewport()->height();
    qreal filled = LineBottom(caret.piece, caret.line) - LineTop(caret.piece, caret.line);
    VisualLine top = caret;
    for (VisualLine above = caret; top != m_top && Previous(above);) {
        const qreal lineHeight = LineBottom(above.piece, above.line) - LineTop(above.piece, above.line);
        if (filled + lineHeight > height)
            break;
        filled += lineHeight;
        top = above;
    }
    if (m_top < top)
        SetTop(top);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    ForgetLayouts();
    // Keep the line that was at the top there, as far as the new width allows.
    const qsizetype topPiece = m_top.piece;
    m_top = {topPiece, 0};
    UpdateScrollRange();
    SetTop({topPiece, 0});
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ForgetLayouts();
        UpdateScrollRange();
    }
    viewport()->update();
}

void TextView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        Zoom(event->angleDelta().y() / 120);
        event->accept();
        return;
    }
    const int steps = event->angleDelta().y() / 120 * QApplication::wheelScrollLines();
    if (steps == 0 && event->pixelDelta().y() == 0) {
        event->ignore();
        return;
    }
    ScrollLines(steps != 0 ? -steps : -event->pixelDelta().y() / std::max(1, fontMetrics().lineSpacing()));
    event->accept();
}

// Ctrl and the wheel make the text larger or smaller, a pixel or a point per step.
void TextView::Zoom(int steps)
{
    if (steps == 0)
        return;
    QFont zoomed = font();
    if (zoomed.pixelSize() > 0)
        zoomed.setPixelSize(std::max(1, zoomed.pixelSize() + steps));
    else
        zoomed.setPointSizeF(std::max<qreal>(1, zoomed.pointSizeF() + steps));
    setFont(zoomed);
}

// ---- Painting -----------------------------------------------------------------------

void TextView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const qsizetype selectionStart = SelectionStart();
    const qsizetype selectionEnd = SelectionEnd();
    const qsizetype caretPiece = m_doc.PieceOf(m_cursor);

    QTextCharFormat selected;
    selected.setBackground(colours.brush(QPalette::Highlight));
    selected.setForeground(colours.brush(QPalette::HighlightedText));

    qreal y = -LineTop(m_top.piece, m_top.line);
    const qreal height = viewport()->height();
    for (qsizetype piece = m_top.piece; piece < m_doc.PieceCount() && y < height; ++piece) {
        QTextLayout *layout = Layout(piece);
        const TextDocument::Piece range = m_doc.PieceAt(piece);
        QList<QTextLayout::FormatRange> formats;
        const qsizetype from = std::max(selectionStart, range.start);
        const qsizetype to = std::min(selectionEnd, range.end);
        // A selected line break shows as selected room at the end of its line.
        const bool breakSelected = selectionStart <= range.end && selectionEnd > range.end
                                   && range.end == m_doc.LineEnd(range.line);
        if (from < to || breakSelected)
            formats.append({int(from - range.start), int(std::max<qsizetype>(0, to - from)), selected});
        if (piece == caretPiece && !m_preedit.isEmpty()) {
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            formats.append({int(m_cursor - range.start), int(m_preedit.size()), underline});
            for (const QInputMethodEvent::Attribute &a : m_preeditAttributes)
                if (a.type == QInputMethodEvent::TextFormat && a.length > 0)
                    formats.append({int(m_cursor - range.start) + a.start, a.length,
                                    qvariant_cast<QTextFormat>(a.value).toCharFormat()});
        }
        const QPointF origin(Margin, y);
        layout->draw(&painter, origin, formats);
        if (breakSelected) {
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            const QRectF room(Margin + last.naturalTextWidth(), y + last.y(), fontMetrics().averageCharWidth(),
                              last.height());
            painter.fillRect(room, colours.brush(QPalette::Highlight));
        }
        if (piece == caretPiece && m_caretShown && hasFocus()) {
            int offset = int(m_cursor - range.start);
            if (!m_preedit.isEmpty())
                offset += m_preedit.size();
            layout->drawCursor(&painter, origin, offset, 1);
        }
        if (m_dropCaret >= 0 && m_doc.PieceOf(m_dropCaret) == piece)
            layout->drawCursor(&painter, origin, int(m_dropCaret - range.start), 1);
        y += PieceHeight(piece);
    }
}

QRect TextView::CharacterRect(qsizetype position) const
{
    const VisualLine line = LineOfPosition(position);
    qreal y = -LineTop(m_top.piece, m_top.line);
    if (line < m_top)
        return {};
    for (qsizetype piece = m_top.piece; piece < line.piece; ++piece) {
        y += PieceHeight(piece);
        if (y > viewport()->height())
            return {};
    }
    QTextLayout *layout = Layout(line.piece);
    const QTextLine textLine = layout->lineAt(line.line);
    const int offset = int(position - m_doc.PieceAt(line.piece).start);
    const qreal x = textLine.cursorToX(offset);
    const qreal next = offset < layout->text().size() ? textLine.cursorToX(offset + 1) : x + 1;
    return QRectF(Margin + std::min(x, next), y + textLine.y(), std::max<qreal>(1, std::abs(next - x)),
                  textLine.height()).toAlignedRect();
}

qsizetype TextView::PositionAt(QPoint point) const
{
    qreal pieceTop = -LineTop(m_top.piece, m_top.line);
    VisualLine line = m_top;
    // Down from the top line to the one whose bottom is below the point, or the last.
    for (VisualLine next = line; pieceTop + LineBottom(line.piece, line.line) <= point.y() && Next(next);) {
        if (next.piece != line.piece)
            pieceTop += PieceHeight(line.piece);
        line = next;
    }
    return PositionInLine(line, point.x());
}

// ---- Editing ------------------------------------------------------------------------

QString TextView::SelectedText() const
{
    return PlainText().mid(SelectionStart(), SelectionEnd() - SelectionStart());
}

void TextView::ReplaceRange(qsizetype position, qsizetype length, const QString &text)
{
    Apply(position, length, UniformLineBreaks(text), EditKind::Other);
}

void TextView::Apply(qsizetype position, qsizetype length, const QString &text, EditKind kind)
{
    if (length == 0 && text.isEmpty())
        return;
    const qsizetype cursorBefore = m_cursor;
    const qsizetype anchorBefore = m_anchor;
    const QString removed = ReplaceText(position, length, text);

    // A new edit ends what could be redone; a run of typing, or of deleting, undoes as one.
    m_undo.resize(m_undoDone);
    Edit *run = kind != EditKind::Other && kind == m_lastEdit && !m_undo.empty() ? &m_undo.back() : nullptr;
    if (run && kind == EditKind::Typing && length == 0 && run->position + run->inserted.size() == position) {
        run->inserted += text;
    } else if (run && kind == EditKind::Deleting && text.isEmpty() && run->inserted.isEmpty()
               && position + length == run->position) {
        run->removed.prepend(removed);
        run->position = position;
    } else if (run && kind == EditKind::Deleting && text.isEmpty() && run->inserted.isEmpty()
               && position == run->position) {
        run->removed.append(removed);
    } else {
        m_undo.push_back({position, removed, text, cursorBefore, anchorBefore});
    }
    m_undoDone = m_undo.size();
    m_lastEdit = kind;
    PlaceCaretAfterEdit(position + text.size(), position + text.size());
}

void TextView::ReplaceSelection(const QString &text, EditKind kind)
{
    Apply(SelectionStart(), SelectionEnd() - SelectionStart(), text, kind);
}

void TextView::PlaceCaretAfterEdit(qsizetype cursor, qsizetype anchor)
{
    m_cursor = cursor;
    m_anchor = anchor;
    m_goalX = -1;
    EnsureCursorVisible();
    RestartBlink();
    Q_EMIT cursorPositionChanged();
}

// Changes the text and what is laid out of it; returns what was removed.
QString TextView::ReplaceText(qsizetype position, qsizetype length, const QString &text)
{
    TextDocument::Change change = m_doc.Replace(position, length, text);
    // Pieces the edit did not touch keep their layouts and row counts, renumbered: a key
    // typed costs the layout of its own line, whatever the size of the text.
    const qsizetype shift = change.newEndPiece - change.oldEndPiece;
    std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> kept;
    for (auto &[piece, layout] : m_layouts) {
        if (piece < change.firstPiece)
            kept.emplace(piece, std::move(layout));
        else if (piece >= change.oldEndPiece)
            kept.emplace(piece + shift, std::move(layout));
    }
    m_layouts = std::move(kept);
    if (!m_rowCounts.empty()) {
        const auto at = m_rowCounts.erase(m_rowCounts.begin() + change.firstPiece,
                                          m_rowCounts.begin() + change.oldEndPiece);
        m_rowCounts.insert(at, size_t(change.newEndPiece - change.firstPiece), 0);
        for (qsizetype piece = change.firstPiece; piece < change.newEndPiece; ++piece)
            m_rowCounts[size_t(piece)] = LineCountOf(piece);
    }
    UpdateScrollRange();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent update(this, int(position), change.removed, text);
        QAccessible::updateAccessibility(&update);
    }
    Q_EMIT textChanged();
    return std::move(change.removed);
}

void TextView::Undo()
{
    if (!CanUndo())
        return;
    const Edit &edit = m_undo[--m_undoDone];
    ReplaceText(edit.position, edit.inserted.size(), edit.removed);
    m_lastEdit = EditKind::Other;
    PlaceCaretAfterEdit(edit.cursorBefore, edit.anchorBefore);
}

void TextView::Redo()
{
    if (!CanRedo())
        return;
    const Edit &edit = m_undo[m_undoDone++];
    ReplaceText(edit.position, edit.removed.size(), edit.inserted);
    m_lastEdit = EditKind::Other;
    PlaceCaretAfterEdit(edit.position + edit.inserted.size(), edit.position + edit.inserted.size());
}

void TextView::MoveCursor(qsizetype position, bool keepAnchor)
{
    position = std::clamp<qsizetype>(position, 0, m_doc.Size());
    const bool moved = position != m_cursor || (!keepAnchor && m_anchor != position);
    m_cursor = position;
    if (!keepAnchor)
        m_anchor = position;
    m_lastEdit = EditKind::Other;
    EnsureCursorVisible();
    RestartBlink();
    viewport()->update();
    if (moved) {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this, int(std::min<qsizetype>(m_cursor, INT_MAX)));
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT cursorPositionChanged();
    }
}

void TextView::SetCursorPosition(qsizetype position, bool keepAnchor)
{
    m_goalX = -1;
    MoveCursor(position, keepAnchor);
}

void TextView::SelectAll()
{
    m_anchor = 0;
    SetCursorPosition(m_doc.Size(), true);
    ShareSelection();
}

void TextView::Copy() const
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void TextView::Cut()
{
    if (!HasSelection())
        return;
    Copy();
    Delete();
}

void TextView::Delete()
{
    ReplaceSelection(QString(), EditKind::Other);
}

void TextView::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    ReplaceSelection(UniformLineBreaks(text), EditKind::Other);
}

// Offers the selection to the X11 primary selection, from which a middle click pastes.
void TextView::ShareSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && HasSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TextView::RestartBlink()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0 && hasFocus())
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}
