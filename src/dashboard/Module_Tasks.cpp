/*
 * Adds, changes and deletes tasks in the user database and records each change for the other
 * devices. The writers share one order: open a SyncedWrite, change the table, log the change,
 * commit. Leaving before the commit gives up the change and its record together. Local statements
 * find a single task by Task_ID, while the records name it by UUID, which does not depend on the
 * row numbers of one database.
 */
#include "dashboard/Module_Tasks.h"

#include "app/Module_ErrorHandling.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

#include <QStringList>

namespace Module_Tasks {

namespace {

// Looked up on each call, so no reference to the connection is kept between operations.
Sqlite::Connection& Main() { return *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase"); }

void LogStatement(const QString& type, const QString& statement)
{
    Module_Synchronisation::LogOrNote(Module_Synchronisation::LogSyncChange(type, TasksTable, statement), statement);
}

// An empty quietCaller means the failure is reported, with a message of its own for a full disk.
// Otherwise it goes to the debug log alone, headed by the caller's name.
void Report(const DatabaseError& error, const QString& quietCaller)
{
    if (quietCaller.isEmpty() && IsDiskFull(error))
        Module_ErrorHandling::TellDiskFull(QStringLiteral("your change to the tasks"));
    else if (quietCaller.isEmpty())
        Module_ErrorHandling::LogReport(error);
    else
        Module_ErrorHandling::LogDebugError(quietCaller + QLatin1Char('\n') + error.Message());
}

// Turns a database error into a report and false, so callers can leave before anything is logged
// for sync.
bool Execute(const QString& sql, const QVariantList& values, const QString& quietCaller)
{
    try {
        Main().Execute(sql, values);
        return true;
    } catch (const DatabaseError& error) {
        Report(error, quietCaller);
    }
    return false;
}

// Commits a write and its record together; reported as a failed write would be.
bool Commit(Module_Synchronisation::SyncedWrite& write, const QString& quietCaller)
{
    try {
        write.Commit();
        return true;
    } catch (const DatabaseError& error) {
        Report(error, quietCaller);
    }
    return false;
}

QString DeleteStatement(const QString& uuid)
{
    // UUIDs are the program's own (NewUUID); the quote is doubled all the same.
    return QStringLiteral("DELETE FROM ud.UserDataTasks WHERE UUID = '") + Module_Database::SQLify(uuid) + QStringLiteral("'");
}

} // namespace

// Inserts a task with just a due day and a UUID. Gives no value if either the insert or the commit
// fails, so a caller never holds the id of a task that was not stored.
std::optional<NewTask> AddTask(qint64 dueDayKey, const QString& quietCaller)
{
    NewTask task;
    task.uuid = Module_Synchronisation::NewUUID();
    task.dueDayKey = dueDayKey;
    Module_Synchronisation::SyncedWrite write;
    if (!Execute(QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (?, ?)"), {dueDayKey, task.uuid}, quietCaller))
        return std::nullopt;
    // Read straight after the insert, because another insert on this connection would change it.
    task.taskId = Main().LastInsertRowID();
    // The record is a complete statement, so the values are written into the text where the local
    // insert binds them: a due day of 20 is logged as VALUES (20, '...').
    LogStatement(QStringLiteral("insert"), QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (")
                                              + QString::number(dueDayKey) + QStringLiteral(", '")
                                              + Module_Database::SQLify(task.uuid) + QStringLiteral("')"));
    if (!Commit(write, quietCaller))
        return std::nullopt;
    return task;
}

// Changes one column of one task. The enum picks the column name, so no caller's text gets into
// the SQL as a name.
bool UpdateTask(qint64 taskId, const QString& uuid, TaskColumn column, const QVariant& value)
{
    QString name;
    bool written = false;
    Module_Synchronisation::SyncedWrite write;
    switch (column) {
    case TaskColumn::Completed:
    case TaskColumn::DueDate_ID:
        name = column == TaskColumn::Completed ? QStringLiteral("Completed") : QStringLiteral("DueDate_ID");
        // Both columns hold whole numbers, so a value of true is stored as 1.
        written = Module_Database::UpdateMainDatabasePrepared(TasksTable, name, QStringLiteral("Task_ID"), value.toLongLong(), taskId);
        break;
    case TaskColumn::TaskName:
        name = QStringLiteral("TaskName");
        written = Module_Database::UpdateMainDatabasePrepared(TasksTable, name, QStringLiteral("Task_ID"), value.toString(), taskId);
        break;
    }
    if (!written)
        return false;
    // Converted in the same way as the stored value, so the other devices receive the same type
    // and content.
    const QVariant logged = column == TaskColumn::TaskName ? QVariant(value.toString()) : QVariant(value.toLongLong());
    Module_Synchronisation::LogOrNote(
        Module_Synchronisation::LogSyncChange(QStringLiteral("update"), TasksTable, name, logged, QStringLiteral("UUID"), uuid),
        QStringLiteral("Update ud.UserDataTasks ") + name + QStringLiteral(", UUID '") + uuid + QStringLiteral("'"));
    // The empty caller name means a failed commit is reported, not just noted.
    return Commit(write, QString());
}

bool DeleteTask(qint64 taskId, const QString& uuid, const QString& quietCaller)
{
    Module_Synchronisation::SyncedWrite write;
    if (!Execute(QStringLiteral("DELETE FROM ud.UserDataTasks WHERE Task_ID = ?"), {taskId}, quietCaller))
        return false;
    // Logged after the local delete has succeeded, and by UUID, since Task_ID is this database's
    // own number.
    LogStatement(QStringLiteral("delete"), DeleteStatement(uuid));
    return Commit(write, quietCaller);
}

bool DeleteTasks(TaskDelete kind)
{
    // One condition serves both the SELECT and the DELETE, which keeps the recorded tasks and the
    // deleted ones the same.
    const QString condition = kind == TaskDelete::All ? QStringLiteral("TRUE") : QStringLiteral("Completed = 1");
    try {
        // The tasks recorded are exactly the ones deleted, and recorded with the delete.
        Module_Synchronisation::SyncedWrite transaction;
        QStringList uuids;
        // The UUIDs have to be collected before the delete, as they cannot be read from the table
        // afterwards.
        auto going = Main().Select(QStringLiteral("SELECT UUID FROM ud.UserDataTasks WHERE ") + condition + QStringLiteral(" ORDER BY Task_ID"));
        for (const QVariantList& row : going->Rows())
            if (!row.at(0).toString().isEmpty())   // a task without a UUID was never shared
                uuids.append(row.at(0).toString());
        Main().Execute(QStringLiteral("DELETE FROM ud.UserDataTasks WHERE ") + condition);
        for (const QString& uuid : uuids)
            LogStatement(QStringLiteral("delete"), DeleteStatement(uuid));
        transaction.Commit();
    } catch (const DatabaseError& error) {
        // The transaction has already gone out of scope here without its commit, so a failure at
        // any step gives up the whole batch. There is no quiet mode: errors are reported whatever
        // the kind.
        Module_ErrorHandling::LogReport(error);
        return false;
    }
    return true;
}

} // namespace Module_Tasks
