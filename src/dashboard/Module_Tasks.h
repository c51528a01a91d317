#pragma once
// The user's to-do tasks (ud.UserDataTasks): every write of a task, each recorded for the
// other computer of a synchronised pair once it has been stored, and keyed there by the
// task's UUID. A write that fails records nothing. The windows that show tasks report the
// failures in their own words.
//
// A refused insert or delete also goes through the error prompt, unless the caller names
// itself as `quietCaller`: then only the caller's name, a line break and the error's message
// go to the diagnostic hook (the dashboard's own list shows nothing).

#include <QString>
#include <QVariant>
#include <optional>

namespace Module_Tasks {

inline const QString TasksTable = QStringLiteral("ud.UserDataTasks");

struct NewTask {
    qint64 taskId = 0;
    QString uuid;
    qint64 dueDayKey = 0;
};

// Adds a task without a name, due on the day key, under a new UUID; nothing when the store
// refuses it.
std::optional<NewTask> AddTask(qint64 dueDayKey, const QString& quietCaller = QString());

// The columns a task's row changes.
enum class TaskColumn { Completed, TaskName, DueDate_ID };

// Stores one column of the task (Completed 1 or 0, the name as typed, the due day key);
// false when the store refused it.
bool UpdateTask(qint64 taskId, const QString& uuid, TaskColumn column, const QVariant& value);

// Deletes the task; false when the store refused it.
bool DeleteTask(qint64 taskId, const QString& uuid, const QString& quietCaller = QString());

enum class TaskDelete { All = 0, Completed = 1 };
// Deletes every task or only the completed ones, all or none; each task that goes is
// recorded as its own delete, so the other computer removes the very same tasks (and not
// tasks it has made or ticked since). False when the store refused it.
bool DeleteTasks(TaskDelete kind);

} // namespace Module_Tasks
