#pragma once
// Device synchronisation: two computers keep their progress, exam date, study plan and tasks
// in step through one change-log file per computer in a folder that a cloud service copies
// between them. Each computer appends its own changes to its file and replays the other's.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Sqlite { class Connection; class Transaction; }

namespace Module_Synchronisation {

// ---- Change-log files ----

enum class SyncDevices : qint64 { PrimaryDevice = 0, SecondaryDevice = 1, ThisDevice = 2, OtherDevice = 3 };

// The eight user-data tables that travel between the computers, as the user data names them.
const QStringList& SynchronisedTables();

// The sync folder's native path from "Sync_FolderPath"; empty when none is set or the text is
// not a usable absolute path. Whether it exists is for the caller to test.
QString SyncFolder();
// Whether a device name may form part of a file name: letters, digits, spaces, dashes,
// underscores and dots, not starting with a dot or a space, at most 64 characters.
bool IsUsableDeviceName(const QString& name);
// "<program>_Changelog-<device name>.db" for the device, or empty when its name is not set
// (or, for the primary and secondary, the role is neither value). Throws
// UnsupportedFormatError for a name that cannot form a file name.
QString SyncDBFileName(SyncDevices device);

// The change-log files of this and of the other computer, as paths. Looked up once the folder
// and the file exist and kept until the pairing drops them (set to empty); empty while absent.
QString ThisDeviceSyncDatabase();
void SetThisDeviceSyncDatabase(const QString& path);
QString OtherDeviceSyncDatabase();
void SetOtherDeviceSyncDatabase(const QString& path);

// Writes this computer's change-log file for its role into the sync folder, replacing an
// older one: the primary's holds a copy of the eight synchronised tables and how far into
// both logs the copy reaches. With `keepLog` the new file holds every row the old log was
// sent, under the same numbers (a pairing taken up again); otherwise its log starts empty. The
// new file is complete before it takes the name. Does nothing without an existing folder;
// throws DatabaseError or IOError when the file cannot be written.
void CreateSyncDBFile(SyncDevices device, bool keepLog = false);
// Adds the ChangeLog table; errors go to the diagnostic hook only.
void AddChangelogSchema(Sqlite::Connection& connection);

// Whether the primary's file in the sync folder was written by a pairing taken up again that
// goes on from this computer's log as it stands (its copy names this log's first row).
bool PrimaryCopyGoesOnFromThisLog();

// The secondary's import of the primary's copy: a backup of the user data first, then the
// eight tables replaced, the replay set to read on where the copy reaches, and this computer's
// rows that the copy does not hold yet put onto it as the primary applies them, all in one
// transaction. False, with nothing changed, when the primary's file is missing or
// unreadable, the backup fails or any statement fails.
bool ImportFromPrimaryDevice();

// "valid", or the first problem of the set-up.
QString SyncValidationResult();

// Starts the replay anew from the other computer's first row (after a pairing), and forgets
// the changes still kept for the old log (the pairing's copy of the data holds them) and the
// change clock of the old pairing.
void ResetReplayPosition();

// The user-data table that keeps how far the other computer's log has been replayed, and the
// statement that makes it (for new stores and for the upgrade of older ones).
inline constexpr const char* ReplayPositionTable = "SyncReplayPosition";
extern const char* const ReplayPositionSchema;
// The user-data table that keeps this computer's changes, in order, until its own change log
// holds them, and the statement that makes it.
inline constexpr const char* PendingChangesTable = "SyncPendingChanges";
extern const char* const PendingChangesSchema;

// The user-data table that keeps this computer's change clock (the stamp of its last own change
// and the newest stamp it has replayed from the other computer, which the stamps of its changes
// follow), and the statement that makes it.
inline constexpr const char* ClockTable = "SyncClock";
extern const char* const ClockSchema;

// The record of every row this computer's log was sent, with its number, from which a log put
// back older is made whole again; and the fingerprints of the other computer's rows replayed
// here, by which a log rewritten under the replay is noticed.
inline constexpr const char* SentChangesTable = "SyncSentChanges";
extern const char* const SentChangesSchema;
inline constexpr const char* ReplayedRowsTable = "SyncReplayedRows";
extern const char* const ReplayedRowsSchema;

// Every user-data table of the synchronisation with the statement that makes it, for new
// stores and for the upgrade of older ones.
const std::vector<std::pair<const char*, const char*>>& StoreTables();
// The indexes the replay finds rows by (the UUIDs of tasks, topics and events; our own
// changes by their stamp), each made if it is not there; for every start, once the UUID
// columns and the tables above are in place.
std::span<const char* const> StoreIndexes();

// Forgets, in a user-data file that no connection holds open, the changes kept for the change
// log, how far the other computer's log was replayed, and the change clock: a store put back
// from a backup must not send or skip anything of a pairing that is over. True when that is
// done or there was nothing to forget; the file is left unwritten then.
bool ForgetSyncState(const QString& userDataPath);

// Forgets the looked-up change-log files and the reported rows, as at program load.
void ResetState();

// Adds the TEXT column UUID to the table (unless it has one) and gives every row a new
// random UUID, all in one transaction; false after a database error, with nothing changed.
bool AddUUIDColumn(Sqlite::Connection& connection, const QString& table, const QString& keyColumn, bool hasColumn);

// ---- The change log ----
// Each writer calls one of these right after its own write to the user data has committed,
// with the table as the main connection names it ("ud.UserDataLO"), and hands the answer to
// LogOrNote. Each change is first kept in the user data and then appended to this computer's
// change log; while the log or the sync folder cannot be written the changes stay kept, and
// go on to the log, in order, at the next change, page display or opening. False means the
// change was not recorded at all. While the preference "Sync_Activated" is off nothing is
// recorded and the answer is true.
//
// A change is stamped with the later of the clock's time, this computer's last stamp, and one
// second after the newest stamp replayed from the other computer, so that what the user does
// after seeing the other computer's change is later than it on both computers, whatever the
// two clocks say. The changes of one SyncedWrite share one stamp.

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

// Appends the changes kept in the user data to this computer's change log, in order, each
// once; true when none remain (or synchronisation is off). Inside an open transaction of the
// main connection it waits for that transaction's commit.
bool AppendPendingChanges();

// A local write of synchronised rows and the record of its change, committed together so that
// a crash cannot keep one without the other; after the commit the change goes on to the log.
// Rolls back when it unwinds uncommitted. Inside a transaction already open it joins that one.
class SyncedWrite {
public:
    SyncedWrite();
    ~SyncedWrite();
    SyncedWrite(const SyncedWrite&) = delete;
    SyncedWrite& operator=(const SyncedWrite&) = delete;
    void Commit();

private:
    std::unique_ptr<Sqlite::Transaction> mTransaction;
};

// Tests stand in for a crash at a step of the append: "kept" (the changes are in the user
// data, the log has not been written) and "appended" (the log holds them, the user data still
// keeps them). Answers the hook it replaces.
using AppendStepHook = std::function<void(const QString& step)>;
AppendStepHook SetAppendStepHook(AppendStepHook hook);

// The rule by which this version keeps the two computers alike (the later stamp wins, with
// resets and delete-alls weighed; stamps from the change clock; ties to the first name). Each
// log says its writer's rule in a table older versions pass over; a log without it was written
// by a version from before the mark. A computer that finds the other's rule differ from its
// own tells the user once a run, after a replay, which of the two should be updated.
inline constexpr int WriterRule = 3;

// What the user is told while the other computer's log, as it stands in the sync folder, names
// another rule than ours: which computer should be updated. Empty while it names ours, or
// cannot be read just now.
QString PartnerRuleNotice();

// Tests stand in for a computer running the version before the change clock and the mark:
// while on, changes are stamped by the clock alone, the log's mark is taken away at the next
// append, the other computer's mark is not read, and no digest is published or read. Off:
// the next append marks the log again.
void EmulateOlderWriter(bool older);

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

// Replays the other device's logged changes into the user data before a page is filled, in
// one transaction that also stores how far it got and the newest stamp it applied; true when
// that worked or synchronisation is off, false when a change-log file is missing or unreadable
// or the user data could not be written (nothing is applied then). A row that cannot be
// applied (malformed, outside the synchronised tables, or refused by the user data) is skipped
// and reported once.
//
// The later stamp wins, on both computers alike: a replayed change gives way, cell by cell, to
// this computer's own later change of that cell, and a progress reset or a delete-all counts as
// a change of every row it touches. So a replayed reset leaves the cells changed here after it,
// a replayed tick loses to a reset made here after it, a replayed delete-all leaves the rows
// added here after it, and what the other computer did to a study plan that this computer
// reset after it is gone.
//
// A computer writing by an older rule stamps by its clock alone, which may be behind the
// changes it had replayed: its rows are weighed in the order it wrote them, each after the
// changes of this computer whose rows it names (it could name them only once it held them).
// Once on this version, a computer that holds a topic or event it added under the older rule
// after replaying the other's study-plan reset, but stamped before it, sends it again.
bool CheckChangeLog();

// After each replay the digest of the synchronised tables is published beside the log, with the
// log positions it reflects, in a file older versions never look for ("<program>_Digest-<device
// name>.json"); it is made anew only when the tables or positions changed. Once each computer
// has replayed the other's log as far as the other's digest reflects and the two differ, each
// publishes its rows of the tables that differ and puts right, without logging it, what the logs
// decide (the later change of each cell, a row kept or deleted); what they cannot decide the user
// chooses, as counts per kind, and the choice is logged so that both end alike. A damaged, torn
// or made-up digest file is passed over.
//
// The digest as published: one line per synchronised table, its name and digest; made anew.
QStringList SynchronisedTablesDigest();

// The rows the last replay skipped, one line each ("<id>: <reason>").
QStringList LastSkippedRows();

// A text is one of the program's UUIDs: 8-4-4-4-12 hexadecimal digits.
bool IsUUID(const QString& text);

// A new random UUID in its 36-character upper-case text form.
QString NewUUID();

} // namespace Module_Synchronisation
