// Filling the SAQ list of the topic with the most SAQs, on the shipped bank (argument 0) and
// the ten-times bank (argument 1, skipped when it has not been built): the record query, the
// related groups and sort, the body and the page template, up to the page file written.
// Target: under 50 ms on the scaled bank.

#include "support/TarnwickTest.h"

#include "app/App.h"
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

QString BankPath(int scaled)
{
    return scaled ? TestBundleFolder() + QStringLiteral("/../bench-data/encryptDUZORQB-x10.db")
                  : TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db");
}

// The bank read-only as the main connection, an empty user data beside it, the program's
// settings, preferences, templates and theme; all dropped at the end.
struct ListBench {
    QTemporaryDir home;
    std::shared_ptr<Sqlite::Connection> bank;
    qint64 topic = 0;

    explicit ListBench(benchmark::State& state)
    {
        const QString path = BankPath(static_cast<int>(state.range(0)));
        if (!QFileInfo::exists(path)) {
            state.SkipWithError("bank not built");
            return;
        }
        for (const char* folder : {"/appdata", "/tmp", "/Documents"})
            QDir().mkpath(home.path() + QLatin1String(folder));
        Paths::SetOverrides({TestBundleFolder(), home.path() + QStringLiteral("/appdata"),
                             home.path() + QStringLiteral("/tmp"), home.path() + QStringLiteral("/Documents")});
        ResetProgramState();
        Edition::SetSettings(Edition::Load(TestBundleFolder() + QStringLiteral("/Edition.json")));
        App::Instance()->SetProgramSettings();
        App::Instance()->InitializePreferences();
        Module_Themes::InitializeThemes();
        Module_Themes::SetTheme(Module_Themes::Themes::Classic);
        Module_Web::ListLayoutHTML = Module_Utilities::LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("ListLayoutTemplate.html"));
        Module_Web::ListLayoutCSS = Module_Utilities::LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("ListLayout.css"));

        // A copy, since the attached user data needs a writable connection.
        const QString copy = home.path() + QStringLiteral("/bank.db");
        QFile::copy(path, copy);
        bank = Sqlite::Connection::Open(copy, Db::EncryptKey(), false, false);
        bank->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
        bank->Execute(QStringLiteral("CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER);"
                                     "INSERT INTO ud.UserDataSAQ (SAQ_ID) SELECT SAQ_ID FROM ShortAnswerQuestions;"
                                     "UPDATE ud.UserDataSAQ SET Completed = 1 WHERE SAQ_ID % 3 = 0;"));
        Db::MainDatabase = bank;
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
    ~ListBench()
    {
        Db::ResetLookups();
        Db::MainDatabase.reset();
        ResetProgramState();
        Paths::SetOverrides({});
    }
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
