// SPDX-License-Identifier: MIT
// Screen readers read and choose the titles of every list box through an accessible list
// whose rows are table cells.
#include "TListBox.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <unordered_map>

namespace {

// One row of a list box as a screen reader sees it: a list item and a cell of the list's one
// column. A row that is not there (past the end, or a position outside the list) is an
// invalid cell that spans nothing and is never selected.
class ListBoxRowAccessible : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface
{
public:
    ListBoxRowAccessible(TListBox *list, int row) : m_list(list), m_row(row) { }

    bool isValid() const override
    {
        return m_list && m_row >= 0 && m_row < m_list->Items().Count();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text which) const override
    {
        if (which != QAccessible::Name || !isValid())
            return QString();
        return m_list->Items()
            .data(m_list->Items().index(m_row), Qt::AccessibleTextRole)
            .toString();
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect onViewport = m_list->visualRect(m_list->Items().index(m_row));
        return onViewport.translated(m_list->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            state.invisible = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = m_list->hasFocus() && m_list->currentIndex().row() == m_row;
        const QRect onViewport = m_list->visualRect(m_list->Items().index(m_row));
        state.offscreen = !m_list->viewport()->rect().intersects(onViewport);
        state.invisible = !m_list->isVisible();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface && isValid())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // Table cell interface

    bool isSelected() const override { return isValid() && m_list->ItemIndex() == m_row; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isValid() ? 0 : -1; }
    int rowIndex() const override { return isValid() ? m_row : -1; }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface *table() const override { return parent(); }

    // Action interface

    // Activating a row is the user's choice of its title, as a click is: the title is shown,
    // read again when it was already selected. In a list where one title is always chosen,
    // toggling cannot unselect, so it chooses too.
    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &action) override
    {
        if ((action == toggleAction() || action == pressAction()) && isValid())
            m_list->SelectByUser(m_row);
    }

private:
    QPointer<TListBox> m_list;
    int m_row;
};

// A list box as a screen reader sees it: a list of its titles, and a table of one column.
// Every row and column number that comes from outside is checked against the list before
// it is used; Qt's own interface for item views trusts them and fails on a bad one.
class ListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    static constexpr int LongList = 1000;

    explicit ListBoxAccessible(TListBox *list) : QAccessibleWidget(list, QAccessible::List)
    {
        // A new catalogue makes new rows; the old ones would name other titles.
        m_resetConnection = QObject::connect(&list->Items(), &QAbstractItemModel::modelReset, list,
                                             [this] { ForgetRows(); });
    }

    ~ListBoxAccessible() override
    {
        QObject::disconnect(m_resetConnection);
        ForgetRows();
        if (m_noRow)
            QAccessible::deleteAccessibleInterface(m_noRow);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Orca counts a list's rows one by one, each a question to the program, whenever the
    // focus comes into it; a long list says it is a table of one column, whose size Orca
    // asks at once.
    QAccessible::Role role() const override
    {
        return rowCount() > LongList ? QAccessible::Table : QAccessible::List;
    }

    int childCount() const override { return rowCount(); }
    QAccessibleInterface *child(int index) const override { return Row(index); }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const ListBoxRowAccessible *>(child);
        if (!row || !row->isValid() || row->parent() != this)
            return -1;
        return row->rowIndex();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint onViewport = List()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex hit = List()->indexAt(onViewport);
        return hit.isValid() ? Row(hit.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = List()->currentIndex();
        return List()->hasFocus() && current.isValid() ? Row(current.row()) : nullptr;
    }

    // Table interface

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return List()->Items().Count(); }

    // Qt's AT-SPI bridge reads the extent or the selection of whatever this returns without
    // looking for null, so a position outside the list gets the row that is not there.
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (column == 0)
            if (QAccessibleInterface *cell = Row(row))
                return cell;
        return NoRow();
    }

    int selectedCellCount() const override { return selectedRowCount(); }
    int selectedColumnCount() const override { return isColumnSelected(0) ? 1 : 0; }
    int selectedRowCount() const override { return List()->ItemIndex() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        const int selected = List()->ItemIndex();
        return selected >= 0 ? QList<QAccessibleInterface *>{Row(selected)}
                             : QList<QAccessibleInterface *>{};
    }
    QList<int> selectedColumns() const override
    {
        return isColumnSelected(0) ? QList<int>{0} : QList<int>{};
    }
    QList<int> selectedRows() const override
    {
        const int selected = List()->ItemIndex();
        return selected >= 0 ? QList<int>{selected} : QList<int>{};
    }
    // The one column is selected when its one row is.
    bool isColumnSelected(int column) const override
    {
        return column == 0 && rowCount() == 1 && List()->ItemIndex() == 0;
    }
    bool isRowSelected(int row) const override { return IsRow(row) && List()->ItemIndex() == row; }

    // A screen reader selects a row at its user's request: the user's choice.
    bool selectRow(int row) override
    {
        if (!IsRow(row))
            return false;
        List()->SelectByUser(row);
        return true;
    }
    // One title is always chosen once one has been: nothing can be unselected.
    bool unselectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent *) override { ForgetRows(); }

private:
    TListBox *List() const { return static_cast<TListBox *>(widget()); }
    bool IsRow(int row) const { return row >= 0 && row < rowCount(); }

    // Each row's interface is made when first asked for and kept, registered with Qt, until
    // the list changes, so a screen reader gets the same object for the same row.
    QAccessibleInterface *Row(int row) const
    {
        if (!IsRow(row))
            return nullptr;
        if (const auto found = m_rows.find(row); found != m_rows.end())
            return QAccessible::accessibleInterface(found->second);
        auto *cell = new ListBoxRowAccessible(List(), row);
        m_rows.emplace(row, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    QAccessibleInterface *NoRow() const
    {
        if (!m_noRow)
            m_noRow =
                QAccessible::registerAccessibleInterface(new ListBoxRowAccessible(List(), -1));
        return QAccessible::accessibleInterface(m_noRow);
    }

    void ForgetRows()
    {
        for (const auto &[row, id] : m_rows)
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

    mutable std::unordered_map<int, QAccessible::Id> m_rows;
    mutable QAccessible::Id m_noRow = 0;
    QMetaObject::Connection m_resetConnection;
};

QAccessibleInterface *ListBoxFactory(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<TListBox *>(object))
        return new ListBoxAccessible(list);
    return nullptr;
}

} // namespace

void TListBox::InstallAccessibility()
{
    static const bool installed = (QAccessible::installFactory(ListBoxFactory), true);
    Q_UNUSED(installed);
}
