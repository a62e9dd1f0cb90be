// SPDX-License-Identifier: MIT
// The edit history: which edits undo as one step.
#include "UndoHistory.h"

#include <QTest>

Q_DECLARE_METATYPE(EditKind)

class UndoHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void steps_data()
    {
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<QList<EditKind>>("kinds");
        // Each undo step, as its edits' removed > inserted text, the last edit first.
        QTest::addColumn<QStringList>("steps");
        using K = QList<EditKind>;
        const auto edit = [](qsizetype at, const char *removed, const char *inserted,
                             bool joined = false) {
            return Edit{at,    QString::fromLatin1(removed), QString::fromLatin1(inserted), 0, 0,
                        joined};
        };
        QTest::newRow("typing-runs-together")
            << QList<Edit>{edit(0, "", "a"), edit(1, "", "b")}
            << K{EditKind::Typing, EditKind::Typing} << QStringList{">ab"};
        QTest::newRow("backspaces-run-together")
            << QList<Edit>{edit(2, "c", ""), edit(1, "b", "")}
            << K{EditKind::Deleting, EditKind::Deleting} << QStringList{"bc>"};
        // Delete takes what lies after the step, Backspace what lies before it; a run of
        // either, or of both at one place, keeps the text in its order (a Backspace, then a
        // Delete where it left the caret, looks as two Deletes do).
        QTest::newRow("deletes-run-together")
            << QList<Edit>{edit(1, "b", ""), edit(1, "c", "")}
            << K{EditKind::Deleting, EditKind::Deleting} << QStringList{"bc>"};
        QTest::newRow("delete-then-backspace")
            << QList<Edit>{edit(1, "b", ""), edit(0, "a", "")}
            << K{EditKind::Deleting, EditKind::Deleting} << QStringList{"ab>"};
        QTest::newRow("deleting-elsewhere-starts-a-step")
            << QList<Edit>{edit(1, "b", ""), edit(5, "x", "")}
            << K{EditKind::Deleting, EditKind::Deleting} << QStringList{"x>", "b>"};
        QTest::newRow("other-edits-stand-alone")
            << QList<Edit>{edit(0, "", "a"), edit(1, "", "b")}
            << K{EditKind::Other, EditKind::Other} << QStringList{">b", ">a"};
        // Typing joins whatever step it continues, unless that step ends a line or is large.
        QTest::newRow("typing-joins-the-paste-it-continues")
            << QList<Edit>{edit(0, "", "xy"), edit(2, "", "a")}
            << K{EditKind::Other, EditKind::Typing} << QStringList{">xya"};
        QTest::newRow("typing-elsewhere-starts-a-step")
            << QList<Edit>{edit(0, "", "a"), edit(5, "", "b")}
            << K{EditKind::Typing, EditKind::Typing} << QStringList{">b", ">a"};
        QTest::newRow("typing-after-a-break-starts-a-step")
            << QList<Edit>{edit(0, "", "x\r\n"), edit(3, "", "a")}
            << K{EditKind::Other, EditKind::Typing} << QStringList{">a", ">x\r\n"};
        const QString large(UndoHistory::JoinLimit + 1, u'x');
        QTest::newRow("typing-after-a-large-paste-starts-a-step")
            << QList<Edit>{Edit{0, QString(), large, 0, 0, false}, edit(large.size(), "", "a")}
            << K{EditKind::Other, EditKind::Typing} << QStringList{">a", u'>' + large};
        QTest::newRow("deleting-past-a-deleted-break-starts-a-step")
            << QList<Edit>{edit(2, "\r\n", ""), edit(1, "b", "")}
            << K{EditKind::Other, EditKind::Deleting} << QStringList{"b>", "\r\n>"};
        // A move: the text leaves its place and arrives at another, in one step.
        QTest::newRow("joined-edits-undo-together")
            << QList<Edit>{edit(5, "", "z"), edit(0, "ab", ""), edit(3, "", "ab", true)}
            << K{EditKind::Typing, EditKind::Other, EditKind::Other}
            << QStringList{">ab+ab>", ">z"};
        QTest::newRow("joined-edit-is-never-merged-into-a-run")
            << QList<Edit>{edit(0, "", "a"), edit(1, "", "b", true)}
            << K{EditKind::Typing, EditKind::Typing} << QStringList{">b+>a"};
    }
    void steps()
    {
        QFETCH(QList<Edit>, edits);
        QFETCH(QList<EditKind>, kinds);
        UndoHistory history;
        for (int i = 0; i < edits.size(); ++i)
            history.Record(kinds[i], edits[i]);
        // Each step as the history tells it: the edits it holds, the last made first.
        QStringList steps;
        while (history.CanUndo()) {
            QStringList step;
            for (qsizetype edits = history.UndoStepEdits(); edits > 0; --edits) {
                const Edit &e = history.StepBack();
                step << e.removed + u'>' + e.inserted;
            }
            steps << step.join(u'+');
        }
        QCOMPARE(history.UndoStepEdits(), 0);
        QTEST(steps, "steps");
        // Redone, the same steps come back in order, each as many edits as it was undone.
        qsizetype redone = 0;
        while (history.CanRedo()) {
            const qsizetype edits = history.RedoStepEdits();
            QCOMPARE(edits, steps.value(steps.size() - 1 - redone).count(u'+') + 1);
            for (qsizetype i = 0; i < edits; ++i)
                history.StepForward();
            ++redone;
        }
        QCOMPARE(history.RedoStepEdits(), 0);
        QCOMPARE(redone, steps.size());
    }
};

QTEST_GUILESS_MAIN(UndoHistoryTest)
#include "tst_undohistory.moc"
