// SPDX-License-Identifier: MIT
// How the text view answers the keyboard, the mouse, the context menu and input methods.
#include "TextView.h"

#include "LineBreaks.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// How often a drag outside the view scrolls it by a line.
constexpr int AutoScrollMs = 50;

// Looks the label up in Qt's translations, which give back the English text when none is loaded,
// and appends the platform's shortcut after a tab. QMenu shows that part in its shortcut column,
// but the action gets no shortcut of its own.
QString MenuText(const char *text, QKeySequence::StandardKey key)
{
    // Qt's own wording, so the menu reads as in every other text field and is translated alike.
    QString label = QCoreApplication::translate("QWidgetTextControl", text);
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    if (key != QKeySequence::UnknownKey && !shortcut.isEmpty())
        label += u'\t' + shortcut;
    return label;
}

} // namespace

// ---- Caret moves --------------------------------------------------------------------

qsizetype TextView::NextPosition(qsizetype position, QTextLayout::CursorMode mode) const
{
    // The end of the document is its own next position, so callers can step without checking for
    // it.
    if (position >= m_doc.Size())
        return m_doc.Size();
    const qsizetype line = m_doc.LineOf(position);
    // At the end of a line's text the step goes over the whole break to the next line, however
    // many characters the break has. A position inside the break goes there too.
    if (position >= m_doc.LineEnd(line))
        return line + 1 < m_doc.LineCount() ? m_doc.LineStart(line + 1) : m_doc.Size();
    // A line is laid out in pieces and each layout counts from its own start. With a piece
    // starting at 100, position 103 is asked about as 3, and an answer of 4 becomes 104.
    const qsizetype piece = m_doc.PieceOf(position);
    const qsizetype start = m_doc.PieceAt(piece).start;
    return start + Layout(piece)->nextCursorPosition(int(position - start), mode);
}

// Mirror of NextPosition: stops at 0, crosses a line break in one step, and otherwise asks the
// layout of the piece that holds the text before position.
qsizetype TextView::PreviousPosition(qsizetype position, QTextLayout::CursorMode mode) const
{
    if (position <= 0)
        return 0;
    const qsizetype line = m_doc.LineOf(position);
    // Position is above 0 here, so a position at a line's start means there is a line before it,
    // and line - 1 is valid.
    if (position <= m_doc.LineStart(line))
        return m_doc.LineEnd(line - 1);
    qsizetype piece = m_doc.PieceOf(position);
    if (m_doc.PieceAt(piece).start == position)
        --piece; // the first position of a piece is the end of the one before
    const qsizetype start = m_doc.PieceAt(piece).start;
    return start + Layout(piece)->previousCursorPosition(int(position - start), mode);
}

// Steps by visual lines, so a wrapped line counts once for each row. Positive goes down and
// negative up; the walk ends early when Next or Previous returns false at the edge of the text.
// The column comes from m_goalX, which HandleMoveKey sets before any vertical move.
qsizetype TextView::VerticalMove(qsizetype position, int lines) const
{
    VisualLine line = LineOfPosition(position);
    for (; lines > 0 && Next(line); --lines) {}
    for (; lines < 0 && Previous(line); ++lines) {}
    return PositionInLine(line, m_goalX);
}

// Gives the start of the wrapped row that holds position, not of the whole document line;
// textStart counts within the piece, so the piece's start is added.
qsizetype TextView::VisualLineStart(qsizetype position) const
{
    const VisualLine line = LineOfPosition(position);
    return m_doc.PieceAt(line.piece).start + Layout(line.piece)->lineAt(line.line).textStart();
}

// End of the wrapped row that holds position, as a document position. If a row covers offsets 0 to
// 10 of its piece and a space sits at 9, the result is offset 9; the last row of a piece keeps its
// full length.
qsizetype TextView::VisualLineEnd(qsizetype position) const
{
    const VisualLine line = LineOfPosition(position);
    const QTextLayout *layout = Layout(line.piece);
    const QTextLine textLine = layout->lineAt(line.line);
    qsizetype end = textLine.textStart() + textLine.textLength();
    // A wrapped line ends before the space it wrapped at; the end itself shows on the next line.
    if (line.line + 1 < layout->lineCount() && end > textLine.textStart() && layout->text().at(end - 1).isSpace())
        --end;
    return m_doc.PieceAt(line.piece).start + end;
}

// Finds the word around position within its piece. In "foo bar", offset 5 gives 4 to 7, while
// offset 3 is already a boundary and gives the space, 3 to 4. A word is not followed into a
// neighbouring piece.
void TextView::WordAt(qsizetype position, qsizetype &start, qsizetype &end) const
{
    const qsizetype piece = m_doc.PieceOf(position);
    const qsizetype pieceStart = m_doc.PieceAt(piece).start;
    const QString &text = Layout(piece)->text();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(int(position - pieceStart));
    qsizetype from = finder.position();
    // The end of the text is a boundary with nothing after it, so it steps back to take the last
    // word: offset 7 in "foo bar" gives 4 to 7. In empty text toPreviousBoundary returns -1, which
    // is raised to 0.
    if (!finder.isAtBoundary() || finder.position() == text.size())
        from = std::max<qsizetype>(0, finder.toPreviousBoundary());
    finder.setPosition(int(from));
    qsizetype to = finder.toNextBoundary();
    // No further boundary, as in empty text, leaves an end equal to the text's size.
    if (to < 0)
        to = text.size();
    start = pieceStart + from;
    end = pieceStart + to;
}

// Handles each caret key together with its selecting twin and returns whether the key was one of
// them. The target is worked out first, then MoveCursor goes there, keeping the anchor when
// selecting.
bool TextView::HandleMoveKey(QKeyEvent *event)
{
    struct Move
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
    };
    // Each row pairs a plain move with the one that extends the selection. MoveTarget knows only
    // the plain key; the select flag carries the difference.
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
    };
    for (const Move &m : moves) {
        const bool select = event->matches(m.select);
        if (!select && !event->matches(m.move))
            continue;
        // Below, -1 in m_goalX means no run is under way. A run that begins at x 300 keeps aiming
        // at 300 even after passing a short line; a horizontal move ends it, and the next vertical
        // move measures the caret again.
        const bool vertical = m.move == QKeySequence::MoveToNextLine || m.move == QKeySequence::MoveToPreviousLine
                              || m.move == QKeySequence::MoveToNextPage
                              || m.move == QKeySequence::MoveToPreviousPage;
        // A run of vertical moves aims at the column where it began.
        if (!vertical)
            m_goalX = -1;
        else if (m_goalX < 0)
            m_goalX = CaretX(m_cursor);
        // The goal column has to be settled before this call, since VerticalMove reads it.
        MoveCursor(MoveTarget(m.move, select), select);
        if (select)
            ShareSelection();
        return true;
    }
    return false;
}

// Returns where the caret should go without moving it, but the page moves do scroll the view. Word
// and line moves start from the caret even when there is a selection.
qsizetype TextView::MoveTarget(QKeySequence::StandardKey move, bool select)
{
    const qsizetype at = m_cursor;
    // A page keeps one line of overlap: 20 visible lines move by 19. The minimum of 1 makes the
    // key work in a very low view.
    const int page = std::max(1, VisibleLineCount() - 1);
    switch (move) {
    case QKeySequence::MoveToNextChar:
        // Without Shift, the arrow first ends a selection at its far side.
        if (!select && HasSelection())
            return SelectionEnd();
        return NextPosition(at, QTextLayout::SkipCharacters);
    case QKeySequence::MoveToPreviousChar:
        if (!select && HasSelection())
            return SelectionStart();
        return PreviousPosition(at, QTextLayout::SkipCharacters);
    case QKeySequence::MoveToNextWord:
        return NextPosition(at, QTextLayout::SkipWords);
    case QKeySequence::MoveToPreviousWord:
        return PreviousPosition(at, QTextLayout::SkipWords);
    case QKeySequence::MoveToNextLine:
        return VerticalMove(at, 1);
    case QKeySequence::MoveToPreviousLine:
        return VerticalMove(at, -1);
    case QKeySequence::MoveToStartOfLine:
        return VisualLineStart(at);
    case QKeySequence::MoveToEndOfLine:
        return VisualLineEnd(at);
    case QKeySequence::MoveToStartOfDocument:
        return 0;
    case QKeySequence::MoveToEndOfDocument:
        return m_doc.Size();
    case QKeySequence::MoveToNextPage:
        // View and caret advance by the same number of lines, which keeps the caret at about the
        // same height on screen where there is room.
        ScrollLines(page);
        return VerticalMove(at, page);
    case QKeySequence::MoveToPreviousPage:
        ScrollLines(-page);
        return VerticalMove(at, -page);
    default:
        return at;
    }
}

// Returns true when the key was an editing command, even if the command found nothing to do, so it
// is not then taken as typed text. Backspace counts with any modifiers; whether it takes a word
// depends on the platform's DeleteStartOfWord binding.
bool TextView::HandleEditKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (event->matches(QKeySequence::Copy))
        Copy();
    else if (event->matches(QKeySequence::Cut))
        Cut();
    else if (event->matches(QKeySequence::Paste))
        Paste();
    else if (event->matches(QKeySequence::Undo))
        Undo();
    else if (event->matches(QKeySequence::Redo))
        Redo();
    else if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))
        ReplaceSelection(QStringLiteral("\r\n"), EditKind::Other);
    else if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord))
        DeleteNextTo(false, event->matches(QKeySequence::DeleteStartOfWord));
    else if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord))
        DeleteNextTo(true, event->matches(QKeySequence::DeleteEndOfWord));
    else
        return false;
    return true;
}

// Backspace and Delete: the selection if there is one, else a character or a word beside
// the caret.
void TextView::DeleteNextTo(bool forwards, bool word)
{
    // A selection goes as a whole, whichever direction or unit was asked for.
    if (HasSelection()) {
        Delete();
        return;
    }
    const QTextLayout::CursorMode mode = word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    // At either end of the document, the neighbour is the caret itself and the range below has
    // length 0.
    qsizetype other = forwards ? NextPosition(m_cursor, mode) : PreviousPosition(m_cursor, mode);
    // Backspace takes a whole character only where it was typed as one (a surrogate pair, a
    // line break); after a combining mark it takes just the mark, as editors do.
    if (!forwards && !word && m_cursor > 0 && PlainText()[m_cursor - 1] != u'\n')
        other = m_cursor - (PlainText()[m_cursor - 1].isLowSurrogate() && m_cursor > 1 ? 2 : 1);
    // The neighbour may lie on either side, so the range is put in order. For Backspace at 5 after
    // a surrogate pair, other is 3 and two units from 3 are removed.
    const qsizetype start = std::min(m_cursor, other);
    Apply(start, std::max(m_cursor, other) - start, QString(), EditKind::Deleting);
}

bool TextView::event(QEvent *event)
{
    // Qt asks with this event before it tries shortcuts. Accepting it makes the key arrive as an
    // ordinary key press; nothing is edited yet, as keyPressEvent does that.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the editor uses are its own, not the window's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool typing = !text.isEmpty() && text.at(0).isPrint()
                            && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        static const QKeySequence::StandardKey own[] = {
            QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
            QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord, QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
            QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord, QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument, QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
        };
        // Any printable key without Ctrl or Meta counts too, so a single-letter shortcut of the
        // window can't swallow typing.
        if (typing || std::any_of(std::begin(own), std::end(own), [key](auto k) { return key->matches(k); })) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Commands are tried before text, so a key that is both runs the command.
void TextView::keyPressEvent(QKeyEvent *event)
{
    if (HandleMoveKey(event) || HandleEditKey(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    // With Ctrl or Meta held, text may still be present, but the key is meant as a command and
    // must not be inserted.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        ReplaceSelection(text, EditKind::Typing);
        event->accept();
        return;
    }
    // An ignored key goes on to the parent widget.
    event->ignore();
}

// ---- Mouse --------------------------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent *event)
{
    // Unfinished input is committed before the click is turned into a position, because the commit
    // can change the text and with it what lies under the pointer.
    if (!m_preedit.isEmpty())
        QGuiApplication::inputMethod()->commit();
    const QPoint point = event->position().toPoint();
    const qsizetype at = PositionAt(point);
    m_selectingWords = false;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Qt reports the third click as a plain press. It counts as a triple click only while the
    // timer from mouseDoubleClickEvent runs and the pointer has stayed near that spot.
    if (event->button() == Qt::LeftButton && m_tripleClick.isActive()
        && (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click takes the whole line with its break.
        m_tripleClick.stop();
        const qsizetype line = m_doc.LineOf(at);
        // The anchor is set first because the call below extends the selection from it. On the
        // last line, which has no break after it, the selection runs to the end of the document.
        m_anchor = m_doc.LineStart(line);
        SetCursorPosition(line + 1 < m_doc.LineCount() ? m_doc.LineStart(line + 1) : m_doc.Size(), true);
        ShareSelection();
    } else if (event->button() == Qt::LeftButton && !shift && InSelection(at)) {
        // A press inside the selection could begin a drag or be a simple click, so the selection
        // stays as it is until mouseMoveEvent or mouseReleaseEvent decides.
        m_dragPending = true;
        m_dragStart = point;
    } else if (event->button() == Qt::LeftButton) {
        SetCursorPosition(at, shift);
        m_dragPoint = point;
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        SetCursorPosition(at);
        if (!text.isEmpty())
            Apply(at, 0, UniformLineBreaks(text), EditKind::Other);
    }
    event->accept();
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragPending) {
        // Small jitters of the hand stay below this distance and leave the press a click.
        if ((event->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance())
            StartDrag();
        return;
    }
    m_dragPoint = event->position().toPoint();
    const qsizetype at = PositionAt(m_dragPoint);
    // After a double click the selection grows by words. With the first word at 10 to 15, a
    // pointer in a word at 3 to 7 selects 3 to 15, and one in a word at 18 to 22 selects 10 to 22.
    // Swapping the anchor keeps the first word selected in both directions.
    if (m_selectingWords) {
        qsizetype start = 0;
        qsizetype end = 0;
        WordAt(at, start, end);
        m_anchor = at < m_wordAnchorStart ? m_wordAnchorEnd : m_wordAnchorStart;
        MoveCursor(at < m_wordAnchorStart ? start : std::max(end, m_wordAnchorEnd), true);
    } else {
        MoveCursor(at, true);
    }
    // The middle of the width stands in for the pointer's x, so only leaving at the top or bottom
    // starts scrolling. The timer is needed because a pointer held still sends no more move
    // events.
    if (viewport()->rect().contains(QPoint(viewport()->width() / 2, m_dragPoint.y())))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(AutoScrollMs, this);
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    m_autoScroll.stop();
    if (m_dragPending) {
        // A click on the selection that did not become a drag just places the caret.
        m_dragPending = false;
        SetCursorPosition(PositionAt(event->position().toPoint()));
    }
    if (event->button() == Qt::LeftButton)
        ShareSelection();
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word's bounds are kept in members, as mouseMoveEvent needs them for as long as the
    // button is held.
    WordAt(PositionAt(event->position().toPoint()), m_wordAnchorStart, m_wordAnchorEnd);
    m_selectingWords = true;
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    m_tripleClickPoint = event->position().toPoint();
    // The anchor goes to the word's start before the caret is moved to its end, so that the caret
    // move selects the word.
    m_anchor = m_wordAnchorStart;
    SetCursorPosition(m_wordAnchorEnd, true);
    ShareSelection();
}

// One handler serves three timers, told apart by id: the caret's blink, the wait for a third
// click, and scrolling during a drag.
void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
    } else if (event->timerId() == m_tripleClick.timerId()) {
        // A basic timer repeats, so it is stopped at its first tick; after that a press is no
        // longer a third click.
        m_tripleClick.stop();
    } else if (event->timerId() == m_autoScroll.timerId()) {
        // This timer starts only when the pointer is above or below the viewport, so a y that
        // isn't negative means below.
        ScrollLines(m_dragPoint.y() < 0 ? -1 : 1);
        // The text has moved under a resting pointer, so its position is looked up again after the
        // scroll.
        MoveCursor(PositionAt(m_dragPoint), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Without focus the caret is hidden at once, whatever phase the blink was in; focusInEvent
    // starts it again.
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

// ---- Context menu -------------------------------------------------------------------

QMenu *TextView::CreateContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto add = [menu](const char *text, QKeySequence::StandardKey key, const char *name, bool enabled,
                            auto slot) {
        QAction *action = menu->addAction(MenuText(text, key), slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
    };
    // Read once while building; the entries don't follow later changes of selection or clipboard,
    // so each request needs a new menu.
    const bool selection = HasSelection();
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    add("&Undo", QKeySequence::Undo, "edit-undo", CanUndo(), [this] { Undo(); });
    add("&Redo", QKeySequence::Redo, "edit-redo", CanRedo(), [this] { Redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", selection, [this] { Cut(); });
    add("&Copy", QKeySequence::Copy, "edit-copy", selection, [this] { Copy(); });
    add("&Paste", QKeySequence::Paste, "edit-paste", clipboard && clipboard->hasText(), [this] { Paste(); });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", selection, [this] { Delete(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", m_doc.Size() > 0, [this] { SelectAll(); });
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = CreateContextMenu(this);
    // The menu stays open after this method returns, so it deletes itself on closing instead of
    // piling up under the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- Input methods ------------------------------------------------------------------

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Taken before the text changes. Dropping this piece's layout removes the old composition from
    // view, even if the caret ends up in another piece.
    const qsizetype oldPiece = m_doc.PieceOf(m_cursor);
    m_preedit.clear();
    m_layouts.erase(oldPiece);
    // A replacement length with no commit string is a plain deletion, so either one leads to an
    // edit.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        qsizetype start = SelectionStart();
        qsizetype length = SelectionEnd() - start;
        // A selection takes precedence over the range the input method names. That range is
        // relative to the caret: at 10, a start of -3 and a length of 3 replace 7 to 10. Both ends
        // are clamped to the document.
        if (length == 0) {
            start = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_doc.Size());
            length = std::clamp<qsizetype>(event->replacementLength(), 0, m_doc.Size() - start);
        }
        Apply(start, length, UniformLineBreaks(event->commitString()), EditKind::Typing);
    }
    m_preedit = event->preeditString();
    m_preeditAttributes = event->attributes();
    // The caret may have moved with the edit, so its piece is looked up again; a layout kept from
    // before would lack the new composition.
    m_layouts.erase(m_doc.PieceOf(m_cursor));
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype piece = m_doc.PieceOf(m_cursor);
    const TextDocument::Piece range = m_doc.PieceAt(piece);
    // Surrounding text is given as the caret's piece alone, so positions must count from its
    // start. In a piece from 100 to 200, a caret at 120 becomes 20 and an anchor at 40 is clamped
    // to 0.
    const auto inPiece = [&range](qsizetype position) {
        return int(std::clamp(position, range.start, range.end) - range.start);
    };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle: {
        QRect caret = CharacterRect(m_cursor);
        caret.setWidth(1);
        // The rectangle is shifted by the viewport's offset, since input methods expect
        // coordinates of the widget itself.
        return caret.translated(viewport()->pos());
    }
    case Qt::ImSurroundingText:
        return PlainText().mid(range.start, range.end - range.start);
    case Qt::ImCursorPosition:
        return inPiece(m_cursor);
    case Qt::ImAnchorPosition:
        return inPiece(m_anchor);
    case Qt::ImAbsolutePosition:
        // Unlike the positions above, this one counts from the start of the document.
        return m_cursor;
    case Qt::ImCurrentSelection:
        return SelectedText();
    case Qt::ImTextBeforeCursor:
        return PlainText().mid(range.start, m_cursor - range.start);
    case Qt::ImTextAfterCursor:
        return PlainText().mid(m_cursor, range.end - m_cursor);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
