#include "updates/ContentUpdateCheck.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "calendar/Module_Calendar.h"
#include "navigation/PageNavigation.h"
#include "papers/DBGroupsClass.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/HttpClient.h"
#include "platform/Reachability.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "updates/DownloadWindow.h"
#include "updates/ModalURLConnectionWindow.h"
#include "updates/UpdateMessageWindow.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QPointer>

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <unordered_map>
#include <functional>
#include <optional>

namespace Module_Database {

namespace {

// A member of the reply that holds a value of another type than the section reads.
class TypeMismatchError : public TarnwickError { using TarnwickError::TarnwickError; };

Sqlite::Connection& Bank() { return *RequireObject(MainDatabase.get(), "Module_Database.MainDatabase"); }

// ---- Reading the reply: a missing member or a wrong type ends the handling ----

QJsonValue Member(const QJsonObject& object, const QString& key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        throw KeyNotFoundError(QStringLiteral("The server's reply has no \"%1\".").arg(key));
    return *found;
}

QJsonArray AsArray(const QJsonValue& value, const QString& what)
{
    if (!value.isArray())
        throw TypeMismatchError(QStringLiteral("\"%1\" is not a list.").arg(what));
    return value.toArray();
}

QJsonObject AsObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw TypeMismatchError(QStringLiteral("An element of \"%1\" is not an object.").arg(what));
    return value.toObject();
}

qint64 AsInteger(const QJsonValue& value, const QString& what)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            return static_cast<qint64>(number);
    } else if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    throw TypeMismatchError(QStringLiteral("\"%1\" is not a whole number.").arg(what));
}

QString AsText(const QJsonValue& value, const QString& what)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    throw TypeMismatchError(QStringLiteral("\"%1\" is not a text.").arg(what));
}

// A value bound as the reply gives it: a number as a number, a text as text.
QVariant AsBound(const QJsonValue& value, const QString& what)
{
    switch (value.type()) {
    case QJsonValue::Null: return QVariant();
    case QJsonValue::Bool: return QVariant::fromValue<qint64>(value.toBool() ? 1 : 0);
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            return QVariant::fromValue(static_cast<qint64>(number));
        return number;
    }
    default:
        throw TypeMismatchError(QStringLiteral("\"%1\" holds a list or an object.").arg(what));
    }
}

QString CountLine(qint64 count, const QString& word, const QString& verb)
{
    return QString::number(count) + word + (count == 1 ? QString() : QStringLiteral("s")) + verb;
}

// The working state of one reply.
struct ReplyState {
    QStringList noticeLines;
    bool contentChanged = false;      // short-answer content: the lookups must be rebuilt
    bool anythingCommitted = false;   // any section committed: lookups and colours follow it
    bool userDataRowsAdded = false;
    bool realignmentPending = false;  // marked before the bank's and the user data's rows are written
    qint64 newRecordPackageCount = 0;
    QString releaseDate, releaseNotes;
    qint64 serverLastEditedPackage = 0, editedPackageLimit = 0;
    qint64 editedPackageCount = 0, lastEditedPackageApplied = 0;
};

// The question bank's own tables, by lower-cased name: never the attached user data, the
// bank's version row or SQLite's own tables.
QHash<QString, QString> EditableTables()
{
    QHash<QString, QString> tables;
    for (const QString& table : Bank().TableNames(QStringLiteral("main"))) {
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
            table.compare(QLatin1String("Globals"), Qt::CaseInsensitive) == 0)
            continue;
        tables.insert(table.toLower(), table);
    }
    return tables;
}

QString Quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// ---- Inserting new rows of one table ----

struct UserDataTable { const char* table; const char* userData; const char* noticeWord; };

// The id a row or an entry gives under `key`, for the line that says it was passed over.
QString IdOf(const QJsonValue& element, const QString& key)
{
    const QJsonValue id = element.toObject().value(key);
    return id.isDouble() || id.isString() ? id.toVariant().toString() : QString();
}

// The line for an entry passed over: "<what> <id> <why> – ignored".
QString IgnoredLine(const QString& what, const QString& id, const QString& why)
{
    return what + (id.isEmpty() ? QStringLiteral(" (no id)") : QLatin1Char(' ') + id) + QLatin1Char(' ') + why +
           QStringLiteral(" \u2013 ignored");
}

// True when the bank refused a statement for what the server sent rather than for its own
// state (a full disk, a damaged file): such a refusal passes over one entry.
bool RefusedForTheData(const DatabaseError& error)
{
    return error.ErrorNumber() == SQLITE_CONSTRAINT || error.ErrorNumber() == SQLITE_MISMATCH;
}

// Inserts the rows; the column list is the local table's, so a name in the reply never
// reaches the SQL text. A row that cannot be read (not an object, a column missing, a list or
// object for a value) is passed over with its line in `ignored`; so is a row the bank refuses
// when `passOverRefused` (else the refusal ends the table, and the caller's transaction with
// it). The caller holds the transaction. Answers the number of rows inserted.
//
// Without `passOverRefused` the rows are first staged in a temporary table and then moved in
// with one statement: the bank's full-text index writes out what it holds at every statement
// of a transaction, so one statement a row cost it a write a row (60 us a row, over a second
// for a package of 20,000).
qint64 InsertRows(Sqlite::Connection& bank, const QString& table, const QVariantMap& schema, const QJsonArray& rows,
                  const QString& userDataTable, ReplyState& state, const QString& rowWord, QStringList& ignored,
                  bool passOverRefused = false)
{
    if (!schema.contains(QStringLiteral("datatypes")))
        throw KeyNotFoundError(QStringLiteral("The table %1 could not be read.").arg(table));
    const QStringList columns = schema.value(QStringLiteral("datatypes")).toMap().keys();
    const QString key = schema.value(QStringLiteral("primarykey")).toString();
    QStringList quoted, marks;
    for (const QString& column : columns)
        quoted << Quoted(column), marks << QStringLiteral("?");
    const QString columnList = quoted.join(QStringLiteral(", "));
    const QString valueMarks = QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    const QString staged = QStringLiteral("temp.\"ContentUpdateStaged\"");
    if (!passOverRefused) {
        bank.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + staged);
        // No types: each value keeps what it was bound as until the bank's own columns take it.
        bank.Execute(QStringLiteral("CREATE TABLE ") + staged + QStringLiteral(" (") + columnList + QStringLiteral(")"));
    }
    Sqlite::Statement insert(bank, QStringLiteral("INSERT INTO ") + (passOverRefused ? Quoted(table) : staged) +
                                         QStringLiteral(" (") + columnList + QStringLiteral(")") + valueMarks);
    std::unique_ptr<Sqlite::Statement> userData;
    if (!userDataTable.isEmpty() && passOverRefused)
        // Idempotent: a row the user data already holds keeps its tick; one lost with a
        // crash between the two files' commits is made again by the realignment.
        userData = std::make_unique<Sqlite::Statement>(
            bank, QStringLiteral("INSERT OR IGNORE INTO ") + userDataTable + QStringLiteral(" (") + Quoted(key) +
                        QStringLiteral(") VALUES (?)"));
    const auto noteUserDataFailure = [&](const QString& sql, const QString& id, const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(
            QStringLiteral("Module_Database.MainDatabaseParseUpdateJSON. ") + sql + QStringLiteral(". ") + key +
            QStringLiteral(" = ") + id + QStringLiteral(". Error No: ") + QString::number(error.ErrorNumber()) +
            QStringLiteral(". ") + error.Message());
    };
    qint64 inserted = 0;
    QVariantList values;
    values.reserve(columns.size());
    for (const QJsonValue& element : rows) {
        values.clear();
        try {
            const QJsonObject row = AsObject(element, table);
            for (const QString& column : columns)
                values << AsBound(Member(row, column), column);
        } catch (const KeyNotFoundError&) {
            ignored << IgnoredLine(rowWord, IdOf(element, key), QStringLiteral("cannot be read"));
            continue;
        } catch (const TypeMismatchError&) {
            ignored << IgnoredLine(rowWord, IdOf(element, key), QStringLiteral("cannot be read"));
            continue;
        }
        insert.Reset();
        insert.BindAll(values);
        try {
            insert.Step();
        } catch (const DatabaseError& error) {
            if (!passOverRefused || !RefusedForTheData(error))
                throw;
            ignored << IgnoredLine(rowWord, IdOf(element, key), QStringLiteral("was refused by the question bank"));
            continue;
        }
        ++inserted;
        if (userData) {
            const QVariant id = values.at(columns.indexOf(key));
            try {
                userData->Reset();
                userData->BindAll({id});
                userData->Step();
                state.userDataRowsAdded = true;
            } catch (const DatabaseError& error) {
                noteUserDataFailure(userData->Sql(), id.toString(), error);
            }
        }
    }
    if (passOverRefused)
        return inserted;

    // In the order the server sent them, so a refusal names the same row as before.
    bank.Execute(QStringLiteral("INSERT INTO ") + Quoted(table) + QStringLiteral(" (") + columnList + QStringLiteral(") SELECT ") +
                   columnList + QStringLiteral(" FROM ") + staged + QStringLiteral(" ORDER BY rowid"));
    if (!userDataTable.isEmpty() && inserted > 0) {
        const QString sql = QStringLiteral("INSERT OR IGNORE INTO ") + userDataTable + QStringLiteral(" (") + Quoted(key) +
                            QStringLiteral(") SELECT ") + Quoted(key) + QStringLiteral(" FROM ") + staged +
                            QStringLiteral(" ORDER BY rowid");
        try {
            bank.Execute(sql);
            state.userDataRowsAdded = true;
        } catch (const DatabaseError& error) {
            if (IsDiskFull(error))
                throw;
            noteUserDataFailure(sql, QStringLiteral("(all rows)"), error);
        }
    }
    bank.Execute(QStringLiteral("DROP TABLE ") + staged);
    return inserted;
}

// ---- The sections ----

// How many threads of RunBesideTheWindow are at work; the program's closing waits for them.
std::atomic<int> gWorkBesideTheWindow{0};

// Runs `work` on a thread of its own while the window goes on painting and serving its timers
// and the network; what the user does meanwhile waits until it is done. What `work` throws is
// thrown here.
void RunBesideTheWindow(const std::function<void()>& work)
{
    std::exception_ptr failure;
    QEventLoop loop;
    std::atomic<bool> done{false};
    ++gWorkBesideTheWindow;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        --gWorkBesideTheWindow;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void NewRecordPackages(const QJsonObject& reply, ReplyState& state)
{
    if (!reply.contains(QStringLiteral("newrecordpackages")))
        return;
    const QJsonArray packages = AsArray(reply.value(QStringLiteral("newrecordpackages")), QStringLiteral("newrecordpackages"));
    if (packages.isEmpty())
        return;
    const QJsonObject package = AsObject(packages.last(), QStringLiteral("newrecordpackages"));
    const QString releaseDate = AsText(Member(package, QStringLiteral("ReleaseDate")), QStringLiteral("ReleaseDate"));
    const QString releaseNotes = AsText(Member(package, QStringLiteral("ReleaseNotes")), QStringLiteral("ReleaseNotes"));
    const qint64 packageId = AsInteger(Member(package, QStringLiteral("NewRecordPackage_ID")), QStringLiteral("NewRecordPackage_ID"));

    static const UserDataTable tables[] = {
        {"LearningObjectives", "ud.UserDataLO", " learning objective"},
        {"tblJoinSubtopicLO", "", ""},
        {"ShortAnswerQuestions", "ud.UserDataSAQ", " SAQ"},
        {"tblJoinSubtopicSAQ", "", ""},
        {"MultipleChoiceQuestions", "ud.UserDataMCQ", " MCQ"},
        {"Vivas", "", " viva"},
        {"ExamPapers", "", " exam paper"},
        {"Concepts", "ud.UserDataConcept", " study note concept"},
        {"ConceptGroups", "", ""},
        {"tblJoinLOConcept", "", ""},
    };
    SetUserDataRealignmentPending(true);
    state.realignmentPending = true;
    QStringList lines, ignored;
    bool saqsAdded = false;
    bool userDataRowsAdded = false;
    // Read here: a table that cannot be read is reported from the window's thread.
    QHash<QString, QVariantMap> schemas;
    for (const UserDataTable& entry : tables)
        if (reply.contains(QString::fromLatin1(entry.table)))
            schemas.insert(QString::fromLatin1(entry.table), TableSchemaDictionary(Bank(), QString::fromLatin1(entry.table)));
    const auto apply = [&](Sqlite::Connection& bank) {
        ReplyState rows;
        Sqlite::Transaction transaction(bank);
        for (const UserDataTable& entry : tables) {
            const QString table = QString::fromLatin1(entry.table);
            if (!reply.contains(table))
                continue;
            const QJsonArray tableRows = AsArray(reply.value(table), table);
            if (tableRows.isEmpty())
                continue;
            const qint64 inserted = InsertRows(bank, table, schemas.value(table), tableRows, QString::fromLatin1(entry.userData),
                                               rows, table + QStringLiteral(" row"), ignored);
            if (*entry.noticeWord && inserted > 0)
                lines << CountLine(inserted, QString::fromLatin1(entry.noticeWord), QStringLiteral(" added"));
            if (table == QLatin1String("ShortAnswerQuestions"))
                saqsAdded = true;
        }
        bank.Execute(QStringLiteral("UPDATE Globals SET LatestNewRecordPackage_fID = ?"), {QVariant::fromValue(packageId)});
        transaction.Commit();
        userDataRowsAdded = rows.userDataRowsAdded;
    };
    qsizetype rowCount = 0;
    for (const UserDataTable& entry : tables)
        rowCount += reply.value(QString::fromLatin1(entry.table)).toArray().size();
    if (rowCount < RowsAppliedBesideTheWindow) {
        apply(Bank());
    } else {
        // A connection of its own, which the main one never touches from the other thread:
        // nothing the event loop runs meanwhile writes into this transaction.
        const std::shared_ptr<Sqlite::Connection> bank = Bank().Another();
        RunBesideTheWindow([&] { apply(*bank); });
    }

    state.newRecordPackageCount = packages.size();
    state.releaseDate = releaseDate;
    state.releaseNotes = releaseNotes;
    state.noticeLines << ignored << lines;
    state.userDataRowsAdded = state.userDataRowsAdded || userDataRowsAdded;
    state.contentChanged = state.contentChanged || saqsAdded;
    state.anythingCommitted = true;
}

// The bank's own tables and their columns, by lower-cased name: read once for the edits of a
// reply, on the window's thread.
struct BankNames {
    QHash<QString, QString> tables;
    QHash<QString, QHash<QString, QString>> columns;   // by the table's own name
};

BankNames ReadBankNames()
{
    BankNames names;
    names.tables = EditableTables();
    for (const QString& table : std::as_const(names.tables)) {
        QHash<QString, QString>& known = names.columns[table];
        for (const Sqlite::ColumnInfo& column : Bank().TableInfo(table))
            known.insert(column.name.toLower(), column.name);
    }
    return names;
}

// Why an edit package can never be applied, or empty when its names are the bank's own.
QString CheckEditNames(const BankNames& names, const QString& table, const QString& keyColumn, const QStringList& columns,
                       QString& tableName, QString& keyName, QStringList& columnNames)
{
    tableName = names.tables.value(table.toLower());
    if (tableName.isEmpty())
        return QStringLiteral("no table ") + table;
    const QHash<QString, QString> known = names.columns.value(tableName);
    keyName = known.value(keyColumn.toLower());
    if (keyName.isEmpty())
        return QStringLiteral("no column ") + keyColumn;
    columnNames.clear();
    for (const QString& column : columns) {
        const QString name = known.value(column.toLower());
        if (name.isEmpty())
            return QStringLiteral("no column ") + column;
        columnNames << name;
    }
    return {};
}

void RecordEditedPackage(Sqlite::Connection& bank, qint64 packageId)
{
    bank.Execute(QStringLiteral("UPDATE Globals SET LatestEditedRecordPackage_fID = ?"), {QVariant::fromValue(packageId)});
}

struct EditChange { QString sql; QVariantList values; };
struct EditPackage { QString table; std::vector<EditChange> changes; };

// The statements of one package's edit object, every row read and every name checked before
// anything is written; nothing when the package cannot be read: its text is no JSON object,
// a member is missing or of another type, a row has no key or nothing to set, or a name is
// not one of the bank's own.
std::optional<EditPackage> ReadEditPackage(const QString& data, const BankNames& names)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        const QJsonObject edit = document.object();
        EditPackage package;
        const QString keyColumn = AsText(Member(edit, QStringLiteral("primarykey")), QStringLiteral("primarykey"));
        package.table = AsText(Member(edit, QStringLiteral("tablename")), QStringLiteral("tablename"));
        const QJsonArray rows = AsArray(Member(edit, QStringLiteral("data")), QStringLiteral("data"));
        for (const QJsonValue& rowValue : rows) {
            const QJsonObject row = AsObject(rowValue, QStringLiteral("data"));
            QVariant keyValue;
            bool hasKey = false;
            QStringList columns;
            QVariantList values;
            for (auto member = row.constBegin(); member != row.constEnd(); ++member) {
                if (member.key().compare(keyColumn, Qt::CaseInsensitive) == 0) {
                    if (member.key() == keyColumn || !hasKey)
                        keyValue = AsBound(member.value(), member.key()), hasKey = true;
                    continue;
                }
                columns << member.key();
                values << AsBound(member.value(), member.key());
            }
            QString tableName, keyName;
            QStringList columnNames;
            if (!hasKey || columns.isEmpty() ||
                !CheckEditNames(names, package.table, keyColumn, columns, tableName, keyName, columnNames).isEmpty())
                return std::nullopt;
            QStringList assignments;
            for (const QString& name : columnNames)
                assignments << Quoted(name) + QStringLiteral(" = ?");
            values << keyValue;
            package.changes.push_back({QStringLiteral("UPDATE ") + Quoted(tableName) + QStringLiteral(" SET ") +
                                           assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                                           Quoted(keyName) + QStringLiteral(" = ?"),
                                       values});
        }
        return package;
    } catch (const KeyNotFoundError&) {
        return std::nullopt;
    } catch (const TypeMismatchError&) {
        return std::nullopt;
    }
}

void EditedRecordPackages(const QJsonObject& reply, ReplyState& state)
{
    if (!reply.contains(QStringLiteral("editedrecordpackages")))
        return;
    const QJsonArray packages = AsArray(reply.value(QStringLiteral("editedrecordpackages")), QStringLiteral("editedrecordpackages"));
    if (packages.isEmpty())
        return;
    state.editedPackageCount = packages.size();
    const BankNames names = ReadBankNames();
    qint64 applied = 0;
    for (const QJsonValue& element : packages) {
        // The program closed while the last package was written beside the window.
        if (!MainDatabase)
            break;
        // A package that cannot be read is passed over for good: it is recorded as the last
        // one dealt with, so it neither comes back with every later update nor holds the
        // packages and sections after it. One without an id cannot be recorded, only passed.
        std::optional<qint64> packageId;
        QString data;
        bool readable = false;
        try {
            const QJsonObject object = AsObject(element, QStringLiteral("editedrecordpackages"));
            packageId = AsInteger(Member(object, QStringLiteral("EditedRecordPackage_ID")), QStringLiteral("EditedRecordPackage_ID"));
            data = AsText(Member(object, QStringLiteral("Data")), QStringLiteral("Data"));
            readable = true;
        } catch (const KeyNotFoundError&) {
        } catch (const TypeMismatchError&) {
        }
        if (!packageId) {
            state.noticeLines << QStringLiteral("Invalid JSON for an edited record without an id \u2013 ignored");
            continue;
        }
        std::optional<EditPackage> package;
        const auto apply = [&](Sqlite::Connection& bank) {
            if (readable)
                package = ReadEditPackage(data, names);
            Sqlite::Transaction transaction(bank);
            // Rows that set the same columns share one prepared statement.
            std::unordered_map<QString, std::unique_ptr<Sqlite::Statement>> statements;
            if (package)
                for (const EditChange& change : package->changes) {
                    std::unique_ptr<Sqlite::Statement>& statement = statements[change.sql];
                    if (!statement)
                        statement = std::make_unique<Sqlite::Statement>(bank, change.sql);
                    statement->Reset();
                    statement->BindAll(change.values);
                    while (statement->Step()) {
                    }
                }
            RecordEditedPackage(bank, *packageId);
            transaction.Commit();
        };
        if (data.size() < EditCharactersAppliedBesideTheWindow) {
            apply(Bank());
        } else {
            // As a large new-record package: its own connection, the window's event loop going on.
            const std::shared_ptr<Sqlite::Connection> bank = Bank().Another();
            RunBesideTheWindow([&] { apply(*bank); });
        }
        state.lastEditedPackageApplied = *packageId;
        if (!package) {
            state.noticeLines << QStringLiteral("Invalid JSON for edited record ") + QString::number(*packageId) +
                                     QStringLiteral(" \u2013 ignored");
            continue;
        }
        state.anythingCommitted = true;
        ++applied;
        if (package->table.compare(QLatin1String("ShortAnswerQuestions"), Qt::CaseInsensitive) == 0)
            state.contentChanged = true;
    }
    if (applied > 0)
        state.noticeLines << CountLine(applied, QStringLiteral(" Study Note edit"), QStringLiteral(" made"));
}

// The link from the server as it is stored: nothing (which takes the link away), or an https
// address in one form; empty with the reason in `refusal` when it may not be stored.
std::optional<QVariant> StoredLink(const QVariant& url, QString& refusal)
{
    if (url.isNull() || url.toString().trimmed().isEmpty())
        return url.isNull() ? QVariant() : QVariant(QString());
    const QString link = Platform::StorableWebLink(url.toString(), &refusal);
    if (link.isEmpty())
        return std::nullopt;
    return QVariant(link);
}

QString RefusedLinkLine(const QString& what, const QJsonValue& saqId, const QString& refusal)
{
    return what + QStringLiteral(" for SAQ ") + saqId.toVariant().toString() + QLatin1Char(' ') + refusal +
           QStringLiteral(" \u2013 ignored");
}

void UserSubmittedRows(const QJsonObject& reply, const QString& key, const QString& table, const QString& word,
                       ReplyState& state, const QString& linkColumn = QString(), const QString& linkName = QString())
{
    if (!reply.contains(key))
        return;
    QJsonArray rows = AsArray(reply.value(key), key);
    if (rows.isEmpty())
        return;
    QStringList ignored;
    if (!linkColumn.isEmpty()) {
        QJsonArray kept;
        for (const QJsonValue& element : rows) {
            QJsonObject row = element.toObject();
            // A row without the column is passed over as any incomplete row is, when inserted.
            const QJsonValue link = row.value(linkColumn);
            if (row.contains(linkColumn) && !link.isArray() && !link.isObject()) {
                QString refusal;
                const std::optional<QVariant> stored = StoredLink(link.toVariant(), refusal);
                if (!stored) {
                    ignored << RefusedLinkLine(linkName, row.value(QStringLiteral("SAQ_fID")), refusal);
                    continue;
                }
                row.insert(linkColumn, QJsonValue::fromVariant(*stored));
                kept.append(row);
                continue;
            }
            kept.append(element);
        }
        rows = kept;
    }
    qint64 inserted = 0;
    if (!rows.isEmpty()) {
        Sqlite::Transaction transaction(Bank());
        inserted = InsertRows(Bank(), table, TableSchemaDictionary(Bank(), table), rows, QString(), state, linkName.isEmpty() ? QStringLiteral("User submitted model answer") : linkName,
                              ignored, true);
        transaction.Commit();
    }
    state.noticeLines << ignored;
    if (inserted == 0)
        return;
    state.noticeLines << CountLine(inserted, word, QStringLiteral(" added"));
    state.contentChanged = true;
    state.anythingCommitted = true;
}

void ModelAnswerLinks(const QJsonObject& reply, ReplyState& state)
{
    if (!reply.contains(QStringLiteral("modelanswerlinks")))
        return;
    const QJsonArray entries = AsArray(reply.value(QStringLiteral("modelanswerlinks")), QStringLiteral("modelanswerlinks"));
    if (entries.isEmpty())
        return;
    const AppClass& app = Module_Global::App_();
    const QString what = QStringLiteral("Model answer link");
    QStringList unknown;
    qint64 added = 0;
    std::optional<qint64> lastId;
    Sqlite::Transaction transaction(Bank());
    for (const QJsonValue& element : entries) {
        // An entry that cannot be read is passed over; its id, when it has one, still counts
        // as dealt with, so it neither comes back nor holds the entries after it.
        qint64 saqId = 0;
        QString type;
        QVariant url;
        try {
            const QJsonObject entry = AsObject(element, QStringLiteral("modelanswerlinks"));
            lastId = AsInteger(Member(entry, QStringLiteral("linkId")), QStringLiteral("linkId"));
            saqId = AsInteger(Member(entry, QStringLiteral("saqId")), QStringLiteral("saqId"));
            type = AsText(Member(entry, QStringLiteral("type")), QStringLiteral("type"));
            url = AsBound(Member(entry, QStringLiteral("url")), QStringLiteral("url"));
        } catch (const KeyNotFoundError&) {
            unknown << IgnoredLine(what, IdOf(element, QStringLiteral("linkId")), QStringLiteral("cannot be read"));
            continue;
        } catch (const TypeMismatchError&) {
            unknown << IgnoredLine(what, IdOf(element, QStringLiteral("linkId")), QStringLiteral("cannot be read"));
            continue;
        }
        int slot = 0;
        for (int k = 1; k <= 4 && slot == 0; ++k) {
            const auto shortName = app.ModelAnswers.find(QStringLiteral("ModelAnswer%1ShortName").arg(k));
            const bool byShortName = shortName != app.ModelAnswers.end() && !shortName->second.isEmpty() &&
                                     type.compare(shortName->second, Qt::CaseInsensitive) == 0;
            if (byShortName || type.compare(QStringLiteral("LinkModelAnswer%1").arg(k), Qt::CaseInsensitive) == 0)
                slot = k;
        }
        if (slot == 0) {
            // Reported rather than counted as added.
            unknown << QStringLiteral("Unknown model answer link type \"%1\" for SAQ %2 \u2013 ignored").arg(type).arg(saqId);
            continue;
        }
        QString refusal;
        const std::optional<QVariant> stored = StoredLink(url, refusal);
        if (!stored) {
            unknown << RefusedLinkLine(what, QJsonValue(saqId), refusal);
            continue;
        }
        Bank().Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET LinkModelAnswer%1 = ? WHERE SAQ_ID = ?").arg(slot),
                       {*stored, QVariant::fromValue(saqId)});
        if (Bank().Changes() == 0) {
            unknown << QStringLiteral("Model answer link for SAQ %1, which the question bank does not hold \u2013 ignored").arg(saqId);
            continue;
        }
        ++added;
    }
    if (lastId)
        Bank().Execute(QStringLiteral("UPDATE Globals SET LatestUSModelAnswerLink_fID = ?"), {QVariant::fromValue(*lastId)});
    transaction.Commit();
    state.noticeLines << unknown;
    if (added > 0) {
        state.noticeLines << CountLine(added, QStringLiteral(" model answer link"), QStringLiteral(" added"));
        state.contentChanged = true;
        state.anythingCommitted = true;
    }
}

void MCQCorrections(const QJsonObject& reply, ReplyState& state)
{
    if (!reply.contains(QStringLiteral("usmcqupdates")))
        return;
    const QJsonArray entries = AsArray(reply.value(QStringLiteral("usmcqupdates")), QStringLiteral("usmcqupdates"));
    if (entries.isEmpty())
        return;
    const QString what = QStringLiteral("MCQ update");
    QStringList ignored;
    qint64 applied = 0;
    std::optional<qint64> lastId;
    Sqlite::Transaction transaction(Bank());
    for (const QJsonValue& element : entries) {
        qint64 mcqId = 0;
        QVariant answer, reason;
        bool readable = true;
        try {
            const QJsonObject entry = AsObject(element, QStringLiteral("usmcqupdates"));
            lastId = AsInteger(Member(entry, QStringLiteral("mcqUpdateId")), QStringLiteral("mcqUpdateId"));
            mcqId = AsInteger(Member(entry, QStringLiteral("mcqId")), QStringLiteral("mcqId"));
            answer = AsBound(Member(entry, QStringLiteral("answer")), QStringLiteral("answer"));
            reason = AsBound(Member(entry, QStringLiteral("reason")), QStringLiteral("reason"));
        } catch (const KeyNotFoundError&) {
            readable = false;
        } catch (const TypeMismatchError&) {
            readable = false;
        }
        const QString id = IdOf(element, QStringLiteral("mcqUpdateId"));
        if (!readable) {
            ignored << IgnoredLine(what, id, QStringLiteral("cannot be read"));
            continue;
        }
        // A question left without its answer could never be marked.
        if (answer.isNull() || answer.toString().trimmed().isEmpty()) {
            ignored << IgnoredLine(what, id, QStringLiteral("gives no answer"));
            continue;
        }
        Bank().Execute(QStringLiteral("UPDATE MultipleChoiceQuestions SET Answer = ?,  Reason = ? WHERE MCQ_ID = ?"),
                       {answer, reason, QVariant::fromValue(mcqId)});
        if (Bank().Changes() == 0) {
            ignored << IgnoredLine(what, id, QStringLiteral("is for MCQ %1, which the question bank does not hold").arg(mcqId));
            continue;
        }
        ++applied;
    }
    if (lastId)
        Bank().Execute(QStringLiteral("UPDATE Globals SET LatestUSMCQUpdate_fID = ?"), {QVariant::fromValue(*lastId)});
    transaction.Commit();
    state.noticeLines << ignored;
    if (applied > 0) {
        state.noticeLines << CountLine(applied, QStringLiteral(" MCQ update"), QStringLiteral(" added"));
        state.anythingCommitted = true;
    }
}

// What committed content needs afterwards: the user-data rows realigned with the bank (the
// user data's log commits before the bank's journal, so a crash between the two leaves rows
// for records the bank lost; while the mark stays, the next opening realigns them), the
// lookups rebuilt (the SAQ keyword glossary with them) and the topic colours reloaded.
void AfterCommittedContent(const ReplyState& state)
{
    if ((state.userDataRowsAdded || state.realignmentPending) && ResyncUserData(false))
        SetUserDataRealignmentPending(false);
    if (!state.anythingCommitted)
        return;
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.MainDatabaseParseUpdateJSON: RefreshLoadResourcesThread called"));
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->RefreshLoadResourcesThread();
    if (Module_Global::DBGroups)
        Module_Global::LoadTopicColours();
}

void Tell(const QString& text) { Platform::TheDialogs().MessageBox(text); }

// What to say when the bank refused a statement because of what the server sent (a key it
// holds already, a value missing where one is required, one its column cannot take), or
// empty when the bank itself is at fault.
QString ServerDataFault(const DatabaseError& error)
{
    const QString prefix = QStringLiteral("The update failed, there was a problem with the data from the server: ");
    if (error.ErrorNumber() == SQLITE_CONSTRAINT &&
        (error.Message().contains(QLatin1String("UNIQUE")) || error.Message().contains(QLatin1String("PRIMARY KEY"))))
        return prefix + QStringLiteral("it sent records whose keys the question bank already holds.");
    if (error.ErrorNumber() == SQLITE_CONSTRAINT || error.ErrorNumber() == SQLITE_MISMATCH)
        return prefix + QStringLiteral("it sent values the question bank cannot hold.");
    return {};
}

} // namespace

QByteArray ContentUpdateForm(UpdateEnum kind)
{
    const AppClass& app = Module_Global::App_();
    static const char* const kinds[] = {"newrecords", "usersubmitted", "editedrecords", "globalupdate"};
    QList<QPair<QString, QString>> fields = {
        {QStringLiteral("activeApp"), app.Name.toLower()},
        {QStringLiteral("passkey"), app.PHPPasskey},
        {QStringLiteral("updateType"), QString::fromLatin1(kinds[int(kind)])},
    };
    const auto globals = Bank().Select(QStringLiteral("SELECT LatestNewRecordPackage_fID, LatestEditedRecordPackage_fID, ") +
                                       QStringLiteral("LatestUSModelAnswerLink_fID, LatestUSMCQUpdate_fID ") +
                                       QStringLiteral("FROM Globals WHERE TRUE"));
    globals->MoveFirst();
    const auto text = [&](const char* column) {
        return globals->RecordCount() > 0 ? globals->Field(QString::fromLatin1(column)).toString() : QString();
    };
    if (kind != UpdateEnum::usersubmitted) {
        fields.append({QStringLiteral("latestNewRecordPackageId"), text("LatestNewRecordPackage_fID")});
        fields.append({QStringLiteral("latestEditedRecordPackageId"), text("LatestEditedRecordPackage_fID")});
    }
    fields.append({QStringLiteral("latestLinkId"), text("LatestUSModelAnswerLink_fID")});
    fields.append({QStringLiteral("latestUsMcqUpdateId"), text("LatestUSMCQUpdate_fID")});

    static const char* const maxima[][3] = {
        {"latestLoId", "LO_ID", "LearningObjectives"},
        {"latestSubtopicLoJoinId", "Join_ID", "tblJoinSubtopicLO"},
        {"latestSaqId", "SAQ_ID", "ShortAnswerQuestions"},
        {"latestSubtopicSaqJoinId", "Join_ID", "tblJoinSubtopicSAQ"},
        {"latestMcqId", "MCQ_ID", "MultipleChoiceQuestions"},
        {"latestVivaId", "Viva_ID", "Vivas"},
        {"latestPaperId", "Paper", "ExamPapers"},
        {"latestConceptId", "Concept_ID", "Concepts"},
        {"latestConceptGroupId", "ConceptGroup_ID", "ConceptGroups"},
        {"latestLOConceptJoinId", "Join_ID", "tblJoinLOConcept"},
        {"latestUsId", "US_ID", "USModelAnswers"},
        {"latestUsLinkId", "USLink_ID", "USModelAnswerLinks"},
    };
    QStringList selects;
    for (const auto& entry : maxima)
        selects << QStringLiteral("SELECT MAX(%1) AS LatestID FROM %2").arg(QLatin1String(entry[1]), QLatin1String(entry[2]));
    const auto latest = Bank().Select(selects.join(QStringLiteral(" UNION ALL ")));
    latest->MoveFirst();
    for (const auto& entry : maxima) {
        QString value = latest->EndOfFile() ? QString() : latest->Field(QStringLiteral("LatestID")).toString();
        if (value.isEmpty())
            value = QStringLiteral("0");
        fields.append({QString::fromLatin1(entry[0]), value});
        latest->MoveNext();
    }
    return FormEncode(fields);
}

namespace {

UpdateAnswer ActOnResult(const HTTPContent& result, bool showResult, bool holdNothingNew)
{
    switch (result.Status) {
    case HTTPContent::Statuses::Received:
        if (result.HTTPStatus == 200)
            return MainDatabaseParseUpdateJSON(result.Content, showResult, holdNothingNew);
        Tell(QStringLiteral("There currently appears to be a problem with the ") + Module_Global::App_().Name +
             QStringLiteral(" server. ") + QStringLiteral("HTTP Status: ") + QString::number(result.HTTPStatus) +
             QStringLiteral(". Please try again later."));
        return UpdateAnswer::ServerFailed;
    case HTTPContent::Statuses::ConnectionError:
        // Unasked checks stay silent offline, and where this edition names no server: it would
        // otherwise be told at every start, and sending nothing was all there was to do.
        if (!showResult && (result.ErrorCode == HttpResult::NoNetwork || result.ErrorCode == HttpResult::NotConfigured))
            return UpdateAnswer::ServerFailed;
        // Our own refusals (an address that is not secure, a placeholder) say why in full; a
        // code adds nothing.
        if (result.ErrorCode == HttpResult::InsecureAddress || result.ErrorCode == HttpResult::NotConfigured) {
            Tell(result.ErrorMessage);
            return UpdateAnswer::ServerFailed;
        }
        Tell(QStringLiteral("An error occurred. Error Code: ") + QString::number(result.ErrorCode) + QStringLiteral(". ") +
             result.ErrorMessage);
        return UpdateAnswer::ServerFailed;
    case HTTPContent::Statuses::None:
    case HTTPContent::Statuses::Cancelled:
        break;
    }
    return UpdateAnswer::Cancelled;
}

// Offline, the user who asked gets one dialog in plain words; true for "Try Again".
bool AskToTryAgainOffline()
{
    MessageDialogSpec spec;
    spec.message = NoNetworkMessage();
    spec.explanation = NoNetworkAdvice();
    spec.actionCaption = QStringLiteral("Try Again");
    spec.showCancel = true;
    spec.cancelCaption = QStringLiteral("Later");
    return Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action;
}

// The form, or empty after telling the user why it could not be made.
QByteArray FormOrTell(UpdateEnum kind)
{
    try {
        return ContentUpdateForm(kind);
    } catch (const DatabaseError& error) {
        Tell(QStringLiteral("An error occurred while retrieving updates. ") + QString::number(error.ErrorNumber()) +
             QStringLiteral(" - ") + error.Message());
        return {};
    }
}

// The request window up, if any; the program's closing ends its wait.
QPointer<ModalURLConnectionWindow> gRequestWindow;

// A placeholder address is refused by the client too; here no window comes up for it.
std::optional<HTTPContent> NotConfigured(const QString& address)
{
    const QUrl url(address);
    if (!Reachability::IsPlaceholderHost(url.host()))
        return std::nullopt;
    HttpResult refused;
    refused.outcome = HttpResult::Outcome::Error;
    refused.errorCode = HttpResult::NotConfigured;
    refused.errorMessage = QStringLiteral("Checking for updates is not configured in this edition: its server, %1, is a "
                                          "placeholder address. Nothing was sent.").arg(url.host());
    return HTTPContent::From(refused);
}

} // namespace

UpdateAnswer MainDatabaseGetUpdates(UpdateEnum kind, bool showResult, bool holdNothingNew)
{
    const QByteArray form = FormOrTell(kind);
    if (form.isEmpty())
        return UpdateAnswer::ServerFailed;
    for (;;) {
        const QString address = Module_Global::App_().Get(AppClass::URL::SendUpdate);
        if (const std::optional<HTTPContent> refused = NotConfigured(address))
            return ActOnResult(*refused, showResult, holdNothingNew);
        ModalURLConnectionWindow window;
        gRequestWindow = &window;
        const HTTPContent result = window.RequestData(QStringLiteral("POST"), QString::fromLatin1(form), address,
                                                      QStringLiteral("Checking for updates..."));
        // The program may have closed its stores while the window waited.
        if (!MainDatabase)
            return UpdateAnswer::Cancelled;
        const bool offline = result.Status == HTTPContent::Statuses::ConnectionError && result.ErrorCode == HttpResult::NoNetwork;
        if (!showResult || !offline)
            return ActOnResult(result, showResult, holdNothingNew);
        if (!AskToTryAgainOffline())
            return UpdateAnswer::ServerFailed;
    }
}

void TellNoNewUpdates() { Tell(QStringLiteral("No new updates available")); }

UpdateAnswer MainDatabaseParseUpdateJSON(const QString& json, bool showResult, bool holdNothingNew)
{
    const qsizetype brace = json.indexOf(QLatin1Char('{'));
    QJsonParseError parseError{};
    QJsonDocument document;
    const auto parse = [&] { document = QJsonDocument::fromJson(QStringView(json).mid(brace).toUtf8(), &parseError); };
    if (brace >= 0 && json.size() - brace >= ReplyCharactersReadBesideTheWindow)
        RunBesideTheWindow(parse);
    else if (brace >= 0)
        parse();
    if (!MainDatabase)
        return UpdateAnswer::Cancelled;
    if (brace < 0 || parseError.error != QJsonParseError::NoError || !document.isObject()) {
        Tell(QStringLiteral("Update failed. There was an error with the data received from the server."));
        return UpdateAnswer::ServerFailed;
    }
    const QJsonObject reply = document.object();
    ReplyState state;
    // Each section stands alone: one the server sent wrongly is rolled back by its own guard and
    // told in a line, and the sections after it still apply. Only a fault of the bank itself
    // (a full disk, a damaged file) ends the reply.
    const auto section = [&](const std::function<void()>& apply) {
        // The program may have closed while a large package was written beside the window.
        if (!MainDatabase)
            return;
        try {
            apply();
        } catch (const KeyNotFoundError& error) {
            state.noticeLines << QStringLiteral("The update failed, there was a problem with the data from the server. KeyNotFoundException.");
            Module_ErrorHandling::LogDebugError(error.Message(), true, &error);
        } catch (const TypeMismatchError& error) {
            state.noticeLines << QStringLiteral("The update failed, there was a problem with the data from the server. TypeMismatchException.");
            Module_ErrorHandling::LogDebugError(error.Message(), true, &error);
        } catch (const DatabaseError& error) {
            const QString serverFault = ServerDataFault(error);
            if (serverFault.isEmpty())
                throw;
            state.noticeLines << serverFault;
            Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.MainDatabaseParseUpdateJSON: ") + error.Message(), true, &error);
        }
    };
    try {
        const QString updateType = reply.value(QStringLiteral("updatetype")).toString().toLower();
        section([&] { NewRecordPackages(reply, state); });
        section([&] {
            if (reply.contains(QStringLiteral("lasteditedrecordpackageid")))
                state.serverLastEditedPackage = AsInteger(reply.value(QStringLiteral("lasteditedrecordpackageid")), QStringLiteral("lasteditedrecordpackageid"));
            if (reply.contains(QStringLiteral("editedrecordpackagelimit")))
                state.editedPackageLimit = AsInteger(reply.value(QStringLiteral("editedrecordpackagelimit")), QStringLiteral("editedrecordpackagelimit"));
        });
        if (updateType == QLatin1String("editedrecords") || updateType == QLatin1String("globalupdate"))
            section([&] { EditedRecordPackages(reply, state); });
        if (updateType == QLatin1String("usersubmitted") || updateType == QLatin1String("globalupdate")) {
            section([&] {
                UserSubmittedRows(reply, QStringLiteral("ussaqanswers"), QStringLiteral("USModelAnswers"),
                                  QStringLiteral(" user submitted model answer"), state);
            });
            section([&] {
                UserSubmittedRows(reply, QStringLiteral("ussaqanswerlinks"), QStringLiteral("USModelAnswerLinks"),
                                  QStringLiteral(" user submitted model answer link"), state, QStringLiteral("URL"),
                                  QStringLiteral("User submitted model answer link"));
            });
            section([&] { ModelAnswerLinks(reply, state); });
            section([&] { MCQCorrections(reply, state); });
        }
    } catch (const DatabaseError& error) {
        if (!MainDatabase)
            return UpdateAnswer::Cancelled;
        AfterCommittedContent(state);
        if (IsDiskFull(error))
            Module_ErrorHandling::TellDiskFull(state.anythingCommitted ? QStringLiteral("part of the new content")
                                                                       : QStringLiteral("the new content"));
        else
            Tell(QStringLiteral("The update failed, there was a problem with the database. DatabaseException."));
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.MainDatabaseParseUpdateJSON: ") + error.Message(), true, &error);
        return UpdateAnswer::ServerFailed;
    }

    // Closed meanwhile: what was written is whole, and the next start realigns and reports.
    if (!MainDatabase)
        return UpdateAnswer::Cancelled;
    AfterCommittedContent(state);
    if (state.newRecordPackageCount > 0 && !state.releaseNotes.contains(QLatin1String("silent update"), Qt::CaseInsensitive)) {
        UpdateMessageWindow notice;
        notice.GetAction(QStringLiteral("New Content Added"), state.releaseDate, state.releaseNotes, QStringLiteral("OK"),
                         false, QString());
    }
    const bool nothingNew = state.noticeLines.isEmpty() && state.newRecordPackageCount == 0;
    if (!state.noticeLines.isEmpty())
        Tell(state.noticeLines.join(QLatin1Char('\n')));
    else if (showResult && nothingNew && !holdNothingNew)
        TellNoNewUpdates();

    if (state.editedPackageCount > 0 && state.lastEditedPackageApplied < state.serverLastEditedPackage) {
        const qint64 pending = state.serverLastEditedPackage - state.lastEditedPackageApplied;
        const QString explanation =
            (pending == 1 ? QStringLiteral("There is 1 more Study Note edit pending. ")
                          : QStringLiteral("There are ") + QString::number(pending) + QStringLiteral(" more Study Note edits pending. ")) +
            QStringLiteral("Each update is limited to ") + QString::number(state.editedPackageLimit) + QStringLiteral(" Study Note edits.");
        if (Module_Global::ShowCustomDialog(QStringLiteral("Check again"), QStringLiteral("Check for more updates?"), explanation,
                                            false, false, QString()))
            MainDatabaseGetUpdates(UpdateEnum::globalupdate, true);
    }
    return nothingNew ? UpdateAnswer::NothingNew : UpdateAnswer::Told;
}

void StopUpdatesAndDownloads()
{
    if (gRequestWindow)
        gRequestWindow->reject();
    // A package being written beside the window is let finish, so that its transaction ends
    // before the stores close.
    while (gWorkBesideTheWindow > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    delete Module_Global::mDownloadWindow.data();
}

void CheckForUpdates()
{
    const qint64 today = Module_Calendar::DateID(Module_Calendar::TodaysDate());
    if (Module_Preferences::LastUpdateCheckDateID() >= today)
        return;
    // Stored first, so a failed or cancelled check is not repeated the same day.
    Module_Preferences::SetLastUpdateCheckDateID(today);
    // Due while the user's own check waits in its window (the services started meanwhile): that
    // one asks the same, and the program check follows it.
    if (gRequestWindow)
        return;
    MainDatabaseGetUpdates(UpdateEnum::globalupdate, false);
    // The program check follows whatever the content check came to.
    if (PageNavigation::Window* window = PageNavigation::MainWindow(); window && MainDatabase)
        window->TideCheckForUpdate(false);
}

} // namespace Module_Database
