#pragma once
// The program's list control: editable columns walked with Tab, drawn button columns whose
// clicks go to the host, tracking of the cell under the mouse and alternating row shading.

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVariant>
#include <functional>
#include <set>

class EditableListBox : public QTableWidget {
    Q_OBJECT
public:
    explicit EditableListBox(QWidget* parent = nullptr);

    QVariant AllPurposeVariantProperty;
    QStringList BuiltInButtonArray;
    bool DropFileEnabled = false;
    QString EditableColumns;
    int HoverColumn = -1;
    int HoverRow = -1;

    QString BuiltInButtonColumns() const { return mBuiltInButtonColumns; }
    // Split at every comma, blanks kept: " trash" is a text button, not the delete icon.
    void SetBuiltInButtonColumns(const QString& columns);

    // Applies EditableColumns and DropFileEnabled and raises PostOpen; runs once, at the
    // first show unless the host calls it earlier.
    void Open();
    bool IsEditableColumn(int column) const { return mEditable.count(column) > 0; }

    QPoint CellPosition(int row, int column) const;
    void ChangeEventEnabled(bool enabled) { mChangeEventEnabled = enabled; }
    void EmptyAllRows();

    // Starts editing the cell.
    void EditCellAt(int row, int column) { OpenEditor(row, column); }
    // The Tab walk of the cell editor from (row, column); true when an editor was opened.
    bool CellKeyDown(int row, int column, int key, bool shift);

    // Lets the user drag rows within the list; a drop raises DragReorderRows and moves
    // nothing itself: the host writes the new order and refills the list.
    void SetRowDragging(bool enabled);

    // The text field of the cell being edited, or null.
    QLineEdit* ActiveTextControl() const { return mActiveEditor.data(); }
    // Called by the list's delegate when it has made a cell's text field.
    void EditorOpened(int row, int column, QWidget* editor);

    // The key a row stands for (kept with the row's first cell).
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    // A hidden value kept with one cell, beside its text.
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    // The text editor open on a cell, or null.
    QLineEdit* CellEditor(int row, int column) const;

    // The button kind drawn in a column; empty for none.
    QString ButtonKind(int column) const;

    // Host hooks whose answers the list box passes on; absent hooks answer false.
    std::function<bool(QPainter& g, const QRect& cell, int row, int column)> PostCellBackgroundPaint;
    std::function<bool(QPainter& g, const QRect& cell, int row, int column, int x, int y)> PreCellTextPaint;

    // Paints one cell's background and button as the list does; for tests and hosts.
    bool PaintCellBackground(QPainter& g, const QRect& cell, int row, int column);

signals:
    void ChangeTriggered();
    void PostOpen();
    void PreMouseMove(double x, double y);
    // A press and release on the same button cell (the host carries out the action).
    void ButtonCellClicked(int row, int column);
    void MouseUp(int x, int y);
    // The user finished editing a cell (not raised when the edit was abandoned with Escape).
    void CellAction(int row, int column);
    // An editable cell got its text field (ActiveTextControl).
    void CellFocusReceived(int row, int column);
    // Files dropped on a list opened with DropFileEnabled: their local paths, in drop order.
    void DropObject(const QStringList& files, Qt::DropAction action);
    // A row of this list dragged by the user (the selected row) dropped so that it would have
    // the index newPosition; parentRow is -1 (the list has no hierarchy).
    void DragReorderRows(int newPosition, int parentRow);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The local files a drop carries when this list takes file drops; empty otherwise.
    QStringList DroppedFiles(const QMimeData* data) const;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override;
    // A drop of this list's own rows at newPosition; raises DragReorderRows.
    virtual void RowsDropped(int newPosition);

private:
    // Whether the drag carries rows of this very list.
    bool IsOwnRowDrag(const QDropEvent* event) const;

    bool OpenEditor(int row, int column);

    QString mBuiltInButtonColumns;
    bool mChangeEventEnabled = true;
    bool mOpened = false;
    std::set<int> mEditable;
    QPoint mPressedCell{-1, -1};
    QPointer<QLineEdit> mActiveEditor;
    // The cell whose editor is open: the one an ended edit reports, wherever the click went.
    QPersistentModelIndex mEditedCell;
};
