#pragma once
// Device synchronisation. So far: the UUID columns that name study-plan and task rows across
// two computers, and the one seam through which every writer of a synchronised user-data
// table records its change.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace Sqlite { class Connection; }

namespace Module_Synchronisation {

// Adds the TEXT column UUID to the table (unless it has one) and gives every row a new
// random UUID, all in one transaction; false after a database error, with nothing changed.
bool AddUUIDColumn(Sqlite::Connection& connection, const QString& table, const QString& keyColumn, bool hasColumn);

// ---- The change log ----
// Each writer calls one of these right after its own write to the user data has committed,
// with the table as the main connection names it ("ud.UserDataLO"), and hands the answer to
// LogOrNote. False means the change was not recorded. While the preference "Sync_Activated"
// is off nothing is recorded and the answer is true; while it is on and this computer has no
// change log, the answer is false.

// On a false answer, `what` (the writer's statement, or the table, column and key it
// changed) and " - sync log failed" go to the diagnostic hook; nothing is shown and the
// local change stands.
void LogOrNote(bool logged, const QString& what);

// A whole statement that the other computer runs as it stands ("insert", "delete",
// "executeSQL"); only ids, UUIDs, day keys and constants may be written into it.
bool LogSyncChange(const QString& statementType, const QString& table, const QString& sqlStatement);
// One column of one row, found by its key column; both values keep their own types.
bool LogSyncChange(const QString& statementType, const QString& table, const QString& column, const QVariant& value,
                   const QString& keyColumn, const QVariant& keyValue);
// One column of many rows: value i keyed by key i, recorded all together or not at all.
// Throws OutOfBoundsError when the two lists differ in length.
bool LogSyncChangeArray(const QString& statementType, const QString& table, const QString& column,
                        const std::vector<qint64>& values, const QString& keyColumn, const QStringList& keyValues);

// One change as the log receives it; the array form offers one per row, in order.
struct SyncChange {
    enum class Form { Statement, Cell, Array };
    Form form = Form::Cell;
    QString statementType;
    QString table;
    QString sqlStatement;     // the statement form
    QString column;           // the cell and array forms
    QVariant value;
    QString keyColumn;
    QVariant keyValue;
};

// Tests watch the log: the observer sees every change offered to it, whatever
// "Sync_Activated" says, and its answer stands for the log's (an array call stops at the
// first false). Answers the observer it replaces; an empty one ends the watch.
using SyncChangeObserver = std::function<bool(const SyncChange&)>;
SyncChangeObserver SetSyncChangeObserver(SyncChangeObserver observer);

// Replays the other device's logged changes into the user data before a page is filled;
// true when that worked or synchronisation is off. The replay comes with device
// synchronisation; until then there is nothing to replay.
bool CheckChangeLog();

// A new random UUID in its 36-character upper-case text form.
QString NewUUID();

} // namespace Module_Synchronisation
