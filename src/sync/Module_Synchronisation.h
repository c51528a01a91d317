#pragma once
// Device synchronisation. So far: the UUID columns that name study-plan and task rows across
// two computers.

#include <QString>
#include <QVariant>

namespace Sqlite { class Connection; }

namespace Module_Synchronisation {

// Adds the TEXT column UUID to the table (unless it has one) and gives every row a new
// random UUID, all in one transaction; false after a database error, with nothing changed.
bool AddUUIDColumn(Sqlite::Connection& connection, const QString& table, const QString& keyColumn, bool hasColumn);

// Records one changed cell for the other devices; does nothing and answers true while the
// preference "Sync_Activated" is off. Recording itself comes with device synchronisation.
bool LogSyncChange(const QString& statementType, const QString& table, const QString& column, const QVariant& value,
                   const QString& keyColumn, const QVariant& keyValue);

// Replays the other device's logged changes into the user data before a page is filled;
// true when that worked or synchronisation is off. The replay comes with device
// synchronisation; until then there is nothing to replay.
bool CheckChangeLog();

// A new random UUID in its 36-character upper-case text form.
QString NewUUID();

} // namespace Module_Synchronisation
