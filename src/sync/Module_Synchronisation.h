#pragma once
// Device synchronisation. So far: the UUID columns that name study-plan and task rows across
// two computers.

#include <QString>

namespace Sqlite { class Connection; }

namespace Module_Synchronisation {

// Adds the TEXT column UUID to the table (unless it has one) and gives every row a new
// random UUID, all in one transaction; false after a database error, with nothing changed.
bool AddUUIDColumn(Sqlite::Connection& connection, const QString& table, const QString& keyColumn, bool hasColumn);

// A new random UUID in its 36-character upper-case text form.
QString NewUUID();

} // namespace Module_Synchronisation
