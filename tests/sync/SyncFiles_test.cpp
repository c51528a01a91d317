// The change-log files: their names by role, the folder they live in, what a new one holds,
// and the rows the three logging forms append.

#include "sync/SyncTestSupport.h"

#include "platform/Errors.h"

namespace {

using namespace SyncTest;
using Module_Synchronisation::SyncDBFileName;
using Module_Synchronisation::SyncDevices;

// Adds two shortcuts to the shared fixture: one sets the naming preferences, the other reads a log
// back as text. The tests therefore compare whole rows as strings and never look at column types
// themselves.
class SyncFilesTest : public Fixture {
protected:
    static auto& Prefs() { return Module_Preferences::Store(); }
    // Writes all three preferences on each call, so no case inherits a name or role from the one
    // before it.
    static void Names(const char* thisName, const char* otherName, const char* role)
    {
        Prefs().Set(QStringLiteral("Sync_ThisDeviceName"), QString::fromUtf8(thisName));
        Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QString::fromUtf8(otherName));
        Prefs().Set(QStringLiteral("Sync_ThisDeviceRole"), QString::fromUtf8(role));
    }
    // Every row of a log: type names and values as SQLite stores them.
    static QStringList Rows(const QString& path)
    {
        // Reads through a connection of its own, so only rows already committed to the log file
        // show up.
        auto log = Sqlite::Connection::Open(path, QByteArray(), false, true);
        QStringList rows;
        // quote() keeps NULL and an empty text apart, and the typeof() prefix keeps integer 1
        // apart from text '1'. The timestamp differs from run to run, so only its length is taken.
        for (const QVariantList& row : RowsOf(*log, QStringLiteral(
                                               "SELECT ChangeLog_ID, StatementType, TableName, quote(ColumnName), typeof(ColumnValue) || ':' || "
                                               "quote(ColumnValue), quote(PKName), typeof(PKValue) || ':' || quote(PKValue), quote(SQLStatement), "
                                               "length(Timestamp) FROM ChangeLog ORDER BY ChangeLog_ID"))) {
            QStringList fields;
            for (const QVariant& field : row)
                fields << field.toString();
            // One row becomes one string, such as
            // 2|update|ud.UserDataLO|'Completed'|integer:1|'LO_ID'|integer:11|NULL|19.
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(SyncFilesTest, FileNamesFollowTheRoleAndUnusableNamesAreRefused)
{
    Use(a);
    // This computer is the primary here, so asking by role and asking by position must agree:
    // Office for PrimaryDevice and ThisDevice, Home for the other two.
    Names("Office", "Home", "PrimaryDevice");
    EXPECT_EQ(SyncDBFileName(SyncDevices::PrimaryDevice), QStringLiteral("Tarnwick_Changelog-Office.db"));
    EXPECT_EQ(SyncDBFileName(SyncDevices::ThisDevice), QStringLiteral("Tarnwick_Changelog-Office.db"));
    EXPECT_EQ(SyncDBFileName(SyncDevices::SecondaryDevice), QStringLiteral("Tarnwick_Changelog-Home.db"));
    EXPECT_EQ(SyncDBFileName(SyncDevices::OtherDevice), QStringLiteral("Tarnwick_Changelog-Home.db"));
    // The role is matched without regard to case. With this computer as the secondary,
    // PrimaryDevice now resolves to the other name, Home, while ThisDevice stays Office.
    Names("Office", "Home", "secondarydevice");
    EXPECT_EQ(SyncDBFileName(SyncDevices::PrimaryDevice), QStringLiteral("Tarnwick_Changelog-Home.db"));
    EXPECT_EQ(SyncDBFileName(SyncDevices::ThisDevice), QStringLiteral("Tarnwick_Changelog-Office.db"));
    // An unknown role leaves a lookup by role without an answer, so it returns an empty name.
    // OtherDevice needs no role and still resolves.
    Names("Office", "Home", "Tablet");
    EXPECT_TRUE(SyncDBFileName(SyncDevices::PrimaryDevice).isEmpty());
    EXPECT_EQ(SyncDBFileName(SyncDevices::OtherDevice), QStringLiteral("Tarnwick_Changelog-Home.db"));
    // A missing name gives an empty result and no exception, unlike the unusable names below.
    Names("", "Home", "PrimaryDevice");
    EXPECT_TRUE(SyncDBFileName(SyncDevices::ThisDevice).isEmpty());
    EXPECT_TRUE(Module_Synchronisation::ThisDeviceSyncDatabase().isEmpty());
    // Path separators, a leading dot, a control character and a leading space are each refused.
    // SyncDBFileName throws for them, while ThisDeviceSyncDatabase reports the same names as an
    // empty path, so its callers have to test for empty.
    for (const char* name : {"../x", "a/b", "a\\b", ".hidden", "tab\there", " lead"}) {
        Names(name, "Home", "PrimaryDevice");
        EXPECT_THROW(SyncDBFileName(SyncDevices::ThisDevice), UnsupportedFormatError) << name;
        EXPECT_TRUE(Module_Synchronisation::ThisDeviceSyncDatabase().isEmpty()) << name;
    }
    // A folder that is empty, relative or contains a control character counts as no folder at all.
    for (const char* folder : {"", "relative/folder", "/tmp/a\x01"}) {
        Prefs().Set(QStringLiteral("Sync_FolderPath"), QString::fromUtf8(folder));
        EXPECT_TRUE(Module_Synchronisation::SyncFolder().isEmpty()) << folder;
    }
}

TEST_F(SyncFilesTest, ANewSecondaryFileHoldsAnEmptyLogWithItsRuleAndReplacesAnOldOne)
{
    Use(b);
    // These bytes are not a database, so the table check below can pass only if the old file was
    // really replaced and not opened and extended.
    WriteFile(LogPath(b), QByteArray("an older file"));
    Module_Synchronisation::CreateSyncDBFile(SyncDevices::SecondaryDevice);
    auto file = Sqlite::Connection::Open(LogPath(b), QByteArray(), false, true);
    // The comparison is exact: an additional table in a new file fails the test just as a missing
    // one does.
    EXPECT_EQ(file->TableNames(), (QStringList{QStringLiteral("ChangeLog"), QStringLiteral("ChangeLogWriter")}));
    // No temporary file with this suffix may be left beside the finished log.
    EXPECT_FALSE(QFileInfo::exists(LogPath(b) + QStringLiteral(".partial")));
}

TEST_F(SyncFilesTest, TheThreeFormsAppendRowsWithTheirTypesAndNothingWhileOff)
{
    Use(a);
    Module_Synchronisation::CreateSyncDBFile(SyncDevices::PrimaryDevice);
    using Module_Synchronisation::LogSyncChange;
    using Module_Synchronisation::LogSyncChangeArray;
    const QString uuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD");
    // Logging while synchronisation is off is a success that writes nothing, so a true result
    // alone doesn't prove that a row exists.
    Prefs().Set(QStringLiteral("Sync_Activated"), false);
    EXPECT_TRUE(LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"), 1, QStringLiteral("LO_ID"), 11));
    EXPECT_TRUE(Rows(LogPath(a)).isEmpty());

    Prefs().Set(QStringLiteral("Sync_Activated"), true);
    // The form that takes a whole statement fills only SQLStatement; column, value and key stay
    // NULL, as row 1 of the expected list shows.
    EXPECT_TRUE(LogSyncChange(QStringLiteral("delete"), QStringLiteral("ud.UserDataTasks"),
                              QStringLiteral("DELETE FROM ud.UserDataTasks WHERE UUID = '") + uuid + QStringLiteral("'")));
    EXPECT_TRUE(LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"), 1, QStringLiteral("LO_ID"), 11));
    // QString("") is empty but not null, and the log must keep that difference: row 3 expects
    // text:'' and not null:NULL.
    EXPECT_TRUE(LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataTasks"), QStringLiteral("TaskName"), QString(""),
                              QStringLiteral("UUID"), uuid));
    // Values and keys are paired by position, one row for each pair, so {3, 4} becomes rows 4 and
    // 5 even though both name the same UUID.
    EXPECT_TRUE(LogSyncChangeArray(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("Duration"), {3, 4},
                                   QStringLiteral("UUID"), {uuid, uuid}));
    // Empty lists succeed and append nothing, which is why the expected list ends at row 5.
    EXPECT_TRUE(LogSyncChangeArray(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("Duration"), {},
                                   QStringLiteral("UUID"), {}));
    const QString quoted = QStringLiteral("'") + uuid + QStringLiteral("'");
    // SQLite's quote() doubles the quotes inside a text, so the statement's closing quote followed
    // by the outer one reads as three in row 1.
    EXPECT_EQ(Rows(LogPath(a)),
              (QStringList{QStringLiteral("1|delete|ud.UserDataTasks|NULL|null:NULL|NULL|null:NULL|'DELETE FROM ud.UserDataTasks WHERE UUID = ''")
                               + uuid + QStringLiteral("'''|19"),
                           QStringLiteral("2|update|ud.UserDataLO|'Completed'|integer:1|'LO_ID'|integer:11|NULL|19"),
                           QStringLiteral("3|update|ud.UserDataTasks|'TaskName'|text:''|'UUID'|text:") + quoted + QStringLiteral("|NULL|19"),
                           QStringLiteral("4|update|ud.UserDataEvent1|'Duration'|integer:3|'UUID'|text:") + quoted + QStringLiteral("|NULL|19"),
                           QStringLiteral("5|update|ud.UserDataEvent1|'Duration'|integer:4|'UUID'|text:") + quoted + QStringLiteral("|NULL|19")}));

    // A failure on the second row of an array appends none of its rows; both stay kept and
    // go in together, in order, once the log takes them.
    {
        auto log = Sqlite::Connection::Open(LogPath(a), QByteArray());
        // Only the value 8 is refused, so the row with 7 has been accepted by the time the failure
        // comes and has to be undone with it.
        log->Execute(QStringLiteral("CREATE TRIGGER Second BEFORE INSERT ON ChangeLog WHEN NEW.ColumnValue = 8 "
                                    "BEGIN SELECT RAISE(ABORT, 'full'); END"));
    }
    // The call still returns true because the changes are not lost: the log stays at 5 rows and
    // the two new ones wait in ud.SyncPendingChanges.
    EXPECT_TRUE(LogSyncChangeArray(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("Duration"), {7, 8},
                                   QStringLiteral("UUID"), {uuid, uuid}));
    EXPECT_EQ(Rows(LogPath(a)).size(), 5);
    EXPECT_EQ(Module_Database::MainDatabase->Select(QStringLiteral("SELECT count(*) FROM ud.SyncPendingChanges"))->Field(0).toInt(), 2);
    Sqlite::Connection::Open(LogPath(a), QByteArray())->Execute(QStringLiteral("DROP TRIGGER Second"));
    // With the trigger gone, the waiting rows move to the log and leave the pending table empty.
    // They get IDs 6 and 7, so the undone attempt used up no numbers.
    EXPECT_TRUE(Module_Synchronisation::AppendPendingChanges());
    const QStringList rows = Rows(LogPath(a));
    // Stops the test here if rows are missing, since the next lines index rows 5 and 6.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_TRUE(rows[5].startsWith(QStringLiteral("6|update|ud.UserDataEvent1|'Duration'|integer:7|"))) << rows[5].toStdString();
    EXPECT_TRUE(rows[6].startsWith(QStringLiteral("7|update|ud.UserDataEvent1|'Duration'|integer:8|"))) << rows[6].toStdString();
    EXPECT_EQ(Module_Database::MainDatabase->Select(QStringLiteral("SELECT count(*) FROM ud.SyncPendingChanges"))->Field(0).toInt(), 0);
}

TEST_F(SyncFilesTest, AStoreFromBeforeTheReplayPositionGetsItsTablesAtTheNextStart)
{
    Use(a);
    // Dropping both tables turns the current store into one that predates them.
    Main().Execute(QStringLiteral("DROP TABLE ud.SyncReplayPosition"));
    Main().Execute(QStringLiteral("DROP TABLE ud.SyncPendingChanges"));
    // Until then a change goes straight to the log.
    Module_Synchronisation::CreateSyncDBFile(SyncDevices::PrimaryDevice);
    Prefs().Set(QStringLiteral("Sync_Activated"), true);
    EXPECT_TRUE(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"), 1,
                                                      QStringLiteral("LO_ID"), 11));
    EXPECT_EQ(LogCount(LogPath(a)), 1);
    // Leaving and entering again stands for a restart; the missing tables must be back afterwards
    // without any other call.
    Leave();
    Use(a);
    EXPECT_TRUE(Main().HasTable(QStringLiteral("SyncReplayPosition"), QStringLiteral("ud")));
    EXPECT_TRUE(Main().HasTable(QStringLiteral("SyncPendingChanges"), QStringLiteral("ud")));
}

// Every replayed insert, delete and cell of a task, topic or event finds its row by UUID: a
// long log must not make each of them read every row (the replay grew with the square of the
// log). Stores made before the indexes get them at the next start.
TEST_F(SyncFilesTest, ReplayedRowsAreFoundByTheirUUIDInNewAndInEarlierStores)
{
    // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step. The steps are
    // joined so that one search covers the whole plan.
    const auto plan = [](const QString& sql) {
        QString steps;
        for (const QVariantList& row : RowsOf(Main(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {}))
            steps += row.at(3).toString() + QStringLiteral("; ");
        return steps;
    };
    const auto everyStatementUsesAnIndex = [&] {
        // Each table is paired with a column it really has, because the UPDATE below has to
        // compile before SQLite can plan it.
        for (const auto& [table, column] : {std::pair{"UserDataTasks", "Completed"}, {"UserDataEvent1", "Duration"}, {"UserDataEvent2", "Duration"}}) {
            const QString name = QLatin1String(table);
            for (const QString& sql :
                 {QStringLiteral("INSERT INTO ud.%1 (UUID) SELECT 'x' WHERE NOT EXISTS (SELECT 1 FROM ud.%1 WHERE UUID = 'x')").arg(name),
                  QStringLiteral("DELETE FROM ud.%1 WHERE UUID = 'x'").arg(name),
                  QStringLiteral("UPDATE ud.%1 SET %2 = 1 WHERE UUID = 'x'").arg(name, QLatin1String(column))}) {
                const QString how = plan(sql);
                // A plain table scan has no USING in its plan. The test is not for USING INDEX,
                // because a lookup answered from the index alone reads USING COVERING INDEX.
                EXPECT_TRUE(how.contains(QLatin1String("USING"))) << sql.toStdString() << ": " << how.toStdString();
            }
        }
        // Our own sent changes, read from the oldest replayed stamp on, as the replay reads them.
        const QString how = plan(QStringLiteral("SELECT * FROM ud.SyncSentChanges WHERE Timestamp >= 'x' ORDER BY +ChangeLog_ID"));
        // The unary plus in the query stops SQLite from serving the ORDER BY through ChangeLog_ID,
        // which leaves the Timestamp index free for the range condition.
        EXPECT_TRUE(how.contains(QLatin1String("USING INDEX"))) << how.toStdString();
    };
    Use(a);
    everyStatementUsesAnIndex();
    // Without these four indexes the store looks like an earlier one, and the same checks must
    // hold again after the restart.
    for (const char* index : {"idx_UserDataTasks_UUID", "idx_UserDataEvent1_UUID", "idx_UserDataEvent2_UUID", "idx_SyncSentChanges_Timestamp"})
        Main().Execute(QStringLiteral("DROP INDEX ud.") + QLatin1String(index));
    Leave();
    Use(a);
    everyStatementUsesAnIndex();
}

} // namespace
