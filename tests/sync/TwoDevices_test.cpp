// Two devices paired through one shared folder, each with its own home and clock: every
// writer's changes reach the other device, the two stores end equal row by row, conflicts go
// to the later change, and the faults a cloud folder brings lose nothing and apply nothing
// twice.

#include "sync/SyncTestSupport.h"

#include "bridge/Module_Web_Bridge.h"
#include "dashboard/Module_Dashboard.h"
#include "dashboard/Module_Tasks.h"
#include "navigation/Module_Navigation.h"
#include "controls/ReorderEditableListBox.h"
#include "planning/PlanningTestSupport.h"
#include "practice/Module_Test.h"
#include "practice/PaperDraws.h"
#include "practice/TestDraws.h"
#include "platform/Clock.h"
#include "settings/cc_Reset.h"
#include "studyplan/Module_StudyPlan.h"
#include "studyplan/ui/cc_StudyPlan.h"

#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSignalBlocker>
#include <functional>
#include <sqlite3.h>

namespace {

using namespace SyncTest;

// The tests follow one pattern: Use one device, change its data through the program's own writers,
// Use the other, Replay there, and compare the two Synchronised() results. The helpers read and
// write whichever device is in use, so a call gives another answer after a switch. Keys of
// objectives and questions are the same on both devices, while tasks, topics and events are
// matched by UUID.
class TwoDevicesTest : public Fixture {
protected:
    // Returns the key at position `offset` in key order, so offset 2 gives the third smallest. A
    // table with too few rows yields 0, not a failure, because Count turns a missing value into 0.
    // Tests take different offsets so that their changes touch different rows.
    static qint64 FirstId(const char* table, const char* key, int offset = 0)
    {
        return Count(QStringLiteral("SELECT %1 FROM ud.%2 ORDER BY %1 LIMIT 1 OFFSET %3")
                         .arg(QLatin1String(key), QLatin1String(table))
                         .arg(offset));
    }
    // Sends the message the web viewer sends for a checkbox, so the tick goes through the real
    // writer and its logging. The id carries the kind of row in front, as in "LO-12".
    static void Tick(const QString& id, bool on)
    {
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"%1","completed":"%2"})")
                                              .arg(id, on ? QStringLiteral("t") : QStringLiteral("f")));
    }
    // A missing row gives a null value, which toInt() reads as 0, the same as an unticked
    // objective.
    static QVariant LOTick(qint64 id) { return Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {id}); }
    // The changes this device keeps for its log.
    static qint64 Kept() { return Count(QStringLiteral("SELECT count(*) FROM ud.SyncPendingChanges")); }
    static QStringList LastSkipped() { return Module_Synchronisation::LastSkippedRows(); }

    // Every writer of a synchronised table, once each.
    void ChangeEverythingOnce()
    {
        // An ASSERT that fails in here ends only this helper; the calling test carries on with the
        // changes made so far.
        const qint64 lo = FirstId("UserDataLO", "LO_ID");
        Tick(QStringLiteral("LO-%1").arg(lo), true);
        // One message carries ids of two kinds, so a single user action has to reach two tables.
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox-group","ids":["SAQ-%1","Concept-%2"],"completed":"t"})")
                                              .arg(FirstId("UserDataSAQ", "SAQ_ID"))
                                              .arg(FirstId("UserDataConcept", "Concept_ID")));
        Module_Web::ParseHTMLViewerOutput(
            QStringLiteral(R"({"type":"radiobutton","selectedanswer":"C","mcqid":"%1"})").arg(FirstId("UserDataMCQ", "MCQ_ID")));
        Module_Dashboard::SetWrittenExamDate(QDateTime(QDate(2027, 2, 17), QTime(9, 0)));
        Module_StudyPlan::SetStudyPlanTotalHours(444);
        Module_StudyPlan::SetStudyPlanStartDate(QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
        Module_StudyPlan::SetStudyPlanDaysOfStudy(150);
        Module_StudyPlan::SetEvent1StartDates();
        const auto task = Module_Tasks::AddTask(45000);
        ASSERT_TRUE(task);
        // The apostrophes check that quoted text comes through the log unchanged.
        ASSERT_TRUE(Module_Tasks::UpdateTask(task->taskId, task->uuid, Module_Tasks::TaskColumn::TaskName, QStringLiteral("Read 'cardiac' notes")));
        // Added and deleted before the other device reads anything: its replay meets the insert
        // and then the delete of the same UUID, and must end without the row.
        const auto gone = Module_Tasks::AddTask(45001);
        ASSERT_TRUE(gone);
        ASSERT_TRUE(Module_Tasks::DeleteTask(gone->taskId, gone->uuid));
        const auto done = Module_Tasks::AddTask(45002);
        ASSERT_TRUE(done);
        ASSERT_TRUE(Module_Tasks::UpdateTask(done->taskId, done->uuid, Module_Tasks::TaskColumn::Completed, 1));
        // Removes `done` but leaves the first task, which was not completed, so one task remains
        // to compare on the other device.
        ASSERT_TRUE(Module_Tasks::DeleteTasks(Module_Tasks::TaskDelete::Completed));
        {
            // The page must be the selected layout while its handlers run. The pointer is cleared
            // before the block ends, because the page lives on the stack and the pointer would
            // outlast it.
            cc_StudyPlan page;
            Module_Navigation::mSelectedPrimaryLayout = &page;
            page.btn_AddEvent1_Pressed();
            // Two events are added because one is deleted below: row 0 stays as "Course" and row 1
            // goes, which leaves the single event counted at the end of the block.
            page.Event2AddPushButton_Pressed();
            page.Event2AddPushButton_Pressed();
            // The page's own edits: a topic renamed, stepped, moved and deleted; an event
            // renamed, dated and deleted.
            ReorderEditableListBox& topics = *page.StudyPlanListBox();
            PlanningTest::TypeIntoCell(topics, 0, 0, QStringLiteral("Heart and lungs"));
            topics.selectRow(1);
            page.StudyPlanSelectedEventDurationChange(7);
            topics.selectRow(3);
            ASSERT_TRUE(topics.DragReorderRows(0, -1));
            page.StudyPlanListBox_ButtonCellClicked(2, 3);
            EditableListBox& events = *page.Event2Listbox();
            PlanningTest::TypeIntoCell(events, 0, 0, QStringLiteral("Course"));
            PlanningTest::TypeIntoCell(events, 0, 1, QStringLiteral("6/5/2027"));
            page.Event2Listbox_ButtonCellClicked(1, 3);
            Module_Navigation::mSelectedPrimaryLayout = nullptr;
            // These counts read the store, not the list boxes, so they fail if an edit changed the
            // page without being written.
            EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1 WHERE StudyTopic = 'Heart and lungs'")), 1);
            EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent2 WHERE Event2Name = 'Course'")), 1);
            EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent2")), 1);
        }
        // A test drawn on screen ticks its short-answer questions.
        auto saqs = Main().Select(QStringLiteral("SELECT SAQ_ID FROM ShortAnswerQuestions ORDER BY SAQ_ID LIMIT 2 OFFSET 5"));
        Module_Test::TestEnum kind = Module_Test::TestEnum::SAQ;
        TestDraws::RecordTest(kind, *saqs, QDateTime(QDate(2026, 10, 1), QTime(10, 0)));
        // And a written paper its short-answer questions.
        QList<QVariantMap> paper;
        // OFFSET 9 picks the tenth and eleventh questions, while the test above took the sixth and
        // seventh. The two writers thus tick different rows, and neither hides a failure of the
        // other.
        for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT SAQ_ID FROM ShortAnswerQuestions ORDER BY SAQ_ID LIMIT 2 OFFSET 9")))
            paper << QVariantMap{{QStringLiteral("SAQ_ID"), row.at(0)}};
        PaperDraws::RecordPaper(Module_Test::TestEnum::SAQ, paper, QDateTime(QDate(2026, 10, 2), QTime(10, 0)));
    }

    // Every writer that logs what it wrote, each leaving the next something to change.
    struct Writer { const char* name; std::function<void()> write; };
    // A reset's question answered "Proceed".
    static void Proceed() { dynamic_cast<FakeDialogs&>(Platform::TheDialogs()).dialogAnswers.push_back(DialogButton::Action); }
    // The closures hold references to `page`, `reset` and the page's list boxes, so both objects
    // must outlive the returned vector. The caller makes the page the selected layout and puts two
    // events into the plan first: "deleted event" works on row 1, and when writers are stopped the
    // "new event" step leaves nothing behind to delete.
    static std::vector<Writer> EveryLoggingWriter(cc_StudyPlan& page, cc_Reset& reset)
    {
        // Changes the cell with the list's signals blocked, so no handler runs on the text change.
        // The writer then calls the CellAction handler itself, and the write happens once, inside
        // the call the test is watching.
        const auto edit = [](EditableListBox& list, int row, int column, const QString& text) {
            const QSignalBlocker quiet(&list);
            list.item(row, column)->setText(text);
        };
        ReorderEditableListBox& topics = *page.StudyPlanListBox();
        EditableListBox& events = *page.Event2Listbox();
        return {
            {"progress reset", [&reset] { Proceed(); reset.AccountSettingsResetProgressButton_PostClick(0); }},
            {"progress reset of all", [&reset] { Proceed(); reset.AccountSettingsResetProgressButton_PostClick(4); }},
            {"study-plan setting", [] { Module_StudyPlan::SetStudyPlanTotalHours(321); }},
            {"start days", [] {
                 // Lays the topics out from a date that no other step uses, so the stored start
                 // days really change and there is something to log.
                 const auto laidOut = Module_StudyPlan::ReadTopics();
                 Module_StudyPlan::StoreStartDates(laidOut, Module_StudyPlan::LaidOutStartDates(laidOut, QDate(2027, 1, 4)));
             }},
            {"new topic", [&page] { page.btn_AddEvent1_Pressed(); }},
            {"renamed topic", [&, edit] { edit(topics, 0, 0, QStringLiteral("Heart and lungs")); page.StudyPlanListBox_CellAction(0, 0); }},
            {"stepped topic", [&] { topics.selectRow(1); page.StudyPlanSelectedEventDurationChange(7); }},
            {"reordered topics", [&] { topics.selectRow(3); topics.DragReorderRows(0, -1); }},
            {"deleted topic", [&page] { page.StudyPlanListBox_ButtonCellClicked(2, 3); }},
            {"new event", [&page] { page.Event2AddPushButton_Pressed(); }},
            {"renamed event", [&, edit] { edit(events, 0, 0, QStringLiteral("Course")); page.Event2Listbox_CellAction(0, 0); }},
            {"deleted event", [&page] { page.Event2Listbox_ButtonCellClicked(1, 3); }},
            {"test", [] {
                 // The record set is opened inside the closure, so a later run of the writer
                 // starts from a fresh one and not from one already read to its end.
                 auto saqs = Main().Select(QStringLiteral("SELECT SAQ_ID FROM ShortAnswerQuestions ORDER BY SAQ_ID LIMIT 2 OFFSET 5"));
                 TestDraws::RecordTest(Module_Test::TestEnum::SAQ, *saqs, QDateTime(QDate(2026, 10, 1), QTime(10, 0)));
             }},
            {"paper", [] {
                 QList<QVariantMap> paper;
                 for (const QVariantList& row :
                      RowsOf(Main(), QStringLiteral("SELECT SAQ_ID FROM ShortAnswerQuestions ORDER BY SAQ_ID LIMIT 2 OFFSET 9")))
                     paper << QVariantMap{{QStringLiteral("SAQ_ID"), row.at(0)}};
                 PaperDraws::RecordPaper(Module_Test::TestEnum::SAQ, paper, QDateTime(QDate(2026, 10, 2), QTime(10, 0)));
             }},
            {"study-plan reset", [&page] { page.ResetStudyPlan(); }},
        };
    }
};

// One round goes from A to B and one back. Synchronised() compares the stores without the integer
// keys that each device hands out itself, while Everything() serves for the two tables of tests,
// which must not travel.
TEST_F(TwoDevicesTest, EveryWritersChangeReachesTheOtherDeviceAndTheStoresEndEqual)
{
    Pair();
    Use(a);
    const auto before = Synchronised();
    ChangeEverythingOnce();
    const auto onA = Synchronised();
    // Without this check, equal stores on both devices would also pass if no writer had changed
    // anything.
    EXPECT_NE(onA, before);
    // Everything() starts a data line with the table's name and a colon and a schema line with the
    // object's type, so the pattern picks rows and no table definitions.
    const QStringList unsynchronisedOnA = Everything().filter(QRegularExpression(QStringLiteral("^UserData(MyTests|TestRecords):")));

    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Synchronised(), onA);
    // Tests stay on the computer they were taken on.
    EXPECT_TRUE(Everything().filter(QRegularExpression(QStringLiteral("^UserData(MyTests|TestRecords):"))).isEmpty());
    // Shows that A did hold test rows, so their absence on B means they stayed behind and not that
    // none existed.
    EXPECT_FALSE(unsynchronisedOnA.isEmpty());
    // A replayed change is never logged again.
    EXPECT_EQ(LogCount(LogPath(b)), 0);

    // And back: B's changes, the study plan reset among them, reach A.
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        page.ResetStudyPlan();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    // Offset 1 is an objective A did not tick, so its arrival on A can come only from B's log.
    Tick(QStringLiteral("LO-%1").arg(FirstId("UserDataLO", "LO_ID", 1)), true);
    const auto onB = Synchronised();
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Synchronised(), onB);
    // Nothing new: nothing more happens.
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Synchronised(), onB);
}

// Each round makes both devices change the same topic and the same objective before either reads
// the other's log. B decides the conflict first, then A decides it from the other side, and the
// two decisions must agree.
TEST_F(TwoDevicesTest, TheLaterChangeWinsAsAnInstantWhateverTheClocksAndTiesGoToTheNameFirstInOrder)
{
    Pair();
    struct Case { qint64 aOffset; qint64 bOffset; const char* winner; };
    // B's clock runs an hour ahead or behind; the later instant wins either way. On equal
    // instants the computer whose name comes first, case ignored, wins on both: B ("Home"
    // before "Office").
    const Case cases[] = {{0, 3600, "b"}, {3600, 0, "a"}, {0, -3600, "a"}, {0, 0, "b"}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        // Each round starts a day after the one before. The offsets reach one hour at most, so the
        // stamps of a round are later than those of earlier rounds, and old changes cannot win in
        // a new one. In round 0 A stamps 10:00 and B 11:00, so B wins; round 1 swaps them a day
        // later.
        const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).addDays(round++);
        a.fixedClock = base;
        a.clockOffsetSeconds = c.aOffset;
        b.fixedClock = base;
        b.clockOffsetSeconds = c.bOffset;
        // Use() returns at once when the device is already in use, and it sets the clock only when
        // it starts a device. Quitting first makes the new offsets take effect.
        Leave();
        Use(a);
        const qint64 lo = FirstId("UserDataLO", "LO_ID", 2);
        // The topic is addressed by UUID because the two devices may number the same topic
        // differently.
        const QString topic = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 ORDER BY Event1_ID LIMIT 1")).toString();
        // Both devices rename the same topic, each without having seen the other's change.
        Main().Execute(QStringLiteral("UPDATE ud.UserDataEvent1 SET StudyTopic = 'from A' WHERE UUID = ?"), {topic});
        // Stands in for a writer: the store is updated directly and the same value is logged by
        // hand. The two texts must match, or A's store and its log would tell different stories.
        Module_Synchronisation::LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("StudyTopic"),
                                              QStringLiteral("from A"), QStringLiteral("UUID"), topic);
        Tick(QStringLiteral("LO-%1").arg(lo), true);
        Use(b);
        Main().Execute(QStringLiteral("UPDATE ud.UserDataEvent1 SET StudyTopic = 'from B' WHERE UUID = ?"), {topic});
        Module_Synchronisation::LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("StudyTopic"),
                                              QStringLiteral("from B"), QStringLiteral("UUID"), topic);
        Tick(QStringLiteral("LO-%1").arg(lo), false);
        // B now weighs A's logged rename and tick against its own, which were made without reading
        // A's log.
        ASSERT_TRUE(Replay());
        const auto onB = Synchronised();
        Use(a);
        ASSERT_TRUE(Replay());
        EXPECT_EQ(Synchronised(), onB);
        const QString name = Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic}).toString();
        const bool aWins = QLatin1String(c.winner) == QLatin1String("a");
        EXPECT_EQ(name, aWins ? QStringLiteral("from A") : QStringLiteral("from B"));
        // A ticked and B unticked, so 1 means A's change won. The tick must go the same way as the
        // topic's name, since both were stamped by the same pair of clocks.
        EXPECT_EQ(LOTick(lo).toInt(), aWins ? 1 : 0);
    }
}

// Follows a pairing renewed first by the primary and then by the secondary. Rows the other side
// has not read must survive the new file, and rows already read must not be applied again.
TEST_F(TwoDevicesTest, ActivatingAgainInAStandingPairingLosesNoRowTheOtherHasNotReadAndReadsNoneTwice)
{
    Pair();
    // B adds a task; A reads it, deletes it, ticks two objectives B has not read yet, and presses
    // Activate again.
    Use(b);
    const auto task = Module_Tasks::AddTask(45000);
    ASSERT_TRUE(task);
    Use(a);
    ASSERT_TRUE(Replay());
    // A gave the task its own Task_ID when it replayed the insert, so the id B got from AddTask
    // may not fit here. The UUID leads to the right one.
    const qint64 taskId = Count(QStringLiteral("SELECT Task_ID FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid});
    ASSERT_TRUE(Module_Tasks::DeleteTask(taskId, task->uuid));
    const qint64 first = FirstId("UserDataLO", "LO_ID"), second = FirstId("UserDataLO", "LO_ID", 1), third = FirstId("UserDataLO", "LO_ID", 2);
    Tick(QStringLiteral("LO-%1").arg(first), true);
    Tick(QStringLiteral("LO-%1").arg(second), true);
    cc_Synchronisation(nullptr).ActivateSync();
    EXPECT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    ASSERT_TRUE(Replay());
    // A does not read B's rows again: the task it deleted stays deleted.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid}), 0);

    // B reads A's ticks from the new file, ticks one of its own and takes the pairing up again:
    // its import keeps that tick, and A still reads it.
    Use(b);
    // Brings in the two ticks and the deletion that A made before it pressed Activate, so they
    // must have been carried into the file A started then.
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(first).toInt(), 1);
    EXPECT_EQ(LOTick(second).toInt(), 1);
    Tick(QStringLiteral("LO-%1").arg(third), true);
    // The secondary is asked before it imports, so the answer has to be queued before ActivateSync
    // is called. The primary's call above needs none.
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    EXPECT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(third).toInt(), 1);
    // B created this task, A deleted it, and B has since imported A's copy. The row must not come
    // back on any of these ways.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid}), 0);
    const auto onB = Synchronised();
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(third).toInt(), 1);
    EXPECT_EQ(Synchronised(), onB);
}

// Puts a competing write at the worst moment of the secondary's import, between its first commit
// and its next write. The import may succeed or fail as a whole, but B's unread tick must survive
// either way and still reach A.
TEST_F(TwoDevicesTest, APairingTakenUpAgainWhileTheStoreIsBusyKeepsOurRowsTheCopyLacksOrImportsNothing)
{
    Pair();
    const qint64 lo = FirstId("UserDataLO", "LO_ID", 3);
    // A reads B's first row and presses Activate again; B ticks, which the copy lacks, and
    // presses Activate again.
    Use(b);
    ASSERT_TRUE(Module_Tasks::AddTask(45000));
    Use(a);
    ASSERT_TRUE(Replay());
    cc_Synchronisation(nullptr).ActivateSync();
    Use(b);
    Tick(QStringLiteral("LO-%1").arg(lo), true);
    // Another connection takes the user data's write lock as the first commit of B's store
    // (on any connection to it) ends, and lets it go when the next write asks for it, refusing
    // that write.
    static struct Busy {
        std::shared_ptr<Sqlite::Connection> other;
        // Stays true after the first commit, so the lock is taken once and the retry below meets
        // no second obstacle.
        bool taken = false;
        int refused = 0;
    } busy;
    // A static keeps its values if the test runs again in the same process. This assignment opens
    // a new connection and sets `taken` and `refused` back to their defaults.
    busy = {Sqlite::Connection::Open(Module_Database::UserDataFile, Module_Database::EncryptKey())};
    // Taken as a COMMIT on a watched connection ends.
    const auto take = [](unsigned, void*, void* statement, void*) {
        // For this kind of trace SQLite passes the statement as the third argument when it has
        // finished. The text is trimmed and put in upper case, so the spelling of the COMMIT does
        // not matter.
        if (!busy.taken && QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).trimmed().toUpper().startsWith("COMMIT")) {
            busy.taken = true;
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write
            // and leave the gap open.
            busy.other->Execute(QStringLiteral("BEGIN IMMEDIATE"));
        }
        return 0;
    };
    // SQLite takes plain function pointers, and a lambda converts to one only if it captures
    // nothing. What the callbacks need is therefore static: the hook, the store's path and `busy`.
    static decltype(+take) hook = take;
    static QString store;
    // The canonical path makes two spellings of the same file compare equal when `watch` tests a
    // new connection.
    store = QFileInfo(Module_Database::UserDataFile).canonicalFilePath();
    // Connections opened from here on, the import's among them, are watched too.
    const auto watch = [](sqlite3* db, const char**, const sqlite3_api_routines*) {
        // Only connections whose main file is the user data store are traced. A COMMIT on a change
        // log or another database must not trigger the lock.
        if (QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, "main"))).canonicalFilePath() == store)
            sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, hook, nullptr);
        // Any other result would make SQLite fail the opening of the connection.
        return SQLITE_OK;
    };
    static decltype(+watch) watcher = watch;
    // Registration covers the whole process and acts on connections opened later. That is why the
    // two connections already open are traced by hand below, and why it is cancelled after the
    // import.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watcher));
    sqlite3_trace_v2(Module_Database::UserDataDatabase->Handle(), SQLITE_TRACE_PROFILE, take, nullptr);
    sqlite3_trace_v2(Main().Handle(), SQLITE_TRACE_PROFILE, take, nullptr);
    // Replaces the connection's busy timeout. When a write finds the store locked, the handler
    // ends the other transaction and returns 0, which tells SQLite not to retry. The write
    // therefore fails although the lock is free a moment later.
    sqlite3_busy_handler(
        Main().Handle(),
        [](void*, int) {
            ++busy.refused;
            busy.other->Execute(QStringLiteral("COMMIT"));
            return 0;
        },
        nullptr);
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watcher));
    // The traces are removed before the second attempt, and an event mask of 0 switches a trace
    // off. SetBusyTimeout then puts waiting back in place of the handler, since a connection has
    // one busy handler at a time.
    sqlite3_trace_v2(Module_Database::UserDataDatabase->Handle(), 0, nullptr, nullptr);
    sqlite3_trace_v2(Main().Handle(), 0, nullptr, nullptr);
    Main().SetBusyTimeout(5000);
    busy.other.reset();
    // Both outcomes are allowed. If the import reported an error, nothing now holds the lock and a
    // second attempt must go through; if it reported none, the checks below apply to the first
    // attempt.
    if (dialogs->messageBoxes.last() == QStringLiteral("Error occurred while importing data")) {
        dialogs->dialogAnswers.push_back(DialogButton::Action);
        cc_Synchronisation(nullptr).ActivateSync();
    }
    EXPECT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    const auto onB = Synchronised();
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    EXPECT_TRUE(Synchronised() == onB);
}

// Objectives 0 to 3 serve the first restored copy, 4 and 5 the second, and 6 the rewritten rows.
// As each is ticked in one part only, a missing tick shows which part lost it.
TEST_F(TwoDevicesTest, AnOlderCopyOfOurLogPutBackIsMadeWholeAndALogRewrittenUnderTheReplayIsReadAgainWhereItChanged)
{
    Pair();
    std::vector<qint64> los;
    for (int i = 0; i < 7; ++i)
        los.push_back(FirstId("UserDataLO", "LO_ID", i));
    const auto tick = [](qint64 lo) { Tick(QStringLiteral("LO-%1").arg(lo), true); };
    Use(a);
    tick(los[0]);
    const QByteArray older = ReadFile(LogPath(a));
    tick(los[1]);
    // B has read both rows; then the folder tool puts back A's copy from before the second.
    Use(b);
    ASSERT_TRUE(Replay());
    Use(a);
    // A's file is now back to the state with one tick, while B has already read two. If A simply
    // appended, the tick of los[2] could take the number of the lost row, which B has passed, and
    // B would miss it.
    WriteFile(LogPath(a), older);
    tick(los[2]);
    tick(los[3]);
    Use(b);
    ASSERT_TRUE(Replay());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LOTick(los[i]).toInt(), 1) << "after the copy put back, B lacks " << los[i];
    // Put back again before B reads anything more: the rows it has not read come all the same.
    Use(a);
    const QByteArray olderStill = ReadFile(LogPath(a));
    tick(los[4]);
    // The tick of los[4] is now in A's store but not in its log, and B has not seen it. The
    // restart that follows means A has to find the gap from what it stored and not from anything
    // held in memory.
    WriteFile(LogPath(a), olderStill);
    Leave();
    Use(a);
    tick(los[5]);
    Use(b);
    ASSERT_TRUE(Replay());
    for (int i = 4; i < 6; ++i)
        EXPECT_EQ(LOTick(los[i]).toInt(), 1) << "B lacks " << los[i];
    const auto onB = Synchronised();
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Synchronised(), onB);
    // Taken as the highest ChangeLog_ID, which holds while the log numbers its rows from 1 without
    // gaps. With 6 rows the block below deletes 5 and 6 and writes new ones under the same
    // numbers.
    const qint64 rows = LogCount(LogPath(a));
    Leave();

    // Another program rewrites A's last two rows under B: B reads them again from there.
    {
        auto log = Sqlite::Connection::Open(LogPath(a), QByteArray());
        log->Execute(QStringLiteral("DELETE FROM ChangeLog WHERE ChangeLog_ID > ?"), {rows - 2});
        // The numbers are reused, so a reader that compared only how far it had got would find
        // nothing new. Only the changed content tells B to go back.
        for (qint64 id = rows - 1; id <= rows; ++id)
            log->Execute(QStringLiteral("INSERT INTO ChangeLog (ChangeLog_ID, Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                        "PKValue) VALUES (?, '2030-01-01 10:00:00', 'update', 'ud.UserDataLO', 'Completed', 1, 'LO_ID', ?)"),
                         {id, los[6]});
    }
    Use(b);
    ASSERT_TRUE(Replay());
    // Nothing ticked this objective before, so the 1 can come only from the rewritten rows.
    EXPECT_EQ(LOTick(los[6]).toInt(), 1);
}

// A's tick at 10:01 is later than B's reset at 10:00, but A's log no longer shows it. A must still
// weigh the tick from what its own store remembers, even while the log cannot be repaired.
TEST_F(TwoDevicesTest, AnOlderCopyOfOurLogThatCannotBeMadeWholeYetStillWeighsEveryChangeWeMade)
{
    Pair();
    const qint64 lo = FirstId("UserDataLO", "LO_ID", 2);
    const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    // A ticks a minute after B resets all progress, neither having seen the other.
    a.fixedClock = base.addSecs(60);
    b.fixedClock = base;
    Leave();
    Use(a);
    const QByteArray older = ReadFile(LogPath(a));
    Tick(QStringLiteral("LO-%1").arg(lo), true);
    Use(b);
    // Queues the answer the reset will ask for; the reset takes it while the call on the next
    // lines runs.
    Proceed();
    cc_Reset().AccountSettingsResetProgressButton_PostClick(4);
    // B quits before the test replaces a log and adds a trigger to it, so no running device works
    // on the shared files meanwhile.
    Leave();
    // The folder tool puts back A's log from before the tick, and the log takes no rows for a
    // while (a full disk), so A cannot write the tick into it again yet.
    WriteFile(LogPath(a), older);
    Sqlite::Connection::Open(LogPath(a), QByteArray())
        ->Execute(QStringLiteral("CREATE TRIGGER Full BEFORE INSERT ON ChangeLog BEGIN SELECT RAISE(ABORT, 'full'); END"));
    Use(a);
    // Must succeed although A's own log refuses rows: reading the other device's changes does not
    // depend on writing our own.
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1) << "B's earlier reset undid A's later tick";
    // Once the log takes rows, both end with the tick.
    Sqlite::Connection::Open(LogPath(a), QByteArray())->Execute(QStringLiteral("DROP TRIGGER Full"));
    // The trigger has stopped only inserts, so dropping it is enough for the lost tick to be
    // written again and for B to receive it.
    EXPECT_TRUE(Module_Synchronisation::AppendPendingChanges());
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    const auto onB = Synchronised();
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(Synchronised() == onB);
}

// Writes rows into B's log that no writer would produce, then one ordinary tick after them. The
// replay must pass over the bad rows one by one and still reach the good one.
TEST_F(TwoDevicesTest, RogueRowsAreRefusedReportedOnceAndTheRestApplies)
{
    Pair();
    Use(a);
    const qint64 lo = FirstId("UserDataLO", "LO_ID");
    // Holds the schema as well as the rows, so a table dropped, added or altered by a refused
    // statement would show up in the comparison.
    const QStringList before = Everything();
    Leave();
    const QString log = LogPath(b);
    const QString now = QStringLiteral("2026-12-01 10:00:00");
    const QString uuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD");
    const QVariant none;
    // The fields follow AppendRow's order: updates fill the column, value and key fields, and the
    // other kinds carry their SQL in the last. Among them are statements of a foreign kind, two
    // statements in one, widened conditions, tables that are not synchronised, key columns, a
    // malformed UUID and a blob.
    const std::vector<QVariantList> rogues = {
        {now, "executeSQL", "ud.UserDataLO", none, none, none, none, "ATTACH DATABASE '/tmp/x.db' AS x"},
        {now, "executeSQL", "ud.UserDataLO", none, none, none, none, "PRAGMA ud.journal_mode = DELETE"},
        {now, "executeSQL", "ud.UserDataMyTests", none, none, none, none, "DROP TABLE ud.UserDataMyTests"},
        {now, "delete", "ud.UserDataTasks", none, none, none, none,
         "DELETE FROM ud.UserDataTasks WHERE UUID = '" + uuid + "'; DROP TABLE ud.UserDataLO"},
        {now, "delete", "ud.UserDataTasks", none, none, none, none, "DELETE FROM ud.UserDataTasks WHERE UUID = 'x' OR 1=1 --'"},
        {now, "insert", "ud.UserDataTasks", none, none, none, none, "INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (1, 'not-a-uuid')"},
        {now, "executeSQL", "ud.UserDataMyResources", none, none, none, none, "DELETE FROM ud.UserDataMyResources WHERE TRUE"},
        {now, "update", "ud.UserDataMyTests", "Score", 0, "Test_ID", 1, none},
        {now, "update", "ud.UserDataLO", "LO_ID", 7, "LO_ID", lo, none},
        {now, "update", "ud.UserDataLO", "Completed = 1, LO_ID", 7, "LO_ID", lo, none},
        {now, "update", "ud.UserDataTasks", "TaskName", "x", "UUID", "1 OR 1=1", none},
        {now, "update", "ud.UserDataEvent1", "UUID", "not-a-uuid", "Event1_ID", 1, none},
        {now, "update", "ud.UserDataLO", "Completed", QByteArray("blob"), "LO_ID", lo, none},
        // Refused, its stamp far ahead leaves the stamps of later changes alone.
        {QStringLiteral("2099-01-01 00:00:00"), "executeSQL", "ud.UserDataLO", none, none, none, none, "PRAGMA ud.user_version = 9"},
        // A statement of a writer's shape under the wrong table name.
        {now, "delete", "ud.UserDataLO", none, none, none, none, "DELETE FROM ud.UserDataTasks WHERE UUID = '" + uuid + "'"},
    };
    for (const QVariantList& row : rogues)
        AppendRow(log, row);
    // Comes last, so it applies only if none of the refused rows ended the replay.
    AppendRow(log, {now, "update", "ud.UserDataLO", "Completed", 1, "LO_ID", lo, none});

    Use(a);
    // Remembers how many message boxes were shown before, so the check below covers this replay
    // alone: one box for the fifteen refused rows together.
    const qsizetype shown = dialogs->messageBoxes.size();
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Module_Synchronisation::LastSkippedRows().size(), static_cast<qsizetype>(rogues.size()))
        << Module_Synchronisation::LastSkippedRows().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs->messageBoxes.size(), shown + 1);
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    // Only the tick, how far the replay got (with the fingerprints of the rows it read), and the
    // tick's stamp as the newest replayed.
    EXPECT_EQ(Value(QStringLiteral("SELECT NewestReplayedStamp FROM ud.SyncClock")).toString(), now);
    // Drops the data lines of the tables that this replay may write. Their schema lines start with
    // the object's type, so they stay in and are still compared.
    const auto unchanged = [](QStringList lines) {
        lines.removeIf([](const QString& line) {
            return line.startsWith(QLatin1String("SyncReplayPosition:")) || line.startsWith(QLatin1String("SyncReplayedRows:"))
                   || line.startsWith(QLatin1String("SyncClock:")) || line.startsWith(QLatin1String("UserDataLO:"));
        });
        return lines;
    };
    EXPECT_EQ(unchanged(Everything()), unchanged(before));
    // Reported once: the next display finds nothing new.
    ASSERT_TRUE(Replay());
    EXPECT_EQ(dialogs->messageBoxes.size(), shown + 1);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x.db")));
}

// The rows here have the right shape and name real columns and real rows, so the value is the only
// reason to refuse them.
TEST_F(TwoDevicesTest, ValuesOutsideTheirRangeAreRefusedAsValuesOfTheWrongKindAreAndTheRestApplies)
{
    Pair();
    Use(b);
    // B creates a task and an event, and A replays them, so that the rows below have something to
    // hit. Without them an update would change nothing even if its value were accepted.
    const auto task = Module_Tasks::AddTask(45000);
    ASSERT_TRUE(task);
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        page.Event2AddPushButton_Pressed();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    const QString event = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent2")).toString();
    const QString topic = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 ORDER BY Event1_ID LIMIT 1")).toString();
    Use(a);
    ASSERT_TRUE(Replay());
    const qint64 lo = FirstId("UserDataLO", "LO_ID");
    const qint64 mcq = FirstId("UserDataMCQ", "MCQ_ID");
    // A question of four options in A's bank.
    const qint64 fourOptions = FirstId("UserDataMCQ", "MCQ_ID", 1);
    // With option E emptied, "E" is no answer to this question, while "D" still is. Both are tried
    // below, so the check has to look at the question and not only at the letter.
    Main().Execute(QStringLiteral("UPDATE main.MultipleChoiceQuestions SET E_Option = '' WHERE MCQ_ID = ?"), {fourOptions});
    const auto before = Synchronised();
    Leave();
    const QString now = QStringLiteral("2026-12-01 10:00:00");
    const QVariant none;
    // The string has 1,048,576 characters. Its letter is a valid answer on its own, so only the
    // length is wrong.
    const QString megabyte(1 << 20, QLatin1Char('A'));
    const auto cell = [&](const char* table, const char* column, const QVariant& value, const char* key, const QVariant& keyValue) {
        return QVariantList{now, "update", QLatin1String(table), QLatin1String(column), value, QLatin1String(key), keyValue, none};
    };
    // Mixes values of the wrong kind, such as the text "1" for a tick, with values out of range,
    // such as 7 or -1. The date 2027-02-30 is well formed but does not exist, and the valid rows
    // below use 2027-02-28 as its neighbour. The insert at the end has a well-formed UUID, which
    // leaves its due date as the fault.
    const std::vector<QVariantList> hostile = {
        cell("ud.UserDataLO", "Completed", 7, "LO_ID", lo),
        cell("ud.UserDataLO", "Completed", 2.5, "LO_ID", lo),
        cell("ud.UserDataLO", "Completed", -1, "LO_ID", lo),
        cell("ud.UserDataLO", "Completed", QStringLiteral("1"), "LO_ID", lo),
        cell("ud.UserDataMCQ", "SelectedAnswer", QStringLiteral("Z"), "MCQ_ID", mcq),
        cell("ud.UserDataMCQ", "SelectedAnswer", QStringLiteral("AB"), "MCQ_ID", mcq),
        cell("ud.UserDataMCQ", "SelectedAnswer", megabyte, "MCQ_ID", mcq),
        cell("ud.UserDataMCQ", "SelectedAnswer", 3, "MCQ_ID", mcq),
        cell("ud.UserDataMCQ", "SelectedAnswer", QStringLiteral("E"), "MCQ_ID", fourOptions),
        cell("ud.UserDataGlobal", "WrittenExamSQLDate", QStringLiteral("2027-02-30"), "rowid", 1),
        cell("ud.UserDataGlobal", "WrittenExamSQLDate", QStringLiteral("0001-01-01"), "rowid", 1),
        cell("ud.UserDataGlobal", "WrittenExamSQLDate", QStringLiteral("tomorrow"), "rowid", 1),
        cell("ud.UserDataGlobal", "StudyPlanStartSQLDate", 20270301, "rowid", 1),
        cell("ud.UserDataGlobal", "StudyPlanTotalHours", -5, "rowid", 1),
        cell("ud.UserDataGlobal", "StudyPlanDaysOfStudy", Q_INT64_C(1000000000000), "rowid", 1),
        cell("ud.UserDataGlobal", "StudyPlanSet", 2, "rowid", 1),
        cell("ud.UserDataTasks", "DueDate_ID", -999999999, "UUID", task->uuid),
        cell("ud.UserDataTasks", "Completed", 7, "UUID", task->uuid),
        cell("ud.UserDataTasks", "TaskName", 12, "UUID", task->uuid),
        cell("ud.UserDataEvent2", "StartDate_ID", 1000000000, "UUID", event),
        cell("ud.UserDataEvent1", "Duration", -3, "UUID", topic),
        cell("ud.UserDataEvent1", "Offset", 999999, "UUID", topic),
        {now, "insert", "ud.UserDataTasks", none, none, none, none,
         QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (-999999999, '0A1B2C3D-0000-4000-8000-00000000ABCD')")},
    };
    for (const QVariantList& row : hostile)
        AppendRow(LogPath(b), row);
    // Values within their range still apply, next to them.
    const std::vector<QVariantList> fine = {
        cell("ud.UserDataLO", "Completed", 1, "LO_ID", lo),
        cell("ud.UserDataMCQ", "SelectedAnswer", QStringLiteral("D"), "MCQ_ID", fourOptions),
        cell("ud.UserDataGlobal", "WrittenExamSQLDate", QStringLiteral("2027-02-28"), "rowid", 1),
        cell("ud.UserDataGlobal", "StudyPlanStartSQLDate", QString(), "rowid", 1),
        cell("ud.UserDataTasks", "DueDate_ID", 45100, "UUID", task->uuid),
    };
    // Appended after the refused rows, so these also show that the replay went on to the end of
    // the log.
    for (const QVariantList& row : fine)
        AppendRow(LogPath(b), row);

    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LastSkipped().size(), static_cast<qsizetype>(hostile.size())) << LastSkipped().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {fourOptions}).toString(), QStringLiteral("D"));
    EXPECT_EQ(Value(QStringLiteral("SELECT WrittenExamSQLDate FROM ud.UserDataGlobal")).toString(), QStringLiteral("2027-02-28"));
    EXPECT_EQ(Value(QStringLiteral("SELECT DueDate_ID FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid}).toLongLong(), 45100);
    // Nothing else moved.
    auto after = Synchronised();
    // The valid rows wrote to these four tables, which were checked cell by cell above. They are
    // taken out of both sides, and the remaining tables must match as a whole.
    for (auto* tables : {&after}) {
        (*tables).erase(QStringLiteral("UserDataLO"));
        (*tables).erase(QStringLiteral("UserDataMCQ"));
        (*tables).erase(QStringLiteral("UserDataGlobal"));
        (*tables).erase(QStringLiteral("UserDataTasks"));
    }
    auto expected = before;
    for (const char* table : {"UserDataLO", "UserDataMCQ", "UserDataGlobal", "UserDataTasks"})
        expected.erase(QLatin1String(table));
    EXPECT_EQ(after, expected);
    // B's task is the single row, so the refused insert added none.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks")), 1);
}

// Tries several states in which a cloud service can leave a file. In each, the replay has to
// report failure and record no progress, because progress noted on a damaged file would make A
// skip B's rows once the file is whole.
TEST_F(TwoDevicesTest, UnreadableLogsApplyNothingUntilTheyAreWholeThenEverythingOnce)
{
    Pair();
    Use(b);
    const qint64 lo = FirstId("UserDataLO", "LO_ID");
    Tick(QStringLiteral("LO-%1").arg(lo), true);
    const auto task = Module_Tasks::AddTask(45000);
    ASSERT_TRUE(task);
    Leave();
    const QString log = LogPath(b);
    const QByteArray whole = ReadFile(log);
    ASSERT_GT(whole.size(), 0);

    struct Damage { const char* name; std::function<void()> apply; };
    // Each step writes or removes the complete file, so the damages do not build on each other.
    // SQLite opens a file of zero length as an empty database, so that case raises no error by
    // itself and has to be noticed in another way.
    const std::vector<Damage> damages = {
        {"zero length", [&] { WriteFile(log, QByteArray()); }},
        {"truncated", [&] { WriteFile(log, whole.left(whole.size() / 2)); }},
        {"not a database", [&] { WriteFile(log, QByteArray("this is no database").repeated(300)); }},
        {"missing", [&] { QFile::remove(log); }},
        // A half-written file whose journal the cloud delivered beside it.
        {"hot journal", [&] {
             // A journal beside a database can make SQLite treat it as an unfinished transaction
             // to roll back, so this case differs from the file that is merely cut short.
             WriteFile(log, whole.left(whole.size() / 2));
             QByteArray journal = whole.left(512);
             journal.replace(0, 8, QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8));
             WriteFile(log + QStringLiteral("-journal"), journal);
         }},
    };
    Use(a);
    const auto before = Synchronised();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        damage.apply();
        EXPECT_FALSE(Replay());
        EXPECT_EQ(Synchronised(), before);
        // A has read nothing of B's since pairing, so the table must still be empty and not merely
        // unchanged.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.SyncReplayPosition")), 0);
        // Removes the journal before the next state is set up; left there, it would lie beside the
        // whole file at the end and spoil that replay too. Where no journal exists the call does
        // nothing that matters.
        QFile::remove(log + QStringLiteral("-journal"));
    }
    WriteFile(log, whole);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid}), 1);
    // The second replay checks that the failed attempts and the good one together count B's rows
    // as read, so the task is not inserted twice.
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid}), 1);
}

TEST_F(TwoDevicesTest, AReplayCutShortKeepsNothingAndTheNextAppliesEachRowOnce)
{
    Pair();
    Use(b);
    std::vector<Module_Tasks::NewTask> tasks;
    // The due dates run from 45000 to 45019, and the trigger below fires on 45010. Ten tasks are
    // therefore in when the eleventh insert fails.
    for (int i = 0; i < 20; ++i)
        tasks.push_back(*Module_Tasks::AddTask(45000 + i));
    Use(a);
    const auto before = Synchronised();
    // The store fills up in the middle of the run.
    Main().Execute(QStringLiteral("CREATE TEMP TRIGGER Full AFTER INSERT ON ud.UserDataTasks WHEN NEW.DueDate_ID = 45010 "
                                  "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END"));
    // RAISE(ROLLBACK) ends the whole transaction and not just the one statement, so the ten tasks
    // inserted before it must vanish as well.
    EXPECT_FALSE(Replay());
    EXPECT_EQ(Synchronised(), before);
    // The position belongs to the same transaction as the rows. Had it been saved apart from them,
    // the next replay would skip tasks that were rolled back.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.SyncReplayPosition")), 0);
    Main().Execute(QStringLiteral("DROP TRIGGER temp.Full"));
    ASSERT_TRUE(Replay());
    for (const auto& task : tasks)
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE UUID = ?"), {task.uuid}), 1);
}

TEST_F(TwoDevicesTest, AfterACrashWithoutSavedPreferencesNoRowIsReplayedAgain)
{
    Pair();
    Use(b);
    const qint64 lo = FirstId("UserDataLO", "LO_ID");
    Tick(QStringLiteral("LO-%1").arg(lo), true);
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    // Closes the stores without saving preferences, so what A knows of its progress must come from
    // the user data store. A has quit once since pairing, when B was started, so the pairing
    // itself is already saved.
    Crash();
    Use(a);
    // Changed here without a log row: a second replay of B's tick would undo it.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 0 WHERE LO_ID = ?"), {lo});
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 0);
}

TEST_F(TwoDevicesTest, ALogStartedAnewIsReplayedFromItsFirstRow)
{
    Pair();
    Use(b);
    const qint64 first = FirstId("UserDataLO", "LO_ID");
    // Five ticks take A well past the first row of B's log, so a new log that starts at 1 lies
    // behind the position A has recorded.
    for (int i = 0; i < 5; ++i)
        Tick(QStringLiteral("LO-%1").arg(FirstId("UserDataLO", "LO_ID", i)), true);
    Use(a);
    ASSERT_TRUE(Replay());
    // B pairs again: its log starts at id 1, below where A got to.
    Use(b);
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    ASSERT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    Tick(QStringLiteral("LO-%1").arg(first), false);
    Use(a);
    ASSERT_TRUE(Replay());
    // A reader that went by the row number alone would take row 1 as already read and keep the
    // tick at 1.
    EXPECT_EQ(LOTick(first).toInt(), 0);
}

TEST_F(TwoDevicesTest, ALocalWriteThatFailsLogsAndKeepsNothing)
{
    Pair();
    Use(a);
    const qint64 before = LogCount(LogPath(a));
    // The task's own write fails: nothing goes into the log, nothing waits for it.
    Main().Execute(QStringLiteral("CREATE TEMP TRIGGER NoTasks BEFORE INSERT ON ud.UserDataTasks BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger aborts the insert, and AddTask must report that by returning nothing. A log row
    // without its task would create on the other device something that does not exist here.
    EXPECT_FALSE(Module_Tasks::AddTask(45000, QStringLiteral("quiet")));
    EXPECT_EQ(LogCount(LogPath(a)), before);
    EXPECT_EQ(Kept(), 0);
    Main().Execute(QStringLiteral("DROP TRIGGER temp.NoTasks"));
}

TEST_F(TwoDevicesTest, ChangesMadeWhileTheFolderOrOurLogIsUnavailableReachTheOtherDeviceOnceAndInOrder)
{
    Pair();
    // Quit once after pairing, so a crash below keeps sync on.
    Leave();
    Use(a);
    const qint64 lo1 = FirstId("UserDataLO", "LO_ID", 1);
    const qint64 lo2 = FirstId("UserDataLO", "LO_ID", 2);
    const qint64 lo3 = FirstId("UserDataLO", "LO_ID", 3);
    // The counts below are relative to this. It also serves as the highest ChangeLog_ID so far in
    // the query at the end, which holds while the numbers run on without gaps.
    const qint64 before = LogCount(LogPath(a));

    // The folder is gone (the cloud service moved it away): every change stands here and waits.
    ASSERT_TRUE(QDir().rename(sharedFolder, sharedFolder + QStringLiteral("-away")));
    Tick(QStringLiteral("LO-%1").arg(lo1), true);
    Tick(QStringLiteral("LO-%1").arg(lo1), false);
    Tick(QStringLiteral("LO-%1").arg(lo2), true);
    const auto task = Module_Tasks::AddTask(45010);
    ASSERT_TRUE(task);
    ASSERT_TRUE(Module_Tasks::UpdateTask(task->taskId, task->uuid, Module_Tasks::TaskColumn::TaskName, QStringLiteral("offline")));
    Module_Dashboard::SetWrittenExamDate(QDateTime(QDate(2027, 3, 3), QTime(9, 0)));
    EXPECT_FALSE(Replay());
    EXPECT_EQ(LOTick(lo2).toInt(), 1);
    // Three ticks, the new task, its name and the exam date make six. Ticking and unticking the
    // same objective keeps two changes, because the log must show both in order.
    EXPECT_EQ(Kept(), 6);
    // Back again: the next page display appends them.
    ASSERT_TRUE(QDir().rename(sharedFolder + QStringLiteral("-away"), sharedFolder));
    EXPECT_TRUE(Replay());
    EXPECT_EQ(LogCount(LogPath(a)), before + 6);
    EXPECT_EQ(Kept(), 0);

    // Our log cannot be written (a folder stands where its journal would go, which even an
    // administrator cannot write through): kept until the next opening.
    ASSERT_TRUE(QDir().mkpath(LogPath(a) + QStringLiteral("-journal")));
    // With the tick and the deletion after it, two changes wait in the store.
    Tick(QStringLiteral("LO-%1").arg(lo3), true);
    ASSERT_TRUE(Module_Tasks::DeleteTask(task->taskId, task->uuid));
    EXPECT_EQ(Kept(), 2);
    // The kept changes must survive without an orderly quit, since they are in the store and not
    // in the preferences. The folder in the journal's place is removed before the restart, so the
    // opening itself can send them.
    Crash();
    ASSERT_TRUE(QDir(LogPath(a) + QStringLiteral("-journal")).removeRecursively());
    Use(a);
    EXPECT_EQ(Kept(), 0);
    EXPECT_EQ(LogCount(LogPath(a)), before + 8);

    // Unwritable once more: the next change takes the kept one along, in order.
    {
        // The connection closes at the end of the block, so it is gone before the tick below tries
        // to write to the same log.
        auto log = Sqlite::Connection::Open(LogPath(a), QByteArray());
        log->Execute(QStringLiteral("CREATE TRIGGER Full BEFORE INSERT ON ChangeLog BEGIN SELECT RAISE(ABORT, 'full'); END"));
    }
    Tick(QStringLiteral("LO-%1").arg(lo3), false);
    EXPECT_EQ(Kept(), 1);
    Sqlite::Connection::Open(LogPath(a), QByteArray())->Execute(QStringLiteral("DROP TRIGGER Full"));
    Tick(QStringLiteral("LO-%1").arg(lo2), false);
    EXPECT_EQ(Kept(), 0);
    // The two rows added here are the untick of lo3 that was kept and the untick of lo2 that took
    // it along: 6 + 2 + 2 = 10.
    EXPECT_EQ(LogCount(LogPath(a)), before + 10);
    const auto onA = Synchronised();

    // The other device gets each change once and in order, and ends equal.
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(LastSkipped().isEmpty()) << LastSkipped().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Synchronised(), onA);
    EXPECT_EQ(LOTick(lo1).toInt(), 0);
    EXPECT_EQ(LOTick(lo2).toInt(), 0);
    EXPECT_EQ(LOTick(lo3).toInt(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid}), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT WrittenExamSQLDate FROM ud.UserDataGlobal")).toString().left(10), QStringLiteral("2027-03-03"));
    const auto rows = RowsOf(*Sqlite::Connection::Open(LogPath(a), QByteArray(), false, true),
                             QStringLiteral("SELECT ColumnValue, PKValue FROM ChangeLog WHERE ChangeLog_ID > ? AND TableName = 'ud.UserDataLO' "
                                            "ORDER BY ChangeLog_ID"),
                             {before});
    std::vector<std::pair<int, qint64>> ticks;
    for (const QVariantList& row : rows)
        ticks.push_back({row.at(0).toInt(), row.at(1).toLongLong()});
    // The first three pairs waited while the folder was away, the fourth while the journal was
    // blocked, and the fifth behind the trigger. The last is the change that took the fifth along;
    // had it been written ahead of the kept one, the final two would be swapped.
    EXPECT_EQ(ticks, (std::vector<std::pair<int, qint64>>{{1, lo1}, {0, lo1}, {1, lo2}, {1, lo3}, {0, lo3}, {0, lo2}}));
}

TEST_F(TwoDevicesTest, ABatchOfKeptChangesThatFailsPartWayGoesOnWholeAndInOrderOrNotAtAll)
{
    Pair();
    Use(a);
    const qint64 lo1 = FirstId("UserDataLO", "LO_ID", 1);
    const qint64 lo2 = FirstId("UserDataLO", "LO_ID", 2);
    const qint64 before = LogCount(LogPath(a));
    // Three changes kept while the folder is away.
    ASSERT_TRUE(QDir().rename(sharedFolder, sharedFolder + QStringLiteral("-away")));
    Tick(QStringLiteral("LO-%1").arg(lo1), true);
    Tick(QStringLiteral("LO-%1").arg(lo1), false);
    Tick(QStringLiteral("LO-%1").arg(lo2), true);
    ASSERT_EQ(Kept(), 3);
    ASSERT_TRUE(QDir().rename(sharedFolder + QStringLiteral("-away"), sharedFolder));
    // Back, but the log takes one more row and refuses the second: none of the three stays in
    // it, all three are still kept.
    Sqlite::Connection::Open(LogPath(a), QByteArray())
        ->Execute(QStringLiteral("CREATE TRIGGER Part BEFORE INSERT ON ChangeLog WHEN (SELECT count(*) FROM ChangeLog) > %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'full'); END")
                      .arg(before));
    // The trigger compares the row count before each insert. The first insert finds exactly
    // `before` rows and passes; the second finds one more and is refused. The commit must then be
    // given up, which takes the first row out again.
    EXPECT_FALSE(Module_Synchronisation::AppendPendingChanges());
    EXPECT_EQ(LogCount(LogPath(a)), before);
    EXPECT_EQ(Kept(), 3);
    Sqlite::Connection::Open(LogPath(a), QByteArray())->Execute(QStringLiteral("DROP TRIGGER Part"));
    EXPECT_TRUE(Module_Synchronisation::AppendPendingChanges());
    EXPECT_EQ(LogCount(LogPath(a)), before + 3);
    EXPECT_EQ(Kept(), 0);

    // A batch the store refuses to keep after its first row (the days of study share out over
    // every topic) goes to the log whole, in one commit, and nothing of it stays kept.
    Main().Execute(QStringLiteral("CREATE TRIGGER ud.PartKept BEFORE INSERT ON SyncPendingChanges "
                                  "WHEN (SELECT count(*) FROM SyncPendingChanges) > 0 BEGIN SELECT RAISE(ABORT, 'full'); END"));
    const qint64 topics = Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1"));
    const qint64 logged = LogCount(LogPath(a));
    Module_StudyPlan::SetStudyPlanDaysOfStudy(210);
    Main().Execute(QStringLiteral("DROP TRIGGER ud.PartKept"));
    // The store accepted the first row of the batch before it refused the second. That row must
    // not stay kept, or it would be sent again after the whole batch has already gone to the log.
    EXPECT_EQ(Kept(), 0);
    const qint64 rows = LogCount(LogPath(a)) - logged;
    // One row for each topic's duration and one for the days themselves. This is a lower bound;
    // the query below counts the duration rows exactly.
    EXPECT_GE(rows, topics + 1);
    // Every topic's share and the days, each once.
    const auto shares = RowsOf(*Sqlite::Connection::Open(LogPath(a), QByteArray(), false, true),
                               QStringLiteral("SELECT count(DISTINCT PKValue), count(*) FROM ChangeLog WHERE ChangeLog_ID > ? AND "
                                              "TableName = 'ud.UserDataEvent1' AND ColumnName = 'Duration'"),
                               {logged});
    // As many different topics as there are topics means none is missing, and the same total on
    // the next line means none is there twice.
    EXPECT_EQ(shares.front().at(0).toLongLong(), topics);
    EXPECT_EQ(shares.front().at(1).toLongLong(), topics);
    const auto onA = Synchronised();
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo1).toInt(), 0);
    EXPECT_EQ(LOTick(lo2).toInt(), 1);
    EXPECT_TRUE(Synchronised() == onA);
}

// A's reset brings back the template's rows under their fixed numbers, while B's later topics hold
// some of those numbers. The replay must clear the way without losing a topic and without moving
// one that is not in the way.
TEST_F(TwoDevicesTest, TopicsKeptThroughAStudyPlanResetMoveOutOfTheTemplatesNumbersAndOnlyThose)
{
    Pair();
    const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    // A resets its study plan; a minute later B, not having seen it, adds four topics.
    a.fixedClock = base;
    b.fixedClock = base.addSecs(60);
    Leave();
    Use(a);
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        page.ResetStudyPlan();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    const qint64 first = Count(QStringLiteral("SELECT min(Event1_ID) FROM main.Event1"));
    const qint64 last = Count(QStringLiteral("SELECT max(Event1_ID) FROM main.Event1"));
    // The division is a whole-number one: with 11 template rows the offset is 5, which gives the
    // sixth. The two checks below make sure that first, middle and last are three different
    // numbers.
    const qint64 middle = Count(QStringLiteral("SELECT Event1_ID FROM main.Event1 ORDER BY Event1_ID LIMIT 1 OFFSET (SELECT count(*) / 2 FROM main.Event1)"));
    ASSERT_LT(first, middle);
    ASSERT_LT(middle, last);
    Use(b);
    QStringList added;
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        for (int i = 0; i < 4; ++i)
            page.btn_AddEvent1_Pressed();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 WHERE StudyTopic = 'NewTopic' ORDER BY Event1_ID")))
        added << row.at(0).toString();
    ASSERT_EQ(added.size(), 4);
    // B's own numbers for them (each computer numbers its rows itself): the template's first,
    // middle and last number, and the one after its last; the template's old rows out of the way.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataEvent1 SET Event1_ID = Event1_ID + 100000 WHERE StudyTopic <> 'NewTopic'"));
    // The old rows were moved up by 100000 first, because a number still in use could not be given
    // to another row. The first three numbers here collide with rows of the reset, and the fourth
    // lies just outside them.
    const qint64 numbers[] = {first, middle, last, last + 1};
    for (int i = 0; i < 4; ++i)
        Main().Execute(QStringLiteral("UPDATE ud.UserDataEvent1 SET Event1_ID = ? WHERE UUID = ?"), {numbers[i], added[i]});
    const auto topicsOf = [](const QString& uuid) {
        return Value(QStringLiteral("SELECT Event1_ID FROM ud.UserDataEvent1 WHERE UUID = ?"), {uuid}).toLongLong();
    };
    // B added its topics at 10:01, after the reset at 10:00, so the conflict rule keeps them
    // although the reset replaces the rest of the plan.
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(LastSkipped().isEmpty()) << LastSkipped().join(QLatin1Char('|')).toStdString();
    // The template's rows hold their own numbers, with A's UUIDs; the three that held one of
    // them moved above every number, the one after the template's last stayed.
    const qint64 templateRows = Count(QStringLiteral("SELECT count(*) FROM main.Event1"));
    // The join matches on the number and then compares the topic's text, so a template row that
    // was given another number, or a topic of B's left in its place, would lower the count.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1 t JOIN main.Event1 e USING (Event1_ID) "
                                   "WHERE t.StudyTopic = e.StudyTopic AND t.UUID IS NOT NULL")),
              templateRows);
    // The moved topics must lie above last + 1, since the fourth topic still holds that number.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(topicsOf(added[i]), last + 1) << i;
    EXPECT_EQ(topicsOf(added[3]), last + 1);
    // Also shows that the old rows moved up by 100000 are gone; the reset must have removed them
    // wherever B had numbered them.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1")), templateRows + 4);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1 WHERE StudyTopic = 'NewTopic'")), 4);
    const auto onB = Synchronised();
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(Synchronised() == onB);
    for (const QString& uuid : added)
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1 WHERE UUID = ?"), {uuid}), 1) << uuid.toStdString();
}

// B unticks at 10:00 and A ticks at 10:01, but A's row is not in any log yet. Going by the logs
// alone, A would take B's earlier change and lose its own later one.
TEST_F(TwoDevicesTest, AKeptChangeWeighsInTheConflictRuleBeforeItReachesTheLog)
{
    Pair();
    const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    a.fixedClock = base.addSecs(60);
    b.fixedClock = base;
    Leave();
    Use(b);
    const qint64 lo = FirstId("UserDataLO", "LO_ID", 4);
    Tick(QStringLiteral("LO-%1").arg(lo), false);
    Use(a);
    // A's log refuses rows but can be read; A's later tick waits in its store.
    Sqlite::Connection::Open(LogPath(a), QByteArray())
        ->Execute(QStringLiteral("CREATE TRIGGER Full BEFORE INSERT ON ChangeLog BEGIN SELECT RAISE(ABORT, 'full'); END"));
    Tick(QStringLiteral("LO-%1").arg(lo), true);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1);
    Sqlite::Connection::Open(LogPath(a), QByteArray())->Execute(QStringLiteral("DROP TRIGGER Full"));
    // The second replay sends the kept tick before anything else is asked of it, so B can read the
    // tick afterwards and reach the same result.
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Kept(), 0);
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1);
}

TEST_F(TwoDevicesTest, AFolderMissingForAMomentFailsTheReplayUntilItIsBack)
{
    Pair();
    Use(b);
    const qint64 lo = FirstId("UserDataLO", "LO_ID");
    Tick(QStringLiteral("LO-%1").arg(lo), true);
    Use(a);
    ASSERT_TRUE(QDir().rename(sharedFolder, sharedFolder + QStringLiteral("-away")));
    // The other device's log cannot be found, which must count as a failure and not as a log
    // without news. Sync also stays switched on, so no new pairing is needed when the folder
    // returns.
    EXPECT_FALSE(Replay());
    EXPECT_NE(LOTick(lo).toInt(), 1);
    EXPECT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    ASSERT_TRUE(QDir().rename(sharedFolder + QStringLiteral("-away"), sharedFolder));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo).toInt(), 1);
}

TEST_F(TwoDevicesTest, PairingGivesTheSecondaryEachOfThePrimarysEightTablesAsTheyStand)
{
    // The secondary's own rows, which the copy replaces.
    Use(b);
    // The rows are made before the two devices are paired. They differ from the primary's, so the
    // copy has to replace them and not merely add to them.
    Tick(QStringLiteral("LO-%1").arg(FirstId("UserDataLO", "LO_ID", 3)), true);
    ASSERT_TRUE(Module_Tasks::AddTask(45100));
    const auto onBBefore = Synchronised();
    // A value of the primary's own in every one of the eight tables.
    Use(a);
    ChangeEverythingOnce();
    const auto onA = Synchronised();
    // A table that was already equal on both devices would pass the final comparison without
    // having been copied, so each has to differ beforehand.
    for (const QString& table : Module_Synchronisation::SynchronisedTables())
        ASSERT_NE(onA.at(table), onBBefore.at(table)) << "nothing of the primary's own in " << table.toStdString();

    Pair();
    Use(b);
    const auto onB = Synchronised();
    for (const QString& table : Module_Synchronisation::SynchronisedTables())
        EXPECT_EQ(onB.at(table), onA.at(table)) << table.toStdString();
}

// Stands for the program dying just as a writer hands its change to the log.
struct KilledAtTheLog {};

// Installs an observer that throws as soon as a writer hands over a change, and puts the previous
// one back when it goes out of scope. The destructor runs after a failed check as well, so later
// writers are not stopped by accident.
class StoppedAtTheLog {
public:
    // SetSyncChangeObserver returns the observer it replaces. Keeping it lets these objects be
    // nested and undone in reverse order.
    StoppedAtTheLog()
        : mPrevious(Module_Synchronisation::SetSyncChangeObserver(
              [](const Module_Synchronisation::SyncChange&) -> bool { throw KilledAtTheLog(); }))
    {
    }
    ~StoppedAtTheLog() { Module_Synchronisation::SetSyncChangeObserver(mPrevious); }

private:
    Module_Synchronisation::SyncChangeObserver mPrevious;
};

// Runs the same list of writers twice: first with each one stopped at the moment it logs, then
// without interruption. The change and its record must be in one transaction, so that the first
// run leaves nothing and the second leaves both.
TEST_F(TwoDevicesTest, AWriterStoppedAsItLogsKeepsNeitherItsChangeNorItsRecordAndOneNotStoppedSendsBoth)
{
    Pair();
    // Quit once, so that the pairing's preferences outlive the crash below.
    Leave();
    Use(a);
    // A plan with topics and events of its own, a tick and a chosen answer.
    Module_StudyPlan::SetStudyPlanStartDate(QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
    Tick(QStringLiteral("LO-%1").arg(FirstId("UserDataLO", "LO_ID")), true);
    Module_Web::ParseHTMLViewerOutput(
        QStringLiteral(R"({"type":"radiobutton","selectedanswer":"C","mcqid":"%1"})").arg(FirstId("UserDataMCQ", "MCQ_ID")));
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        page.btn_AddEvent1_Pressed();
        // Two events, because in the stopped run the "new event" step is undone and "deleted
        // event" still needs a row 1.
        page.Event2AddPushButton_Pressed();
        page.Event2AddPushButton_Pressed();
        page.PopulateStudyPlan();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    const auto start = Synchronised();
    const qint64 logged = LogCount(LogPath(a));
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        cc_Reset reset;
        for (const Writer& writer : EveryLoggingWriter(page, reset)) {
            // Fills the page from the store again, since the stopped writer before may have left
            // the list boxes showing a change that the store has given up.
            page.PopulateStudyPlan();
            const auto before = Synchronised();
            // Lives for one pass of the loop, so the observer is removed before the next writer's
            // page is filled and its state is read.
            StoppedAtTheLog stopped;
            EXPECT_THROW(writer.write(), KilledAtTheLog) << writer.name;
            // Checked at once and without a restart: the exception alone must have undone the
            // writer's change.
            EXPECT_EQ(Synchronised(), before) << writer.name << ": the change stayed without its record";
        }
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    // After a restart nothing is kept for the log and nothing was sent.
    Crash();
    Use(a);
    // Compares with the state before the first writer ran, now read from newly opened stores. This
    // catches a change that was undone in view of the running program but had reached the disk.
    EXPECT_EQ(Synchronised(), start);
    EXPECT_EQ(Kept(), 0);
    EXPECT_EQ(LogCount(LogPath(a)), logged);

    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        cc_Reset reset;
        // The list is built again because its closures refer to the page and the reset of this
        // block.
        for (const Writer& writer : EveryLoggingWriter(page, reset)) {
            page.PopulateStudyPlan();
            const qint64 before = LogCount(LogPath(a));
            writer.write();
            // More than before, and not a fixed number, because a writer such as a reset may log
            // several rows for one action.
            EXPECT_GT(LogCount(LogPath(a)), before) << writer.name;
        }
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    const auto onA = Synchronised();
    EXPECT_EQ(Kept(), 0);
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Synchronised(), onA);
}

TEST_F(TwoDevicesTest, TheRowsOfOneUserActionShareOneStampWhileTheClockRunsOn)
{
    Pair();
    Use(a);
    // A clock that moves on a second at every reading.
    auto readings = std::make_shared<qint64>(0);
    const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    // Comes after Use(a), which sets the device's own clock and would replace this one. The first
    // reading gives 10:00:00, the next 10:00:01, so two stamps read separately always differ.
    Clock::SetNow([base, readings] { return base.addSecs((*readings)++).toLocalTime(); });
    ASSERT_TRUE(Module_Tasks::AddTask(45000));
    // Completed on the next lines, so that the "clear completed tasks" writer at the end has a row
    // to delete.
    const auto done = Module_Tasks::AddTask(45001);
    ASSERT_TRUE(done);
    ASSERT_TRUE(Module_Tasks::UpdateTask(done->taskId, done->uuid, Module_Tasks::TaskColumn::Completed, 1));
    // Returns the number of rows logged after a given id and the number of different stamps among
    // them. One action passes if the second number is 1, whatever the first is.
    const auto stampsSince = [this](qint64 after) {
        return RowsOf(*Sqlite::Connection::Open(LogPath(a), QByteArray(), false, true),
                      QStringLiteral("SELECT count(*), count(DISTINCT Timestamp) FROM ChangeLog WHERE ChangeLog_ID > ?"), {after})
            .front();
    };
    cc_StudyPlan page;
    Module_Navigation::mSelectedPrimaryLayout = &page;
    page.Event2AddPushButton_Pressed();
    page.Event2AddPushButton_Pressed();
    cc_Reset reset;
    std::vector<Writer> writers = EveryLoggingWriter(page, reset);
    // These three are added to the common list because each is one user action that can write to
    // several rows, or to several tables in the case of the group.
    writers.push_back({"tick group", [] {
                           Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox-group","ids":["LO-%1","SAQ-%2","MCQ-%3"],"completed":"t"})")
                                                                 .arg(FirstId("UserDataLO", "LO_ID"))
                                                                 .arg(FirstId("UserDataSAQ", "SAQ_ID"))
                                                                 .arg(FirstId("UserDataMCQ", "MCQ_ID")));
                       }});
    writers.push_back({"days of study", [] { Module_StudyPlan::SetStudyPlanDaysOfStudy(222); }});
    writers.push_back({"clear completed tasks", [] { ASSERT_TRUE(Module_Tasks::DeleteTasks(Module_Tasks::TaskDelete::Completed)); }});
    for (const Writer& writer : writers) {
        page.PopulateStudyPlan();
        const qint64 before = LogCount(LogPath(a));
        writer.write();
        const QVariantList counts = stampsSince(before);
        EXPECT_GE(counts.at(0).toLongLong(), 1) << writer.name;
        // An action that read the clock anew for each of three rows would give 3 here. The other
        // device could then let part of the action win a conflict and part of it lose.
        EXPECT_EQ(counts.at(1).toLongLong(), 1) << writer.name << ": " << counts.at(0).toLongLong() << " rows";
    }
    Module_Navigation::mSelectedPrimaryLayout = nullptr;
}

} // namespace
