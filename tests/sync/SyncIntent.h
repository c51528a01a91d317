#pragma once
// What two synchronised stores must hold, worked out from the user's actions as the harness
// made them, not from the change logs: a change made after its computer had replayed another
// change of the same cell must win over it, and a change that nothing later (or made without
// knowing of it) touched must be in both stores. Changes made without knowing of each other
// may end either way. Plain lists and maps: nothing here runs SQL or reads a log.

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace SyncIntent {

// A store as cells: "Table|row|column" to the value as SQLite's quote() writes it. The column
// "*" holds "1" for a row that exists (tasks, topics and events, found by their UUID).
using Cells = std::map<QString, QString>;
inline const QString Absent = QStringLiteral("<absent>");

// The cells that differ from `before` in `after`, with their values there (Absent when gone).
Cells Changed(const Cells& before, const Cells& after);

// A change of many cells at once, whatever rows they hold: a column set to one value (a
// progress reset), or, with no column, every row of the table removed (a study-plan reset), or
// with a row, that row removed whatever cells it holds.
struct Sweep {
    QString table;
    QString column;
    QString value;
    QString row;
};

struct Action {
    int device = 0;            // 0 or 1
    int index = 0;             // its place among its device's actions, from 1
    // The last of the other device's actions that this device had replayed when it acted.
    int seenOfOther = 0;
    // Made by a writer of the version before the change clock, which cannot make what it does
    // after seeing a change later than that change.
    bool olderWriter = false;
    QString what;
    Cells cells;
    std::vector<Sweep> sweeps;
};

// The rows each of one computer's actions recorded for its change log (each row's text, and
// how often the action recorded it), in the order of its actions.
using ActionRows = std::vector<std::map<QString, int>>;

// How many of the computer's actions a copy of its log shows (each row's text, and how often
// the copy holds it), where `seen` were shown before: up to the last action all of whose rows
// the copy holds, each as often as that action and those before it recorded it. Two actions
// may record the very same row (a tick set twice under one stamp): the copy shows the later
// only once it holds the row twice.
int Seen(const ActionRows& actions, const std::map<QString, int>& copy, int seen);

// Whether `earlier` happened before `later` as far as `later`'s computer knew.
bool Before(const Action& earlier, const Action& later);

// The cells of `final` that no intended outcome explains, one line each (at most `limit`).
QStringList Check(const std::vector<Action>& actions, const Cells& final, int limit = 8);

} // namespace SyncIntent
