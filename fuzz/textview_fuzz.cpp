// SPDX-License-Identifier: MIT
// The text view against the plain-text edit it replaced, both driven by one script of what
// a user, an input method and a screen reader do: keys, typing, clicks, drags, the wheel,
// pastes of awkward text, compositions with replacement ranges, and the accessible text
// interfaces given any offsets. After every step the two must hold the same text (breaks
// compared as CR LF), the same caret and selection, and the same clipboard; the view must
// have the index of its text, a caret only where a caret may stand, and must have told
// screen readers of changes that fit its text.
//
// Where the two differ on purpose, or where the plain-text edit is wrong, the plain-text
// edit is handed what the view makes of the step, and only there: each such difference is
// a function of PlainTextOracle.h, named for it and explained there, shared with the tests.
//
// The offscreen platform has no input method, so before a click the script commits what is
// being composed, as an input method does.
//
// The first byte picks a starting text; then each step takes a byte for what it is and a
// few more for its arguments. With WRENNET_FUZZ_SCRIPT set, the script is printed in words.
#include "AccessibilityOn.h"
#include "IndexChecks.h"
#include "PlainTextOracle.h"
#include "TextView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// --- The script's vocabulary ---

struct Key
{
    const char *name;
    QKeyCombination key;
};

constexpr Qt::KeyboardModifier Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifier Shift = Qt::ShiftModifier;

const Key Keys[] = {
    {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},
    {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"PgUp", Qt::Key_PageUp},
    {"PgDown", Qt::Key_PageDown},
    {"Ctrl+Left", Ctrl | Qt::Key_Left},
    {"Ctrl+Right", Ctrl | Qt::Key_Right},
    {"Ctrl+Home", Ctrl | Qt::Key_Home},
    {"Ctrl+End", Ctrl | Qt::Key_End},
    {"Shift+Left", Shift | Qt::Key_Left},
    {"Shift+Right", Shift | Qt::Key_Right},
    {"Shift+Up", Shift | Qt::Key_Up},
    {"Shift+Down", Shift | Qt::Key_Down},
    {"Shift+Home", Shift | Qt::Key_Home},
    {"Shift+End", Shift | Qt::Key_End},
    {"Shift+PgUp", Shift | Qt::Key_PageUp},
    {"Shift+PgDown", Shift | Qt::Key_PageDown},
    {"Ctrl+Shift+Left", Ctrl | Shift | Qt::Key_Left},
    {"Ctrl+Shift+Right", Ctrl | Shift | Qt::Key_Right},
    {"Ctrl+Shift+Home", Ctrl | Shift | Qt::Key_Home},
    {"Ctrl+Shift+End", Ctrl | Shift | Qt::Key_End},
    {"Backspace", Qt::Key_Backspace},
    {"Delete", Qt::Key_Delete},
    {"Ctrl+Backspace", Ctrl | Qt::Key_Backspace},
    {"Ctrl+Delete", Ctrl | Qt::Key_Delete},
    {"Return", Qt::Key_Return},
    {"Enter", Qt::Key_Enter},
    {"Ctrl+A", Ctrl | Qt::Key_A},
    {"Ctrl+C", Ctrl | Qt::Key_C},
    {"Ctrl+X", Ctrl | Qt::Key_X},
    {"Ctrl+V", Ctrl | Qt::Key_V},
    {"Ctrl+Z", Ctrl | Qt::Key_Z},
    {"Ctrl+Y", Ctrl | Qt::Key_Y},
    {"Ctrl+Shift+Z", Ctrl | Shift | Qt::Key_Z},
};

// What a key of a keyboard may type: letters, a space, an ideograph, a character outside
// the basic plane, a combining mark, a joiner.
const char16_t *const Typed[] = {u"a",          u"b",      u" ", u"春",
                                 u"\U0001F600", u"\u0301", u".", u"\u200D"};

// Text from elsewhere: every kind of break, characters of two code units, combining marks,
// words longer than a row, and a run longer than a laid-out piece.
QString Awkward(int which)
{
    switch (which % 14) {
    case 0:
        return QStringLiteral("\r");
    case 1:
        return QStringLiteral("\n");
    case 2:
        return QStringLiteral("\r\n");
    case 3:
        return QStringLiteral("\n\r");
    case 4:
        return QStringLiteral("a\rb\nc\r\nd\n\re");
    case 5:
        return QStringLiteral("\U0001F600\U0001F601");
    case 6:
        return QStringLiteral("e\u0301\u0302 o\u0308");
    case 7:
        return QString(300, u'W');
    case 8:
        return QStringLiteral("春天 来了\r\n");
    case 9:
        return QStringLiteral("x\r\r\n\ny");
    case 10:
        return QStringLiteral("lorem ipsum dolor ").repeated(260);
    case 11:
        return QStringLiteral("tab\there");
    case 12:
        return QStringLiteral("end\r");
    default:
        return QString();
    }
}

const char16_t *const Preedits[] = {u"ni", u"你", u"\U0001F600", u"x y"};
const char16_t *const Commits[] = {u"你好", u"a", u"\r\n", u"\n", u"", u"\U0001F600", u"b\rc"};

QString StartingText(int which)
{
    switch (which % 8) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("one two three\r\nfour five\r\n\r\nsix");
    case 2: {
        QString paragraph;
        for (int i = 0; i < 60; ++i)
            paragraph += QStringLiteral("word%1 ").arg(i);
        return paragraph + CrLf + QStringLiteral("next");
    }
    case 3: {
        QStringList lines;
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("line %1").arg(i);
        return lines.join(CrLf);
    }
    case 4:
        return QStringLiteral("春天来了\r\n你好世界 x\U0001F600y e\u0301\r\n");
    case 5:
        return QStringLiteral("lorem ipsum dolor sit amet ").repeated(190) + CrLf
               + QStringLiteral("after");
    case 6:
        return QStringLiteral("a\r\n\r\n\r\nb");
    default: {
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("%1 %2 %3").arg(i).arg(QString(i % 7 * 9, u'x')).arg(u"春天");
        return lines.join(CrLf);
    }
    }
}

// --- Reading the input ---

class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) { }
    bool More() const { return m_at < m_size; }
    int Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    int Signed() { return int(int8_t(Next())); }
    // An offset into a text of size characters: mostly inside it, at its ends, or far out.
    qsizetype Offset(qsizetype size)
    {
        const int kind = Next();
        const int value = Next();
        switch (kind % 8) {
        case 0:
            return -1 - value;
        case 1:
            return size + 1 + value;
        case 2:
            return kind % 16 < 8 ? INT_MIN : INT_MAX;
        case 3:
            return size;
        default:
            return size * value / 255;
        }
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// --- The two editors ---

// The window both editors sit in, side by side at the same size, made once.
QWidget *Window()
{
    static QWidget *window = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "textview_fuzz";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        // Whether a click is a third one must not hang on how fast a step ran: a double
        // click stays ready for its third click all script long, in both editors.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(24 * 60 * 60 * 1000);
        auto *w = new QWidget;
        w->resize(820, 320);
        w->show();
        w->activateWindow();
        return w;
    }();
    return window;
}

struct Pair
{
    std::unique_ptr<QPlainTextEdit> edit;
    std::unique_ptr<TextView> view;
};

Pair MakePair(const QString &text)
{
    Pair p;
    p.edit.reset(PlainTextEditLikeTheView(Window()));
    p.view = std::make_unique<TextView>(Window());
    const QFont font(QStringLiteral("Noto Sans CJK SC"));
    p.edit->setFont(font);
    p.view->setFont(font);
    p.edit->setGeometry(0, 0, 396, 298);
    p.view->setGeometry(410, 0, 396, 298);
    p.edit->show();
    p.view->show();
    LoadCrLfText(*p.edit, text);
    p.view->SetPlainText(text);
    return p;
}

// --- What screen readers are told ---

TextView *g_watched = nullptr;
QStringList g_eventFaults;

// Each event the view sends must fit the text and the caret it has when it sends it.
void CheckEvent(QAccessibleEvent *event)
{
    if (!g_watched || event->object() != g_watched)
        return;
    const QString &text = g_watched->PlainText();
    const auto fault = [event](const QString &what) {
        g_eventFaults << QStringLiteral("event %1: %2").arg(int(event->type())).arg(what);
    };
    if (auto *update = dynamic_cast<QAccessibleTextUpdateEvent *>(event)) {
        const int at = update->changePosition();
        if (at < 0 || text.mid(at, update->textInserted().size()) != update->textInserted())
            fault(QStringLiteral("update at %1 does not hold what it inserted").arg(at));
    } else if (auto *insert = dynamic_cast<QAccessibleTextInsertEvent *>(event)) {
        const int at = insert->changePosition();
        if (at < 0 || text.mid(at, insert->textInserted().size()) != insert->textInserted())
            fault(QStringLiteral("insert at %1 does not hold what it inserted").arg(at));
    } else if (auto *remove = dynamic_cast<QAccessibleTextRemoveEvent *>(event)) {
        if (remove->changePosition() < 0 || remove->changePosition() > text.size())
            fault(QStringLiteral("remove at %1 outside the text").arg(remove->changePosition()));
    } else if (auto *selection = dynamic_cast<QAccessibleTextSelectionEvent *>(event)) {
        if (selection->selectionStart() != g_watched->SelectionStart()
            || selection->selectionEnd() != g_watched->SelectionEnd())
            fault(QStringLiteral("selection %1-%2, the view has %3-%4")
                      .arg(selection->selectionStart())
                      .arg(selection->selectionEnd())
                      .arg(g_watched->SelectionStart())
                      .arg(g_watched->SelectionEnd()));
    } else if (auto *cursor = dynamic_cast<QAccessibleTextCursorEvent *>(event)) {
        if (cursor->cursorPosition() != g_watched->CursorPosition())
            fault(QStringLiteral("caret %1, the view has %2")
                      .arg(cursor->cursorPosition())
                      .arg(g_watched->CursorPosition()));
    } else if (event->type() == QAccessible::TextUpdated
               || event->type() == QAccessible::TextInserted
               || event->type() == QAccessible::TextRemoved
               || event->type() == QAccessible::TextCaretMoved
               || event->type() == QAccessible::TextSelectionChanged) {
        fault(QStringLiteral("sent with the wrong event class"));
    }
}

// --- Findings ---

QStringList g_script;

// What kind of step ran last: a finding is told apart by it and by what differed.
const char *g_stepKind = "start";

[[noreturn]] void Fail(const char *check, const char *what, const QString &detail)
{
    // libFuzzer's fork mode keeps one reproducer for each token it reads here.
    std::fprintf(
        stderr,
        "DEDUP_TOKEN: %s-after-%s\ntextview_fuzz: %s after a step of kind %s\n%s\nscript:\n", check,
        g_stepKind, what, g_stepKind, qPrintable(detail));
    for (qsizetype i = 0; i < g_script.size(); ++i)
        std::fprintf(stderr, "  %lld. %s\n", static_cast<long long>(i + 1),
                     qPrintable(g_script[i]));
    std::abort();
}

// Findings already reported, as "check-after-kind" tokens separated by commas: an input that
// reaches one of them ends there, so that a long run looks for new ones.
bool Known(const char *check)
{
    static const QByteArrayList known = qgetenv("WRENNET_FUZZ_KNOWN").split(',');
    return known.contains(QByteArray(check) + "-after-" + g_stepKind);
}

// Each kind of finding fails in a function of its own, so a stack tells them apart too.
[[noreturn]] __attribute__((noinline)) void ReaderAnswerWrong(const QString &detail)
{
    Fail("reader", "the view answered a screen reader outside its text", detail);
}
[[noreturn]] __attribute__((noinline)) void PaintFailed(const QString &detail)
{
    Fail("paint", "the view could not be painted", detail);
}

// --- Steps ---

void Say(const QString &step)
{
    g_script << step;
}

QString Quoted(const QString &text)
{
    QString out;
    for (const QChar c : text.left(24)) {
        if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    if (text.size() > 24)
        out += QStringLiteral("...(%1 chars)").arg(text.size());
    return u'"' + out + u'"';
}

ulong g_mouseTime = 0;

void Mouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers modifiers, QPoint point)
{
    QWidget *viewport = static_cast<QAbstractScrollArea *>(widget)->viewport();
    QMouseEvent event(type, point, viewport->mapToGlobal(point), button, held, modifiers);
    event.setTimestamp(g_mouseTime);
    QApplication::sendEvent(viewport, &event);
}

void Click(QWidget *widget, QPoint point, Qt::KeyboardModifiers modifiers)
{
    Mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, modifiers, point);
    Mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, modifiers, point);
}

void DoubleClick(QWidget *widget, QPoint point)
{
    Click(widget, point, {});
    Mouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {}, point);
    Mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, point);
}

// A drag that selects. One that starts on the selection would drag the text away in a loop
// of its own until a real button is let go, so it holds Shift when something is selected.
void Drag(QWidget *widget, QPoint from, QPoint to, bool shift)
{
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    Mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, modifiers, from);
    const QPoint middle = (from + to) / 2;
    Mouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, modifiers, middle);
    Mouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, modifiers, to);
    Mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, modifiers, to);
}

void Wheel(QWidget *widget, int delta, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = static_cast<QAbstractScrollArea *>(widget)->viewport();
    const QPointF at(50, 50);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// A point where a button is pressed: in the viewport, where the mouse must be for the view
// to get the press, where both editors take it alike.
QPoint PressPoint(Bytes &in, const TextView &view, const QPlainTextEdit &edit)
{
    const QSize size = view.viewport()->size();
    // Read one after the other: the order of a call's arguments is the compiler's choice.
    const int x = in.Next() * size.width() / 256;
    const int margin = FirstPressableY();
    const int y = margin + in.Next() * (size.height() - margin) / 256;
    return OffRowEdges(QPoint(x, y), edit);
}

// A point the mouse moves to with the button held: anywhere, a little past each edge too,
// where a drag scrolls the view.
QPoint MovePoint(Bytes &in, const QPlainTextEdit &edit)
{
    const int x = in.Next() * 420 / 256 - 12;
    const int y = in.Next() * 340 / 256 - 20;
    const QPoint point(x, y);
    return point.y() >= 0 ? OffRowEdges(point, edit) : point;
}

bool HasSelection(const Pair &p)
{
    return p.view->HasSelection() || p.edit->textCursor().hasSelection();
}

void InputMethod(QWidget *widget, const QString &preedit, const QString &commit, int from,
                 int length)
{
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty() || length > 0)
        event.setCommitString(commit, from, length);
    QApplication::sendEvent(widget, &event);
}

// Calls of a screen reader that only read: they must answer within the text, whatever the
// offset, and agree with themselves.
void ReadAsScreenReader(TextView &view, Bytes &in)
{
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    const int count = text->characterCount();
    const int offset = int(std::clamp<qsizetype>(in.Offset(count), INT_MIN, INT_MAX));
    const auto boundary = QAccessible::TextBoundaryType(in.Next() % 6);
    Say(QStringLiteral("screen reader reads at %1 by boundary %2").arg(offset).arg(int(boundary)));
    const auto within = [count](int start, int end) {
        return (start == -1 && end == -1) || (0 <= start && start <= end && end <= count);
    };
    if (!text->characterRect(offset).isNull() && (offset < 0 || offset > count))
        ReaderAnswerWrong(QStringLiteral("a place for offset %1").arg(offset));
    int start = 0;
    int end = 0;
    const QString at = text->textAtOffset(offset, boundary, &start, &end);
    if (!within(start, end) || (start >= 0 && at != text->text(start, end)))
        ReaderAnswerWrong(
            QStringLiteral("text at: %1 for %2-%3").arg(Quoted(at)).arg(start).arg(end));
    text->textBeforeOffset(offset, boundary, &start, &end);
    if (!within(start, end))
        ReaderAnswerWrong(QStringLiteral("text before: %1-%2").arg(start).arg(end));
    text->textAfterOffset(offset, boundary, &start, &end);
    if (!within(start, end))
        ReaderAnswerWrong(QStringLiteral("text after: %1-%2").arg(start).arg(end));
    const QPoint point(offset % 420 - 10, (offset / 7) % 340 - 20);
    const int atPoint = text->offsetAtPoint(view.viewport()->mapToGlobal(point));
    if (atPoint < -1 || atPoint > count)
        ReaderAnswerWrong(QStringLiteral("offset %1 at a point").arg(atPoint));
}

QString g_editClipboard;

// Runs a step on the plain-text edit, then on the view, each from the clipboard the step
// found: the clipboard is one for both. What the plain-text edit left on it is kept aside.
template <typename OnEdit, typename OnView>
void Both(OnEdit &&onEdit, OnView &&onView)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString before = clipboard->text();
    onEdit();
    g_editClipboard = clipboard->text();
    clipboard->setText(before);
    onView();
}

QString g_composing;

// Whether the two may show different rows: see LineLongerThanAPiece.
bool g_rowsApart = false;
// Set where the two group a run of deletions into undo steps differently.
bool g_undoStepsApart = false;
ThirdClickWatch g_thirdClick;
// Set for a step whose caret and rows the plain-text edit takes from the view.
bool g_takeViewCaret = false;

// A click or a key ends a composition: the input method commits what it has before the click
// or the key reaches the editor (while it composes, keys are its own). The offscreen platform
// has no input method, so the script stands in for it. Without this the plain-text edit would
// work out caret and word moves on its text with the composition in it.
void EndComposing(Pair &p)
{
    if (g_composing.isEmpty())
        return;
    const QString text = std::exchange(g_composing, QString());
    Say(QStringLiteral("input method commits %1").arg(Quoted(text)));
    Both([&] { InputMethod(p.edit.get(), QString(), text, 0, 0); },
         [&] { InputMethod(p.view.get(), QString(), text, 0, 0); });
}

// What kind of step a key makes, as findings are told apart.
const char *KindOfKey(QKeyCombination key)
{
    static const Qt::Key rowKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
    if (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown)
        return "page-key";
    if (std::find(std::begin(rowKeys), std::end(rowKeys), key.key()) != std::end(rowKeys))
        return "vertical-key";
    if (key == (Ctrl | Qt::Key_Z) || key == (Ctrl | Qt::Key_Y) || key == (Ctrl | Shift | Qt::Key_Z))
        return "undo-key";
    return "key";
}

// An offset a screen reader gives for the view's text, as an int, however far out.
int ReaderOffset(Bytes &in, const TextView &view)
{
    return int(std::clamp<qsizetype>(in.Offset(view.PlainText().size()), INT_MIN, INT_MAX));
}

// A key, with what the plain-text edit needs to be given after it.
void PressKey(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const Key &key = Keys[size_t(in.Next()) % std::size(Keys)];
    EndComposing(p);
    Say(QString::fromLatin1(key.name));
    const Qt::Key pressed = key.key.key();
    g_stepKind = KindOfKey(key.key);
    const auto press = [&key](QWidget *w) {
        w->setFocus();
        QTest::keyClick(w, key.key.key(), key.key.keyboardModifiers());
    };
    const int editSteps = edit.document()->availableUndoSteps();
    const qsizetype viewSteps = view.UndoSteps();
    const QString editBefore = edit.document()->toPlainText();
    const BeforePageUp before = BeforeAPageUp(edit, view);
    Both([&] { press(&edit); }, [&] { press(&view); });
    if (pressed == Qt::Key_PageUp && PageUpStuck(before, edit, view))
        g_takeViewCaret = true;
    if (qstrcmp(g_stepKind, "undo-key") == 0)
        UndoPastStepsOfNothing(edit, view, key.key == (Ctrl | Qt::Key_Z), editBefore,
                               [&] { press(&edit); });
    if (pressed == Qt::Key_Backspace || pressed == Qt::Key_Delete)
        g_undoStepsApart = DeletionGroupedApart(edit, editSteps, view, viewSteps);
}

// A character typed.
void TypeCharacter(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const QString typed = QString::fromUtf16(Typed[size_t(in.Next()) % std::size(Typed)]);
    EndComposing(p);
    Say(QStringLiteral("type %1").arg(Quoted(typed)));
    g_stepKind = "type";
    const auto type = [&typed](QWidget *w) {
        w->setFocus();
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, typed, Qt::NoModifier);
    };
    Both([&] { type(&edit); }, [&] { type(&view); });
}

// A click, with Shift now and then.
void ClickOnce(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const QPoint point = PressPoint(in, view, edit);
    const Qt::KeyboardModifiers modifiers = in.Next() % 4 == 0 ? Qt::ShiftModifier : Qt::NoModifier;
    g_stepKind = "click";
    EndComposing(p);
    Say(QStringLiteral("%1click at %2,%3")
            .arg(modifiers ? "shift+" : "")
            .arg(point.x())
            .arg(point.y()));
    g_mouseTime += 1000;
    g_thirdClick.Press(point, edit);
    Both([&] { Click(&edit, point, modifiers); }, [&] { Click(&view, point, modifiers); });
}

// A drag that selects.
void DragToSelect(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const QPoint from = PressPoint(in, view, edit);
    const QPoint to = MovePoint(in, edit);
    g_stepKind = "drag";
    EndComposing(p);
    const bool shift = HasSelection(p);
    Say(QStringLiteral("%1drag from %2,%3 to %4,%5")
            .arg(shift ? "shift+" : "")
            .arg(from.x())
            .arg(from.y())
            .arg(to.x())
            .arg(to.y()));
    g_mouseTime += 1000;
    g_thirdClick.Press(from, edit);
    Both([&] { Drag(&edit, from, to, shift); }, [&] { Drag(&view, from, to, shift); });
    g_takeViewCaret = DragEndsAboveTheView(to);
}

// A double or triple click.
void ClickTwiceOrThrice(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const QPoint point = PressPoint(in, view, edit);
    const bool triple = in.Next() % 2;
    g_stepKind = "multiclick";
    EndComposing(p);
    Say(QStringLiteral("%1 click at %2,%3")
            .arg(triple ? "triple" : "double")
            .arg(point.x())
            .arg(point.y()));
    g_mouseTime += 1000;
    const auto clicks = [&](QWidget *w) {
        DoubleClick(w, point);
        if (triple)
            Click(w, point, {});
    };
    g_thirdClick.Press(point, edit);
    Both([&] { clicks(&edit); }, [&] { clicks(&view); });
    g_thirdClick.DoubleClicked(!triple, point, edit);
}

// The wheel turned, with Ctrl now and then.
void TurnTheWheel(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const int notches = in.Signed() % 4;
    const bool zoom = in.Next() % 4 == 0;
    g_stepKind = zoom ? "zoom" : "wheel";
    Say(QStringLiteral("%1wheel %2").arg(zoom ? "ctrl+" : "").arg(notches));
    if (zoom) {
        const QFont font = edit.font();
        Both([&] { ZoomLikeTheView(edit, notches); },
             [&] { Wheel(&view, notches * 120, Qt::ControlModifier); });
        if (edit.font() != font) {
            MeasureColumnAgain(edit);
            if (RowsCountedApartAfterNewWrap(edit, view))
                g_rowsApart = true;
        }
    } else {
        Both([&] { Wheel(&edit, notches * 120, {}); }, [&] { Wheel(&view, notches * 120, {}); });
    }
}

// A paste of text from elsewhere.
void PasteAwkwardText(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const QString text = Awkward(in.Next());
    // Ctrl+V is a key: the input method commits first. (Pasted while composing, the
    // plain-text edit keeps the composition in its layout and its End lands inside it.)
    EndComposing(p);
    Say(QStringLiteral("paste %1").arg(Quoted(text)));
    g_stepKind = "paste";
    const auto paste = [&text](QWidget *w) {
        QGuiApplication::clipboard()->setText(text);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    };
    Both([&] { paste(&edit); }, [&] { paste(&view); });
}

// An input method starts composing.
void StartComposing(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const QString preedit = QString::fromUtf16(Preedits[size_t(in.Next()) % std::size(Preedits)]);
    if (ComposingOverASelection(edit, view))
        return;
    Say(QStringLiteral("compose %1").arg(Quoted(preedit)));
    g_stepKind = "compose";
    g_composing = preedit;
    Both([&] { InputMethod(&edit, preedit, QString(), 0, 0); },
         [&] { InputMethod(&view, preedit, QString(), 0, 0); });
}

// An input method commits, replacing a range around the caret.
void CommitReplacingARange(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const QString commit = QString::fromUtf16(Commits[size_t(in.Next()) % std::size(Commits)]);
    const int from = in.Signed() % 12;
    const int length = in.Next() % 8;
    g_stepKind = commit.isEmpty() ? "delete-around" : "commit";
    g_composing.clear();
    Say(QStringLiteral("commit %1 replacing %2 from %3").arg(Quoted(commit)).arg(length).arg(from));
    // The range comes in characters as the plain-text edit counts them; the view is
    // given the same ends in its own text, or as far outside it.
    const QString viewText = view.PlainText();
    const qsizetype caret = OraclePosition(viewText, view.CursorPosition());
    const qsizetype size = OraclePosition(viewText, viewText.size());
    const auto inView = [&viewText, size](qsizetype oracle) {
        if (oracle < 0)
            return oracle;
        if (oracle > size)
            return viewText.size() + oracle - size;
        return ViewPosition(viewText, oracle);
    };
    const qsizetype viewStart = inView(caret + from);
    const qsizetype viewEnd = inView(std::clamp<qsizetype>(caret + from, 0, size) + length);
    const qsizetype viewLength = viewEnd - std::clamp<qsizetype>(viewStart, 0, viewText.size());
    // The plain-text edit gets the ends the view keeps.
    const qsizetype keptStart = KeptPosition(viewText, viewStart);
    const qsizetype start = OraclePosition(viewText, keptStart);
    const qsizetype end = OraclePosition(viewText, keptStart + std::max<qsizetype>(0, viewLength));
    const qsizetype viewCaret = view.CursorPosition();
    const bool selected = HasSelection(p);
    Both(
        [&] {
            if (CommitOverTheSelection(edit, selected, commit, viewLength))
                return;
            const int top = edit.verticalScrollBar()->value();
            InputMethod(&edit, QString(), commit, int(start - caret), int(end - start));
            if (!commit.isEmpty())
                CaretAfterCommit(edit, top, int(start), commit);
        },
        [&] {
            InputMethod(&view, QString(), commit, int(viewStart - viewCaret), int(viewLength));
        });
}

// A screen reader deletes, inserts or replaces text.
void EditAsScreenReader(Pair &p, Bytes &in, QAccessibleInterface *viewAccessible,
                        QAccessibleInterface *editAccessible)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    // The composition is committed first: a screen reader's edit while text is composed
    // leaves the plain-text edit's layout holding the composition at a stale place, and
    // a Delete after it crashes the plain-text edit (in QTextLayout::nextCursorPosition).
    EndComposing(p);
    const int call = in.Next() % 3;
    const int start = ReaderOffset(in, view);
    const int end = call == 1 ? start : ReaderOffset(in, view);
    const QString text = call == 0 ? QString() : Awkward(in.Next());
    g_stepKind = "reader-edit";
    const int oracleStart = OracleOffset(view, start);
    const int oracleEnd = OracleOffset(view, end);
    QAccessibleEditableTextInterface *viewEditable = viewAccessible->editableTextInterface();
    QAccessibleEditableTextInterface *editEditable = editAccessible->editableTextInterface();
    if (call == 0) {
        Say(QStringLiteral("screen reader deletes %1 to %2").arg(start).arg(end));
        Both([&] { editEditable->deleteText(oracleStart, oracleEnd); },
             [&] { viewEditable->deleteText(start, end); });
    } else if (call == 1) {
        Say(QStringLiteral("screen reader inserts %1 at %2").arg(Quoted(text)).arg(start));
        Both([&] { editEditable->insertText(oracleStart, text); },
             [&] { viewEditable->insertText(start, text); });
    } else {
        Say(QStringLiteral("screen reader replaces %1 to %2 with %3")
                .arg(start)
                .arg(end)
                .arg(Quoted(text)));
        Both([&] { ReplaceAsOneStep(edit, oracleStart, oracleEnd, text); },
             [&] { viewEditable->replaceText(start, end, text); });
    }
    CaretAfterReaderEdit(edit, oracleStart, oracleEnd, text);
}

// A screen reader puts the caret or selects.
void MoveCaretAsScreenReader(Pair &p, Bytes &in, QAccessibleInterface *viewAccessible,
                             QAccessibleInterface *editAccessible)
{
    TextView &view = *p.view;
    // Committed first too: when a screen reader moves the plain-text edit's caret while
    // text is composed, the edit goes on showing the composition where it was, and a
    // press below the text then lands at its start.
    EndComposing(p);
    const int call = in.Next() % 4;
    const int start = ReaderOffset(in, view);
    const int end = ReaderOffset(in, view);
    QAccessibleTextInterface *viewText = viewAccessible->textInterface();
    QAccessibleTextInterface *editText = editAccessible->textInterface();
    g_stepKind = "reader-caret";
    if (call == 0) {
        Say(QStringLiteral("screen reader puts the caret at %1").arg(start));
        const int oracle = OracleOffset(view, start);
        Both([&] { editText->setCursorPosition(oracle); },
             [&] { viewText->setCursorPosition(start); });
    } else if (call == 1) {
        Say(QStringLiteral("screen reader removes the selection"));
        Both([&] { editText->removeSelection(0); }, [&] { viewText->removeSelection(0); });
    } else {
        const int index = call == 3 ? 1 : 0;
        Say(QStringLiteral("screen reader selects %1 to %2 (selection %3)")
                .arg(start)
                .arg(end)
                .arg(index));
        const int oracleStart = OracleOffset(view, start);
        const int oracleEnd = OracleOffset(view, end);
        Both([&] { editText->setSelection(index, oracleStart, oracleEnd); },
             [&] { viewText->setSelection(index, start, end); });
    }
}

// A new size, then a paint.
void ResizeAndPaint(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    const int width = 40 + in.Next() * 2;
    const int height = 30 + in.Next() * 3 / 2;
    Say(QStringLiteral("resize to %1x%2 and paint").arg(width).arg(height));
    g_stepKind = "resize";
    const int oldWidth = edit.width();
    Both([&] { edit.resize(width, height); }, [&] { view.resize(width, height); });
    if (width != oldWidth)
        MeasureColumnAgain(edit);
    if (view.grab().isNull())
        PaintFailed(QString());
    if (width != oldWidth && RowsCountedApartAfterNewWrap(edit, view))
        g_rowsApart = true;
}

// Runs one step on both editors.
void Step(Pair &p, Bytes &in)
{
    TextView &view = *p.view;
    QPlainTextEdit &edit = *p.edit;
    QAccessibleInterface *viewAccessible = QAccessible::queryAccessibleInterface(&view);
    QAccessibleInterface *editAccessible = QAccessible::queryAccessibleInterface(&edit);
    const int what = in.Next();
    switch (what % 16) {
    case 0:
    case 1:
    case 2:
    case 3:
        PressKey(p, in);
        break;
    case 4:
        TypeCharacter(p, in);
        break;
    case 5:
        ClickOnce(p, in);
        break;
    case 6:
        DragToSelect(p, in);
        break;
    case 7:
        ClickTwiceOrThrice(p, in);
        break;
    case 8:
        TurnTheWheel(p, in);
        break;
    case 9:
        PasteAwkwardText(p, in);
        break;
    case 10:
        StartComposing(p, in);
        break;
    case 11:
        CommitReplacingARange(p, in);
        break;
    case 12:
        EditAsScreenReader(p, in, viewAccessible, editAccessible);
        break;
    case 13:
        MoveCaretAsScreenReader(p, in, viewAccessible, editAccessible);
        break;
    case 14:
        g_stepKind = "reader-read";
        g_editClipboard = QGuiApplication::clipboard()->text();
        ReadAsScreenReader(view, in);
        break;
    default:
        ResizeAndPaint(p, in);
        break;
    }
}

// --- Checks after each step ---

bool CaretMayStand(const QString &text, qsizetype position)
{
    if (position < 0 || position > text.size())
        return false;
    if (position == 0 || position == text.size())
        return true;
    return !(text[position] == u'\n' && text[position - 1] == u'\r')
           && !(text[position].isLowSurrogate() && text[position - 1].isHighSurrogate());
}

struct Finding
{
    const char *check = nullptr;
    const char *what = nullptr;
    QString detail;
};

// Where a step lands depends on rows for vertical moves, line ends, the mouse and sizes.
bool DependsOnRows(const Pair &p)
{
    if (LineLongerThanAPiece(*p.view) || LastRowOverflows(*p.edit))
        g_rowsApart = true;
    else if (RowsAgreeAgain(*p.edit, *p.view))
        g_rowsApart = false;
    static const char *const kinds[] = {"vertical-key", "page-key",   "click",
                                        "drag",         "multiclick", "resize"};
    return g_rowsApart && std::any_of(std::begin(kinds), std::end(kinds), [](const char *kind) {
               return qstrcmp(kind, g_stepKind) == 0;
           });
}

Finding Compare(const Pair &p, const QString &editClipboard, const QString &viewClipboard)
{
    const TextView &view = *p.view;
    const QString viewText = view.PlainText();
    const QString editText = TextWithCrLfBreaks(*p.edit);
    if (viewText != editText) {
        qsizetype at = 0;
        while (at < viewText.size() && at < editText.size() && viewText[at] == editText[at])
            ++at;
        const qsizetype from = std::max<qsizetype>(0, at - 8);
        return {"text", "the texts differ",
                QStringLiteral("first at %1 of %2 and %3\nplain-text edit: %4\ntext view:       %5")
                    .arg(at)
                    .arg(editText.size())
                    .arg(viewText.size())
                    .arg(Quoted(editText.mid(from, 24)), Quoted(viewText.mid(from, 24)))};
    }
    const QTextCursor cursor = p.edit->textCursor();
    const qsizetype editCaret = ViewPosition(viewText, cursor.position());
    const qsizetype editAnchor = ViewPosition(viewText, cursor.anchor());
    if (qstrcmp(g_stepKind, "undo-key") == 0) {
        CaretAfterUndo(*p.edit, view);
    } else if (std::exchange(g_takeViewCaret, false)) {
        TakeViewCaretAndRows(*p.edit, view);
    } else if (DependsOnRows(p)) {
        TakeViewCaret(*p.edit, view);
    } else if (editCaret != view.CursorPosition() || editAnchor != view.AnchorPosition()) {
        return {"caret", "the carets or selections differ",
                QStringLiteral("plain-text edit: caret %1 anchor %2\n"
                               "text view:       caret %3 anchor %4 (in %5)")
                    .arg(editCaret)
                    .arg(editAnchor)
                    .arg(view.CursorPosition())
                    .arg(view.AnchorPosition())
                    .arg(Quoted(viewText))};
    }
    if (editClipboard != viewClipboard)
        return {"clipboard", "the clipboards differ",
                QStringLiteral("plain-text edit: %1\ntext view:       %2")
                    .arg(Quoted(editClipboard), Quoted(viewClipboard))};
    const QString index = IndexDifference(view.Document());
    if (!index.isEmpty())
        return {"index", "the view's index is not that of its text", index};
    if (!CaretMayStand(viewText, view.CursorPosition())
        || !CaretMayStand(viewText, view.AnchorPosition()))
        return {"misplaced-caret", "the view's caret stands where no caret may",
                QStringLiteral("caret %1 anchor %2 in %3")
                    .arg(view.CursorPosition())
                    .arg(view.AnchorPosition())
                    .arg(Quoted(viewText))};
    if (!g_eventFaults.isEmpty())
        return {"event", "the view told screen readers something that does not fit",
                g_eventFaults.join(u'\n')};
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Window();
    static const bool accessible = [] {
        SetAccessibilityActive(true);
        QAccessible::installUpdateHandler(CheckEvent);
        return true;
    }();
    (void)accessible;
    // Qt's warnings about positions out of range are expected, and slow a run down.
    static const bool quiet = (qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                         const QString &message) {
                                   if (type == QtFatalMsg)
                                       std::fprintf(stderr, "%s\n", qPrintable(message));
                               }),
                               true);
    (void)quiet;

    Bytes in(data, size);
    g_script.clear();
    g_eventFaults.clear();
    g_rowsApart = false;
    g_undoStepsApart = false;
    g_thirdClick = {};
    g_takeViewCaret = false;
    const QString start = StartingText(in.Next());
    g_script << QStringLiteral("start with %1").arg(Quoted(start));
    g_stepKind = "start";
    g_composing.clear();
    QGuiApplication::clipboard()->clear();
    Pair p = MakePair(start);
    g_watched = p.view.get();
    for (int steps = 0; steps < 48 && in.More(); ++steps) {
        Step(p, in);
        if (g_thirdClick.Apart())
            break;
        const Finding finding = Compare(p, g_editClipboard, QGuiApplication::clipboard()->text());
        if (finding.check && Known(finding.check))
            break;
        if (finding.check)
            Fail(finding.check, finding.what, finding.detail);
        if (g_undoStepsApart)
            break;
    }
    if (qEnvironmentVariableIsSet("WRENNET_FUZZ_SCRIPT"))
        for (const QString &step : g_script)
            std::fprintf(stderr, "%s\n", qPrintable(step));
    g_watched = nullptr;
    return 0;
}
