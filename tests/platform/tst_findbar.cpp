// SPDX-License-Identifier: MIT
#include "AccessibilityOn.h"
#include "TMemo.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// The colour the other matches on screen are marked in.
const QColor Marked(0xFF, 0xE0, 0x70);

std::unique_ptr<TMemo> ShownMemo(const QString &text)
{
    auto memo = std::make_unique<TMemo>();
    memo->resize(400, 300);
    memo->SetText(text);
    memo->show();
    memo->activateWindow();
    memo->setFocus();
    if (!QTest::qWaitForWindowActive(memo.get()))
        qWarning("the memo's window did not become active");
    return memo;
}

// Plays steps on the widget with the focus: "=text" types text, anything else is a key
// sequence such as "Ctrl+F" or "Shift+Return".
void Play(const QStringList &steps)
{
    for (const QString &step : steps) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY2(target, qPrintable(step));
        if (step.startsWith(u'=')) {
            for (const QChar c : step.mid(1))
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            continue;
        }
        const QKeyCombination key = QKeySequence(step)[0];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
}

// The pixels of the view's rendering, in the marking colour, in the characters from start
// to end (on one row).
int MarkedPixels(TMemo *memo, qsizetype start, qsizetype end)
{
    const QImage picture = memo->viewport()->grab().toImage();
    const QRect area = memo->CharacterRect(start).united(memo->CharacterRect(end - 1));
    int marked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            marked += picture.pixelColor(x, y) == Marked;
    return marked;
}

// Starts recording what screen readers are told as notifications, with accessibility on;
// the test turns both off again.
QStringList &RecordAnnouncements()
{
    static QStringList told;
    told.clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        QAccessibleInterface *shown = event->accessibleInterface();
        if (event->type() == QAccessible::ObjectShow && shown
            && shown->role() == QAccessible::Notification)
            told << shown->text(QAccessible::Name);
    });
    SetAccessibilityActive(true);
    return told;
}

} // namespace

class FindBarTest : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("open");

        const QString an = QStringLiteral("an an an");
        QTest::newRow("typing-finds-from-the-caret")
            << "one two one two" << 1 << 1 << QStringList{"Ctrl+F", "=TWO"} << 4 << 7
            << "第 1 个，共 2 个" << true;
        QTest::newRow("a-longer-search-stays-on-its-match")
            << "the then" << 0 << 0 << QStringList{"Ctrl+F", "=th", "=e"} << 0 << 3
            << "第 1 个，共 2 个" << true;
        QTest::newRow("a-longer-search-moves-on")
            << "the then" << 0 << 0 << QStringList{"Ctrl+F", "=the", "=n"} << 4 << 8
            << "第 1 个，共 1 个" << true;
        QTest::newRow("enter-finds-the-next")
            << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "Return"} << 3 << 5
            << "第 2 个，共 3 个" << true;
        QTest::newRow("f3-in-the-field") << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "F3"} << 3
                                         << 5 << "第 2 个，共 3 个" << true;
        QTest::newRow("next-wraps-at-the-end")
            << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "Return", "Return", "Return"} << 0 << 2
            << "已到末尾，从开头继续，第 1 个，共 3 个" << true;
        QTest::newRow("previous-wraps-at-the-start")
            << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "Shift+Return"} << 6 << 8
            << "已到开头，从末尾继续，第 3 个，共 3 个" << true;
        QTest::newRow("shift-f3-in-the-field")
            << an << 4 << 4 << QStringList{"Ctrl+F", "=an", "Shift+F3"} << 3 << 5
            << "第 2 个，共 3 个" << true;
        QTest::newRow("case-folded") << "Die STRASSE" << 0 << 0 << QStringList{"Ctrl+F", "=straße"}
                                     << 4 << 11 << "第 1 个，共 1 个" << true;
        QTest::newRow("not-found-leaves-the-selection")
            << an << 3 << 5 << QStringList{"Ctrl+F", "=x"} << 3 << 5 << "找不到" << true;
        QTest::newRow("longer-than-the-article")
            << "ab" << 0 << 0 << QStringList{"Ctrl+F", "=abc"} << 0 << 2 << "找不到" << true;
        QTest::newRow("starts-with-a-one-line-selection")
            << "one two one two" << 4 << 7 << QStringList{"Ctrl+F"} << 4 << 7 << "第 1 个，共 2 个"
            << true;
        QTest::newRow("escape-keeps-the-match")
            << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "Return", "Escape"} << 3 << 5
            << "第 2 个，共 3 个" << false;
        QTest::newRow("ctrl-f-in-the-field-closes")
            << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "Ctrl+F"} << 0 << 2
            << "第 1 个，共 3 个" << false;
        QTest::newRow("f3-in-the-view-once-closed")
            << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "Escape", "F3", "F3"} << 6 << 8
            << "第 1 个，共 3 个" << false;
        QTest::newRow("shift-f3-in-the-view-once-closed")
            << an << 0 << 0 << QStringList{"Ctrl+F", "=an", "Escape", "Shift+F3"} << 6 << 8
            << "第 1 个，共 3 个" << false;
        QTest::newRow("f3-before-any-search-opens-the-bar")
            << an << 0 << 0 << QStringList{"F3"} << 0 << 0 << "" << true;
        // Each text typed selects its first match from where the typing began, also one
        // that a shorter text passed over.
        QTest::newRow("typed-letters-come-back-to-an-earlier-match")
            << QStringLiteral("Die Straße ist die STRASSE") << 0 << 0
            << QStringList{"Ctrl+F", "=S", "=T", "=R", "=A", "=S", "=S", "=E"} << 4 << 10
            << "第 1 个，共 2 个" << true;
        QTest::newRow("typed-letters-come-back-to-a-ligature")
            << QStringLiteral("\uFB01le and file") << 0 << 0
            << QStringList{"Ctrl+F", "=f", "=i", "=l", "=e"} << 0 << 3 << "第 1 个，共 2 个"
            << true;
        QTest::newRow("typing-after-enter-goes-on-from-the-match")
            << "ab ab abc abc" << 0 << 0 << QStringList{"Ctrl+F", "=ab", "Return", "=c"} << 6 << 9
            << "第 1 个，共 2 个" << true;
        QTest::newRow("across-a-break-only-when-searched")
            << "end\nnext" << 0 << 0 << QStringList{"Ctrl+F", "=dn"} << 2 << 3 << "找不到" << true;
    }
    // The bar driven by keys, in the field and in the view: what is selected, what the bar
    // says, and whether it is open. The status stays as it was last shown once closed.
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(QStringList, steps);
        const auto memo = ShownMemo(text);
        memo->SetSelection(anchor, caret);
        Play(steps);
        FindBar *bar = memo->FindBarIfMade();
        QVERIFY(bar);
        QTEST(int(memo->SelectionStart()), "start");
        QTEST(int(memo->SelectionEnd()), "end");
        QTEST(bar->Status(), "status");
        QFETCH(bool, open);
        QCOMPARE(bar->isVisible(), open);
        QCOMPARE(QApplication::focusWidget(),
                 open ? static_cast<QWidget *>(bar->Field()) : static_cast<QWidget *>(memo.get()));
    }

    // A screen reader that sets the field's text (dictation, an edit command) searches as
    // typing does, and Enter then goes on with that text.
    void textSetByAScreenReaderSearches()
    {
        const auto memo = ShownMemo(QStringLiteral("an ox an ox"));
        Play({"Ctrl+F", "=an"});
        QAccessibleInterface *field =
            QAccessible::queryAccessibleInterface(memo->FindBarIfMade()->Field());
        field->setText(QAccessible::Value, QStringLiteral("ox"));
        QCOMPARE(memo->SelectedText(), QStringLiteral("ox"));
        QCOMPARE(memo->SelectionStart(), 3);
        Play({"Return"});
        QCOMPARE(memo->SelectionStart(), 9);
        QCOMPARE(memo->FindBarIfMade()->Status(), QStringLiteral("第 2 个，共 2 个"));
    }

    // The bar reopened says nothing of an earlier search, such as a wrap, while it has not
    // yet found anything.
    void reopenedBarSaysNothingOld()
    {
        const QString text = QString(3 << 20, u'x') + QStringLiteral("needle");
        const auto memo = ShownMemo(text);
        Play({"Ctrl+F", "=needle"});
        FindBar *bar = memo->FindBarIfMade();
        QTRY_COMPARE(bar->Status(), QStringLiteral("第 1 个，共 1 个"));
        Play({"Return"});
        QTRY_COMPARE(bar->Status(), QStringLiteral("已到末尾，从开头继续，第 1 个，共 1 个"));
        // From the top, the search takes a while and does not wrap.
        Play({"Escape", "Ctrl+Home", "Ctrl+F"});
        QVERIFY2(!bar->Status().contains(QStringLiteral("已到")), qPrintable(bar->Status()));
        QTRY_COMPARE(bar->Status(), QStringLiteral("第 1 个，共 1 个"));
    }

    // The field keeps its width whatever the status beside it says; a bar too narrow for
    // the whole status shows the count, and the whole status as the label's tooltip.
    void fieldWidthStaysPut()
    {
        const auto memo = ShownMemo(QStringLiteral("an an an an an an an an an an an an"));
        Play({"Ctrl+F"});
        FindBar *bar = memo->FindBarIfMade();
        QLineEdit *field = bar->Field();
        const int width = field->width();
        Play({"=an", "Shift+Return"});
        const QString status = QStringLiteral("已到开头，从末尾继续，第 12 个，共 12 个");
        QCOMPARE(bar->Status(), status);
        QCoreApplication::processEvents(); // the bar's layout follows the status
        QCOMPARE(field->width(), width);

        QLabel *label = bar->findChild<QLabel *>(QStringLiteral("FindStatus"));
        for (const int memoWidth : {1000, 400}) {
            memo->resize(memoWidth, 300);
            QCoreApplication::processEvents();
            const bool whole = memoWidth == 1000;
            QCOMPARE(label->text(), whole ? status : QStringLiteral("第 12 个，共 12 个"));
            QCOMPARE(label->toolTip(), whole ? QString() : status);
            QCOMPARE(field->accessibleDescription(), status);
        }
    }

    // A narrow bar narrows the field, down to ten characters, before it cuts the count.
    void narrowBarKeepsTheCount()
    {
        const auto memo = ShownMemo(QStringLiteral("an an an an an an an an an an an an"));
        Play({"Ctrl+F", "=an"});
        FindBar *bar = memo->FindBarIfMade();
        QLabel *label = bar->findChild<QLabel *>(QStringLiteral("FindStatus"));
        const QString status = QStringLiteral("第 1 个，共 12 个");
        QCOMPARE(bar->Status(), status);
        memo->resize(1000, 300);
        QCoreApplication::processEvents();
        const int wide = bar->Field()->width();
        // Narrower, until the field at its widest would leave the count half its width.
        const int count = label->fontMetrics().horizontalAdvance(status);
        memo->resize(memo->width() - label->width() + count / 2, 300);
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), status);
        QVERIFY(bar->Field()->width() < wide);
        QVERIFY(bar->Field()->width() >= 10 * bar->Field()->fontMetrics().averageCharWidth());
    }

    // In the wider scope, the status has the row above the field from the scope's name on:
    // a library's count fits in a bar too narrow for it beside the field's column.
    void wideStatusHasTheRowAbove()
    {
        const auto memo = ShownMemo(QStringLiteral("an"));
        FindBar *bar = memo->Finder();
        bar->SetWideScopeName(QStringLiteral("在所有文章中查找"));
        bar->Open(FindBar::Scope::Wide);
        const QString status = QStringLiteral("5000 篇文章，共 10949 处，12 篇无法读取");
        bar->SetStatus(status, true);
        QLabel *label = bar->findChild<QLabel *>(QStringLiteral("FindStatus"));
        QLabel *scope = bar->findChild<QLabel *>(QStringLiteral("FindScope"));
        QCoreApplication::processEvents();
        // Room for the name, the status and a little more.
        const int barWidth =
            scope->sizeHint().width() + label->fontMetrics().horizontalAdvance(status) + 30;
        memo->resize(memo->width() - bar->width() + barWidth, 300);
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), status);
        QVERIFY(label->geometry().left() < bar->Field()->geometry().right());
        QVERIFY(label->geometry().bottom() < bar->Field()->geometry().top());
    }

    // The field turns a light red when nothing is found, and back when something is.
    void notFoundColour()
    {
        const auto memo = ShownMemo(QStringLiteral("an an"));
        Play({"Ctrl+F", "=anx"});
        QLineEdit *field = memo->FindBarIfMade()->Field();
        const auto background = [&] {
            return field->grab().toImage().pixelColor(field->width() - 6, field->height() / 2);
        };
        QCOMPARE(background(), QColor(0xFF, 0xD6, 0xD6));
        Play({"Backspace"});
        QVERIFY(background() != QColor(0xFF, 0xD6, 0xD6));
    }

    // The other matches on screen are marked; once the bar is closed they are not. An edit
    // in the view is followed: a new match is marked and counted.
    void marksAndEdits()
    {
        const auto memo = ShownMemo(QStringLiteral("cat dog cat dog"));
        Play({"Ctrl+F", "=dog"});
        QCOMPARE(memo->SelectionStart(), 4);
        QVERIFY(MarkedPixels(memo.get(), 12, 15) > 0);
        QCOMPARE(MarkedPixels(memo.get(), 0, 3), 0);

        memo->ReplaceRange(0, 0, QStringLiteral("dog "));
        QCOMPARE(memo->FindBarIfMade()->Status(), QStringLiteral("共 3 个"));
        QVERIFY(MarkedPixels(memo.get(), 0, 3) > 0);

        Play({"Escape"});
        QCOMPARE(MarkedPixels(memo.get(), 16, 19), 0);
    }

    // The bar lies over the view's last rows without changing its size, and a match is
    // scrolled to a row above the bar, even one on the text's last line.
    void matchShownAboveTheBar()
    {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        lines << QStringLiteral("needle");
        const auto memo = ShownMemo(lines.join(u'\n'));
        const QSize size = memo->size();
        const QRect area = memo->viewport()->geometry();
        Play({"Ctrl+F", "=needle"});
        FindBar *bar = memo->FindBarIfMade();
        QCOMPARE(memo->size(), size);
        QCOMPARE(memo->viewport()->geometry(), area);
        QCOMPARE(bar->geometry().bottom(), area.bottom());
        const QRect match = memo->CharacterRect(memo->SelectionEnd() - 1);
        QVERIFY(match.isValid());
        QVERIFY2(match.bottom() < bar->geometry().top() - area.top(),
                 qPrintable(QStringLiteral("match at %1, bar at %2")
                                .arg(match.bottom())
                                .arg(bar->geometry().top())));
    }

    // A new text keeps the bar open and is searched from its start.
    void newTextSearchedFromItsStart()
    {
        const auto memo = ShownMemo(QStringLiteral("x an an"));
        Play({"Ctrl+F", "=an", "Return"});
        memo->SetText(QStringLiteral("an b an"));
        QVERIFY(memo->FindBarIfMade()->isVisible());
        QCOMPARE(memo->SelectionStart(), 0);
        QCOMPARE(memo->FindBarIfMade()->Status(), QStringLiteral("第 1 个，共 2 个"));
    }

    // A text too long to search between two keys is searched and counted a slice at a time
    // after the key is answered, round the end of the text here.
    void longTextSearchedLater()
    {
        const QString text = QString(3 << 20, u'x') + QStringLiteral("needle") + QString(8, u'x')
                             + QStringLiteral("Needle");
        const auto memo = ShownMemo(text);
        const qsizetype caret = text.size() - 4;
        memo->SetCursorPosition(caret);
        Play({"Ctrl+F"});
        FindBar *bar = memo->FindBarIfMade();
        // A slice a stint, however fast the machine: the text is twelve slices long.
        bar->SetStint(std::chrono::nanoseconds(0));
        Play({"=N"});
        QCOMPARE(memo->SelectionStart(), caret);
        QTRY_COMPARE(memo->SelectionStart(), 3 << 20);
        QTRY_COMPARE(bar->Status(), QStringLiteral("已到末尾，从开头继续，第 1 个，共 2 个"));
    }

    // Enter while a long search is still going on takes it to its match, then to the next.
    void enterWhileSearching()
    {
        const QString text = QString(3 << 20, u'x') + QStringLiteral("needle Needle");
        const auto memo = ShownMemo(text);
        Play({"Ctrl+F", "=N", "Return"});
        QCOMPARE(memo->SelectionStart(), (3 << 20) + 7);
    }

    // A screen reader takes a frame above a control for the control's window, and follows
    // the focus only in the window that is active: between the bar's controls and the view
    // there is none.
    void barIsNoWindowToAReader()
    {
        const auto memo = ShownMemo(QStringLiteral("an an"));
        Play({"Ctrl+F"});
        FindBar *bar = memo->FindBarIfMade();
        QList<QWidget *> controls{bar->Field()};
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            controls << button;
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(memo.get());
        for (QWidget *control : controls) {
            QStringList above;
            QAccessibleInterface *up = QAccessible::queryAccessibleInterface(control)->parent();
            for (; up && up != view; up = up->parent()) {
                const QAccessible::Role role = up->role();
                if (role == QAccessible::Border || role == QAccessible::Window
                    || role == QAccessible::Dialog)
                    above << up->text(QAccessible::Name);
            }
            QVERIFY2(up == view, qPrintable(control->accessibleName()));
            QVERIFY2(above.isEmpty(), qPrintable(control->accessibleName() + QStringLiteral(": ")
                                                 + above.join(u',')));
        }
    }

    // The field has the focus before its text changes, whether the bar opens with the view's
    // selection in it or with the last search: a screen reader that hears of the field's caret
    // moving or its text changing before the focus event takes the field for the focus without
    // a word, and then does not name it. (The field selects its text as it takes the focus,
    // before Qt tells of the focus, as every line edit given the focus by a shortcut does; a
    // selection alone moves no reader's focus.)
    void focusBeforeTheFieldsText_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("filled");
        QTest::newRow("selection-put-in-the-field") << QStringList{"Shift+End"} << true;
        QTest::newRow("last-search-kept") << QStringList{"Ctrl+F", "=an", "Escape", "End"} << false;
        QTest::newRow("match-put-in-the-field-again")
            << QStringList{"Ctrl+F", "=an", "Escape"} << true;
        QTest::newRow("reopened-with-a-new-selection")
            << QStringList{"Ctrl+F", "=an", "Escape", "Home", "Shift+Right"} << true;
    }
    void focusBeforeTheFieldsText()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, filled);
        const auto memo = ShownMemo(QStringLiteral("an an"));
        // The bar and its field are made by the first Ctrl+F.
        memo->OpenFindBar();
        Play({"Escape"});
        memo->FindBarIfMade()->Field()->clear();
        Play(before);
        static QList<QAccessible::Event> fieldEvents;
        static QObject *field = nullptr;
        field = memo->FindBarIfMade()->Field();
        fieldEvents.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (event->object() == field)
                fieldEvents << event->type();
        });
        SetAccessibilityActive(true);
        Play({"Ctrl+F"});
        QAccessible::installUpdateHandler(nullptr);
        SetAccessibilityActive(false);
        const qsizetype focus = fieldEvents.indexOf(QAccessible::Focus);
        QVERIFY2(focus >= 0, "no focus event for the field");
        const QList<QAccessible::Event> moving{QAccessible::TextCaretMoved,
                                               QAccessible::TextInserted, QAccessible::TextRemoved,
                                               QAccessible::TextUpdated};
        for (qsizetype i = 0; i < focus; ++i)
            QVERIFY2(!moving.contains(fieldEvents[i]),
                     qPrintable(QStringLiteral("event 0x%1 of the field before its focus")
                                    .arg(int(fieldEvents[i]), 0, 16)));
        // The text put in the field is told after the focus.
        QCOMPARE(fieldEvents.mid(focus).contains(QAccessible::TextUpdated)
                     || fieldEvents.mid(focus).contains(QAccessible::TextInserted),
                 filled);
    }

    // A status that changes while the field has the focus is shown to a screen reader as a
    // notification, which it reads out at once. Opening the bar shows none, as the reader
    // reads the status with the field when it gets the focus; a status is told once.
    void statusAnnounced_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("typed") << QStringList{"Ctrl+F", "=a", "=n"}
                               << QStringList{"第 1 个，共 3 个"};
        QTest::newRow("count-changed-by-a-letter")
            << QStringList{"Ctrl+F", "=b", "Backspace", "=a"}
            << QStringList{"第 1 个，共 1 个", "第 1 个，共 3 个"};
        QTest::newRow("enter-goes-on") << QStringList{"Ctrl+F", "=an", "Return"}
                                       << QStringList{"第 1 个，共 3 个", "第 2 个，共 3 个"};
        QTest::newRow("nothing-found")
            << QStringList{"Ctrl+F", "=anx"} << QStringList{"第 1 个，共 3 个", "找不到"};
        QTest::newRow("opening-with-the-selection")
            << QStringList{"Shift+Right", "Shift+Right", "Ctrl+F"} << QStringList{};
        QTest::newRow("closed") << QStringList{"Ctrl+F", "=an", "Escape", "F3"}
                                << QStringList{"第 1 个，共 3 个"};
    }
    void statusAnnounced()
    {
        QFETCH(QStringList, steps);
        const auto memo = ShownMemo(QStringLiteral("an ban an"));
        QStringList &told = RecordAnnouncements();
        Play(steps);
        QAccessible::installUpdateHandler(nullptr);
        SetAccessibilityActive(false);
        QTEST(told, "told");
    }

    // A count that takes a while is told once it is done, not while it goes on.
    void longCountAnnouncedWhenDone()
    {
        const auto memo = ShownMemo(QString(3 << 20, u'x') + QStringLiteral("needle"));
        Play({"Ctrl+F"});
        QStringList &told = RecordAnnouncements();
        Play({"=needle"});
        QTRY_COMPARE(memo->FindBarIfMade()->Status(), QStringLiteral("第 1 个，共 1 个"));
        QAccessible::installUpdateHandler(nullptr);
        SetAccessibilityActive(false);
        QCOMPARE(told, QStringList{"第 1 个，共 1 个"});
    }

    // A screen reader finds the bar's parts by name and hears the count as it changes.
    void accessibility()
    {
        const auto memo = ShownMemo(QStringLiteral("an an"));
        static QStringList descriptions;
        descriptions.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::DescriptionChanged)
                descriptions << event->accessibleInterface()->text(QAccessible::Description);
        });
        SetAccessibilityActive(true);
        Play({"Ctrl+F", "=an", "Return"});
        QAccessible::installUpdateHandler(nullptr);
        SetAccessibilityActive(false);
        QCOMPARE(descriptions, (QStringList{"第 1 个，共 2 个", "第 2 个，共 2 个"}));

        FindBar *bar = memo->FindBarIfMade();
        QList<QWidget *> parts{bar, bar->Field()};
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            parts << button;
        QStringList names;
        for (QWidget *part : parts)
            names << QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name);
        QCOMPARE(names, (QStringList{"查找栏", "查找", "上一个", "下一个", "关闭"}));
    }
};

QTEST_MAIN(FindBarTest)
#include "tst_findbar.moc"
