#pragma once
// What two synchronised stores must hold, worked out from the change logs alone: the eight
// tables as the pairing left them, then every change of both devices applied one after
// another in the merge order (by stamp, as each device's order of events has it; at equal
// stamps the change of the device that wins ties comes later; within a device by its log
// order, kept changes after the log's rows).
// Plain lists and maps: nothing here runs SQL or shares code with the replay.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace SyncOracle {

// A value written as SQLite's quote() writes it: NULL, 12, 'it''s'.
using Quoted = QString;
Quoted Quote(const QVariant& value);

// A column's type affinity by SQLite's rules for its declared type, and a value as a
// column of that affinity stores it.
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity AffinityOf(const QString& declaredType);
Quoted Stored(const QVariant& value, Affinity affinity);

struct Table {
    QStringList columns;            // in the store's order
    std::vector<Affinity> affinities;
    // The integer key each device numbers itself (Task_ID, Event1_ID, Event2_ID), left out
    // when tables are compared; empty for the other tables.
    QString ownKey;
    // Cells by column; "rowid" too for the one row of UserDataGlobal. A row a device
    // numbered itself holds Unnumbered as its own key.
    std::vector<std::map<QString, Quoted>> rows;

    int ColumnIndex(const QString& column) const;   // -1 when there is none
};
inline const Quoted Unnumbered = QStringLiteral("<numbered by each device>");

// By table name without the schema ("UserDataLO").
using State = std::map<QString, Table>;

struct Change {
    QString stamp;
    QString statementType;
    QString table;
    QString column;
    QVariant value;
    QString keyColumn;
    QVariant key;
    QString sql;
    QString origin;                 // for messages: "Office log 12"
    // Written by a writer of the version before the change clock, which stamps by its clock
    // alone; only such a change is restamped by its device's order of events.
    bool byClockAlone = false;
};

// The stamps of both devices' changes as their order of events has them. A writer of the
// version before the change clock stamps by its clock alone, which may be behind what it had
// replayed; but a change of its that names a row by the UUID the other device made for it comes
// after that change (a second after it, as the change clock would have stamped it), and each
// change of a device after the ones before it. A writer of the change clock must stamp so
// already: its changes keep their stamps.
void OrderByWhatEachHadSeen(std::vector<Change>& a, std::vector<Change>& b);

// Both devices' changes in the merge order; each list is in its device's own order.
std::vector<Change> MergeOrder(const std::vector<Change>& tieWinner, const std::vector<Change>& tieLoser);

// Applies one change; false, with `problem` set, for a row the oracle cannot read. The
// template rows are those the study-plan reset copies, by column.
bool Apply(State& state, const Change& change, const std::vector<std::map<QString, QVariant>>& templateRows, QString& problem);

// Every table as the stores are compared: each row's cells but its own key, in column
// order, joined by '|', sorted.
std::map<QString, QStringList> Rendered(const State& state);

} // namespace SyncOracle
