// SPDX-License-Identifier: MIT
#include "PlainTextOracle.h"

#include "PieceLayouts.h"
#include "TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

namespace {

// Drives a plain-text edit beside the view so that the two can be compared step by step, evening
// out the places where they go apart. Positions pass between two counts: a break is two units in
// the view's text and one in the plain-text edit's. Some functions only answer whether the two
// have parted, others move the plain-text edit's caret, rows or text; the view is only read.
// BeforeAPageUp and ThirdClickWatch::DoubleClicked record a state that PageUpStuck and
// ThirdClickWatch::Press later measure against, so they must be called first.
const QString CrLf = QStringLiteral("\r\n");

// The row of its paragraph the plain-text edit's caret is on, counted through the text.
int RowOfCaret(const QPlainTextEdit &edit)
{
    const QTextCursor cursor = edit.textCursor();
    const QTextBlock block = cursor.block();
    const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
    // firstLineNumber counts the rows of the paragraphs before this one. A paragraph not laid out
    // yet has no line to find, and its first row is taken.
    return block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
}

// Puts the plain-text edit's caret after an edit made at oracle position from.
void CaretAfterEdit(QPlainTextEdit &edit, int from, const QString &inserted)
{
    QTextCursor cursor = edit.textCursor();
    // Measured in the plain-text edit's count: "a\r\nb" moves the caret 3 on from the start of the
    // edit, not 4. Any selection is dropped.
    cursor.setPosition(from + int(OracleLength(inserted)));
    // textCursor gives a copy, so the move takes effect only when it is set back.
    edit.setTextCursor(cursor);
}

} // namespace

QPlainTextEdit *PlainTextEditLikeTheView(QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    return edit;
}

void LoadCrLfText(QPlainTextEdit &edit, const QString &text)
{
    // replace works in place, so it is given a copy and the caller's text stays as it was.
    edit.setPlainText(QString(text).replace(CrLf, QStringLiteral("\n")));
}

QString WithCrLfBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only a CR right before an LF is skipped. In "\r\r\n" the first CR makes a break of its
        // own and the LF makes the second, so the result holds two. Text that is uniform already
        // comes out unchanged.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows makes the break
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            out += CrLf;
        else
            out += c;
    }
    return out;
}

QString TextWithCrLfBreaks(const QPlainTextEdit &edit)
{
    // Its breaks as they are, one character each.
    return WithCrLfBreaks(edit.document()->toRawText());
}

qsizetype OracleLength(const QString &text)
{
    const QString crlf = WithCrLfBreaks(text);
    // One unit is taken off for each break: "a\nb\r\n" becomes six units with two breaks, which
    // gives 4.
    return crlf.size() - crlf.count(CrLf);
}

qsizetype ViewPosition(const QString &viewText, qsizetype oracle)
{
    qsizetype at = 0;
    // Each turn steps over one character of the plain-text edit. In "a\r\nb" position 2 goes 0, 1,
    // 3 and gives 3. A position past the end gives the end of the text.
    for (qsizetype units = 0; units < oracle && at < viewText.size(); ++units)
        at +=
            viewText[at] == u'\r' && at + 1 < viewText.size() && viewText[at + 1] == u'\n' ? 2 : 1;
    return at;
}

qsizetype KeptPosition(const QString &viewText, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, viewText.size());
    // Both neighbours are read only strictly inside the text, so neither index can run out. One
    // step back is enough, as it lands before a CR or a high surrogate: in "a\r\nb" position 2
    // becomes 1.
    if (position > 0 && position < viewText.size()
        && ((viewText[position] == u'\n' && viewText[position - 1] == u'\r')
            || (viewText[position].isLowSurrogate() && viewText[position - 1].isHighSurrogate())))
        --position;
    return position;
}

qsizetype OraclePosition(const QString &viewText, qsizetype position)
{
    position = KeptPosition(viewText, position);
    // Each LF before the position stands for a break counted twice: in "a\r\nb" position 3 gives
    // 2. Without KeptPosition, position 2 would give 2 as well, and the places before the LF and
    // after it would be confused.
    return position - QStringView(viewText).first(position).count(u'\n');
}

int OracleOffset(const TextView &view, qsizetype position)
{
    return int(OraclePosition(view.PlainText(), position));
}

bool CommitOverTheSelection(QPlainTextEdit &edit, bool selected, const QString &commit,
                            qsizetype rangeLength)
{
    if (selected && !commit.isEmpty()) {
        QInputMethodEvent event(QString(), {});
        // A range of zero length at the caret leaves the selection as the only thing replaced.
        event.setCommitString(commit, 0, 0);
        QApplication::sendEvent(&edit, &event);
        return true;
    }
    // With a selection, this is reached only when nothing is committed.
    if (selected && rangeLength > 0) {
        QTextCursor cursor = edit.textCursor();
        cursor.removeSelectedText();
        edit.setTextCursor(cursor);
        return true;
    }
    // Nothing has been done to the plain-text edit here, so the commit is still the caller's to
    // send.
    return false;
}

bool ComposingOverASelection(const QPlainTextEdit &edit, const TextView &view)
{
    return view.HasSelection() || edit.textCursor().hasSelection();
}

void CaretAfterReaderEdit(QPlainTextEdit &edit, int start, int end, const QString &inserted)
{
    if (start != end || !inserted.isEmpty())
        CaretAfterEdit(edit, std::min(start, end), inserted);
}

void CaretAfterCommit(QPlainTextEdit &edit, int top, int from, const QString &committed)
{
    // The rows come first, because setting the caret may scroll to bring it into view, and that
    // must start from the rows shown before.
    edit.verticalScrollBar()->setValue(top);
    CaretAfterEdit(edit, from, committed);
}

bool LineLongerThanAPiece(const TextView &view)
{
    // Each line has at least one piece, so the counts differ only when some line is cut into
    // several.
    return view.Document().PieceCount() != view.Document().LineCount();
}

bool RowsCountedApartAfterNewWrap(const QPlainTextEdit &edit, const TextView &view)
{
    return edit.verticalScrollBar()->maximum() != view.verticalScrollBar()->maximum()
           || edit.verticalScrollBar()->value() != view.verticalScrollBar()->value();
}

bool LastRowOverflows(const QPlainTextEdit &edit)
{
    QTextDocument *doc = edit.document();
    const QTextBlock last = doc->lastBlock();
    // Measuring lays the paragraph out, as the plain-text edit does when it sets its range.
    doc->documentLayout()->blockBoundingRect(last);
    const QTextLayout *layout = last.layout();
    // A paragraph without rows has nothing that could overflow.
    if (!layout || layout->lineCount() == 0)
        return false;
    const qreal margin = doc->documentMargin();
    const qreal visible = edit.viewport()->height() - margin - 1;
    // With a margin of 4 and a viewport 30 high, 25 is visible: a row of 22 overflows (26), one of
    // 21 just fits (25).
    return layout->lineAt(layout->lineCount() - 1).height() + margin > visible;
}

bool RowsAgreeAgain(const QPlainTextEdit &edit, const TextView &view)
{
    return edit.verticalScrollBar()->value() == 0 && view.verticalScrollBar()->value() == 0
           && edit.verticalScrollBar()->maximum() == view.verticalScrollBar()->maximum();
}

void TakeViewCaret(QPlainTextEdit &edit, const TextView &view)
{
    const QString &text = view.PlainText();
    QTextCursor cursor = edit.textCursor();
    // This moves both ends; the next call moves only the caret. In the other order a selection
    // made backwards would come out forwards.
    cursor.setPosition(int(OraclePosition(text, view.AnchorPosition())));
    cursor.setPosition(int(OraclePosition(text, view.CursorPosition())), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

void CaretAfterUndo(QPlainTextEdit &edit, const TextView &view)
{
    TakeViewCaretAndRows(edit, view);
}

void TakeViewCaretAndRows(QPlainTextEdit &edit, const TextView &view)
{
    TakeViewCaret(edit, view);
    QScrollBar *editBar = edit.verticalScrollBar();
    // Compared after the caret is set, which may itself scroll. A row number means the same in
    // both only while the ranges agree.
    if (editBar->maximum() == view.verticalScrollBar()->maximum())
        editBar->setValue(view.verticalScrollBar()->value());
}

void UndoPastStepsOfNothing(QPlainTextEdit &edit, const TextView &view, bool undo,
                            const QString &editBefore, const std::function<void()> &pressAgain)
{
    QTextDocument *document = edit.document();
    const auto left = [document, undo] {
        return undo ? document->availableUndoSteps() : document->availableRedoSteps();
    };
    bool changedNothing = document->toPlainText() == editBefore;
    // Goes on only while the last press changed nothing, a step is left and the texts still
    // differ, so a real step is not undone once they match.
    while (changedNothing && left() > 0 && TextWithCrLfBreaks(edit) != view.PlainText()) {
        const QString before = document->toPlainText();
        const int was = left();
        pressAgain();
        // A press that used up no step would otherwise repeat without end.
        if (left() >= was)
            break;
        changedNothing = document->toPlainText() == before;
    }
}

bool DeletionGroupedApart(const QPlainTextEdit &edit, int editStepsBefore, const TextView &view,
                          qsizetype viewStepsBefore)
{
    // True when just one of the two counts rose: 3 to 4 in the plain-text edit while the view
    // stays at 5.
    return (edit.document()->availableUndoSteps() > editStepsBefore)
           != (view.UndoSteps() > viewStepsBefore);
}

void ReplaceAsOneStep(QPlainTextEdit &edit, int start, int end, const QString &text)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Inserting over a selection removes and inserts in one undo step.
    cursor.insertText(text);
}

int FirstPressableY()
{
    return int(PieceLayouts::Margin);
}

QPoint OffRowEdges(QPoint point, const QPlainTextEdit &edit)
{
    const auto hit = [&edit, x = point.x()](int at) {
        return edit.cursorForPosition(QPoint(x, at)).position();
    };
    int y = point.y();
    // Where the pixels above and below hit different positions, the point is near an edge. With a
    // row starting at 20, a point at 20 moves to 22, where 21 and 23 agree. It moves 6 pixels at
    // most.
    for (int tries = 0; tries < 3 && hit(y - 1) != hit(y + 1); ++tries)
        y += 2;
    return QPoint(point.x(), y);
}

void ThirdClickWatch::DoubleClicked(bool armed, QPoint at, const QPlainTextEdit &edit)
{
    m_armed = armed;
    m_at = at;
    m_editTop = edit.verticalScrollBar()->value();
}

// A press near the double click uses it up, while one far away leaves it armed for later presses.
// Once set, m_apart stays set.
void ThirdClickWatch::Press(QPoint point, const QPlainTextEdit &edit)
{
    if (!m_armed)
        return;
    // Scrolled since, the two measure from different places: a press far from the double
    // click on screen may be near it for the plain-text edit.
    if (edit.verticalScrollBar()->value() != m_editTop)
        m_apart = true;
    else if ((point - m_at).manhattanLength() < QApplication::startDragDistance())
        m_armed = false;
}

bool DragEndsAboveTheView(QPoint end)
{
    return end.y() < 0;
}

BeforePageUp BeforeAPageUp(const QPlainTextEdit &edit, const TextView &view)
{
    return {RowOfCaret(edit), edit.verticalScrollBar()->value(), view.verticalScrollBar()->value()};
}

bool PageUpStuck(const BeforePageUp &before, const QPlainTextEdit &edit, const TextView &view)
{
    // The view must have gone up at least two rows: from 20, a top of 18 counts and 19 does not.
    // The caret may have gone from row 10 to 9, but not to 8.
    return RowOfCaret(edit) + 1 >= before.editRow
           && view.verticalScrollBar()->value() < before.viewTop - 1
           && (edit.verticalScrollBar()->value() == before.editTop
               || edit.document()
                          ->documentLayout()
                          ->blockBoundingRect(edit.textCursor().block())
                          .height()
                      > edit.viewport()->height());
}

void ZoomLikeTheView(QPlainTextEdit &edit, int notches)
{
    edit.zoomIn(notches);
}

void MeasureColumnAgain(QPlainTextEdit &edit)
{
    QTextCursor cursor = edit.textCursor();
    // Read before the cursor is moved to its anchor, which overwrites it; the two moves then
    // rebuild the same selection in the same direction.
    const int position = cursor.position();
    cursor.setPosition(cursor.anchor());
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    const int scrolled = edit.verticalScrollBar()->value();
    edit.setTextCursor(cursor);
    // Setting the cursor may have scrolled to the caret, so the rows are put back last.
    edit.verticalScrollBar()->setValue(scrolled);
}
