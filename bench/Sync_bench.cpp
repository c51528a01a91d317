// Device synchronisation: replaying the other computer's log (10,000 rows under 1 s; 40,000
// within five times that and under 2 s, with 20,000 between to show the growth), a display that
// finds a few new rows after years of this computer's own changes, what the replay adds to every
// page display with synchronisation on and nothing new (under 2 ms, after 100, 40,000 and 50,000
// rows), beside the same display with synchronisation off, and the digest of a 30 MB store's
// synchronised tables (under 50 ms; made only when they changed, so the display with nothing new
// pays nothing for it).

#include "BenchStores.h"

#include "app/Module_Preferences.h"
#include "sync/Module_Synchronisation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

// The started program as the computer "Office", paired with "Home" in a folder of the scratch
// home; the other computer's log holds `rows` rows of ticks, answers, task inserts and edits,
// this computer's own log `ownRows` ticks.
struct PairedStores : StartedStores {
    explicit PairedStores(int rows, int ownRows = 2000)
    {
        const QString folder = home.home.path() + QStringLiteral("/cloud");
        QDir().mkpath(folder);
        auto& prefs = Module_Preferences::Store();
        prefs.Set(QStringLiteral("Sync_FolderPath"), folder);
        prefs.Set(QStringLiteral("Sync_ThisDeviceName"), QStringLiteral("Office"));
        prefs.Set(QStringLiteral("Sync_OtherDeviceName"), QStringLiteral("Home"));
        prefs.Set(QStringLiteral("Sync_Activated"), true);
        auto own = Sqlite::Connection::Open(folder + QStringLiteral("/Tarnwick_Changelog-Office.db"), QByteArray(), true);
        Module_Synchronisation::AddChangelogSchema(*own);
        // This computer's own recent changes, which every replayed cell is weighed against.
        const QString insert = QStringLiteral("INSERT INTO ChangeLog (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                              "PKValue, SQLStatement) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        auto& main = *Module_Database::MainDatabase;
        std::vector<qint64> objectives;
        const auto objectiveRows = main.Select(QStringLiteral("SELECT LO_ID FROM ud.UserDataLO ORDER BY LO_ID LIMIT 500"));
        for (const QVariantList& row : objectiveRows->Rows())
            objectives.push_back(row.at(0).toLongLong());
        std::vector<qint64> questions;
        const auto questionRows = main.Select(QStringLiteral("SELECT MCQ_ID FROM ud.UserDataMCQ ORDER BY MCQ_ID LIMIT 500"));
        for (const QVariantList& row : questionRows->Rows())
            questions.push_back(row.at(0).toLongLong());
        // From 10:00 on, one row every half second: the rows the other computer's log holds from
        // then are weighed against these.
        const auto stampAt = [](int seconds) {
            return QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        {
            Sqlite::Transaction transaction(*own);
            for (int i = 0; i < ownRows; ++i)
                own->Execute(insert, {stampAt(i / 2), QStringLiteral("update"), QStringLiteral("ud.UserDataLO"),
                                      QStringLiteral("Completed"), i % 2, QStringLiteral("LO_ID"), objectives[i % objectives.size()], QVariant()});
            transaction.Commit();
        }
        auto other = Sqlite::Connection::Open(folder + QStringLiteral("/Tarnwick_Changelog-Home.db"), QByteArray(), true);
        Module_Synchronisation::AddChangelogSchema(*other);
        Sqlite::Transaction transaction(*other);
        for (int i = 0; i < rows; ++i) {
            // Ten rows a second from 10:00 on.
            const QString stamp = stampAt(i / 10);
            switch (i % 4) {
            case 0:
            case 1:
                other->Execute(insert, {stamp, QStringLiteral("update"), QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"), i % 3 ? 1 : 0,
                                        QStringLiteral("LO_ID"), objectives[i % objectives.size()], QVariant()});
                break;
            case 2:
                other->Execute(insert, {stamp, QStringLiteral("update"), QStringLiteral("ud.UserDataMCQ"), QStringLiteral("SelectedAnswer"),
                                        QStringLiteral("B"), QStringLiteral("MCQ_ID"), questions[i % questions.size()], QVariant()});
                break;
            default:
                other->Execute(insert, {stamp, QStringLiteral("insert"), QStringLiteral("ud.UserDataTasks"), QVariant(), QVariant(), QVariant(),
                                        QVariant(),
                                        QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (45000, '")
                                            + Module_Synchronisation::NewUUID() + QStringLiteral("')")});
            }
        }
        transaction.Commit();
    }
};

// A replay of the other computer's whole log of `rows` rows, a quarter of them new tasks; its
// cost must grow no faster than the log (40,000 rows within five times 10,000, under 2 s): the
// rows a second stay about the same at every size.
void BM_SyncReplayRows(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    PairedStores stores(rows);
    for (auto _ : state) {
        state.PauseTiming();
        Module_Synchronisation::ResetReplayPosition();
        Module_Database::MainDatabase->Execute(QStringLiteral("DELETE FROM ud.UserDataTasks"));
        state.ResumeTiming();
        if (!Module_Synchronisation::CheckChangeLog())
            state.SkipWithError("replay failed");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SyncReplayRows)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A page display that finds ten new rows of the other computer's, stamped after everything
// here, once this computer has sent `range(0)` changes of its own over the years: what it
// weighs them against is only what it changed since.
// Each round the other computer's log gains `keys.size()` rows of `insert` (its value the round's
// parity, its key one of `keys`), then a display replays them: only the replay is timed.
template <typename Key>
void ReplayNewRowsEachRound(benchmark::State& state, Sqlite::Connection& other, const QString& insert, const std::vector<Key>& keys)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Sqlite::Transaction transaction(other);
            for (const Key& key : keys)
                other.Execute(insert, {round % 2, key});
            transaction.Commit();
        }
        ++round;
        state.ResumeTiming();
        if (!Module_Synchronisation::CheckChangeLog())
            state.SkipWithError("replay failed");
    }
}

void BM_SyncReplayTenNewRows(benchmark::State& state)
{
    PairedStores stores(100, static_cast<int>(state.range(0)));
    if (!Module_Synchronisation::CheckChangeLog())
        state.SkipWithError("first replay failed");
    std::vector<qint64> objectives;
    const auto objectiveRows = Module_Database::MainDatabase->Select(QStringLiteral("SELECT LO_ID FROM ud.UserDataLO ORDER BY LO_ID LIMIT 10"));
    for (const QVariantList& row : objectiveRows->Rows())
        objectives.push_back(row.at(0).toLongLong());
    auto other = Sqlite::Connection::Open(Module_Synchronisation::OtherDeviceSyncDatabase(), QByteArray(), false);
    const QString insert = QStringLiteral("INSERT INTO ChangeLog (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                          "PKValue) VALUES ('2026-12-02 10:00:00', 'update', 'ud.UserDataLO', 'Completed', ?, 'LO_ID', ?)");
    ReplayNewRowsEachRound(state, *other, insert, objectives);
}
BENCHMARK(BM_SyncReplayTenNewRows)->Arg(2000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same display when the ten new rows edit tasks by their UUIDs and a quarter of this
// computer's own changes over the years made tasks, whose making the replay weighs such rows
// after.
void BM_SyncReplayTenNewTaskEdits(benchmark::State& state)
{
    const int ownRows = static_cast<int>(state.range(0));
    PairedStores stores(100, 0);
    auto own = Sqlite::Connection::Open(Module_Synchronisation::ThisDeviceSyncDatabase(), QByteArray(), false);
    {
        const QString insert = QStringLiteral("INSERT INTO ChangeLog (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                              "PKValue, SQLStatement) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        Sqlite::Transaction transaction(*own);
        for (int i = 0; i < ownRows; ++i) {
            const QString stamp = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).addSecs(i / 2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (i % 4 == 3)
                own->Execute(insert, {stamp, QStringLiteral("insert"), QStringLiteral("ud.UserDataTasks"), QVariant(), QVariant(), QVariant(), QVariant(),
                                      QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (45000, '")
                                          + Module_Synchronisation::NewUUID() + QStringLiteral("')")});
            else
                own->Execute(insert, {stamp, QStringLiteral("update"), QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"), i % 2,
                                      QStringLiteral("LO_ID"), 1 + i % 400, QVariant()});
        }
        transaction.Commit();
    }
    if (!Module_Synchronisation::CheckChangeLog())
        state.SkipWithError("first replay failed");
    std::vector<QString> tasks;
    const auto taskRows = Module_Database::MainDatabase->Select(QStringLiteral("SELECT UUID FROM ud.UserDataTasks ORDER BY rowid LIMIT 10"));
    for (const QVariantList& row : taskRows->Rows())
        tasks.push_back(row.at(0).toString());
    if (tasks.size() < 10)
        state.SkipWithError("too few tasks");
    auto other = Sqlite::Connection::Open(Module_Synchronisation::OtherDeviceSyncDatabase(), QByteArray(), false);
    const QString update = QStringLiteral("INSERT INTO ChangeLog (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                          "PKValue) VALUES ('2026-12-20 10:00:00', 'update', 'ud.UserDataTasks', 'Completed', ?, 'UUID', ?)");
    ReplayNewRowsEachRound(state, *other, update, tasks);
}
BENCHMARK(BM_SyncReplayTenNewTaskEdits)->Arg(2000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// What every page display pays before it fills the page, once the other computer's log of
// `rows` rows has been read (under 2 ms also after 40,000 and 50,000), beside the same display
// with synchronisation off.
void BM_SyncPageDisplayNothingNew(benchmark::State& state)
{
    const bool on = state.range(1) != 0;
    PairedStores stores(static_cast<int>(state.range(0)));
    if (!Module_Synchronisation::CheckChangeLog())
        state.SkipWithError("first replay failed");
    Module_Preferences::Store().Set(QStringLiteral("Sync_Activated"), on);
    for (auto _ : state)
        benchmark::DoNotOptimize(Module_Synchronisation::CheckChangeLog());
    state.SetLabel(on ? "sync on" : "sync off");
}
BENCHMARK(BM_SyncPageDisplayNothingNew)->Args({100, 1})->Args({40000, 1})->Args({50000, 1})->Args({100, 0})->Unit(benchmark::kMicrosecond);

// The digest of the synchronised tables of a store grown to about 30 MB by years of tests,
// with 20,000 learning objectives every other one ticked, every question answered, 2,000 tasks
// and 200 events of its own.
void BM_SyncDigest30MB(benchmark::State& state)
{
    StartedStores started(20000, true);
    auto& main = *Module_Database::MainDatabase;
    main.Execute(QStringLiteral("UPDATE ud.UserDataMCQ SET Completed = 1, SelectedAnswer = 'B'"));
    main.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                "INSERT INTO ud.UserDataTasks (TaskName, DueDate_ID, Completed, UUID) "
                                "SELECT 'Task ' || i, 45000 + i % 90, i % 2, upper(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || "
                                "substr(hex(randomblob(2)), 2) || '-A' || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))) FROM n"));
    main.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                "INSERT INTO ud.UserDataEvent2 (Event2Name, Duration, StartDate_ID, UUID) "
                                "SELECT 'Course ' || i, 1 + i % 5, 45000 + i, upper(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || "
                                "substr(hex(randomblob(2)), 2) || '-A' || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))) FROM n"));
    started.GrowUserData(30);
    ResetProgramState();
    if (!App::Instance()->OpenGuarded()) {
        state.SkipWithError("start-up failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Module_Synchronisation::SynchronisedTablesDigest());
    state.counters["MB"] = static_cast<double>(QFileInfo(Module_Database::UserDataFile).size()) / 1e6;
}
BENCHMARK(BM_SyncDigest30MB)->Unit(benchmark::kMillisecond);

} // namespace
