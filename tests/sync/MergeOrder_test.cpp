// The two computers end alike whatever came between them: a reset made on one while the other
// ticked, a study plan reset while the other added topics and events, clocks an hour apart,
// and a backup restored while changes waited to be sent.

#include "sync/SyncTestSupport.h"

#include "application/App.h"
#include "bridge/Module_Web_Bridge.h"
#include "navigation/Module_Navigation.h"
#include "settings/cc_Reset.h"
#include "store/StoreRecovery.h"
#include "studyplan/Module_StudyPlan.h"
#include "studyplan/ui/cc_StudyPlan.h"

namespace {

using namespace SyncTest;

class MergeOrderTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Pair();
        // Quit once, so the pairing outlives a crash below.
        Leave();
    }
    // The device's clock stands at `when` from now on.
    void At(Device& device, const QDateTime& when)
    {
        device.fixedClock = when;
        if (current == &device)
            SetClock(device);
    }
    // Starts the device with its clock at `when`.
    void UseAt(Device& device, const QDateTime& when)
    {
        At(device, when);
        Use(device);
    }
    static QDateTime Base() { return QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC); }

    static qint64 Id(const char* table, const char* key, int offset)
    {
        return Count(QStringLiteral("SELECT %1 FROM ud.%2 ORDER BY %1 LIMIT 1 OFFSET %3").arg(QLatin1String(key), QLatin1String(table)).arg(offset));
    }
    static void Tick(qint64 lo, bool on)
    {
        Module_Web::ParseHTMLViewerOutput(
            QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"%2"})").arg(lo).arg(on ? QStringLiteral("t") : QStringLiteral("f")));
    }
    static void Answer(qint64 mcq, const QString& answer)
    {
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"radiobutton","selectedanswer":"%1","mcqid":"%2"})").arg(answer).arg(mcq));
    }
    static QVariant LO(qint64 lo) { return Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo}); }
    static QVariant AnswerOf(qint64 mcq) { return Value(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcq}); }
    static qint64 Kept() { return Count(QStringLiteral("SELECT count(*) FROM ud.SyncPendingChanges")); }

    // The study-plan page's own actions, as a user takes them.
    template <typename Action>
    static void OnThePlan(Action action)
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        action(page);
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    // The UUID of the topic or event added last.
    static QString Newest(const char* table, const char* key)
    {
        return Value(QStringLiteral("SELECT UUID FROM ud.%1 ORDER BY %2 DESC LIMIT 1").arg(QLatin1String(table), QLatin1String(key))).toString();
    }
    static QString AddTopic()
    {
        OnThePlan([](cc_StudyPlan& page) { page.btn_AddEvent1_Pressed(); });
        return Newest("UserDataEvent1", "Event1_ID");
    }
    static QString AddEvent()
    {
        OnThePlan([](cc_StudyPlan& page) { page.Event2AddPushButton_Pressed(); });
        return Newest("UserDataEvent2", "Event2_ID");
    }
    static void ResetPlan()
    {
        OnThePlan([](cc_StudyPlan& page) { page.ResetStudyPlan(); });
    }
    // A topic renamed or deleted as the page's writers log it.
    static void RenameTopic(const QString& uuid, const QString& name)
    {
        Module_Synchronisation::SyncedWrite write;
        Main().Execute(QStringLiteral("UPDATE ud.UserDataEvent1 SET StudyTopic = ? WHERE UUID = ?"), {name, uuid});
        ASSERT_TRUE(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("StudyTopic"),
                                                          name, QStringLiteral("UUID"), uuid));
        write.Commit();
    }
    static void DeleteTopic(const QString& uuid)
    {
        Module_Synchronisation::SyncedWrite write;
        Main().Execute(QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE UUID = ?"), {uuid});
        ASSERT_TRUE(Module_Synchronisation::LogSyncChange(QStringLiteral("delete"), QStringLiteral("ud.UserDataEvent1"),
                                                          QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE UUID = '") + uuid + QLatin1Char('\'')));
        write.Commit();
    }
    static qint64 Rows(const char* table, const QString& uuid)
    {
        return Count(QStringLiteral("SELECT count(*) FROM ud.%1 WHERE UUID = ?").arg(QLatin1String(table)), {uuid});
    }
    static qint64 Rows(const char* table) { return Count(QStringLiteral("SELECT count(*) FROM ud.%1").arg(QLatin1String(table))); }

    // Runs the checks on each device in turn.
    template <typename Checks>
    void OnBoth(Checks checks)
    {
        for (Device* device : {&a, &b}) {
            Use(*device);
            SCOPED_TRACE(device->name.toStdString());
            checks();
        }
    }

    // Each device replays the other's log until neither has anything new; the two stores then
    // hold the same synchronised rows, and every row's UUID is its own.
    void ReplayBothAndCompare()
    {
        for (Device* device : {&a, &b, &a}) {
            Use(*device);
            ASSERT_TRUE(Replay());
            EXPECT_TRUE(Module_Synchronisation::LastSkippedRows().isEmpty())
                << *device << ": " << Module_Synchronisation::LastSkippedRows().join(QLatin1Char('|')).toStdString();
        }
        const auto onA = Synchronised();
        Use(b);
        const auto onB = Synchronised();
        for (const auto& [table, rows] : onA) {
            // Told as the rows that only one of the two holds.
            QStringList onlyA, onlyB;
            for (const QString& row : rows)
                if (!onB.at(table).contains(row))
                    onlyA << row;
            for (const QString& row : onB.at(table))
                if (!rows.contains(row))
                    onlyB << row;
            EXPECT_TRUE(onlyA.isEmpty() && onlyB.isEmpty()) << table.toStdString() << "\n only on A: " << onlyA.mid(0, 5).join(QStringLiteral("; ")).toStdString()
                                                            << "\n only on B: " << onlyB.mid(0, 5).join(QStringLiteral("; ")).toStdString();
        }
        for (const char* table : {"UserDataEvent1", "UserDataEvent2", "UserDataTasks"})
            EXPECT_EQ(Count(QStringLiteral("SELECT count(*) - count(DISTINCT UUID) FROM ud.%1").arg(QLatin1String(table))), 0) << table;
    }
};

TEST_F(MergeOrderTest, AProgressResetAndTheTicksMadeApartFromItEndAsTheLaterTimeSaysOnBoth)
{
    const QDateTime base = Base();
    UseAt(a, base);
    const qint64 lo[] = {Id("UserDataLO", "LO_ID", 0), Id("UserDataLO", "LO_ID", 1), Id("UserDataLO", "LO_ID", 2), Id("UserDataLO", "LO_ID", 3),
                         Id("UserDataLO", "LO_ID", 4)};
    const qint64 mcq[] = {Id("UserDataMCQ", "MCQ_ID", 0), Id("UserDataMCQ", "MCQ_ID", 1)};
    // Neither device sees the other's changes until the end.
    Tick(lo[0], true);
    Tick(lo[1], true);
    Answer(mcq[0], QStringLiteral("C"));
    UseAt(b, base.addSecs(60));
    dialogs->dialogAnswers = {DialogButton::Action};   // "Proceed"
    cc_Reset().AccountSettingsResetProgressButton_PostClick(4);
    UseAt(a, base.addSecs(120));
    Tick(lo[2], true);
    Answer(mcq[1], QStringLiteral("B"));
    UseAt(b, base.addSecs(130));
    Tick(lo[3], true);
    // A resets its objectives later than B ticked one.
    UseAt(a, base.addSecs(180));
    dialogs->dialogAnswers = {DialogButton::Action};
    cc_Reset().AccountSettingsResetProgressButton_PostClick(0);
    At(a, base.addSecs(240));
    Tick(lo[4], true);

    ReplayBothAndCompare();
    OnBoth([&] {
        // Ticked before B's reset, and before A's: wiped on both.
        EXPECT_EQ(LO(lo[0]).toInt(), 0);
        EXPECT_EQ(LO(lo[1]).toInt(), 0);
        EXPECT_EQ(LO(lo[2]).toInt(), 0);
        EXPECT_EQ(LO(lo[3]).toInt(), 0);
        // Ticked after both resets: kept on both.
        EXPECT_EQ(LO(lo[4]).toInt(), 1);
        // Chosen before the answers' reset, and after it.
        EXPECT_TRUE(AnswerOf(mcq[0]).isNull());
        EXPECT_EQ(AnswerOf(mcq[1]).toString(), QStringLiteral("B"));
    });
}

TEST_F(MergeOrderTest, AStudyPlanResetRemovesWhatCameBeforeItAndKeepsWhatCameAfterOnBoth)
{
    const QDateTime base = Base();
    UseAt(a, base);
    const QString renamed = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 ORDER BY Event1_ID LIMIT 1")).toString();
    const qint64 templateRows = Count(QStringLiteral("SELECT count(*) FROM Event1"));
    const QString early = AddTopic();
    const QString earlyEvent = AddEvent();
    RenameTopic(renamed, QStringLiteral("before the reset"));
    UseAt(b, base.addSecs(60));
    ResetPlan();
    // A has not seen B's reset yet.
    UseAt(a, base.addSecs(120));
    const QString late = AddTopic();
    const QString lateEvent = AddEvent();
    RenameTopic(late, QStringLiteral("after the reset"));
    RenameTopic(renamed, QStringLiteral("gone with the reset"));

    ReplayBothAndCompare();
    OnBoth([&] {
        EXPECT_EQ(Rows("UserDataEvent1", early), 0);
        EXPECT_EQ(Rows("UserDataEvent2", earlyEvent), 0);
        EXPECT_EQ(Rows("UserDataEvent1", renamed), 0);
        EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {late}).toString(), QStringLiteral("after the reset"));
        EXPECT_EQ(Rows("UserDataEvent2", lateEvent), 1);
        EXPECT_EQ(Rows("UserDataEvent1"), templateRows + 1);
        EXPECT_EQ(Rows("UserDataEvent2"), 1);
    });

    // And the other way round, with a topic B adds after A's reset that takes the number of a
    // template row (the last ones deleted first).
    UseAt(b, base.addSecs(180));
    DeleteTopic(late);
    DeleteTopic(Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 ORDER BY Event1_ID DESC LIMIT 1")).toString());
    UseAt(a, base.addSecs(240));
    ResetPlan();
    UseAt(b, base.addSecs(300));
    const QString afterA = AddTopic();
    const qint64 number = Count(QStringLiteral("SELECT Event1_ID FROM ud.UserDataEvent1 WHERE UUID = ?"), {afterA});
    ASSERT_GT(Count(QStringLiteral("SELECT count(*) FROM Event1 WHERE Event1_ID = ?"), {number}), 0) << "no template row has the new topic's number";
    const QString afterAEvent = AddEvent();

    ReplayBothAndCompare();
    OnBoth([&] {
        EXPECT_EQ(Rows("UserDataEvent1", afterA), 1);
        EXPECT_EQ(Rows("UserDataEvent2", afterAEvent), 1);
        EXPECT_EQ(Rows("UserDataEvent1"), templateRows + 1);
        EXPECT_EQ(Rows("UserDataEvent2"), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1 WHERE UUID IS NULL")), 0);
    });
}

TEST_F(MergeOrderTest, ASettingSetToTheValueItHoldsIsRecordedSoTheLaterChoiceWinsOnBoth)
{
    const auto setting = [](const char* column) { return Count(QStringLiteral("SELECT %1 FROM ud.UserDataGlobal").arg(QLatin1String(column))); };
    const auto durations = [] {
        QStringList all;
        for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT UUID || '=' || Duration FROM ud.UserDataEvent1 ORDER BY UUID")))
            all << row.at(0).toString();
        return all;
    };
    UseAt(b, Base());
    const qint64 hours = setting("StudyPlanTotalHours");
    const qint64 days = setting("StudyPlanDaysOfStudy");
    // B's days shared out over its topics, as they stand.
    Module_StudyPlan::SetStudyPlanDaysOfStudy(days);
    const QStringList shares = durations();
    ReplayBothAndCompare();
    // A changes the hours and the days; B, not having seen that yet, sets both to what it holds
    // five minutes later.
    UseAt(a, Base().addSecs(60));
    Module_StudyPlan::SetStudyPlanTotalHours(hours + 100);
    Module_StudyPlan::SetStudyPlanDaysOfStudy(days + 50);
    ASSERT_NE(durations(), shares);
    UseAt(b, Base().addSecs(300));
    Module_StudyPlan::SetStudyPlanTotalHours(hours);
    Module_StudyPlan::SetStudyPlanDaysOfStudy(days);
    ReplayBothAndCompare();
    OnBoth([&] {
        EXPECT_EQ(setting("StudyPlanTotalHours"), hours);
        EXPECT_EQ(setting("StudyPlanDaysOfStudy"), days);
        EXPECT_EQ(durations(), shares);
    });

    // The same with the study-plan reset's own settings: A sets the plan's days, and B resets its
    // plan, whose days are the reset's already, a minute later.
    ResetPlan();
    ReplayBothAndCompare();
    const qint64 reset = setting("StudyPlanDaysOfStudy");
    UseAt(a, Base().addSecs(600));
    Module_StudyPlan::SetStudyPlanDaysOfStudy(reset + 30);
    Module_StudyPlan::SetStudyPlanSet(true);
    UseAt(b, Base().addSecs(660));
    ResetPlan();
    ReplayBothAndCompare();
    OnBoth([&] {
        EXPECT_EQ(setting("StudyPlanDaysOfStudy"), reset);
        EXPECT_EQ(setting("StudyPlanSet"), 0);
    });
}

TEST_F(MergeOrderTest, ClocksAnHourApartBothKeepTheChangeMadeAfterSeeingTheOther)
{
    const QDateTime base = Base();
    a.clockOffsetSeconds = 3600;
    UseAt(a, base);
    const qint64 lo = Id("UserDataLO", "LO_ID", 6);
    Tick(lo, true);
    UseAt(b, base.addSecs(300));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LO(lo).toInt(), 1);
    // Restarted in between: what B has seen outlives the run.
    Leave();
    UseAt(b, base.addSecs(1800));
    Tick(lo, false);
    UseAt(a, base.addSecs(1900));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LO(lo).toInt(), 0);
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LO(lo).toInt(), 0);

    // B's clock runs ahead of all it has seen, and is then set back: its stamps still never go
    // backwards.
    UseAt(b, base.addSecs(7200));
    Tick(Id("UserDataLO", "LO_ID", 5), true);
    b.clockOffsetSeconds = -7200;
    Leave();
    UseAt(b, base.addSecs(7300));
    Tick(lo, true);
    QStringList stamps;
    for (const QVariantList& row : RowsOf(*Sqlite::Connection::Open(LogPath(b), QByteArray(), false, true),
                                          QStringLiteral("SELECT Timestamp FROM ChangeLog ORDER BY ChangeLog_ID")))
        stamps << row.at(0).toString();
    QStringList sorted = stamps;
    sorted.sort();
    EXPECT_EQ(stamps, sorted);
    ReplayBothAndCompare();
    EXPECT_EQ(LO(lo).toInt(), 1);

    // A store from before the clock was kept opens and syncs as before.
    const qint64 untouched = Id("UserDataLO", "LO_ID", 7);
    Use(b);
    Main().Execute(QStringLiteral("DROP TABLE ud.SyncClock"));
    Leave();
    Use(b);
    Tick(untouched, true);
    ReplayBothAndCompare();
    EXPECT_EQ(LO(untouched).toInt(), 1);
}

TEST_F(MergeOrderTest, ABackupRestoredWithChangesWaitingSendsNoneOfThemAgain)
{
    UseAt(a, Base());
    const qint64 lo = Id("UserDataLO", "LO_ID", 8);
    const qint64 other = Id("UserDataLO", "LO_ID", 9);
    // A's log refuses rows for a while: the tick waits in the store, and a backup takes it.
    Sqlite::Connection::Open(LogPath(a), QByteArray())
        ->Execute(QStringLiteral("CREATE TRIGGER Full BEFORE INSERT ON ChangeLog BEGIN SELECT RAISE(ABORT, 'full'); END"));
    Tick(lo, true);
    ASSERT_EQ(Kept(), 1);
    ASSERT_TRUE(Module_Database::BackupUserData(false));
    const QString backup = StoreRecovery::BackupFiles().last();
    Sqlite::Connection::Open(LogPath(a), QByteArray())->Execute(QStringLiteral("DROP TRIGGER Full"));
    At(a, Base().addSecs(60));
    Tick(other, true);
    Tick(lo, false);
    ASSERT_EQ(Kept(), 0);
    UseAt(b, Base().addSecs(120));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LO(lo).toInt(), 0);
    const qint64 sent = LogCount(LogPath(a));

    UseAt(a, Base().addSecs(180));
    dialogs->fileAnswers.push_back(backup);
    dialogs->dialogAnswers = {DialogButton::Action};   // "Proceed"
    ASSERT_TRUE(App::Instance()->RestoreUserDataItem_Action());
    EXPECT_TRUE(dialogs->messageBoxes.last().endsWith(QStringLiteral("The relationship must be set up again."))) << dialogs->messageBoxes.last().toStdString();
    // The program dies before its quit saves the preferences.
    Crash();
    Use(a);
    EXPECT_FALSE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_EQ(Kept(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.SyncReplayPosition")), 0);
    EXPECT_EQ(LO(lo).toInt(), 1);
    Replay();
    Tick(other, false);
    EXPECT_EQ(LogCount(LogPath(a)), sent);
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LO(lo).toInt(), 0);
    EXPECT_EQ(LO(other).toInt(), 1);

    // A store restored by an older program keeps them still: the next pairing forgets them, on
    // either side.
    for (Device* device : {&a, &b}) {
        Use(*device);
        Main().Execute(QStringLiteral("INSERT INTO ud.SyncPendingChanges (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                      "PKValue) VALUES ('2026-11-01 10:00:00', 'update', 'ud.UserDataLO', 'Completed', 1, 'LO_ID', ?)"),
                       {other});
    }
    Leave();
    Pair();
    for (Device* device : {&a, &b}) {
        Use(*device);
        EXPECT_EQ(Kept(), 0) << *device;
        EXPECT_EQ(LogCount(LogPath(*device)), 0) << *device;
    }
    ReplayBothAndCompare();
}

// A computer on the version before the change clock, an hour behind, renames and deletes
// topics of a study plan that it replayed from the other computer's reset, and then adds an
// event: by its clock alone all of it came before the reset, which would void it. Its log
// tells otherwise: it named the reset's rows, so it had them. Whether the other computer
// replays it while it still runs the older version, or only once it is updated (then the
// digests find the two apart and the logs decide), both end with what it did after the reset.
class OlderWriterTest : public MergeOrderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OlderWriterTest, ChangesToRowsItHadReplayedComeAfterThemOnBoth)
{
    const bool updatedFirst = GetParam();
    UseAt(a, Base());
    // Made before Home saw the reset, and stamped before it: the reset removes it on both.
    b.olderWriter = true;
    UseAt(b, Base().addSecs(-3600 + 10));
    const QString before = AddEvent();
    UseAt(a, Base().addSecs(20));
    ResetPlan();
    const QString renamed = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 ORDER BY Event1_ID LIMIT 1")).toString();
    const QString deleted = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 ORDER BY Event1_ID LIMIT 1 OFFSET 1")).toString();
    UseAt(b, Base().addSecs(-3600 + 60));
    ASSERT_TRUE(Replay());
    ASSERT_EQ(Rows("UserDataEvent1", renamed), 1);
    ASSERT_EQ(Rows("UserDataEvent2", before), 0);
    RenameTopic(renamed, QStringLiteral("Heart and lungs"));
    DeleteTopic(deleted);
    const QString after = AddEvent();
    if (updatedFirst) {
        b.olderWriter = false;
        Leave();
        UseAt(b, Base().addSecs(90));
        ASSERT_TRUE(Replay());
    }
    // Office's replay alone already holds what Home did after the reset, so that what Office's
    // user sees and changes next is what both end with.
    UseAt(a, Base().addSecs(100));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {renamed}).toString().toStdString(), "Heart and lungs");
    EXPECT_EQ(Rows("UserDataEvent1", deleted), 0);
    EXPECT_EQ(Rows("UserDataEvent2", after), 1);
    for (int round = 0; round < 2; ++round)
        ReplayBothAndCompare();
    OnBoth([&] {
        EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {renamed}).toString().toStdString(), "Heart and lungs");
        EXPECT_EQ(Rows("UserDataEvent1", deleted), 0);
        EXPECT_EQ(Rows("UserDataEvent2", after), 1);
        EXPECT_EQ(Rows("UserDataEvent2", before), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(ReplayedOrUpdatedFirst, OlderWriterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UpdatedBeforeTheOtherReplays" : "ReplayedWhileOlder"; });

// Home, older and an hour behind, renames a topic of Office's that it replayed; Office, not yet
// having read that, renames it too, in the second it made it. By Home's clock its rename is an
// hour earlier; by what it had seen it comes after Office's topic was made, so after Office's
// rename. Office's replay weighs it so; Home's older replay does not, and the two part until
// Home is updated, when the digests meet and the logs decide as Office did.
TEST_F(MergeOrderTest, AnOlderWritersChangeOfARowItHadReplayedIsWeighedAfterItsMakingOnBoth)
{
    UseAt(a, Base());
    const QString topic = AddTopic();
    b.olderWriter = true;
    UseAt(b, Base().addSecs(-3600 + 30));
    ASSERT_TRUE(Replay());
    RenameTopic(topic, QStringLiteral("Home's name"));
    UseAt(a, Base());
    RenameTopic(topic, QStringLiteral("Office's name"));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic}).toString().toStdString(), "Home's name");
    b.olderWriter = false;
    Leave();
    UseAt(b, Base().addSecs(-3600 + 60));
    // Each publishes its digest and reads the other's; then the logs decide.
    for (int round = 0; round < 2; ++round)
        for (Device* device : {&b, &a}) {
            Use(*device);
            ASSERT_TRUE(Replay());
        }
    ReplayBothAndCompare();
    OnBoth([&] {
        EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic}).toString().toStdString(), "Home's name");
    });
}

// Office, older, with its clock at Home's, renames a topic of Home's in the very second Home
// made it, and Home renames it in that second too. Named, the topic was made before Office's
// rename: Office's comes after the making, so after Home's, although the names would give the
// tie to Home.
TEST_F(MergeOrderTest, AnOlderWritersChangeInTheSecondOfTheRowsMakingComesAfterIt)
{
    a.olderWriter = true;
    UseAt(b, Base());
    const QString topic = AddTopic();
    UseAt(a, Base());
    ASSERT_TRUE(Replay());
    RenameTopic(topic, QStringLiteral("Office's name"));
    UseAt(b, Base());
    RenameTopic(topic, QStringLiteral("Home's name"));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic}).toString().toStdString(), "Office's name");
}

// A topic the older writer added after replaying the reset, with nothing in its log to show it:
// the other computer takes it as gone with the reset. Once updated, the computer that holds it
// sends it again, and what it does to it from then on reaches both.
TEST_F(MergeOrderTest, ARowAnOlderWriterAddedAfterReplayingAResetIsSentAgainOnceItIsUpdated)
{
    UseAt(a, Base());
    ResetPlan();
    b.olderWriter = true;
    UseAt(b, Base().addSecs(-3600 + 60));
    ASSERT_TRUE(Replay());
    const QString topic = AddTopic();
    UseAt(a, Base().addSecs(120));
    ASSERT_TRUE(Replay());
    ASSERT_EQ(Rows("UserDataEvent1", topic), 0) << "stamped before the reset, as far as Office can tell";
    b.olderWriter = false;
    Leave();
    UseAt(b, Base().addSecs(-3600 + 180));
    ASSERT_TRUE(Replay());
    RenameTopic(topic, QStringLiteral("Heart and lungs"));
    for (int round = 0; round < 2; ++round)
        ReplayBothAndCompare();
    OnBoth([&] {
        EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic}).toString().toStdString(), "Heart and lungs");
    });
    EXPECT_TRUE(dialogs->messageDialogs.size() <= 1u) << "nothing asked of the user beyond the pairing";
}

} // namespace
