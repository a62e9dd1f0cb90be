// SPDX-License-Identifier: MIT
#include "AccessibilityOn.h"
#include "TListBox.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <climits>
#include <functional>

namespace {

// Three titles, the second selected, shown.
struct Fixture
{
    // Owned by value, so each Fixture starts from a new list and no selection carries over between
    // data rows.
    TListBox list;

    Fixture()
    {
        // Static because the views below point into its characters, which therefore stay in place
        // for the whole run.
        static const QString text = QStringLiteral("One\nTwo\nThree");
        // The titles start at 0, 4 and 8, each one past the newline that ends the title before it.
        list.Items().Assign(text, {QStringView(text).first(3), QStringView(text).sliced(4, 3),
                                   QStringView(text).sliced(8)});
        list.resize(200, 120);
        list.show();
        // A middle row is selected, so a wrong answer that moved the selection to either end, or
        // cleared it, would show in ItemIndex().
        list.SetItemIndex(1);
    }

    // Qt keeps the interface in its own cache and owns it; callers must not delete it.
    QAccessibleInterface *Accessible() { return QAccessible::queryAccessibleInterface(&list); }
    QAccessibleTableInterface *Table() { return Accessible()->tableInterface(); }
};

// What a question asked through the table interface answers, as text.
using Question =
    std::function<QString(QAccessibleTableInterface *table, QAccessibleInterface *list)>;

// Pointer tests such as child(-1) != nullptr come here, while row numbers and extents take the int
// overload.
QString Answer(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString Answer(int value)
{
    return QString::number(value);
}

} // namespace

// Lets addColumn and QFETCH carry a Question. The macro specialises a Qt template, so it stands at
// global scope, after the alias and outside the unnamed namespace.
Q_DECLARE_METATYPE(Question)

class ListBoxAccessibleTest : public QObject
{
    Q_OBJECT

private slots:
    void outsideTheList_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QString>("answer");
        // Taking a Question parameter turns each generic lambda into the std::function type of the
        // column, which also fixes what its auto parameters are. Streaming the lambda directly
        // would offer the row a closure type instead.
        const auto row = [](const char *name, Question question, const char *answer) {
            QTest::newRow(name) << question << QString::fromLatin1(answer);
        };
        // Qt's AT-SPI bridge asks for the extent or the selection of whatever cellAt() gives,
        // without looking whether it gave a cell: these are the bridge's own calls.
        row(
            "row-extent-at/row-minus-one",
            [](auto *t, auto *) {
                // The chain dereferences both results unchecked, so cellAt() must return an object
                // with a cell interface even for a row that doesn't exist; a null would crash the
                // test rather than fail it.
                return Answer(t->cellAt(-1, 0)->tableCellInterface()->rowExtent());
            },
            "0");
        row(
            "row-extent-at/row-past-the-end",
            [](auto *t, auto *) {
                // Three titles have rows 0 to 2, so 3 is the first row past the end.
                return Answer(t->cellAt(3, 0)->tableCellInterface()->rowExtent());
            },
            "0");
        row(
            "row-extent-at/int-min",
            [](auto *t, auto *) {
                return Answer(t->cellAt(INT_MIN, 0)->tableCellInterface()->rowExtent());
            },
            "0");
        row(
            "column-extent-at/column-one",
            [](auto *t, auto *) {
                return Answer(t->cellAt(0, 1)->tableCellInterface()->columnExtent());
            },
            "0");
        row(
            "column-extent-at/column-minus-one",
            [](auto *t, auto *) {
                return Answer(t->cellAt(0, -1)->tableCellInterface()->columnExtent());
            },
            "0");
        row(
            "is-selected/row-minus-one",
            [](auto *t, auto *) {
                return Answer(t->cellAt(-1, 0)->tableCellInterface()->isSelected());
            },
            "false");
        row(
            "is-selected/int-max",
            [](auto *t, auto *) {
                // Both arguments are at the limit, so index arithmetic done before the range
                // check, such as row + 1, would overflow.
                return Answer(t->cellAt(INT_MAX, INT_MAX)->tableCellInterface()->isSelected());
            },
            "false");
        row(
            "row-header/row-minus-one",
            [](auto *t, auto *) {
                // The cast picks the int overload of Answer; a size type wider than int would
                // convert equally well to bool and be ambiguous.
                return Answer(int(t->cellAt(-1, 0)->tableCellInterface()->rowHeaderCells().size()));
            },
            "0");
        row(
            "extents-at-index/minus-one",
            [](auto *t, auto *) {
                // With one column, -1 / 1 is -1 and -1 % 1 is 0, so this asks for cellAt(-1, 0),
                // and the cell given back must report row -1.
                return Answer(t->cellAt(-1 / t->columnCount(), -1 % t->columnCount())
                                  ->tableCellInterface()
                                  ->rowIndex());
            },
            "-1");
        row(
            "index-at/row-past-the-end",
            [](auto *t, auto *l) { return Answer(l->indexOfChild(t->cellAt(3, 0))); }, "-1");
        row(
            "row-description/minus-one", [](auto *t, auto *) { return t->rowDescription(-1); }, "");
        row(
            "row-description/past-the-end", [](auto *t, auto *) { return t->rowDescription(3); },
            "");
        row(
            "column-description/minus-one",
            [](auto *t, auto *) { return t->columnDescription(-1); }, "");
        row(
            "column-description/one", [](auto *t, auto *) { return t->columnDescription(1); }, "");
        row(
            "is-row-selected/minus-one",
            [](auto *t, auto *) { return Answer(t->isRowSelected(-1)); }, "false");
        row(
            "is-row-selected/past-the-end",
            [](auto *t, auto *) { return Answer(t->isRowSelected(3)); }, "false");
        row(
            "is-column-selected/minus-one",
            [](auto *t, auto *) { return Answer(t->isColumnSelected(-1)); }, "false");
        row(
            "is-column-selected/one",
            [](auto *t, auto *) { return Answer(t->isColumnSelected(1)); }, "false");
        row(
            "select-row/minus-one", [](auto *t, auto *) { return Answer(t->selectRow(-1)); },
            "false");
        row(
            "select-row/past-the-end", [](auto *t, auto *) { return Answer(t->selectRow(3)); },
            "false");
        row(
            "unselect-row/minus-one", [](auto *t, auto *) { return Answer(t->unselectRow(-1)); },
            "false");
        row(
            "select-column/minus-one", [](auto *t, auto *) { return Answer(t->selectColumn(-1)); },
            "false");
        row(
            "select-column/one", [](auto *t, auto *) { return Answer(t->selectColumn(1)); },
            "false");
        row(
            "unselect-column/int-min",
            [](auto *t, auto *) { return Answer(t->unselectColumn(INT_MIN)); }, "false");
        // Unlike cellAt(), child() answers an index outside the list with null.
        row(
            "child/minus-one", [](auto *, auto *l) { return Answer(l->child(-1) != nullptr); },
            "false");
        row(
            "child/past-the-end", [](auto *, auto *l) { return Answer(l->child(3) != nullptr); },
            "false");
    }

    // A row or column outside the list is answered with nothing, and changes nothing.
    void outsideTheList()
    {
        QFETCH(Question, question);
        QFETCH(QString, answer);
        Fixture f;
        QAccessibleTableInterface *table = f.Table();
        QVERIFY(table);
        QCOMPARE(question(table, f.Accessible()), answer);
        // Asked after every question, so a select or unselect call that returns false but still
        // moves the selection fails here.
        QCOMPARE(f.list.ItemIndex(), 1);
    }

    // The rows inside the list are there, as cells a screen reader can read.
    void insideTheList()
    {
        Fixture f;
        QAccessibleTableInterface *table = f.Table();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 1);
        QAccessibleInterface *third = table->cellAt(2, 0);
        QVERIFY(third && third->isValid());
        QCOMPARE(third->text(QAccessible::Name), QStringLiteral("Three"));
        QCOMPARE(third->tableCellInterface()->rowIndex(), 2);
        QCOMPARE(third->tableCellInterface()->rowExtent(), 1);
        QCOMPARE(f.Accessible()->indexOfChild(third), 2);
        // Compares pointers: cellAt() and child() must hand out the same object for a row, not two
        // equal ones.
        QCOMPARE(f.Accessible()->child(2), third);
        QVERIFY(table->isRowSelected(1));
        QVERIFY(table->cellAt(1, 0)->tableCellInterface()->isSelected());
        QCOMPARE(table->selectedRows(), QList<int>{1});
    }

    // A screen reader hears of the current row as the focus only while the list has the
    // focus (it would look through every row for the focus it was told of), and hears of the
    // row again once the focus comes in.
    void currentRowFocusedOnlyWithTheList()
    {
        // Static, like list below, because installUpdateHandler takes a plain function pointer:
        // the lambda can't capture, so it reaches only variables with static storage.
        static QList<int> focusedRows; // the row each focus event names, -1 for the list
        static QObject *list = nullptr;
        focusedRows.clear();
        QWidget window;
        auto *field = new QLineEdit(&window);
        auto *titles = new TListBox(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(titles);
        static const QString text = QStringLiteral("One\nTwo\nThree");
        titles->Items().Assign(text, {QStringView(text).first(3), QStringView(text).sliced(4, 3),
                                      QStringView(text).sliced(8)});
        list = titles;
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            // Events from other widgets, such as the line edit gaining the focus, are dropped
            // here.
            if (event->type() == QAccessible::Focus && event->object() == list)
                focusedRows << event->child();
        });
        SetAccessibilityActive(true);
        window.show();
        // Widgets get the keyboard focus only in an active window, so the setFocus() calls below
        // depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        titles->SetItemIndex(2);
        // The current row has just moved to 2 while the line edit has the focus, so no event may
        // have named the list or a row.
        QCOMPARE(focusedRows, QList<int>());
        titles->setFocus(Qt::TabFocusReason);
        // Looks at the last event only, as one for the list itself (-1) may come before the row's.
        // With no event yet, value() is asked for index -1 and gives -2, which matches neither a
        // row nor the list, and the wait goes on.
        QTRY_COMPARE(focusedRows.value(focusedRows.size() - 1, -2), 2);
        titles->SetItemIndex(1);
        // No waiting here: once the list has the focus, SetItemIndex() must report the new row
        // before it returns.
        QCOMPARE(focusedRows.last(), 1);
        SetAccessibilityActive(false);
        // The handler is process-wide, so it is removed before later tests create lists of their
        // own.
        QAccessible::installUpdateHandler(nullptr);
    }

    // A list of up to a thousand titles is a list to a screen reader; a longer one is a table
    // of one column, whose size Orca asks at once rather than by counting every row.
    void longListIsATable_data()
    {
        QTest::addColumn<int>("titles");
        QTest::addColumn<int>("role");
        // 1000 and 1001 sit on either side of the limit, so moving it by one title fails a row.
        QTest::newRow("a-thousand") << 1000 << int(QAccessible::List);
        QTest::newRow("one-more") << 1001 << int(QAccessible::Table);
        QTest::newRow("a-million") << 1000000 << int(QAccessible::Table);
    }

    void longListIsATable()
    {
        QFETCH(int, titles);
        QFETCH(int, role);
        // Each title takes two characters, so title i is the single character at 2 * i; title 999
        // is at 1998. Declared before the list, the text is destroyed after it, and the views stay
        // valid for the list's lifetime.
        const QString text = QStringLiteral("t\n").repeated(titles);
        std::vector<QStringView> lines;
        for (int i = 0; i < titles; ++i)
            lines.push_back(QStringView(text).sliced(2 * i, 1));
        TListBox list;
        list.Items().Assign(text, std::move(lines));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&list);
        QCOMPARE(int(accessible->role()), role);
        // The table interface is there under either role, so the row count can be asked of a short
        // list too.
        QCOMPARE(accessible->tableInterface()->rowCount(), titles);
        // Rows keep the list item role even when the list calls itself a table.
        QCOMPARE(accessible->child(titles - 1)->role(), QAccessible::ListItem);
    }
};

// Widgets need a QApplication, which this macro creates before running the slots.
QTEST_MAIN(ListBoxAccessibleTest)
#include "tst_listboxaccessible.moc"
