// The stores: opening both at start-up, a large array update, and a backup of a large user
// data file.

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "store/StoreRecovery.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 10000;

void BM_OpenBothStores(benchmark::State& state)
{
    StartedStores started(Rows, true);
    App::Instance()->Event_Closing();
    for (auto _ : state) {
        const bool replaced = Module_Database::CheckForNewerMainDatabase();
        Module_Database::OpenMainDatabase(replaced);
        Module_Database::OpenUserDataDatabase();
        App::Instance()->CheckUserDataSchema();
        Module_Database::AttachUserDataDatabase();
        state.PauseTiming();
        Module_Database::CloseMainDatabase();
        Module_Database::CloseUserDataDatabase();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBothStores)->Unit(benchmark::kMillisecond);

void BM_ArrayUpdate10k(benchmark::State& state)
{
    StartedStores started(Rows, true);
    std::vector<qint64> values(Rows), keys(Rows);
    for (int i = 0; i < Rows; ++i) {
        keys[i] = i + 1;
        values[i] = 1;
    }
    for (auto _ : state) {
        if (!Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"),
                                                         QStringLiteral("LO_ID"), values, keys))
            state.SkipWithError("update failed");
    }
}
BENCHMARK(BM_ArrayUpdate10k)->Unit(benchmark::kMillisecond);

void BM_Backup10kTicks(benchmark::State& state)
{
    StartedStores started(Rows, true);
    qint64 second = 0;
    for (auto _ : state) {
        // A new name each time, as backups taken a second apart would have.
        Clock::SetNow([second = ++second] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(second); });
        Module_Database::BackupUserData(false);
    }
    Clock::SetNow({});
}
BENCHMARK(BM_Backup10kTicks)->Unit(benchmark::kMillisecond);

// The opening's check of the user data on a store of about 30 MB: every page read back and
// authenticated, and the b-trees checked (the check runs at every start).
void BM_UserDataCheck30MB(benchmark::State& state)
{
    StartedStores started;
    started.GrowUserData(30);
    const QString path = Module_Database::UserDataFile;
    for (auto _ : state) {
        if (StoreRecovery::InspectStore(path, Module_Database::EncryptKey(), true) != StoreRecovery::StoreState::Sound)
            state.SkipWithError("the store failed its check");
    }
    state.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_UserDataCheck30MB)->Unit(benchmark::kMillisecond);

} // namespace
