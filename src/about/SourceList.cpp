/*
 * Shows a two-column tree whose text wraps instead of being cut. Detail rows exist while their
 * parent is open: expanding a row announces it, the listener calls AddItem to fill it, and
 * collapsing deletes the children again. AddItem reads mExpanding to choose between a child and a
 * top-level row. Row heights depend on the column widths, so resizeEvent sets the widths and asks
 * for a new layout, in which the delegate measures text through TextWidth.
 */
#include "about/SourceList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {
constexpr int ItemRole = Qt::UserRole + 1;
constexpr int MinimumRowHeight = 22;

// Rows as tall as their text, wrapped in its cell's width, needs: the tree itself measures rows
// without a width, as one line.
class WrappingDelegate final : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(SourceList& list) : QStyledItemDelegate(&list), mList(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell(option);
        // A width of at least 1 keeps the rectangle valid when indentation uses up a narrow cell.
        // The 4 extra pixels are added before the minimum applies: a height of 15 gives 19 and is
        // raised to 22, while 30 gives 34.
        cell.rect = QRect(0, 0, std::max(1, mList.TextWidth(index)), MinimumRowHeight);
        const QSize size = QStyledItemDelegate::sizeHint(cell, index);
        return {size.width(), std::max(size.height() + 4, MinimumRowHeight)};
    }

private:
    SourceList& mList;
};

} // namespace

SourceList::SourceList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    setSortingEnabled(false);
    setUniformRowHeights(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new WrappingDelegate(*this));
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change on plain hovering.
    setMouseTracking(true);
    // Fixed sections without stretching leave both widths to resizeEvent.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) {
        // Expanding again adds fresh details, never a second set.
        qDeleteAll(row->takeChildren());
        // AddItem puts rows under this one only during the emit, so the listener has to be called
        // directly; a queued one would run after the reset and add top-level rows.
        mExpanding = row;
        emit ItemExpanded(row, ItemOf(row));
        mExpanding = nullptr;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* row) {
        qDeleteAll(row->takeChildren());
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int) {
        const SourceListItem item = ItemOf(row);
        if (item.ItemType == SourceListItem::ItemTypes::Leaf)
            emit LeafClicked(item);
    });
}

void SourceList::AddItem(const SourceListItem& item)
{
    auto* row = mExpanding ? new QTreeWidgetItem(mExpanding) : new QTreeWidgetItem(this);
    row->setData(0, ItemRole, QVariant::fromValue(item));
    switch (item.ItemType) {
    case SourceListItem::ItemTypes::Heading: {
        // A heading cannot be chosen; its caption stands in grey bold capitals across the row.
        row->setFirstColumnSpanned(true);
        row->setFlags(Qt::ItemIsEnabled);
        row->setText(0, item.ItemName.toUpper());
        QFont bold = font();
        bold.setBold(true);
        row->setFont(0, bold);
        row->setForeground(0, QColor(0x7F, 0x7F, 0x7F));
        break;
    }
    case SourceListItem::ItemTypes::Folder:
        row->setText(0, item.ItemName);
        row->setToolTip(0, item.ItemName);
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        break;
    case SourceListItem::ItemTypes::Leaf:
        // A detail row is a link across the row: clicking it opens the link and leaves the
        // selection alone.
        row->setFirstColumnSpanned(true);
        row->setFlags(Qt::ItemIsEnabled);
        row->setText(0, item.ItemName);
        row->setToolTip(0, item.ItemTag.toString());
        break;
    }
}

SourceListItem SourceList::ItemOf(const QTreeWidgetItem* row)
{
    // A null row gives a default item, whose type is Leaf, so mouseMoveEvent returns before asking
    // about one.
    return row ? row->data(0, ItemRole).value<SourceListItem>() : SourceListItem();
}

QList<QTreeWidgetItem*> SourceList::AllRows() const
{
    QList<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(const_cast<SourceList*>(this)); *it; ++it)
        rows << *it;
    return rows;
}

void SourceList::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    const QTreeWidgetItem* row = itemAt(event->position().toPoint());
    if (!row)
        return;
    viewport()->setCursor(ItemOf(row).ItemType == SourceListItem::ItemTypes::Leaf ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SourceList::leaveEvent(QEvent* event)
{
    QTreeWidget::leaveEvent(event);
    viewport()->setCursor(Qt::ArrowCursor);
}

int SourceList::TextWidth(const QModelIndex& index) const
{
    const QTreeWidgetItem* row = itemFromIndex(index);
    if (!row)
        return columnWidth(index.column());
    const bool spanned = row->isFirstColumnSpanned();
    int width = spanned ? viewport()->width() : columnWidth(index.column());
    if (spanned || index.column() == 0) {
        int depth = rootIsDecorated() ? 1 : 0;
        // The root decoration counts as one step and each ancestor as another: with a viewport of
        // 400 and an indentation of 20, a detail row under a top-level row gets 400 - 2 * 20 =
        // 360.
        for (const QTreeWidgetItem* parent = row->parent(); parent; parent = parent->parent())
            ++depth;
        width -= depth * indentation();
    }
    // The style takes the cell's margins off itself.
    return width;
}

void SourceList::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    const int width = viewport()->width();
    setColumnWidth(0, width * 11 / 20);
    // Taking the remainder makes the columns add up: of 101 pixels the first gets 55 and the
    // second 46, where 9/20 rounded down would give 45.
    setColumnWidth(1, width - width * 11 / 20);
    // The rows are measured again in their new widths.
    scheduleDelayedItemsLayout();
}
