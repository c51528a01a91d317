/*
 * Extends the table widget with drawn button cells, a Tab walk over editable columns, hover
 * tracking and two kinds of drop. Painting runs from the delegate into PaintCellBackground, and
 * paintEvent uses the same method for the empty space under the rows. An editor reports itself
 * through EditorOpened and ends in closeEditor, which tells the host and moves on to the next
 * cell. Clicks and drops become signals, and the host changes the data. The editable columns take
 * effect only once Open has run.
 */
#include "controls/EditableListBox.h"

#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "controls/CanvasButton.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

// Marks a drag's rows with the list they come from, so a drop knows its own rows even where
// the platform reports no drag source.
const QString kOwnRowsFormat = QStringLiteral("application/x-tarnwick-listrows");
// Beside the row tag (Qt::UserRole of the first cell).
constexpr int CellTagRole = Qt::UserRole + 1;

QColor RowShade(int row) { return row % 2 == 0 ? QColor(0xF3, 0xF6, 0xFA) : QColor(0xFF, 0xFF, 0xFF); }

// The picture is held as a function and fetched when a cell is painted, not when this table is
// built.
struct IconKind { const char* name; const QImage* (*picture)(); QColor hover; };
const IconKind kIconKinds[] = {
    {"trash", &icontrashcan, QColor(0xFF, 0, 0)},
    {"add", &iconadd, QColor(0, 0, 0xFF)},
    {"collection", &iconcollection, QColor(0, 0, 0xFF)},
    {"remove", &iconremove, QColor(0xFF, 0, 0)},
};

class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(EditableListBox* list) : QStyledItemDelegate(list), mList(list) {}

    // Paints in layers: shading and button, then the host's text hook, then the normal item. The
    // painter is moved so that the cell starts at (0, 0) for the first two, and must be restored
    // before the base class paints with the option's own coordinates.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->translate(option.rect.topLeft());
        const QRect cell(QPoint(0, 0), option.rect.size());
        const bool handled = mList->PaintCellBackground(*painter, cell, index.row(), index.column());
        // Drawn buttons carry no text; a pop-up cell shows its text beside the triangle.
        const QString kind = mList->ButtonKind(index.column());
        if (!kind.isEmpty() && kind.compare(QLatin1String("invisible"), Qt::CaseInsensitive) != 0
            && kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) != 0) {
            painter->restore();
            return;
        }
        bool textDrawn = false;
        if (mList->PreCellTextPaint)
            textDrawn = mList->PreCellTextPaint(*painter, cell, index.row(), index.column(), 2, cell.height() / 2);
        painter->restore();
        if (handled || textDrawn)
            return;
        // The item's own background brush is dropped because it would cover the shading already
        // painted.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.backgroundBrush = Qt::NoBrush;
        // A check box with no text has no room for the focus frame: the style would draw it
        // as a sliver past the box, over the next cell.
        if ((plain.features & QStyleOptionViewItem::HasCheckIndicator) && plain.text.isEmpty()
            && !(plain.features & QStyleOptionViewItem::HasDecoration))
            plain.state &= ~QStyle::State_HasFocus;
        if (!(plain.state & QStyle::State_Selected))
            plain.palette.setColor(QPalette::Base, Qt::transparent);
        QStyledItemDelegate::paint(painter, plain, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view has not yet registered the new editor as the cell's widget here, which is why
        // the list keeps its own pointer to it.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        mList->EditorOpened(index.row(), index.column(), editor);
        return editor;
    }

private:
    EditableListBox* mList;
};

} // namespace

EditableListBox::EditableListBox(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new ListDelegate(this));
    // Without tracking, move events arrive only while a button is held, and the hover cell would
    // not follow the mouse.
    setMouseTracking(true);
    setShowGrid(false);
    verticalHeader()->hide();
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (mChangeEventEnabled)
            emit ChangeTriggered();
    });
}

void EditableListBox::SetBuiltInButtonColumns(const QString& columns)
{
    mBuiltInButtonColumns = columns;
    // The position in the list is the column: "trash,,add" puts buttons in columns 0 and 2 and
    // leaves column 1 plain.
    BuiltInButtonArray = columns.split(QLatin1Char(','));
    viewport()->update();
}

// An index outside the array gives an empty string, so columns past the end of the list count as
// having no button.
QString EditableListBox::ButtonKind(int column) const { return BuiltInButtonArray.value(column); }

void EditableListBox::Open()
{
    if (mOpened)
        return;
    // Set before PostOpen is raised, so a handler that calls Open again returns at once.
    mOpened = true;
    mEditable.clear();
    // Splitting an empty string still yields one empty entry, which would read as 0 and make the
    // first column editable; hence the check.
    if (!EditableColumns.isEmpty())
        for (const QString& entry : EditableColumns.split(QLatin1Char(',')))
            mEditable.insert(static_cast<int>(entry.trimmed().toDouble()));
    if (DropFileEnabled)
        setAcceptDrops(true);
    emit PostOpen();
}

void EditableListBox::showEvent(QShowEvent* event)
{
    Open();
    QTableWidget::showEvent(event);
}

// Gives the cell's corner relative to the list itself, header included, and takes every row to
// have the default height. The vertical scroll bar counts rows, as scrolling is per item: with
// rows of 24, a header of 25 and the bar at 3, row 5 lies at 24 * 2 + 25 = 73.
QPoint EditableListBox::CellPosition(int row, int column) const
{
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += columnWidth(c);
    x -= horizontalScrollBar()->value();
    const int firstVisible = std::max(0, verticalScrollBar()->value());
    int y = verticalHeader()->defaultSectionSize() * (row - firstVisible);
    if (!horizontalHeader()->isHidden())
        y += horizontalHeader()->height();
    return {x, y};
}

void EditableListBox::EmptyAllRows()
{
    // Removing selected rows changes the selection, which would otherwise reach the host as
    // ChangeTriggered. The signal is on again afterwards, whatever the host had set before.
    mChangeEventEnabled = false;
    setRowCount(0);
    mChangeEventEnabled = true;
}

void EditableListBox::SetRowDragging(bool enabled)
{
    setDragEnabled(enabled);
    // The drag-drop mode also switches the accepting of drops, so that is set last, or file drops
    // would be lost when row dragging is turned off.
    setDragDropMode(enabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(enabled ? Qt::MoveAction : Qt::IgnoreAction);
    if (enabled)
        setSelectionMode(QAbstractItemView::SingleSelection);
    // File drops stay on when the list takes them.
    setAcceptDrops(enabled || (mOpened && DropFileEnabled));
}

QVariant EditableListBox::RowTag(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    return cell ? cell->data(Qt::UserRole) : QVariant();
}

void EditableListBox::SetRowTag(int row, const QVariant& tag)
{
    QTableWidgetItem* cell = item(row, 0);
    // A table cell has no item until one is set. The table owns the new item.
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, 0, cell);
    }
    cell->setData(Qt::UserRole, tag);
}

QVariant EditableListBox::CellTag(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->data(CellTagRole) : QVariant();
}

// Uses a role of its own, so a tag on the first cell does not overwrite the row's tag.
void EditableListBox::SetCellTag(int row, int column, const QVariant& tag)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setData(CellTagRole, tag);
}

QLineEdit* EditableListBox::CellEditor(int row, int column) const
{
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(model()->index(row, column))))
        return editor;
    // While the editor is being opened it is not yet the cell's widget.
    return mEditedCell.isValid() && mEditedCell.row() == row && mEditedCell.column() == column ? mActiveEditor.data() : nullptr;
}

// Expects the painter moved to the cell's corner. True means that the cell is finished and its
// text must not be drawn. The pop-up triangle returns false so that its text still appears.
bool EditableListBox::PaintCellBackground(QPainter& g, const QRect& cell, int row, int column)
{
    g.fillRect(cell, RowShade(row));
    const QString kind = ButtonKind(column);
    // The host's hook is also called for the filler rows below the last one, so it must cope with
    // a row index of rowCount() or more.
    if (row < 0 || row >= rowCount() || kind.isEmpty() || kind.compare(QLatin1String("invisible"), Qt::CaseInsensitive) == 0)
        return PostCellBackgroundPaint ? PostCellBackgroundPaint(g, cell, row, column) : false;

    const bool hovered = row == HoverRow && column == HoverColumn;
    const int w = cell.width(), h = cell.height();
    if (kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0) {
        // In a cell 60 wide the triangle runs from x 50 to 60 along the top, with its tip at (55,
        // 10).
        QPainterPath arrow;
        arrow.moveTo(w - 10, 2);
        arrow.lineTo(w, 2);
        arrow.lineTo(w - 5, 10);
        arrow.closeSubpath();
        g.fillPath(arrow, QColor(0x99, 0x99, 0x99));
        return false;
    }
    for (const IconKind& icon : kIconKinds) {
        if (kind.compare(QLatin1String(icon.name), Qt::CaseInsensitive) != 0)
            continue;
        // A square icon with 2 pixels free above and below: a cell of 80 by 24 gives a side of 20,
        // drawn at x 30. A row of 4 pixels or less leaves no room and draws none.
        const int side = h - 4;
        if (side > 0)
            g.drawImage(QPoint((w - side) / 2, 2), TintedIcon(QSize(side, side), hovered ? icon.hover : QColor(0, 0, 0), icon.picture()));
        return true;
    }
    // A kind that matches no icon name becomes a text button with the kind itself as its caption.
    const int state = hovered ? 3 : 4;
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Module_Global::GenericButtonColor(0, state), 1));
    g.setBrush(Module_Global::GenericButtonColor(1, state));
    // Centred with a margin of 3 at the sides and 1 above and below: a cell of 80 by 24 gives a
    // box of 74 by 22 at (3, 1).
    g.drawRoundedRect(QRectF(w / 2.0 - (w - 6) / 2.0, h / 2.0 - (h - 2) / 2.0, w - 6, h - 2), 1, 1);
    QFont font = g.font();
    font.setPointSize(10);
    g.setFont(font);
    g.setPen(Module_Global::GenericButtonColor(2, state));
    const double textWidth = QFontMetricsF(font).horizontalAdvance(kind);
    g.drawText(QPointF(w / 2.0 - textWidth / 2.0, 12), kind);
    g.restore();
    return true;
}

void EditableListBox::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    // The shading goes on below the last row.
    QPainter g(viewport());
    // With three rows of 24 in a viewport 100 high, filler rows 3 and 4 are painted at 72 and 96.
    // Row numbers run on from the real ones, so the shading keeps alternating.
    const int step = verticalHeader()->defaultSectionSize();
    int top = rowCount() > 0 ? rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1) : 0;
    for (int row = rowCount(); top < viewport()->height(); ++row, top += step)
        for (int column = 0; column < columnCount(); ++column) {
            const QRect cell(columnViewportPosition(column), top, columnWidth(column), step);
            g.save();
            g.translate(cell.topLeft());
            PaintCellBackground(g, QRect(QPoint(0, 0), cell.size()), row, column);
            g.restore();
        }
}

bool EditableListBox::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A check box is toggled by the delegate from here, in columns that edit no text too.
    if (!IsEditableColumn(index.column()) && !(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

bool EditableListBox::OpenEditor(int row, int column)
{
    // The cell must be current before the editor opens, because closeEditor starts the next Tab
    // step from the current cell.
    setCurrentCell(row, column);
    if (!item(row, column))
        setItem(row, column, new QTableWidgetItem);
    editItem(item(row, column));
    return true;
}

// With columns 1 and 3 editable, Tab goes from (2, 1) to (2, 3) and then to (3, 1). Shift+Tab goes
// the other way and stops with false at the first editable cell of row 0.
bool EditableListBox::CellKeyDown(int row, int column, int key, bool shift)
{
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return false;
    const int columns = columnCount();
    if (shift) {
        for (int c = column - 1; c >= 0; --c)
            if (IsEditableColumn(c))
                return OpenEditor(row, c);
        if (row == 0)
            return false;
        for (int c = columns - 1; c >= 0; --c)
            if (IsEditableColumn(c))
                return OpenEditor(row - 1, c);
        return false;
    }
    for (int c = column + 1; c < columns; ++c)
        if (IsEditableColumn(c))
            return OpenEditor(row, c);
    // On the last row the walk goes back to that row's first editable column instead of leaving
    // the list.
    const int target = row + 1 < rowCount() ? row + 1 : row;
    for (int c = 0; c < columns; ++c)
        if (IsEditableColumn(c))
            return OpenEditor(target, c);
    return false;
}

void EditableListBox::EditorOpened(int row, int column, QWidget* editor)
{
    // Null when the editor is not a line edit; the cell is still recorded and announced.
    mActiveEditor = qobject_cast<QLineEdit*>(editor);
    mEditedCell = model()->index(row, column);
    emit CellFocusReceived(row, column);
}

// Reports the cell that was edited, not the current one, since a click elsewhere may already have
// made another cell current. CellAction comes before the Tab step, so the host hears of the
// finished cell before the next editor opens.
void EditableListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex index = currentIndex();
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const QPersistentModelIndex edited = mEditedCell;
    mEditedCell = QPersistentModelIndex();
    // The Tab hints are withheld from the base class, which would otherwise open the neighbouring
    // cell itself, editable or not.
    QTableWidget::closeEditor(editor, tab ? QAbstractItemDelegate::NoHint : hint);
    mActiveEditor = nullptr;
    const QModelIndex ended = edited.isValid() ? QModelIndex(edited) : index;
    if (ended.isValid() && hint != QAbstractItemDelegate::RevertModelCache)
        emit CellAction(ended.row(), ended.column());
    if (tab && index.isValid())
        CellKeyDown(index.row(), index.column(), Qt::Key_Tab, hint == QAbstractItemDelegate::EditPreviousItem);
}

void EditableListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y()), column = columnAt(at.x());
    mPressedCell = QPoint(-1, -1);
    // Every non-empty kind takes the press, "invisible" and "popup" included.
    if (row >= 0 && row < rowCount() && column >= 0 && column < BuiltInButtonArray.size() && !BuiltInButtonArray[column].isEmpty()) {
        // The button cell takes the press: no selection, no editing.
        mPressedCell = QPoint(column, row);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void EditableListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Cleared before any signal goes out, so a handler never meets an old press. The base class
    // sees the release only if it was also given the press.
    const QPoint pressed = mPressedCell;
    mPressedCell = QPoint(-1, -1);
    if (pressed.x() < 0)
        QTableWidget::mouseReleaseEvent(event);
    emit MouseUp(at.x(), at.y());
    // A button acts only when press and release fall on the same cell.
    if (pressed.x() >= 0 && pressed == QPoint(columnAt(at.x()), rowAt(at.y())))
        emit ButtonCellClicked(pressed.y(), pressed.x());
}

void EditableListBox::mouseMoveEvent(QMouseEvent* event)
{
    emit PreMouseMove(event->position().x(), event->position().y());
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y()), column = columnAt(at.x());
    // Repaints only when the mouse enters another cell, not at each movement within one.
    if (row != HoverRow || column != HoverColumn) {
        HoverRow = row;
        HoverColumn = column;
        viewport()->update();
    }
    QTableWidget::mouseMoveEvent(event);
}

void EditableListBox::leaveEvent(QEvent* event)
{
    // The old cell is noted before the reset, because it has to be repainted without its hover
    // colour.
    const int row = HoverRow, column = HoverColumn;
    HoverRow = HoverColumn = -1;
    if (row >= 0 && column >= 0)
        viewport()->update(visualRect(model()->index(row, column)));
    QTableWidget::leaveEvent(event);
}

// An empty result tells the drag handlers that this is not a file drop for this list, so they go
// on to the row handling. URLs that are not local files are left out.
QStringList EditableListBox::DroppedFiles(const QMimeData* data) const
{
    QStringList files;
    if (!mOpened || !DropFileEnabled || !data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

QStringList EditableListBox::mimeTypes() const
{
    return QTableWidget::mimeTypes() << kOwnRowsFormat;
}

QMimeData* EditableListBox::mimeData(const QList<QTableWidgetItem*>& items) const
{
    QMimeData* data = QTableWidget::mimeData(items);
    // The list's address, written as a number, is the mark that IsOwnRowDrag compares; it means
    // something only within this running program.
    if (data)
        data->setData(kOwnRowsFormat, QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

bool EditableListBox::IsOwnRowDrag(const QDropEvent* event) const
{
    if (!dragEnabled())
        return false;
    if (event->source() == this)
        return true;
    const QMimeData* data = event->mimeData();
    return data && data->data(kOwnRowsFormat) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

void EditableListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QTableWidget::dragEnterEvent(event);
    // The platform's own check wants the drag source, which a synthesised drag lacks.
    if (!event->isAccepted() && IsOwnRowDrag(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void EditableListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QTableWidget::dragMoveEvent(event);
    if (!event->isAccepted() && IsOwnRowDrag(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void EditableListBox::dropEvent(QDropEvent* event)
{
    if (IsOwnRowDrag(event)) {
        // The base class's drop handler is not called on this path, so its drag state and
        // auto-scrolling have to be ended here.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        // A drop below the last row counts as one on it: in a list of five rows the target is 4.
        // An empty list gives -1.
        int target = rowAt(event->position().toPoint().y());
        if (target < 0)
            target = rowCount() - 1;
        // The list moves nothing itself: the host rebuilds it from the store.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        RowsDropped(target);
        return;
    }
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) {
        QTableWidget::dropEvent(event);
        return;
    }
    // The host decides what the files become; the list itself adds no row.
    event->acceptProposedAction();
    // After acceptProposedAction the drop action is the one the drag's source proposed.
    emit DropObject(files, event->dropAction());
}

void EditableListBox::RowsDropped(int newPosition) { emit DragReorderRows(newPosition, -1); }
