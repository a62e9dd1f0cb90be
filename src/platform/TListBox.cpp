// SPDX-License-Identifier: MIT
#include "TListBox.h"

#include "CaseFolding.h"
#include "Exception.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <climits>

namespace {

// Each row is exactly one line of the list's font high.
class OneLineRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     option.fontMetrics.height());
    }
};

// A title is drawn on one line as wide as the list. This much of it fills any width a screen
// has, even in the narrowest glyphs; measuring and drawing more would cost time on every
// repaint of a list that holds a title of megabytes, and show nothing more.
constexpr qsizetype ShownUnits = 4096;
// What a screen reader says for a title: the beginning of a long one, marked as cut.
constexpr qsizetype SpokenUnits = 1000;

// The first units of a title, or fewer, so as not to end on the first half of a pair.
QStringView Beginning(QStringView title, qsizetype units)
{
    if (title.size() <= units)
        return title;
    if (title[units - 1].isHighSurrogate())
        --units;
    return title.first(units);
}

} // namespace

void TListBoxItems::Clear()
{
    beginResetModel();
    m_lines = {};
    m_text = QString();
    endResetModel();
}

void TListBoxItems::Assign(QString text, std::vector<QStringView> lines)
{
    const bool tooMany = lines.size() > static_cast<size_t>(INT_MAX);
    if (tooMany)
        lines.resize(static_cast<size_t>(INT_MAX));
    beginResetModel();
    m_text = std::move(text);
    m_lines = std::move(lines);
    endResetModel();
    if (tooMany)
        throw Exception(QStringLiteral("Unable to insert a line"));
}

int TListBoxItems::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant TListBoxItems::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const QStringView title = (*this)[index.row()];
    if (role == Qt::DisplayRole)
        return Beginning(title, ShownUnits).toString();
    if (title.size() <= SpokenUnits)
        return title.toString();
    return Beginning(title, SpokenUnits).toString() + u'…';
}

TListBox::TListBox(QWidget *parent) : FocusAwareListView(parent), m_items(this)
{
    InstallAccessibility();
    setModel(&m_items);
    setItemDelegate(new OneLineRows(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of the font high, so no row needs to be measured.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

int TListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index)
{
    if (index < 0 || index >= m_items.Count()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex item = m_items.index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
}

void TListBox::SelectByUser(int index)
{
    SetItemIndex(index);
    emit selectedByUser();
}

void TListBox::SearchFor(const QString &text)
{
    const QString folded = CaseFolded(text);
    for (int row = 0, count = m_items.Count(); row < count; ++row) {
        if (StartsWithCaseFolded(m_items[row], folded)) {
            SelectByUser(row);
            return;
        }
    }
}

void TListBox::keyboardSearch(const QString &)
{
    // Type-to-find is ours (keyPressEvent); the view's own search works differently.
}

bool TListBox::HandleNavigationKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    default:
        return false;
    }
    const int count = m_items.Count();
    if (count == 0)
        return true;
    const int from = currentIndex().isValid() ? currentIndex().row() : -1;
    const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)) - 1);
    int to = from;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        to = from - 1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        to = from + 1;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = count - 1;
        break;
    case Qt::Key_PageUp:
        to = from - page;
        break;
    case Qt::Key_PageDown:
        to = from + page;
        break;
    }
    to = std::clamp(to, 0, count - 1);
    if (to != ItemIndex())
        SelectByUser(to);
    return true;
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    m_search.KeyPressed();
    if (HandleNavigationKey(event))
        return;

    constexpr auto commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString typed = event->text();
    if (event->key() == Qt::Key_Backspace) {
        m_search.RemoveLast();
        if (!m_search.Text().isEmpty())
            SearchFor(m_search.Text());
        else if (m_items.Count() > 0)
            SelectByUser(0);
        return;
    }
    if (!typed.isEmpty() && !(event->modifiers() & commandModifiers)) {
        const bool passedOn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                              || event->key() == Qt::Key_Escape;
        if (passedOn || typed.front().category() != QChar::Other_Control) {
            m_search.Append(typed);
            SearchFor(m_search.Text());
            if (passedOn)
                event->ignore();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !hit.isValid()) {
        // Only the left button on an entry selects; elsewhere the list just takes the focus.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    SelectByUser(hit.row());
}

void TListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with the left button held moves the selection along.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (hit.isValid() && hit.row() != ItemIndex())
        SelectByUser(hit.row());
}

void TListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of a double click has already selected; the second does nothing more.
    event->accept();
}
