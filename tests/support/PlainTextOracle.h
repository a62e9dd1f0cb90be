// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QWidget;
class TextView;

// The plain-text edit the view replaced, as the tests and the fuzz targets compare the view
// with it: set up to wrap, scroll and pass Tab on as the view does, and, where the two differ
// on purpose or where the plain-text edit is wrong, handed what the view makes of a step.
// Each such difference is one function below, named for it, with the reason the two go apart
// there. A comparison accepts no difference that is not one of these.

// --- The plain-text edit set up as the view is ---

// Rows wrapped at the widget's width, at a word boundary or anywhere in a word longer than a
// row; the vertical scroll bar always shown, so that both have the same room for text; Tab
// moves the focus on, as in the view, which takes no tabs from the keyboard.
QPlainTextEdit *PlainTextEditLikeTheView(QWidget *parent = nullptr);

// Loads a text with CR LF breaks: each CR LF is one paragraph's end there.
void LoadCrLfText(QPlainTextEdit &edit, const QString &text);

// --- Counting in the two texts ---

// The text with every break as CR LF: a paragraph or line separator of the plain-text edit,
// a lone CR or LF, a CR LF.
QString WithCrLfBreaks(const QString &text);

// The plain-text edit's text with its breaks as CR LF, to compare with the view's.
QString TextWithCrLfBreaks(const QPlainTextEdit &edit);

// Breaks counted as one character each, as the plain-text edit counts them.
qsizetype OracleLength(const QString &text);

// Where a position of the plain-text edit lies in a CR LF text.
qsizetype ViewPosition(const QString &viewText, qsizetype oracle);

// A position given to the view, counted as the plain-text edit counts, after KeptPosition.
qsizetype OraclePosition(const QString &viewText, qsizetype position);
int OracleOffset(const TextView &view, qsizetype position);

// --- Where the two differ ---

// A position from outside (a screen reader's offset, an input method's replacement range)
// that lies outside the text, between the CR and the LF of a break or inside a surrogate
// pair: the view moves it to the nearest place a caret may stand at or before it, so that no
// caller can split a character or a break; the plain-text edit ignores the first, with a
// warning, and takes the others as they come. It is given the position the view keeps.
qsizetype KeptPosition(const QString &viewText, qsizetype position);

// An input method's commit while text is selected replaces the selection in the view,
// whatever replacement range comes with it, as typing does; the plain-text edit deletes the
// selection, then applies the range at the caret. It is given no range, so that it replaces
// the selection itself, in one undo step; a deletion with nothing committed just deletes the
// selection. Gives the plain-text edit the commit and answers true where that applies.
bool CommitOverTheSelection(QPlainTextEdit &edit, bool selected, const QString &commit,
                            qsizetype rangeLength);

// For the same reason as CommitOverTheSelection, composing starts only where nothing is
// selected: the plain-text edit deletes the selection when composing starts, the view only
// when the composition is committed, so that a composition given up leaves the text as it
// was. Answers whether a composition would start over a selection in either.
bool ComposingOverASelection(const QPlainTextEdit &edit, const TextView &view);

// An edit by a screen reader leaves the caret after the new text in the view, as an edit a
// user makes does; the plain-text edit leaves its caret where it was. Its caret is put after
// the edit made from oracle position start to end. A deletion of nothing, with nothing
// inserted, moves no caret in either.
void CaretAfterReaderEdit(QPlainTextEdit &edit, int start, int end, const QString &inserted);

// An input method's commit of text with a replacement range away from the caret leaves the
// caret after the new text in the view, as a line edit does; the plain-text edit leaves its
// caret where it was and brings that into view. It is scrolled back to the rows it showed
// before (top), and its caret is put after the text committed at oracle position from. (A
// deletion around the caret, with nothing committed, keeps the caret's place in the text in
// both, so it is not given this.)
void CaretAfterCommit(QPlainTextEdit &edit, int top, int from, const QString &committed);

// A line longer than a piece is shown in several layouts. Its rows are those of the whole
// line, but the two need not show the same rows: a new width keeps the piece at the top in
// view (the same text stays on screen) where the plain-text edit keeps the top's row number
// in its paragraph, and a drag above the view still lands elsewhere. So while a text has such
// a line, and after that until RowsAgreeAgain, a step that depends on rows is not compared.
bool LineLongerThanAPiece(const TextView &view);

// After a new width or font that leaves the two scroll ranges, or the two scroll positions,
// unequal: the plain-text edit then counts each paragraph as one row until it lays it out
// again, and scrolls by those counts, while the view counts the rows there are. Until
// RowsAgreeAgain, a step that depends on rows is not compared.
bool RowsCountedApartAfterNewWrap(const QPlainTextEdit &edit, const TextView &view);

// In a view lower than its last row and the margins above and below it (a low view, a large
// font), the plain-text edit's scroll range reaches one row past the last row, its top may
// stand there, and Ctrl+Home does not bring it back; the view's range ends with the last row
// at the top, where there is still a row to read. Until RowsAgreeAgain, a step that depends
// on rows is not compared.
bool LastRowOverflows(const QPlainTextEdit &edit);

// The two show the same rows again once both are scrolled to the top and their ranges agree:
// being at the top is not enough after a new width, where the ranges may still differ.
bool RowsAgreeAgain(const QPlainTextEdit &edit, const TextView &view);

// Gives the plain-text edit the view's caret and anchor, where a step is not compared by
// them: the differences above and below say where.
void TakeViewCaret(QPlainTextEdit &edit, const TextView &view);
// The same, and the plain-text edit scrolled to the view's rows where the two ranges agree,
// where each brought its own caret into view.
void TakeViewCaretAndRows(QPlainTextEdit &edit, const TextView &view);

// Undo and redo put the view's caret and selection back where they were before the edit, so
// that the user sees again what was changed; the plain-text edit puts its caret at the end of
// what changed. After them only the text is compared: the plain-text edit is given the
// view's caret, selection and rows.
void CaretAfterUndo(QPlainTextEdit &edit, const TextView &view);

// A Return typed after another, with no other edit between, makes two undo steps in the
// plain-text edit, one of which changes nothing (it is wrong there); the view makes one. An
// undo or redo of the plain-text edit that changed nothing since editBefore, where the texts
// still differ, is followed by another, made by pressAgain, until one changes the text.
void UndoPastStepsOfNothing(QPlainTextEdit &edit, const TextView &view, bool undo,
                            const QString &editBefore, const std::function<void()> &pressAgain);

// A run of Backspaces or Deletes is one undo step in the view while each takes a character
// beside what the last one took, and no line break. The plain-text edit joins them only while
// the characters also lie side by side in its own store of the text, where each insertion is
// kept after all earlier ones: text typed or pasted into the middle of the text and the text
// around it are apart there, but text typed at its end and the text before it are not.
// Answers whether the two disagree on whether the deletion just made starts a step, given
// the steps each had before it; from there on the two histories cannot be compared.
bool DeletionGroupedApart(const QPlainTextEdit &edit, int editStepsBefore, const TextView &view,
                          qsizetype viewStepsBefore);

// A screen reader's replace is one step of the view's undo history, as a typed replacement
// of a selection is in both; the plain-text edit's own replace is two, and it then undoes
// half of it. The replacement of oracle positions start to end is made one step there.
void ReplaceAsOneStep(QPlainTextEdit &edit, int start, int end, const QString &text);

// A press in the margin above the first row puts the plain-text edit's caret at the start of
// the text, wherever the press is along the row; the view takes the position on the row, as
// it does in the margins at the sides. Presses are made at this height or below it.
int FirstPressableY();

// The plain-text edit keeps what is left of a pixel after each scroll and shows its rows that
// much higher, and rounds a press to whole pixels; the view copies the remainder only where
// it is common (see TextView::ViewOffset). So a press within a pixel of where two rows meet
// may land on either row: a point there is moved down, two pixels at a time, clear of the
// edge as the plain-text edit sees it.
QPoint OffRowEdges(QPoint point, const QPlainTextEdit &edit);

// A press after a double click, once the view has scrolled: the plain-text edit measures the
// two points from where the paragraph at its top begins, the view from its top edge, so the
// two may disagree on whether it is a third click, near the double click or far from it on
// screen. They agree unless the view scrolled within a paragraph; once they may not, Apart
// says so and the rest of the script is not played.
class ThirdClickWatch
{
public:
    // A double click (not a triple one) at a point, with the plain-text edit's top then.
    void DoubleClicked(bool armed, QPoint at, const QPlainTextEdit &edit);
    // Before a press at a point.
    void Press(QPoint point, const QPlainTextEdit &edit);
    bool Apart() const { return m_apart; }

private:
    bool m_armed = false;
    QPoint m_at;
    int m_editTop = 0;
    bool m_apart = false;
};

// Above its top paragraph, the plain-text edit finds the paragraph under a point by stepping
// up by the height of the paragraph below each one, not its own (it is wrong there), so where
// the heights differ a drag that ends above the view lands elsewhere than in the view. After
// such a drag the plain-text edit is given the view's caret, selection and rows.
bool DragEndsAboveTheView(QPoint end);

// Page Up in a paragraph taller than the view, or in a view a few rows high: the plain-text
// edit sometimes moves its caret a single row up or less and scrolls back to it, staying
// about where it was, depending on where its rows fall to a fraction of a pixel (it is wrong
// there; measured: a paragraph of 416 characters in a view 34 pixels wide, its caret on the
// bottom row; stuck with the top at rows 86, 96 and 98, a page up from 89, 92 and 95; and
// with one-row paragraphs in a view 54 pixels high, where four more presses left its top and
// its caret's row as they were). Where its caret went a single row up at most, in such a
// paragraph or without scrolling, and the view went up more, the plain-text edit is given
// the view's caret and rows.
struct BeforePageUp
{
    int editRow;
    int editTop;
    int viewTop;
};
BeforePageUp BeforeAPageUp(const QPlainTextEdit &edit, const TextView &view);
bool PageUpStuck(const BeforePageUp &before, const QPlainTextEdit &edit, const TextView &view);

// Ctrl and the wheel zoom the view, as they do in most readers; the plain-text edit zooms
// only when read-only, so it is zoomed by its own function, as much.
void ZoomLikeTheView(QPlainTextEdit &edit, int notches);

// Where the rows wrap anew (a new width, a zoom), the view measures the column that vertical
// moves aim at again, from where the caret now is, so that Down goes below the caret the
// user sees; the plain-text edit keeps the one it measured on the old rows when its caret was
// last put. Its caret is put again where it is, which measures the column anew, without
// scrolling.
void MeasureColumnAgain(QPlainTextEdit &edit);
