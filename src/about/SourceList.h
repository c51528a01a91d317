#pragma once
// A list of grouped rows: grey capital headings, expandable rows for works whose details are
// added by the host when the user expands them, and plain detail rows. Every row carries its
// SourceListItem.

#include <QTreeWidget>
#include <QVariant>

class SourceListItem {
public:
    enum class ItemTypes { Heading = 0, Folder = 1, Leaf = 2 };
    SourceListItem() = default;
    SourceListItem(QString name, ItemTypes type, QVariant tag) : ItemName(std::move(name)), ItemType(type), ItemTag(std::move(tag)) {}

    QString ItemName;
    ItemTypes ItemType = ItemTypes::Leaf;
    QVariant ItemTag;
};
Q_DECLARE_METATYPE(SourceListItem)

class SourceList : public QTreeWidget {
    Q_OBJECT
public:
    explicit SourceList(QWidget* parent = nullptr);

    // Adds a row at the end, or while a row expands, as that row's next child.
    void AddItem(const SourceListItem& item);
    static SourceListItem ItemOf(const QTreeWidgetItem* row);
    // Every row in display order, children after their parent.
    QList<QTreeWidgetItem*> AllRows() const;
    // The width of a cell's text and margins: its column's (the whole row's for a heading or
    // a detail), less the indentation in front of it.
    int TextWidth(const QModelIndex& index) const;

signals:
    void ItemExpanded(QTreeWidgetItem* row, const SourceListItem& item);
    // A detail row was clicked.
    void LeafClicked(const SourceListItem& item);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The title column takes a little over half the width, the author column the rest; both
    // wrap their text, so no credit is cut.
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidgetItem* mExpanding = nullptr;
};
