// SPDX-License-Identifier: MIT
// The text and its edits without a view: what a view hears of each change is enough to follow
// the text, undo and redo included, and the caret always lands where a caret may stand.
#include "TextEdits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

class TextEditsTest : public QObject
{
    Q_OBJECT

private slots:
    void viewFollowsTheText_data()
    {
        QTest::addColumn<QString>("text");
        // Steps separated by "|": "insert P TEXT", "remove P N", "select A C", "move P N TO"
        // (a drag within the view: a removal and an insertion that undo as one), "cut", "paste",
        // "undo", "redo".
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("final");
        const QString lines = QStringLiteral("one\r\ntwo\r\nthree");
        QTest::newRow("edits-undone-and-redone")
            << lines << "insert 3 !|remove 6 3|undo|undo|redo|redo"
            << "one!\r\n\r\nthree";
        QTest::newRow("a-move-undoes-as-one") << lines << "move 0 3 8|undo" << lines;
        QTest::newRow("a-move-redone") << lines << "move 0 3 8|undo|redo"
                                       << "\r\ntwoone\r\nthree";
        QTest::newRow("cut-and-paste-back")
            << lines << "select 5 8|cut|select 0 0|paste|undo|undo" << lines;
        QTest::newRow("paste-makes-crlf") << lines << "select 0 3|paste"
                                          << "a\r\nb\r\ntwo\r\nthree";
        QTest::newRow("ends-inside-a-break-move-off-it") << lines << "remove 4 4|undo" << lines;
        const QString pair = QString::fromUtf16(u"a\U0001F600b");
        QTest::newRow("insert-inside-a-surrogate-pair")
            << pair << "insert 2 x" << QString::fromUtf16(u"ax\U0001F600b");
        QTest::newRow("remove-from-inside-a-surrogate-pair") << pair << "remove 2 1"
                                                             << "ab";
    }
    void viewFollowsTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, steps);
        QString followed = text;
        int placed = 0;
        TextSelection lastBefore;
        TextEdits edits({[&](const TextDocument::Change &change, qsizetype position,
                             qsizetype length, const QString &inserted, bool) {
                             QCOMPARE(change.removed, followed.mid(position, length));
                             followed.replace(position, length, inserted);
                         },
                         [&](const TextSelection &before, bool, bool) {
                             ++placed;
                             lastBefore = before;
                         }});
        QCOMPARE(edits.SetText(QStringLiteral("old")), QString());
        QCOMPARE(edits.SetText(text), QStringLiteral("old"));
        QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));

        for (const QString &step : steps.split(u'|')) {
            const QStringList words = step.split(u' ');
            const TextSelection before = edits.Selection();
            const int placedBefore = placed;
            const auto number = [&words](int i) { return words.value(i).toLongLong(); };
            if (words[0] == u"insert")
                edits.ReplaceRange(number(1), 0, words[2]);
            else if (words[0] == u"remove")
                edits.ReplaceRange(number(1), number(2), QString());
            else if (words[0] == u"select")
                edits.Select(number(1), number(2));
            else if (words[0] == u"move") {
                edits.Select(number(1), number(1) + number(2));
                const QString moved = edits.SelectedText();
                edits.ReplaceSelection(QString(), EditKind::Other);
                edits.Apply(number(3) - number(2), 0, moved, EditKind::Other, true);
            } else if (words[0] == u"cut")
                edits.Cut();
            else if (words[0] == u"paste")
                edits.Paste();
            else if (words[0] == u"undo")
                edits.Undo();
            else if (words[0] == u"redo")
                edits.Redo();
            else
                QFAIL(qPrintable(step));

            QVERIFY2(followed == edits.Document().Text(), qPrintable(step));
            // Each step places the caret once (a move thrice: its selection and its halves),
            // and the view hears where it was before.
            QVERIFY2(placed > placedBefore, qPrintable(step));
            if (words[0] != u"move")
                QVERIFY2(lastBefore.cursor == before.cursor && lastBefore.anchor == before.anchor,
                         qPrintable(step));
            const TextSelection now = edits.Selection();
            QVERIFY2(edits.ValidPosition(now.cursor) == now.cursor
                         && edits.ValidPosition(now.anchor) == now.anchor,
                     qPrintable(step));
        }
        QTEST(edits.Document().Text(), "final");
    }
};

QTEST_MAIN(TextEditsTest)
#include "tst_textedits.moc"
