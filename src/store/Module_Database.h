#pragma once
// The question bank and the user's data: two encrypted SQLite files in the program's data
// folder, one connection to the question bank with the user data attached as "ud", and the
// shared routines every page queries and writes through.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Sqlite {
class Connection;
class RecordSet;
}

namespace Module_Database {

// The connection every page uses; the user data is attached to it as "ud".
extern std::shared_ptr<Sqlite::Connection> MainDatabase;
// A second connection to the user data, for schema work, backups and synchronisation files.
extern std::shared_ptr<Sqlite::Connection> UserDataDatabase;
extern QString MainDatabaseFile;
// The hits of the open global search by kind: 0 objectives, 1 SAQs, 2 MCQs, 3 vivas,
// 4 concepts. Written by the search, emptied by its page's Exit; each is left after its last
// row, so a reader moves to the first row first.
extern std::array<std::unique_ptr<Sqlite::RecordSet>, 5> mGlobalSearchRecordSet;
extern QString UserDataFile;

// The one key of every encrypted store.
QByteArray EncryptKey();

// ---- Opening ----
bool CheckForNewerMainDatabase();
bool OpenMainDatabase(bool overwrite);
bool OpenUserDataDatabase();
bool CreateUserDataDatabase();
// Makes a complete new user-data store at `path` (closed again); false leaves no file there.
bool BuildUserDataStore(const QString& path);
bool CreateUserDataSchema();
// The application's upgrade of the user data (run by the opening on every store): a new store
// gets it before it is kept, with the new store as UserDataDatabase.
void SetUserDataUpgrade(std::function<void()> upgrade);
// The user data's indexes: a new store is made with them, and the opening adds any that an
// earlier store lacks (each statement makes its index only where it is missing).
std::span<const char* const> UserDataIndexes();
// Tables of the user data that an engine above the store keeps (the synchronisation's replay
// position and pending changes): the application adds their statements as it starts, and a
// new store is made with them after the store's own tables. A statement added twice counts once.
void AddUserDataTable(const char* schema);
bool EncryptUserDataDatabase();
// Attaches the user data and, when a content update may have stopped between the two files'
// commits, realigns its rows with the question bank.
bool AttachUserDataDatabase();
void UpdateMainDatabaseProgramVersions();
// Whether the open user data was made in this run from the working copy now open, so that its
// rows are the bank's rows already.
bool UserDataMadeFromOpenBank();
// Waits for the check beside the program of a working copy made at this start, which stamps the
// copy once it is on the disk and found sound (and has stayed unchanged for two seconds).
void FinishNewCopyCheck();
bool MainDatabaseIsOpen();
bool UserDataDatabaseIsOpen();
void CloseMainDatabase();
void CloseUserDataDatabase();

// ---- SQL helpers ----
std::unique_ptr<Sqlite::RecordSet> SelectRecordset(const QString& sql);
// The same with bound values.
std::unique_ptr<Sqlite::RecordSet> SelectRecordset(const QString& sql, const QVariantList& values);
bool MainDatabaseSelect(std::unique_ptr<Sqlite::RecordSet>& records, const QString& sql);
bool MainDatabaseExecuteSQL(const QString& sql, const QVariantList& values = {});
template <typename... Values>
    requires(sizeof...(Values) > 0)
bool MainDatabaseExecuteSQL(const QString& sql, const Values&... values)
{
    return MainDatabaseExecuteSQL(sql, QVariantList{QVariant::fromValue(values)...});
}
bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn,
                                const std::vector<qint64>& values, const std::vector<qint64>& keys);
bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn,
                                const std::vector<qint64>& values, const QStringList& keys);
bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn,
                                qint64 value, qint64 key);
bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn,
                                const QString& value, qint64 key);
QString SQLify(const QString& text);
bool HasColumn(Sqlite::Connection& connection, const QString& table, const QString& column);
// "tablename", "datatypes" (column -> "i", "s" or "d") and "primarykey"; no keys after an error.
QVariantMap TableSchemaDictionary(Sqlite::Connection& connection, const QString& table);
// The one-letter kind of a declared column type, or empty for kinds the content update skips.
QString DeclaredTypeCode(const QString& declaredType);

// First row's column as text; throws DatabaseError when the query cannot run.
QString SelectFirstText(const QString& sql, const QString& column);

// ---- Backups, restore and realignment ----
// True when the backup was written; every failure has been shown to the user.
bool BackupUserData(bool showResult);
bool AutomatedBackupOn();
void SetAutomatedBackupOn(bool on);
// Names that the backup rotation counts: "UserData_" + 14 digits + ".db".
bool IsBackupFileName(const QString& name);
// Removes the files SQLite keeps beside a store in write-ahead-log mode; left behind, they
// would be replayed into whatever new file takes the store's name. Only for a store that no
// connection holds open.
void RemoveWriteAheadLog(const QString& path);

// Whether a file can stand in for the user data: an SQLite file, plain or with the store key,
// holding the user-data tables.
bool IsUserDataFile(const QString& path);
bool ResyncUserData(bool showResult);
// A write to both files (new question-bank records with their user-data rows) is atomic in
// each file but not across the two: it is marked pending before it begins and cleared once the
// rows are realigned, so that an opening after a crash realigns them.
void SetUserDataRealignmentPending(bool pending);

// Local date and time as 14 digits, for file names.
QString FileTimeStamp();

} // namespace Module_Database
