#include "controls/ReorderEditableListBox.h"

#include "app/Module_ErrorHandling.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

#include <QHeaderView>

namespace {
// The tables whose order a list may rewrite, with their sort and key columns.
struct SortableTable { const char* table; const char* sortColumn; const char* keyColumn; };
const SortableTable kSortableTables[] = {
    {"ud.UserDataEvent1", "SortIndex", "UUID"},
};

bool Allowed(const QString& table, const QString& sortColumn, const QString& keyColumn)
{
    for (const SortableTable& allowed : kSortableTables)
        if (table == QLatin1String(allowed.table) && sortColumn == QLatin1String(allowed.sortColumn)
            && keyColumn == QLatin1String(allowed.keyColumn))
            return true;
    return false;
}
} // namespace

ReorderEditableListBox::ReorderEditableListBox(QWidget* parent)
    : EditableListBox(parent)
{
    SetRowDragging(true);
    // A header press never sorts: the stored order is the order shown.
    setSortingEnabled(false);
    horizontalHeader()->setSectionsClickable(false);
}

bool ReorderEditableListBox::DragReorderRows(int newPosition, int)
{
    // The rows travel to the other computer: they are written where their record is kept.
    if (!SourceDatabase || SourceDatabase != Module_Database::MainDatabase || SourcePrimaryKeyColumnName.isEmpty() || SourceSortColumnName.isEmpty() || SourceTableName.isEmpty()
        || !Allowed(SourceTableName, SourceSortColumnName, SourcePrimaryKeyColumnName)) {
        Platform::TheDialogs().MessageBox(objectName() + QStringLiteral(" is not set up properly to allow ReorderRows"));
        return true;
    }
    const int selected = currentRow();
    const int rows = rowCount();
    if (selected < 0 || selected >= rows)
        return true;
    QVariantList keys;
    for (int row = 0; row < rows; ++row)
        keys.append(RowTag(row));
    const QVariant dragged = keys.takeAt(selected);
    keys.insert(std::clamp(newPosition, 0, static_cast<int>(keys.size())), dragged);

    const QString sql = QStringLiteral("UPDATE ") + SourceTableName + QStringLiteral(" SET ") + SourceSortColumnName
                        + QStringLiteral(" = ? WHERE ") + SourcePrimaryKeyColumnName + QStringLiteral(" = ?");
    try {
        // The order and its record for the other computer commit together.
        Module_Synchronisation::SyncedWrite write;
        for (int j = 0; j < keys.size(); ++j)
            SourceDatabase->Execute(sql, {j, keys[j]});
        for (int j = 0; j < keys.size(); ++j)
            Module_Synchronisation::LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), SourceTableName,
                                                                                    SourceSortColumnName, j, SourcePrimaryKeyColumnName, keys[j]),
                                              sql);
        write.Commit();
    } catch (const DatabaseError& error) {
        // The stored order stays, and so does the order on screen; nothing is logged.
        Module_ErrorHandling::LogDebugError(error.Message());
        Platform::TheDialogs().MessageBox(QStringLiteral("An error occurred."));
        return true;
    }
    emit PostDragReorderRows(newPosition);
    return true;
}

void ReorderEditableListBox::RowsDropped(int newPosition) { DragReorderRows(newPosition, -1); }
