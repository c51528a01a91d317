// The replay against what a cloud folder and another program can hand it: generated change
// logs of every kind of row (a few seconds), copies carried across by a courier at awkward
// moments, and the other device writing while this one replays.

#include "sync/SyncTestSupport.h"

#include "bridge/Module_Web_Bridge.h"
#include "settings/cc_Reset.h"
#include "themes/Module_Themes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>
#include <csignal>
#include <iostream>
#include <sqlite3.h>
#include <string>

namespace {

using namespace SyncTest;

class ReplayFaultsTest : public Fixture {
protected:
    // What a replay must never touch: the schema and every table that does not travel, but for
    // how far it got, the fingerprints of the rows it read and the newest stamp it applied.
    static QStringList Untouchable()
    {
        QStringList lines;
        for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM ud.sqlite_schema")))
            lines << row.at(0).toString();
        for (const QString& table : Main().TableNames(QStringLiteral("ud")))
            if (!Module_Synchronisation::SynchronisedTables().contains(table) && table != QLatin1String("SyncReplayPosition")
                && table != QLatin1String("SyncReplayedRows") && table != QLatin1String("SyncClock"))
                for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT * FROM ud.") + table))
                    for (const QVariant& field : row)
                        lines << table + QLatin1Char(':') + field.toString();
        return lines;
    }
    static std::vector<qint64> Ids(const char* table, const char* key, int count)
    {
        std::vector<qint64> ids;
        for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT %1 FROM ud.%2 ORDER BY %1 LIMIT %3")
                                                          .arg(QLatin1String(key), QLatin1String(table))
                                                          .arg(count)))
            ids.push_back(row.at(0).toLongLong());
        return ids;
    }
    static QStringList LastSkippedRows() { return Module_Synchronisation::LastSkippedRows(); }
    // Runs one child test of this executable in the device's home, with the settings added to
    // its environment, and waits until it has been killed.
    void RunKilledChild(const char* test, const Device& device, const std::map<QString, QString>& settings)
    {
        // The killed child's own scratch folders go with this test's.
        QDir().mkpath(HomePath() + QStringLiteral("/child-tmp"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARNWICK_SYNC_CRASH_HOME"), device.home);
        for (const auto& [name, value] : settings)
            environment.insert(name, value);
        environment.insert(QStringLiteral("TMPDIR"), HomePath() + QStringLiteral("/child-tmp"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
};

// ---- Generated logs ----

struct RowMaker {
    QRandomGenerator random;
    std::vector<qint64> loIds;
    QStringList uuids;

    template <typename T>
    const T& Pick(const std::vector<T>& items) { return items[random.bounded(static_cast<quint32>(items.size()))]; }
    QString PickText(const QStringList& items) { return items[random.bounded(static_cast<int>(items.size()))]; }

    QString Uuid()
    {
        if (random.bounded(4) == 0)
            return PickText({QStringLiteral("x"), QStringLiteral("' OR 1=1 --"), QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABC"),
                             QString()});
        return PickText(uuids);
    }
    QVariant AnyValue()
    {
        switch (random.bounded(6)) {
        case 0: return QVariant();
        case 1: return QVariant::fromValue<qint64>(random.bounded(-5, 5));
        case 2: return Uuid();
        case 3: return QByteArray(3, 'b');
        case 4: return 2.5;
        default: return QVariant::fromValue<qint64>(Pick(loIds));
        }
    }
    QString Statement()
    {
        const QString uuid = Uuid();
        QStringList shapes = {
            QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (45000, '%1')").arg(uuid),
            QStringLiteral("DELETE FROM ud.UserDataTasks WHERE UUID = '%1'").arg(uuid),
            QStringLiteral("INSERT INTO ud.UserDataEvent2 (Duration, UUID) VALUES (1, '%1')").arg(uuid),
            QStringLiteral("DELETE FROM ud.UserDataEvent2 WHERE TRUE"),
            QStringLiteral("UPDATE ud.UserDataLO SET Completed = 0 WHERE TRUE"),
            QStringLiteral("UPDATE ud.UserDataMCQ SET SelectedAnswer = NULL WHERE TRUE"),
            QStringLiteral("ATTACH DATABASE 'fuzz.db' AS f"),
            QStringLiteral("PRAGMA ud.user_version = 9"),
            QStringLiteral("DROP TABLE ud.UserDataMyResources"),
            QStringLiteral("DELETE FROM ud.UserDataMyTests WHERE TRUE"),
            QStringLiteral("CREATE TABLE ud.Evil (x)"),
            QStringLiteral("UPDATE ud.UserDataTutorRecords SET FilePath = '/etc/passwd' WHERE TRUE"),
            QStringLiteral("DELETE FROM ud.UserDataTasks WHERE UUID = '%1'; DELETE FROM ud.UserDataMyTests WHERE TRUE").arg(uuid),
            QStringLiteral("SELECT load_extension('x')"),
            QString(),
        };
        QString statement = PickText(shapes);
        // Now and then a byte or two mangled.
        if (random.bounded(5) == 0 && !statement.isEmpty())
            statement[random.bounded(static_cast<int>(statement.size()))] = QChar(static_cast<char16_t>(random.bounded(32, 127)));
        return statement;
    }
    QVariantList Row()
    {
        const QString type = PickText({QStringLiteral("update"), QStringLiteral("UPDATE"), QStringLiteral("insert"), QStringLiteral("delete"),
                                       QStringLiteral("executeSQL"), QStringLiteral("junk"), QString()});
        const QString table = PickText({QStringLiteral("ud.UserDataLO"), QStringLiteral("ud.UserDataTasks"), QStringLiteral("ud.UserDataEvent2"),
                                        QStringLiteral("ud.UserDataMCQ"), QStringLiteral("ud.UserDataGlobal"), QStringLiteral("ud.UserDataMyTests"),
                                        QStringLiteral("sqlite_schema"), QStringLiteral("ud.UserDataLO; DROP TABLE x")});
        const QString column = PickText({QStringLiteral("Completed"), QStringLiteral("SelectedAnswer"), QStringLiteral("TaskName"),
                                         QStringLiteral("WrittenExamSQLDate"), QStringLiteral("Score"), QStringLiteral("UUID"),
                                         QStringLiteral("Completed = 1 --")});
        const QString key = PickText({QStringLiteral("LO_ID"), QStringLiteral("MCQ_ID"), QStringLiteral("UUID"), QStringLiteral("rowid"),
                                      QStringLiteral("Test_ID"), QStringLiteral("1=1 OR LO_ID")});
        const QString stamp = QStringLiteral("2026-12-0%1 10:00:%2").arg(random.bounded(1, 9)).arg(random.bounded(10, 59));
        return {stamp, type, table, column, AnyValue(), key, AnyValue(), Statement()};
    }
};

TEST_F(ReplayFaultsTest, GeneratedLogsNeverCrashTheReplayNorChangeAnythingOutsideTheSynchronisedRows)
{
    Pair();
    Use(a);
    RowMaker maker{QRandomGenerator(20261217), Ids("UserDataLO", "LO_ID", 5), {}};
    for (int i = 0; i < 6; ++i)
        maker.uuids << Module_Synchronisation::NewUUID();
    const QStringList untouchable = Untouchable();
    const QString log = LogPath(b);
    // A count of runs rather than a time: the same logs on every machine, however busy.
    constexpr int Runs = 750;
    int runs = 0;
    while (runs < Runs) {
        QFile::remove(log);
        {
            auto file = Sqlite::Connection::Open(log, QByteArray(), true);
            Module_Synchronisation::AddChangelogSchema(*file);
            const int rows = static_cast<int>(maker.random.bounded(1, 40));
            for (int row = 0; row < rows; ++row)
                file->Execute(QStringLiteral("INSERT INTO ChangeLog (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                             "PKValue, SQLStatement) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              maker.Row());
        }
        // Now and then the file itself is damaged.
        if (maker.random.bounded(6) == 0) {
            QByteArray bytes = ReadFile(log);
            for (int flip = 0; flip < 8; ++flip)
                bytes[maker.random.bounded(static_cast<int>(bytes.size()))] = static_cast<char>(maker.random.bounded(256));
            WriteFile(log, bytes);
        }
        Module_Synchronisation::ResetReplayPosition();
        Replay();
        ++runs;
        ASSERT_EQ(Untouchable(), untouchable) << "run " << runs;
        ASSERT_EQ(Value(QStringLiteral("PRAGMA ud.quick_check")).toString(), QStringLiteral("ok"));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("fuzz.db")));
    // Nothing but the two logs and the digest this computer publishes beside its own.
    EXPECT_EQ(QDir(sharedFolder).entryList(QDir::Files), (QStringList{LogName(b), LogName(a), QStringLiteral("Tarnwick_Digest-Office.json")}));
}

// ---- A courier between two folders ----

TEST_F(ReplayFaultsTest, CopiesCarriedAcrossTornStaleOrBesideTheirNameApplyEachRowOnce)
{
    a.syncFolder = HomePath() + QStringLiteral("/cloud-a");
    b.syncFolder = HomePath() + QStringLiteral("/cloud-b");
    QDir().mkpath(a.syncFolder);
    QDir().mkpath(b.syncFolder);
    Pair();
    Use(b);
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 4);
    auto tick = [](qint64 id, bool on) {
        Module_Web::ParseHTMLViewerOutput(
            QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"%2"})").arg(id).arg(on ? QStringLiteral("t") : QStringLiteral("f")));
    };
    tick(ids[0], true);
    tick(ids[1], true);
    const QByteArray early = ReadFile(LogPath(b));
    tick(ids[2], true);
    tick(ids[0], false);
    const QByteArray late = ReadFile(LogPath(b));
    Leave();

    const QString arrived = a.syncFolder + QLatin1Char('/') + LogName(b);
    Use(a);
    auto ticks = [&] {
        QList<int> values;
        for (qint64 id : ids)
            values << Value(QStringLiteral("SELECT ifnull(Completed, 0) FROM ud.UserDataLO WHERE LO_ID = ?"), {id}).toInt();
        return values;
    };
    // A torn copy: nothing applied.
    WriteFile(arrived, late.left(late.size() * 2 / 3));
    EXPECT_FALSE(Replay());
    EXPECT_EQ(ticks(), (QList<int>{0, 0, 0, 0}));
    // The early copy, then a "conflicted copy" of the later one beside it: only the real name counts.
    WriteFile(arrived, early);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(ticks(), (QList<int>{1, 1, 0, 0}));
    WriteFile(a.syncFolder + QStringLiteral("/Tarnwick_Changelog-Home (conflicted copy).db"), late);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(ticks(), (QList<int>{1, 1, 0, 0}));
    // The later copy renamed over the file the replay read before.
    WriteFile(arrived + QStringLiteral(".tmp"), late);
    ASSERT_TRUE(QFile::remove(arrived));
    ASSERT_TRUE(QFile::rename(arrived + QStringLiteral(".tmp"), arrived));
    ASSERT_TRUE(Replay());
    EXPECT_EQ(ticks(), (QList<int>{0, 1, 1, 0}));
    // A stale copy again after the later one: nothing is undone or applied twice.
    WriteFile(arrived, early);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(ticks(), (QList<int>{0, 1, 1, 0}));
    WriteFile(arrived, late);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(ticks(), (QList<int>{0, 1, 1, 0}));
}

// Carries the other device's log across in the states a cloud service can catch it in.
class CourierTest : public ReplayFaultsTest {
protected:
    void SetUp() override
    {
        ReplayFaultsTest::SetUp();
        a.syncFolder = HomePath() + QStringLiteral("/cloud-a");
        b.syncFolder = HomePath() + QStringLiteral("/cloud-b");
        QDir().mkpath(a.syncFolder);
        QDir().mkpath(b.syncFolder);
    }
    QString Arrived() const { return a.syncFolder + QLatin1Char('/') + LogName(b); }
    static void Tick(qint64 id, bool on)
    {
        Module_Web::ParseHTMLViewerOutput(
            QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"%2"})").arg(id).arg(on ? QStringLiteral("t") : QStringLiteral("f")));
    }
    static QList<int> Ticks(const std::vector<qint64>& ids)
    {
        QList<int> values;
        for (qint64 id : ids)
            values << Value(QStringLiteral("SELECT ifnull(Completed, 0) FROM ud.UserDataLO WHERE LO_ID = ?"), {id}).toInt();
        return values;
    }
    static qint64 Position() { return Count(QStringLiteral("SELECT LastChangeLogID FROM ud.SyncReplayPosition")); }
};

TEST_F(CourierTest, ACopyCaughtDuringTheOtherDevicesCommitWithoutItsJournalOrWithATornTailShowsWholeRowsInOrderOrNothing)
{
    Pair();
    Use(b);
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 300);
    Tick(ids[0], true);
    const QByteArray before = ReadFile(LogPath(b));
    // One commit of 300 rows over several pages of the log: a group of ticks.
    QStringList group;
    for (qint64 id : ids)
        group << QStringLiteral("\"LO-%1\"").arg(id);
    Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox-group","ids":[%1],"completed":"t"})").arg(group.join(QLatin1Char(','))));
    const QByteArray after = ReadFile(LogPath(b));
    const qint64 lastRow = LogCount(LogPath(b));
    Leave();
    const int pageSize = (static_cast<uchar>(after[16]) << 8) | static_cast<uchar>(after[17]);
    ASSERT_GT(after.size(), before.size() + 2 * pageSize);

    Use(a);
    // The commit writes its pages in order of their number, the header first: every moment of
    // it, caught without the journal that would undo it. A replay sees the rows of a whole
    // prefix or nothing; never a row out of order, a gap or a row misread.
    for (qint64 pages = 1; pages * pageSize <= after.size(); ++pages) {
        SCOPED_TRACE(pages);
        const qint64 cut = pages * pageSize;
        WriteFile(Arrived(), after.left(cut) + before.mid(cut));
        Replay();
        EXPECT_TRUE(Module_Synchronisation::LastSkippedRows().isEmpty());
        const QList<int> ticks = Ticks(ids);
        const qsizetype applied = ticks.indexOf(0) < 0 ? ticks.size() : ticks.indexOf(0);
        EXPECT_EQ(ticks.mid(applied), QList<int>(ticks.size() - applied, 0));
        EXPECT_EQ(Position(), applied) << "rows applied: " << applied;
    }
    // A tail torn off at any point: nothing new is read from it.
    const qint64 position = Position();
    const QList<int> seen = Ticks(ids);
    for (const qint64 torn : {qint64(1), qint64(100), qint64(pageSize / 2), qint64(pageSize), qint64(pageSize + 1)}) {
        SCOPED_TRACE(torn);
        WriteFile(Arrived(), after.left(after.size() - torn));
        EXPECT_FALSE(Replay());
        EXPECT_EQ(Position(), position);
        EXPECT_EQ(Ticks(ids), seen);
    }
    // The whole copy: every row once.
    WriteFile(Arrived(), after);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Position(), lastRow);
    EXPECT_EQ(Ticks(ids), QList<int>(ids.size(), 1));
}

TEST_F(CourierTest, ALogThatArrivesLateAndInPiecesLosesNothingAndTheLaterChangeStillWins)
{
    Pair();
    const QDateTime base = QDateTime(QDate(2026, 12, 2), QTime(10, 0), Qt::UTC);
    b.fixedClock = base;
    Use(b);
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 3);
    Tick(ids[0], true);
    Tick(ids[1], true);
    const QByteArray first = ReadFile(LogPath(b));
    Leave();
    // A changes the same row half a minute after B did, long before B's log reaches it.
    a.fixedClock = base.addSecs(30);
    Use(a);
    Tick(ids[0], false);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Replay());
    EXPECT_EQ(Ticks(ids), (QList<int>{0, 0, 0}));
    // B goes on a minute later; its log then arrives a piece at a time.
    b.fixedClock = base.addSecs(60);
    Use(b);
    Tick(ids[2], true);
    const QByteArray whole = ReadFile(LogPath(b));
    ASSERT_NE(whole, first);
    Use(a);
    for (const qsizetype piece : {whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4, whole.size() - 1}) {
        SCOPED_TRACE(piece);
        WriteFile(Arrived(), whole.left(piece));
        EXPECT_FALSE(Replay());
        EXPECT_EQ(Ticks(ids), (QList<int>{0, 0, 0}));
    }
    WriteFile(Arrived(), whole);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Ticks(ids), (QList<int>{0, 1, 1}));
    ASSERT_TRUE(Replay());
    const auto onA = Synchronised();
    // And B, when A's log reaches it, ends the same.
    Use(b);
    Carry(a, b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Ticks(ids), (QList<int>{0, 1, 1}));
    EXPECT_EQ(Synchronised(), onA);
}

// ---- A store busy during the replay ----

TEST_F(ReplayFaultsTest, ARowTheStoreIsTooBusyToTakeIsTriedAgainAtTheNextReplayNotSkipped)
{
    Pair();
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 2);
    Use(b);
    for (qint64 lo : ids)
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})").arg(lo));
    Use(a);
    // Another connection (a backup, the schema work) holds the user data's write lock just as
    // the first row is written, and lets it go at once.
    struct Busy {
        Sqlite::Connection* other;
        int calls = 0;
    } busy{Module_Database::UserDataDatabase.get()};
    busy.other->Execute(QStringLiteral("BEGIN IMMEDIATE"));
    sqlite3_busy_handler(
        Main().Handle(),
        [](void* data, int) {
            auto& busy = *static_cast<Busy*>(data);
            if (busy.calls++ == 0)
                busy.other->Execute(QStringLiteral("COMMIT"));
            return 0;
        },
        &busy);
    const bool first = Replay();
    Main().SetBusyTimeout(5000);
    EXPECT_EQ(busy.calls, 1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(LastSkippedRows().isEmpty()) << LastSkippedRows().join(QLatin1Char('|')).toStdString();
    // The next page display takes both ticks.
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(LastSkippedRows().isEmpty());
    for (qint64 lo : ids)
        EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo}).toInt(), 1) << lo;
}

// ---- A crash between the local write and the log ----

// Run as child processes: each starts the program in the named home with sync on, makes one
// change and is killed on the way to the log.
class SyncChildCrash : public TarnwickTest {
protected:
    // False, with the test skipped, outside a crash test.
    bool StartedInTheCrashHome()
    {
        const QString home = qEnvironmentVariable("TARNWICK_SYNC_CRASH_HOME");
        if (home.isEmpty())
            return false;
        Paths::SetOverrides({TestBundleFolder(), home + QStringLiteral("/appdata"), home + QStringLiteral("/tmp"),
                             home + QStringLiteral("/Documents")});
        ResetProgramState();
        EXPECT_TRUE(App::Instance()->OpenGuarded());
        EXPECT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
        return true;
    }
};

// Ticks one row and is killed at the named step of the log's append.
TEST_F(SyncChildCrash, TicksAndDies)
{
    if (!StartedInTheCrashHome())
        GTEST_SKIP() << "only run as the child of a crash test";
    const QString step = qEnvironmentVariable("TARNWICK_SYNC_CRASH_STEP");
    Module_Synchronisation::SetAppendStepHook([step](const QString& reached) {
        if (reached == step)
            std::raise(SIGKILL);
    });
    Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})")
                                          .arg(qEnvironmentVariable("TARNWICK_SYNC_CRASH_LO")));
    ADD_FAILURE() << "the step " << step.toStdString() << " was never reached";
}

TEST_F(ReplayFaultsTest, AProgramKilledBetweenItsWriteAndTheLogAppendsTheChangeOnceAtTheNextStart)
{
    Pair();
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 2);
    Leave();
    // Killed with the change kept but not yet in the log, and with it in the log but still kept.
    const std::pair<const char*, qint64> steps[] = {{"kept", ids[0]}, {"appended", ids[1]}};
    for (const auto& [step, lo] : steps) {
        SCOPED_TRACE(step);
        const qint64 before = LogCount(LogPath(a));
        RunKilledChild("SyncChildCrash.TicksAndDies", a,
                       {{QStringLiteral("TARNWICK_SYNC_CRASH_STEP"), QString::fromLatin1(step)},
                        {QStringLiteral("TARNWICK_SYNC_CRASH_LO"), QString::number(lo)}});
        EXPECT_EQ(LogCount(LogPath(a)), before + (QLatin1String(step) == QLatin1String("appended") ? 1 : 0));

        Use(a);
        EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo}).toInt(), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.SyncPendingChanges")), 0);
        EXPECT_EQ(LogCount(LogPath(a)), before + 1);
        Use(b);
        ASSERT_TRUE(Replay());
        EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo}).toInt(), 1);
        Leave();
    }
}

// Resets all progress and is killed as the reset reaches the log, before anything is kept.
TEST_F(SyncChildCrash, ResetsAndDiesAsItLogs)
{
    if (!StartedInTheCrashHome())
        GTEST_SKIP() << "only run as the child of a crash test";
    Module_Synchronisation::SetSyncChangeObserver([](const Module_Synchronisation::SyncChange&) -> bool {
        std::raise(SIGKILL);
        return false;
    });
    dialogs->dialogAnswers = {DialogButton::Action};   // "Proceed"
    cc_Reset().AccountSettingsResetProgressButton_PostClick(4);
    ADD_FAILURE() << "the reset never reached the log";
}

TEST_F(ReplayFaultsTest, AProgressResetKilledAsItLogsKeepsEveryTickAndSendsNothing)
{
    Pair();
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 2);
    for (qint64 lo : ids)
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})").arg(lo));
    Leave();
    const qint64 before = LogCount(LogPath(a));
    RunKilledChild("SyncChildCrash.ResetsAndDiesAsItLogs", a, {});
    Use(a);
    // Had the reset stayed without its record, the other computer would keep these ticks.
    for (qint64 lo : ids)
        EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo}).toInt(), 1) << lo;
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.SyncPendingChanges")), 0);
    EXPECT_EQ(LogCount(LogPath(a)), before);
}

// Run as a child process: starts the program in the named home, presses Activate on the
// Synchronisation page (the import's question answered Continue), clicks its switch or resets
// the preferences, ticks the named objective, if any, and is killed before any quit.
TEST_F(SyncChildCrash, ActivatesOrResetsThenDies)
{
    const QString home = qEnvironmentVariable("TARNWICK_SYNC_CRASH_HOME");
    if (home.isEmpty())
        GTEST_SKIP() << "only run as the child of a crash test";
    Paths::SetOverrides({TestBundleFolder(), home + QStringLiteral("/appdata"), home + QStringLiteral("/tmp"),
                         home + QStringLiteral("/Documents")});
    ResetProgramState();
    ASSERT_TRUE(App::Instance()->OpenGuarded());
    Module_Themes::SetTheme(Module_Themes::Themes::Classic);
    dialogs->dialogAnswers = {DialogButton::Action};
    const QString action = qEnvironmentVariable("TARNWICK_SYNC_CRASH_ACTION");
    if (action == QLatin1String("activate")) {
        cc_Synchronisation(nullptr).ActivateSync();
    } else if (action == QLatin1String("switch")) {
        QWidget host;
        auto* page = new cc_Synchronisation(&host);
        host.show();
        page->Sync_ActivatedIconNavButton_PostClick();
    } else {
        cc_Reset().btn_ResetPrefs_Pressed();
    }
    if (const QString lo = qEnvironmentVariable("TARNWICK_SYNC_CRASH_LO"); !lo.isEmpty())
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})").arg(lo));
    std::raise(SIGKILL);
}

TEST_F(ReplayFaultsTest, AProgramKilledRightAfterItsActivateOrAPreferenceResetStartsAgainAsItWasLeft)
{
    // Both computers named, with their role and folder, as a quit saves them.
    Use(a);
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 6);
    Leave();
    Use(b);
    Leave();
    const auto activate = [&](const Device& device, const QString& lo) {
        RunKilledChild("SyncChildCrash.ActivatesOrResetsThenDies", device,
                       {{QStringLiteral("TARNWICK_SYNC_CRASH_ACTION"), QStringLiteral("activate")}, {QStringLiteral("TARNWICK_SYNC_CRASH_LO"), lo}});
    };
    const auto synced = [] { return Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")); };
    const auto ticked = [](qint64 lo) { return Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo}).toInt() == 1; };

    // The primary's first Activate leaves it unpaired, waiting for the secondary.
    activate(a, QString());
    ASSERT_TRUE(QFileInfo::exists(LogPath(a)));
    Use(a);
    EXPECT_FALSE(synced());
    Leave();
    // The secondary imports, ticks and dies: it starts again paired, syncing, its tick on record.
    activate(b, QString::number(ids[0]));
    Use(b);
    EXPECT_TRUE(synced());
    EXPECT_TRUE(ticked(ids[0]));
    Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})").arg(ids[1]));
    Leave();
    // The primary completes the pairing, ticks and dies.
    activate(a, QString::number(ids[2]));
    Use(a);
    EXPECT_TRUE(synced());
    ASSERT_TRUE(Replay());
    Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})").arg(ids[3]));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(ticked(ids[i])) << "on the primary: " << ids[i];
    Use(b);
    ASSERT_TRUE(Replay());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(ticked(ids[i])) << "on the secondary: " << ids[i];
    Leave();

    // Turned off with the switch and killed, the secondary starts again off; turned on again
    // and killed after a tick, it starts again on, and the tick and the next reach the primary.
    const auto click = [&](const QString& lo) {
        RunKilledChild("SyncChildCrash.ActivatesOrResetsThenDies", b,
                       {{QStringLiteral("TARNWICK_SYNC_CRASH_ACTION"), QStringLiteral("switch")}, {QStringLiteral("TARNWICK_SYNC_CRASH_LO"), lo}});
    };
    click(QString());
    Use(b);
    EXPECT_FALSE(synced());
    Leave();
    click(QString::number(ids[4]));
    Use(b);
    EXPECT_TRUE(synced());
    Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})").arg(ids[5]));
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(ticked(ids[4]));
    EXPECT_TRUE(ticked(ids[5]));
    Leave();

    // A preference reset that dies before the quit leaves the computer unpaired, as it said.
    RunKilledChild("SyncChildCrash.ActivatesOrResetsThenDies", a, {{QStringLiteral("TARNWICK_SYNC_CRASH_ACTION"), QStringLiteral("reset")}});
    ResetProgramState();
    Paths::SetOverrides({TestBundleFolder(), a.home + QStringLiteral("/appdata"), a.home + QStringLiteral("/tmp"), a.home + QStringLiteral("/Documents")});
    ASSERT_TRUE(App::Instance()->OpenGuarded());
    EXPECT_FALSE(synced());
    EXPECT_TRUE(Module_Preferences::Store().Text(QStringLiteral("Sync_ThisDeviceName")).isEmpty());
    EXPECT_TRUE(Module_Preferences::Store().Text(QStringLiteral("Sync_PairedDeviceNames")).isEmpty());
    App::Instance()->Event_Closing();
    ResetProgramState();
}

// ---- The other device writing during the replay ----

// Run as a child process: appends ticks to the named device's log through the program's own
// logging, as the other computer does while this one replays.
class SyncChildWriter : public TarnwickTest {};

TEST_F(SyncChildWriter, AppendsTicks)
{
    const QString folder = qEnvironmentVariable("TARNWICK_SYNC_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of a concurrency test";
    const QStringList ids = qEnvironmentVariable("TARNWICK_SYNC_CHILD_IDS").split(QLatin1Char(','));
    const int count = qEnvironmentVariableIntValue("TARNWICK_SYNC_CHILD_COUNT");
    StartProgramState();
    auto& prefs = Module_Preferences::Store();
    prefs.Set(QStringLiteral("Sync_FolderPath"), folder);
    prefs.Set(QStringLiteral("Sync_ThisDeviceName"), QStringLiteral("Home"));
    prefs.Set(QStringLiteral("Sync_OtherDeviceName"), QStringLiteral("Office"));
    prefs.Set(QStringLiteral("Sync_Activated"), true);
    for (int i = 0; i < count; ++i) {
        // Halfway, until the parent has replayed what is there (a line, or its end, on stdin).
        if (i == count / 2) {
            std::string line;
            std::getline(std::cin, line);
        }
        ASSERT_TRUE(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"),
                                                          i % 2, QStringLiteral("LO_ID"), ids[i % ids.size()].toLongLong()));
    }
}

TEST_F(ReplayFaultsTest, RowsAppendedDuringAReplayComeWithTheNextOneAndNoneIsLostOrRepeated)
{
    Pair();
    Use(a);
    const std::vector<qint64> ids = Ids("UserDataLO", "LO_ID", 7);
    QStringList idTexts;
    for (qint64 id : ids)
        idTexts << QString::number(id);
    constexpr int Rows = 400;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNWICK_SYNC_CHILD_FOLDER"), sharedFolder);
    environment.insert(QStringLiteral("TARNWICK_SYNC_CHILD_IDS"), idTexts.join(QLatin1Char(',')));
    environment.insert(QStringLiteral("TARNWICK_SYNC_CHILD_COUNT"), QString::number(Rows));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SyncChildWriter.AppendsTicks")});
    ASSERT_TRUE(child.waitForStarted());
    // Each replay sees a whole prefix of the child's rows. The child waits halfway until a
    // replay has taken some of them, so one replay always falls between its writes; the loop
    // ends with the child (the deadline only keeps a child that never ends from hanging it).
    int replays = 0;
    qint64 takenMidway = 0;
    const QDeadlineTimer deadline(120000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        Replay();
        ++replays;
        if (takenMidway == 0 && (takenMidway = Count(QStringLiteral("SELECT LastChangeLogID FROM ud.SyncReplayPosition"))) > 0)
            child.closeWriteChannel();
        child.waitForFinished(5);
    }
    child.closeWriteChannel();
    if (child.state() != QProcess::NotRunning) {
        ASSERT_TRUE(child.waitForFinished(60000));
    }
    EXPECT_GT(takenMidway, 0);
    EXPECT_LE(takenMidway, Rows / 2);
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(Count(QStringLiteral("SELECT LastChangeLogID FROM ud.SyncReplayPosition")), Rows);
    // Each id ends with the value of the last row written for it.
    for (size_t index = 0; index < ids.size(); ++index) {
        int last = -1;
        for (int i = 0; i < Rows; ++i)
            if (static_cast<size_t>(i) % ids.size() == index)
                last = i % 2;
        EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {ids[index]}).toInt(), last) << ids[index];
    }
    EXPECT_GT(replays, 1);
}

} // namespace
