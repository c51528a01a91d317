#pragma once
// An editable list whose rows the user reorders by dragging; the new order is written into a
// sort column of its table, on the main connection, and logged for synchronisation in the
// same transaction.

#include "controls/EditableListBox.h"

#include <memory>

namespace Sqlite { class Connection; }

class ReorderEditableListBox : public EditableListBox {
    Q_OBJECT
public:
    explicit ReorderEditableListBox(QWidget* parent = nullptr);

    std::shared_ptr<Sqlite::Connection> SourceDatabase;
    QString SourcePrimaryKeyColumnName;
    QString SourceSortColumnName;
    QString SourceTableName;

    // The drop of the selected row at newPosition; true when the list must not move rows
    // itself (always, here: the host rebuilds from the table).
    bool DragReorderRows(int newPosition, int parentRow);

signals:
    void PostDragReorderRows(int newPosition);

protected:
    void RowsDropped(int newPosition) override;
};
