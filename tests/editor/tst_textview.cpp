// SPDX-License-Identifier: MIT
// The article view against the plain-text edit it replaced: the same keys, mouse, menu,
// input-method and screen-reader steps must give the same text, caret and selection.
#include "AccessibilityOn.h"
#include "IndexChecks.h"
#include "PlainTextOracle.h"
#include "TextView.h"

#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <climits>
#include <functional>
#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// One editor seen from outside: what a user sees of it, whichever widget it is.
struct Editor
{
    std::unique_ptr<QAbstractScrollArea> widget;
    std::function<void(const QString &)> load; // a text with CR LF breaks
    std::function<QString()> text;
    std::function<QString()> beforeCaret;
    std::function<QString()> selected;
    std::function<QMenu *()> menu;
};

QString CrLfBreaks(QString text)
{
    return text.replace(QChar::ParagraphSeparator, u'\n')
        .replace(CrLf, QStringLiteral("\n"))
        .replace(u'\n', CrLf);
}

Editor PlainTextEdit()
{
    QPlainTextEdit *edit = PlainTextEditLikeTheView();
    Editor e;
    e.widget.reset(edit);
    e.load = [edit](const QString &text) { LoadCrLfText(*edit, text); };
    e.text = [edit] { return CrLfBreaks(edit->toPlainText()); };
    e.beforeCaret = [edit] {
        QTextCursor start(edit->document());
        start.setPosition(edit->textCursor().position(), QTextCursor::KeepAnchor);
        return CrLfBreaks(start.selectedText());
    };
    e.selected = [edit] { return CrLfBreaks(edit->textCursor().selectedText()); };
    e.menu = [edit] { return edit->createStandardContextMenu(); };
    return e;
}

Editor LazyTextView()
{
    auto *view = new TextView;
    Editor e;
    e.widget.reset(view);
    e.load = [view](const QString &text) { view->SetPlainText(text); };
    e.text = [view] { return view->PlainText(); };
    e.beforeCaret = [view] { return view->PlainText().first(view->CursorPosition()); };
    e.selected = [view] { return view->SelectedText(); };
    e.menu = [view] { return view->CreateContextMenu(nullptr); };
    return e;
}

Editor Make(const QString &kind)
{
    Editor e = kind == QLatin1String("plain") ? PlainTextEdit() : LazyTextView();
    e.widget->resize(396, 298);
    e.widget->setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    e.widget->show();
    e.widget->activateWindow();
    e.widget->setFocus();
    return e;
}

// Plays a script of steps separated by spaces: "type:text" types text ('_' stands for a
// space), anything else is a key with its modifiers, as "Shift+End".
void Play(QWidget *widget, const QString &script)
{
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("type:"))) {
            const QString typed = step.mid(5).replace(u'_', u' ');
            for (QChar c : typed)
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            continue;
        }
        const QKeyCombination key = QKeySequence::fromString(step)[0];
        QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
    }
}

const char *const Kinds[] = {"plain", "lazy"};

// A hundred short lines, the caret put by keys, then the view scrolled half way down and
// away from it.
void ScrollAwayFromTheCaret(Editor &e, const QString &keys)
{
    QString lines;
    for (int i = 0; i < 100; ++i)
        lines += QStringLiteral("line %1\r\n").arg(i);
    e.load(lines + QStringLiteral("last"));
    Play(e.widget.get(), keys);
    QScrollBar *bar = e.widget->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
}

void AddKindColumn()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : Kinds)
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

QStringList MenuEntries(QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QString text = action->text().section(u'\t', 0, 0).remove(u'&');
        entries << text + (action->isEnabled() ? "" : " (off)");
    }
    return entries;
}

// One notch of the mouse wheel is 120; a negative delta turns it towards the user.
void Wheel(const Editor &e, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent wheel(QPointF(50, 50), e.widget->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.widget->viewport(), &wheel);
}

QPoint PointOfLine(const Editor &e, int line, int x = 6)
{
    const int spacing = QFontMetrics(e.widget->font()).lineSpacing();
    return QPoint(x, 4 + spacing * line + spacing / 2);
}

// A line of about length characters made of units drawn in turn from pool by a fixed
// sequence, each followed by a separator: the same text every run.
QString MadeLine(qsizetype length, const QStringList &pool, const QStringList &separators)
{
    QString line;
    quint32 state = 12345;
    while (line.size() < length) {
        state = state * 1103515245u + 12345u;
        line += pool[qsizetype(state >> 16) % pool.size()];
        line += separators[qsizetype(state >> 8) % separators.size()];
    }
    return line;
}

// Where each row of a line starts in the text, and where the caret stands halfway along it
// on screen (which tells whether the row is ordered as the line's direction wants), when Qt lays
// out the whole line at once with the view's wrapping and tab stops.
QList<QPair<qsizetype, qreal>> WholeLineRows(const QString &line, const QFont &font, qreal width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(80);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
        row.setLineWidth(width);
    layout.endLayout();
    QList<QPair<qsizetype, qreal>> rows;
    for (int row = 0; row < layout.lineCount(); ++row) {
        const QTextLine line = layout.lineAt(row);
        rows.append({line.textStart(), line.cursorToX(line.textStart() + line.textLength() / 2)});
    }
    return rows;
}

// The same of each row the view shows, through the whole text.
QList<QPair<qsizetype, qreal>> ViewRows(const TextView &view)
{
    const PieceLayouts &layouts = view.Layouts();
    QList<QPair<qsizetype, qreal>> rows;
    VisualLine row;
    do {
        const QTextLine line = layouts.Layout(row.piece)->lineAt(row.line);
        rows.append({layouts.PieceAt(row.piece).start + line.textStart(),
                     line.cursorToX(line.textStart() + line.textLength() / 2)});
    } while (layouts.Next(row));
    return rows;
}

// A line of 100 pieces of words, shown in a view 396 pixels wide with a serif font.
QString ShowLongLine(TextView &view)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(15);
    const QString line =
        MadeLine(100 * TextDocument::PieceLength,
                 QStringLiteral("a an the of quiet margin lamp burns extraordinarily").split(u' '),
                 {QStringLiteral(" ")});
    view.setFont(font);
    view.resize(396, 300);
    view.show();
    view.SetPlainText(line);
    return line;
}

// The rows of line as the view should show them where pieces start at the cuts given (the
// first is 0): from each cut to the next, as one layout of that stretch at the view's width.
QList<QPair<qsizetype, qreal>> RowsFromCuts(const TextView &view, const QString &line,
                                            const QList<qsizetype> &cuts)
{
    const qreal width = view.viewport()->width() - 2 * PieceLayouts::Margin;
    QList<QPair<qsizetype, qreal>> rows;
    for (qsizetype k = 0; k < cuts.size(); ++k) {
        const qsizetype end = k + 1 < cuts.size() ? cuts[k + 1] : line.size();
        for (const auto &[start, x] :
             WholeLineRows(line.sliced(cuts[k], end - cuts[k]), view.font(), width))
            rows.append({cuts[k] + start, x});
    }
    return rows;
}

} // namespace

class TextViewTest : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("selected");
        struct Case
        {
            const char *name, *start, *clipboard, *script, *text, *before, *selected;
        };
        const Case cases[] = {
            {"typing", "", "", "type:hello", "hello", "hello", ""},
            {"enter-splits-line", "ab", "", "Right Return", "a\r\nb", "a\r\n", ""},
            {"backspace-joins-lines", "a\r\nb", "", "Down Home Backspace", "ab", "a", ""},
            {"delete-at-end-joins", "a\r\nb", "", "End Delete", "ab", "a", ""},
            {"right-crosses-break", "a\r\nb", "", "End Right", "a\r\nb", "a\r\n", ""},
            {"left-crosses-break", "a\r\nb", "", "Ctrl+End Left Left", "a\r\nb", "a", ""},
            {"surrogate-pair-is-one-step", "x\U0001F600y", "", "Right Right", "x\U0001F600y",
             "x\U0001F600", ""},
            {"backspace-takes-surrogate-pair", "x\U0001F600y", "", "Ctrl+End Left Backspace", "xy",
             "x", ""},
            {"select-to-line-end", "one two\r\nthree", "", "Shift+End", "one two\r\nthree",
             "one two", "one two"},
            {"shift-up-selects-break", "ab\r\ncd", "", "Ctrl+End Shift+Up", "ab\r\ncd", "ab",
             "\r\ncd"},
            {"copy-paste", "abc", "", "Shift+Right Shift+Right Ctrl+C End Ctrl+V", "abcab", "abcab",
             ""},
            // In a right-to-left line the arrows move as they point, on screen.
            {"rtl/left-moves-left", "\u05D0\u05D1\u05D2", "", "Left", "\u05D0\u05D1\u05D2",
             "\u05D0", ""},
            {"rtl/left-at-line-end-goes-to-next-line", "\u05D0\u05D1\r\n\u05D2", "", "End Left",
             "\u05D0\u05D1\r\n\u05D2", "\u05D0\u05D1\r\n", ""},
            {"rtl/shift-left-selects", "\u05D0\u05D1\u05D2", "", "Shift+Left Shift+Left",
             "\u05D0\u05D1\u05D2", "\u05D0\u05D1", "\u05D0\u05D1"},
            {"rtl/ctrl-left-next-word", "\u05D0\u05D1 \u05D2\u05D3", "", "Ctrl+Left",
             "\u05D0\u05D1 \u05D2\u05D3", "\u05D0\u05D1 ", ""},
            {"rtl/ltr-line-after-it-unchanged", "\u05D0\r\nab", "", "Ctrl+End Left", "\u05D0\r\nab",
             "\u05D0\r\na", ""},

            {"cut-paste", "abc", "", "Shift+Right Ctrl+X End Ctrl+V", "bca", "bca", ""},
            {"paste-makes-breaks-crlf", "ab", "1\n2\r3", "Right Ctrl+V", "a1\r\n2\r\n3b",
             "a1\r\n2\r\n3", ""},
            {"select-all-delete", "a\r\nb", "", "Ctrl+A Delete", "", "", ""},
            {"typing-replaces-selection", "abc", "", "Shift+Right type:x", "xbc", "x", ""},
            {"undo-typing-as-one", "x", "", "End type:abc Ctrl+Z", "x", "x", ""},
            {"redo", "x", "", "End type:abc Ctrl+Z Ctrl+Shift+Z", "xabc", "xabc", ""},
            {"undo-enter", "ab", "", "Right Return Ctrl+Z", "ab", "a", ""},
            // Typing goes on the undo step of what it continues: a paste, or typing before a
            // round trip of the caret; a paste that ends with a break is a step of its own.
            // (After an undo the two editors put the caret in different places: Ctrl+End.)
            {"undo-typing-after-paste", "ab", "xy", "Ctrl+V type:c Ctrl+Z Ctrl+End", "ab", "ab",
             ""},
            {"undo-typing-after-paste-with-break", "ab", "x\ny", "Ctrl+V type:c Ctrl+Z Ctrl+End",
             "ab", "ab", ""},
            {"undo-typing-after-paste-ending-in-break", "ab", "xy\n",
             "Ctrl+V type:c Ctrl+Z Ctrl+End", "xy\r\nab", "xy\r\nab", ""},
            {"undo-typing-after-caret-round-trip", "x", "", "End type:a Left Right type:b Ctrl+Z",
             "x", "x", ""},
            {"undo-typing-after-paste-and-round-trip", "ab", "xy",
             "Ctrl+V Left Right type:c Ctrl+Z Ctrl+End", "ab", "ab", ""},
            {"undo-typing-elsewhere-alone", "ab", "xy", "Ctrl+V Left type:c Ctrl+Z Ctrl+End",
             "xyab", "xyab", ""},
            {"undo-backspaces-after-caret-round-trip", "abc", "",
             "End Backspace Left Right Backspace Ctrl+Z Ctrl+End", "abc", "abc", ""},
            {"undo-typing-after-redo", "x", "", "End type:a Ctrl+Z Ctrl+Y type:b Ctrl+Z Ctrl+End",
             "x", "x", ""},
            {"undo-paste-after-typing-alone", "ab", "xy", "type:c Ctrl+V Ctrl+Z Ctrl+End", "cab",
             "cab", ""},
            // Deleting a line break is an undo step of its own.
            {"undo-backspaces-over-a-break", "ab\r\ncd", "",
             "Ctrl+End Backspace Backspace Backspace Backspace Ctrl+Z Ctrl+Z", "ab\r\n", "ab\r\n",
             ""},
            {"undo-deletes-over-a-break", "ab\r\ncd", "",
             "Delete Delete Delete Delete Ctrl+Z Ctrl+Z Ctrl+Home", "\r\ncd", "", ""},
            {"down-keeps-column", "abcd\r\nx\r\nabcd", "", "Right Right Right Down Down",
             "abcd\r\nx\r\nabcd", "abcd\r\nx\r\nabc", ""},
            {"document-end", "a\r\nb", "", "Ctrl+End", "a\r\nb", "a\r\nb", ""},
            {"document-start", "a\r\nb", "", "Ctrl+End Ctrl+Home", "a\r\nb", "", ""},
            {"next-word", "one two three", "", "Ctrl+Right", "one two three", "one ", ""},
            {"previous-word", "one two three", "", "Ctrl+End Ctrl+Left", "one two three",
             "one two ", ""},
            {"delete-word-back", "one two", "", "End Ctrl+Backspace", "one ", "one ", ""},
            {"chinese", "春天", "", "End type:来了", "春天来了", "春天来了", ""},
            {"up-on-first-line", "ab\r\ncd", "", "Right Up", "ab\r\ncd", "a", ""},
            {"down-on-last-line", "ab\r\ncd", "", "Down Right Down", "ab\r\ncd", "ab\r\nc", ""},
            // Shift+Down on the last row selects to the end of the text; Shift+Up on the first, to
            // its start.
            {"shift-down-on-last-row-selects-to-end", "ab\r\ncd", "", "Down Right Shift+Down",
             "ab\r\ncd", "ab\r\ncd", "d"},
            {"shift-up-on-first-row-selects-to-start", "ab\r\ncd", "", "Right Shift+Up", "ab\r\ncd",
             "", "a"},
            // There the next vertical move aims at the column of the start, or of the end.
            {"shift-down-after-shift-up-to-start", "abc\r\ndef", "",
             "Ctrl+End Shift+Up Shift+Up Shift+Down", "abc\r\ndef", "abc\r\n", "def"},
            {"shift-up-after-shift-down-to-end", "abc\r\nd", "", "Shift+Down Shift+Down Shift+Up",
             "abc\r\nd", "a", "a"},
            {"left-ends-selection-at-start", "abcd", "", "Right Shift+Right Shift+Right Left",
             "abcd", "a", ""},
            {"right-ends-selection-at-end", "abcd", "", "Right Shift+Right Shift+Right Right",
             "abcd", "abc", ""},
            {"page-down-on-short-text", "ab\r\ncd", "", "Right PgDown", "ab\r\ncd", "ab\r\nc", ""},
            // With no row to go to, a page move leaves the caret and the selection.
            {"page-down-on-last-row-keeps-selection", "ab\r\ncd", "", "Ctrl+End Shift+Left PgDown",
             "ab\r\ncd", "ab\r\nc", "d"},
            {"down-on-last-row-keeps-selection", "ab\r\ncd", "", "Ctrl+End Shift+Left Down",
             "ab\r\ncd", "ab\r\nc", "d"},
            {"page-up-on-first-row-keeps-selection", "ab\r\ncd", "", "Shift+Right PgUp", "ab\r\ncd",
             "a", "a"},
            {"page-up-on-short-text", "ab\r\ncd", "", "Ctrl+End Left PgUp", "ab\r\ncd", "a", ""},
            {"shift-home-selects-line-start", "ab\r\ncd", "", "Ctrl+End Shift+Home", "ab\r\ncd",
             "ab\r\n", "cd"},
            {"delete-selection-across-break", "ab\r\ncd", "", "Right Shift+Down Delete", "ad", "a",
             ""},
        };
        for (const char *kind : Kinds)
            for (const Case &c : cases)
                QTest::addRow("%s: %s", kind, c.name)
                    << QString::fromLatin1(kind) << QString::fromUtf8(c.start)
                    << QString::fromUtf8(c.clipboard) << QString::fromUtf8(c.script)
                    << QString::fromUtf8(c.text) << QString::fromUtf8(c.before)
                    << QString::fromUtf8(c.selected);
    }

    // Keys a user presses give the same text, caret and selection in both views.
    void keys()
    {
        QFETCH(QString, kind);
        QFETCH(QString, start);
        QFETCH(QString, clipboard);
        QFETCH(QString, script);
        Editor e = Make(kind);
        e.load(start);
        QGuiApplication::clipboard()->setText(clipboard);
        Play(e.widget.get(), script);
        QTEST(e.text(), "text");
        QTEST(e.beforeCaret(), "before");
        QTEST(e.selected(), "selected");
    }

    void typedKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("typed");
        struct Case
        {
            const char *name;
            const char16_t *text;
            Qt::KeyboardModifiers modifiers;
            bool typed;
        };
        const Qt::KeyboardModifiers none;
        const Case cases[] = {
            {"letter", u"a", none, true},
            {"surrogate-pair", u"\U0001F600", none, true},
            {"lone-high-surrogate", u"\xD83D", none, false},
            {"combining-mark", u"\u0301", none, true},
            {"private-use", u"\uE000", none, true},
            {"control-character", u"\x01", none, false},
            {"joiner-even-with-ctrl-shift", u"\u200D", Qt::ControlModifier | Qt::ShiftModifier,
             true},
            {"ctrl-letter-is-a-command", u"a", Qt::ControlModifier, false},
            {"ctrl-shift-letter-is-a-command", u"A", Qt::ControlModifier | Qt::ShiftModifier,
             false},
            {"altgr-as-ctrl-alt-types", u"@", Qt::ControlModifier | Qt::AltModifier, true},
        };
        for (const char *kind : Kinds)
            for (const Case &c : cases)
                QTest::addRow("%s: %s", kind, c.name)
                    << QString::fromLatin1(kind) << QString::fromUtf16(c.text) << c.modifiers
                    << c.typed;
    }

    // A key types its text by the rule of Qt's text fields, whatever character it begins with.
    void typedKeys()
    {
        QFETCH(QString, kind);
        QFETCH(QString, keyText);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, typed);
        Editor e = Make(kind);
        e.load(QString());
        QTest::sendKeyEvent(QTest::Click, e.widget.get(), Qt::Key_unknown, keyText, modifiers);
        QCOMPARE(e.text(), typed ? keyText : QString());
    }

    void wrapsAtRightEdge_data() { AddKindColumn(); }
    // A paragraph wider than the view wraps: Down and End stay within it.
    void wrapsAtRightEdge()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        QString paragraph;
        for (int i = 0; i < 60; ++i)
            paragraph += QStringLiteral("word%1 ").arg(i);
        e.load(paragraph + CrLf + QStringLiteral("next"));
        Play(e.widget.get(), QStringLiteral("Down"));
        const QString down = e.beforeCaret();
        QVERIFY(!down.isEmpty());
        QVERIFY(!down.contains(CrLf));
        Play(e.widget.get(), QStringLiteral("Ctrl+Home End"));
        QVERIFY(e.beforeCaret().size() < paragraph.size() - 1);
        QVERIFY(paragraph.startsWith(e.beforeCaret()));
    }

    void scrolling_data() { AddKindColumn(); }
    // The scroll bar follows the caret to the end and back; the wheel and Page Down scroll.
    void scrolling()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        QStringList lines;
        for (int i = 0; i < 500; ++i)
            lines << QStringLiteral("line %1").arg(i);
        e.load(lines.join(CrLf));
        QScrollBar *bar = e.widget->verticalScrollBar();
        QVERIFY(bar->maximum() > 400);
        // The plain-text edit stops a line short of the end, with the last line in view.
        Play(e.widget.get(), QStringLiteral("Ctrl+End"));
        QVERIFY(bar->value() >= bar->maximum() - 1);
        Play(e.widget.get(), QStringLiteral("Ctrl+Home"));
        QCOMPARE(bar->value(), 0);
        Wheel(e, -120);
        QCOMPARE(bar->value(), QApplication::wheelScrollLines());
        Play(e.widget.get(), QStringLiteral("PgDown"));
        QVERIFY(bar->value() > QApplication::wheelScrollLines());
        QVERIFY(e.beforeCaret().count(CrLf) > 5);
    }

    void pageKeysAsThePlainTextEdit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("script");
        QString many;
        for (int i = 0; i < 60; ++i)
            many += QStringLiteral("line %1\r\n").arg(i);
        QString wrapped;
        for (int i = 0; i < 12; ++i)
            wrapped += QStringLiteral("word%1 ").arg(i).repeated(i % 3 * 9 + 1) + CrLf;
        const QString texts[][2] = {
            {"short", QStringLiteral("one two three\r\nfour five\r\n\r\nsix")},
            {"many-lines", many},
            {"wrapped", wrapped},
        };
        const char *const scripts[] = {
            "PgDown",
            "PgDown PgDown PgDown",
            "Down Down PgDown PgUp",
            "Ctrl+End PgUp PgUp",
            "Down Right Shift+PgDown Shift+PgDown",
            "PgDown Up PgDown",
        };
        for (const auto &text : texts)
            for (const char *script : scripts)
                QTest::addRow("%s: %s", qPrintable(text[0]), script) << text[1] << script;
    }

    // Page Down and Page Up scroll, and move the caret, as in the plain-text edit, whatever
    // the height of the view and the rows cut at its bottom edge.
    void pageKeysAsThePlainTextEdit()
    {
        QFETCH(QString, text);
        QFETCH(QString, script);
        Editor plain = Make(QStringLiteral("plain"));
        Editor lazy = Make(QStringLiteral("lazy"));
        for (int height = 60; height <= 200; height += 7) {
            for (Editor *e : {&plain, &lazy}) {
                e->widget->resize(300, height);
                e->load(text);
                Play(e->widget.get(), script);
            }
            const QString at = QStringLiteral("height %1").arg(height);
            QVERIFY2(lazy.beforeCaret() == plain.beforeCaret(), qPrintable(at));
            QVERIFY2(lazy.selected() == plain.selected(), qPrintable(at));
            QVERIFY2(lazy.widget->verticalScrollBar()->value()
                         == plain.widget->verticalScrollBar()->value(),
                     qPrintable(at));
        }
    }

    void keyThatChangesNothingRevealsTheCaret_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("key");
        // Keys that do nothing anywhere: paste, cut, undo and redo with nothing to do.
        const char *const anywhere[] = {"Ctrl+V", "Ctrl+X", "Ctrl+Z", "Ctrl+Shift+Z"};
        for (const char *key : {"Up", "Shift+Up", "Left", "Shift+Left", "Home", "PgUp", "Ctrl+Home",
                                "Backspace", "Ctrl+Backspace"})
            QTest::addRow("at the start: %s", key) << QStringLiteral("Ctrl+Home") << key;
        for (const char *key :
             {"Down", "Shift+Down", "Right", "End", "PgDown", "Ctrl+End", "Delete", "Ctrl+Delete"})
            QTest::addRow("at the end: %s", key) << QStringLiteral("Ctrl+End") << key;
        for (const char *key : anywhere)
            QTest::addRow("at the end: %s", key) << QStringLiteral("Ctrl+End") << key;
    }

    // A key that finds nothing to do (a move with nowhere to go, a deletion with nothing
    // beside the caret, a paste with nothing on the clipboard, an undo with nothing to
    // undo) still brings the caret back into view after the view was scrolled away from it,
    // as in the plain-text edit.
    void keyThatChangesNothingRevealsTheCaret()
    {
        QGuiApplication::clipboard()->setText(QString());
        QFETCH(QString, start);
        QFETCH(QString, key);
        Editor plain = Make(QStringLiteral("plain"));
        Editor lazy = Make(QStringLiteral("lazy"));
        for (Editor *e : {&plain, &lazy}) {
            ScrollAwayFromTheCaret(*e, start);
            Play(e->widget.get(), key);
        }
        QCOMPARE(lazy.widget->verticalScrollBar()->value(),
                 plain.widget->verticalScrollBar()->value());
        QCOMPARE(lazy.beforeCaret(), plain.beforeCaret());
        QCOMPARE(lazy.selected(), plain.selected());
    }

    // A caret brought into view in a first line longer than a piece shows where the
    // plain-text edit shows it: the margin above the text counts for every row of that line.
    void caretRevealedInALongFirstLine()
    {
        Editor plain = Make(QStringLiteral("plain"));
        Editor lazy = Make(QStringLiteral("lazy"));
        const QString text =
            QStringLiteral("lorem ipsum dolor ").repeated(600) + QStringLiteral("\r\nlast");
        for (int height = 100; height <= 240; height += 7) {
            for (Editor *e : {&plain, &lazy}) {
                e->widget->resize(300, height);
                e->load(text);
                Play(e->widget.get(), QStringLiteral("Ctrl+End"));
            }
            QVERIFY2(lazy.widget->verticalScrollBar()->value()
                         == plain.widget->verticalScrollBar()->value(),
                     qPrintable(QStringLiteral("height %1").arg(height)));
        }
    }

    void wrappedParagraphScrollsByRows_data() { AddKindColumn(); }
    // One paragraph taller than the view scrolls row by row, by the bar and by the wheel.
    void wrappedParagraphScrollsByRows()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        QString paragraph;
        for (int i = 0; i < 400; ++i)
            paragraph += QStringLiteral("word%1 ").arg(i);
        e.load(paragraph);
        QScrollBar *bar = e.widget->verticalScrollBar();
        QVERIFY(bar->maximum() > 10);
        Wheel(e, -120);
        QCOMPARE(bar->value(), QApplication::wheelScrollLines());
        bar->setValue(bar->maximum());
        QTest::mouseClick(e.widget->viewport(), Qt::LeftButton, {}, PointOfLine(e, 0, 3));
        QVERIFY(e.beforeCaret().size() > paragraph.size() / 2);
        // Lines typed at the end add their rows.
        const int rows = bar->maximum();
        Play(e.widget.get(), QStringLiteral("Ctrl+End Return Return"));
        QCOMPARE(bar->maximum(), rows + 2);
        Play(e.widget.get(), QStringLiteral("Ctrl+Z"));
        QCOMPARE(bar->maximum(), rows + 1);
    }

    void selectAllKeepsTheView_data() { AddKindColumn(); }
    // Ctrl+A selects everything without scrolling to the end, where the caret goes.
    void selectAllKeepsTheView()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        QStringList lines;
        for (int i = 0; i < 100; ++i)
            lines << QStringLiteral("line %1").arg(i);
        e.load(lines.join(QStringLiteral("\r\n")));
        QScrollBar *bar = e.widget->verticalScrollBar();
        bar->setValue(10);
        Play(e.widget.get(), QStringLiteral("Ctrl+A"));
        QCOMPARE(e.selected().size(), e.text().size());
        QCOMPARE(bar->value(), 10);
    }

    void wheelScrollsAtMostAPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rowsHigh");
        QTest::addColumn<int>("notches");
        for (const char *kind : Kinds) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s/two-rows/one-notch", kind) << k << 2 << 1;
            QTest::addRow("%s/two-rows/three-notches", kind) << k << 2 << 3;
            QTest::addRow("%s/five-rows/three-notches", kind) << k << 5 << 3;
            QTest::addRow("%s/ten-rows/one-notch", kind) << k << 10 << 1;
        }
    }
    // A turn of the wheel scrolls the lines it is set to, but never more than a page.
    void wheelScrollsAtMostAPage()
    {
        QFETCH(QString, kind);
        QFETCH(int, rowsHigh);
        QFETCH(int, notches);
        Editor e = Make(kind);
        const int spacing = QFontMetrics(e.widget->font()).lineSpacing();
        e.widget->resize(300, rowsHigh * spacing + 10 + 2 * e.widget->frameWidth());
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("line %1").arg(i);
        e.load(lines.join(QStringLiteral("\r\n")));
        QScrollBar *bar = e.widget->verticalScrollBar();
        const int expected = std::min(notches * QApplication::wheelScrollLines(), bar->pageStep());
        QVERIFY(bar->pageStep() >= rowsHigh - 1);
        Wheel(e, -120 * notches);
        QCOMPARE(bar->value(), expected);
        Wheel(e, 120 * notches);
        QCOMPARE(bar->value(), 0);
    }

    void mouse_data() { AddKindColumn(); }
    // A click puts the caret where it points, a drag selects, a double click takes a word.
    void mouse()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        e.load(QStringLiteral("first line\r\nsecond line\r\nthird line"));
        QWidget *viewport = e.widget->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, PointOfLine(e, 1, 3));
        QCOMPARE(e.beforeCaret(), QStringLiteral("first line\r\n"));

        QTest::mousePress(viewport, Qt::LeftButton, {}, PointOfLine(e, 0, 3));
        QTest::mouseMove(viewport, PointOfLine(e, 2, 3));
        QMouseEvent drag(QEvent::MouseMove, PointOfLine(e, 2, 3),
                         viewport->mapToGlobal(PointOfLine(e, 2, 3)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &drag);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, PointOfLine(e, 2, 3));
        QCOMPARE(e.selected(), QStringLiteral("first line\r\nsecond line\r\n"));

        const int secondWordX =
            QFontMetrics(e.widget->font()).horizontalAdvance(QStringLiteral("second li")) + 4;
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, PointOfLine(e, 1, secondWordX));
        QCOMPARE(e.selected(), QStringLiteral("line"));
    }

    // In a view too low for the row under the pointer, a double or triple click takes the
    // word or line that the plain-text edit takes: only the first press scrolls the view.
    void multiClicksInALowView()
    {
        Editor plain = Make(QStringLiteral("plain"));
        Editor lazy = Make(QStringLiteral("lazy"));
        const int spacing = QFontMetrics(plain.widget->font()).lineSpacing();
        for (int height = spacing + 12; height <= 3 * spacing; height += 3) {
            for (const bool triple : {false, true}) {
                for (Editor *e : {&plain, &lazy}) {
                    e->widget->resize(300, height);
                    e->load(QStringLiteral("one two\r\nthree four\r\nfive six\r\nseven"));
                    QWidget *viewport = e->widget->viewport();
                    const QPoint point(30, viewport->height() - 3);
                    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
                    if (triple)
                        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
                }
                const QString at = QStringLiteral("height %1, %2 click")
                                       .arg(height)
                                       .arg(triple ? "triple" : "double");
                QVERIFY2(lazy.selected() == plain.selected(), qPrintable(at));
                QVERIFY2(lazy.widget->verticalScrollBar()->value()
                             == plain.widget->verticalScrollBar()->value(),
                         qPrintable(at));
            }
        }
    }

    // A click on the selection that does not become a drag places the caret where it points,
    // without scrolling, as in the plain-text edit, however low the view.
    void clickOnTheSelectionKeepsTheView()
    {
        Editor plain = Make(QStringLiteral("plain"));
        Editor lazy = Make(QStringLiteral("lazy"));
        const int spacing = QFontMetrics(plain.widget->font()).lineSpacing();
        for (int height = spacing + 12; height <= 3 * spacing; height += 3) {
            for (Editor *e : {&plain, &lazy}) {
                e->widget->resize(300, height);
                e->load(QStringLiteral("one two\r\nthree four\r\nfive six\r\nseven"));
                Play(e->widget.get(), QStringLiteral("Ctrl+A"));
                QTest::mouseClick(e->widget->viewport(), Qt::LeftButton, {},
                                  QPoint(30, e->widget->viewport()->height() - 3));
            }
            const QString at = QStringLiteral("height %1").arg(height);
            QVERIFY2(lazy.beforeCaret() == plain.beforeCaret(), qPrintable(at));
            QVERIFY2(lazy.widget->verticalScrollBar()->value()
                         == plain.widget->verticalScrollBar()->value(),
                     qPrintable(at));
        }
    }

    void tripleClick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("selected");
        for (const char *kind : Kinds) {
            QTest::addRow("%s: the clicked line", kind)
                << QString::fromLatin1(kind) << QString() << QStringLiteral("second line\r\n");
            // Keys between the second click and the third move the caret, and the line
            // taken is the caret's.
            QTest::addRow("%s: after a key", kind)
                << QString::fromLatin1(kind) << QStringLiteral("Up")
                << QStringLiteral("first line\r\n");
        }
    }

    // A third click takes the whole line the caret is on, as in the plain-text edit.
    void tripleClick()
    {
        QFETCH(QString, kind);
        QFETCH(QString, between);
        Editor e = Make(kind);
        e.load(QStringLiteral("first line\r\nsecond line\r\nthird line"));
        QWidget *viewport = e.widget->viewport();
        const QPoint point = PointOfLine(e, 1, 20);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        Play(e.widget.get(), between);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        QTEST(e.selected(), "selected");
    }

    void extendFromClickedUnit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("selected");
        struct Case
        {
            const char *name;
            int clicks;
            const char *between;
            int toLine, x;
            const char *before, *selected;
        };
        // The second of three lines is clicked two or three times near its start; then
        // shift+click on another line at x, after keys or an edit in between.
        const Case cases[] = {
            {"line-upwards", 3, "", 0, 200, "", "first line\r\nsecond line\r\n"},
            {"line-downwards", 3, "", 2, 200, "first line\r\nsecond line\r\nthird line",
             "second line\r\nthird line"},
            {"line-after-keys", 3, "End Right", 0, 200, "", "first line\r\nsecond line\r\n"},
            {"line-after-an-edit", 3, "Ctrl+Home type:X", 0, 200, "",
             "Xfirst line\r\nsecond line\r\n"},
            {"line-after-a-fourth-click", 4, "", 0, 200, "", "first line\r\nsecond line\r\n"},
            // By words the caret goes to the nearer edge of the word under the pointer.
            {"word-upwards", 2, "", 0, 8, "", "first line\r\nsecond"},
            {"word-after-keys", 2, "Right", 0, 8, "", "first line\r\nsecond"},
            {"word-beside-the-text-changes-nothing", 2, "", 0, 200, "first line\r\nsecond",
             "second"},
        };
        for (const char *kind : Kinds)
            for (const Case &c : cases)
                QTest::addRow("%s: %s", kind, c.name)
                    << QString::fromLatin1(kind) << c.clicks << QString::fromLatin1(c.between)
                    << c.toLine << c.x << QString::fromLatin1(c.before)
                    << QString::fromLatin1(c.selected);
    }

    // After a double or triple click, a shift+click extends the selection by whole words or
    // lines from the clicked one, which stays selected, until a plain click. After a triple
    // click, by lines even when a fourth click has taken a word.
    void extendFromClickedUnit()
    {
        QFETCH(QString, kind);
        QFETCH(int, clicks);
        QFETCH(QString, between);
        QFETCH(int, toLine);
        QFETCH(int, x);
        Editor e = Make(kind);
        e.load(QStringLiteral("first line\r\nsecond line\r\nthird line"));
        QWidget *viewport = e.widget->viewport();
        const QPoint point = PointOfLine(e, 1, 20);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        if (clicks >= 3)
            QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        if (clicks == 4) {
            // A fourth click in a row comes as a double click: it takes the word.
            QMouseEvent doubleClick(QEvent::MouseButtonDblClick, point,
                                    viewport->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                                    {});
            QApplication::sendEvent(viewport, &doubleClick);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
            QCOMPARE(e.selected(), QStringLiteral("second"));
        }
        Play(e.widget.get(), between);
        // The shift+click is on another line, too far off to be a third click.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, PointOfLine(e, toLine, x));
        QTEST(e.beforeCaret(), "before");
        QTEST(e.selected(), "selected");
    }

    void clickedWordMovesWithEdits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<QString>("selected");
        struct Case
        {
            const char *name, *between;
            int toColumn;
            const char *selected;
        };
        // "bb" in "aa bb cc" is double-clicked; keys edit the text beside it; then a shift+click
        // in the first or the last word extends the selection from it. Text typed at either
        // end of the clicked word goes after that end; put back there by an undo, it goes
        // before it when the caret stood at its start as it was taken (Delete, Ctrl+Backspace,
        // a selection made leftwards), and after it otherwise.
        const Case cases[] = {
            {"typed-at-its-end", "End Left Left Left type:X", 1, "aa bbX"},
            {"delete-at-its-end-undone", "End Left Left Left Delete Ctrl+Z", 1, "aa bb"},
            {"leftwards-selection-deleted-undone", "End Left Left Shift+Left Delete Ctrl+Z", 1,
             "aa bb"},
            {"rightwards-selection-deleted-undone", "End Left Left Left Shift+Right Delete Ctrl+Z",
             1, "aa bb "},
            {"ctrl-backspace-at-its-start-undone", "Home Right Right Right Ctrl+Backspace Ctrl+Z",
             8, "aa bb cc"},
            {"backspace-at-its-start-undone", "Home Right Right Right Backspace Ctrl+Z", 8,
             "bb cc"},
        };
        for (const char *kind : Kinds)
            for (const Case &c : cases)
                QTest::addRow("%s: %s", kind, c.name)
                    << QString::fromLatin1(kind) << QString::fromLatin1(c.between) << c.toColumn
                    << QString::fromLatin1(c.selected);
    }

    // The clicked word moves with the text as edits go on around it, as in the plain-text edit.
    void clickedWordMovesWithEdits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, between);
        QFETCH(int, toColumn);
        Editor e = Make(kind);
        e.load(QStringLiteral("aa bb cc"));
        // Just left of the column's boundary: nearer the start of a word than its end.
        const auto pointAt = [&](int column) {
            const QString before = e.text().left(column);
            return PointOfLine(e, 0,
                               4 + QFontMetrics(e.widget->font()).horizontalAdvance(before) - 1);
        };
        QWidget *viewport = e.widget->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, pointAt(4));
        QCOMPARE(e.selected(), QStringLiteral("bb"));
        Play(e.widget.get(), between);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(toColumn));
        QTEST(e.selected(), "selected");
    }

    // Where the rows wrap anew in the middle of a run of vertical moves, the next one aims
    // at the caret's column on the new rows, not at the column the run had on the old.
    // (The plain-text edit keeps the old column until the caret is put again, so it is not
    // the oracle here.)
    void newWrapMeasuresTheColumnAgain()
    {
        Editor e = Make(QStringLiteral("lazy"));
        e.load(QStringLiteral("abcd ").repeated(60));
        Play(e.widget.get(), QStringLiteral("Ctrl+Right Ctrl+Right Ctrl+Right Down"));
        const auto caretX = [&] {
            return e.widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
        };
        const int wideX = caretX();
        e.widget->resize(e.widget->width() * 2 / 3, e.widget->height());
        const int narrowX = caretX();
        QVERIFY(qAbs(narrowX - wideX) > QFontMetrics(e.widget->font()).horizontalAdvance(u'a'));
        Play(e.widget.get(), QStringLiteral("Down"));
        QCOMPARE(caretX(), narrowX);
    }

    // A drag out of the view leaves it where it is until let go (only the scrolling at the
    // edges moves it); let go, the caret is brought into view, as in the plain-text edit.
    void dragOutOfTheView()
    {
        QString lines;
        for (int i = 0; i < 60; ++i)
            lines += QStringLiteral("line %1\r\n").arg(i);
        int released[2] = {};
        for (int k = 0; k < 2; ++k) {
            Editor e = Make(QString::fromLatin1(Kinds[k]));
            e.load(lines);
            QWidget *viewport = e.widget->viewport();
            QScrollBar *bar = e.widget->verticalScrollBar();
            const QPoint below(40, viewport->height() + 200);
            QTest::mousePress(viewport, Qt::LeftButton, {}, PointOfLine(e, 1, 40));
            QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
            QCOMPARE(bar->value(), 0);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
            released[k] = bar->value();
            QVERIFY(released[k] > 0);
        }
        QCOMPARE(released[1], released[0]);
    }

    void dropText_data() { AddKindColumn(); }
    // Text dropped from elsewhere goes in where it is let go, breaks made CR LF.
    void dropText()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        e.load(QStringLiteral("first line\r\nsecond line"));
        QWidget *viewport = e.widget->viewport();
        QMimeData data;
        data.setText(QStringLiteral("dropped\n"));
        const QPoint point = PointOfLine(e, 1, 1);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QCOMPARE(e.text(), QStringLiteral("first line\r\ndropped\r\nsecond line"));
    }

    // Ctrl and the wheel, or Ctrl and plus, minus and 0, make the text larger, smaller and
    // as it was; the text does not scroll. "wheel:N" turns the wheel N notches with Ctrl.
    void zoom_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("pixels");
        QTest::newRow("wheel-up-two-down-one") << "wheel:2 wheel:-1" << 16;
        QTest::newRow("ctrl-plus") << "Ctrl++" << 16;
        QTest::newRow("ctrl-shift-plus") << "Ctrl+Shift++" << 16;
        QTest::newRow("ctrl-equal-as-plus") << "Ctrl+= Ctrl+=" << 17;
        QTest::newRow("ctrl-minus") << "Ctrl+-" << 14;
        QTest::newRow("keypad-plus") << "Ctrl+Num++" << 16;
        QTest::newRow("ctrl-0-after-keys") << "Ctrl++ Ctrl++ Ctrl+- Ctrl+0" << 15;
        QTest::newRow("ctrl-0-after-the-wheel") << "wheel:-3 Ctrl+0" << 15;
        QTest::newRow("ctrl-0-unzoomed") << "Ctrl+0" << 15;
        QTest::newRow("zoom-after-reset") << "Ctrl+- Ctrl+0 Ctrl++" << 16;
    }
    void zoom()
    {
        QFETCH(QString, script);
        Editor e = Make(QStringLiteral("lazy"));
        e.load(QStringLiteral("some text"));
        QFont font = e.widget->font();
        font.setPixelSize(15);
        e.widget->setFont(font);
        for (const QString &step : script.split(u' ')) {
            if (step.startsWith(u"wheel:"))
                Wheel(e, 120 * step.mid(6).toInt(), Qt::ControlModifier);
            else
                Play(e.widget.get(), step);
        }
        QTEST(e.widget->font().pixelSize(), "pixels");
        QCOMPARE(e.text(), QStringLiteral("some text"));
        QCOMPARE(e.widget->verticalScrollBar()->value(), 0);
    }

    void contextMenu_data() { AddKindColumn(); }
    // The context menu offers the same entries, enabled alike.
    void contextMenu()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        e.load(QStringLiteral("some text"));
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        std::unique_ptr<QMenu> fresh(e.menu());
        QCOMPARE(MenuEntries(fresh.get()),
                 QStringList({"Undo (off)", "Redo (off)", "Cut (off)", "Copy (off)", "Paste",
                              "Delete (off)", "Select All"}));
        Play(e.widget.get(), QStringLiteral("type:x Shift+Right"));
        std::unique_ptr<QMenu> edited(e.menu());
        QCOMPARE(MenuEntries(edited.get()), QStringList({"Undo", "Redo (off)", "Cut", "Copy",
                                                         "Paste", "Delete", "Select All"}));
        const QList<QAction *> actions = edited->actions();
        const auto cut = std::find_if(actions.begin(), actions.end(), [](QAction *a) {
            return a->objectName() == QLatin1String("edit-cut");
        });
        QVERIFY(cut != actions.end());
        (*cut)->trigger();
        QCOMPARE(e.text(), QStringLiteral("xome text"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s"));
    }

    void inputMethod_data() { AddKindColumn(); }
    // Text being composed is not part of the text until committed; the input method sees
    // the text around the caret.
    void inputMethod()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        e.load(QStringLiteral("春天\r\n你好"));
        Play(e.widget.get(), QStringLiteral("Ctrl+End"));
        QInputMethodEvent composing(QStringLiteral("shijie"), {});
        QApplication::sendEvent(e.widget.get(), &composing);
        QCOMPARE(e.text(), QStringLiteral("春天\r\n你好"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("世界"));
        QApplication::sendEvent(e.widget.get(), &commit);
        QCOMPARE(e.text(), QStringLiteral("春天\r\n你好世界"));
        QCOMPARE(e.beforeCaret(), e.text());
        QVERIFY(e.widget->inputMethodQuery(Qt::ImEnabled).toBool());
        QCOMPARE(e.widget->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QStringLiteral("你好世界"));
        QCOMPARE(e.widget->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
        QVERIFY(e.widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().height() > 0);
    }

    void inputMethodRevealsTheCaret_data()
    {
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replaced");
        QTest::addRow("composing") << QStringLiteral("ni") << QString() << 0;
        QTest::addRow("committing") << QString() << QStringLiteral("你") << 0;
        QTest::addRow("replacing") << QString() << QStringLiteral("你") << 2;
        QTest::addRow("deleting") << QString() << QString() << 2;
        QTest::addRow("nothing") << QString() << QString() << 0;
    }

    // What an input method sends brings the caret into view after the view was scrolled
    // away from it, unless it only deletes around the caret or sends nothing, as in the
    // plain-text edit.
    void inputMethodRevealsTheCaret()
    {
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(int, replaced);
        Editor plain = Make(QStringLiteral("plain"));
        Editor lazy = Make(QStringLiteral("lazy"));
        for (Editor *e : {&plain, &lazy}) {
            ScrollAwayFromTheCaret(*e, QStringLiteral("Right Right Right"));
            QInputMethodEvent event(preedit, {});
            event.setCommitString(commit, -1, replaced);
            QApplication::sendEvent(e->widget.get(), &event);
        }
        QCOMPARE(lazy.widget->verticalScrollBar()->value(),
                 plain.widget->verticalScrollBar()->value());
        QCOMPARE(lazy.text(), plain.text());
    }

    void deleteAroundTheCaret_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("before");
        struct Case
        {
            const char *name;
            int from, length;
            const char *text, *before;
        };
        // The caret stands after "abcd" in "abcdefgh".
        const Case cases[] = {
            {"before-the-caret", -2, 2, "abefgh", "ab"},
            {"away-before-the-caret", -4, 2, "cdefgh", "cd"},
            {"across-the-caret", -1, 3, "abcgh", "abc"},
            {"after-the-caret", 1, 2, "abcdeh", "abcd"},
        };
        for (const char *kind : Kinds)
            for (const Case &c : cases)
                QTest::addRow("%s: %s", kind, c.name)
                    << QString::fromLatin1(kind) << c.from << c.length
                    << QString::fromLatin1(c.text) << QString::fromLatin1(c.before);
    }

    // An input method that deletes around the caret, committing nothing, leaves the caret
    // where it was in the text.
    void deleteAroundTheCaret()
    {
        QFETCH(QString, kind);
        QFETCH(int, from);
        QFETCH(int, length);
        Editor e = Make(kind);
        e.load(QStringLiteral("abcdefgh"));
        Play(e.widget.get(), QStringLiteral("Right Right Right Right"));
        QInputMethodEvent deletion;
        deletion.setCommitString(QString(), from, length);
        QApplication::sendEvent(e.widget.get(), &deletion);
        QTEST(e.text(), "text");
        QTEST(e.beforeCaret(), "before");
    }

    // Keys that reach the view while text is composed step over whole characters of the
    // text, not over the composition, and a point anywhere answers a place in the text. (The
    // plain-text edit deletes half of the emoji here, so it is no oracle for this.)
    void keysWhileComposing()
    {
        Editor e = Make(QStringLiteral("lazy"));
        e.load(QStringLiteral("a\U0001F600b \U0001F600c"));
        Play(e.widget.get(), QStringLiteral("Right"));
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        QApplication::sendEvent(e.widget.get(), &composing);
        Play(e.widget.get(), QStringLiteral("Delete End Left Left"));
        QCOMPARE(e.text(), QStringLiteral("ab \U0001F600c"));
        QCOMPARE(e.beforeCaret(), QStringLiteral("ab "));
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(e.widget.get())->textInterface();
        // A screen reader's edit while text is composed, then Delete, as the fuzz target once
        // played it (the plain-text edit crashes on it).
        QAccessible::queryAccessibleInterface(e.widget.get())
            ->editableTextInterface()
            ->insertText(0, QStringLiteral("\U0001F600"));
        Play(e.widget.get(), QStringLiteral("Delete"));
        QCOMPARE(e.text().size(), text->characterCount());
        for (int x = 0; x < 200; x += 3) {
            const int offset =
                text->offsetAtPoint(e.widget->viewport()->mapToGlobal(QPoint(x, 10)));
            QVERIFY2(offset >= 0 && offset <= text->characterCount(),
                     qPrintable(QString::number(x)));
        }
    }

    void undoStepsWithAnInputMethod_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<int>("replacementStart");
        QTest::addColumn<QString>("afterOneUndo");
        QTest::addColumn<QString>("afterTwoUndos");
        for (const char *kind : Kinds) {
            const auto row = [kind](const char *name) -> QTestData & {
                return QTest::addRow("%s-%s", kind, name) << QString::fromLatin1(kind);
            };
            row("ideograph") << QStringLiteral("你") << 0 << QStringLiteral("xab")
                             << QStringLiteral("x");
            row("replacing-the-last")
                << QStringLiteral("你") << -1 << QStringLiteral("xab") << QStringLiteral("x");
            // A commit that holds a break is not joined by what is typed next.
            row("with-a-cr") << QStringLiteral("b\rc") << 0 << QStringLiteral("xabb\r\nc")
                             << QStringLiteral("xab");
            row("with-an-lf-replacing-the-last")
                << QStringLiteral("b\nc") << -1 << QStringLiteral("xab\r\nc")
                << QStringLiteral("xab");
        }
    }
    // What an input method commits begins an undo step, and keys typed after it join it
    // unless it held a line break.
    void undoStepsWithAnInputMethod()
    {
        QFETCH(QString, kind);
        QFETCH(QString, committed);
        QFETCH(int, replacementStart);
        QFETCH(QString, afterOneUndo);
        QFETCH(QString, afterTwoUndos);
        Editor e = Make(kind);
        e.load(QStringLiteral("x"));
        Play(e.widget.get(), QStringLiteral("End type:ab"));
        QInputMethodEvent commit;
        commit.setCommitString(committed, replacementStart, replacementStart != 0 ? 1 : 0);
        QApplication::sendEvent(e.widget.get(), &commit);
        Play(e.widget.get(), QStringLiteral("type:_ Ctrl+Z"));
        QCOMPARE(e.text(), afterOneUndo);
        Play(e.widget.get(), QStringLiteral("Ctrl+Z"));
        QCOMPARE(e.text(), afterTwoUndos);
    }

    void screenReader_data() { AddKindColumn(); }
    // A screen reader reads the text, the caret and words, moves the caret and edits.
    void screenReader()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        e.load(QStringLiteral("one two\r\nthree"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(e.widget.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().multiLine);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(CrLfBreaks(text->text(0, text->characterCount())), e.text());
        Play(e.widget.get(), QStringLiteral("Ctrl+End"));
        QCOMPARE(text->cursorPosition(), text->characterCount());
        text->setCursorPosition(1);
        QCOMPARE(e.beforeCaret(), QStringLiteral("o"));
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("two"));
        QCOMPARE(text->text(start, end), QStringLiteral("two"));
        text->setSelection(0, 0, 3);
        QCOMPARE(e.selected(), QStringLiteral("one"));
        QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
        QVERIFY(editable);
        editable->insertText(0, QStringLiteral("Z"));
        QCOMPARE(e.text(), QStringLiteral("Zone two\r\nthree"));
    }

    void linesAreRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        const QString paragraph = QStringLiteral(
            "The titles are on the left. Click one and its article appears on the right. The "
            "arrow keys, Home, End, Page Up and Page Down move between titles.");
        QTest::newRow("short-lines") << QStringLiteral("one\r\ntwo three\r\n\r\nfour") << false;
        QTest::newRow("wrapped-paragraph")
            << QStringLiteral("Welcome\r\n\r\n") + paragraph + CrLf + paragraph << true;
        QTest::newRow("chinese-paragraph")
            << QString(4, u'x') + CrLf
                   + QStringLiteral(
                       "冰化了，小河又开始说话。它先是很小声，像刚睡醒的孩子，在石头缝里"
                       "嘀嘀咕咕。过了几天，山上的雪水下来了，它的声音就大了，一路跑过"
                       "竹林，跑过田埂，跑到村口那座旧石桥下面。")
            << true;
        QTest::newRow("paragraph-longer-than-a-piece")
            << MadeLine(3 * TextDocument::PieceLength, {"word", "line", "row"}, {" "}) << true;
    }
    // A screen reader's line is a row on screen, as the plain-text edit gives it: a reader
    // going down a paragraph reads the row the caret is on, not the paragraph again. The
    // view's rows hold every offset, the space a row wraps at and a line's break with the row
    // before them, so the rows read one after another make up the whole text.
    void linesAreRows()
    {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QStringList rows[2];
        for (int k = 0; k < 2; ++k) {
            const bool view = k == 1;
            Editor e = Make(QString::fromLatin1(Kinds[k]));
            e.load(text);
            QAccessibleTextInterface *reader =
                QAccessible::queryAccessibleInterface(e.widget.get())->textInterface();
            const int count = reader->characterCount();
            QList<int> starts;
            for (int offset = 0; offset <= count; ++offset) {
                int start = 0;
                int end = 0;
                const QString row =
                    reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
                if (view)
                    QVERIFY2(
                        start <= offset && (offset < end || offset == count),
                        qPrintable(QStringLiteral("%1-%2 at %3").arg(start).arg(end).arg(offset)));
                if (!starts.contains(start)) {
                    starts << start;
                    rows[k] << row.trimmed();
                }
            }
            if (!view)
                continue;
            int start = 0;
            int end = 0;
            QString read = reader->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
            for (int previousEnd = end;; previousEnd = end) {
                const QString next =
                    reader->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
                if (start < 0)
                    break;
                QCOMPARE(start, previousEnd);
                read += next;
            }
            QCOMPARE(read, text);
        }
        QCOMPARE(rows[1], rows[0]);
        QCOMPARE(rows[0].size() > text.count(CrLf) + 1, wraps);
    }

    // A line of several laid-out pieces moves, selects and edits as one line.
    void rowsShrinkUnderTheTop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QString>("action");
        for (const char *kind : Kinds) {
            QTest::addRow("%s/enter", kind) << QString::fromLatin1(kind) << 5 << "enter";
            QTest::addRow("%s/zoom-out", kind) << QString::fromLatin1(kind) << 17 << "zoom-out";
        }
    }
    // A long paragraph scrolled into its later rows, then made shorter in rows above the view's
    // top (a break typed before it, a smaller font): the view shows what is left, and paints.
    void rowsShrinkUnderTheTop()
    {
        QFETCH(QString, kind);
        QFETCH(int, notches);
        QFETCH(QString, action);
        Editor e = Make(kind);
        QStringList words;
        for (int i = 0; i < 400; ++i)
            words << QStringLiteral("word%1").arg(i, 3, 10, QChar(u'0'));
        QString text = words.join(u' ');
        for (int i = 0; i < 200; ++i)
            text += CrLf + QStringLiteral("line %1").arg(i);
        e.load(text);
        QTest::mouseClick(e.widget->viewport(), Qt::LeftButton, {}, PointOfLine(e, 0));
        Wheel(e, -120 * notches);
        if (action == u"enter") {
            Play(e.widget.get(), QStringLiteral("Return"));
            text.prepend(CrLf);
        } else {
            Wheel(e, -120 * 5, Qt::ControlModifier);
        }
        QVERIFY(!e.widget->grab().isNull());
        QCOMPARE(e.text(), text);
    }

    // Screen readers and other processes give positions that may be anywhere: they are kept
    // inside the text and off the middle of a line break or a character, as a text cursor
    // keeps them, and the index stays that of the text.
    void rangesFromOutside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("result");
        const QString abc = QStringLiteral("abc");
        QTest::newRow("delete-past-the-end") << abc << "delete" << 2 << 50 << "ab";
        QTest::newRow("delete-from-before-the-start") << abc << "delete" << -5 << 1 << "bc";
        QTest::newRow("delete-reversed") << abc << "delete" << 3 << 1 << "a";
        QTest::newRow("delete-at-the-end") << abc << "delete" << 3 << 4 << "abc";
        QTest::newRow("delete-everything-and-more") << abc << "delete" << INT_MIN << INT_MAX << "";
        QTest::newRow("insert-before-the-start") << abc << "insert" << -1 << 0 << "xabc";
        QTest::newRow("insert-past-the-end") << abc << "insert" << 4 << 0 << "abcx";
        QTest::newRow("insert-far-past-the-end") << abc << "insert" << INT_MAX << 0 << "abcx";
        QTest::newRow("replace-reversed") << abc << "replace" << 2 << 0 << "xc";
        const QString broken = QStringLiteral("a\r\nb");
        QTest::newRow("insert-inside-a-break") << broken << "insert" << 2 << 0 << "ax\r\nb";
        QTest::newRow("delete-from-inside-a-break") << broken << "delete" << 2 << 4 << "a";
        QTest::newRow("delete-to-inside-a-break") << broken << "delete" << 0 << 2 << "\r\nb";
        const QString pair = QStringLiteral("a\U0001F600b");
        QTest::newRow("insert-inside-a-surrogate-pair")
            << pair << "insert" << 2 << 0 << QStringLiteral("ax\U0001F600b");
        QTest::newRow("insert-lone-cr") << abc << "insertcr" << 1 << 0 << "ax\r\nybc";
        QTest::newRow("insert-lone-lf-after-a-break")
            << broken << "insertlf" << 3 << 0 << "a\r\n\r\nb";
    }
    void rangesFromOutside()
    {
        QFETCH(QString, text);
        QFETCH(QString, call);
        QFETCH(int, start);
        QFETCH(int, end);
        Editor e = Make(QStringLiteral("lazy"));
        auto *view = static_cast<TextView *>(e.widget.get());
        e.load(text);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
        QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
        if (call == u"delete")
            editable->deleteText(start, end);
        else if (call == u"insert")
            editable->insertText(start, QStringLiteral("x"));
        else if (call == u"insertcr")
            editable->insertText(start, QStringLiteral("x\ry"));
        else if (call == u"insertlf")
            editable->insertText(start, QStringLiteral("\n"));
        else
            editable->replaceText(start, end, QStringLiteral("x"));
        QTEST(view->PlainText(), "result");
        QCOMPARE(IndexDifference(view->Document()), QString());
        QVERIFY(!view->grab().isNull());
        // Where characters are drawn is asked of any offset, and answered for those that exist.
        QAccessibleTextInterface *reader = accessible->textInterface();
        for (const int offset : {INT_MIN, -1, int(view->PlainText().size()) + 1, INT_MAX})
            QVERIFY(reader->characterRect(offset).isNull());
        QVERIFY(!reader->characterRect(0).isNull());
        reader->setSelection(0, INT_MIN, INT_MAX);
        QCOMPARE(view->SelectedText(), view->PlainText());
        reader->setCursorPosition(-7);
        QCOMPARE(view->CursorPosition(), 0);
    }

    // What a screen reader is told of each change: Qt's own event class for it, with the
    // positions it happened at.
    void accessibilityEvents_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("load") << ""
                              << "load:ab" << QStringList{"insert 0 ab", "cursor 0"};
        QTest::newRow("reload") << "ab"
                                << "load:cd" << QStringList{"update 0 ab cd", "cursor 0"};
        QTest::newRow("load-empty") << "ab"
                                    << "load:" << QStringList{"remove 0 ab", "cursor 0"};
        QTest::newRow("type") << "ab"
                              << "End type:x" << QStringList{"cursor 2", "insert 2 x", "cursor 3"};
        QTest::newRow("backspace")
            << "ab"
            << "End Backspace" << QStringList{"cursor 2", "remove 1 b", "cursor 1"};
        QTest::newRow("undo") << "ab"
                              << "End type:x Ctrl+Z"
                              << QStringList{"cursor 2", "insert 2 x", "cursor 3", "remove 2 x",
                                             "cursor 2"};
        QTest::newRow("select") << "ab"
                                << "Shift+Right" << QStringList{"selection 0 1", "cursor 1"};
        QTest::newRow("type-over-selection")
            << "ab"
            << "Shift+Right type:x"
            << QStringList{"selection 0 1", "cursor 1", "update 0 a x", "selection 1 1"};
        // A long change goes with its first characters only, never half a character.
        const QString many = QString(TextView::MaxReportedChange, u'a');
        QTest::newRow("load-long")
            << ""
            << "load:" + many + "b" << QStringList{"insert 0 " + many, "cursor 0"};
        QTest::newRow("reload-long-cut-before-a-pair")
            << many << "load:" + many.first(many.size() - 1) + QStringLiteral("😀b")
            << QStringList{"update 0 " + many + " " + many.first(many.size() - 1), "cursor 0"};
        QTest::newRow("delete-long")
            << many + "b"
            << "Ctrl+A Delete"
            << QStringList{"selection 0 4097", "cursor 4097", "remove 0 " + many, "selection 0 0",
                           "cursor 0"};
    }
    void accessibilityEvents()
    {
        QFETCH(QString, start);
        QFETCH(QString, script);
        Editor e = Make(QStringLiteral("lazy"));
        auto *view = static_cast<TextView *>(e.widget.get());
        view->SetPlainText(start);
        static QStringList recorded;
        recorded.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (auto *update = dynamic_cast<QAccessibleTextUpdateEvent *>(event))
                recorded << QStringLiteral("update %1 %2 %3")
                                .arg(update->changePosition())
                                .arg(update->textRemoved(), update->textInserted());
            else if (auto *insert = dynamic_cast<QAccessibleTextInsertEvent *>(event))
                recorded << QStringLiteral("insert %1 %2")
                                .arg(insert->changePosition())
                                .arg(insert->textInserted());
            else if (auto *remove = dynamic_cast<QAccessibleTextRemoveEvent *>(event))
                recorded << QStringLiteral("remove %1 %2")
                                .arg(remove->changePosition())
                                .arg(remove->textRemoved());
            else if (auto *selection = dynamic_cast<QAccessibleTextSelectionEvent *>(event))
                recorded << QStringLiteral("selection %1 %2")
                                .arg(selection->selectionStart())
                                .arg(selection->selectionEnd());
            else if (auto *cursor = dynamic_cast<QAccessibleTextCursorEvent *>(event))
                recorded << QStringLiteral("cursor %1").arg(cursor->cursorPosition());
            else if (event->type() == QAccessible::TextUpdated
                     || event->type() == QAccessible::TextInserted
                     || event->type() == QAccessible::TextRemoved
                     || event->type() == QAccessible::TextCaretMoved
                     || event->type() == QAccessible::TextSelectionChanged)
                recorded << QStringLiteral("wrong class for event %1").arg(int(event->type()));
        });
        SetAccessibilityActive(true);
        if (script.startsWith(u"load:"))
            view->SetPlainText(script.mid(5));
        else
            Play(view, script);
        QAccessible::installUpdateHandler(nullptr);
        SetAccessibilityActive(false);
        QTEST(recorded, "events");
    }

    // A word is found in the text, not in the piece that shows it: a line of 10,000 letters
    // is one word for a double click, Ctrl+Right and Ctrl+Backspace alike.
    void wordsAcrossTheCut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("length");
        for (const char *kind : Kinds) {
            QTest::addRow("%s/ctrl-right", kind) << kind << "Ctrl+Right" << 10000 << 10000;
            QTest::addRow("%s/ctrl-left-from-end", kind)
                << kind << "Ctrl+End Ctrl+Left" << 0 << 10000;
            QTest::addRow("%s/ctrl-backspace", kind)
                << kind << "Ctrl+Right Ctrl+Backspace" << 0 << 0;
        }
    }
    void wordsAcrossTheCut()
    {
        QFETCH(QString, kind);
        QFETCH(QString, script);
        Editor e = Make(kind);
        e.load(QString(5000, u'a') + QString(5000, u'B'));
        Play(e.widget.get(), script);
        QTEST(int(e.beforeCaret().size()), "caret");
        QTEST(int(e.text().size()), "length");
    }
    // A double click takes what the plain-text edit takes at the same place: a run of
    // ideographs is one word, punctuation is a word of its own, and a click on the spaces
    // after a word takes that word.
    void doubleClickTakesTheEditsWord_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("before"); // what the line holds left of the click
        const struct
        {
            const char *name;
            const char *line;
            const char *before;
        } rows[] = {
            {"ideographs", "春天来了 小河", "春天"},
            {"after-ideographs", "春天来了 小河", "春天来了 小"},
            {"latin", "quiet margin lamp", "quiet mar"},
            {"spaces-after-a-word", "quiet     margin", "quiet  "},
            {"punctuation", "foo.bar, baz", "foo."},
            {"run-of-punctuation", "wait... what", "wait."},
            {"apostrophe", "don't stop", "do"},
            {"emoji-inside", "x😀y z", "x😀"},
            {"line-start", "  indented", " "},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.line) << QString::fromUtf8(row.before);
    }
    void doubleClickTakesTheEditsWord()
    {
        QFETCH(QString, line);
        QFETCH(QString, before);
        QStringList selected;
        for (const char *kind : Kinds) {
            Editor e = Make(QString::fromLatin1(kind));
            e.load(line + CrLf + QStringLiteral("next"));
            // A little right of the boundary, so that both place the press there.
            const int x = 4 + QFontMetrics(e.widget->font()).horizontalAdvance(before) + 2;
            QTest::mouseDClick(e.widget->viewport(), Qt::LeftButton, {}, PointOfLine(e, 0, x));
            selected << e.selected();
        }
        QVERIFY(!selected.front().isEmpty());
        QCOMPARE(selected.back(), selected.front());
    }

    // Clicked in the first piece of the word, and in its last (the view's top row after
    // Ctrl+End), the word is the same.
    void doubleClickTakesAWordAcrossTheCut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keys");
        for (const char *kind : Kinds) {
            QTest::addRow("%s/first-piece", kind) << QString::fromLatin1(kind) << QString();
            QTest::addRow("%s/last-piece", kind)
                << QString::fromLatin1(kind) << QStringLiteral("Ctrl+End");
        }
    }
    void doubleClickTakesAWordAcrossTheCut()
    {
        QFETCH(QString, kind);
        QFETCH(QString, keys);
        Editor e = Make(kind);
        e.load(QString(5000, u'a') + QString(5000, u'B') + QStringLiteral(" next"));
        if (!keys.isEmpty())
            Play(e.widget.get(), keys);
        QTest::mouseDClick(e.widget->viewport(), Qt::LeftButton, {}, PointOfLine(e, 0, 20));
        QCOMPARE(e.selected(), QString(5000, u'a') + QString(5000, u'B'));
    }

    // A click on the scroll bar's track moves at most the rows on screen, whatever the bar
    // counts: the first row not wholly seen is still on screen after the step. Counted in
    // pieces, the bar's own page is the pieces on the last page: short lines at the end make
    // it many, and as many long lines hold rows the user never saw.
    void pageStepSkipsNoRow_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shortAtEnd");
        for (const int width : {396, 700}) {
            QTest::addRow("counted-in-pieces-%d", width) << 200 << width << 0;
            QTest::addRow("counted-in-pieces-%d-short-lines-at-the-end", width)
                << 200 << width << 40;
            QTest::addRow("counted-in-rows-%d", width) << 100 << width << 0;
        }
    }
    void pageStepSkipsNoRow()
    {
        QFETCH(int, lines);
        QFETCH(int, width);
        QFETCH(int, shortAtEnd);
        Editor e = Make(QStringLiteral("lazy"));
        auto *view = static_cast<TextView *>(e.widget.get());
        view->resize(width, view->height());
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("%1 ")
                        .arg(i, 3, 10, QChar(u'0'))
                        .repeated(i < lines - shortAtEnd ? 115 : 1);
        e.load(text.join(CrLf));
        for (int step = 0; step < 3; ++step) {
            const qsizetype unseen = view->PositionAt(QPoint(6, view->viewport()->height() + 1));
            view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QVERIFY2(!view->CharacterRect(unseen).isNull(), qPrintable(QString::number(step)));
        }
        const qsizetype top = view->PositionAt(QPoint(6, 1));
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        // Back up a page: the row just above the old top is on screen.
        QVERIFY(!view->CharacterRect(top - 3).isNull());
    }

    // Text handed to other programs has LF breaks, as Linux programs expect.
    void copiesHandOutLf_data() { AddKindColumn(); }
    void copiesHandOutLf()
    {
        QFETCH(QString, kind);
        Editor e = Make(kind);
        e.load(QStringLiteral("one\r\ntwo\r\n"));
        Play(e.widget.get(), QStringLiteral("Ctrl+A Ctrl+C"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo\n"));
        if (QGuiApplication::clipboard()->supportsSelection())
            QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
                     QStringLiteral("one\ntwo\n"));
    }

    // Selecting and copying hand other programs the text shared, not copied: it is made when
    // one of them asks. The view's own buffer is then shared with what was offered.
    void offersCopyNothing()
    {
        Editor e = Make(QStringLiteral("lazy"));
        auto *view = static_cast<TextView *>(e.widget.get());
        e.load(QStringLiteral("line\r\n").repeated(200000));
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            Play(view, QStringLiteral("Ctrl+A"));
            QVERIFY(!view->PlainText().isDetached());
        }
        Play(view, QStringLiteral("Ctrl+A Ctrl+C Ctrl+Home"));
        QVERIFY(!view->PlainText().isDetached());
        QCOMPARE(clipboard->text(), QStringLiteral("line\n").repeated(200000));

        // A word copied from a text does not keep the whole of it alive once another opens.
        Play(view, QStringLiteral("Shift+Right Ctrl+C"));
        QString old = view->PlainText();
        e.load(QStringLiteral("another"));
        QVERIFY(old.isDetached());
        QCOMPARE(clipboard->text(), QStringLiteral("l"));
        if (clipboard->supportsSelection())
            QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("l"));
    }

    // What other programs read is what was selected or copied, whole, with LF breaks, also
    // after the text has been edited: ("-" where the X11 selection is not checked: where the
    // platform has none, or as it stands.)
    void offersHoldWhatWasSelected_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("text");
        const QString start = QStringLiteral("one\r\ntwo\r\nthree");
        QTest::newRow("copy") << "Shift+Down Ctrl+C"
                              << "one\n"
                              << "one\n"
                              << start;
        QTest::newRow("copy-then-type-elsewhere") << "Shift+Down Ctrl+C Ctrl+End type:x"
                                                  << "one\n"
                                                  << "one\n"
                                                  << start + "x";
        QTest::newRow("copy-then-type-over-it") << "Shift+Down Ctrl+C type:x"
                                                << "one\n"
                                                << "one\n"
                                                << "xtwo\r\nthree";
        QTest::newRow("cut") << "Shift+Down Ctrl+X"
                             << "one\n"
                             << "one\n"
                             << "two\r\nthree";
        QTest::newRow("cut-then-undo") << "Shift+Down Ctrl+X Ctrl+Z"
                                       << "one\n"
                                       << "-" << start;
        QTest::newRow("copy-all-then-delete") << "Ctrl+A Ctrl+C Delete"
                                              << "one\ntwo\nthree"
                                              << "one\ntwo\nthree"
                                              << "";
        QTest::newRow("paste-own-copy") << "Shift+Down Ctrl+C Ctrl+End Ctrl+V"
                                        << "one\n"
                                        << "one\n"
                                        << start + "one\r\n";
        QTest::newRow("select-then-type-elsewhere")
            << "Ctrl+End Shift+Up Shift+Home Ctrl+Home type:x"
            << "-"
            << "two\r\nthree"
            << "x" + start;
    }
    void offersHoldWhatWasSelected()
    {
        QFETCH(QString, script);
        QFETCH(QString, clipboard);
        QFETCH(QString, selection);
        Editor e = Make(QStringLiteral("lazy"));
        e.load(QStringLiteral("one\r\ntwo\r\nthree"));
        QGuiApplication::clipboard()->clear();
        Play(e.widget.get(), script);
        QTEST(e.text(), "text");
        if (clipboard != u"-")
            QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        if (selection != u"-" && QGuiApplication::clipboard()->supportsSelection())
            QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
                     QString(selection).replace(CrLf, QStringLiteral("\n")));
    }

    // An X11 selection too large to copy on a key press is withdrawn when the text under it
    // changes; a copy of the same size stays on the clipboard.
    void largeSelectionWithdrawnOnEdit()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            QSKIP("the platform has no X11 selection");
        Editor e = Make(QStringLiteral("lazy"));
        const QString text = QString(TextOffers::LargestSelectionCopy + 10, u'a');
        e.load(text);
        Play(e.widget.get(), QStringLiteral("Ctrl+A Ctrl+C Ctrl+Home type:x"));
        QCOMPARE(clipboard->text(QClipboard::Selection), QString());
        QCOMPARE(clipboard->text(), text);
    }

    // Pasting, deleting, undoing and redoing megabytes lays out what is on screen, not every
    // piece of the text: two million characters as one line, and as 25,000 lines.
    void largeEditsLayOutOnlyWhatIsShown_data()
    {
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("one-line") << true;
        QTest::newRow("many-lines") << false;
    }
    void largeEditsLayOutOnlyWhatIsShown()
    {
        QFETCH(bool, oneLine);
        Editor e = Make(QStringLiteral("lazy"));
        auto *view = static_cast<TextView *>(e.widget.get());
        e.load(QStringLiteral("short"));
        const QString large =
            oneLine ? QString(2'000'000, u'x') : (QString(78, u'x') + CrLf).repeated(25'000);
        // Made through the view's functions, not keys or the clipboard: the keys of redo and
        // the clipboard's way differ between platforms, and the suite also runs on X11.
        const auto paste = [&] { view->ReplaceRange(view->CursorPosition(), 0, large); };
        const std::pair<const char *, std::function<void()>> steps[] = {
            {"paste", paste},
            {"undo", [&] { view->Undo(); }},
            {"redo", [&] { view->Redo(); }},
            {"delete-all",
             [&] {
                 view->SelectAll();
                 view->Delete();
             }},
            {"undo-delete", [&] { view->Undo(); }},
        };
        for (const auto &[name, step] : steps) {
            const qint64 before = view->Layouts().LayoutsMade();
            step();
            QVERIFY(!view->grab().isNull());
            // The caret goes to the end of what was pasted; where the rows of a long line fall
            // there is found once, a layout for each piece of the line: no more.
            const qsizetype longLine = oneLine ? view->Document().PieceCount() : 0;
            QVERIFY2(view->Layouts().LayoutsMade() - before < longLine + 100, name);
        }
        QCOMPARE(view->PlainText().size(), large.size() + 5);
    }

    void rowsFollowTheWholeLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("width");
        // Several pieces long, so that rows meet many cuts.
        const qsizetype length = 5 * TextDocument::PieceLength + 321;
        const QStringList space{QStringLiteral(" ")};
        const QStringList latin =
            QStringLiteral("a an the of quiet margin lamp burns boats come home extraordinarily "
                           "unselfconsciousness x yz")
                .split(u' ');
        QStringList longWords;
        for (int n : {1, 3, 9, 27, 45, 70, 110})
            longWords << QString(n, u'w');
        const struct
        {
            const char *name;
            QString line;
        } lines[] = {
            {"words", MadeLine(length, latin, space)},
            {"words-longer-than-rows", MadeLine(length, longWords + latin, space)},
            {"ideographs",
             MadeLine(length,
                      QStringLiteral("春天的 小河 在石头缝里说话 读书的时候 时间会变慢 城市 里的鸟")
                          .split(u' '),
                      {QStringLiteral("，"), QStringLiteral("。"), QString()})},
            {"no-spaces", MadeLine(length,
                                   {QStringLiteral("abcdefghij"), QStringLiteral("klm"),
                                    QStringLiteral("nopqrstuvwxyz0123")},
                                   {QString()})},
            {"mixed-scripts", MadeLine(length,
                                       QStringLiteral("page привет καλημέρα 春天来了 😀😁 สวัสดีครับ "
                                                      "naïve été")
                                           .split(u' '),
                                       {QStringLiteral(" "), QStringLiteral(", "), QString()})},
            {"right-to-left",
             MadeLine(
                 length,
                 QStringLiteral("שלום עולם מרחבא بالعالم مرحبا 2024 page كتاب ספר").split(u' '),
                 space)},
            // Pieces that begin with a left-to-right word still take the line's direction.
            {"right-to-left-among-latin",
             "שלום " + MadeLine(length, latin + QStringList{QStringLiteral("ספר")}, space)},
            {"tabs", MadeLine(length, latin,
                              {QStringLiteral("\t"), QStringLiteral(" \t"), QStringLiteral(" ")})},
        };
        const struct
        {
            const char *name;
            QFont font;
        } fonts[] = {
            {"cjk-9pt", QFont(QStringLiteral("Noto Sans CJK SC"), 9)},
            {"serif-15px",
             [] {
                 QFont font(QStringLiteral("DejaVu Serif"));
                 font.setPixelSize(15);
                 return font;
             }()},
        };
        for (const auto &line : lines)
            for (const auto &font : fonts)
                for (int width : {97, 396, 1000})
                    QTest::addRow("%s/%s/%d", line.name, font.name, width)
                        << line.line << font.font << width;
    }
    // A line cut into pieces wraps as if it were laid out whole: each row starts where Qt
    // starts it in one layout of the line at the view's width, none ends early at a cut.
    void rowsFollowTheWholeLine()
    {
        QFETCH(QString, line);
        QFETCH(QFont, font);
        QFETCH(int, width);
        TextView view;
        view.setFont(font);
        view.resize(width, 300);
        view.show();
        view.SetPlainText(line);
        QVERIFY(view.Document().PieceCount() > 4);
        const QList<QPair<qsizetype, qreal>> expected =
            WholeLineRows(line, font, view.viewport()->width() - 2 * PieceLayouts::Margin);
        const QList<QPair<qsizetype, qreal>> rows = ViewRows(view);
        for (qsizetype row = 0; row < std::min(rows.size(), expected.size()); ++row)
            QVERIFY2(
                rows[row] == expected[row],
                qPrintable(QStringLiteral("row %1 starts at %2 (x %3), in one layout at %4 "
                                          "(x %5): %6")
                               .arg(row)
                               .arg(rows[row].first)
                               .arg(rows[row].second)
                               .arg(expected[row].first)
                               .arg(expected[row].second)
                               .arg(line.mid(std::min(rows[row].first, expected[row].first), 40))));
        QCOMPARE(rows.size(), expected.size());
        // A text this short is counted in rows by the scroll bar: all of them.
        QCOMPARE(view.verticalScrollBar()->maximum() + view.verticalScrollBar()->pageStep(),
                 int(expected.size()));
    }

    // A jump far into a long line lays out the pieces where it lands, not every piece on the
    // way. The rows still follow one layout of the line, but for one place a little before
    // the landing, where a piece starts at its cut and the row before it may end early.
    void farJumpIntoALongLine()
    {
        TextView view;
        const QString line = ShowLongLine(view);
        const qint64 before = view.Layouts().LayoutsMade();
        Play(&view, QStringLiteral("Ctrl+End"));
        QCOMPARE(view.CursorPosition(), line.size());
        const qint64 made = view.Layouts().LayoutsMade() - before;
        // The pieces from the cut to the end, and those the screen shows: a handful.
        QVERIFY2(made <= 2 * (PieceLayouts::AnchorLead + 1),
                 qPrintable(QStringLiteral("%1 pieces laid out for the jump").arg(made)));

        const qsizetype cutPiece = view.Document().PieceCount() - 1 - PieceLayouts::AnchorLead;
        const qsizetype cut = view.Document().NominalPiece(cutPiece).start;
        QCOMPARE(view.Layouts().PieceAt(cutPiece).start, cut);
        QCOMPARE(ViewRows(view), RowsFromCuts(view, line, {0, cut}));
    }

    // While the scroll bar's handle is dragged through a long line, each stop lays out the
    // pieces it shows and one before them, not every piece the handle passed; every row still
    // follows one layout of the line from the last place a piece started at its cut. Let go,
    // moves find every start on the way again.
    void handleDraggedThroughALongLine()
    {
        TextView view;
        const QString line = ShowLongLine(view);
        const PieceLayouts &layouts = view.Layouts();
        QScrollBar *bar = view.verticalScrollBar();
        const auto moveTo = [&](int tenths) {
            const qint64 before = layouts.LayoutsMade();
            bar->setSliderPosition(bar->maximum() * tenths / 10);
            view.viewport()->repaint();
            return layouts.LayoutsMade() - before;
        };

        // Stops about ten pieces apart: far fewer than a jump that is far without a drag.
        constexpr int Stops = 5;
        bar->setSliderDown(true);
        for (int stop = 1; stop <= Stops; ++stop) {
            const qint64 made = moveTo(stop);
            QVERIFY2(made <= 4,
                     qPrintable(QStringLiteral("stop %1: %2 pieces laid out").arg(stop).arg(made)));
        }
        bar->setSliderDown(false);
        QVERIFY(moveTo(Stops + 1) >= 8);

        // The pieces that start at their cut: the first, and one before each stop.
        const TextDocument &doc = view.Document();
        QList<qsizetype> known;
        for (qsizetype piece = 0; piece < doc.PieceCount(); ++piece)
            if (layouts.PieceStartKnown(piece))
                known.append(piece);
        QList<qsizetype> cuts;
        for (qsizetype piece : known)
            if (layouts.PieceAt(piece).start == doc.NominalPiece(piece).start)
                cuts.append(doc.NominalPiece(piece).start);
        QCOMPARE(cuts.size(), Stops + 1);
        QCOMPARE(ViewRows(view), RowsFromCuts(view, line, cuts));
    }

    void longLineAcrossPieces()
    {
        Editor e = Make(QStringLiteral("lazy"));
        auto *view = static_cast<TextView *>(e.widget.get());
        QString line;
        while (line.size() < 3 * TextDocument::PieceLength)
            line += QStringLiteral("lorem ipsum dolor sit amet ");
        e.load(line + CrLf + QStringLiteral("after"));
        const qsizetype cut = view->Layouts().PieceAt(1).start;
        QVERIFY(cut > 0 && cut < line.size());
        view->SetCursorPosition(cut - 3);
        Play(view, QStringLiteral("Right Right Right Right Right Right"));
        QCOMPARE(view->CursorPosition(), cut + 3);
        Play(view,
             QStringLiteral("Shift+Left Shift+Left Shift+Left Shift+Left Shift+Left Shift+Left"));
        QCOMPARE(view->SelectedText(), line.mid(cut - 3, 6));
        Play(view, QStringLiteral("type:X"));
        QCOMPARE(view->PlainText(), line.first(cut - 3) + "X" + line.mid(cut + 3) + CrLf + "after");
        Play(view, QStringLiteral("Ctrl+End Up End"));
        QCOMPARE(view->PlainText().first(view->CursorPosition()).size(), line.size() - 5);
    }
};

QTEST_MAIN(TextViewTest)
#include "tst_textview.moc"
