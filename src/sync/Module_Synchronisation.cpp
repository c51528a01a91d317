#include "sync/Module_Synchronisation.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Preferences.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"

#include <QUuid>
#include <utility>

namespace Module_Synchronisation {

namespace {

// Set and cleared by tests only.
SyncChangeObserver gObserver;

// The log's own answer to one call.
bool WriteToLog()
{
    if (!Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")))
        return true;
    // This computer's change-log file comes with device synchronisation; until then an
    // active synchronisation has nowhere to record.
    Module_ErrorHandling::LogDebugError(QStringLiteral("ThisDeviceSyncDatabase is Nil"));
    return false;
}

bool Record(const SyncChange& change) { return gObserver ? gObserver(change) : WriteToLog(); }

} // namespace

void LogOrNote(bool logged, const QString& what)
{
    if (!logged)
        Module_ErrorHandling::LogDebugError(what + QStringLiteral(" - sync log failed"));
}

bool LogSyncChange(const QString& statementType, const QString& table, const QString& sqlStatement)
{
    SyncChange change;
    change.form = SyncChange::Form::Statement;
    change.statementType = statementType;
    change.table = table;
    change.sqlStatement = sqlStatement;
    return Record(change);
}

bool LogSyncChange(const QString& statementType, const QString& table, const QString& column, const QVariant& value,
                   const QString& keyColumn, const QVariant& keyValue)
{
    return Record({SyncChange::Form::Cell, statementType, table, QString(), column, value, keyColumn, keyValue});
}

bool LogSyncChangeArray(const QString& statementType, const QString& table, const QString& column,
                        const std::vector<qint64>& values, const QString& keyColumn, const QStringList& keyValues)
{
    if (values.size() != static_cast<size_t>(keyValues.size()))
        throw OutOfBoundsError(QStringLiteral("LogSyncChangeArray got %1 values for %2 keys").arg(values.size()).arg(keyValues.size()));
    if (!gObserver)
        return WriteToLog();
    for (size_t i = 0; i < values.size(); ++i)
        if (!gObserver({SyncChange::Form::Array, statementType, table, QString(), column, values[i], keyColumn,
                        keyValues[static_cast<qsizetype>(i)]}))
            return false;
    return true;
}

SyncChangeObserver SetSyncChangeObserver(SyncChangeObserver observer) { return std::exchange(gObserver, std::move(observer)); }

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
