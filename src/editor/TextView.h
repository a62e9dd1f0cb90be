// SPDX-License-Identifier: MIT
#pragma once

#include "LineBreaks.h"
#include "OfferedText.h"
#include "PieceLayouts.h"
#include "TextDocument.h"
#include "TextSelection.h"
#include "UndoHistory.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QString>
#include <QTextLayout>
#include <functional>
#include <optional>
#include <vector>

class QMenu;

// A plain-text editor that lays out only what is on screen, so a text of a hundred
// megabytes or a line of ten opens as fast as a short one. It wraps at its right edge and
// has a vertical scroll bar; the user moves the caret and selects by mouse and keys, types
// (input methods included), copies, cuts, pastes, undoes and redoes, and has the usual
// context menu; a screen reader reads and edits it through the text interfaces.
//
// Positions count UTF-16 code units of the text, a CR LF break being two of them; the
// caret never stops between the CR and the LF or inside a character.
class TextView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // The most characters of a removed or inserted text that screen readers are sent with
    // the change; of a longer one, they get its first characters.
    static constexpr qsizetype MaxReportedChange = 4096;

    // Replaces the whole text: the caret goes to the start, the view to the top and the
    // undo history is cleared. The text is kept shared, not copied.
    void SetPlainText(const QString &text);
    // The same for a text made ready in one pass (IndexedUniformText), so that a large text
    // is read once on its way in.
    void SetPlainText(IndexedText text);
    const QString &PlainText() const { return m_doc.Text(); }
    const TextDocument &Document() const { return m_doc; }
    const PieceLayouts &Layouts() const { return m_layouts; }

    qsizetype CursorPosition() const { return m_selection.cursor; }
    qsizetype AnchorPosition() const { return m_selection.anchor; }
    // Moves the caret (and the anchor unless keepAnchor) and scrolls it into view; a position
    // from outside is kept to where a caret may stand, as ReplaceRange keeps it.
    void SetCursorPosition(qsizetype position, bool keepAnchor = false);
    bool HasSelection() const { return !m_selection.IsEmpty(); }
    qsizetype SelectionStart() const { return m_selection.Start(); }
    qsizetype SelectionEnd() const { return m_selection.End(); }
    QString SelectedText() const;
    // Selects from anchor to cursor, the caret at cursor, and scrolls the caret into view.
    void SetSelection(qsizetype anchor, qsizetype cursor);

    // An edit as the user makes it: undoable, the caret after the new text, its line breaks
    // made CR LF. The range may come from outside: a negative length counts backwards, and
    // each end is moved into the text and off the middle of a break or a surrogate pair, as
    // a text cursor moves it. A text that would make the view reach INT_MAX characters is
    // refused.
    void ReplaceRange(qsizetype position, qsizetype length, const QString &text);

    void SelectAll();
    void Copy();
    void Cut();
    void Paste();
    void Delete();
    // Whether the user has changed the text since it was last replaced whole.
    bool EditedSinceLoad() const { return !m_history.IsEmpty(); }
    bool CanUndo() const { return m_history.CanUndo(); }
    qsizetype UndoSteps() const { return m_history.StepsDone(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    void Undo();
    void Redo();
    QMenu *CreateContextMenu(QWidget *parent);

    // Where a position is drawn and which position a point shows, in viewport coordinates;
    // an empty rectangle for a position that is not on screen or not in the text.
    QRect CharacterRect(qsizetype position) const;
    qsizetype PositionAt(QPoint point) const;
    // The positions from the start of the top row on screen to the end of the bottom one.
    std::pair<qsizetype, qsizetype> PositionsOnScreen() const;

    // Ranges of text to mark in a colour of their own, such as the other matches of a
    // search: while painting, the view asks for those that meet the text on screen, from
    // position from to position to, and draws them under the selection.
    using MarkedRanges = std::function<void(qsizetype from, qsizetype to,
                                            std::vector<std::pair<qsizetype, qsizetype>> &ranges)>;
    void SetMarkedRanges(MarkedRanges find);
    // Pixels at the bottom of the view that something lies over, such as a find bar: the
    // caret is kept above them, page steps leave them out, and the end of the text can be
    // scrolled up above them.
    void SetCoveredBottom(int pixels);

Q_SIGNALS:
    void textChanged();
    void cursorPositionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    // Lets screen readers read, navigate and edit every text view; once is enough.
    static void InstallAccessibility();
    // What follows a new text: the caret at the start, the view at the top, no history.
    void ShowNewText(const QString &old, const TextSelection &before);

    // Scrolling
    void ResetLayouts();
    qreal TextWidth() const;
    void UpdateScrollRange();
    void UpdateRowCounts(const TextDocument::Change &change);
    VisualLine LastPageTop(VisualLine last, qsizetype *unknown) const;
    void RefineScrollRange();
    int LinesInPage(VisualLine top, VisualLine last) const;
    void SetTop(VisualLine top);
    int ScrollValue(VisualLine line) const;
    VisualLine LineAtScrollValue(int value) const;
    void ScrollLines(int lines);
    void ScrollBarAction(int action);
    qreal ViewOffset() const;
    qreal PieceOrigin(qsizetype piece) const;
    qreal RowY(VisualLine row) const;
    qreal RowStep(VisualLine row) const;
    VisualLine PageDownTop() const;
    VisualLine PageUpTop() const;
    qreal BottomMargin(VisualLine row) const;
    bool EndIsOnScreen() const;
    qsizetype PageMoveTarget(bool down);
    void EnsureCursorVisible();
    void Zoom(int steps);
    void ResetZoom();
    qreal UncoveredHeight() const;

    // Caret moves and keys
    qsizetype NextPosition(qsizetype position, QTextLayout::CursorMode mode) const;
    qsizetype PreviousPosition(qsizetype position, QTextLayout::CursorMode mode) const;
    bool LineIsRightToLeft(qsizetype position) const;
    qsizetype VerticalMove(qsizetype position, int lines) const;
    bool IsLastRow(qsizetype position) const;
    bool IsFirstRow(qsizetype position) const;
    qsizetype VisualLineStart(qsizetype position) const;
    qsizetype VisualLineEnd(qsizetype position) const;
    void WordAt(qsizetype position, qsizetype &start, qsizetype &end) const;
    bool HandleMoveKey(QKeyEvent *event);
    qsizetype MoveTarget(QKeySequence::StandardKey move, bool select);
    bool HandleEditKey(QKeyEvent *event);
    bool HandleZoomKey(QKeyEvent *event);
    void DeleteNextTo(bool forwards, bool word);

    // Edits
    // removedFromStart: the caret that removes the text stands at its start (see Edit).
    void Apply(qsizetype position, qsizetype length, const QString &text, EditKind kind,
               bool joinPrevious = false, bool reveal = true, bool removedFromStart = false);
    void ReplaceSelection(const QString &text, EditKind kind);
    void PlaceCaretAfterEdit(qsizetype cursor, qsizetype anchor, bool reveal = true);
    // keepPlaces: what is inserted goes after a place kept at position (see Edit).
    QString ReplaceText(qsizetype position, qsizetype length, const QString &text,
                        bool keepPlaces = false);
    void MoveCursor(qsizetype position, bool keepAnchor);
    // reveal: whether the caret is then scrolled into view. A drag leaves the view where it
    // is, as the plain-text edit does: only its own scrolling at the edges moves it.
    void Select(qsizetype anchor, qsizetype cursor, bool reveal = true);
    // The nearest position at or before position where the caret may stand: inside the text,
    // not between the CR and the LF of a break, nor inside a surrogate pair.
    qsizetype ValidPosition(qsizetype position) const;
    void NotifyTextChange(qsizetype position, const QString &removed, const QString &inserted);
    void NotifyCaret(const TextSelection &before, bool always = false);
    void ShareSelection();
    void StartDrag();
    void RestartBlink();

    TextDocument m_doc;
    PieceLayouts m_layouts{m_doc};
    TextSelection m_selection;
    UndoHistory m_history;
    TextOffers m_offers;
    qreal m_goalX = -1; // where vertical moves aim, kept across a run of them
    // How far below the top of the view the caret stood when a run of page moves began.
    std::optional<qreal> m_pageCaretY;

    std::optional<QFont> m_unzoomedFont; // the font before Ctrl zoomed it, if it did

    MarkedRanges m_markedRanges;
    int m_coveredBottom = 0;

    VisualLine m_top;
    bool m_scrolledUp = false; // whether the last change of the top was up the text
    VisualLine m_maxTop;
    // Rows in the last page: a page, for the wheel.
    int m_pageRows = 1;
    // The piece whose unknown start left m_maxTop a guess, or -1 when it is exact.
    qsizetype m_maxTopUnknown = -1;
    // Where each piece's rows begin, counted through the text; empty when the text is too
    // long to lay out whole and the scroll bar counts pieces instead.
    std::vector<qsizetype> m_rowStarts;
    std::vector<int> m_rowCounts; // rows of each piece, kept across edits
    bool m_settingScrollBar = false;

    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;

    bool m_caretShown = false;
    QBasicTimer m_blink;
    QBasicTimer m_autoScroll;
    QPoint m_dragPoint;
    bool m_dragPending = false; // pressed on the selection: a drag of it may follow
    QPoint m_dragStart;
    qsizetype m_dropCaret = -1;
    QBasicTimer m_tripleClick; // runs for a double-click interval after a double click
    QPoint m_tripleClickPoint;
    // The word or line the last double or triple click took. Shift+clicks and drags extend
    // the selection from it by whole words or lines until a plain click, as in Qt's text
    // fields; edits move it with the text.
    struct ClickedUnit
    {
        qsizetype start = -1;
        qsizetype end = -1;
        bool line = false;
        bool Active() const { return start >= 0 && start < end; }
    } m_clickedUnit;
    void ExtendFromClickedUnit(qsizetype position, qreal x, bool reveal);
    void SelectToDragPoint();
};
