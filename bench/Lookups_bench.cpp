// The content lookups on the shipped bank (argument 0) and the ten-times bank (argument 1,
// skipped when it has not been built): copy plus index, each dictionary build, and a whole
// run of the resource thread on one core.

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "app/EditionSettings.h"
#include "lookups/LoadResourcesThread.h"
#include "lookups/Module_Database_Lookups.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

namespace Db = Module_Database;

// The bank opened read-only as the main connection, lookups empty; all dropped at the end.
struct OpenBank {
    std::shared_ptr<Sqlite::Connection> bank;
    explicit OpenBank(benchmark::State& state)
    {
        const QString path = BenchBankOrSkip(state);
        if (path.isEmpty())
            return;
        Edition::SetSettings(TestEdition());
        bank = Sqlite::Connection::Open(path, Db::EncryptKey(), false, true);
        Db::ResetLookups();
    }
    ~OpenBank() { Db::ResetLookups(); }
};

void BM_LookupCloneAndIndex(benchmark::State& state)
{
    OpenBank open(state);
    if (!open.bank)
        return;
    for (auto _ : state)
        Db::CloneInMemory(*open.bank);
}
BENCHMARK(BM_LookupCloneAndIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One lookup built again and again from one copy; `clear` drops what the build must redo. The
// lookups it is made from are built before the clock starts, so that the first round does not
// count their builds.
template <typename Build, typename Clear>
void BuildRepeatedly(benchmark::State& state, Build build, Clear clear, std::function<void()> madeFrom = {})
{
    OpenBank open(state);
    if (!open.bank)
        return;
    Db::CloneInMemory(*open.bank);
    if (madeFrom)
        madeFrom();
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        state.ResumeTiming();
        if (!build())
            state.SkipWithError("build failed");
    }
}

void BM_LookupRelatedSAQ(benchmark::State& state)
{
    BuildRepeatedly(state, [] { return Db::RelatedSAQDict() != nullptr; }, [] { Db::SetRelatedSAQDict(nullptr); });
}
BENCHMARK(BM_LookupRelatedSAQ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LookupDefinitionId(benchmark::State& state)
{
    BuildRepeatedly(state, [] { return Db::DefinitionIdLookup() != nullptr; }, [] { Db::SetDefinitionIdLookup(nullptr); });
}
BENCHMARK(BM_LookupDefinitionId)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LookupDefinitionDict(benchmark::State& state)
{
    BuildRepeatedly(
        state, [] { return Db::DefinitionDict() != nullptr; }, [] { Db::SetDefinitionDict(nullptr); }, [] { Db::DefinitionIdLookup(); });
}
BENCHMARK(BM_LookupDefinitionDict)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LookupTopicDefinition(benchmark::State& state)
{
    // The related-SAQ lookup stays unbuilt, so the closing rule keeps the copy for the next round.
    BuildRepeatedly(
        state, [] { return Db::TopicDefinitionLookup() != nullptr; }, [] { Db::SetTopicDefinitionLookup(nullptr); },
        [] { Db::DefinitionDict(); });
}
BENCHMARK(BM_LookupTopicDefinition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What one restart costs: the copy on the event-loop thread, then the run, here on this thread.
void BM_LookupResourceThreadRun(benchmark::State& state)
{
    OpenBank open(state);
    if (!open.bank)
        return;
    for (auto _ : state) {
        Db::CloneInMemory(*open.bank);
        LoadResourcesThread::LoadResourcesThread_Run();
        if (!Db::LoadedTopicDefinitionLookup)
            state.SkipWithError("run failed");
    }
}
BENCHMARK(BM_LookupResourceThreadRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
