#include "sync/Module_Synchronisation.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Module_Synchronisation {

const char* const ReplayPositionSchema =
    "CREATE TABLE SyncReplayPosition (Position_ID INTEGER, LastChangeLogID INTEGER, LogFirstRow TEXT, PRIMARY KEY(Position_ID))";

const char* const PendingChangesSchema =
    "CREATE TABLE SyncPendingChanges (Pending_ID INTEGER, Timestamp TEXT, StatementType TEXT, TableName TEXT, ColumnName TEXT, "
    "ColumnValue, PKName TEXT, PKValue, SQLStatement, PRIMARY KEY(Pending_ID))";

const char* const ClockSchema = "CREATE TABLE SyncClock (Clock_ID INTEGER, LastOwnStamp TEXT, NewestReplayedStamp TEXT, PRIMARY KEY(Clock_ID))";

const char* const SentChangesSchema =
    "CREATE TABLE SyncSentChanges (ChangeLog_ID INTEGER, Timestamp TEXT, StatementType TEXT, TableName TEXT, ColumnName TEXT, "
    "ColumnValue, PKName TEXT, PKValue, SQLStatement, PRIMARY KEY(ChangeLog_ID))";

const char* const ReplayedRowsSchema = "CREATE TABLE SyncReplayedRows (ChangeLog_ID INTEGER, Fingerprint INTEGER, PRIMARY KEY(ChangeLog_ID))";

namespace {
// In the primary's file beside its copy: how far into the primary's log and into the
// secondary's the copy reaches.
const char* const CopySchema = "CREATE TABLE SyncCopy (Copy_ID INTEGER, LastChangeLogID INTEGER, PartnerLastChangeLogID INTEGER, "
                               "PartnerLogFirstRow TEXT, PRIMARY KEY(Copy_ID))";
} // namespace

const std::vector<std::pair<const char*, const char*>>& StoreTables()
{
    static const std::vector<std::pair<const char*, const char*>> tables = {
        {ReplayPositionTable, ReplayPositionSchema}, {PendingChangesTable, PendingChangesSchema}, {ClockTable, ClockSchema},
        {SentChangesTable, SentChangesSchema},       {ReplayedRowsTable, ReplayedRowsSchema}};
    return tables;
}

std::span<const char* const> StoreIndexes()
{
    static const char* const indexes[] = {
        // Every replayed insert, delete and cell of a task, topic or event finds its row by UUID.
        "CREATE INDEX IF NOT EXISTS idx_UserDataTasks_UUID ON UserDataTasks (UUID)",
        "CREATE INDEX IF NOT EXISTS idx_UserDataEvent1_UUID ON UserDataEvent1 (UUID)",
        "CREATE INDEX IF NOT EXISTS idx_UserDataEvent2_UUID ON UserDataEvent2 (UUID)",
        // The replay weighs our own changes from the oldest new row's stamp on.
        "CREATE INDEX IF NOT EXISTS idx_SyncSentChanges_Timestamp ON SyncSentChanges (Timestamp)",
    };
    return indexes;
}

namespace {
// The tables in which this computer keeps its own part of a pairing; a new pairing forgets all
// but the record of its own log, which the new log's file sets.
const char* const SyncStateTables[] = {ReplayPositionTable, PendingChangesTable, ClockTable, ReplayedRowsTable, SentChangesTable};
const char* const ReplayStateTables[] = {ReplayPositionTable, PendingChangesTable, ClockTable, ReplayedRowsTable};
} // namespace

namespace {

// ---- The module's state ----
// The looked-up change-log files: written by their getters and by the pairing (which drops
// them); empty while not found.
QString mThisDeviceSyncDatabase;
QString mOtherDeviceSyncDatabase;
// The rows the last replay skipped; written by CheckChangeLog.
QStringList gSkippedRows;
// Whether the user data may keep changes that the log does not hold yet: set by each kept
// change and at program load, cleared once they are all appended.
bool gMayHavePending = true;
// Whether this run has held our log against the record of what it was sent: cleared at
// program load, set by the first append that could read and write the log.
bool gOwnLogChecked = false;
// The stamp that the changes of the SyncedWrite in progress share: empty until its first
// change; written by Keep, cleared when the write ends.
QString gWriteStamp;
bool gInSyncedWrite = false;
// Set and cleared by tests only.
SyncChangeObserver gObserver;
AppendStepHook gAppendStepHook;
bool gOlderWriter = false;
// Whether the synchronised tables or the log positions may have changed since the digest was
// last made: set by every kept change, replay, append and pairing, and at program load.
bool gDigestDirty = true;
// The other computer's rule that the user was last told of this run (ours: nothing told).
int gToldPartnerRule = WriterRule;
// Whether this run has looked for rows it added after a reset it had replayed that the other
// computer took as earlier than the reset (see SendAgainRowsAddedAfterAReplayedReset).
bool gResentAfterResets = false;

// The cloud service or the other computer may hold a change-log file for a moment.
constexpr int LogBusyMilliseconds = 2000;
// A text value longer than this is no user's task name or topic.
constexpr qsizetype LongestText = 100000;

auto& Prefs() { return Module_Preferences::Store(); }
bool SyncActivated() { return Prefs().Boolean(QStringLiteral("Sync_Activated")); }
// Of two changes with one stamp, that of the computer whose name comes first (case ignored)
// comes later, on both computers alike.
bool ThisDeviceWinsTies()
{
    return Prefs().Text(QStringLiteral("Sync_ThisDeviceName")).compare(Prefs().Text(QStringLiteral("Sync_OtherDeviceName")), Qt::CaseInsensitive) < 0;
}

// Change-log time stamps are UTC, so the two computers' stamps compare as instants whatever
// their time zones; the text form stays SQLite's date-time text, which sorts as time does.
const QString StampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
QString StampText(const QDateTime& time) { return time.toUTC().toString(StampFormat); }
QString TimestampNow() { return StampText(Clock::Now()); }

// The instant a stamp names; invalid for any text that is not a stamp exactly.
QDateTime StampTime(const QString& text)
{
    if (text.size() != 19 || text.at(10) != QLatin1Char(' '))
        return {};
    // Read as UTC fields: a local reading could fall into a daylight-saving gap.
    const QDateTime time(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
    return time.isValid() && time.toString(StampFormat) == text ? time : QDateTime();
}

std::shared_ptr<Sqlite::Connection> OpenLog(const QString& path, bool readOnly)
{
    auto log = Sqlite::Connection::Open(path, QByteArray(), false, readOnly);
    log->SetBusyTimeout(LogBusyMilliseconds);
    // The rows of a write reach the file only at its commit: a copy the cloud service takes
    // meanwhile never holds rows that may yet be rolled back.
    if (!readOnly)
        log->Execute(QStringLiteral("PRAGMA cache_spill = OFF"));
    return log;
}

// A copy the cloud service is still writing, or tore, is shorter or longer than its header
// says; read as it stands it could show some rows of a change and not others.
bool LooksWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3"))
        return false;
    const auto number = [&header](int offset) { return qFromBigEndian<quint32>(header.constData() + offset); };
    const quint32 pageSize = (static_cast<quint32>(static_cast<uchar>(header[16])) << 8) | static_cast<uchar>(header[17]);
    const qint64 bytesPerPage = pageSize == 1 ? 65536 : pageSize;
    // The size in the header counts only when the header says it is current.
    if (number(92) != number(24) || number(28) == 0)
        return true;
    return file.size() == static_cast<qint64>(number(28)) * bytesPerPage;
}

void RemoveWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    Module_Database::RemoveWriteAheadLog(path);
}

// A database error as the debug log lists it: number, " - ", message.
QString ErrorLine(const DatabaseError& error) { return QString::number(error.ErrorNumber()) + QStringLiteral(" - ") + error.Message(); }

bool Is(const QString& text, const char* expected) { return text.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0; }

// ---- Which rule a log's writer follows ----

// A table of its own in the log file: every version reads the log's rows by their named columns
// and the primary's copy by its tables' names, so an older one passes over it.
const char* const WriterRuleSchema = "CREATE TABLE IF NOT EXISTS ChangeLogWriter (Writer_ID INTEGER, WriterRule INTEGER, PRIMARY KEY(Writer_ID))";

// The rule of the log's writer; 0 for a log whose writer is from before the mark.
int ReadWriterRule(Sqlite::Connection& log)
{
    if (!log.HasTable(QStringLiteral("ChangeLogWriter")))
        return 0;
    const auto rule = log.Select(QStringLiteral("SELECT WriterRule FROM ChangeLogWriter WHERE Writer_ID = 1"));
    return rule->EndOfFile() ? 0 : static_cast<int>(std::clamp<qint64>(rule->Field(0).toLongLong(), 0, 1000000));
}

// Marks our own log with this version's rule, where it is not so marked yet; a writer of the
// version before the mark (as tests stand in for) leaves no mark.
void MarkWriterRule(Sqlite::Connection& log)
{
    if (gOlderWriter) {
        log.Execute(QStringLiteral("DROP TABLE IF EXISTS ChangeLogWriter"));
        return;
    }
    if (ReadWriterRule(log) == WriterRule)
        return;
    log.Execute(QString::fromLatin1(WriterRuleSchema));
    log.Execute(QStringLiteral("INSERT OR REPLACE INTO ChangeLogWriter (Writer_ID, WriterRule) VALUES (1, ?)"), {WriterRule});
}

// Which computer should be updated when the other computer writes by `rule`; empty for ours.
QString PartnerRuleText(int rule)
{
    if (rule == WriterRule)
        return {};
    const QString program = Module_Global::App_().Name;
    const QString other = Prefs().Text(QStringLiteral("Sync_OtherDeviceName"));
    return rule < WriterRule
               ? QStringLiteral("%1 is running an older version of %2, which keeps your changes in step by an older rule. "
                                "Please update %2 on %1, so that both computers keep the same progress.")
                     .arg(other, program)
               : QStringLiteral("%1 is running a newer version of %2. Please update %2 on this computer, so that both computers "
                                "keep the same progress.")
                     .arg(other, program);
}

// Tells the user, once a run, that the other computer writes by another rule than ours.
void TellOfPartnerRule(int rule)
{
    if (rule == gToldPartnerRule)
        return;
    gToldPartnerRule = rule;
    if (rule != WriterRule)
        Platform::TheDialogs().MessageBox(PartnerRuleText(rule));
}

// ---- Writing this computer's log ----

const char* const InsertStatementRow =
    "INSERT INTO ChangeLog (Timestamp, StatementType, TableName, SQLStatement) VALUES (?, ?, ?, ?)";
const char* const InsertCellRow = "INSERT INTO ChangeLog (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, PKValue) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)";

// A change with the time it was made, as this computer keeps it until its log holds it.
struct KeptChange {
    qint64 id = 0;
    QString timestamp;
    SyncChange change;
};

void Step(const char* step)
{
    if (gAppendStepHook)
        gAppendStepHook(QString::fromLatin1(step));
}

void WriteToLog(Sqlite::Connection& log, const KeptChange& kept)
{
    const SyncChange& change = kept.change;
    if (change.form == SyncChange::Form::Statement)
        log.Execute(QString::fromLatin1(InsertStatementRow), {kept.timestamp, change.statementType, change.table, change.sqlStatement});
    else
        log.Execute(QString::fromLatin1(InsertCellRow),
                    {kept.timestamp, change.statementType, change.table, change.column, change.value, change.keyColumn, change.keyValue});
}

// The columns of a kept change after its id, in the order KeptFromFields reads them; the
// columns of a change-log row after its id, as RawRow keeps them.
const char* const KeptChangeColumns = "Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, PKValue, SQLStatement";

KeptChange KeptFromFields(const QVariantList& fields)
{
    // Fields: id, then KeptChangeColumns.
    KeptChange kept;
    kept.id = fields.at(0).toLongLong();
    kept.timestamp = fields.at(1).toString();
    SyncChange& change = kept.change;
    change.form = fields.at(8).isNull() ? SyncChange::Form::Cell : SyncChange::Form::Statement;
    change.statementType = fields.at(2).toString();
    change.table = fields.at(3).toString();
    change.column = fields.at(4).toString();
    change.value = fields.at(5);
    change.keyColumn = fields.at(6).toString();
    change.keyValue = fields.at(7);
    change.sqlStatement = fields.at(8).toString();
    return kept;
}

// A row of this computer's log as it was written, each field with its stored type: the record
// of what the log was sent, from which a log put back older is made whole again.
struct RawRow {
    qint64 id = 0;
    QVariantList fields;   // KeptChangeColumns, in order
};

RawRow RawFromKept(const KeptChange& kept, qint64 id)
{
    const SyncChange& change = kept.change;
    const bool statement = change.form == SyncChange::Form::Statement;
    return {id,
            {kept.timestamp, change.statementType, change.table, statement ? QVariant() : QVariant(change.column),
             statement ? QVariant() : change.value, statement ? QVariant() : QVariant(change.keyColumn),
             statement ? QVariant() : change.keyValue, statement ? QVariant(change.sqlStatement) : QVariant()}};
}

std::vector<RawRow> ReadRawRows(Sqlite::Connection& connection, const QString& table, const QString& condition, const QVariantList& values)
{
    const auto records = connection.Select(QStringLiteral("SELECT ChangeLog_ID, ") + QLatin1String(KeptChangeColumns) + QStringLiteral(" FROM ")
                                               + table + QLatin1Char(' ') + condition + QStringLiteral(" ORDER BY ChangeLog_ID"),
                                           values);
    std::vector<RawRow> rows;
    rows.reserve(records->Rows().size());
    for (const QVariantList& fields : records->Rows())
        rows.push_back({fields.at(0).toLongLong(), fields.mid(1)});
    return rows;
}

// One field as stored: its kind and its value.
QString StoredText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("n");
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt: return QStringLiteral("i") + value.toString();
    case QMetaType::Double: return QStringLiteral("r") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray: return QStringLiteral("b") + QString::fromLatin1(value.toByteArray().toHex());
    default: return QStringLiteral("t") + value.toString();
    }
}

bool SameRaw(const RawRow& a, const RawRow& b)
{
    if (a.id != b.id || a.fields.size() != b.fields.size())
        return false;
    for (qsizetype i = 0; i < a.fields.size(); ++i)
        if (StoredText(a.fields.at(i)) != StoredText(b.fields.at(i)))
            return false;
    return true;
}

void InsertRaw(Sqlite::Connection& connection, const QString& table, const RawRow& row, bool replace = false)
{
    QVariantList values{row.id};
    values << row.fields;
    connection.Execute((replace ? QStringLiteral("INSERT OR REPLACE INTO ") : QStringLiteral("INSERT INTO ")) + table
                           + QStringLiteral(" (ChangeLog_ID, ") + QLatin1String(KeptChangeColumns)
                           + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
}

const QString SentTable = QStringLiteral("ud.SyncSentChanges");

qint64 LastId(Sqlite::Connection& connection, const QString& table)
{
    return connection.Select(QStringLiteral("SELECT max(ChangeLog_ID) FROM ") + table)->Field(0).toLongLong();
}

// Appends the changes straight to the log in one transaction: for a store that cannot keep
// them. True when all were written.
bool AppendToLog(const std::vector<KeptChange>& changes)
{
    const QString path = ThisDeviceSyncDatabase();
    if (path.isEmpty()) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("ThisDeviceSyncDatabase is Nil"));
        return false;
    }
    try {
        auto log = OpenLog(path, false);
        Sqlite::Transaction transaction(*log);
        for (const KeptChange& change : changes)
            WriteToLog(*log, change);
        transaction.Commit();
        return true;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message());
    }
    return false;
}

const char* const InsertKeptRow = "INSERT INTO ud.SyncPendingChanges (Timestamp, StatementType, TableName, ColumnName, ColumnValue, "
                                  "PKName, PKValue, SQLStatement) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// ---- The change clock ----

// The stamp for a change made now (see the header): the later of the clock's time, the last own
// stamp and one second after the newest replayed stamp, as the user data keeps them. A store
// without the clock (from before it, or not open) stamps with the clock's time alone.
QString StampForNow(Sqlite::Connection* main)
{
    QString stamp = TimestampNow();
    if (!main || gOlderWriter)
        return stamp;
    try {
        const auto clock = main->Select(QStringLiteral("SELECT LastOwnStamp, NewestReplayedStamp FROM ud.SyncClock WHERE Clock_ID = 1"));
        if (!clock->EndOfFile()) {
            const QString last = clock->Field(0).toString();
            if (StampTime(last).isValid())
                stamp = std::max(stamp, last);
            if (const QDateTime newest = StampTime(clock->Field(1).toString()); newest.isValid())
                stamp = std::max(stamp, StampText(newest.addSecs(1)));
        }
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.StampForNow\n") + error.Message());
    }
    return stamp;
}

// Notes the stamp of an own change in the clock, inside the caller's savepoint.
void NoteOwnStamp(Sqlite::Connection& main, const QString& stamp)
{
    try {
        main.Execute(QStringLiteral("INSERT INTO ud.SyncClock (Clock_ID, LastOwnStamp) VALUES (1, ?) "
                                    "ON CONFLICT (Clock_ID) DO UPDATE SET LastOwnStamp = excluded.LastOwnStamp"),
                     {stamp});
    } catch (const DatabaseError& error) {
        // A store from before the clock: the change is kept all the same.
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.NoteOwnStamp\n") + error.Message());
    }
}

// Keeps the changes in the user data, inside the writer's transaction when one is open, then
// appends what is kept to the log once no transaction is open. True when the changes are
// kept or written.
bool Keep(const std::vector<SyncChange>& changes)
{
    if (!SyncActivated())
        return true;
    Sqlite::Connection* main = Module_Database::MainDatabase.get();
    const bool stampTaken = gInSyncedWrite && !gWriteStamp.isEmpty();
    const QString stamp = stampTaken ? gWriteStamp : StampForNow(main);
    if (gInSyncedWrite)
        gWriteStamp = stamp;
    std::vector<KeptChange> stamped;
    stamped.reserve(changes.size());
    for (const SyncChange& change : changes)
        stamped.push_back({0, stamp, change});
    if (!main)
        return AppendToLog(stamped);
    try {
        // A savepoint nests in the writer's transaction, or stands as its own.
        main->Execute(QStringLiteral("SAVEPOINT SyncKeep"));
        try {
            if (!stampTaken)
                NoteOwnStamp(*main, stamp);
            Sqlite::Statement insert(*main, QString::fromLatin1(InsertKeptRow));
            for (const KeptChange& kept : stamped) {
                const SyncChange& change = kept.change;
                const bool statement = change.form == SyncChange::Form::Statement;
                insert.Reset();
                insert.BindAll({kept.timestamp, change.statementType, change.table, statement ? QVariant() : QVariant(change.column),
                                statement ? QVariant() : change.value, statement ? QVariant() : QVariant(change.keyColumn),
                                statement ? QVariant() : change.keyValue, statement ? QVariant(change.sqlStatement) : QVariant()});
                while (insert.Step()) {
                }
            }
        } catch (const DatabaseError&) {
            sqlite3_exec(main->Handle(), "ROLLBACK TO SyncKeep; RELEASE SyncKeep", nullptr, nullptr, nullptr);
            throw;
        }
        main->Execute(QStringLiteral("RELEASE SyncKeep"));
    } catch (const DatabaseError& error) {
        // The user data cannot keep them (a store from before the table): straight to the log.
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.Keep\n") + error.Message());
        return AppendToLog(stamped);
    }
    gMayHavePending = true;
    gDigestDirty = true;
    AppendPendingChanges();
    return true;
}

bool Record(const SyncChange& change) { return gObserver ? gObserver(change) : Keep({change}); }

// ---- What a replayed row may do ----

enum class KeyKind { Integer, UUID, RowId };

// What a synchronised cell holds, and so which values a replayed row may give it.
enum class ValueKind {
    Tick,     // 0 or 1, or NULL
    Answer,   // one of the question's letters, or NULL or empty
    Date,     // a real date as SQL date text in the span below, or empty
    DayKey,   // a day key of a date in the span below
    Count,    // a whole number from 0 to a million
    Offset,   // a whole number of days, back or forward, within a century
    Text,     // a text a user typed, or NULL
    UUID,     // one of the program's UUIDs
};

struct CellRule {
    const char* table;       // as the log names it
    const char* column;
    const char* keyColumn;
    KeyKind keyKind;
    ValueKind valueKind;
};

// Exactly the cells the program's writers log.
const CellRule CellRules[] = {
    {"ud.UserDataLO", "Completed", "LO_ID", KeyKind::Integer, ValueKind::Tick},
    {"ud.UserDataSAQ", "Completed", "SAQ_ID", KeyKind::Integer, ValueKind::Tick},
    {"ud.UserDataMCQ", "Completed", "MCQ_ID", KeyKind::Integer, ValueKind::Tick},
    {"ud.UserDataMCQ", "SelectedAnswer", "MCQ_ID", KeyKind::Integer, ValueKind::Answer},
    {"ud.UserDataConcept", "Completed", "Concept_ID", KeyKind::Integer, ValueKind::Tick},
    {"ud.UserDataGlobal", "WrittenExamSQLDate", "rowid", KeyKind::RowId, ValueKind::Date},
    {"ud.UserDataGlobal", "StudyPlanStartSQLDate", "rowid", KeyKind::RowId, ValueKind::Date},
    {"ud.UserDataGlobal", "StudyPlanTotalHours", "rowid", KeyKind::RowId, ValueKind::Count},
    {"ud.UserDataGlobal", "StudyPlanDaysOfStudy", "rowid", KeyKind::RowId, ValueKind::Count},
    {"ud.UserDataGlobal", "StudyPlanSet", "rowid", KeyKind::RowId, ValueKind::Tick},
    {"ud.UserDataEvent1", "StudyTopic", "UUID", KeyKind::UUID, ValueKind::Text},
    {"ud.UserDataEvent1", "Duration", "UUID", KeyKind::UUID, ValueKind::Count},
    {"ud.UserDataEvent1", "Offset", "UUID", KeyKind::UUID, ValueKind::Offset},
    {"ud.UserDataEvent1", "SortIndex", "UUID", KeyKind::UUID, ValueKind::Count},
    {"ud.UserDataEvent1", "StartDate_ID", "UUID", KeyKind::UUID, ValueKind::DayKey},
    {"ud.UserDataEvent1", "UUID", "Event1_ID", KeyKind::Integer, ValueKind::UUID},
    {"ud.UserDataEvent2", "Event2Name", "UUID", KeyKind::UUID, ValueKind::Text},
    {"ud.UserDataEvent2", "Duration", "UUID", KeyKind::UUID, ValueKind::Count},
    {"ud.UserDataEvent2", "StartDate_ID", "UUID", KeyKind::UUID, ValueKind::DayKey},
    {"ud.UserDataTasks", "TaskName", "UUID", KeyKind::UUID, ValueKind::Text},
    {"ud.UserDataTasks", "DueDate_ID", "UUID", KeyKind::UUID, ValueKind::DayKey},
    {"ud.UserDataTasks", "Completed", "UUID", KeyKind::UUID, ValueKind::Tick},
};

// The dates a study plan, an exam or a task may plausibly have.
const QDate EarliestDate(1970, 1, 1);
const QDate LatestDate(2199, 12, 31);
// Day keys count days from 1 January 1904.
qint64 DayKeyOf(const QDate& date) { return QDate(1904, 1, 1).daysTo(date); }
bool PlausibleDayKey(qint64 key) { return key >= DayKeyOf(EarliestDate) && key <= DayKeyOf(LatestDate); }

const CellRule* FindCellRule(const QString& table, const QString& column, const QString& keyColumn)
{
    for (const CellRule& rule : CellRules)
        if (Is(table, rule.table) && Is(column, rule.column) && Is(keyColumn, rule.keyColumn))
            return &rule;
    return nullptr;
}

// Columns that replayed statements may set: the cells above and the progress resets.
bool UpdatableColumn(const QString& table, const QString& column)
{
    for (const CellRule& rule : CellRules)
        if (Is(QStringLiteral("ud.") + table, rule.table) && Is(column, rule.column))
            return true;
    return false;
}

bool IsSynchronisedTable(const QString& table)
{
    return SynchronisedTables().contains(table, Qt::CaseInsensitive);
}

bool IsInteger(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong || type == QMetaType::UInt;
}

// The letters of a question's options in this computer's bank ("ABCD" for one without a fifth);
// empty for a question it does not hold.
using OptionLetters = std::function<QString(const QVariant& mcq)>;

// The letters of a question's options, by a statement that selects them by MCQ_ID.
QString OptionLettersFrom(Sqlite::Statement& statement, const QVariant& mcq)
{
    statement.Reset();
    statement.BindAll({mcq});
    QString letters;
    if (statement.Step())
        for (int option = 0; option < 5; ++option)
            if (!statement.ColumnText(option).isEmpty())
                letters += QChar(u'A' + option);
    statement.Reset();
    return letters;
}

const char* const SelectOptionLetters = "SELECT A_Option, B_Option, C_Option, D_Option, E_Option FROM main.MultipleChoiceQuestions WHERE MCQ_ID = ?";

// A value a synchronised cell may take, by kind and by range; `reason` says why not. An answer
// must be one of the question's letters.
bool AcceptableValue(const QVariant& value, const CellRule& rule, const QVariant& key, const OptionLetters& optionsOf, QString& reason)
{
    const bool text = value.typeId() == QMetaType::QString;
    const auto refuse = [&reason](const char* why) {
        reason = QString::fromLatin1(why);
        return false;
    };
    const auto whole = [&](qint64 low, qint64 high) { return IsInteger(value) && value.toLongLong() >= low && value.toLongLong() <= high; };
    switch (rule.valueKind) {
    case ValueKind::UUID:
        return (text && IsUUID(value.toString())) || refuse("malformed UUID value");
    case ValueKind::Tick:
        return value.isNull() || whole(0, 1) || refuse("a tick that is neither 0 nor 1");
    case ValueKind::Count:
        return value.isNull() || whole(0, 1000000) || refuse("a number outside 0 to 1,000,000");
    case ValueKind::Offset:
        return value.isNull() || whole(-36525, 36525) || refuse("a number of days outside a century");
    case ValueKind::DayKey:
        return (IsInteger(value) && PlausibleDayKey(value.toLongLong())) || refuse("a day outside 1970 to 2199");
    case ValueKind::Date: {
        if (!text)
            return refuse("a date that is not a date text");
        const QString date = value.toString();
        const QDate parsed = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        return date.isEmpty() || (parsed.isValid() && parsed.toString(QStringLiteral("yyyy-MM-dd")) == date && parsed >= EarliestDate && parsed <= LatestDate)
               || refuse("a date that is no real date from 1970 to 2199");
    }
    case ValueKind::Answer: {
        if (value.isNull() || (text && value.toString().isEmpty()))
            return true;
        static const QString letters = QStringLiteral("ABCDE");
        const QString answer = value.toString().toUpper();
        if (!text || answer.size() != 1 || !letters.contains(answer))
            return refuse("an answer that is not a letter A to E");
        return optionsOf(key).contains(answer) || refuse("an answer that is none of the question's options");
    }
    case ValueKind::Text:
        return value.isNull() || (text && value.toString().size() <= LongestText) || refuse("a value of an unexpected kind");
    }
    return refuse("a value of an unexpected kind");
}

bool AcceptableKey(const QVariant& key, KeyKind kind, QString& reason)
{
    switch (kind) {
    case KeyKind::Integer:
        if (IsInteger(key))
            return true;
        break;
    case KeyKind::UUID:
        if (key.typeId() == QMetaType::QString && IsUUID(key.toString()))
            return true;
        break;
    case KeyKind::RowId:
        if (IsInteger(key) && key.toLongLong() == 1)
            return true;
        break;
    }
    reason = QStringLiteral("a malformed key");
    return false;
}

// One statement of a shape the writers log, rebuilt with its values bound, and what it does.
struct BoundStatement {
    enum class Kind { AddRow, DeleteRow, DeleteAll, ResetColumn, CopyTemplate };
    Kind kind = Kind::AddRow;
    QString table;
    QString sql;
    QVariantList values;
    QString uuid;         // the row added or deleted
    QString column;       // the column a reset sets, to `resetValue`
    QVariant resetValue;
};

BoundStatement RowStatement(BoundStatement::Kind kind, const QString& table, const QString& sql, const QVariantList& values = {},
                            const QString& uuid = {})
{
    BoundStatement bound;
    bound.kind = kind;
    bound.table = table;
    bound.sql = sql;
    bound.values = values;
    bound.uuid = uuid;
    return bound;
}

BoundStatement ResetStatement(const QString& table, const QString& sql, const QString& column, const QVariant& value)
{
    BoundStatement bound = RowStatement(BoundStatement::Kind::ResetColumn, table, sql);
    bound.column = column;
    bound.resetValue = value;
    return bound;
}

const QString UUIDPattern = QStringLiteral("([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})");

QString NotYet(const QString& table)
{
    return QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + table + QStringLiteral(" WHERE UUID = ?)");
}

// The statements the program's writers log, each matched whole; anything else is refused.
// Inserts keyed by UUID add nothing when the row is already there, so a row seen twice
// (a stale copy, a repeated pairing) changes nothing the second time.
std::optional<BoundStatement> StatementOfWriterShape(const QString& statement)
{
    using Kind = BoundStatement::Kind;
    static const QRegularExpression addTask(QStringLiteral("^INSERT INTO ud\\.UserDataTasks \\(DueDate_ID, UUID\\) VALUES \\((-?\\d{1,9}), '")
                                            + UUIDPattern + QStringLiteral("'\\)$"));
    static const QRegularExpression addTopic(
        QStringLiteral("^INSERT INTO ud\\.UserDataEvent1\\(StudyTopic, Category, Duration, SortIndex, Offset, UUID\\) "
                       "VALUES\\('NewTopic', 5, 1, 1000, 0, '")
        + UUIDPattern + QStringLiteral("'\\)$"));
    static const QRegularExpression addEvent(QStringLiteral("^INSERT INTO ud\\.UserDataEvent2 \\(Duration, UUID\\) VALUES \\(1, '")
                                             + UUIDPattern + QStringLiteral("'\\)$"));
    static const QRegularExpression deleteOne(QStringLiteral("^DELETE FROM ud\\.(UserDataTasks|UserDataEvent1|UserDataEvent2) WHERE UUID = '")
                                              + UUIDPattern + QStringLiteral("'$"));
    static const QRegularExpression deleteAll(QStringLiteral("^DELETE FROM ud\\.(UserDataEvent1|UserDataEvent2) WHERE TRUE$"));
    static const QRegularExpression resetProgress(QStringLiteral("^UPDATE ud\\.UserData(LO|SAQ|MCQ|Concept) SET Completed = 0 WHERE TRUE$"));
    static const QString resetAnswers = QStringLiteral("UPDATE ud.UserDataMCQ SET SelectedAnswer = NULL WHERE TRUE");
    static const QString copyTemplate = QStringLiteral("INSERT INTO ud.UserDataEvent1 (Event1_ID, StudyTopic, Category, ")
                                        + QStringLiteral("Duration, HoursRequired, SortIndex, Offset, StartDate_ID) ")
                                        + QStringLiteral("SELECT Event1_ID, StudyTopic, Category, ")
                                        + QStringLiteral("Duration, HoursRequired, SortIndex, Offset, StartDate_ID ")
                                        + QStringLiteral("FROM Event1 WHERE TRUE");

    if (auto match = addTask.match(statement); match.hasMatch()) {
        if (!PlausibleDayKey(match.captured(1).toLongLong()))
            return std::nullopt;
        const QString table = QStringLiteral("ud.UserDataTasks");
        return RowStatement(Kind::AddRow, table, QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) SELECT ?, ?") + NotYet(table),
                            {match.captured(1).toLongLong(), match.captured(2), match.captured(2)}, match.captured(2));
    }
    if (auto match = addTopic.match(statement); match.hasMatch()) {
        const QString table = QStringLiteral("ud.UserDataEvent1");
        return RowStatement(Kind::AddRow, table,
                            QStringLiteral("INSERT INTO ud.UserDataEvent1 (StudyTopic, Category, Duration, SortIndex, Offset, UUID) "
                                           "SELECT 'NewTopic', 5, 1, 1000, 0, ?")
                                + NotYet(table),
                            {match.captured(1), match.captured(1)}, match.captured(1));
    }
    if (auto match = addEvent.match(statement); match.hasMatch()) {
        const QString table = QStringLiteral("ud.UserDataEvent2");
        return RowStatement(Kind::AddRow, table, QStringLiteral("INSERT INTO ud.UserDataEvent2 (Duration, UUID) SELECT 1, ?") + NotYet(table),
                            {match.captured(1), match.captured(1)}, match.captured(1));
    }
    if (auto match = deleteOne.match(statement); match.hasMatch()) {
        const QString table = QStringLiteral("ud.") + match.captured(1);
        return RowStatement(Kind::DeleteRow, table, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE UUID = ?"),
                            {match.captured(2)}, match.captured(2));
    }
    if (auto match = deleteAll.match(statement); match.hasMatch())
        return RowStatement(Kind::DeleteAll, QStringLiteral("ud.") + match.captured(1), statement);
    if (auto match = resetProgress.match(statement); match.hasMatch())
        return ResetStatement(QStringLiteral("ud.UserData") + match.captured(1), statement, QStringLiteral("Completed"), 0);
    if (statement == resetAnswers)
        return ResetStatement(QStringLiteral("ud.UserDataMCQ"), statement, QStringLiteral("SelectedAnswer"), QVariant());
    if (statement == copyTemplate)
        return RowStatement(Kind::CopyTemplate, QStringLiteral("ud.UserDataEvent1"), statement);
    return std::nullopt;
}

// While replayed statements are prepared: row changes of the synchronised user-data tables,
// reading them and the study-plan template, nothing else (no ATTACH, PRAGMA, schema change,
// function or transaction control). `renumbering` lets the study topics' own numbers change too,
// for the one statement of ours that moves them out of the template's way.
bool AuthorizeReplayed(const Sqlite::Connection::AuthorizerRequest& request, bool renumbering)
{
    const bool userData = request.schema == QLatin1String("ud") && IsSynchronisedTable(request.first);
    switch (request.action) {
    case SQLITE_SELECT:
        return true;
    case SQLITE_READ:
        // Beside the template, the options of a question, which an answer must be one of.
        return userData
               || (request.schema == QLatin1String("main")
                   && (request.first == QLatin1String("Event1")
                       || (request.first == QLatin1String("MultipleChoiceQuestions")
                           && (request.second == QLatin1String("MCQ_ID") || request.second.endsWith(QLatin1String("_Option"))))));
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        return userData;
    case SQLITE_UPDATE:
        if (renumbering)
            return request.schema == QLatin1String("ud") && request.first == QLatin1String("UserDataEvent1")
                   && request.second == QLatin1String("Event1_ID");
        return userData && UpdatableColumn(request.first, request.second);
    default:
        return false;
    }
}

// ---- Reading the other computer's log ----

struct LogRow {
    qint64 id = 0;
    QString timestamp;
    QString statementType;
    QString table;
    QString column;
    QVariant value;
    QString keyColumn;
    QVariant key;
    QString sql;
};

QString Fingerprint(const LogRow& row)
{
    return QStringList{row.timestamp, row.statementType, row.table, row.column, row.value.toString(), row.keyColumn, row.key.toString(),
                       row.sql}
        .join(QChar(0x1f));
}

const char* const SelectRows = "SELECT ChangeLog_ID, Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, PKValue, "
                               "SQLStatement FROM ChangeLog ";

std::vector<LogRow> ReadRows(Sqlite::Connection& log, const QString& condition, const QVariantList& values)
{
    const auto records = log.Select(QLatin1String(SelectRows) + condition + QStringLiteral(" ORDER BY ChangeLog_ID"), values);
    std::vector<LogRow> rows;
    rows.reserve(records->Rows().size());
    for (const QVariantList& fields : records->Rows())
        rows.push_back({fields.at(0).toLongLong(), fields.at(1).toString(), fields.at(2).toString(), fields.at(3).toString(),
                        fields.at(4).toString(), fields.at(5), fields.at(6).toString(), fields.at(7), fields.at(8).toString()});
    return rows;
}

struct Position {
    qint64 id = 0;
    QString logFirstRow;   // the fingerprint of the log's row 1, which tells one log from the next
};

Position ReadPosition(Sqlite::Connection& main)
{
    try {
        const auto records = main.Select(QStringLiteral("SELECT LastChangeLogID, LogFirstRow FROM ud.SyncReplayPosition WHERE Position_ID = 1"));
        if (!records->EndOfFile())
            return {records->Field(0).toLongLong(), records->Field(1).toString()};
    } catch (const DatabaseError&) {
    }
    // A store from before the position moved into the user data.
    return {Prefs().Integer(QStringLiteral("Sync_LastChangeLogID")), QString()};
}

// A short fingerprint of a row, kept for each row replayed.
qint64 RowHash(const LogRow& row)
{
    const QByteArray digest = QCryptographicHash::hash(Fingerprint(row).toUtf8(), QCryptographicHash::Sha1);
    return qFromBigEndian<qint64>(digest.constData());
}

// The fingerprints kept for the other computer's rows from `low` to `high`; none from a store
// without them.
std::map<qint64, qint64> KeptFingerprints(Sqlite::Connection& main, qint64 low, qint64 high)
{
    std::map<qint64, qint64> kept;
    try {
        const auto records = main.Select(QStringLiteral("SELECT ChangeLog_ID, Fingerprint FROM ud.SyncReplayedRows WHERE ChangeLog_ID BETWEEN ? AND ?"),
                                         {low, high});
        for (const QVariantList& row : records->Rows())
            kept.emplace(row.at(0).toLongLong(), row.at(1).toLongLong());
    } catch (const DatabaseError&) {
    }
    return kept;
}

// The last row at or before `from` that the log holds as it was replayed (0 when none): a
// block of rows at a time, back from `from`. A row without a kept fingerprint counts as read.
qint64 LastRowAsReplayed(Sqlite::Connection& log, Sqlite::Connection& main, qint64 from)
{
    for (qint64 high = from; high > 0;) {
        const qint64 low = std::max<qint64>(1, high - 255);
        const std::map<qint64, qint64> kept = KeptFingerprints(main, low, high);
        std::vector<LogRow> rows = ReadRows(log, QStringLiteral("WHERE ChangeLog_ID BETWEEN ? AND ?"), {low, high});
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            const auto found = kept.find(row->id);
            if (found == kept.end() || found->second == RowHash(*row))
                return row->id;
        }
        high = low - 1;
    }
    return 0;
}

// The rows after the position. A log whose first row is not the one seen before is a new log
// (the other computer paired anew and numbers from 1 again): all of its rows are new. A stale
// copy of the same log has nothing after the position, so nothing is applied twice. A log
// whose last row read here now holds another row was rewritten from some row on: the rows from
// there are new.
std::vector<LogRow> NewRows(Sqlite::Connection& log, Sqlite::Connection& main, const Position& position)
{
    const qint64 logLast = LastId(log, QStringLiteral("ChangeLog"));
    const qint64 last = std::min(position.id, logLast);
    // Row 1 and the rows from the last one read, each found by its number.
    std::vector<LogRow> rows = ReadRows(log, QStringLiteral("WHERE ChangeLog_ID = 1"), {});
    for (LogRow& row : ReadRows(log, QStringLiteral("WHERE ChangeLog_ID >= ?"), {std::max<qint64>(last, 2)}))
        rows.push_back(std::move(row));
    if (position.id > 0 && !position.logFirstRow.isEmpty() && !rows.empty() && rows.front().id == 1
        && Fingerprint(rows.front()) != position.logFirstRow)
        return ReadRows(log, QStringLiteral("WHERE ChangeLog_ID >= 1"), {});
    if (last > 0) {
        const auto lastRead = std::find_if(rows.begin(), rows.end(), [last](const LogRow& row) { return row.id == last; });
        const std::map<qint64, qint64> kept = KeptFingerprints(main, last, last);
        if (lastRead != rows.end() && !kept.empty() && kept.begin()->second != RowHash(*lastRead))
            return ReadRows(log, QStringLiteral("WHERE ChangeLog_ID > ?"), {LastRowAsReplayed(log, main, last - 1)});
    }
    std::erase_if(rows, [&](const LogRow& row) { return row.id <= position.id; });
    return rows;
}

// ---- This computer's own changes, which the later stamp wins against ----

// One of this computer's changes from the oldest new row's stamp on; `order` is its place
// among them (the log's rows, then the kept ones).
struct OwnChange {
    qint64 order = 0;
    QString timestamp;
    QVariant value;
};

QString CellKey(const QString& table, const QString& column, const QString& keyColumn, const QVariant& key)
{
    return QStringList{table.toLower(), column.toLower(), keyColumn.toLower(), IsInteger(key) ? QStringLiteral("i") : QStringLiteral("t"),
                       key.toString()}
        .join(QChar(0x1f));
}

QString ColumnKey(const QString& table, const QString& column) { return table.toLower() + QChar(0x1f) + column.toLower(); }

struct OwnChanges {
    // Cell changes by cell, and the keys of the cells changed in each column.
    std::unordered_map<QString, std::vector<OwnChange>> cells;
    std::unordered_map<QString, std::vector<QVariant>> keysOfColumn;
    // Progress resets by column, each with the value it sets.
    std::unordered_map<QString, std::vector<OwnChange>> resets;
    // By table (in lower case): the stamps of its delete-alls, and the rows added to it with the
    // stamps they were added at (new rows, and the UUIDs given to the template's rows).
    std::unordered_map<QString, std::vector<QString>> deleteAlls;
    std::unordered_map<QString, std::vector<std::pair<QString, QString>>> added;
    qint64 count = 0;

    // One row laid out as OwnChangeColumns reads it.
    void Add(const QVariantList& fields)
    {
        const QString timestamp = fields.at(1).toString();
        const QString type = fields.at(2).toString();
        const QString table = fields.at(3).toString();
        const qint64 order = ++count;
        if (Is(type, "update")) {
            const QString column = fields.at(4).toString();
            const QString keyColumn = fields.at(5).toString();
            const QVariant& key = fields.at(6);
            auto& changes = cells[CellKey(table, column, keyColumn, key)];
            if (changes.empty())
                keysOfColumn[ColumnKey(table, column)].push_back(key);
            changes.push_back({order, timestamp, fields.at(7)});
            if (Is(table, "ud.UserDataEvent1") && Is(column, "UUID") && Is(keyColumn, "Event1_ID"))
                added[table.toLower()].emplace_back(timestamp, fields.at(7).toString());
            return;
        }
        const auto bound = StatementOfWriterShape(fields.at(8).toString());
        if (!bound)
            return;
        switch (bound->kind) {
        case BoundStatement::Kind::ResetColumn:
            resets[ColumnKey(bound->table, bound->column)].push_back({order, timestamp, bound->resetValue});
            break;
        case BoundStatement::Kind::DeleteAll:
            deleteAlls[bound->table.toLower()].push_back(timestamp);
            break;
        case BoundStatement::Kind::AddRow:
            added[bound->table.toLower()].emplace_back(timestamp, bound->uuid);
            break;
        default:
            break;
        }
    }
};

// The columns of an own change after its id, in the order OwnChanges::Add reads them.
const char* const OwnChangeColumns = "Timestamp, StatementType, TableName, ColumnName, PKName, PKValue, ColumnValue, SQLStatement";

// Adds the changes of a table laid out as ChangeLog is, from `since` on and after the row
// numbered `after`, in order. Without `after` they are found by their stamp and then put in
// order ("+" keeps SQLite from reading the table in order instead, which would read every change
// sent over the years for a few new rows).
void AddOwnChanges(Sqlite::Connection& connection, const QString& table, const QString& idColumn, const QString& since, OwnChanges& changes,
                   qint64 after = 0)
{
    const QString select = QStringLiteral("SELECT ") + idColumn + QStringLiteral(", ") + QLatin1String(OwnChangeColumns) + QStringLiteral(" FROM ")
                           + table + QStringLiteral(" WHERE Timestamp >= ? ");
    const auto records = after > 0 ? connection.Select(select + QStringLiteral("AND ") + idColumn + QStringLiteral(" > ? ORDER BY ") + idColumn,
                                                       {since, after})
                                   : connection.Select(select + QStringLiteral("ORDER BY +") + idColumn, {since});
    for (const QVariantList& fields : records->Rows())
        changes.Add(fields);
}

// The changes this computer keeps for a log it could not write: they came after all of the
// log's rows, and weigh in the rule as those do.
void AddKeptChanges(Sqlite::Connection& main, const QString& since, OwnChanges& changes)
{
    try {
        AddOwnChanges(main, QStringLiteral("ud.SyncPendingChanges"), QStringLiteral("Pending_ID"), since, changes);
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog\n") + error.Message());
    }
}

// Errors of one statement that say the row itself cannot be applied; anything else (a busy,
// full or damaged store) ends the whole run so that it can be tried again.
bool IsRowError(const DatabaseError& error)
{
    switch (error.ErrorNumber()) {
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_AUTH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

void RunBound(Sqlite::Connection& main, const QString& sql, const QVariantList& values)
{
    Sqlite::Statement statement(main, sql);
    statement.BindAll(values);
    while (statement.Step()) {
    }
}

template <typename Map>
const typename Map::mapped_type* Find(const Map& map, const QString& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// The cell rule of a column, whatever key its cells are found by.
const CellRule* FindColumnRule(const QString& table, const QString& column)
{
    for (const CellRule& rule : CellRules)
        if (Is(table, rule.table) && Is(column, rule.column))
            return &rule;
    return nullptr;
}

bool IsWriterType(const QString& type)
{
    return Is(type, "update") || Is(type, "insert") || Is(type, "delete") || Is(type, "executeSQL");
}

// ---- What a writer had seen when it wrote a row ----

// The UUID a row makes (a row added, a template row given its UUID) or, with `made` false,
// names without making it (a cell of a row found by its UUID, a row deleted by it); empty
// for any other row.
QString UUIDOfRow(const LogRow& row, bool& made)
{
    made = false;
    if (Is(row.statementType, "update")) {
        if (Is(row.column, "UUID")) {
            made = true;
            return row.value.toString().toUpper();
        }
        return Is(row.keyColumn, "UUID") ? row.key.toString().toUpper() : QString();
    }
    if (!IsWriterType(row.statementType))
        return {};
    const auto bound = StatementOfWriterShape(row.sql);
    if (!bound || bound->uuid.isEmpty())
        return {};
    made = bound->kind == BoundStatement::Kind::AddRow;
    return bound->uuid.toUpper();
}

// The UUIDs a log's rows made, each with the stamp of the row that made it.
using MadeStamps = std::unordered_map<QString, QString>;
void AddMade(MadeStamps& made, const LogRow& row)
{
    bool makes = false;
    const QString uuid = UUIDOfRow(row, makes);
    if (makes && !uuid.isEmpty())
        made.try_emplace(uuid, row.timestamp);
}

MadeStamps MadeBy(const std::vector<LogRow>& rows)
{
    MadeStamps made;
    for (const LogRow& row : rows)
        AddMade(made, row);
    return made;
}

// The stamp of a row as its writer's order of events has it. A writer of the version before
// the change clock stamps by its clock alone, which may be behind what it had replayed; but a
// row that names a UUID the other computer made was written after that row was replayed, and
// each row after the rows before it. So a row's stamp is at least `reached` (that of the rows
// before it) and one second after the making of each of the other's UUIDs it names. A writer
// of this rule stamps so already: its rows keep their stamps.
QString StampAfter(const LogRow& row, const MadeStamps& madeByOther, const QString& reached)
{
    // A stamp is read as a time only where it would move (reading one costs more than the rest).
    QString stamp = row.timestamp;
    if (stamp < reached) {
        if (!StampTime(stamp).isValid())
            return row.timestamp;
        stamp = reached;
    }
    bool makes = false;
    const QString uuid = UUIDOfRow(row, makes);
    if (!makes && !uuid.isEmpty())
        if (const auto found = madeByOther.find(uuid); found != madeByOther.end() && found->second >= stamp)
            if (const QDateTime madeAt = StampTime(found->second); madeAt.isValid() && StampTime(stamp).isValid())
                stamp = StampText(madeAt.addSecs(1));
    return stamp;
}

// Whether a row has the shape, table and key of a row our writers log: only such a row's stamp
// orders the rows after it (a row refused for its shape moves nothing).
bool OfAWritersShape(const LogRow& row)
{
    if (Is(row.statementType, "update")) {
        const CellRule* rule = FindCellRule(row.table, row.column, row.keyColumn);
        QString reason;
        return rule && AcceptableKey(row.key, rule->keyKind, reason);
    }
    if (!IsWriterType(row.statementType))
        return false;
    const auto bound = StatementOfWriterShape(row.sql);
    return bound && bound->table.compare(row.table, Qt::CaseInsensitive) == 0;
}

// The stamps of a log's rows, in order, as its writer's order of events has them.
std::vector<QString> StampsByWhatWasSeen(const std::vector<LogRow>& rows, const MadeStamps& madeByOther, QString reached = {})
{
    std::vector<QString> stamps;
    stamps.reserve(rows.size());
    for (const LogRow& row : rows) {
        const QString stamp = StampAfter(row, madeByOther, reached);
        if (stamp > reached && OfAWritersShape(row) && StampTime(stamp).isValid())
            reached = stamp;
        stamps.push_back(stamp);
    }
    return stamps;
}

// Both logs' rows with the stamps of their writers' order of events (see above).
void OrderByWhatEachHadSeen(std::vector<LogRow>& a, std::vector<LogRow>& b)
{
    const MadeStamps madeByA = MadeBy(a);
    const MadeStamps madeByB = MadeBy(b);
    for (auto [rows, made] : {std::pair{&a, &madeByB}, std::pair{&b, &madeByA}}) {
        const std::vector<QString> stamps = StampsByWhatWasSeen(*rows, *made);
        for (size_t i = 0; i < rows->size(); ++i)
            (*rows)[i].timestamp = stamps[i];
    }
}

// Applies the other computer's rows as if both computers' changes ran one after another by
// stamp (equal stamps: the computer that wins ties last). This computer's own changes stand
// in the store already; a replayed row does what it would have done in that order.
struct Replayer {
    Sqlite::Connection& main;
    const OwnChanges& own;
    bool thisWinsTies = false;
    // Set while our statement that renumbers study topics is prepared.
    bool& renumbering;
    // The statements run so far, each prepared once (under the authorizer) for the whole run.
    std::unordered_map<QString, std::unique_ptr<Sqlite::Statement>> prepared;

    QString OptionLettersOf(const QVariant& mcq)
    {
        std::unique_ptr<Sqlite::Statement>& statement = prepared[QStringLiteral("options")];
        if (!statement)
            statement = std::make_unique<Sqlite::Statement>(
                main, QString::fromLatin1(SelectOptionLetters));
        return OptionLettersFrom(*statement, mcq);
    }

    void Run(const QString& sql, const QVariantList& values)
    {
        std::unique_ptr<Sqlite::Statement>& statement = prepared[sql];
        if (!statement)
            statement = std::make_unique<Sqlite::Statement>(main, sql);
        statement->Reset();
        statement->BindAll(values);
        while (statement->Step()) {
        }
    }

    // Whether this computer's change stamped `ownStamp` comes after the other's stamped `stamp`.
    bool Later(const QString& ownStamp, const QString& stamp) const { return ownStamp > stamp || (thisWinsTies && ownStamp == stamp); }

    // Whether this computer emptied the table after `stamp`: then whatever the other computer did
    // to its rows before that is gone.
    bool EmptiedLater(const QString& table, const QString& stamp) const
    {
        const auto* stamps = Find(own.deleteAlls, table.toLower());
        return stamps && std::any_of(stamps->begin(), stamps->end(), [&](const QString& own) { return Later(own, stamp); });
    }

    // The value this computer gave the cell after `stamp`: that of its last change or reset of
    // the cell after then; none when it made none.
    std::optional<QVariant> OwnLaterValue(const CellRule& rule, const QVariant& key, const QString& stamp) const
    {
        const OwnChange* last = nullptr;
        for (const auto* changes : {Find(own.cells, CellKey(QLatin1String(rule.table), QLatin1String(rule.column), QLatin1String(rule.keyColumn), key)),
                                    Find(own.resets, ColumnKey(QLatin1String(rule.table), QLatin1String(rule.column)))}) {
            if (!changes)
                continue;
            const auto found = std::find_if(changes->rbegin(), changes->rend(), [&](const OwnChange& change) { return Later(change.timestamp, stamp); });
            if (found != changes->rend() && (!last || found->order > last->order))
                last = &*found;
        }
        if (!last)
            return std::nullopt;
        return last->value;
    }

    void SetCell(const CellRule& rule, const QVariant& key, const QVariant& value)
    {
        Run(QStringLiteral("UPDATE ") + QLatin1String(rule.table) + QStringLiteral(" SET ") + QLatin1String(rule.column)
                + QStringLiteral(" = ? WHERE ") + QLatin1String(rule.keyColumn) + QStringLiteral(" = ?"),
            {value, key});
    }

    // Applies one row; false with `reason` when the row is refused without touching anything.
    bool Apply(const LogRow& row, QString& reason)
    {
        if (Is(row.statementType, "update"))
            return ApplyCell(row, reason);
        if (IsWriterType(row.statementType)) {
            const auto bound = StatementOfWriterShape(row.sql);
            if (!bound) {
                reason = QStringLiteral("a statement of no known shape");
                return false;
            }
            if (bound->table.compare(row.table, Qt::CaseInsensitive) != 0) {
                reason = QStringLiteral("a statement on another table than its row names");
                return false;
            }
            ApplyStatement(row, *bound);
            return true;
        }
        // Another type of row: nothing to do, and it counts as replayed.
        return true;
    }

    bool ApplyCell(const LogRow& row, QString& reason)
    {
        const CellRule* rule = FindCellRule(row.table, row.column, row.keyColumn);
        if (!rule) {
            reason = QStringLiteral("a cell outside the synchronised columns");
            return false;
        }
        if (!AcceptableKey(row.key, rule->keyKind, reason)
            || !AcceptableValue(row.value, *rule, row.key, [this](const QVariant& mcq) { return OptionLettersOf(mcq); }, reason))
            return false;
        if (EmptiedLater(QLatin1String(rule->table), row.timestamp))
            return true;
        if (QLatin1String(rule->column) == QLatin1String("UUID")) {
            // The study-plan reset's own: it names the template rows that its copy has just
            // added by their numbers, and only those have no UUID yet.
            Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET UUID = ? WHERE Event1_ID = ? AND UUID IS NULL"), {row.value, row.key});
            return true;
        }
        SetCell(*rule, row.key, OwnLaterValue(*rule, row.key, row.timestamp).value_or(row.value));
        return true;
    }

    void ApplyStatement(const LogRow& row, const BoundStatement& bound)
    {
        using Kind = BoundStatement::Kind;
        if (bound.kind == Kind::ResetColumn)
            return ApplyReset(row, bound);
        if (EmptiedLater(bound.table, row.timestamp))
            return;
        if (bound.kind == Kind::DeleteAll)
            return DeleteAllBut(bound, AddedLater(bound.table, row.timestamp));
        if (bound.kind == Kind::CopyTemplate)
            MakeRoomForTemplate();
        Run(bound.sql, bound.values);
    }

    // A reset sets the column of every row, but the cells this computer changed after it keep
    // their values, and this computer's own later reset of the column makes it change nothing.
    void ApplyReset(const LogRow& row, const BoundStatement& bound)
    {
        const QString column = ColumnKey(bound.table, bound.column);
        if (const auto* resets = Find(own.resets, column))
            if (std::any_of(resets->begin(), resets->end(), [&](const OwnChange& reset) { return Later(reset.timestamp, row.timestamp); }))
                return;
        Run(bound.sql, bound.values);
        const CellRule* rule = FindColumnRule(bound.table, bound.column);
        const auto* keys = Find(own.keysOfColumn, column);
        if (!rule || !keys)
            return;
        for (const QVariant& key : *keys)
            if (const auto value = OwnLaterValue(*rule, key, row.timestamp))
                SetCell(*rule, key, *value);
    }

    // The UUIDs of the rows this computer added to the table after `stamp`.
    QSet<QString> AddedLater(const QString& table, const QString& stamp) const
    {
        QSet<QString> uuids;
        if (const auto* rows = Find(own.added, table.toLower()))
            for (const auto& [added, uuid] : *rows)
                if (Later(added, stamp))
                    uuids.insert(uuid.toUpper());
        return uuids;
    }

    // A delete-all removes every row but those this computer added after it.
    void DeleteAllBut(const BoundStatement& bound, const QSet<QString>& kept)
    {
        if (kept.isEmpty())
            return Run(bound.sql, bound.values);
        // The table's name is the statement shape's own.
        const auto rows = main.Select(QStringLiteral("SELECT rowid, UUID FROM ") + bound.table);
        Sqlite::Statement remove(main, QStringLiteral("DELETE FROM ") + bound.table + QStringLiteral(" WHERE rowid = ?"));
        for (const QVariantList& fields : rows->Rows()) {
            if (kept.contains(fields.at(1).toString().toUpper()))
                continue;
            remove.Reset();
            remove.BindAll({fields.at(0)});
            while (remove.Step()) {
            }
        }
    }

    // The template's rows bring their numbers, by which the UUID cells after them name them: the
    // rows a delete-all left here that hold one of those numbers move above them all.
    void MakeRoomForTemplate()
    {
        qint64 top = 0;
        for (const char* table : {"ud.UserDataEvent1", "main.Event1"}) {
            const auto rows = main.Select(QStringLiteral("SELECT Event1_ID FROM ") + QLatin1String(table)
                                          + QStringLiteral(" ORDER BY Event1_ID DESC LIMIT 1"));
            if (!rows->EndOfFile())
                top = std::max(top, rows->Field(0).toLongLong());
        }
        renumbering = true;
        try {
            RunBound(main, QStringLiteral("UPDATE ud.UserDataEvent1 SET Event1_ID = Event1_ID + ? WHERE Event1_ID IN (SELECT Event1_ID FROM main.Event1)"),
                     {top});
        } catch (...) {
            renumbering = false;
            throw;
        }
        renumbering = false;
    }
};

// Applies the other computer's rows by the later-stamp rule, inside the caller's transaction;
// rows refused or failing on their own go to `skipped`, and the newest stamp applied to
// `newest`. A failure of the store itself throws, for the caller to roll back.
void ApplyRows(Sqlite::Connection& main, const std::vector<LogRow>& rows, const OwnChanges& own, bool thisWinsTies, const MadeStamps& ours,
               QString reached, QStringList& skipped, QString& newest)
{
    bool renumbering = false;
    Replayer replayer{main, own, thisWinsTies, renumbering, {}};
    Sqlite::AuthorizerScope authorizer(
        main, [&renumbering](const Sqlite::Connection::AuthorizerRequest& request) { return AuthorizeReplayed(request, renumbering); });
    for (const LogRow& logged : rows) {
        // Weighed by its writer's order of events; only a row applied orders the rows after it.
        LogRow row = logged;
        row.timestamp = StampAfter(logged, ours, reached);
        QString reason;
        try {
            if (!replayer.Apply(row, reason))
                skipped << QString::number(row.id) + QStringLiteral(": ") + reason;
            else if (IsWriterType(row.statementType) && row.timestamp > newest && StampTime(row.timestamp).isValid()) {
                newest = row.timestamp;
                reached = std::max(reached, newest);
            }
        } catch (const DatabaseError& error) {
            // A statement that fails is undone by SQLite on its own; the transaction goes on
            // unless the store itself failed.
            if (!IsRowError(error) || sqlite3_get_autocommit(main.Handle()))
                throw;
            skipped << QString::number(row.id) + QStringLiteral(": ") + error.Message();
        }
    }
}

// Keeps the fingerprints of the rows replayed, in the replay's transaction, in place of any
// kept for their numbers and after them (a log rewritten from there); an older store without
// the table keeps none.
void NoteReplayedRows(Sqlite::Connection& main, const std::vector<LogRow>& rows)
{
    try {
        main.Execute(QStringLiteral("DELETE FROM ud.SyncReplayedRows WHERE ChangeLog_ID >= ?"), {rows.front().id});
        Sqlite::Statement insert(main, QStringLiteral("INSERT OR REPLACE INTO ud.SyncReplayedRows (ChangeLog_ID, Fingerprint) VALUES (?, ?)"));
        for (const LogRow& row : rows) {
            insert.Reset();
            insert.BindAll({row.id, RowHash(row)});
            while (insert.Step()) {
            }
        }
    } catch (const DatabaseError& error) {
        if (!IsRowError(error) || sqlite3_get_autocommit(main.Handle()))
            throw;
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.NoteReplayedRows\n") + error.Message());
    }
}

} // namespace

// ---- Change-log files ----

const QStringList& SynchronisedTables()
{
    static const QStringList tables = {QStringLiteral("UserDataLO"),     QStringLiteral("UserDataSAQ"),    QStringLiteral("UserDataMCQ"),
                                       QStringLiteral("UserDataConcept"), QStringLiteral("UserDataGlobal"), QStringLiteral("UserDataEvent1"),
                                       QStringLiteral("UserDataEvent2"),  QStringLiteral("UserDataTasks")};
    return tables;
}

QString SyncFolder()
{
    const QString text = Prefs().Text(QStringLiteral("Sync_FolderPath"));
    if (text.isEmpty())
        return {};
    for (const QChar character : text)
        if (character.category() == QChar::Other_Control)
            return {};
    const QString path = QDir::fromNativeSeparators(text);
    if (!QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

bool IsUsableDeviceName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        return false;
    for (const QChar character : name)
        if (!character.isLetterOrNumber() && character != QLatin1Char(' ') && character != QLatin1Char('-')
            && character != QLatin1Char('_') && character != QLatin1Char('.'))
            return false;
    return true;
}

QString SyncDBFileName(SyncDevices device)
{
    const QString thisName = Prefs().Text(QStringLiteral("Sync_ThisDeviceName"));
    const QString otherName = Prefs().Text(QStringLiteral("Sync_OtherDeviceName"));
    const QString role = Prefs().Text(QStringLiteral("Sync_ThisDeviceRole"));
    QString primary;
    QString secondary;
    if (Is(role, "PrimaryDevice")) {
        primary = thisName;
        secondary = otherName;
    } else if (Is(role, "SecondaryDevice")) {
        primary = otherName;
        secondary = thisName;
    }
    QString name;
    switch (device) {
    case SyncDevices::PrimaryDevice: name = primary; break;
    case SyncDevices::SecondaryDevice: name = secondary; break;
    case SyncDevices::ThisDevice: name = thisName; break;
    case SyncDevices::OtherDevice: name = otherName; break;
    }
    if (name.isEmpty())
        return {};
    // The name becomes part of a path in a shared folder: never a separator or "..".
    if (!IsUsableDeviceName(name))
        throw UnsupportedFormatError(QStringLiteral("Not a usable device name: ") + name);
    return Module_Global::App_().Name + QStringLiteral("_Changelog-") + name + QStringLiteral(".db");
}

namespace {

QString LookUpLog(QString& cached, SyncDevices device)
{
    if (!cached.isEmpty())
        return cached;
    const QString folder = SyncFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    try {
        const QString name = SyncDBFileName(device);
        if (name.isEmpty())
            return {};
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            cached = path;
    } catch (const UnsupportedFormatError&) {
    }
    return cached;
}

} // namespace

QString ThisDeviceSyncDatabase() { return LookUpLog(mThisDeviceSyncDatabase, SyncDevices::ThisDevice); }
void SetThisDeviceSyncDatabase(const QString& path) { mThisDeviceSyncDatabase = path; }
QString OtherDeviceSyncDatabase() { return LookUpLog(mOtherDeviceSyncDatabase, SyncDevices::OtherDevice); }
void SetOtherDeviceSyncDatabase(const QString& path) { mOtherDeviceSyncDatabase = path; }

void AddChangelogSchema(Sqlite::Connection& connection)
{
    static const char* const schema[] = {
        "CREATE TABLE ChangeLog (ChangeLog_ID INTEGER, Timestamp TEXT, StatementType TEXT, TableName TEXT, ColumnName TEXT, "
        "ColumnValue, PKName TEXT, PKValue, SQLStatement, PRIMARY KEY(ChangeLog_ID))",
    };
    QStringList errors;
    for (const char* statement : schema) {
        try {
            connection.Execute(QString::fromLatin1(statement));
        } catch (const DatabaseError& error) {
            errors << ErrorLine(error);
        }
    }
    try {
        MarkWriterRule(connection);
    } catch (const DatabaseError& error) {
        errors << ErrorLine(error);
    }
    if (!errors.isEmpty())
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.AddChangelogSchema\n") + errors.join(QLatin1Char('\n')));
}

void CreateSyncDBFile(SyncDevices device, bool keepLog)
{
    const QString folder = SyncFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString name = SyncDBFileName(device);
    if (name.isEmpty())
        return;
    const QString target = QDir(folder).filePath(name);
    // Built beside the old file and renamed over it when complete: the cloud service and the
    // other computer never see a half-made log under the real name.
    const QString building = target + QStringLiteral(".partial");
    RemoveWithJournal(building);
    try {
        auto file = Sqlite::Connection::Open(building, QByteArray(), true);
        if (device == SyncDevices::PrimaryDevice) {
            Sqlite::Connection& userData = *RequireObject(Module_Database::UserDataDatabase.get(), "Module_Database.UserDataDatabase");
            userData.BackupTo(*file);
            // The copy carries the store's log mode; a file the cloud copies keeps no side log.
            file->Execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
            static const char* const unsynchronised[] = {"UserDataMyResources", "UserDataTestRecords", "UserDataMyTests",
                                                         "UserDataTutorCollectionRecords", "UserDataTutorCollectionTypes",
                                                         "UserDataTutorCollections", "UserDataTutorRecordTypes", "UserDataTutorRecords"};
            try {
                for (const char* table : unsynchronised)
                    file->Execute(QStringLiteral("DROP TABLE ") + QLatin1String(table));
            } catch (const DatabaseError& error) {
                Module_ErrorHandling::LogReport(error, QStringLiteral("Module_Synchronisation.CreateSyncDBFile"));
            }
            for (const char* table : SyncStateTables)
                if (file->HasTable(QLatin1String(table)))
                    file->Execute(QStringLiteral("DROP TABLE ") + QLatin1String(table));
            // The dropped tables' pages (notes, file paths) must not travel to the cloud.
            file->Execute(QStringLiteral("VACUUM"));
        }
        AddChangelogSchema(*file);
        Sqlite::Connection* main = Module_Database::MainDatabase.get();
        qint64 carried = 0;
        if (keepLog && main) {
            // Every row the old log was sent stays, under its number: the other computer reads
            // on from where it was, and nothing it has not read yet is lost.
            Sqlite::Transaction transaction(*file);
            for (const RawRow& row : ReadRawRows(*main, SentTable, QString(), {})) {
                InsertRaw(*file, QStringLiteral("ChangeLog"), row);
                carried = row.id;
            }
            transaction.Commit();
        }
        if (device == SyncDevices::PrimaryDevice) {
            // Which rows of both logs the copy already holds, so that an import reads on from there.
            const Position position = main ? ReadPosition(*main) : Position();
            file->Execute(QString::fromLatin1(CopySchema));
            file->Execute(QStringLiteral("INSERT INTO SyncCopy (Copy_ID, LastChangeLogID, PartnerLastChangeLogID, PartnerLogFirstRow) "
                                         "VALUES (1, ?, ?, ?)"),
                          {carried, keepLog ? position.id : 0, keepLog ? QVariant(position.logFirstRow) : QVariant()});
        }
    } catch (...) {
        RemoveWithJournal(building);
        throw;
    }
    QFile::remove(target + QStringLiteral("-journal"));
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) != 0) {
        RemoveWithJournal(building);
        throw IOError(QStringLiteral("Unable to write ") + QDir::toNativeSeparators(target));
    }
    gOwnLogChecked = false;
    gDigestDirty = true;
    // A new log starts with a record of its own.
    if (!keepLog && Module_Database::MainDatabase) {
        try {
            Module_Database::MainDatabase->Execute(QStringLiteral("DELETE FROM ud.SyncSentChanges WHERE TRUE"));
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CreateSyncDBFile\n") + error.Message());
        }
    }
}

namespace {

LogRow LogRowFromRaw(const RawRow& raw)
{
    const QVariantList& f = raw.fields;
    return {raw.id, f.at(0).toString(), f.at(1).toString(), f.at(2).toString(), f.at(3).toString(), f.at(4), f.at(5).toString(), f.at(6),
            f.at(7).toString()};
}

// This computer's rows after the one numbered `reach` of its log, then the changes it keeps
// for the log; all of its rows when `firstRow` is not the fingerprint of its log's first.
std::vector<LogRow> OwnRowsBeyond(qint64 reach, const QString& firstRow)
{
    std::vector<LogRow> rows;
    Sqlite::Connection* main = Module_Database::MainDatabase.get();
    if (!main)
        return rows;
    const std::vector<RawRow> sent = ReadRawRows(*main, SentTable, QString(), {});
    if (sent.empty() || Fingerprint(LogRowFromRaw(sent.front())) != firstRow)
        reach = 0;
    for (const RawRow& row : sent)
        if (row.id > reach)
            rows.push_back(LogRowFromRaw(row));
    const auto kept = main->Select(QStringLiteral("SELECT Pending_ID, ") + QLatin1String(KeptChangeColumns)
                                   + QStringLiteral(" FROM ud.SyncPendingChanges ORDER BY Pending_ID"));
    for (const QVariantList& fields : kept->Rows())
        rows.push_back(LogRowFromRaw(RawFromKept(KeptFromFields(fields), 0)));
    return rows;
}

} // namespace

// ---- The digest of the synchronised tables ----
//
// Each computer publishes beside its log, in a file older versions never look for, a digest of
// the synchronised tables with the log positions it reflects: how far its own log goes and how
// far it has replayed the other's. When the other computer has replayed this one's log as far
// as this one's digest reflects, and this one the other's, both stores have taken the same
// changes and should be alike. When they are not, each publishes its rows of the tables that
// differ, and each puts right what the logs can decide (the later change of each cell or row);
// what they cannot, the user decides, as counts per kind.

namespace {

struct DigestTable {
    const char* table;       // in the user data
    const char* keyColumn;   // as the log's cells name the row
    const char* columns;     // the columns compared, as cells name them
    const char* where;       // the rows that count: progress only where set
    bool progress;           // a tick never set (NULL) reads as one cleared (0)
    bool uuidRows;           // rows added and deleted by UUID
    const char* one;         // the kind in plain words
    const char* many;
};

const DigestTable DigestTables[] = {
    {"UserDataLO", "LO_ID", "Completed", "ifnull(Completed, 0) <> 0", true, false, "learning objective", "learning objectives"},
    {"UserDataSAQ", "SAQ_ID", "Completed", "ifnull(Completed, 0) <> 0", true, false, "short-answer question", "short-answer questions"},
    {"UserDataMCQ", "MCQ_ID", "Completed, SelectedAnswer", "ifnull(Completed, 0) <> 0 OR SelectedAnswer IS NOT NULL", true, false,
     "multiple-choice question", "multiple-choice questions"},
    {"UserDataConcept", "Concept_ID", "Completed", "ifnull(Completed, 0) <> 0", true, false, "concept", "concepts"},
    {"UserDataGlobal", "rowid", "WrittenExamSQLDate, StudyPlanStartSQLDate, StudyPlanTotalHours, StudyPlanDaysOfStudy, StudyPlanSet",
     "rowid = 1", false, false, "exam date and study-plan setting", "exam date and study-plan settings"},
    {"UserDataEvent1", "UUID", "StudyTopic, Duration, Offset, SortIndex, StartDate_ID, Category, HoursRequired", "UUID IS NOT NULL", false, true,
     "study topic", "study topics"},
    {"UserDataEvent2", "UUID", "Event2Name, Duration, StartDate_ID", "UUID IS NOT NULL", false, true, "study-plan event", "study-plan events"},
    {"UserDataTasks", "UUID", "TaskName, DueDate_ID, Completed", "UUID IS NOT NULL", false, true, "task", "tasks"},
};

QStringList ColumnsOf(const DigestTable& table) { return QString::fromLatin1(table.columns).split(QStringLiteral(", ")); }

QString DigestSelect(const DigestTable& table)
{
    return QStringLiteral("SELECT ") + QLatin1String(table.keyColumn) + QStringLiteral(", ") + QLatin1String(table.columns) + QStringLiteral(" FROM ud.")
           + QLatin1String(table.table) + QStringLiteral(" WHERE ") + QLatin1String(table.where) + QStringLiteral(" ORDER BY ")
           + QLatin1String(table.keyColumn);
}

// A stored value as text that keeps its kind: "n", "i42", "r1.5", "t" + text, "b" + hex.
QString CanonicalText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("n");
    if (IsInteger(value))
        return QStringLiteral("i") + QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::Double)
        return QStringLiteral("r") + QString::number(value.toDouble(), 'g', 17);
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("b") + QString::fromLatin1(value.toByteArray().toHex());
    return QStringLiteral("t") + value.toString();
}

QVariant FromCanonical(const QString& text)
{
    const QString rest = text.mid(1);
    switch (text.isEmpty() ? 'n' : text.at(0).toLatin1()) {
    case 'i': return rest.toLongLong();
    case 'r': return rest.toDouble();
    case 't': return rest;
    case 'b': return QByteArray::fromHex(rest.toLatin1());
    default: return {};
    }
}

bool IsCanonical(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(n|i-?\\d{1,19}|r[-+0-9.eEinfa]{1,32}|t.*|b[0-9a-f]*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(text).hasMatch();
}

using CanonicalRow = QStringList;   // the key, then the columns

// A row as the digest weighs it: in the progress tables a tick never set reads as one cleared,
// as the user sees both.
CanonicalRow Weighed(const DigestTable& table, CanonicalRow row)
{
    if (table.progress) {
        const QStringList columns = ColumnsOf(table);
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns.at(i) == QLatin1String("Completed") && row.at(i + 1) == QLatin1String("n"))
                row[i + 1] = QStringLiteral("i0");
    }
    return row;
}

bool SameWeighed(const DigestTable& table, const std::optional<CanonicalRow>& a, const std::optional<CanonicalRow>& b)
{
    return a.has_value() == b.has_value() && (!a || Weighed(table, *a) == Weighed(table, *b));
}

// One row's part of a table's digest: each value with its length, so that no text can pass
// for two values.
void AddToDigest(QCryptographicHash& hash, const CanonicalRow& row)
{
    for (const QString& value : row) {
        const QByteArray bytes = value.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    hash.addData(QByteArrayView("\n", 1));
}

QString DigestOfRows(const DigestTable& table, const std::vector<CanonicalRow>& rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const CanonicalRow& row : rows)
        AddToDigest(hash, Weighed(table, row));
    return QString::fromLatin1(hash.result().toHex());
}

// The table's rows that count, each as canonical texts, read straight from the statement.
std::vector<CanonicalRow> CanonicalRows(Sqlite::Connection& main, const DigestTable& table)
{
    std::vector<CanonicalRow> rows;
    Sqlite::Statement select(main, DigestSelect(table));
    const Sqlite::ConnectionLock lock(select);
    sqlite3_stmt* statement = select.Handle();
    const int count = select.ColumnCount();
    while (select.Step()) {
        CanonicalRow row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL: row << QStringLiteral("n"); break;
            case SQLITE_INTEGER: row << QStringLiteral("i") + QString::number(sqlite3_column_int64(statement, i)); break;
            case SQLITE_FLOAT: row << QStringLiteral("r") + QString::number(sqlite3_column_double(statement, i), 'g', 17); break;
            case SQLITE_TEXT:
                row << QStringLiteral("t")
                           + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)), sqlite3_column_bytes(statement, i));
                break;
            default:
                row << QStringLiteral("b")
                           + QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)), sqlite3_column_bytes(statement, i))
                                                     .toHex());
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString HashText(const QString& text)
{
    return text.isEmpty() ? QString() : QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The log positions a digest reflects: our log up to `ownLast` (its first and last rows by
// their fingerprints' hashes) and the other's replayed up to `readLast`.
struct DigestPositions {
    qint64 ownLast = 0;
    QString ownFirst;
    QString ownLastRow;
    qint64 readLast = 0;
    QString readFirst;
    bool operator==(const DigestPositions&) const = default;
};

struct Digest {
    DigestPositions positions;
    std::map<QString, QString> tables;                          // table: digest
    std::map<QString, std::vector<CanonicalRow>> snapshot;      // the rows of tables that differ
};

// The positions the store stands at; none while changes wait for the log, as the store then
// holds changes that no log does.
std::optional<DigestPositions> CurrentPositions(Sqlite::Connection& main)
{
    if (main.Select(QStringLiteral("SELECT count(*) FROM ud.SyncPendingChanges"))->Field(0).toLongLong() > 0)
        return std::nullopt;
    DigestPositions positions;
    const std::vector<RawRow> ends = ReadRawRows(main, SentTable, QStringLiteral("WHERE ChangeLog_ID = 1 OR ChangeLog_ID = (SELECT max(ChangeLog_ID) FROM ud.SyncSentChanges)"), {});
    if (!ends.empty()) {
        positions.ownFirst = HashText(Fingerprint(LogRowFromRaw(ends.front())));
        positions.ownLast = ends.back().id;
        positions.ownLastRow = HashText(Fingerprint(LogRowFromRaw(ends.back())));
    }
    const Position read = ReadPosition(main);
    positions.readLast = read.id;
    positions.readFirst = HashText(read.logFirstRow);
    return positions;
}

std::map<QString, QString> TableDigests(Sqlite::Connection& main)
{
    std::map<QString, QString> digests;
    for (const DigestTable& table : DigestTables)
        digests[QLatin1String(table.table)] = DigestOfRows(table, CanonicalRows(main, table));
    return digests;
}

// ---- The digest file ----

constexpr int DigestFormat = 1;
// A snapshot of every row of a very large store stays well under this.
constexpr qint64 LargestDigestFile = 256LL * 1024 * 1024;

QString DigestFileName(const QString& device) { return Module_Global::App_().Name + QStringLiteral("_Digest-") + device + QStringLiteral(".json"); }

QJsonObject PositionsObject(const DigestPositions& positions)
{
    return QJsonObject{{QStringLiteral("own"), QJsonObject{{QStringLiteral("last"), positions.ownLast},
                                                           {QStringLiteral("first"), positions.ownFirst},
                                                           {QStringLiteral("lastRow"), positions.ownLastRow}}},
                       {QStringLiteral("read"), QJsonObject{{QStringLiteral("last"), positions.readLast}, {QStringLiteral("first"), positions.readFirst}}}};
}

QByteArray Checksum(const QJsonObject& body) { return QCryptographicHash::hash(QJsonDocument(body).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256).toHex(); }

QByteArray DigestFileText(const Digest& digest)
{
    QJsonObject body = PositionsObject(digest.positions);
    body.insert(QStringLiteral("format"), DigestFormat);
    body.insert(QStringLiteral("device"), Prefs().Text(QStringLiteral("Sync_ThisDeviceName")));
    body.insert(QStringLiteral("rule"), WriterRule);
    QJsonObject tables;
    for (const auto& [table, value] : digest.tables)
        tables.insert(table, value);
    body.insert(QStringLiteral("tables"), tables);
    if (!digest.snapshot.empty()) {
        QJsonObject snapshot;
        for (const auto& [table, rows] : digest.snapshot) {
            QJsonArray array;
            for (const CanonicalRow& row : rows)
                array.append(QJsonArray::fromStringList(row));
            snapshot.insert(table, array);
        }
        body.insert(QStringLiteral("snapshot"), snapshot);
    }
    QJsonObject file = body;
    file.insert(QStringLiteral("check"), QString::fromLatin1(Checksum(body)));
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

bool IsHashText(const QJsonValue& value, bool mayBeEmpty)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return value.isString() && ((mayBeEmpty && value.toString().isEmpty()) || pattern.match(value.toString()).hasMatch());
}

bool IsCount(const QJsonValue& value) { return value.isDouble() && value.toDouble() >= 0 && value.toDouble() < 9e15 && value.toDouble() == std::floor(value.toDouble()); }

// The other computer's digest, or none for a file that is damaged, torn, made by another
// program or device, or whose snapshot does not hold the rows its digest names.
std::optional<Digest> ParseDigestFile(const QByteArray& text, const QString& device)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject body = document.object();
    const QJsonValue check = body.take(QStringLiteral("check"));
    if (!check.isString() || check.toString().toLatin1() != Checksum(body))
        return std::nullopt;
    if (body.value(QStringLiteral("format")).toInt() != DigestFormat
        || body.value(QStringLiteral("device")).toString().compare(device, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QJsonObject own = body.value(QStringLiteral("own")).toObject();
    const QJsonObject read = body.value(QStringLiteral("read")).toObject();
    if (!IsCount(own.value(QStringLiteral("last"))) || !IsHashText(own.value(QStringLiteral("first")), true)
        || !IsHashText(own.value(QStringLiteral("lastRow")), true) || !IsCount(read.value(QStringLiteral("last")))
        || !IsHashText(read.value(QStringLiteral("first")), true))
        return std::nullopt;
    Digest digest;
    digest.positions = {static_cast<qint64>(own.value(QStringLiteral("last")).toDouble()), own.value(QStringLiteral("first")).toString(),
                        own.value(QStringLiteral("lastRow")).toString(), static_cast<qint64>(read.value(QStringLiteral("last")).toDouble()),
                        read.value(QStringLiteral("first")).toString()};
    const QJsonObject tables = body.value(QStringLiteral("tables")).toObject();
    for (const DigestTable& table : DigestTables) {
        const QJsonValue value = tables.value(QLatin1String(table.table));
        if (!IsHashText(value, false))
            return std::nullopt;
        digest.tables[QLatin1String(table.table)] = value.toString();
    }
    const QJsonObject snapshot = body.value(QStringLiteral("snapshot")).toObject();
    for (const DigestTable& table : DigestTables) {
        if (!snapshot.contains(QLatin1String(table.table)))
            continue;
        const qsizetype width = ColumnsOf(table).size() + 1;
        std::vector<CanonicalRow> rows;
        for (const QJsonValue& rowValue : snapshot.value(QLatin1String(table.table)).toArray()) {
            const QJsonArray fields = rowValue.toArray();
            if (fields.size() != width)
                return std::nullopt;
            CanonicalRow row;
            for (const QJsonValue& field : fields) {
                if (!field.isString() || !IsCanonical(field.toString()))
                    return std::nullopt;
                row << field.toString();
            }
            rows.push_back(std::move(row));
        }
        // A snapshot must hold exactly the rows its digest names.
        if (DigestOfRows(table, rows) != digest.tables[QLatin1String(table.table)])
            return std::nullopt;
        digest.snapshot[QLatin1String(table.table)] = std::move(rows);
    }
    return digest;
}

// ---- What the two logs tell of a cell or a row ----

// The last change a log made to a cell or a row: its stamp, its place in that log, and for a
// cell the value it set.
struct Logged {
    QString stamp;
    qint64 order = -1;
    QString value;
    bool set() const { return order >= 0; }
};

// The cells a row added by one of the writers' inserts starts with, as canonical texts.
std::vector<std::pair<const char*, QString>> InitialCells(const QString& table, const BoundStatement& insert)
{
    if (table == QLatin1String("UserDataTasks"))
        return {{"TaskName", QStringLiteral("n")}, {"DueDate_ID", CanonicalText(insert.values.value(0))}, {"Completed", QStringLiteral("n")}};
    if (table == QLatin1String("UserDataEvent1"))
        return {{"StudyTopic", QStringLiteral("tNewTopic")}, {"Duration", QStringLiteral("i1")}, {"Offset", QStringLiteral("i0")},
                {"SortIndex", QStringLiteral("i1000")}, {"StartDate_ID", QStringLiteral("n")}, {"Category", QStringLiteral("t5")},
                {"HoursRequired", QStringLiteral("n")}};
    if (table == QLatin1String("UserDataEvent2"))
        return {{"Event2Name", QStringLiteral("n")}, {"Duration", QStringLiteral("i1")}, {"StartDate_ID", QStringLiteral("n")}};
    return {};
}

struct LogHistory {
    OptionLetters optionsOf;
    std::unordered_map<QString, Logged> cells;      // table, key, column
    std::unordered_map<QString, Logged> resets;     // table, column
    std::unordered_map<QString, Logged> added;      // table, UUID
    std::unordered_map<QString, Logged> deleted;    // table, UUID
    std::unordered_map<QString, std::vector<QString>> deleteAlls;   // table: stamps

    static QString Key(const QString& table, const QString& a, const QString& b = {})
    {
        return table.toLower() + QChar(0x1f) + a + QChar(0x1f) + b.toLower();
    }

    void Add(const LogRow& row, qint64 order)
    {
        if (Is(row.statementType, "update")) {
            const CellRule* rule = FindCellRule(row.table, row.column, row.keyColumn);
            QString reason;
            if (!rule || !AcceptableKey(row.key, rule->keyKind, reason) || !AcceptableValue(row.value, *rule, row.key, optionsOf, reason))
                return;
            const QString table = QLatin1String(rule->table).mid(3);
            if (QLatin1String(rule->column) == QLatin1String("UUID")) {
                added[Key(table, row.value.toString().toUpper())] = {row.timestamp, order, {}};
                return;
            }
            const QVariant& value = row.value;
            const QString key = rule->keyKind == KeyKind::UUID ? CanonicalText(row.key.toString().toUpper()) : CanonicalText(row.key.toLongLong());
            cells[Key(table, key, QLatin1String(rule->column))] = {row.timestamp, order, CanonicalText(value)};
            return;
        }
        if (!IsWriterType(row.statementType))
            return;
        const auto bound = StatementOfWriterShape(row.sql);
        if (!bound || bound->table.compare(row.table, Qt::CaseInsensitive) != 0)
            return;
        const QString table = bound->table.mid(3);
        switch (bound->kind) {
        case BoundStatement::Kind::ResetColumn: resets[Key(table, bound->column)] = {row.timestamp, order, CanonicalText(bound->resetValue)}; break;
        case BoundStatement::Kind::AddRow: {
            const QString uuid = bound->uuid.toUpper();
            added[Key(table, uuid)] = {row.timestamp, order, {}};
            // The values a new row starts with are its first change of each of its cells.
            const QString key = CanonicalText(uuid);
            for (const auto& [column, value] : InitialCells(table, *bound))
                cells[Key(table, key, QLatin1String(column))] = {row.timestamp, order, value};
            break;
        }
        case BoundStatement::Kind::DeleteRow: deleted[Key(table, bound->uuid.toUpper())] = {row.timestamp, order, {}}; break;
        case BoundStatement::Kind::DeleteAll: deleteAlls[table.toLower()].push_back(row.timestamp); break;
        default: break;
        }
    }

    // The last change of a cell, by a cell row or a reset of its column.
    Logged Cell(const QString& table, const QString& key, const QString& column) const
    {
        const Logged* cell = Find(cells, Key(table, key, column));
        const Logged* reset = Find(resets, Key(table, column));
        if (cell && reset)
            return cell->order > reset->order ? *cell : *reset;
        return cell ? *cell : reset ? *reset : Logged();
    }
};

// Whether `a` (this computer's) is later than `b` (the other's); none set: neither.
bool OwnIsLater(const Logged& own, const Logged& other, bool thisWinsTies)
{
    if (!other.set())
        return own.set();
    if (!own.set())
        return false;
    return own.stamp > other.stamp || (thisWinsTies && own.stamp == other.stamp);
}

// Whether the logs say the row should be there: a log added it, neither deleted it, and no
// delete-all of its table came after its addition. None when no log added it.
std::optional<bool> RowShouldExist(const LogHistory& own, const LogHistory& other, const QString& table, const QString& uuid)
{
    const QString key = LogHistory::Key(table, uuid);
    QString addedAt;
    for (const auto* history : {&own, &other})
        if (const Logged* add = Find(history->added, key); add && (addedAt.isEmpty() || add->stamp < addedAt))
            addedAt = add->stamp;
    if (addedAt.isEmpty())
        return std::nullopt;
    for (const auto* history : {&own, &other}) {
        if (Find(history->deleted, key))
            return false;
        if (const auto* stamps = Find(history->deleteAlls, table.toLower()))
            for (const QString& stamp : *stamps)
                if (stamp > addedAt)
                    return false;
    }
    return true;
}

// ---- Bringing the two stores to one state ----

struct DigestWatch {
    std::optional<Digest> own;               // ours as last made
    QByteArray published;                    // the file as we last wrote it
    std::optional<Digest> other;             // the other's last readable digest
    QDateTime otherModified;
    qint64 otherSize = -1;
    QString verifiedFor;                     // the other's positions checked against its log
    QString asked;                           // the pair of states the user was last asked about
};
DigestWatch gDigests;
// Set while the digests are weighed: a page shown behind the user's choice weighs nothing.
bool gInDigestWatch = false;

QString StateKey(const Digest& digest)
{
    QStringList parts{QString::number(digest.positions.ownLast), digest.positions.ownLastRow, QString::number(digest.positions.readLast)};
    for (const auto& [table, value] : digest.tables)
        parts << value;
    return parts.join(QLatin1Char(','));
}

// Whether both stores have taken the same changes: each has replayed the other's log as far as
// the other's digest (or store) reflects.
bool Comparable(const DigestPositions& own, const DigestPositions& other)
{
    return other.ownLast == own.readLast && other.ownFirst == own.readFirst && other.readLast == own.ownLast && other.readFirst == own.ownFirst;
}

// The other's digest names rows its log holds as they are: a copy of an older digest, or one
// made up, is passed over.
bool MatchesOtherLog(const DigestPositions& positions, const QString& otherLogPath)
{
    if (positions.ownLast == 0)
        return positions.ownFirst.isEmpty() && positions.ownLastRow.isEmpty();
    auto log = OpenLog(otherLogPath, true);
    const std::vector<LogRow> rows = ReadRows(*log, QStringLiteral("WHERE ChangeLog_ID = 1 OR ChangeLog_ID = ?"), {positions.ownLast});
    return !rows.empty() && rows.front().id == 1 && rows.back().id == positions.ownLast && HashText(Fingerprint(rows.front())) == positions.ownFirst
           && HashText(Fingerprint(rows.back())) == positions.ownLastRow;
}

QString KindCounts(const std::map<const DigestTable*, int>& counts)
{
    QStringList parts;
    for (const DigestTable& table : DigestTables) {
        const auto found = counts.find(&table);
        if (found != counts.end() && found->second > 0)
            parts << QString::number(found->second) + QLatin1Char(' ') + QLatin1String(found->second == 1 ? table.one : table.many);
    }
    const QString last = parts.isEmpty() ? QString() : parts.takeLast();
    return parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

using RowsByKey = std::map<QString, CanonicalRow>;

RowsByKey ByKey(const std::vector<CanonicalRow>& rows)
{
    RowsByKey byKey;
    for (const CanonicalRow& row : rows)
        byKey.emplace(row.front(), row);
    return byKey;
}

// A progress row that does not count holds nothing set, as a row never touched.
CanonicalRow UnsetRow(const DigestTable& table, const QString& key)
{
    CanonicalRow row{key};
    for (qsizetype i = 0; i < ColumnsOf(table).size(); ++i)
        row << QStringLiteral("n");
    return row;
}

// One row of a table whose two copies differ, and what becomes of it.
struct RowRepair {
    const DigestTable* table = nullptr;
    QString key;
    std::optional<CanonicalRow> own;     // none: not in this store
    std::optional<CanonicalRow> other;
    // The row as the logs decide it (none: not there), and for each column whether they do.
    std::optional<CanonicalRow> decided;
    QList<bool> told;
    bool logsTell = false;
    // The row as the user chose it: the logs' values where they tell, the chosen computer's
    // elsewhere.
    std::optional<CanonicalRow> Chosen(bool keepOwn) const
    {
        const std::optional<CanonicalRow>& kept = keepOwn ? own : other;
        if (!kept || !decided)
            return kept;
        CanonicalRow row = *kept;
        for (qsizetype i = 0; i < told.size(); ++i)
            if (told.at(i))
                row[i + 1] = decided->at(i + 1);
        return row;
    }
};

// Works out, row by row, what the logs say of each row the two copies differ in.
std::vector<RowRepair> Differences(const DigestTable& table, const std::vector<CanonicalRow>& ownRows, const std::vector<CanonicalRow>& otherRows,
                                   const LogHistory& own, const LogHistory& other, bool thisWinsTies)
{
    const RowsByKey mine = ByKey(ownRows);
    const RowsByKey theirs = ByKey(otherRows);
    QStringList keys;
    for (const auto& [key, row] : mine)
        keys << key;
    for (const auto& [key, row] : theirs)
        if (!mine.count(key))
            keys << key;
    const QString tableName = QLatin1String(table.table);
    const QStringList columns = ColumnsOf(table);
    std::vector<RowRepair> repairs;
    for (const QString& key : keys) {
        RowRepair repair;
        repair.table = &table;
        repair.key = key;
        if (const auto found = mine.find(key); found != mine.end())
            repair.own = found->second;
        if (const auto found = theirs.find(key); found != theirs.end())
            repair.other = found->second;
        if (SameWeighed(table, repair.own, repair.other))
            continue;
        // A row added or deleted by UUID that one store lacks: the logs tell whether it stays.
        bool rowTold = false;
        if (table.uuidRows && (!repair.own || !repair.other)) {
            const auto exists = RowShouldExist(own, other, tableName, key.mid(1).toUpper());
            if (exists && !*exists) {
                repair.logsTell = true;
                repairs.push_back(std::move(repair));
                continue;
            }
            rowTold = exists.has_value();
        }
        // Otherwise each cell takes the later change the logs hold of it; a cell no log changed
        // stays where both stores agree, or where only one holds the row and the logs keep it.
        const CanonicalRow ownRow = repair.own ? *repair.own : UnsetRow(table, key);
        const CanonicalRow otherRow = repair.other ? *repair.other : UnsetRow(table, key);
        const CanonicalRow& holder = repair.own ? ownRow : otherRow;
        const bool oneHolder = table.uuidRows && (!repair.own || !repair.other);
        CanonicalRow decided{key};
        bool allTold = !oneHolder || rowTold;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const Logged ownChange = own.Cell(tableName, key, columns.at(i));
            const Logged otherChange = other.Cell(tableName, key, columns.at(i));
            bool told = true;
            if (ownChange.set() || otherChange.set())
                decided << (OwnIsLater(ownChange, otherChange, thisWinsTies) ? ownChange.value : otherChange.value);
            else if (oneHolder)
                decided << holder.at(i + 1);
            else {
                decided << ownRow.at(i + 1);
                told = Weighed(table, ownRow).at(i + 1) == Weighed(table, otherRow).at(i + 1);
            }
            repair.told << told;
            allTold = allTold && told;
        }
        repair.decided = decided;
        repair.logsTell = allTold;
        repairs.push_back(std::move(repair));
    }
    return repairs;
}

// Writes a row as decided into the store, without logging it (the other computer decides the
// same from the same logs).
void ApplyDecided(Sqlite::Connection& main, const RowRepair& repair, const std::optional<CanonicalRow>& row)
{
    const DigestTable& table = *repair.table;
    const QString name = QStringLiteral("ud.") + QLatin1String(table.table);
    const QVariant key = FromCanonical(repair.key);
    const QStringList columns = ColumnsOf(table);
    if (!row) {
        RunBound(main, QStringLiteral("DELETE FROM ") + name + QStringLiteral(" WHERE UUID = ?"), {key});
        return;
    }
    if (table.uuidRows && !repair.own) {
        // Added as the program's writers add such a row; its other columns keep their defaults.
        const QString insert = QLatin1String(table.table) == QLatin1String("UserDataEvent1")
                                   ? QStringLiteral("INSERT INTO ud.UserDataEvent1 (StudyTopic, Category, Duration, SortIndex, Offset, UUID) VALUES ('NewTopic', 5, 1, 1000, 0, ?)")
                                   : QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (UUID) VALUES (?)");
        RunBound(main, insert, {key});
    }
    QStringList sets;
    QVariantList values;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        sets << columns.at(i) + QStringLiteral(" = ?");
        values << FromCanonical(row->at(i + 1));
    }
    values << key;
    RunBound(main, QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                       + QLatin1String(table.keyColumn) + QStringLiteral(" = ?"),
             values);
}

// Makes a row as the user chose it, here and, through our log, on the other computer.
void ApplyChosen(Sqlite::Connection& main, const RowRepair& repair, const std::optional<CanonicalRow>& row)
{
    const DigestTable& table = *repair.table;
    const QString logTable = QStringLiteral("ud.") + QLatin1String(table.table);
    const QVariant key = FromCanonical(repair.key);
    const QString uuid = key.toString();
    if (table.uuidRows && !row) {
        RunBound(main, QStringLiteral("DELETE FROM ") + logTable + QStringLiteral(" WHERE UUID = ?"), {key});
        LogOrNote(LogSyncChange(QStringLiteral("delete"), logTable, QStringLiteral("DELETE FROM ") + logTable + QStringLiteral(" WHERE UUID = '") + uuid + QLatin1Char('\'')),
                  logTable);
        return;
    }
    const CanonicalRow chosen = row ? *row : UnsetRow(table, repair.key);
    if (table.uuidRows && (!repair.own || !repair.other)) {
        QString statement;
        if (QLatin1String(table.table) == QLatin1String("UserDataTasks"))
            statement = QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (0, '") + uuid + QStringLiteral("')");
        else if (QLatin1String(table.table) == QLatin1String("UserDataEvent1"))
            statement = QStringLiteral("INSERT INTO ud.UserDataEvent1(StudyTopic, Category, Duration, SortIndex, Offset, UUID) VALUES('NewTopic', 5, 1, 1000, 0, '")
                        + uuid + QStringLiteral("')");
        else
            statement = QStringLiteral("INSERT INTO ud.UserDataEvent2 (Duration, UUID) VALUES (1, '") + uuid + QStringLiteral("')");
        if (!repair.own) {
            const auto bound = StatementOfWriterShape(statement);
            RunBound(main, bound->sql, bound->values);
        }
        LogOrNote(LogSyncChange(QStringLiteral("insert"), logTable, statement), statement);
    }
    const QStringList columns = ColumnsOf(table);
    const QString keyColumn = QLatin1String(table.keyColumn);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant value = FromCanonical(chosen.at(i + 1));
        RunBound(main, QStringLiteral("UPDATE ") + logTable + QStringLiteral(" SET ") + columns.at(i) + QStringLiteral(" = ? WHERE ") + keyColumn
                           + QStringLiteral(" = ?"),
                 {value, key});
        if (FindCellRule(logTable, columns.at(i), keyColumn))
            LogOrNote(LogSyncChange(QStringLiteral("update"), logTable, columns.at(i), value, keyColumn, key), logTable + QLatin1Char(' ') + columns.at(i));
    }
}

// Whether every value of the other computer's row is one its cells may take, as a replayed
// change's must be.
bool AcceptableRow(const DigestTable& table, const CanonicalRow& row, const OptionLetters& optionsOf)
{
    const QStringList columns = ColumnsOf(table);
    const QVariant key = FromCanonical(row.front());
    QString reason;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const CellRule* rule = FindCellRule(QStringLiteral("ud.") + QLatin1String(table.table), columns.at(i), QLatin1String(table.keyColumn));
        // A cell no change has set yet holds nothing.
        const QVariant value = FromCanonical(row.at(i + 1));
        if (!rule) {
            // A topic's category and hours come from the plan's template, not from a change.
            const bool plain = value.isNull() || (IsInteger(value) && value.toLongLong() >= 0 && value.toLongLong() <= 1000000)
                               || (value.typeId() == QMetaType::QString && value.toString().size() <= 100);
            if (!plain || !IsUUID(key.toString()))
                return false;
            continue;
        }
        if (!AcceptableKey(key, rule->keyKind, reason) || (!value.isNull() && !AcceptableValue(value, *rule, key, optionsOf, reason)))
            return false;
    }
    return true;
}

LogHistory HistoryOf(const std::vector<LogRow>& rows, const OptionLetters& optionsOf)
{
    LogHistory history;
    history.optionsOf = optionsOf;
    qint64 order = 0;
    for (const LogRow& row : rows)
        history.Add(row, order++);
    return history;
}

// Brings this store to the state both should hold: what the logs decide at once, what they
// cannot as the user chooses. The other computer does its part from the same logs, or takes
// the user's choice from our log.
void Repair(Sqlite::Connection& main, const Digest& own, const Digest& other, const QString& otherLogPath)
{
    std::vector<LogRow> ownRows;
    for (const RawRow& raw : ReadRawRows(main, SentTable, QStringLiteral("WHERE ChangeLog_ID <= ?"), {own.positions.ownLast}))
        ownRows.push_back(LogRowFromRaw(raw));
    std::vector<LogRow> otherRows;
    {
        auto log = OpenLog(otherLogPath, true);
        otherRows = ReadRows(*log, QStringLiteral("WHERE ChangeLog_ID <= ?"), {other.positions.ownLast});
    }
    Sqlite::Statement options(main, QString::fromLatin1(SelectOptionLetters));
    const OptionLetters optionsOf = [&options](const QVariant& mcq) { return OptionLettersFrom(options, mcq); };
    OrderByWhatEachHadSeen(ownRows, otherRows);
    const LogHistory ownHistory = HistoryOf(ownRows, optionsOf);
    const LogHistory otherHistory = HistoryOf(otherRows, optionsOf);
    const bool thisWinsTies = ThisDeviceWinsTies();

    std::vector<RowRepair> decided;
    std::vector<RowRepair> undecided;
    for (const DigestTable& table : DigestTables) {
        const QString name = QLatin1String(table.table);
        if (own.tables.at(name) == other.tables.at(name))
            continue;
        for (RowRepair& repair : Differences(table, CanonicalRows(main, table), other.snapshot.at(name), ownHistory, otherHistory, thisWinsTies))
            (repair.logsTell ? decided : undecided).push_back(std::move(repair));
    }
    // Rows of the other's that no change of its could have made: a snapshot made up, passed over.
    for (const auto* repairs : {&decided, &undecided})
        for (const RowRepair& repair : *repairs)
            if (repair.other && !AcceptableRow(*repair.table, *repair.other, optionsOf)) {
                Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation: a digest with rows no change could make, passed over"));
                return;
            }
    const QString otherName = Prefs().Text(QStringLiteral("Sync_OtherDeviceName"));
    std::map<const DigestTable*, int> fixed;
    {
        Sqlite::Transaction transaction(main);
        for (const RowRepair& repair : decided) {
            const DigestTable& table = *repair.table;
            const bool changes = table.uuidRows ? repair.decided.has_value() != repair.own.has_value()
                                                      || (repair.decided && !SameWeighed(table, repair.decided, repair.own))
                                                : !SameWeighed(table, repair.decided, repair.own ? repair.own : UnsetRow(table, repair.key));
            if (!changes)
                continue;
            ApplyDecided(main, repair, repair.decided);
            ++fixed[repair.table];
        }
        transaction.Commit();
    }
    gDigestDirty = true;
    if (!fixed.empty())
        Platform::TheDialogs().MessageBox(QStringLiteral("This computer and %1 no longer held the same progress. From the change logs, %2 on "
                                                         "this computer were put right, each to its latest change.")
                                              .arg(otherName, KindCounts(fixed)));
    if (undecided.empty())
        return;
    const QString asked = StateKey(own) + QLatin1Char('/') + StateKey(other);
    if (gDigests.asked == asked)
        return;
    gDigests.asked = asked;
    std::map<const DigestTable*, int> counts;
    for (const RowRepair& repair : undecided)
        ++counts[repair.table];
    MessageDialogSpec spec;
    spec.message = QStringLiteral("This computer and %1 no longer hold the same progress").arg(otherName);
    spec.explanation = QStringLiteral("The change logs cannot tell which computer's change is the later one for %1. Choose the computer "
                                      "whose progress both should keep for these; the other computer's is replaced.")
                           .arg(KindCounts(counts));
    spec.actionCaption = QStringLiteral("Keep This Computer's");
    spec.cautionIcon = true;
    spec.showAlternate = true;
    spec.alternateCaption = QStringLiteral("Keep %1's").arg(otherName);
    spec.cancelCaption = QStringLiteral("Not Now");
    const DialogButton answer = Platform::TheDialogs().MessageDialog(spec);
    if (answer == DialogButton::Cancel)
        return;
    SyncedWrite write;
    for (const RowRepair& repair : undecided)
        ApplyChosen(main, repair, repair.Chosen(answer == DialogButton::Action));
    write.Commit();
}

// Makes our digest anew when the tables or positions may have changed, weighs it against the
// other's, and publishes it, with our rows of the tables that differ. True when both digests
// name the same positions, differ, and the other's file holds its rows of those tables too.
bool PublishDigest(Sqlite::Connection& main, const QString& otherLogPath, const QString& path)
{
    if (gDigestDirty) {
        const auto positions = CurrentPositions(main);
        if (!positions)
            return false;
        gDigests.own = Digest{*positions, TableDigests(main), {}};
        gDigestDirty = false;
    }
    Digest& own = *gDigests.own;
    own.snapshot.clear();
    bool comparable = false;
    if (gDigests.other && Comparable(own.positions, gDigests.other->positions)) {
        const QString positions = StateKey(*gDigests.other);
        comparable = gDigests.verifiedFor == positions || MatchesOtherLog(gDigests.other->positions, otherLogPath);
        if (comparable)
            gDigests.verifiedFor = positions;
    }
    bool covered = comparable;
    if (comparable)
        for (const DigestTable& table : DigestTables) {
            const QString name = QLatin1String(table.table);
            if (own.tables[name] == gDigests.other->tables[name])
                continue;
            own.snapshot[name] = CanonicalRows(main, table);
            covered = covered && gDigests.other->snapshot.count(name);
        }
    const QByteArray text = DigestFileText(own);
    if (text != gDigests.published) {
        // Whole under its name, by a rename; not forced to the disk, as a digest lost to a power
        // cut is only made again, and one torn is passed over.
        const QString partial = path + QStringLiteral(".partial");
        QFile file(partial);
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush();
        file.close();
        if (written && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0)
            gDigests.published = text;
        else
            QFile::remove(partial);
    }
    return !own.snapshot.empty() && covered;
}

void WatchDigests(Sqlite::Connection& main, const QString& otherLogPath)
{
    const QString folder = SyncFolder();
    const QString thisName = Prefs().Text(QStringLiteral("Sync_ThisDeviceName"));
    const QString otherName = Prefs().Text(QStringLiteral("Sync_OtherDeviceName"));
    if (folder.isEmpty() || otherLogPath.isEmpty() || !IsUsableDeviceName(thisName) || !IsUsableDeviceName(otherName))
        return;
    const QFileInfo otherFile(QDir(folder).filePath(DigestFileName(otherName)));
    const bool otherChanged = otherFile.exists() && (otherFile.lastModified() != gDigests.otherModified || otherFile.size() != gDigests.otherSize);
    if ((!gDigestDirty && !otherChanged) || gInDigestWatch)
        return;
    gInDigestWatch = true;
    const auto done = qScopeGuard([] { gInDigestWatch = false; });
    if (otherChanged) {
        gDigests.otherModified = otherFile.lastModified();
        gDigests.otherSize = otherFile.size();
        QFile file(otherFile.filePath());
        // A torn, damaged or made-up file is passed over: the last readable one still counts.
        if (otherFile.size() <= LargestDigestFile && file.open(QIODevice::ReadOnly))
            if (auto digest = ParseDigestFile(file.readAll(), otherName)) {
                gDigests.other = std::move(digest);
                gDigests.verifiedFor.clear();
            }
    }
    const QString path = QDir(folder).filePath(DigestFileName(thisName));
    if (!PublishDigest(main, otherLogPath, path))
        return;
    Repair(main, *gDigests.own, *gDigests.other, otherLogPath);
    // What the repair changed goes out at once.
    if (gDigestDirty)
        PublishDigest(main, otherLogPath, path);
}

} // namespace

QStringList SynchronisedTablesDigest()
{
    QStringList lines;
    for (const auto& [table, digest] : TableDigests(*RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")))
        lines << table + QLatin1Char(' ') + digest;
    return lines;
}

bool PrimaryCopyGoesOnFromThisLog()
{
    Sqlite::Connection* main = Module_Database::MainDatabase.get();
    const QString folder = SyncFolder();
    if (!main || folder.isEmpty())
        return false;
    try {
        const QString name = SyncDBFileName(SyncDevices::PrimaryDevice);
        const QString path = QDir(folder).filePath(name);
        if (name.isEmpty() || !QFileInfo(path).isFile() || !LooksWhole(path))
            return false;
        const std::vector<RawRow> first = ReadRawRows(*main, SentTable, QStringLiteral("WHERE ChangeLog_ID = 1"), {});
        auto primary = OpenLog(path, true);
        if (first.empty() || !primary->HasTable(QStringLiteral("SyncCopy")))
            return false;
        const auto reach = primary->Select(QStringLiteral("SELECT PartnerLogFirstRow FROM SyncCopy WHERE Copy_ID = 1"));
        return !reach->EndOfFile() && reach->Field(0).toString() == Fingerprint(LogRowFromRaw(first.front()));
    } catch (const DatabaseError&) {
    } catch (const UnsupportedFormatError&) {
    }
    return false;
}

bool ImportFromPrimaryDevice()
{
    const QString folder = SyncFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QString path;
    try {
        const QString name = SyncDBFileName(SyncDevices::PrimaryDevice);
        if (name.isEmpty())
            return false;
        path = QDir(folder).filePath(name);
    } catch (const UnsupportedFormatError&) {
        return false;
    }
    if (!QFileInfo(path).isFile())
        return false;

    struct Copy { const char* table; const char* columns; };
    static const Copy copies[] = {
        {"UserDataLO", "LO_ID, Completed"},
        {"UserDataSAQ", "SAQ_ID, Completed"},
        {"UserDataMCQ", "MCQ_ID, Completed, SelectedAnswer"},
        {"UserDataConcept", "Concept_ID, Completed"},
        {"UserDataGlobal", "WrittenExamSQLDate, StudyPlanStartSQLDate, StudyPlanTotalHours, StudyPlanDaysOfStudy, StudyPlanSet"},
        {"UserDataEvent1", "Event1_ID, StudyTopic, Category, Duration, HoursRequired, SortIndex, Offset, StartDate_ID, UUID"},
        {"UserDataEvent2", "Event2_ID, Duration, StartDate_ID, Event2Name, UUID"},
        {"UserDataTasks", "Task_ID, TaskName, DueDate_ID, Completed, UUID"},
    };

    // How far into both logs the copy reaches (nothing from an older primary: all of its log
    // is read); the primary's rows up to there, whose fingerprints the position keeps; and our
    // own rows that the copy does not hold yet, with the primary's changes they are weighed
    // against when they go onto the copy as the primary applies them.
    qint64 copyReaches = 0;
    std::vector<LogRow> copied;
    std::vector<LogRow> ownRows;
    OwnChanges primaryChanges;
    // The other computer's file is read, and checked, before anything of ours changes.
    try {
        if (!LooksWhole(path))
            throw DatabaseError(QStringLiteral("The primary device changelog file is not whole"), SQLITE_CORRUPT);
        auto primary = OpenLog(path, true);
        const auto check = primary->Select(QStringLiteral("PRAGMA quick_check"));
        if (check->EndOfFile() || check->Field(0).toString() != QLatin1String("ok"))
            throw DatabaseError(QStringLiteral("The primary device changelog file is damaged"), SQLITE_CORRUPT);
        for (const Copy& copy : copies) {
            QStringList present;
            for (const Sqlite::ColumnInfo& column : primary->TableInfo(QLatin1String(copy.table)))
                present << column.name;
            for (const QString& column : QString::fromLatin1(copy.columns).split(QStringLiteral(", ")))
                if (!present.contains(column, Qt::CaseInsensitive))
                    throw DatabaseError(QStringLiteral("The primary device changelog file has no column ") + column
                                            + QStringLiteral(" in ") + QLatin1String(copy.table),
                                        SQLITE_ERROR);
        }
        qint64 partnerReach = 0;
        QString partnerFirstRow;
        if (primary->HasTable(QStringLiteral("SyncCopy"))) {
            const auto reach = primary->Select(QStringLiteral("SELECT LastChangeLogID, PartnerLastChangeLogID, PartnerLogFirstRow FROM SyncCopy WHERE Copy_ID = 1"));
            if (!reach->EndOfFile()) {
                copyReaches = reach->Field(0).toLongLong();
                partnerReach = reach->Field(1).toLongLong();
                partnerFirstRow = reach->Field(2).toString();
            }
        }
        copied = ReadRows(*primary, QStringLiteral("WHERE ChangeLog_ID BETWEEN 1 AND ?"), {copyReaches});
        ownRows = OwnRowsBeyond(partnerReach, partnerFirstRow);
        if (!ownRows.empty()) {
            QString since = ownRows.front().timestamp;
            for (const LogRow& row : ownRows)
                since = std::min(since, row.timestamp);
            AddOwnChanges(*primary, QStringLiteral("ChangeLog"), QStringLiteral("ChangeLog_ID"), since, primaryChanges);
        }
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.ImportFromPrimaryDevice\n")
                                            + ErrorLine(error));
        return false;
    }

    // The user's own data is about to be overwritten: keep it first.
    if (!Module_Database::BackupUserData(false))
        return false;

    // On the main connection, where the user data is attached, so that the eight tables, where
    // the replay reads on, and our own rows that the copy lacks go in with one commit: a store
    // busy or failing at any of them leaves everything as it was, to be imported again.
    Sqlite::Connection& main = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    QStringList errors;
    try {
        main.Attach(path, QStringLiteral("primaryDB"), QByteArray());
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.ImportFromPrimaryDevice\n")
                                            + ErrorLine(error));
        return false;
    }
    try {
        Sqlite::Transaction transaction(main);
        for (const Copy& copy : copies) {
            const QString table = QString::fromLatin1(copy.table);
            const QString columns = QString::fromLatin1(copy.columns);
            main.Execute(QStringLiteral("DELETE FROM ud.") + table + QStringLiteral(" WHERE TRUE"), {});
            main.Execute(QStringLiteral("INSERT INTO ud.") + table + QStringLiteral(" (") + columns + QStringLiteral(") SELECT ") + columns
                             + QStringLiteral(" FROM primaryDB.") + table + QStringLiteral(" WHERE TRUE"),
                         {});
        }
        // The replay reads on from where the copy reaches.
        const QString ud = QStringLiteral("ud");
        if (main.HasTable(QLatin1String(ReplayPositionTable), ud) && main.HasTable(QLatin1String(ReplayedRowsTable), ud)) {
            main.Execute(QStringLiteral("INSERT OR REPLACE INTO ud.SyncReplayPosition (Position_ID, LastChangeLogID, LogFirstRow) VALUES (1, ?, ?)"),
                         {copied.empty() ? 0 : copied.back().id, copied.empty() ? QVariant() : QVariant(Fingerprint(copied.front()))});
            main.Execute(QStringLiteral("DELETE FROM ud.SyncReplayedRows WHERE TRUE"));
            Sqlite::Statement insert(main, QStringLiteral("INSERT INTO ud.SyncReplayedRows (ChangeLog_ID, Fingerprint) VALUES (?, ?)"));
            for (const LogRow& row : copied) {
                insert.Reset();
                insert.BindAll({row.id, RowHash(row)});
                while (insert.Step()) {
                }
            }
        }
        // Our rows the primary has not read yet: it applies them when it does, so they go onto
        // the copy here as it will apply them.
        if (!ownRows.empty()) {
            QStringList skipped;
            QString newest;
            ApplyRows(main, ownRows, primaryChanges, !ThisDeviceWinsTies(), {}, {}, skipped, newest);
        }
        transaction.Commit();
    } catch (const DatabaseError& error) {
        errors << ErrorLine(error);
    }
    try {
        main.Detach(QStringLiteral("primaryDB"));
    } catch (const DatabaseError& error) {
        errors << ErrorLine(error);
    }
    if (!errors.isEmpty()) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.ImportFromPrimaryDevice\n") + errors.join(QLatin1Char('\n')));
        return false;
    }
    gDigestDirty = true;
    return true;
}

QString SyncValidationResult()
{
    const QString thisName = Prefs().Text(QStringLiteral("Sync_ThisDeviceName"));
    const QString otherName = Prefs().Text(QStringLiteral("Sync_OtherDeviceName"));
    if (thisName.isEmpty())
        return QStringLiteral("The name for this device has not been set");
    if (otherName.isEmpty())
        return QStringLiteral("The name for the other device has not been set");
    if (thisName.compare(otherName, Qt::CaseInsensitive) == 0)
        return QStringLiteral("The names of the two devices must be unique");
    const QString folder = SyncFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QStringLiteral("The sync folder does not exist");
    struct Side { SyncDevices device; const char* which; const char* invalid; };
    for (const Side side : {Side{SyncDevices::PrimaryDevice, "primary", "Invalid primary device name"},
                            Side{SyncDevices::SecondaryDevice, "secondary", "invalid secondary device name"}}) {
        QString name;
        try {
            name = SyncDBFileName(side.device);
        } catch (const UnsupportedFormatError&) {
            return QString::fromLatin1(side.invalid);
        }
        if (name.isEmpty() || !QFileInfo(QDir(folder).filePath(name)).isFile())
            return QStringLiteral("The ") + QLatin1String(side.which) + QStringLiteral(" sync file ") + name + QStringLiteral(" does not exist");
    }
    return QStringLiteral("valid");
}

void ResetReplayPosition()
{
    gDigestDirty = true;
    Prefs().Set(QStringLiteral("Sync_LastChangeLogID"), 0);
    if (!Module_Database::MainDatabase)
        return;
    for (const char* table : ReplayStateTables) {
        try {
            Module_Database::MainDatabase->Execute(QStringLiteral("DELETE FROM ud.") + QLatin1String(table) + QStringLiteral(" WHERE TRUE"), {});
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(error.Message());
        }
    }
}

bool ForgetSyncState(const QString& userDataPath)
{
    // A backup is a plain file; a store copied as it stood is encrypted.
    for (const QByteArray& key : {QByteArray(), Module_Database::EncryptKey()}) {
        std::shared_ptr<Sqlite::Connection> store;
        try {
            store = Sqlite::Connection::Open(userDataPath, key);
            store->TableNames();
        } catch (const DatabaseError&) {
            continue;
        }
        try {
            QStringList held;
            for (const char* table : SyncStateTables)
                if (store->HasTable(QLatin1String(table))
                    && !store->Select(QStringLiteral("SELECT 1 FROM ") + QLatin1String(table) + QStringLiteral(" LIMIT 1"))->EndOfFile())
                    held << QLatin1String(table);
            // Nothing to forget: the file stays as it was, byte for byte.
            if (held.isEmpty())
                return true;
            Sqlite::Transaction transaction(*store);
            for (const QString& table : held)
                store->Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE TRUE"));
            transaction.Commit();
            return true;
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.ForgetSyncState\n") + ErrorLine(error));
            return false;
        }
    }
    return false;
}

void ResetState()
{
    mThisDeviceSyncDatabase.clear();
    mOtherDeviceSyncDatabase.clear();
    gSkippedRows.clear();
    gMayHavePending = true;
    gOwnLogChecked = false;
    gToldPartnerRule = WriterRule;
    gResentAfterResets = false;
    gDigestDirty = true;
    gDigests = {};
}

// ---- Change logging ----

void LogOrNote(bool logged, const QString& what)
{
    if (!logged)
        Module_ErrorHandling::LogDebugError(what + QStringLiteral(" - sync log failed"));
}

bool LogSyncChange(const QString& statementType, const QString& table, const QString& sqlStatement)
{
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.LogSyncChange"));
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
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.LogSyncChange"));
    return Record({SyncChange::Form::Cell, statementType, table, QString(), column, value, keyColumn, keyValue});
}

bool LogSyncChangeArray(const QString& statementType, const QString& table, const QString& column,
                        const std::vector<qint64>& values, const QString& keyColumn, const QStringList& keyValues)
{
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.LogSyncChangeArray"));
    if (values.size() != static_cast<size_t>(keyValues.size()))
        throw OutOfBoundsError(QStringLiteral("LogSyncChangeArray got %1 values for %2 keys").arg(values.size()).arg(keyValues.size()));
    std::vector<SyncChange> changes;
    changes.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        changes.push_back({SyncChange::Form::Array, statementType, table, QString(), column, QVariant::fromValue(values[i]), keyColumn,
                           keyValues[static_cast<qsizetype>(i)]});
    if (!gObserver)
        return Keep(changes);
    for (const SyncChange& change : changes)
        if (!gObserver(change))
            return false;
    return true;
}

SyncChangeObserver SetSyncChangeObserver(SyncChangeObserver observer) { return std::exchange(gObserver, std::move(observer)); }

AppendStepHook SetAppendStepHook(AppendStepHook hook) { return std::exchange(gAppendStepHook, std::move(hook)); }

QString PartnerRuleNotice()
{
    // An older version does not look for the mark.
    if (gOlderWriter)
        return {};
    const QString otherPath = OtherDeviceSyncDatabase();
    if (otherPath.isEmpty() || !LooksWhole(otherPath))
        return {};
    try {
        return PartnerRuleText(ReadWriterRule(*OpenLog(otherPath, true)));
    } catch (const DatabaseError&) {
        // A copy the cloud service is still writing: the replay tells what it can read.
        return {};
    }
}

void EmulateOlderWriter(bool older)
{
    gOlderWriter = older;
    // The next append marks the log anew, or takes the mark away.
    gOwnLogChecked = false;
}

namespace {


// What the record of our log must become once the log has been made whole: it keeps its rows
// up to `keptUpTo` and takes `rows` (the log's own from there on) in place of the rest.
struct RecordUpdate {
    qint64 keptUpTo = 0;
    std::vector<RawRow> rows;
};

// Holds our log, inside its open transaction, against the record of every row we wrote to it.
// A copy the cloud service put back older has lost our last rows: they are written again with
// their numbers, so the other computer reads each of them once. Rows in the log that the
// record lacks (written before the record was kept, or by an older version) join the record.
// Where both go on differently after a common start, the log keeps its rows and our lost
// rows follow them under new numbers, which the other computer notices as a rewritten log.
RecordUpdate MakeOwnLogWhole(Sqlite::Connection& log, Sqlite::Connection& main)
{
    const qint64 logLast = LastId(log, QStringLiteral("ChangeLog"));
    const qint64 recordLast = LastId(main, SentTable);
    RecordUpdate update;
    update.keptUpTo = recordLast;
    // The common start: the last row both hold alike (0 when none). Only a rewritten log
    // looks further back than the first try, a block of rows at a time.
    qint64 common = std::min(logLast, recordLast);
    for (bool found = false; common > 0 && !found;) {
        const qint64 low = std::max<qint64>(1, common - 255);
        const QString range = QStringLiteral("WHERE ChangeLog_ID BETWEEN ? AND ?");
        std::map<qint64, RawRow> inLog;
        for (RawRow& row : ReadRawRows(log, QStringLiteral("ChangeLog"), range, {low, common}))
            inLog.emplace(row.id, std::move(row));
        std::map<qint64, RawRow> inRecord;
        for (RawRow& row : ReadRawRows(main, SentTable, range, {low, common}))
            inRecord.emplace(row.id, std::move(row));
        for (; common >= low; --common) {
            const auto a = inLog.find(common);
            const auto b = inRecord.find(common);
            if (a != inLog.end() && b != inRecord.end() && SameRaw(a->second, b->second)) {
                found = true;
                break;
            }
        }
    }
    if (common == logLast && common == recordLast)
        return update;
    qint64 next = logLast + 1;
    if (common == logLast) {
        // Put back older: our lost rows go in again with their own numbers.
        for (const RawRow& row : ReadRawRows(main, SentTable, QStringLiteral("WHERE ChangeLog_ID > ?"), {common}))
            InsertRaw(log, QStringLiteral("ChangeLog"), row);
        return update;
    }
    for (RawRow row : ReadRawRows(main, SentTable, QStringLiteral("WHERE ChangeLog_ID > ?"), {common})) {
        row.id = next++;
        InsertRaw(log, QStringLiteral("ChangeLog"), row);
    }
    update.keptUpTo = common;
    update.rows = ReadRawRows(log, QStringLiteral("ChangeLog"), QStringLiteral("WHERE ChangeLog_ID > ?"), {common});
    return update;
}

// How many of the kept changes the log already ends with: a run cut off after the log's
// commit and before the user data let them go appended them already.
size_t AlreadyAppended(Sqlite::Connection& log, const std::vector<KeptChange>& kept)
{
    const auto records = log.Select(QStringLiteral("SELECT ChangeLog_ID, ") + QLatin1String(KeptChangeColumns)
                                        + QStringLiteral(" FROM ChangeLog ORDER BY ChangeLog_ID DESC LIMIT ?"),
                                    {static_cast<qint64>(kept.size())});
    std::vector<RawRow> tail;
    for (const QVariantList& fields : records->Rows())
        tail.push_back({fields.at(0).toLongLong(), fields.mid(1)});
    std::reverse(tail.begin(), tail.end());
    const auto same = [](const RawRow& inLog, const KeptChange& change) { return SameRaw(inLog, RawFromKept(change, inLog.id)); };
    for (size_t count = std::min(tail.size(), kept.size()); count > 0; --count) {
        if (!same(tail.back(), kept[count - 1]))
            continue;
        bool all = true;
        for (size_t i = 0; i < count && all; ++i)
            all = same(tail[tail.size() - count + i], kept[i]);
        if (all)
            return count;
    }
    return 0;
}

} // namespace

bool AppendPendingChanges()
{
    if ((!gMayHavePending && gOwnLogChecked) || !SyncActivated())
        return true;
    Sqlite::Connection* main = Module_Database::MainDatabase.get();
    if (!main)
        return false;
    // The writer's transaction has not committed yet: its changes go after the commit.
    if (!sqlite3_get_autocommit(main->Handle()))
        return false;
    // While the folder or the file is away the kept changes are not even read.
    const QString path = ThisDeviceSyncDatabase();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("ThisDeviceSyncDatabase is Nil: changes kept for later"));
        return false;
    }
    std::vector<KeptChange> kept;
    try {
        const auto records = main->Select(QStringLiteral("SELECT Pending_ID, ") + QLatin1String(KeptChangeColumns)
                                              + QStringLiteral(" FROM ud.SyncPendingChanges ORDER BY Pending_ID"));
        for (const QVariantList& fields : records->Rows())
            kept.push_back(KeptFromFields(fields));
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.AppendPendingChanges\n") + error.Message());
        return false;
    }
    if (kept.empty() && gOwnLogChecked) {
        gMayHavePending = false;
        return true;
    }
    if (!kept.empty())
        Step("kept");
    RecordUpdate update;
    try {
        auto log = OpenLog(path, false);
        Sqlite::Transaction transaction(*log);
        if (!gOwnLogChecked)
            MarkWriterRule(*log);
        update = MakeOwnLogWhole(*log, *main);
        const size_t appended = AlreadyAppended(*log, kept);
        qint64 next = LastId(*log, QStringLiteral("ChangeLog")) + 1;
        for (size_t i = 0; i < appended; ++i)
            update.rows.push_back(RawFromKept(kept[i], next - static_cast<qint64>(appended - i)));
        for (size_t i = appended; i < kept.size(); ++i) {
            const RawRow row = RawFromKept(kept[i], next++);
            InsertRaw(*log, QStringLiteral("ChangeLog"), row);
            update.rows.push_back(row);
        }
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.AppendPendingChanges: %1 change(s) kept for later\n")
                                                .arg(kept.size())
                                            + error.Message());
        return false;
    }
    if (!kept.empty())
        Step("appended");
    try {
        // What the log now holds joins the record in the commit that lets the kept changes go.
        Sqlite::Transaction transaction(*main);
        main->Execute(QStringLiteral("DELETE FROM ud.SyncSentChanges WHERE ChangeLog_ID > ?"), {update.keptUpTo});
        for (const RawRow& row : update.rows)
            InsertRaw(*main, SentTable, row, true);
        if (!kept.empty())
            main->Execute(QStringLiteral("DELETE FROM ud.SyncPendingChanges WHERE Pending_ID <= ?"), {kept.back().id});
        transaction.Commit();
    } catch (const DatabaseError& error) {
        // The log's tail tells the next run that these are in already.
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.AppendPendingChanges\n") + error.Message());
        return false;
    }
    gOwnLogChecked = true;
    gMayHavePending = false;
    gDigestDirty = true;
    return true;
}

SyncedWrite::SyncedWrite()
{
    Sqlite::Connection& main = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    if (sqlite3_get_autocommit(main.Handle())) {
        mTransaction = std::make_unique<Sqlite::Transaction>(main);
        // One user action, one stamp: a reset's statements never straddle a second.
        gInSyncedWrite = true;
        gWriteStamp.clear();
    }
}

SyncedWrite::~SyncedWrite()
{
    if (mTransaction) {
        gInSyncedWrite = false;
        gWriteStamp.clear();
    }
}

void SyncedWrite::Commit()
{
    if (!mTransaction)
        return;
    mTransaction->Commit();
    mTransaction.reset();
    gInSyncedWrite = false;
    gWriteStamp.clear();
    AppendPendingChanges();
}

QString NewUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

bool IsUUID(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^") + UUIDPattern + QStringLiteral("$"));
    return pattern.match(text).hasMatch();
}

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

// ---- Replay ----

namespace {

// Keeps the newest stamp replayed, in the replay's transaction, unless an older store has no
// clock to keep it in.
void NoteReplayedStamp(Sqlite::Connection& main, const QString& stamp)
{
    try {
        main.Execute(QStringLiteral("INSERT OR IGNORE INTO ud.SyncClock (Clock_ID) VALUES (1)"));
        main.Execute(QStringLiteral("UPDATE ud.SyncClock SET NewestReplayedStamp = ? WHERE Clock_ID = 1 "
                                    "AND (NewestReplayedStamp IS NULL OR NewestReplayedStamp < ?)"),
                     {stamp, stamp});
    } catch (const DatabaseError& error) {
        if (!IsRowError(error) || sqlite3_get_autocommit(main.Handle()))
            throw;
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.NoteReplayedStamp\n") + error.Message());
    }
}

// What the replay weighs the other computer's new rows by (see StampAfter): the UUIDs we made
// that they name, and the stamp the rows before them reached. Rows that go on from the
// position start from the newest stamp replayed, which is that of the last row replayed; a
// log rewritten or new is weighed from its first row.
struct SeenBefore {
    MadeStamps ours;
    QString reached;
};

// The first making, among the rows we sent, of each of our UUIDs that the rows name. A making
// weighs a row only when it is at or after the row's stamp (see StampAfter), so only our rows
// from the earliest such stamp are read, by the stamp's index, and years of our changes before
// it are not. A UUID made there that an earlier row of ours had made already counts by that
// earlier making, which weighs nothing: it is left out.
MadeStamps OurMakingOfWhatTheyName(Sqlite::Connection& main, const std::vector<LogRow>& rows, const std::vector<LogRow>& before)
{
    std::unordered_set<QString> named;
    QString from;
    bool any = false;
    for (const std::vector<LogRow>* some : {&rows, &before})
        for (const LogRow& row : *some) {
            bool makes = false;
            const QString uuid = UUIDOfRow(row, makes);
            if (uuid.isEmpty() || makes)
                continue;
            named.insert(uuid);
            from = any ? std::min(from, row.timestamp) : row.timestamp;
            any = true;
        }
    MadeStamps made;
    if (!any)
        return made;
    const QString makers = QStringLiteral("(ColumnName = 'UUID' OR StatementType = 'insert')");
    std::vector<std::pair<QString, qint64>> found;
    for (const RawRow& raw : ReadRawRows(main, SentTable,
                                         QStringLiteral("WHERE rowid IN (SELECT rowid FROM ud.SyncSentChanges WHERE Timestamp >= ?) AND ") + makers,
                                         {from})) {
        const LogRow row = LogRowFromRaw(raw);
        bool makes = false;
        const QString uuid = UUIDOfRow(row, makes);
        if (makes && named.contains(uuid) && made.try_emplace(uuid, row.timestamp).second)
            found.emplace_back(uuid, row.id);
    }
    for (const auto& [uuid, id] : found)
        for (const RawRow& raw : ReadRawRows(main, SentTable,
                                             QStringLiteral("WHERE ChangeLog_ID < ? AND (Timestamp < ? OR Timestamp IS NULL) AND ") + makers
                                                 + QStringLiteral(" AND instr(upper(coalesce(ColumnValue, '') || ' ' || coalesce(SQLStatement, '')), ?) > 0"),
                                             {id, from, uuid})) {
            bool makes = false;
            if (UUIDOfRow(LogRowFromRaw(raw), makes) == uuid && makes) {
                made.erase(uuid);
                break;
            }
        }
    return made;
}

SeenBefore SeenBeforeRows(Sqlite::Connection& otherLog, Sqlite::Connection& main, const Position& position, const std::vector<LogRow>& rows)
{
    SeenBefore seen;
    const bool goesOn = position.id > 0 && rows.front().id == position.id + 1;
    const std::vector<LogRow> before =
        rows.front().id > 1 && !goesOn ? ReadRows(otherLog, QStringLiteral("WHERE ChangeLog_ID < ?"), {rows.front().id}) : std::vector<LogRow>();
    try {
        seen.ours = OurMakingOfWhatTheyName(main, rows, before);
        if (goesOn) {
            const auto clock = main.Select(QStringLiteral("SELECT NewestReplayedStamp FROM ud.SyncClock WHERE Clock_ID = 1"));
            if (!clock->EndOfFile() && StampTime(clock->Field(0).toString()).isValid())
                seen.reached = clock->Field(0).toString();
        }
    } catch (const DatabaseError& error) {
        // A store from before the record or the clock weighs the rows by their own stamps.
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog\n") + error.Message());
    }
    const std::vector<QString> stamps = StampsByWhatWasSeen(before, seen.ours);
    for (size_t i = 0; i < before.size(); ++i)
        if (OfAWritersShape(before[i]) && StampTime(stamps[i]).isValid())
            seen.reached = std::max(seen.reached, stamps[i]);
    return seen;
}

} // namespace

namespace {

bool ReplayOtherLog()
{
    // Changes kept while our log could not be written go out first; the replay weighs them
    // all the same when they cannot.
    AppendPendingChanges();
    Sqlite::Connection& main = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    const QString otherPath = OtherDeviceSyncDatabase();
    const QString thisPath = ThisDeviceSyncDatabase();
    if (otherPath.isEmpty() || thisPath.isEmpty())
        return false;

    const Position position = ReadPosition(main);
    std::vector<LogRow> rows;
    SeenBefore seen;
    OwnChanges own;
    std::optional<int> partnerRule;
    // Told once the log has been read, whatever it held.
    const auto tell = qScopeGuard([&partnerRule] {
        if (partnerRule && std::uncaught_exceptions() == 0)
            TellOfPartnerRule(*partnerRule);
    });
    try {
        if (!LooksWhole(otherPath))
            throw DatabaseError(QStringLiteral("The other device's changelog file is not whole yet"), SQLITE_CORRUPT);
        // Read-only: the other computer's file is only ever read here.
        auto otherLog = OpenLog(otherPath, true);
        // An older version does not look for the mark.
        if (!gOlderWriter)
            partnerRule = ReadWriterRule(*otherLog);
        rows = NewRows(*otherLog, main, position);
        if (rows.empty())
            return true;
        seen = SeenBeforeRows(*otherLog, main, position, rows);
        QString since = rows.front().timestamp;
        for (const LogRow& row : rows)
            since = std::min(since, row.timestamp);
        // The record of our log holds every row we sent, also when the log itself is a copy
        // put back older that could not be made whole yet (its disk full, say). Until this run
        // has held the log against the record, the log adds the rows after the record's last:
        // those of a version from before the record.
        qint64 recorded = 0;
        try {
            recorded = LastId(main, SentTable);
            AddOwnChanges(main, SentTable, QStringLiteral("ChangeLog_ID"), since, own);
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog\n") + error.Message());
        }
        if (!gOwnLogChecked) {
            auto thisLog = OpenLog(thisPath, true);
            AddOwnChanges(*thisLog, QStringLiteral("ChangeLog"), QStringLiteral("ChangeLog_ID"), since, own, recorded);
        }
        AddKeptChanges(main, since, own);
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog\n") + error.Message());
        return false;
    }

    QStringList skipped;
    // The newest stamp among the rows applied, for the stamps of this computer's next changes.
    QString newest;
    try {
        Sqlite::Transaction transaction(main);
        ApplyRows(main, rows, own, ThisDeviceWinsTies(), seen.ours, seen.reached, skipped, newest);
        // How far the replay got is kept with the data it replayed, in the same commit.
        const QString logFirstRow = rows.front().id == 1 ? Fingerprint(rows.front()) : position.logFirstRow;
        main.Execute(QStringLiteral("INSERT OR REPLACE INTO ud.SyncReplayPosition (Position_ID, LastChangeLogID, LogFirstRow) "
                                    "VALUES (1, ?, ?)"),
                     {rows.back().id, logFirstRow});
        NoteReplayedRows(main, rows);
        if (!newest.isEmpty())
            NoteReplayedStamp(main, newest);
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog\n") + error.Message());
        return false;
    }
    gDigestDirty = true;
    Prefs().Set(QStringLiteral("Sync_LastChangeLogID"), rows.back().id);
    gSkippedRows = skipped;
    if (!skipped.isEmpty()) {
        // Each skipped row is told once: the position has moved past it.
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog skipped\n") + skipped.join(QLatin1Char('\n')));
        Platform::TheDialogs().MessageBox(QStringLiteral("%1 change(s) from the other device could not be applied and were skipped.")
                                              .arg(skipped.size()));
    }
    return true;
}

} // namespace

namespace {

// The cells of a topic or an event that its writers log, and so that a row sent again carries.
const std::map<QString, QStringList>& LoggedCellsOfRows()
{
    static const std::map<QString, QStringList> cells = {
        {QStringLiteral("ud.userdataevent1"),
         {QStringLiteral("StudyTopic"), QStringLiteral("Duration"), QStringLiteral("Offset"), QStringLiteral("SortIndex"), QStringLiteral("StartDate_ID")}},
        {QStringLiteral("ud.userdataevent2"), {QStringLiteral("Event2Name"), QStringLiteral("Duration"), QStringLiteral("StartDate_ID")}}};
    return cells;
}

// A version from before the change clock stamps by its clock alone: a topic or event it added
// after replaying the other computer's study-plan reset may be stamped before that reset, and
// its log tells nothing else of it, so the other computer took it as gone with the reset. This
// computer still holds it, though its replay of the reset would have removed it had it been
// there: it came after. Once on this version, each such row is sent again, with its cells as
// they stand, under a stamp after the reset.
void SendAgainRowsAddedAfterAReplayedReset(Sqlite::Connection& main, const QString& otherPath)
{
    const Position position = ReadPosition(main);
    if (position.id <= 0 || otherPath.isEmpty())
        return;
    std::vector<LogRow> other;
    {
        auto log = OpenLog(otherPath, true);
        // Most runs end here: no reset replayed, or nothing of ours added before the last one.
        const QString lastReset = log->Select(QStringLiteral("SELECT max(Timestamp) FROM ChangeLog WHERE ChangeLog_ID <= ? AND "
                                                             "SQLStatement IN ('DELETE FROM ud.UserDataEvent1 WHERE TRUE', "
                                                             "'DELETE FROM ud.UserDataEvent2 WHERE TRUE')"),
                                              {position.id})
                                      ->Field(0)
                                      .toString();
        if (lastReset.isEmpty()
            || main.Select(QStringLiteral("SELECT count(*) FROM ud.SyncSentChanges WHERE Timestamp <= ? AND StatementType = 'insert'"), {lastReset})
                       ->Field(0)
                       .toLongLong()
                   == 0)
            return;
        other = ReadRows(*log, QStringLiteral("WHERE ChangeLog_ID <= ?"), {position.id});
    }
    std::vector<LogRow> own;
    for (const RawRow& raw : ReadRawRows(main, SentTable, QString(), {}))
        own.push_back(LogRowFromRaw(raw));
    // The stamps as the other computer weighs our rows, and the latest reset of each table.
    OrderByWhatEachHadSeen(own, other);
    std::map<QString, QString> lastEmptied;
    for (const LogRow& row : other)
        if (IsWriterType(row.statementType))
            if (const auto bound = StatementOfWriterShape(row.sql); bound && bound->kind == BoundStatement::Kind::DeleteAll)
                lastEmptied[bound->table.toLower()] = std::max(lastEmptied[bound->table.toLower()], row.timestamp);
    if (lastEmptied.empty())
        return;
    // Our last addition of each row, which a row sent again moves past the reset.
    struct Added { QString table; QString stamp; QString sql; };
    std::map<QString, Added> added;
    for (const LogRow& row : own)
        if (Is(row.statementType, "insert"))
            if (const auto bound = StatementOfWriterShape(row.sql); bound && bound->kind == BoundStatement::Kind::AddRow)
                added[bound->uuid.toUpper()] = {bound->table, row.timestamp, row.sql};
    const bool thisWinsTies = ThisDeviceWinsTies();
    std::vector<std::pair<QString, Added>> again;
    for (const auto& [uuid, row] : added) {
        const auto emptied = lastEmptied.find(row.table.toLower());
        if (emptied == lastEmptied.end() || !LoggedCellsOfRows().count(row.table.toLower()))
            continue;
        if (row.stamp > emptied->second || (row.stamp == emptied->second && thisWinsTies))
            continue;
        if (main.Select(QStringLiteral("SELECT count(*) FROM ") + row.table + QStringLiteral(" WHERE UUID = ?"), {uuid})->Field(0).toLongLong() > 0)
            again.emplace_back(uuid, row);
    }
    if (again.empty())
        return;
    SyncedWrite write;
    for (const auto& [uuid, row] : again) {
        LogOrNote(LogSyncChange(QStringLiteral("insert"), row.table, row.sql), row.sql);
        const QStringList& columns = LoggedCellsOfRows().at(row.table.toLower());
        // The table and column names are the list's own.
        const auto cells = main.Select(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + row.table
                                           + QStringLiteral(" WHERE UUID = ?"),
                                       {uuid});
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (!cells->Field(static_cast<int>(i)).isNull())
                LogOrNote(LogSyncChange(QStringLiteral("update"), row.table, columns[i], cells->Field(static_cast<int>(i)), QStringLiteral("UUID"), uuid),
                          row.table + QLatin1Char('.') + columns[i]);
    }
    write.Commit();
}

} // namespace

bool CheckChangeLog()
{
    if (!SyncActivated())
        return true;
    if (!ReplayOtherLog())
        return false;
    // An older version publishes and reads no digest.
    if (gOlderWriter)
        return true;
    if (!gResentAfterResets) {
        try {
            SendAgainRowsAddedAfterAReplayedReset(*Module_Database::MainDatabase, OtherDeviceSyncDatabase());
            gResentAfterResets = true;
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog resend\n") + error.Message());
        }
    }
    try {
        WatchDigests(*Module_Database::MainDatabase, OtherDeviceSyncDatabase());
    } catch (const DatabaseError& error) {
        // Weighed again at the next display.
        gDigestDirty = true;
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Synchronisation.CheckChangeLog digest\n") + error.Message());
    }
    return true;
}

QStringList LastSkippedRows() { return gSkippedRows; }

} // namespace Module_Synchronisation
