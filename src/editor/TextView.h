// SPDX-License-Identifier: MIT
#pragma once

#include "CaretMoves.h"
#include "LineBreaks.h"
#include "PieceLayouts.h"
#include "ScrollModel.h"
#include "TextDocument.h"
#include "TextEdits.h"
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
//
// The view is the widget that wires its parts, none of which knows a widget: the text with its
// caret, edits, history and offers (TextEdits), the layouts of what is on screen
// (PieceLayouts), where the view stands and how it scrolls and pages (ScrollModel), and where
// the move keys take the caret (CaretMoves). What stays here is input, painting, and telling
// the scroll bar, screen readers and input methods what changed.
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
    QString SelectedText() const { return m_edits.SelectedText(); }
    // Selects from anchor to cursor, the caret at cursor, and scrolls the caret into view.
    void SetSelection(qsizetype anchor, qsizetype cursor);

    // An edit as the user makes it: undoable, the caret after the new text, its line breaks
    // made CR LF. The range may come from outside: a negative length counts backwards, and
    // each end is moved into the text and off the middle of a break or a surrogate pair, as
    // a text cursor moves it. A text that would make the view reach INT_MAX characters is
    // refused.
    void ReplaceRange(qsizetype position, qsizetype length, const QString &text)
    {
        m_edits.ReplaceRange(position, length, text);
    }

    void SelectAll();
    void Copy() { m_edits.Copy(); }
    void Cut() { m_edits.Cut(); }
    void Paste() { m_edits.Paste(); }
    void Delete() { m_edits.Delete(); }
    // Whether the user has changed the text since it was last replaced whole.
    bool EditedSinceLoad() const { return !m_edits.History().IsEmpty(); }
    bool CanUndo() const { return m_edits.History().CanUndo(); }
    qsizetype UndoSteps() const { return m_edits.History().StepsDone(); }
    bool CanRedo() const { return m_edits.History().CanRedo(); }
    void Undo() { m_edits.Undo(); }
    void Redo() { m_edits.Redo(); }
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

    // Scrolling: the widget's side of m_scroll
    void ResetLayouts();
    qreal TextWidth() const;
    void ShowScrollRange();
    void ShowTop();
    void ScrollBarAction(int action);
    void Zoom(int steps);
    void ResetZoom();

    // Keys
    bool HandleMoveKey(QKeyEvent *event);
    bool HandleEditKey(QKeyEvent *event);
    bool HandleZoomKey(QKeyEvent *event);
    void DeleteNextTo(bool forwards, bool word);

    // Edits: the widget's side of m_edits
    void TextReplaced(const TextDocument::Change &change, qsizetype position, qsizetype length,
                      const QString &inserted, bool keepPlaces);
    void CaretPlaced(const TextSelection &before, bool reveal, bool edited);
    void MoveCursor(qsizetype position, bool keepAnchor);
    void NotifyTextChange(qsizetype position, const QString &removed, const QString &inserted);
    void NotifyCaret(const TextSelection &before, bool always = false);
    void StartDrag();
    void RestartBlink();

    TextEdits m_edits{{[this](const TextDocument::Change &change, qsizetype position,
                              qsizetype length, const QString &inserted, bool keepPlaces) {
                           TextReplaced(change, position, length, inserted, keepPlaces);
                       },
                       [this](const TextSelection &before, bool reveal, bool edited) {
                           CaretPlaced(before, reveal, edited);
                       }}};
    // What m_edits keeps, for reading.
    const TextDocument &m_doc = m_edits.Document();
    const TextSelection &m_selection = m_edits.Selection();
    PieceLayouts m_layouts{m_doc};
    CaretMoves m_caret{m_doc, m_layouts};

    std::optional<QFont> m_unzoomedFont; // the font before Ctrl zoomed it, if it did

    MarkedRanges m_markedRanges;

    ScrollModel m_scroll{m_doc,
                         m_layouts,
                         {[this] { return viewport()->height(); }, [this] { ShowScrollRange(); },
                          [this] { ShowTop(); }}};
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
