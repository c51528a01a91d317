#include "about/SourceList.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {
constexpr int ItemRole = Qt::UserRole + 1;
}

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
    setUniformRowHeights(true);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; }"));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) {
        // Expanding again adds fresh details, never a second set.
        qDeleteAll(row->takeChildren());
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
        // A heading cannot be chosen; its caption stands in grey bold capitals.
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
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        break;
    case SourceListItem::ItemTypes::Leaf:
        // A detail row is a link: clicking it opens the link and leaves the selection alone.
        row->setFlags(Qt::ItemIsEnabled);
        row->setText(0, item.ItemName);
        row->setToolTip(0, item.ItemTag.toString());
        break;
    }
}

SourceListItem SourceList::ItemOf(const QTreeWidgetItem* row)
{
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

void SourceList::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    const int width = viewport()->width();
    setColumnWidth(0, width * 3 / 4);
    setColumnWidth(1, width - width * 3 / 4);
}
