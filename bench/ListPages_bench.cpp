// Filling the SAQ list of the topic with the most SAQs, on the shipped bank (argument 0) and
// the ten-times bank (argument 1, skipped when it has not been built): the record query, the
// related groups and sort, the body and the page template, up to the page file written.
// Target: under 50 ms on the scaled bank.

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/EditionSettings.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "html/Module_Web.h"
#include "lookups/Module_Database_Lookups.h"
#include "pages/saq/Module_SAQLists.h"
#include "pages/topics/Module_ListBodies.h"
#include "pages/topics/Module_ListRecords.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

namespace Db = Module_Database;
using Module_Navigation::PageEnum;

// The bank with an SAQ progress row for every SAQ, a third of them ticked, the lookups built,
// and its topic with the most SAQ links.
struct ListBench : BankBench {
    qint64 topic = 0;

    explicit ListBench(benchmark::State& state) : BankBench(state)
    {
        if (!bank)
            return;
        bank->Execute(QStringLiteral("CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER);"
                                     "INSERT INTO ud.UserDataSAQ (SAQ_ID) SELECT SAQ_ID FROM ShortAnswerQuestions;"
                                     "UPDATE ud.UserDataSAQ SET Completed = 1 WHERE SAQ_ID % 3 = 0;"));
        Db::ResetLookups();
        Db::CloneInMemory(*bank);
        Db::RelatedSAQDict();
        const auto largest = bank->Select(QStringLiteral("SELECT st.Topic_fID FROM tblJoinSubtopicSAQ jt JOIN Subtopics st "
                                                         "ON jt.Subtopic_fID = st.Subtopic_ID GROUP BY st.Topic_fID "
                                                         "ORDER BY COUNT(*) DESC LIMIT 1"));
        topic = largest->Field(0).toLongLong();
        state.counters["links"] = static_cast<double>(
            Module_ListRecords::GetRecords(PageEnum::SAQs, {{QStringLiteral("Topic_ID"), topic}}).size());
    }
    ~ListBench() { Db::ResetLookups(); }
};

void BM_FillSAQListOfLargestTopic(benchmark::State& state)
{
    ListBench bench(state);
    if (!bench.bank)
        return;
    for (auto _ : state) {
        Module_ListRecords::RecordList records =
            Module_ListRecords::GetRecords(PageEnum::SAQs, {{QStringLiteral("Topic_ID"), bench.topic}});
        Module_ListRecords::AddSAQQuestionGroupfID(records);
        Module_SAQLists::SortSAQs(records);
        const QString html = Module_Web::HTMLListLayoutFromTemplate(Module_SAQLists::SAQListBody(records, false), true, QString(),
                                                                    QString(), QString());
        if (Module_Web::WritePageFile(html, QStringLiteral("TempListLayout.html")).isEmpty())
            state.SkipWithError("page not written");
    }
}
BENCHMARK(BM_FillSAQListOfLargestTopic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FillMCQListOfLargestTopic(benchmark::State& state)
{
    ListBench bench(state);
    if (!bench.bank)
        return;
    bench.bank->Execute(QStringLiteral("CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER PRIMARY KEY, Completed INTEGER, SelectedAnswer TEXT)"));
    for (auto _ : state) {
        Module_ListRecords::RecordList records =
            Module_ListRecords::GetRecords(PageEnum::MCQs, {{QStringLiteral("Topic_ID"), bench.topic}});
        Module_ListRecords::AddKeywordfID(records, Module_ListRecords::KeywordType::MCQ, bench.topic);
        Module_ListBodies::SortMCQs(records);
        const QString html = Module_Web::HTMLListLayoutFromTemplate(Module_ListBodies::MCQListBody(records), true, QString(),
                                                                    QString(), QString());
        if (Module_Web::WritePageFile(html, QStringLiteral("TempListLayout.html")).isEmpty())
            state.SkipWithError("page not written");
    }
}
BENCHMARK(BM_FillMCQListOfLargestTopic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
