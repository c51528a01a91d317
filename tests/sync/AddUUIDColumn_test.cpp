// The UUID column that names study-plan and task rows across devices: the column and its values
// arrive together or not at all, and the start-up upgrade retries a table until it succeeds.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

#include <QRegularExpression>

namespace {

// Runs AddUUIDColumn on small in-memory tables and reads them back with SQL to see what it left
// behind. The flag passed to Add is the caller's claim that the column already exists, and the
// tests cover true and false claims alike. Failures are provoked with triggers that abort updates.
// UserDataUpgradeTest builds on the same helpers but hands its connection to Module_Database, so
// that the application's own schema check works on tables the test can inspect.
class AddUUIDColumnTest : public TarnwickTest {
protected:
    std::shared_ptr<Sqlite::Connection> db = Sqlite::Connection::OpenMemory();

    bool Add(const QString& table, const QString& key, bool hasColumn)
    {
        return Module_Synchronisation::AddUUIDColumn(*db, table, key, hasColumn);
    }
    bool HasUUID(const QString& table) { return Module_Database::HasColumn(*db, table, QStringLiteral("UUID")); }

    QStringList Column(const QString& sql)
    {
        QStringList values;
        const auto rows = db->Select(sql);
        for (const QVariantList& row : rows->Rows())
            values << (row.at(0).isNull() ? QStringLiteral("NULL") : row.at(0).toString());
        return values;
    }
};

// Upper-case hexadecimal without braces. The 4 opening the third group is the version, and the 8,
// 9, A or B opening the fourth is the variant, so a merely random string of the right shape would
// usually fail.
const QRegularExpression UUIDv4(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));

// Takes the list by value because removeDuplicates changes it. A failed ASSERT here leaves only
// this helper, and the calling test carries on.
void ExpectDistinctUUIDs(QStringList uuids, qsizetype count)
{
    ASSERT_EQ(uuids.size(), count);
    for (const QString& uuid : uuids)
        EXPECT_TRUE(UUIDv4.match(uuid).hasMatch()) << uuid.toStdString();
    // Any repeated value shortens the list: three rows sharing one UUID between two of them would
    // leave 2 instead of 3.
    uuids.removeDuplicates();
    EXPECT_EQ(uuids.size(), count);
}

TEST_F(AddUUIDColumnTest, AnEmptyTableGetsTheColumnLast)
{
    db->Execute(QStringLiteral("CREATE TABLE UserDataTasks (Task_ID INTEGER, TaskName TEXT, PRIMARY KEY(Task_ID))"));
    EXPECT_TRUE(Add(QStringLiteral("UserDataTasks"), QStringLiteral("Task_ID"), false));
    EXPECT_EQ(Column(QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('UserDataTasks')")),
              (QStringList{QStringLiteral("Task_ID INTEGER"), QStringLiteral("TaskName TEXT"), QStringLiteral("UUID TEXT")}));
    EXPECT_TRUE(Column(QStringLiteral("SELECT Task_ID FROM UserDataTasks")).isEmpty());
}

TEST_F(AddUUIDColumnTest, EveryRowGetsItsOwnUUIDAndASecondCallReplacesThemAll)
{
    // Keys are bound as stored, whatever their kind.
    struct Case { const char* create; const char* rows; };
    // 5000000001 does not fit in 32 bits; cut down to them it would be 705032705 and match no row,
    // leaving that row without a UUID. The second case uses text keys, one of which looks like a
    // number.
    const Case cases[] = {
        {"CREATE TABLE T (K INTEGER, Name TEXT, PRIMARY KEY(K))", "INSERT INTO T VALUES (3, 'a'), (7, 'b'), (5000000001, 'c')"},
        {"CREATE TABLE T (K TEXT, Name TEXT, PRIMARY KEY(K))", "INSERT INTO T VALUES ('x', 'a'), ('y', 'b'), ('12', 'c')"},
    };
    for (const Case& c : cases) {
        // Both cases create a table called T, so each needs an empty database.
        db = Sqlite::Connection::OpenMemory();
        db->Execute(QString::fromLatin1(c.create));
        db->Execute(QString::fromLatin1(c.rows));
        ASSERT_TRUE(Add(QStringLiteral("T"), QStringLiteral("K"), false)) << c.create;
        const QStringList first = Column(QStringLiteral("SELECT UUID FROM T ORDER BY Name"));
        ExpectDistinctUUIDs(first, 3);

        // The flag is true now because the first call added the column.
        ASSERT_TRUE(Add(QStringLiteral("T"), QStringLiteral("K"), true)) << c.create;
        const QStringList second = Column(QStringLiteral("SELECT UUID FROM T ORDER BY Name"));
        ExpectDistinctUUIDs(second, 3);
        for (const QString& uuid : second)
            EXPECT_FALSE(first.contains(uuid)) << c.create;
        // The other column must survive both calls unchanged.
        EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM T ORDER BY Name")),
                  (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }
}

TEST_F(AddUUIDColumnTest, WrongColumnFlagChangesNothing)
{
    db->Execute(QStringLiteral("CREATE TABLE Plain (K INTEGER, PRIMARY KEY(K)); INSERT INTO Plain VALUES (1), (2), (3);"
                               "CREATE TABLE Filled (K INTEGER, UUID TEXT, PRIMARY KEY(K));"
                               "INSERT INTO Filled VALUES (1, 'keep-1'), (2, 'keep-2')"));
    // Claims a column that the table lacks. The call must fail without adding it.
    EXPECT_FALSE(Add(QStringLiteral("Plain"), QStringLiteral("K"), true));
    EXPECT_FALSE(HasUUID(QStringLiteral("Plain")));

    // The opposite mistake: the column is there but is said to be missing. The values already in
    // it must survive, as other devices may know the rows by them.
    EXPECT_FALSE(Add(QStringLiteral("Filled"), QStringLiteral("K"), false));
    EXPECT_EQ(Column(QStringLiteral("SELECT UUID FROM Filled ORDER BY K")), (QStringList{QStringLiteral("keep-1"), QStringLiteral("keep-2")}));
    // AddUUIDColumn only returns false; the message to the user comes from the start-up upgrade.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

// The trigger refuses only the row with key 2, so other rows may already have been updated when
// the failure comes. The column's absence afterwards shows that the partial work was undone as a
// whole.
TEST_F(AddUUIDColumnTest, AFailedUpdateAddsNoColumnAndALaterCallSucceeds)
{
    db->Execute(QStringLiteral("CREATE TABLE UserDataEvent2 (Event2_ID INTEGER, Event2Name TEXT, PRIMARY KEY(Event2_ID));"
                               "INSERT INTO UserDataEvent2 VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                               "CREATE TRIGGER refuse BEFORE UPDATE ON UserDataEvent2 WHEN NEW.Event2_ID = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(Add(QStringLiteral("UserDataEvent2"), QStringLiteral("Event2_ID"), false));
    EXPECT_FALSE(HasUUID(QStringLiteral("UserDataEvent2")));
    EXPECT_EQ(Column(QStringLiteral("SELECT Event2Name FROM UserDataEvent2 ORDER BY 1")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    db->Execute(QStringLiteral("DROP TRIGGER refuse"));
    // Passing false again is right only because the failed call left no column behind.
    EXPECT_TRUE(Add(QStringLiteral("UserDataEvent2"), QStringLiteral("Event2_ID"), false));
    ExpectDistinctUUIDs(Column(QStringLiteral("SELECT UUID FROM UserDataEvent2")), 3);
}

TEST_F(AddUUIDColumnTest, NamesThatAreNotIdentifiersAreRefused)
{
    db->Execute(QStringLiteral("CREATE TABLE T (K INTEGER, PRIMARY KEY(K)); INSERT INTO T VALUES (1)"));
    // Pasted into an ALTER TABLE statement, this name would add a column called Extra and turn the
    // rest of the statement into a comment.
    EXPECT_FALSE(Add(QStringLiteral("T ADD COLUMN Extra TEXT; --"), QStringLiteral("K"), false));
    // In a WHERE clause this key would be true for every row, so one update would reach the whole
    // table.
    EXPECT_FALSE(Add(QStringLiteral("T"), QStringLiteral("K OR 1 = 1 OR K"), false));
    // K alone remains: neither Extra nor UUID was added.
    EXPECT_EQ(Column(QStringLiteral("SELECT name FROM pragma_table_info('T')")), QStringList{QStringLiteral("K")});
}

// The start-up upgrade of the three tables.
class UserDataUpgradeTest : public AddUUIDColumnTest {
protected:
    void SetUp() override
    {
        AddUUIDColumnTest::SetUp();
        db->Execute(QStringLiteral(
            "CREATE TABLE UserDataEvent2 (Event2_ID INTEGER, Event2Name TEXT, PRIMARY KEY(Event2_ID));"
            "INSERT INTO UserDataEvent2 VALUES (1, 'Holiday'), (2, 'Course');"
            "CREATE TABLE UserDataTasks (Task_ID INTEGER, TaskName TEXT, PRIMARY KEY(Task_ID));"
            "INSERT INTO UserDataTasks VALUES (1, 'Buy book');"
            "CREATE TABLE UserDataEvent1 (Event1_ID INTEGER, StudyTopic TEXT, PRIMARY KEY(Event1_ID));"
            "INSERT INTO UserDataEvent1 VALUES (1, 'Physiology'), (2, 'Pharmacology');"));
        // Set once the tables exist. The upgrade finds its database through this shared pointer,
        // so the test and the application work on the same connection.
        Module_Database::UserDataDatabase = db;
    }

    // Uses the one App object that the test program's main creates.
    void Upgrade() { App::Instance()->CheckUserDataSchema(); }
    // Sorts by the UUID itself and joins the values, so two results are equal exactly when the
    // table holds the same UUIDs.
    QString UUIDs(const char* table) { return Column(QStringLiteral("SELECT UUID FROM %1 ORDER BY 1").arg(QLatin1String(table))).join(','); }
};

TEST_F(UserDataUpgradeTest, AFailingTableIsReportedAndRetriedAtTheNextStart)
{
    // These triggers have no WHEN and refuse every update. UserDataTasks gets none, so it can
    // succeed between the two failures.
    db->Execute(QStringLiteral("CREATE TRIGGER refuse2 BEFORE UPDATE ON UserDataEvent2 BEGIN SELECT RAISE(ABORT, 'x'); END;"
                               "CREATE TRIGGER refuse1 BEFORE UPDATE ON UserDataEvent1 BEGIN SELECT RAISE(ABORT, 'x'); END"));
    Upgrade();
    // Comparing the whole list also fixes the order of the reports and shows that nothing was said
    // about UserDataTasks.
    EXPECT_EQ(dialogs->messageBoxes, (QStringList{QStringLiteral("failed to add UUID to UserDataEvent2"),
                                                  QStringLiteral("failed to add UUID to UserDataEvent1")}));
    EXPECT_FALSE(HasUUID(QStringLiteral("UserDataEvent2")));
    EXPECT_FALSE(HasUUID(QStringLiteral("UserDataEvent1")));
    ExpectDistinctUUIDs(Column(QStringLiteral("SELECT UUID FROM UserDataTasks")), 1);
    const QString tasks = UUIDs("UserDataTasks");

    db->Execute(QStringLiteral("DROP TRIGGER refuse2; DROP TRIGGER refuse1"));
    // The list keeps growing, so the messages of the first run would hide whether the second was
    // silent.
    dialogs->messageBoxes.clear();
    Upgrade();
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    ExpectDistinctUUIDs(Column(QStringLiteral("SELECT UUID FROM UserDataEvent2")), 2);
    ExpectDistinctUUIDs(Column(QStringLiteral("SELECT UUID FROM UserDataEvent1")), 2);
    // A table that already has the column is left alone.
    EXPECT_EQ(UUIDs("UserDataTasks"), tasks);

    // With all three tables complete, a further start must not hand out new UUIDs, or rows would
    // lose the names other devices know them by.
    const QString before = UUIDs("UserDataEvent2") + UUIDs("UserDataTasks") + UUIDs("UserDataEvent1");
    Upgrade();
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(UUIDs("UserDataEvent2") + UUIDs("UserDataTasks") + UUIDs("UserDataEvent1"), before);
}

} // namespace
