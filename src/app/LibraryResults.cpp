// SPDX-License-Identifier: MIT
#include "LibraryResults.h"

#include "LibrarySearch.h"
#include "TListBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The most rows the list is made tall enough for.
constexpr int ShownRows = 5;
constexpr int Margin = 3;

// A row in two lines: the title with its count, and the first match's line with the match
// marked as the view marks matches, each cut to the width.
class ResultDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), 2 * option.fontMetrics.height() + 2 * Margin};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &given,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem option = given;
        initStyleOption(&option, index);
        const QString title = option.text;
        option.text.clear();
        const QStyle *style = option.widget ? option.widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // The title in the text's colour and the line under it dimmer, both in the list's own
        // font: a bold face of a CJK font is a file of its own, whose first use took 5-8 ms of
        // the window's time when the first results were shown.
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics &metrics = option.fontMetrics;
        const QRect line = option.rect.adjusted(Margin, Margin, -Margin, -Margin);
        painter->setFont(option.font);
        painter->drawText(QRect(line.topLeft(), QSize(line.width(), metrics.height())),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(title, Qt::ElideRight, line.width()));
        const QString context = index.data(LibraryResultsModel::ContextRole).toString();
        const int start = index.data(LibraryResultsModel::MatchStartRole).toInt();
        const int length = index.data(LibraryResultsModel::MatchLengthRole).toInt();
        const QPoint at(line.left(), line.top() + metrics.height() + metrics.ascent());
        // The match stays in sight: a line that does not fit is shown from a little before it.
        const int before = metrics.horizontalAdvance(context.left(start));
        const int shift = std::max(0, before - line.width() / 3);
        painter->setClipRect(line);
        const QRect match(at.x() - shift + before, at.y() - metrics.ascent(),
                          metrics.horizontalAdvance(context.mid(start, length)), metrics.height());
        painter->fillRect(match, QColor(0xFF, 0xE0, 0x80));
        // The rest of the line between the title's colour and the background; the match in the
        // text's colour, which reads on its mark in a selected row too.
        QColor dim = painter->pen().color();
        if (!selected) {
            const QColor base = option.palette.color(QPalette::Base);
            dim = QColor::fromRgbF(0.65f * dim.redF() + 0.35f * base.redF(),
                                   0.65f * dim.greenF() + 0.35f * base.greenF(),
                                   0.65f * dim.blueF() + 0.35f * base.blueF());
        }
        painter->setPen(dim);
        painter->setClipRegion(QRegion(line).subtracted(match));
        painter->drawText(at - QPoint(shift, 0), context);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setClipRect(match & line);
        painter->drawText(at - QPoint(shift, 0), context);
        painter->restore();
    }
};

} // namespace

LibraryResultsModel::LibraryResultsModel(const LibrarySearch &search, const TListBoxItems &titles,
                                         QObject *parent)
    : QAbstractListModel(parent), m_search(search), m_titles(titles)
{
}

void LibraryResultsModel::Clear()
{
    beginResetModel();
    m_articles.clear();
    endResetModel();
}

void LibraryResultsModel::Add(const std::vector<int> &articles)
{
    // The articles that go between the same two rows go in together: a search finds them
    // mostly in the catalogue's order, so most come as one block after the last row.
    for (size_t first = 0; first < articles.size();) {
        const auto at = std::lower_bound(m_articles.begin(), m_articles.end(), articles[first]);
        size_t last = first + 1;
        while (last < articles.size() && (at == m_articles.end() || articles[last] < *at))
            ++last;
        const int row = int(at - m_articles.begin());
        beginInsertRows(QModelIndex(), row, row + int(last - first) - 1);
        m_articles.insert(at, articles.begin() + qsizetype(first),
                          articles.begin() + qsizetype(last));
        endInsertRows();
        first = last;
    }
}

int LibraryResultsModel::RowOf(int article) const
{
    const auto at = std::lower_bound(m_articles.begin(), m_articles.end(), article);
    return at != m_articles.end() && *at == article ? int(at - m_articles.begin()) : -1;
}

int LibraryResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_articles.size());
}

QVariant LibraryResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int article = m_articles[size_t(index.row())];
    const LibrarySearch::Found *found = m_search.ResultFor(article);
    if (!found)
        return {};
    const QString title = article < m_titles.Count()
                              ? m_titles.data(m_titles.index(article)).toString()
                              : QStringLiteral("%1.txt").arg(article + 1);
    const QString count = QStringLiteral("%1 处").arg(found->matches.count);
    switch (role) {
    case Qt::DisplayRole:
        return title + QStringLiteral("（") + count + QStringLiteral("）");
    case ContextRole:
        return found->matches.context;
    case MatchStartRole:
        return found->matches.contextMatchStart;
    case MatchLengthRole:
        return found->matches.contextMatchLength;
    case Qt::AccessibleTextRole:
        return title + QStringLiteral("，") + count + QStringLiteral("：") + found->matches.context;
    case Qt::ToolTipRole:
        return found->matches.context;
    default:
        return {};
    }
}

LibraryResults::LibraryResults(const LibrarySearch &search, const TListBoxItems &titles,
                               QWidget *parent)
    : FocusAwareListView(parent), m_model(search, titles)
{
    setObjectName(QStringLiteral("LibraryResults"));
    setAccessibleName(QStringLiteral("搜索结果"));
    setModel(&m_model);
    setItemDelegate(new ResultDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { m_row = -1; });
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex &index) { emit opened(m_model.ArticleAt(index.row())); });
}

QSize LibraryResults::sizeHint() const
{
    const int rows = std::clamp(m_model.rowCount(), 1, ShownRows);
    const int rowHeight = m_model.rowCount() > 0 ? sizeHintForRow(0) : fontMetrics().height() * 2;
    return {QListView::sizeHint().width(), rows * rowHeight + 2 * frameWidth()};
}

void LibraryResults::SetRow(int row)
{
    const QModelIndex index = m_model.index(row);
    if (hasFocus()) {
        setCurrentIndex(index);
        return;
    }
    m_row = row;
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void LibraryResults::focusInEvent(QFocusEvent *event)
{
    if (m_model.rowCount() > 0)
        setCurrentIndex(m_model.index(std::clamp(m_row, 0, m_model.rowCount() - 1)));
    FocusAwareListView::focusInEvent(event);
}

void LibraryResults::focusOutEvent(QFocusEvent *event)
{
    m_row = currentIndex().row();
    selectionModel()->clearCurrentIndex();
    FocusAwareListView::focusOutEvent(event);
}

void LibraryResults::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && current.isValid())
        emit opened(m_model.ArticleAt(current.row()));
    else if (event->key() == Qt::Key_Escape)
        emit leftByEscape();
    else
        QListView::keyPressEvent(event);
}
