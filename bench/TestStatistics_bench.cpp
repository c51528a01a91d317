// The Test Statistics page after years of practice: the list of the MCQ tests taken (its rows,
// its chart and the review of the newest test it selects), and the review of one test alone,
// with 100 and with 10,000 MCQ tests of 30 questions each in the real, encrypted user data.

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "practice/run/TestStatistics.h"
#include "practice/run/cc_TestStatistics.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int QuestionsATest = 30;
constexpr int MCQKind = 1;

// The started stores with `tests` MCQ tests taken, each of 30 of the bank's MCQs, every
// second question answered.
struct TakenTests : StartedStores {
    explicit TakenTests(qint64 tests)
    {
        auto& main = *Module_Database::MainDatabase;
        main.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ud.UserDataMyTests (Test_ID, TestType, TestDateTime, QuestionCount, Score, "
                                    "TimePerQuestion) SELECT i, 'MCQ', '🖥' || datetime(1700000000 + i * 3600, 'unixepoch'), ?, "
                                    "0.5, 60 FROM n"),
                     {tests, QuestionsATest});
        main.Execute(QStringLiteral("WITH mcq AS (SELECT MCQ_ID, ROW_NUMBER() OVER (ORDER BY MCQ_ID) - 1 AS k FROM "
                                    "MultipleChoiceQuestions), total AS (SELECT COUNT(*) AS c FROM mcq), "
                                    "n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID, SelectedAnswer) "
                                    "SELECT 1 + i / ?, mcq.MCQ_ID, CASE WHEN i % 2 THEN 'A' END FROM n, total "
                                    "JOIN mcq ON mcq.k = (i * 7) % total.c"),
                     {tests * QuestionsATest - 1, QuestionsATest});
        Module_Themes::SetTheme(Module_Themes::Themes::Classic);
    }
};

void BM_TestStatisticsListOfMCQTests(benchmark::State& state)
{
    TakenTests taken(state.range(0));
    cc_TestStatistics page;
    page.resize(1180, 660);
    for (auto _ : state) {
        page.RefreshTestStatsListbox(MCQKind);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TestStatisticsListOfMCQTests)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReviewOneMCQTest(benchmark::State& state)
{
    TakenTests taken(state.range(0));
    const qint64 test = state.range(0) / 2;
    for (auto _ : state) {
        auto rows = TestStatistics::ReviewRows(MCQKind, test);
        if (!rows || rows->RecordCount() != QuestionsATest)
            state.SkipWithError("the test's questions were not found");
        benchmark::DoNotOptimize(TestStatistics::ReviewPage(MCQKind, rows.get()));
    }
}
BENCHMARK(BM_ReviewOneMCQTest)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
