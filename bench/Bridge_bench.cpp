// The page bridge: 10,000 tick messages through the dispatcher, each written to the user data
// and logged, on the program's real (encrypted, file-backed) stores. Target: all written in
// under a second.

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "bridge/Module_Web_Bridge.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Ticks = 10000;


QStringList TickMessages(const char* completed)
{
    QStringList messages;
    for (int i = 1; i <= Ticks; ++i)
        messages << QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"%2"})").arg(i).arg(QLatin1String(completed));
    return messages;
}

// Arg 0: the stores as the program opens them (the user data with a write-ahead log). Arg 1:
// the user data with a rollback journal and a disk flush at every commit, to show what that
// durability would cost. Arg 2: the user data in memory (the dispatcher alone). Arg 3: as arg 0
// on a plain copy of the user data, to show what the encryption costs.
void BM_Dispatch10kTicks(benchmark::State& state)
{
    StartedStores stores(Ticks);
    auto& main = *Module_Database::MainDatabase;
    if (state.range(0) == 1) {
        main.Execute(QStringLiteral("PRAGMA ud.journal_mode = DELETE"));
        main.Execute(QStringLiteral("PRAGMA ud.synchronous = FULL"));
    } else if (state.range(0) == 2) {
        main.Execute(QStringLiteral("DETACH DATABASE ud"));
        main.Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
        main.Execute(QStringLiteral("CREATE TABLE ud.UserDataLO (LO_ID INTEGER, Completed INTEGER, PRIMARY KEY(LO_ID))"));
        main.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ud.UserDataLO (LO_ID, Completed) SELECT i, 0 FROM n"),
                     {Ticks});
    } else if (state.range(0) == 3) {
        const QString plain = QDir(Module_Utilities::AppDataFolder()).filePath(QStringLiteral("PlainUserData.db"));
        main.Execute(QStringLiteral("VACUUM ud INTO ?"), {plain});
        main.Execute(QStringLiteral("DETACH DATABASE ud"));
        main.Execute(QStringLiteral("ATTACH DATABASE ? AS ud"), {plain});
        main.Execute(QStringLiteral("PRAGMA ud.journal_mode = WAL"));
        main.Execute(QStringLiteral("PRAGMA ud.synchronous = NORMAL"));
    }
    const QStringList on = TickMessages("t"), off = TickMessages("f");
    bool tick = true;
    for (auto _ : state) {
        for (const QString& message : tick ? on : off)
            Module_Web::ParseHTMLViewerOutput(message);
        tick = !tick;
    }
    const auto rows = Module_Database::MainDatabase->Select(QStringLiteral("SELECT SUM(Completed) FROM ud.UserDataLO"));
    if (rows->Field(0).toInt() != (tick ? 0 : Ticks))
        state.SkipWithError("not every tick was written");
    state.SetItemsProcessed(state.iterations() * Ticks);
}
BENCHMARK(BM_Dispatch10kTicks)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
