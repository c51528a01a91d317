// Opening the stores at start-up: when the working copy of the question bank is replaced, how
// the user data is created, encrypted, upgraded and attached, and what a start that cannot
// open a store leaves behind.

#include "store/StoreTestSupport.h"

#include "app/Module_Global.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QRegularExpression>

namespace {

using namespace StoreTest;

// The tests work at two levels. Some run a whole Start(), while others call Module_Database's
// functions directly on files laid out beforehand. PrepareProgramFolder() serves the second kind
// and IdsWithNulls() builds expected text for both.
class OpenStoresTest : public StoreTest::StoreTest {
protected:
    // The opening step's database part needs the edition settings and the data folder.
    void PrepareProgramFolder()
    {
        StartProgramState();
        // A failed ASSERT returns from this helper alone, so the calling test runs on with the
        // failure recorded.
        ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
    }

    // Builds the text Dump() is expected to give for freshly seeded rows: the id, then one NULL
    // per state column. Ids 11 and 12 with one null column give "11|NULL\n12|NULL". The ids are
    // taken in the order given, so the list must be ascending to match queries that end in ORDER
    // BY 1.
    static std::string IdsWithNulls(const std::vector<qint64>& ids, int nullColumns)
    {
        QStringList lines;
        for (qint64 id : ids)
            lines << QString::number(id) + QStringLiteral("|NULL").repeated(nullColumns);
        // Joining puts the line break between rows and none after the last, as in the literal
        // texts the other checks compare with.
        return lines.join(QLatin1Char('\n')).toStdString();
    }
};

// A key the program does not use. A file written with it is a well-formed encrypted database that
// still cannot be opened with Module_Database::EncryptKey(), a different case from plain garbage.
const QByteArray OtherKey("0123456789ABCDEF0123456789ABCDEF");

// Bytes that are no database, the same on every run so that a failure can be repeated. They begin
// 7, 138, 18 (2 * 131 + 7 = 269, less 251), so the file does not start with the text header of a
// plain SQLite file either.
QByteArray Garbage(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

// The complete set of tables in a user data store. Three tests compare it with TableNames() as a
// whole, so a table added to or dropped from the store must be changed here too, or they fail.
const QStringList UserDataTables = [] {
    QStringList names = {QStringLiteral("UserDataLO"), QStringLiteral("UserDataSAQ"), QStringLiteral("UserDataMCQ"),
                         QStringLiteral("UserDataConcept"), QStringLiteral("UserDataGlobal"), QStringLiteral("UserDataEvent1"),
                         QStringLiteral("UserDataEvent2"), QStringLiteral("UserDataTasks"), QStringLiteral("UserDataMyResources"),
                         QStringLiteral("UserDataMyTests"), QStringLiteral("UserDataTestRecords"),
                         QStringLiteral("UserDataTutorRecords"), QStringLiteral("UserDataTutorRecordTypes"),
                         QStringLiteral("UserDataTutorCollections"), QStringLiteral("UserDataTutorCollectionTypes"),
                         QStringLiteral("UserDataTutorCollectionRecords"), QStringLiteral("SyncReplayPosition"),
                         QStringLiteral("SyncPendingChanges"), QStringLiteral("SyncClock"), QStringLiteral("SyncSentChanges"),
                         QStringLiteral("SyncReplayedRows")};
    // The comparison is of ordered lists. Sorting here lets the names above stand in any order;
    // the Sync tables end up ahead of the UserData ones.
    names.sort();
    return names;
}();

// Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12: 32 digits and 4 hyphens make the
// length of 36 that other tests check by itself. A lower-case UUID would pass those but not this
// pattern.
const QRegularExpression UUIDPattern(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// Follows one first start table by table: which rows are taken from the bank, which are fixed
// lists of the store's own, and which tables begin empty.
TEST_F(OpenStoresTest, FirstStartSeedsTheUserDataFromTheBank)
{
    UseBank();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    // No store and no backups: a first start, nothing to ask.
    EXPECT_TRUE(dialogs->messageDialogs.empty());

    EXPECT_EQ(UserData().TableNames(), UserDataTables);
    // There is one row per bank item from the outset, with its state NULL and not 0. The pages can
    // then join the two stores without losing items the user has not touched.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID, Completed FROM ud.UserDataLO ORDER BY 1")), IdsWithNulls(LOIds, 1));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT SAQ_ID, Completed FROM ud.UserDataSAQ ORDER BY 1")), IdsWithNulls(SAQIds, 1));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT MCQ_ID, Completed, SelectedAnswer FROM ud.UserDataMCQ ORDER BY 1")),
              IdsWithNulls(MCQIds, 2));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT Concept_ID, Completed FROM ud.UserDataConcept ORDER BY 1")),
              IdsWithNulls(ConceptIds, 1));

    // The ids are part of the expectation, because records and collections refer to these types by
    // number.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT * FROM ud.UserDataTutorRecordTypes ORDER BY 1")),
              "1|Vivas\n2|SAQs\n3|MCQs\n4|Lesson Plans\n5|Presentations");
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT * FROM ud.UserDataTutorCollectionTypes ORDER BY 1")),
              "1|Unspecified\n2|Trial Vivas\n3|Mock Papers");
    // The insert names neither the id nor the type. The result "1|1" therefore shows that SQLite
    // numbers the row and that the type defaults to 1, which is Unspecified in the list above.
    Main().Execute(QStringLiteral("INSERT INTO ud.UserDataTutorCollections (TutorCollectionName) VALUES ('Mocks')"));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT TutorCollection_ID, TutorCollectionType_fID FROM ud.UserDataTutorCollections")),
              "1|1");

    // SELECT * also fixes the column order: exam date, plan start, 800 hours in total, 180 days of
    // study, and 1 for a plan that is set.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT * FROM ud.UserDataGlobal")), "2025-03-04|2024-09-01|800|180|1");
    // Without a key an unconditioned update still names the one row.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanSet = 0"));
    // The value was 1 before the update, so a count of 1 here shows both that the update took
    // effect and that the table holds a single such row.
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataGlobal WHERE StudyPlanSet = 0")), 1);

    // The columns the bank's Event1 and its user data copy have in common. UUID is left out, as it
    // is checked separately below.
    const QString event1Columns = QStringLiteral("Event1_ID, StudyTopic, Category, Duration, HoursRequired, SortIndex, Offset, StartDate_ID");
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT %1 FROM ud.UserDataEvent1 ORDER BY 1").arg(event1Columns)),
              Dump(Main(), QStringLiteral("SELECT %1 FROM Event1 ORDER BY 1").arg(event1Columns)));
    QStringList uuids;
    const auto uuidRows = Main().Select(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1"));
    for (const QVariantList& row : uuidRows->Rows())
        uuids << row.at(0).toString();
    // An ASSERT, because with an empty list the loop below would check nothing and still pass.
    ASSERT_EQ(uuids.size(), 3);
    for (const QString& uuid : uuids)
        EXPECT_TRUE(UUIDPattern.match(uuid).hasMatch()) << uuid.toStdString();
    // Removing duplicates leaves the count at 3 only if the three UUIDs differ; two equal ones
    // would bring it down to 2.
    uuids.removeDuplicates();
    EXPECT_EQ(uuids.size(), 3);
    // Unlike Event1, these two tables take no rows from the bank.
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataEvent2")), 0);
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataTasks")), 0);
}

// Compares each table's names, declared types, column order and key in one string, so that a
// reordered column is noticed as well as a renamed one.
TEST_F(OpenStoresTest, UserDataTablesHaveTheirColumnsAndKeys)
{
    UseBank();
    ASSERT_TRUE(Start());
    // The sixteen UserData tables are covered here; the Sync tables appear only in UserDataTables.
    struct Case { const char* table; const char* columns; };
    const Case cases[] = {
        {"UserDataLO", "LO_ID INTEGER PK, Completed INTEGER"},
        {"UserDataSAQ", "SAQ_ID INTEGER PK, Completed INTEGER"},
        {"UserDataMCQ", "MCQ_ID INTEGER PK, Completed INTEGER, SelectedAnswer TEXT"},
        {"UserDataConcept", "Concept_ID INTEGER PK, Completed INTEGER"},
        // Declared types follow the affinity of the bank's Globals columns.
        {"UserDataGlobal", "WrittenExamSQLDate TEXT, StudyPlanStartSQLDate TEXT, StudyPlanTotalHours INT, "
                           "StudyPlanDaysOfStudy INT, StudyPlanSet INT"},
        {"UserDataEvent1", "Event1_ID INTEGER PK, StudyTopic TEXT, Category TEXT, Duration INTEGER, HoursRequired INTEGER, "
                           "SortIndex INTEGER, Offset INTEGER, StartDate_ID INTEGER, UUID TEXT"},
        {"UserDataEvent2", "Event2_ID INTEGER PK, Duration INTEGER, StartDate_ID INTEGER, Event2Name TEXT, UUID TEXT"},
        {"UserDataTasks", "Task_ID INTEGER PK, TaskName TEXT, DueDate_ID INTEGER, Completed INTEGER, UUID TEXT"},
        {"UserDataMyResources", "Resource_ID INTEGER PK, Topic_fID INTEGER, ResourceName TEXT, Note TEXT"},
        {"UserDataMyTests", "Test_ID INTEGER PK, TestType TEXT, TestDateTime TEXT, QuestionCount INTEGER, Score NUMERIC, "
                            "TimePerQuestion INTEGER"},
        {"UserDataTestRecords", "TestRecord_ID INTEGER PK, Test_fID INTEGER, QuestionID INTEGER, SelectedAnswer TEXT"},
        {"UserDataTutorRecords", "TutorRecord_ID INTEGER PK, TutorRecordType_fID INTEGER, Topic_fID INTEGER, FileName TEXT, "
                                 "FilePath TEXT, Comment TEXT"},
        {"UserDataTutorRecordTypes", "TutorRecordType_ID INTEGER PK, TutorRecordTypeName TEXT"},
        {"UserDataTutorCollections", "TutorCollection_ID INTEGER PK, TutorCollectionName TEXT, TutorCollectionType_fID INTEGER"},
        {"UserDataTutorCollectionTypes", "TutorCollectionType_ID INTEGER PK, TutorCollectionTypeName TEXT"},
        {"UserDataTutorCollectionRecords", "TutorCollectionRecord_ID INTEGER PK, TutorCollection_fID INTEGER, TutorRecord_fID INTEGER"},
    };
    for (const Case& c : cases) {
        const QString sql = QStringLiteral("SELECT group_concat(name || ' ' || type || CASE WHEN pk > 0 THEN ' PK' ELSE '' END, ', ') "
                                           "FROM pragma_table_info('%1', 'ud')").arg(QLatin1String(c.table));
        EXPECT_EQ(Scalar(Main(), sql).toString().toStdString(), c.columns) << c.table;
    }
}

// A new store holds from the start what the opening adds to the stores of earlier versions
// (each row's UUID, the indexes), so that it is complete once kept and its first opening has
// nothing to write.
TEST_F(OpenStoresTest, ANewStoreIsMadeWithTheUpgradesOfEarlierStores)
{
    UseBank();
    ASSERT_TRUE(Start());
    // Both stores are closed before the builder is called. It writes under another name, so what
    // is examined below is the builder's own work and not that of an opening.
    Stop();
    const QString made = ProgramFile(QStringLiteral("Made.db"));
    ASSERT_TRUE(Module_Database::BuildUserDataStore(made));
    auto store = OpenEncrypted(made);
    // Without rows in Event1 the UUID comparison below would be 0 against 0 and prove nothing
    // about the filling.
    EXPECT_GT(Count(*store, QStringLiteral("SELECT count(*) FROM UserDataEvent1")), 0);
    for (const char* table : {"UserDataEvent1", "UserDataEvent2", "UserDataTasks"}) {
        // The count of rows with a well-formed UUID must equal the count of all rows. For a table
        // that is still empty this shows just that the UUID column exists, since the query would
        // otherwise fail.
        const QString rows = QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table));
        EXPECT_EQ(Count(*store, rows + QStringLiteral(" WHERE length(UUID) = 36 AND UUID LIKE '%-%-%-%-%'")),
                  Count(*store, rows))
            << table;
    }
    // The name filter keeps out the indexes SQLite makes for itself, whose names begin with
    // sqlite_autoindex.
    EXPECT_EQ(Dump(*store, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE 'idx%' ORDER BY 1")),
              "idx_SyncSentChanges_Timestamp\nidx_UserDataEvent1_UUID\nidx_UserDataEvent2_UUID\nidx_UserDataTasks_UUID\n"
              "idx_UserDataTestRecords_Test");
}

// Looks at both stores first through the running program's connection and then, once it has let go
// of them, as files on disk.
TEST_F(OpenStoresTest, FirstStartStampsAndAttachesTheWorkingCopyAndClosingClosesBoth)
{
    UseBank();
    const QString shipped = QDir(Paths::BundleResourcesFolder()).filePath(QStringLiteral("Database/encryptDUZORQB.db"));
    // Read before the start, so that the bytes can be compared once the program has stopped.
    const QByteArray shippedBytes = ReadFile(shipped);
    ASSERT_TRUE(Start());

    // The copy carries the running program's version, 2.19.0. CheckForNewerMainDatabase() goes by
    // this stamp at later starts.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT ProgramMajorVersion, ProgramMinorVersion, ProgramBugVersion FROM Globals")),
              "2|19|0");
    // A positive cache_size counts pages; a negative one would be a size in KiB.
    EXPECT_EQ(Scalar(Main(), QStringLiteral("PRAGMA cache_size")).toLongLong(), 20000);
    // The pages join the bank to the user data through the one connection.
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM MultipleChoiceQuestions q JOIN ud.UserDataMCQ u "
                                           "ON u.MCQ_ID = q.MCQ_ID")),
              4);
    // The store is the sole UserData file in the folder: nothing used in making it stays behind.
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
    EXPECT_EQ(Module_Database::MainDatabaseFile, WorkingCopyPath());
    EXPECT_EQ(Module_Database::UserDataFile, UserDataPath());

    Stop();
    EXPECT_FALSE(Module_Database::MainDatabaseIsOpen());
    EXPECT_FALSE(Module_Database::UserDataDatabaseIsOpen());
    // An encrypted file has no readable SQLite header, so opening it without the key gives the
    // not-a-database code. With the key the code is 0, SQLite's success.
    EXPECT_EQ(OpenCode(UserDataPath(), QByteArray()), Sqlite::NotADatabase);
    EXPECT_EQ(OpenCode(UserDataPath(), Module_Database::EncryptKey()), 0);
    EXPECT_EQ(OpenCode(WorkingCopyPath(), QByteArray()), Sqlite::NotADatabase);
    // The shipped file is copied, never opened in place.
    EXPECT_EQ(ReadFile(shipped), shippedBytes);
}

// The running version is 2.19.0 and the parts are compared in order: major, then minor, then bug.
// 1.20.5 is older despite its higher minor number, and 3.18.0 is newer despite its lower one.
// Comparing the parts independently would get both wrong.
TEST_F(OpenStoresTest, OnlyAnOlderStoredVersionReplacesTheWorkingCopy)
{
    UseBank();
    PrepareProgramFolder();
    struct Case { int major, minor, bug; bool replaced; };
    const Case cases[] = {
        {2, 18, 9, true},  {2, 19, 0, false}, {2, 20, 0, false}, {3, 0, 0, false},  {2, 19, 1, false},
        {1, 99, 99, true}, {1, 20, 5, true},  {2, 18, 99, true}, {3, 18, 0, false}, {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        WriteQuestionBank(WorkingCopyPath(), {c.major, c.minor, c.bug});
        const QByteArray before = ReadFile(WorkingCopyPath());
        EXPECT_EQ(Module_Database::CheckForNewerMainDatabase(), c.replaced) << c.major << '.' << c.minor << '.' << c.bug;
        // The check only decides. Replacing the file is left to the opening, so the bytes must be
        // the same afterwards.
        EXPECT_EQ(ReadFile(WorkingCopyPath()), before);
    }
    // A copy that does not exist is answered like an outdated one: true, to be made.
    ASSERT_TRUE(QFile::remove(WorkingCopyPath()));
    EXPECT_TRUE(Module_Database::CheckForNewerMainDatabase());
}

// Where a version can be written at all it is 9.0.0, far above the running 2.19.0. The version
// alone would keep these copies, so a replacement must come from their not being readable.
TEST_F(OpenStoresTest, AWorkingCopyThatCannotBeReadIsReplacedFromTheBundle)
{
    UseBank();
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"garbage", [](const QString& path) { WriteFile(path, Garbage(8192)); }},
        {"another key",
         [](const QString& path) {
             // The database is sound and its version row is in order; the key is the one thing
             // wrong with it.
             auto db = Sqlite::Connection::Open(path, OtherKey, true);
             db->Execute(QStringLiteral("CREATE TABLE Globals (ProgramMajorVersion INTEGER, ProgramMinorVersion INTEGER, "
                                        "ProgramBugVersion INTEGER); INSERT INTO Globals VALUES (9, 0, 0)"));
         }},
        {"no Globals",
         [](const QString& path) {
             WriteQuestionBank(path, {9, 0, 0});
             OpenEncrypted(path)->Execute(QStringLiteral("DROP TABLE Globals"));
         }},
        // A current version row does not save a copy with a page that no longer reads.
        {"damaged inner page",
         [](const QString& path) {
             WriteQuestionBank(path, {9, 0, 0});
             DamagePage(path, 4);
         }},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        // An emptied folder for each case, so that neither the user data nor a "-checked" stamp of
        // the case before has a say in this one.
        ASSERT_TRUE(QDir(ProgramFolder()).removeRecursively());
        PrepareProgramFolder();
        c.make(WorkingCopyPath());
        EXPECT_TRUE(Module_Database::CheckForNewerMainDatabase()) << c.name;

        // The same bad file now goes through a whole start, from fresh program state, to show that
        // the answer given above is also acted on.
        ResetProgramState();
        dialogs->messageBoxes.clear();
        ASSERT_TRUE(Start()) << c.name << ": " << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
        // 2|19 and not the 9|0 that was written into the bad copies: the bank in use is the one
        // from the bundle.
        EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT ProgramMajorVersion, ProgramMinorVersion FROM Globals")), "2|19") << c.name;
        EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM LearningObjectives")), 5) << c.name;
        Stop();
    }
}

// A copy found sound is not read through again while it stays as it was, and is again once it
// has changed: a page damaged after the check is found at the next start.
TEST_F(OpenStoresTest, ACopyFoundSoundIsCheckedAgainOnceItChanges)
{
    UseBank();
    PrepareProgramFolder();
    // Version 9.0.0 rules out a replacement on grounds of age, so the answers below depend on the
    // soundness of the pages.
    WriteQuestionBank(WorkingCopyPath(), {9, 0, 0});
    // Just written, it gets no stamp: it could change again within the same tick of the clock.
    EXPECT_FALSE(Module_Database::CheckForNewerMainDatabase());
    EXPECT_FALSE(QFileInfo::exists(WorkingCopyPath() + QStringLiteral("-checked")));
    {
        QFile copy(WorkingCopyPath());
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        // Sets the modification time back an hour, so that the copy counts as settled and may be
        // stamped. Qt changes a file's time only while the file is open, and the block closes it
        // again before the check.
        ASSERT_TRUE(copy.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // This call reads the copy through and leaves the stamp; the next one finds the stamp and must
    // come to the same answer.
    EXPECT_FALSE(Module_Database::CheckForNewerMainDatabase());
    EXPECT_TRUE(QFileInfo::exists(WorkingCopyPath() + QStringLiteral("-checked")));
    EXPECT_FALSE(Module_Database::CheckForNewerMainDatabase());

    // Writing the damage moves the modification time from an hour ago to the present, so the stamp
    // no longer fits the file and the pages are read again.
    DamagePage(WorkingCopyPath(), 4);
    EXPECT_TRUE(Module_Database::CheckForNewerMainDatabase());
    // Until it is made anew it stays under suspicion.
    EXPECT_FALSE(QFileInfo::exists(WorkingCopyPath() + QStringLiteral("-checked")));
    EXPECT_TRUE(Module_Database::CheckForNewerMainDatabase());
}

// A copy made at a start is checked beside the program once it has settled, so that the next
// start need not read it through; a copy damaged before that check is not taken for sound.
TEST_F(OpenStoresTest, ACopyMadeAtAStartIsCheckedBesideTheProgramAndStampedOnlyWhenSound)
{
    UseBank();
    // The same course twice, first with a sound copy and then with a damaged one; the flag also
    // serves as the expected value further down.
    for (const bool damaged : {false, true}) {
        ResetProgramState();
        ASSERT_TRUE(QDir(ProgramFolder()).removeRecursively());
        // The folder is gone, so this start has to make the copy.
        ASSERT_TRUE(Start());
        if (damaged)
            DamagePage(WorkingCopyPath(), 4);
        {
            QFile copy(WorkingCopyPath());
            ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
            // Must come after the damage, which would set the time to the present again. With both
            // copies an hour old, it is their pages and not their age that decide about the stamp.
            ASSERT_TRUE(copy.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // The stamp is looked for straight after this call, so it must not return before the check
        // is done.
        Module_Database::FinishNewCopyCheck();
        const QFileInfo copy(WorkingCopyPath());
        // The stamp is the size in bytes, a space, the modification time in milliseconds since the
        // epoch, and a line break. A copy of 8192 bytes changed one second after the epoch would
        // give "8192 1000\n". A change in either number makes the stamp void.
        const QByteArray stamp = QByteArray::number(copy.size()) + ' '
            + QByteArray::number(copy.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) + '\n';
        if (damaged)
            EXPECT_FALSE(QFileInfo::exists(WorkingCopyPath() + QStringLiteral("-checked")));
        else
            EXPECT_EQ(ReadFile(WorkingCopyPath() + QStringLiteral("-checked")), stamp);
        Stop();

        ResetProgramState();
        ASSERT_TRUE(Start()) << damaged;
        // All five objectives must be there in both passes, whether the copy was kept or replaced.
        EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM LearningObjectives")), 5) << damaged;
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
        // The damaged copy was made anew at the second start.
        EXPECT_EQ(QFileInfo(WorkingCopyPath()).fileTime(QFileDevice::FileModificationTime).secsTo(QDateTime::currentDateTimeUtc()) < 60,
                  damaged);
        Stop();
    }
}

TEST_F(OpenStoresTest, ASecondStartOfTheSameVersionKeepsTheCopyAndDoesNotRealign)
{
    UseBank();
    ASSERT_TRUE(Start());
    // The shipped bank has no category 99. The row is still found after the restart only if the
    // file itself was kept.
    Main().Execute(QStringLiteral("INSERT INTO Categories (Category_ID, CategoryName) VALUES (99, 'Marker')"));
    // A user-data row without a bank item: a realignment would delete it.
    Main().Execute(QStringLiteral("INSERT INTO ud.UserDataLO (LO_ID, Completed) VALUES (99, 1)"));
    // UUIDs are made anew whenever they are filled in, so a second filling would show as a
    // difference from this dump.
    const std::string uuids = Dump(Main(), QStringLiteral("SELECT Event1_ID, UUID FROM ud.UserDataEvent1 ORDER BY 1"));

    ASSERT_TRUE(Restart());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM Categories WHERE Category_ID = 99")), 1);
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO WHERE LO_ID = 99")), 1);
    // The upgrade found all three columns and wrote nothing.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT Event1_ID, UUID FROM ud.UserDataEvent1 ORDER BY 1")), uuids);
}

// A test's questions are read by the test's id when it is reviewed, answered or deleted: years
// of tests must not make each of those read every question ever asked.
TEST_F(OpenStoresTest, ATestsQuestionsAreFoundByItsIdInNewAndInEarlierStores)
{
    // Gives SQLite's plan for a statement as one line of text. EXPLAIN QUERY PLAN returns four
    // columns and the fourth, field 3 counting from 0, describes the step. The statement is
    // planned and not run, so the UPDATE and DELETE below change no data.
    const auto plan = [this](const char* sql) {
        std::string steps;
        const auto rows = Main().Select(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(sql));
        for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext())
            steps += rows->Field(3).toString().toStdString() + "; ";
        return steps;
    };
    const char* const reads[] = {
        "SELECT QuestionID FROM ud.UserDataTestRecords WHERE Test_fID = 7 ORDER BY TestRecord_ID",
        "UPDATE ud.UserDataTestRecords SET SelectedAnswer = 'A' WHERE Test_fID = 7 AND QuestionID = 3",
        "DELETE FROM ud.UserDataTestRecords WHERE Test_fID = 7",
    };
    UseBank();
    ASSERT_TRUE(Start());
    for (const char* read : reads) {
        const std::string how = plan(read);
        // "USING" appears in a step that goes through an index or the key; a plain reading of the
        // whole table is just "SCAN" and the table's name.
        EXPECT_NE(how.find("USING"), std::string::npos) << read << ": " << how;
        // A temporary B-tree would mean sorting the rows afterwards. The index makes that
        // needless: entries with the same Test_fID stand in rowid order, and TestRecord_ID, an
        // INTEGER PRIMARY KEY, is the rowid.
        EXPECT_EQ(how.find("TEMP B-TREE"), std::string::npos) << read << ": " << how;
    }

    // A store made before the index: the next start adds it and keeps every record.
    Main().Execute(QStringLiteral("DROP INDEX ud.idx_UserDataTestRecords_Test;"
                                  "INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID) VALUES (7, 3), (7, 1), (8, 3)"));
    // Confirms that without the index the table is read in full. Otherwise the check after the
    // restart could pass without the start having added anything.
    ASSERT_NE(plan(reads[0]).find("SCAN"), std::string::npos);
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    for (const char* read : reads)
        EXPECT_EQ(plan(read).find("SCAN"), std::string::npos) << read << ": " << plan(read);
    // Ids rise in the order of insertion, so the three records must come back as they were put in.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT Test_fID, QuestionID FROM ud.UserDataTestRecords ORDER BY TestRecord_ID")),
              "7|3\n7|1\n8|3");
}

// Only user data made from the copy in the same start holds the copy's rows already: user data
// that outlives its copy is realigned with the new one.
TEST_F(OpenStoresTest, ACopyMadeAnewOverEarlierUserDataRealignsIt)
{
    struct Case {
        const char* name;
        // Takes the open bank connection and the path of the copy, as one case changes the
        // contents and the other the file. It runs while the program still has the copy open: on
        // Unix a deleted file loses its name at once but stays usable until it is closed.
        std::function<void(Sqlite::Connection&, const QString&)> outdate;
    };
    const Case cases[] = {
        {"stamped by an older version",
         [](Sqlite::Connection& bank, const QString&) {
             // 2.18.9 lies just below the running 2.19.0, whatever its bug number.
             bank.Execute(QStringLiteral("UPDATE Globals SET ProgramMajorVersion = 2, ProgramMinorVersion = 18, ProgramBugVersion = 9"));
         }},
        {"gone", [](Sqlite::Connection&, const QString& copy) { ASSERT_TRUE(QFile::remove(copy)); }},
    };
    UseBank();
    for (const Case& c : cases) {
        ResetProgramState();
        ASSERT_TRUE(QDir(ProgramFolder()).removeRecursively());
        ASSERT_TRUE(Start()) << c.name;
        // Four traces for telling what happened: category 99 goes if the copy is new, objective 99
        // goes because the bank has no such item, objective 12 must keep its tick, and the deleted
        // 14 must return.
        Main().Execute(QStringLiteral("INSERT INTO Categories (Category_ID, CategoryName) VALUES (99, 'Marker')"));
        Main().Execute(QStringLiteral("INSERT INTO ud.UserDataLO (LO_ID, Completed) VALUES (99, 1)"));
        Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12"));
        Main().Execute(QStringLiteral("DELETE FROM ud.UserDataLO WHERE LO_ID = 14"));
        c.outdate(Main(), WorkingCopyPath());

        ASSERT_TRUE(Restart()) << c.name;
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << c.name << ": " << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM Categories WHERE Category_ID = 99")), 0) << c.name;
        // Row 99 is gone, 14 is back with NULL, and 12 still has its 1. Realigning adds and
        // removes rows without resetting the ones that match.
        EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID, Completed FROM ud.UserDataLO ORDER BY 1")),
                  "11|NULL\n12|1\n13|NULL\n14|NULL\n15|NULL")
            << c.name;
        EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT ProgramMajorVersion, ProgramMinorVersion, ProgramBugVersion FROM Globals")),
                  "2|19|0")
            << c.name;
        // The start-up realignment is silent.
        EXPECT_TRUE(desktop->openedFiles.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(TempRoot() + QStringLiteral("/Tarnwick Resync User Data Log.txt"))) << c.name;
        Stop();
    }
}

TEST_F(OpenStoresTest, ALegacyPlainUserDataFileIsEncryptedOnceWithAPlainCopyBeside)
{
    UseBank();
    ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
    WriteLegacyUserData(UserDataPath());
    // The name of the plain copy contains the time it was made. With the clock held still the name
    // is known beforehand.
    Clock::SetNow([] { return FixedNow(); });

    ASSERT_TRUE(Start());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    const QString plainName = QStringLiteral("UserData_") + FixedStamp() + QStringLiteral("_unencrypted.db");
    EXPECT_EQ(ProgramFiles(QStringLiteral("*_unencrypted.db")), QStringList{plainName});
    // The plain copy can be read without the key, so no one else may read it.
    EXPECT_EQ(Mode(ProgramFile(plainName)), 0600u);
    {
        // The copy holds the data as it was: the tick, and no UUID columns yet.
        auto plain = OpenPlain(ProgramFile(plainName));
        EXPECT_EQ(Count(*plain, QStringLiteral("SELECT Completed FROM UserDataLO WHERE LO_ID = 12")), 1);
        // The missing column shows the order of steps: the copy is taken before the upgrade
        // touches the store.
        EXPECT_FALSE(Module_Database::HasColumn(*plain, QStringLiteral("UserDataTasks"), QStringLiteral("UUID")));
    }
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = 12")), 1);
    // Files from earlier versions receive the column in all three tables, every row filled.
    for (const char* table : {"UserDataEvent2", "UserDataTasks", "UserDataEvent1"})
        EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.%1 WHERE length(UUID) = 36").arg(QLatin1String(table))),
                  Count(Main(), QStringLiteral("SELECT count(*) FROM ud.%1").arg(QLatin1String(table))))
            << table;
    // The earlier file's two events, not the bank's three: an existing store is upgraded and not
    // seeded again.
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1")), 2);

    Stop();
    // Looked at after Stop(), to see that the file on disk is the encrypted one and that the tick
    // came across into it.
    EXPECT_EQ(OpenCode(UserDataPath(), QByteArray()), Sqlite::NotADatabase);
    EXPECT_EQ(Count(*OpenEncrypted(UserDataPath()), QStringLiteral("SELECT Completed FROM UserDataLO WHERE LO_ID = 12")), 1);

    ResetProgramState();
    ASSERT_TRUE(Start());
    EXPECT_EQ(ProgramFiles(QStringLiteral("*_unencrypted.db")).size(), 1);
    // This pattern passes over the plain copy, whose name goes on with an underscore, and would
    // catch anything left from the encryption, such as a file with a further suffix.
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData.db*")), QStringList{QStringLiteral("UserData.db")});
}

TEST_F(OpenStoresTest, UserDataThatOpensNeitherWayIsLeftUntouched)
{
    UseBank();
    ASSERT_TRUE(Start());
    Stop();
    // Read after Stop(), when closing has brought the store's contents together in the one file.
    const QByteArray realStore = ReadFile(UserDataPath());
    struct Case { const char* name; std::function<void(const QString&)> make; };
    const Case cases[] = {
        {"another key",
         [](const QString& path) {
             // The first case finds the real store from the start above. Opening that with the
             // other key would fail instead of creating a new file.
             QFile::remove(path);
             auto db = Sqlite::Connection::Open(path, OtherKey, true);
             db->Execute(QStringLiteral("CREATE TABLE UserDataLO (LO_ID INTEGER, Completed INTEGER, PRIMARY KEY(LO_ID))"));
         }},
        {"garbage", [](const QString& path) { WriteFile(path, Garbage(8192)); }},
        {"truncated", [&](const QString& path) { WriteFile(path, realStore.left(1000)); }},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        PrepareProgramFolder();
        c.make(UserDataPath());
        const QByteArray before = ReadFile(UserDataPath());
        EXPECT_FALSE(Module_Database::OpenUserDataDatabase()) << c.name;
        EXPECT_EQ(ReadFile(UserDataPath()), before) << c.name;
        // No second file of any kind: neither a plain copy nor a new store may come from a file
        // that could not be read.
        EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")}) << c.name;
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << c.name;

        // The opening puts it to the user rather than failing with a bare message.
        ResetProgramState();
        // The answer to the dialog is laid in beforehand. Cancel ends the start, which is why
        // Start() returns false and the file must still be as it was.
        dialogs->dialogAnswers = {DialogButton::Cancel};
        EXPECT_FALSE(Start()) << c.name;
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << c.name;
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u) << c.name;
        EXPECT_EQ(dialogs->messageDialogs.front().message, QStringLiteral("Your study data is damaged and cannot be opened"));
        EXPECT_EQ(ReadFile(UserDataPath()), before) << c.name;
        // The next case again expects exactly one dialog, so this one must not be counted with it.
        dialogs->messageDialogs.clear();
    }
}

TEST_F(OpenStoresTest, ABankWithoutEvent1LeavesNoUserDataBehind)
{
    // Seeding the user data needs the bank's Event1. Without it the creation breaks off partway.
    UseBank(Bank{.withEvent1 = false});
    EXPECT_FALSE(Start());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Failed to open UserData.db\nApp.Opening")});
    // A half-made UserData.db left in place would be met by the next start as an existing store.
    EXPECT_TRUE(ProgramFiles(QStringLiteral("UserData*")).isEmpty()) << ProgramFiles(QStringLiteral("*")).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(Module_Database::UserDataDatabaseIsOpen());
}

TEST_F(OpenStoresTest, LeftoversOfAnInterruptedCreationOrRestoreAreIgnored)
{
    UseBank();
    // A half-built store, and the half-copied backup of a restore cut short.
    WriteFile(UserDataPath() + QStringLiteral(".new"), Garbage(3000));
    WriteFile(UserDataPath() + QStringLiteral(".restoring"), Garbage(5000));
    ASSERT_TRUE(Start());
    // The leftovers count neither as a store nor as a backup, so the user is asked nothing, as at
    // a first start.
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_EQ(UserData().TableNames(), UserDataTables);
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO")), 5);
    // Both leftovers match this pattern, so they must also have been cleared away and not merely
    // passed over.
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
}

TEST_F(OpenStoresTest, TheDataFolderAndTheStoresArePrivate)
{
    UseBank();
    ASSERT_TRUE(Start());
    // A committed change makes SQLite write its log, so that there is a "-wal" file whose mode can
    // be read below.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12"));
    EXPECT_EQ(Mode(ProgramFolder()), 0700u);
    EXPECT_EQ(Mode(UserDataPath()), 0600u);
    EXPECT_EQ(Mode(UserDataPath() + QStringLiteral("-wal")), 0600u);
    Stop();
    EXPECT_EQ(Mode(ProgramFile(QStringLiteral("Tarnwick.pref"))), 0600u);

    // What earlier versions left open to everyone is narrowed at the next start.
    ASSERT_TRUE(QFile::setPermissions(ProgramFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                           | QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(UserDataPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                          | QFileDevice::ReadOther));
    // Makes sure the file really was open to others, so that the 0600 found afterwards is the work
    // of the start.
    ASSERT_EQ(Mode(UserDataPath()), 0644u);
    ResetProgramState();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Mode(ProgramFolder()), 0700u);
    EXPECT_EQ(Mode(UserDataPath()), 0600u);
}

TEST_F(OpenStoresTest, UserDataDeletedWhileRunningIsCreatedAnewAndEmpty)
{
    UseBank();
    ASSERT_TRUE(Start());
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12"));
    // The program still has the store open. Its name is gone from the folder, though the open
    // connection can go on using the file.
    ASSERT_TRUE(QFile::remove(UserDataPath()));

    ASSERT_TRUE(Module_Database::OpenUserDataDatabase());
    EXPECT_TRUE(QFileInfo(UserDataPath()).size() > 0);
    EXPECT_EQ(UserData().TableNames(), UserDataTables);
    // Objective 12 is back to NULL: the new store is seeded from the bank and takes nothing over
    // from the deleted one.
    EXPECT_EQ(Dump(UserData(), QStringLiteral("SELECT LO_ID, Completed FROM UserDataLO ORDER BY 1")), IdsWithNulls(LOIds, 1));
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
}

TEST_F(OpenStoresTest, AttachWithoutAUserDataFileSaysSo)
{
    UseBank();
    PrepareProgramFolder();
    // Just the bank is opened, so no user data file has been made in the fresh folder.
    ASSERT_TRUE(Module_Database::OpenMainDatabase(true));
    // Two ways of having no file: a path with nothing at it, and no path at all. Both must give
    // the same message.
    for (const QString& file : {UserDataPath(), QString()}) {
        dialogs->messageBoxes.clear();
        Module_Database::UserDataFile = file;
        EXPECT_FALSE(Module_Database::AttachUserDataDatabase());
        EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("UserData.db missing from Application Data folder")});
    }
}

// A log of committed ticks that SQLite kept beside a store belongs to that store alone: a new
// store made under the same name must not take it for its own.
TEST_F(OpenStoresTest, ALogLeftBesideAGoneStoreIsNotReplayedIntoItsSuccessor)
{
    UseBank();
    ASSERT_TRUE(Start());
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12"));
    const QString log = UserDataPath() + QStringLiteral("-wal");
    // An empty log would leave nothing to replay, and the test would pass without testing
    // anything.
    ASSERT_GT(QFileInfo(log).size(), 0);
    // Must be read before Stop(): when the last connection closes, SQLite moves the log's contents
    // into the store and deletes the log.
    const QByteArray committed = ReadFile(log);
    Stop();

    // The store is gone (deleted by hand, say) but its log is still there.
    ASSERT_TRUE(QFile::remove(UserDataPath()));
    // Puts the old store's log where the new store's own would be. SQLite looks for a log by the
    // database's name and would otherwise try to recover from it.
    WriteFile(log, committed);
    ResetProgramState();
    ASSERT_TRUE(Start());
    // Pages of the old store mixed into the new one could show in either of two ways, as a damaged
    // structure or as the old tick on objective 12. This line and the next look for both.
    EXPECT_EQ(Scalar(Main(), QStringLiteral("PRAGMA ud.integrity_check")).toString(), "ok");
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO WHERE Completed = 1")), 0);
}

} // namespace
