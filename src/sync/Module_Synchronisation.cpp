#include "sync/Module_Synchronisation.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Preferences.h"
#include "platform/Sqlite.h"

#include <QUuid>

namespace Module_Synchronisation {

bool LogSyncChange(const QString&, const QString&, const QString&, const QVariant&, const QString&, const QVariant&)
{
    // Until the change log exists, an active synchronisation cannot record: say so.
    return !Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated"));
}

QString NewUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

bool AddUUIDColumn(Sqlite::Connection& connection, const QString& table, const QString& keyColumn, bool hasColumn)
{
    if (!Sqlite::IsIdentifier(table) || !Sqlite::IsIdentifier(keyColumn))
        return false;
    try {
        // The column and its values arrive together or not at all, so a failure never
        // leaves a column of empty UUIDs that later starts would take as done.
        Sqlite::Transaction transaction(connection);
        if (!hasColumn)
            connection.Execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN UUID TEXT"));
        const auto keys = connection.Select(QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" FROM ") + table
                                            + QStringLiteral(" WHERE TRUE"));
        Sqlite::Statement update(connection, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET UUID = ? WHERE ")
                                                 + keyColumn + QStringLiteral(" = ?"));
        for (const QVariantList& row : keys->Rows()) {
            update.Reset();
            update.BindAll({NewUUID(), row.at(0)});
            while (update.Step()) {
            }
        }
        transaction.Commit();
        return true;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message(), false);
    }
    return false;
}

bool CheckChangeLog() { return true; }

} // namespace Module_Synchronisation
