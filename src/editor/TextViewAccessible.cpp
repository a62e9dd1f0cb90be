// SPDX-License-Identifier: MIT
// Screen readers read, navigate and edit the text view through the accessible text
// interfaces.
#include "TextView.h"

#include "AtSpiGuard.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

class TextViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit TextViewAccessible(TextView *view) : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return View()->PlainText();
        return QAccessibleWidget::text(which);
    }

    // Text interface

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index != 0 || !View()->HasSelection())
            return;
        *start = int(View()->SelectionStart());
        *end = int(View()->SelectionEnd());
    }
    int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            View()->SetCursorPosition(View()->CursorPosition());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        // In one move, so the view scrolls once, to the caret at end, as a plain-text edit
        // does: not first to start, then back.
        View()->SetSelection(start, end);
    }
    int cursorPosition() const override { return int(View()->CursorPosition()); }
    void setCursorPosition(int position) override { View()->SetCursorPosition(position); }
    QString text(int start, int end) const override
    {
        return View()->PlainText().mid(start, std::max<qsizetype>(0, qsizetype(end) - start));
    }
    int characterCount() const override
    {
        return int(std::min<qsizetype>(View()->PlainText().size(), INT_MAX));
    }
    QRect characterRect(int offset) const override
    {
        const QRect rect = View()->CharacterRect(offset);
        if (rect.isEmpty())
            return {};
        return QRect(View()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        if (!View()->viewport()->rect().contains(local))
            return -1;
        return int(View()->PositionAt(local));
    }
    void scrollToSubstring(int start, int) override { View()->SetCursorPosition(start); }
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // Text around an offset is looked for in the laid-out piece that holds it, so a reader
    // moving by words through a huge text never has the whole of it copied.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                         int *end) const override
    {
        const QString &all = View()->PlainText();
        *start = *end = -1;
        if (offset < 0 || offset > all.size())
            return {};
        if (type == QAccessible::NoBoundary) {
            *start = 0;
            *end = characterCount();
            return all;
        }
        const TextDocument &doc = Document();
        const PieceLayouts &layouts = View()->Layouts();
        const TextDocument::Piece piece = layouts.PieceAt(layouts.PieceOf(offset));
        qsizetype windowEnd = piece.end;
        if (piece.end == doc.LineEnd(piece.line) && piece.line + 1 < doc.LineCount())
            windowEnd = doc.LineStart(piece.line + 1); // the line's break belongs to it
        if (type == QAccessible::LineBoundary) {
            // A line is a row on screen, as in the plain-text edit: a reader moving down
            // a paragraph reads the row the caret went to, not the whole paragraph again.
            // The rows follow one another without a gap, the space a row wraps at and the
            // line's break belonging to the row before them, so a reader stepping from row
            // to row by the text after one meets every row once.
            const VisualLine row = layouts.LineOfPosition(offset);
            const QTextLine line = layouts.Layout(row.piece)->lineAt(row.line);
            const qsizetype rowStart = layouts.FromLayout(row.piece, line.textStart());
            const qsizetype rowEnd =
                row.line + 1 < layouts.LineCount(row.piece)
                    ? layouts.FromLayout(row.piece, line.textStart() + line.textLength())
                    : windowEnd;
            *start = int(rowStart);
            *end = int(rowEnd);
            return all.mid(rowStart, rowEnd - rowStart);
        }
        if (type == QAccessible::ParagraphBoundary) {
            *start = int(piece.start);
            *end = int(windowEnd);
            return all.mid(piece.start, windowEnd - piece.start);
        }
        const QString window = all.mid(piece.start, windowEnd - piece.start);
        const auto kind = type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                              : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(kind, window);
        finder.setPosition(int(offset - piece.start));
        if (!finder.isAtBoundary() || finder.position() == window.size())
            finder.toPreviousBoundary();
        const qsizetype from = std::max<qsizetype>(0, finder.position());
        const qsizetype to = finder.toNextBoundary();
        *start = int(piece.start + from);
        *end = int(piece.start + (to < 0 ? window.size() : to));
        return all.mid(*start, *end - *start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                             int *end) const override
    {
        int atStart = 0;
        int atEnd = 0;
        textAtOffset(offset, type, &atStart, &atEnd);
        if (atStart <= 0) {
            *start = *end = -1;
            return {};
        }
        return textAtOffset(atStart - 1, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                            int *end) const override
    {
        int atStart = 0;
        int atEnd = 0;
        textAtOffset(offset, type, &atStart, &atEnd);
        if (atEnd < 0 || atEnd >= characterCount()) {
            *start = *end = -1;
            return {};
        }
        return textAtOffset(atEnd, type, start, end);
    }

    // Editable text interface

    // Ends given in either order, or out of the text, are kept in it by ReplaceRange; their
    // distance is taken in 64 bits, as two ints may lie further apart than an int reaches.
    void deleteText(int start, int end) override
    {
        View()->ReplaceRange(start, qsizetype(end) - start, QString());
    }
    void insertText(int offset, const QString &text) override
    {
        View()->ReplaceRange(offset, 0, text);
    }
    void replaceText(int start, int end, const QString &text) override
    {
        View()->ReplaceRange(start, qsizetype(end) - start, text);
    }

private:
    TextView *View() const { return static_cast<TextView *>(widget()); }
    const TextDocument &Document() const { return View()->Document(); }
};

QAccessibleInterface *TextViewFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<TextView *>(object))
        return new TextViewAccessible(view);
    return nullptr;
}

} // namespace

void TextView::InstallAccessibility()
{
    static const bool installed = (QAccessible::installFactory(TextViewFactory), true);
    (void)installed;
    GuardAtSpiBridge();
}
