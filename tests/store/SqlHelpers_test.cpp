// The shared SQL routines: which failures prompt and which stay silent, how bound values reach
// the statement, the all-or-nothing array updates, and the schema questions.

#include "store/StoreTestSupport.h"

#include <sqlite3.h>

namespace {

using namespace StoreTest;

// Runs the Module_Database SQL helpers against freshly started stores, then reads the effect back
// with plain SQL on the same connection, where the user-data tables carry the ud prefix. The
// recorded dialogs tell the two kinds of failure apart: the select, execute and schema routines
// prompt once, while UpdateMainDatabasePrepared only returns false. A test that expects a prompt
// queues the answer before the failing call. Commit counts come from a hook on the main
// connection, so a test calls CountCommits after its own setup writes and before the routine it
// measures.
class SqlHelpersTest : public StoreTest::StartedStoreTest {
protected:
    void SetUp() override
    {
        StartedStoreTest::SetUp();
        // The base SetUp checks only messageBoxes. Starting with no dialogs either lets the tests
        // read a size of 1 as the prompt they caused themselves.
        ASSERT_TRUE(dialogs->messageDialogs.empty());
    }

    // Counts the transactions committed on the main connection from now on.
    void CountCommits()
    {
        commits = 0;
        // Returning 0 lets the commit go ahead; any other value would make SQLite turn it into a
        // rollback. A captureless lambda is needed for the C callback, so the counter travels
        // through the pointer argument.
        sqlite3_commit_hook(
            Main().Handle(), [](void* counter) { ++*static_cast<int*>(counter); return 0; }, &commits);
    }

    // 500 progress rows keyed 1..500, none ticked.
    void FillFiveHundredRows()
    {
        // The bank's own rows 11 to 15 go first, since their keys would clash with the generated
        // ones. Completed is left out of the insert and so starts as NULL, which is what Ticked
        // relies on.
        Main().Execute(QStringLiteral("DELETE FROM ud.UserDataLO; "
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                      "INSERT INTO ud.UserDataLO (LO_ID) SELECT i FROM n"));
    }

    // Tests for NULL rather than for 1, so a stray write of any other value is counted too.
    qint64 Ticked() { return Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO WHERE Completed IS NOT NULL")); }

    bool NoPrompt() const { return dialogs->messageDialogs.empty() && dialogs->messageBoxes.isEmpty(); }

    int commits = 0;
};

TEST_F(SqlHelpersTest, ASelectThatFailsPromptsOnceAndGivesNothing)
{
    // One answer for each of the two failing selects below. The join at the end needs none.
    dialogs->dialogAnswers.assign(2, DialogButton::Action);   // the two prompts
    EXPECT_EQ(Module_Database::SelectRecordset(QStringLiteral("SELECT * FROM NoSuchTable")), nullptr);
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs.front().message, QStringLiteral("An Error Occurred"));

    auto records = Module_Database::SelectRecordset(QStringLiteral("SELECT LO_ID FROM LearningObjectives"));
    ASSERT_NE(records, nullptr);
    // The recordset still holds rows from the previous query here. A failed select must reset it
    // to null, so that a caller who ignores the result cannot go on reading old rows.
    EXPECT_FALSE(Module_Database::MainDatabaseSelect(records, QStringLiteral("SELECT * FROM NoSuchTable")));
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(dialogs->messageDialogs.size(), 2u);

    // After two failures the same variable can be filled again. The join spans both stores and
    // matches the five objectives 11 to 15, and the dialog count stays at 2.
    ASSERT_TRUE(Module_Database::MainDatabaseSelect(
        records, QStringLiteral("SELECT l.LO_ID, u.Completed FROM LearningObjectives l JOIN ud.UserDataLO u ON u.LO_ID = l.LO_ID")));
    EXPECT_EQ(records->RecordCount(), 5);
    EXPECT_EQ(dialogs->messageDialogs.size(), 2u);
}

TEST_F(SqlHelpersTest, BoundValuesFillThePlaceholdersLeftToRightInTheirOwnKind)
{
    ASSERT_TRUE(Module_Database::MainDatabaseExecuteSQL(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12")));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO WHERE Completed = 1")), "12");

    // Joining the first three values as a/b/c shows the binding order. typeof looks at the other
    // three as bound, before any column can convert them: 7 is integer, 2.5 is real, and the
    // string "7" stays text.
    ASSERT_TRUE(Module_Database::MainDatabaseExecuteSQL(
        QStringLiteral("INSERT INTO ud.UserDataMyResources (ResourceName, Note) VALUES (? || '/' || ? || '/' || ?, "
                       "typeof(?) || ',' || typeof(?) || ',' || typeof(?))"),
        QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), qint64(7), 2.5, QStringLiteral("7")}));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT ResourceName, Note FROM ud.UserDataMyResources")), "a/b/c|integer,real,text");

    // The values may also be passed as separate arguments, here mixing text, a 64-bit integer, a
    // double and a plain int.
    ASSERT_TRUE(Module_Database::MainDatabaseExecuteSQL(
        QStringLiteral("INSERT INTO ud.UserDataMyTests (TestType, QuestionCount, Score, TimePerQuestion) VALUES (?, ?, ?, ?)"),
        QStringLiteral("MCQ"), qint64(20), 87.5, 90));
    // A default QVariant must arrive as NULL, while the 0 next to it must stay an integer and not
    // be taken for a missing value.
    ASSERT_TRUE(Module_Database::MainDatabaseExecuteSQL(
        QStringLiteral("INSERT INTO ud.UserDataTasks (TaskName, DueDate_ID, Completed, UUID) VALUES (?, ?, ?, ?)"),
        QVariantList{QStringLiteral("Read"), QVariant(), 0, QStringLiteral("U-1")}));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT TestType, QuestionCount, typeof(QuestionCount), Score, typeof(Score), "
                                          "TimePerQuestion FROM ud.UserDataMyTests")),
              "MCQ|20|integer|87.5|real|90");
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT TaskName, typeof(DueDate_ID), Completed, typeof(Completed), UUID "
                                          "FROM ud.UserDataTasks")),
              "Read|null|0|integer|U-1");
    EXPECT_TRUE(NoPrompt());
}

TEST_F(SqlHelpersTest, AStatementBreakingAConstraintPromptsOnceAndAddsNothing)
{
    dialogs->dialogAnswers = {DialogButton::Action};   // the prompt
    // Row 11 already exists, so the insert breaks the primary key. The value 7 occurs nowhere
    // else, so finding none of it afterwards shows that the old row was not overwritten either.
    EXPECT_FALSE(Module_Database::MainDatabaseExecuteSQL(QStringLiteral("INSERT INTO ud.UserDataLO (LO_ID, Completed) VALUES (?, ?)"),
                                                         qint64(11), qint64(7)));
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO WHERE Completed = 7")), 0);
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO")), 5);
}

TEST_F(SqlHelpersTest, ArrayUpdateWritesEveryPairInOneCommit)
{
    FillFiveHundredRows();
    std::vector<qint64> values;
    std::vector<qint64> keys;
    // Keys run downwards and each has its own value, 1500 for key 500 down to 1001 for key 1.
    // Pairing values with rows in table order instead of by key would therefore fail the check
    // below.
    for (qint64 key = 500; key >= 1; --key) {
        keys.push_back(key);
        values.push_back(1000 + key);
    }
    CountCommits();
    EXPECT_TRUE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"),
                                                            QStringLiteral("LO_ID"), values, keys));
    // Updates run one by one outside a transaction would each commit and give 500 here.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO WHERE Completed = LO_ID + 1000")), 500);
    EXPECT_TRUE(NoPrompt());
}

TEST_F(SqlHelpersTest, ArrayUpdateFailingPartWayChangesNoRowAndStaysSilent)
{
    FillFiveHundredRows();
    // The trigger is temporary because it sits on the main connection but watches a table of the
    // attached store. RAISE(ABORT) undoes only the statement that fired it, so the rows updated
    // earlier stay changed unless the routine rolls back its transaction.
    Main().Execute(QStringLiteral("CREATE TEMP TRIGGER refuse300 BEFORE UPDATE ON ud.UserDataLO WHEN NEW.LO_ID = 300 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Ascending order puts 299 successful updates before the refused key 300, which gives the
    // rollback something to undo.
    std::vector<qint64> keys;
    for (qint64 key = 1; key <= 500; ++key)
        keys.push_back(key);
    const std::vector<qint64> values(500, 1);
    EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"),
                                                             QStringLiteral("LO_ID"), values, keys));
    EXPECT_EQ(Ticked(), 0);
    EXPECT_TRUE(NoPrompt());
    // No transaction is left open for the next writer.
    EXPECT_NE(sqlite3_get_autocommit(Main().Handle()), 0);
    // The trigger is still in place but ignores key 12, so this write succeeds and leaves exactly
    // one ticked row.
    EXPECT_TRUE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"),
                                                            QStringLiteral("LO_ID"), qint64(1), qint64(12)));
    EXPECT_EQ(Ticked(), 1);
}

TEST_F(SqlHelpersTest, ArraysOfUnequalLengthOrEmptyRunNothing)
{
    struct Case { std::vector<qint64> values; std::vector<qint64> keys; };
    // Covers too many values, too few, and either or both sides empty. One value is not spread
    // over two keys, and two empty arrays also return false although there is nothing to update.
    const Case cases[] = {{{1, 1, 1}, {11, 12}}, {{1}, {11, 12}}, {{}, {11}}, {{1}, {}}, {{}, {}}};
    CountCommits();
    for (const Case& c : cases) {
        EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"),
                                                                 QStringLiteral("LO_ID"), c.values, c.keys))
            << c.values.size() << " values, " << c.keys.size() << " keys";
        // Repeats each length pair through the overload that takes text keys.
        const QStringList textKeys(static_cast<qsizetype>(c.keys.size()), QStringLiteral("no-such-uuid"));
        EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataEvent1"), QStringLiteral("SortIndex"),
                                                                 QStringLiteral("UUID"), c.values, textKeys));
    }
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(Ticked(), 0);
    EXPECT_TRUE(NoPrompt());
}

TEST_F(SqlHelpersTest, TextKeysMatchRowsByTheirText)
{
    // The UUIDs are not known to the test in advance, so they are read from the store.
    const auto uuidOf = [&](int id) {
        return Scalar(Main(), QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 WHERE Event1_ID = %1").arg(id)).toString();
    };
    CountCommits();
    // A key that names no row is not an error.
    EXPECT_TRUE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataEvent1"), QStringLiteral("SortIndex"),
                                                            QStringLiteral("UUID"), std::vector<qint64>{70, 80, 90},
                                                            QStringList{uuidOf(2), uuidOf(1), QStringLiteral("NO-SUCH-UUID")}));
    EXPECT_EQ(commits, 1);
    // Event 3 was not named and keeps its SortIndex of 3.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT Event1_ID, SortIndex, typeof(SortIndex) FROM ud.UserDataEvent1 ORDER BY 1")),
              "1|80|integer\n2|70|integer\n3|3|integer");

    Main().Execute(QStringLiteral("CREATE TEMP TRIGGER refuse3 BEFORE UPDATE ON ud.UserDataEvent1 WHEN NEW.Event1_ID = 3 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Events 1 and 2 take 5 and 6 before the third pair is refused. The 80 and 70 from the first
    // update must come back.
    EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataEvent1"), QStringLiteral("SortIndex"),
                                                             QStringLiteral("UUID"), std::vector<qint64>{5, 6, 7},
                                                             QStringList{uuidOf(1), uuidOf(2), uuidOf(3)}));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT SortIndex FROM ud.UserDataEvent1 ORDER BY Event1_ID")), "80\n70\n3");
    EXPECT_TRUE(NoPrompt());
}

TEST_F(SqlHelpersTest, SingleFormsUpdateOneRowAndFailSilently)
{
    EXPECT_TRUE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"),
                                                            QStringLiteral("LO_ID"), qint64(1), qint64(13)));
    // The value may be text as well as an integer, and is stored as text.
    EXPECT_TRUE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataMCQ"), QStringLiteral("SelectedAnswer"),
                                                            QStringLiteral("MCQ_ID"), QStringLiteral("C"), qint64(32)));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID, typeof(Completed) FROM ud.UserDataLO WHERE Completed = 1")), "13|integer");
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT MCQ_ID, SelectedAnswer, typeof(SelectedAnswer) FROM ud.UserDataMCQ "
                                          "WHERE SelectedAnswer IS NOT NULL")),
              "32|C|text");

    // These names are well formed but match nothing in the schema. Unlike MainDatabaseExecuteSQL,
    // this routine reports such a failure through its result alone.
    EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataLO"), QStringLiteral("NoSuchColumn"),
                                                             QStringLiteral("LO_ID"), qint64(1), qint64(11)));
    EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.NoSuchTable"), QStringLiteral("Note"),
                                                             QStringLiteral("Id"), QStringLiteral("x"), qint64(1)));
    EXPECT_TRUE(NoPrompt());
}

TEST_F(SqlHelpersTest, NamesThatAreNotIdentifiersAreRefusedBeforeAnythingRuns)
{
    struct Case { const char* table; const char* column; const char* key; };
    // Each of the first three rows spoils one name. Pasted into an UPDATE, the second would
    // comment out the WHERE clause and the third would make it true for every row.
    const Case cases[] = {
        {"ud.UserDataLO; DROP TABLE ud.UserDataSAQ", "Completed", "LO_ID"},
        {"ud.UserDataLO", "Completed = 1 --", "LO_ID"},
        {"ud.UserDataLO", "Completed", "LO_ID OR 1 = 1 OR LO_ID"},
        {"", "Completed", "LO_ID"},
    };
    CountCommits();
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        const QString key = QString::fromLatin1(c.key);
        // All three overloads are tried: arrays, a single integer and a single text value.
        EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(table, column, key, std::vector<qint64>{1, 1},
                                                                 std::vector<qint64>{11, 12}))
            << c.table << " / " << c.column << " / " << c.key;
        EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(table, column, key, qint64(1), qint64(11)));
        EXPECT_FALSE(Module_Database::UpdateMainDatabasePrepared(table, column, key, QStringLiteral("1"), qint64(11)));
    }
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(Ticked(), 0);
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataSAQ")), 3);
    EXPECT_TRUE(NoPrompt());
}

TEST_F(SqlHelpersTest, SQLifyDoublesEverySingleQuote)
{
    struct Case { const char* in; const char* out; };
    // Three quotes become six. Double quotes pass through, and no enclosing quotes are added, so
    // the caller writes those.
    const Case cases[] = {{"O'Brien", "O''Brien"}, {"'''", "''''''"}, {"plain", "plain"}, {"", ""}, {"\"quoted\"", "\"quoted\""}};
    for (const Case& c : cases)
        EXPECT_EQ(Module_Database::SQLify(QString::fromLatin1(c.in)).toStdString(), c.out) << c.in;

    Main().Execute(QStringLiteral("INSERT INTO Topics (Topic_ID, TopicName, Category_fID) VALUES (3, 'Children''s health', 1)"));
    const QString pattern = Module_Database::SQLify(QStringLiteral("children's"));
    // The lower-case pattern finds "Children's health" because LIKE ignores ASCII case by default.
    // Without the doubling, the apostrophe would end the literal early.
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM Topics WHERE TopicName LIKE '%") + pattern + QStringLiteral("%'")), 1);
}

TEST_F(SqlHelpersTest, HasColumnIgnoresCase)
{
    Main().Execute(QStringLiteral("CREATE TABLE Shouting (NOTE TEXT)"));
    EXPECT_TRUE(Module_Database::HasColumn(Main(), QStringLiteral("Shouting"), QStringLiteral("note")));
    EXPECT_TRUE(Module_Database::HasColumn(UserData(), QStringLiteral("UserDataLO"), QStringLiteral("COMPLETED")));
    // A table of the attached store can be asked about through the main connection by its prefixed
    // name.
    EXPECT_TRUE(Module_Database::HasColumn(Main(), QStringLiteral("ud.UserDataTasks"), QStringLiteral("uuid")));
    // The whole name must match; being the start of Completed is not enough. A missing table,
    // next, answers false rather than throwing.
    EXPECT_FALSE(Module_Database::HasColumn(UserData(), QStringLiteral("UserDataLO"), QStringLiteral("Complete")));
    EXPECT_FALSE(Module_Database::HasColumn(UserData(), QStringLiteral("NoSuchTable"), QStringLiteral("UUID")));
}

TEST_F(SqlHelpersTest, TableSchemaDictionaryCodesColumnsAndNamesTheKey)
{
    // A separate in-memory database gives full control over the declared types, and shows that the
    // routine works on the connection it is given.
    auto db = Sqlite::Connection::OpenMemory();
    db->Execute(QStringLiteral(
        "CREATE TABLE Mixed (Id INTEGER, Name TEXT, Score REAL, Picture BLOB, PRIMARY KEY(Id));"
        "CREATE TABLE Pair (A INTEGER, B INTEGER, Note TEXT, PRIMARY KEY(A, B));"
        "CREATE TABLE Loose (Name VARCHAR(10), Amount FLOAT, Total DOUBLE, Price NUMERIC, Flag BOOLEAN, Day DATE, Anything);"));
    struct Case { const char* table; QVariantMap datatypes; const char* key; };
    const auto codes = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
        QVariantMap map;
        for (const auto& [column, code] : entries)
            map[QString::fromLatin1(column)] = QString::fromLatin1(code);
        return map;
    };
    // The codes are i, s and d. The BLOB column is left out, as are BOOLEAN, DATE and a column
    // with no type, while NUMERIC counts as i. For the two-column key of Pair the last column, B,
    // is reported; a table without a key gives an empty name.
    const Case cases[] = {
        {"Mixed", codes({{"Id", "i"}, {"Name", "s"}, {"Score", "d"}}), "Id"},
        {"Pair", codes({{"A", "i"}, {"B", "i"}, {"Note", "s"}}), "B"},
        {"Loose", codes({{"Name", "s"}, {"Amount", "d"}, {"Total", "d"}, {"Price", "i"}}), ""},
    };
    for (const Case& c : cases) {
        const QVariantMap schema = Module_Database::TableSchemaDictionary(*db, QString::fromLatin1(c.table));
        // QVariantMap keeps its keys sorted, so the list can be compared in fixed alphabetical
        // order.
        EXPECT_EQ(schema.keys(), (QStringList{QStringLiteral("datatypes"), QStringLiteral("primarykey"), QStringLiteral("tablename")}))
            << c.table;
        EXPECT_EQ(schema.value(QStringLiteral("tablename")).toString(), QString::fromLatin1(c.table));
        // Comparing the whole map also catches a column that should have been left out.
        EXPECT_EQ(schema.value(QStringLiteral("datatypes")).toMap(), c.datatypes) << c.table;
        EXPECT_EQ(schema.value(QStringLiteral("primarykey")).toString().toStdString(), c.key) << c.table;
    }

    const QVariantMap userData = Module_Database::TableSchemaDictionary(Main(), QStringLiteral("ud.UserDataLO"));
    EXPECT_EQ(userData.value(QStringLiteral("primarykey")).toString(), QStringLiteral("LO_ID"));
    EXPECT_EQ(userData.value(QStringLiteral("datatypes")).toMap(), codes({{"LO_ID", "i"}, {"Completed", "i"}}));
    EXPECT_TRUE(NoPrompt());
}

TEST_F(SqlHelpersTest, TableSchemaDictionaryOfATableItCannotListPromptsAndHasNoKeys)
{
    for (const QString& table : {QStringLiteral("NoSuchTable"), QStringLiteral("Topics; DROP TABLE Topics")}) {
        // Cleared on every pass so that the count of 1 below holds for each name on its own.
        dialogs->messageDialogs.clear();
        dialogs->dialogAnswers = {DialogButton::Action};   // the prompt
        // Failure gives a map with no entries at all, not the three usual keys with blank values.
        EXPECT_TRUE(Module_Database::TableSchemaDictionary(Main(), table).isEmpty()) << table.toStdString();
        EXPECT_EQ(dialogs->messageDialogs.size(), 1u) << table.toStdString();
    }
    // Both topics are still there, so the DROP inside the second name was never run.
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM Topics")), 2);
}

} // namespace
