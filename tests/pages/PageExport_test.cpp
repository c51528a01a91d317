// "Export Page" without a window: every list's text byte for byte under its preferences, the
// search's text from the kept record sets, the file names, and the save step (dialog, file,
// opening, cancel) driven from the page on show.

#include "pages/SearchTestSupport.h"

#include "app/Module_Global.h"
#include "mainwindow/Module_Navigation.h"
#include "search/Module_GlobalSearch.h"
#include "search/Module_PageExport.h"

#include <QFile>

namespace {

using namespace Module_PageExport;
using Module_ListRecords::Record;
using Module_ListRecords::RecordList;
using Module_Navigation::PageEnum;

QString MCQBlock(const char* question, const char* answer, const char* reason)
{
    return QString::fromUtf8(question) + "\nA. \nB. \nC. \nD. \nE. \nAnswer: " + QString::fromUtf8(answer) + "\nReason: " +
           QString::fromUtf8(reason) + "\n\n";
}

class PageExportTest : public SearchTest::SearchTest {
protected:
    static PageText TopicList(PageEnum page, const char* topic)
    {
        auto rows = Module_ListRecords::GetMainDatabaseRecordSet(page, QString::fromLatin1(topic), QString());
        return page == PageEnum::LearningObjectives ? LearningObjectivesText(rows.get()) : MCQsText(rows.get());
    }
    static Record Row(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        Record record;
        for (const auto& [key, value] : values)
            record.insert(QString::fromLatin1(key), value);
        return record;
    }
    void ShowTopicPage(PageEnum page)
    {
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
        Module_Navigation::SelectedTopicCat1 = QStringLiteral("1");
        Module_Navigation::SelectedPage = page;
    }
};

TEST_F(PageExportTest, PassRatesAreWrittenWithoutTheLocale)
{
    const std::pair<double, const char*> cases[] = {{0, ".0%"},      {0.655, "65.5%"}, {1, "100.0%"},
                                                    {0.05, "5.0%"},   {0.004, ".4%"},   {-1, "(pass rate not published)"}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(ListPassRate(rate), QString::fromLatin1(text)) << rate;
}

TEST_F(PageExportTest, TopicListsGroupBySubtopicAndFollowTheirPools)
{
    const QString ticked = "OUTPUT\nXX 1.1\tUnranked\nAR 1.9\tNine\n";
    const QString blocks = MCQBlock("Cardiac output and preload", "A", "because") + MCQBlock("Heart rate", "", "") +
                           MCQBlock("PRELOAD in sepsis", "", "why");
    struct Case {
        const char* name;
        PageEnum page;
        const char* topic;
        const char* poolKey;
        const char* pool;
        QString text;
        const char* fileName;
    } cases[] = {
        {"objectives", PageEnum::LearningObjectives, "1", "LOPool", "All",
         ticked + "AR 1.10\tTen\nIT 2.1\tIntegrate\nSS 1.1\tShared\n\nPRESSURE\nSS 1.1\tShared\n", "LO - Cardiovascular"},
        {"objectives not done, any case", PageEnum::LearningObjectives, "1", "LOPool", "nEw",
         ticked + "IT 2.1\tIntegrate\nSS 1.1\tShared\n\nPRESSURE\nSS 1.1\tShared\n", "LO - Cardiovascular"},
        {"objectives of no topic", PageEnum::LearningObjectives, "2", "LOPool", "All", "", "LO - "},
        {"MCQs", PageEnum::MCQs, "1", "MCQQuestionPool", "AllQuestions",
         "OUTPUT\n" + blocks + "\nPRESSURE\n" + MCQBlock("Afterload", " ", "") +
             MCQBlock("Stroke volume", "C", "preload only in the reason"),
         "MCQ - Cardiovascular"},
        // Ticked questions go; those without a progress row stay.
        {"new MCQs", PageEnum::MCQs, "1", "MCQQuestionPool", "newquestions",
         "OUTPUT\n" + MCQBlock("Heart rate", "", "") + MCQBlock("PRELOAD in sepsis", "", "why") + "\nPRESSURE\n" +
             MCQBlock("Afterload", " ", "") + MCQBlock("Stroke volume", "C", "preload only in the reason"),
         "MCQ - Cardiovascular"},
        {"MCQs of no topic", PageEnum::MCQs, "", "MCQQuestionPool", "AllQuestions", "", "MCQ - "},
    };
    for (const Case& c : cases) {
        SetPreference(QString::fromLatin1(c.poolKey), QString::fromLatin1(c.pool));
        const PageText page = TopicList(c.page, c.topic);
        EXPECT_EQ(page.text, c.text) << c.name;
        EXPECT_EQ(page.name, QString::fromLatin1(c.fileName)) << c.name;
    }
    // Every objective done and hidden: the headings alone.
    SetPreference(QStringLiteral("LOPool"), QStringLiteral("New"));
    Bank().Execute(QStringLiteral("INSERT OR REPLACE INTO ud.UserDataLO VALUES (101, 1), (102, 1), (103, 1), (104, 1)"));
    EXPECT_EQ(TopicList(PageEnum::LearningObjectives, "1").text, QStringLiteral("OUTPUT\n\nPRESSURE\n"));
}

TEST_F(PageExportTest, SAQAndVivaListsWriteThePageRowsWithTheTicksStoredNow)
{
    // As the SAQ page holds them: its ticks were read when it was filled, since when SAQ 200
    // and 203 have been ticked in the store.
    const RecordList saqs = {
        Row({{"SAQ_ID", 200}, {"TopicName", "Cardiovascular"}, {"SubtopicName", "Output"}, {"PaperQuestionNo", "2012B01"},
             {"Question", "Describe cardiac output"}, {"PassRate", 0.1}, {"Completed", 0}}),
        Row({{"SAQ_ID", 201}, {"TopicName", "Cardiovascular"}, {"SubtopicName", "output"}, {"PaperQuestionNo", "2013A05"},
             {"Question", "Explain <b>preload</b>"}, {"PassRate", 0.5}, {"Completed", QVariant()}}),
        Row({{"SAQ_ID", 203}, {"TopicName", "Cardiovascular"}, {"SubtopicName", "Pressure"}, {"PaperQuestionNo", "2013B07"},
             {"Question", "Compare"}, {"PassRate", 1.0}, {"Completed", 0}}),
        Row({{"SAQ_ID", 202}, {"TopicName", "Cardiovascular"}, {"SubtopicName", "Pressure"}, {"PaperQuestionNo", "2014B03"},
             {"Question", "Outline pressure"}, {"PassRate", -1.0}, {"Completed", 0}}),
        Row({{"SAQ_ID", 200}, {"TopicName", "Cardiovascular"}, {"SubtopicName", "Output"}, {"PaperQuestionNo", "2012B01"},
             {"Question", "Describe cardiac output"}, {"PassRate", 0.1}, {"Completed", 0}}),
    };
    const QString line200 = "2012B01\tDescribe cardiac output\t10.0%\n";
    const QString line201 = "2013A05\tExplain <b>preload</b>\t50.0%\n";
    const QString line203 = "2013B07\tCompare\t100.0%\n";
    const QString line202 = "2014B03\tOutline pressure\t(pass rate not published)\n";
    struct Case {
        const char* order;
        const char* pool;
        QString text;
    } cases[] = {
        {"Subtopic", "AllQuestions", "OUTPUT\n" + line200 + line201 + "\nPRESSURE\n" + line203 + line202 + "\nOUTPUT\n" + line200},
        {"subtopic", "NewQuestions", "OUTPUT\n" + line201 + "\nPRESSURE\n" + line202 + "\nOUTPUT\n"},
        {"PassRate", "AllQuestions", line200 + line201 + line203 + line202 + line200},
        {"Paper", "newQUESTIONS", line201 + line202},
        {"Paper", "Something else", line200 + line201 + line203 + line202 + line200},
    };
    for (const Case& c : cases) {
        SetPreference(QStringLiteral("SAQOrder"), QString::fromLatin1(c.order));
        SetPreference(QStringLiteral("SAQQuestionPool"), QString::fromLatin1(c.pool));
        const PageText page = SAQsText(saqs);
        EXPECT_EQ(page.text, c.text) << c.order << " " << c.pool;
        EXPECT_EQ(page.name, QStringLiteral("SAQ - Cardiovascular"));
    }
    SetPreference(QStringLiteral("SAQOrder"), QStringLiteral("Subtopic"));
    // The first row always has a heading, even an empty one.
    EXPECT_EQ(SAQsText({Row({{"SAQ_ID", 204}, {"PaperQuestionNo", "2010A02"}, {"Question", "Define"}, {"PassRate", 0.0}})}).text,
              QStringLiteral("\n2010A02\tDefine\t.0%\n"));
    EXPECT_EQ(SAQsText({}).text, QString());
    EXPECT_EQ(SAQsText({}).name, QStringLiteral("SAQ - "));

    const RecordList vivas = {
        Row({{"TopicName", "Cardiovascular"}, {"SubtopicName", ""}, {"Paper_fID", "2010A"}, {"DUZORVivaTopic", "Orphan"},
             {"OpeningQuestion", ""}, {"Comment", ""}}),
        Row({{"TopicName", "Cardiovascular"}, {"SubtopicName", "Output"}, {"Paper_fID", "2013A"}, {"DUZORVivaTopic", "Preload"},
             {"OpeningQuestion", "Describe preload"}, {"Comment", QVariant()}}),
        Row({{"TopicName", "Cardiovascular"}, {"SubtopicName", "OUTPUT"}, {"Paper_fID", "2012B"}, {"DUZORVivaTopic", ""},
             {"OpeningQuestion", "Preload & afterload"}, {"Comment", "Examiners liked\ndiagrams"}}),
        Row({{"TopicName", "Cardiovascular"}, {"SubtopicName", "Pressure"}, {"Paper_fID", "2015A"}, {"DUZORVivaTopic", ""},
             {"OpeningQuestion", ""}, {"Comment", ""}}),
    };
    const PageText viva = VivasText(vivas);
    EXPECT_EQ(viva.text, QStringLiteral("2010A\tOrphan\nOUTPUT\n2013A\tDescribe preload\n2012B\tPreload & afterload\n"
                                        "Examiners liked\ndiagrams\n\nPRESSURE\n2015A\t\n"));
    EXPECT_EQ(viva.name, QStringLiteral("Viva - Cardiovascular"));
    EXPECT_EQ(VivasText({}).text, QString());
    EXPECT_EQ(VivasText({}).name, QStringLiteral("Viva - "));
}

TEST_F(PageExportTest, ThePassRateListReadsFromItsFirstRow)
{
    Sqlite::RecordSet rows({"PaperQuestionNo", "Question", "PassRate", "udCompleted"},
                           {{"2011A01", "No rate", QVariant(), 0},
                            {"2014B03", "Outline pressure", -1.0, 0},
                            {"2010A02", "Define pressure", 0.0, 1},
                            {"2012B01", "Describe", 0.004, 0},
                            {"2013B07", "Compare", 1.0, QVariant()}});
    // A list the page has read stands after its last row.
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
    }
    const QString all = "2011A01\tNo rate\t.0%\n2014B03\tOutline pressure\t(pass rate not published)\n2010A02\tDefine pressure\t.0%\n"
                        "2012B01\tDescribe\t.4%\n2013B07\tCompare\t100.0%\n";
    PageText page = SAQsByPassRateText(&rows);
    EXPECT_EQ(page.text, all);
    EXPECT_EQ(page.name, QStringLiteral("SAQs By Pass Rate"));
    SetPreference(QStringLiteral("SAQQuestionPool"), QStringLiteral("NewQuestions"));
    EXPECT_EQ(SAQsByPassRateText(&rows).text, QString(all).remove(QStringLiteral("2010A02\tDefine pressure\t.0%\n")));
    Sqlite::RecordSet none({"PaperQuestionNo", "Question", "PassRate", "udCompleted"}, {});
    EXPECT_EQ(SAQsByPassRateText(&none).text, QString());
    EXPECT_THROW(SAQsByPassRateText(nullptr), NilObjectError);
}

TEST_F(PageExportTest, TheSearchExportWritesTheKeptHitsWithoutConcepts)
{
    const auto search = [](const char* text) {
        QStringList captions;
        Module_GlobalSearch::RunSearch(QString::fromUtf8(text), captions);
        Module_Global::mGlobalSearchTerm = Module_Global::HTMLify(QString::fromUtf8(text));
        return GlobalSearchText();
    };
    const QString mcqs = MCQBlock("PRELOAD in sepsis", "", "why") + MCQBlock("Cardiac output and preload", "A", "because");
    const QString expected = "LEARNING OBJECTIVES\nAR 3.1\tDescribe preload\n\n"
                             "SHORT ANSWER QUESTIONS\n2013A05\tExplain preload\t50.0%\n\n"
                             "\nMULTIPLE CHOICE QUESTIONS\n" + mcqs + "\n"
                             "\nVIVAS\n2014B\tHeart rate and preload\n2013A\tDescribe preload\n2012B\tPreload and afterload\n\n";
    PageText page = search("preload");
    EXPECT_EQ(page.text, expected);
    EXPECT_EQ(page.name, QStringLiteral("Global Search - preload"));
    // Exporting again reads the same rows from the first.
    EXPECT_EQ(GlobalSearchText().text, expected);

    EXPECT_EQ(search("sepsis").text, "\nMULTIPLE CHOICE QUESTIONS\n" + MCQBlock("PRELOAD in sepsis", "", "why") + "\n");
    page = search("stretch");
    EXPECT_EQ(page.text, QString());
    EXPECT_EQ(page.name, QStringLiteral("Global Search - stretch"));
    EXPECT_EQ(search("a&b \"c\" <d>").name, QStringLiteral("Global Search - a&b \"c\" <d>"));
    // A slot without a record set is left out.
    search("preload");
    Module_Database::mGlobalSearchRecordSet[0].reset();
    EXPECT_TRUE(GlobalSearchText().text.startsWith(QStringLiteral("SHORT ANSWER QUESTIONS\n")));
}

TEST_F(PageExportTest, ExportPageOffersTheNamedFileThenWritesAndOpensIt)
{
    ShowTopicPage(PageEnum::LearningObjectives);
    const QString file = TempRoot() + QStringLiteral("/objectives.txt");
    WriteFile(file, "an older export that is longer than the new one ...........................................");
    dialogs->fileAnswers.push_back(file);
    ExportLayoutToText();
    ASSERT_EQ(dialogs->fileDialogs, QStringList{"Choose a location to save the exported file"});
    EXPECT_EQ(dialogs->fileDialogSuggestions, QStringList{"LO - Cardiovascular.txt"});
    EXPECT_EQ(ReadFile(file), QByteArray("OUTPUT\nXX 1.1\tUnranked\nAR 1.9\tNine\nAR 1.10\tTen\nIT 2.1\tIntegrate\nSS 1.1\tShared\n\n"
                                         "PRESSURE\nSS 1.1\tShared\n"));
    EXPECT_EQ(desktop->openedFiles, QStringList{file});

    // Cancelled: nothing written, nothing opened, nothing said.
    ShowTopicPage(PageEnum::MCQs);
    ExportLayoutToText();
    EXPECT_EQ(dialogs->fileDialogSuggestions.last(), QStringLiteral("MCQ - Cardiovascular.txt"));
    EXPECT_EQ(desktop->openedFiles.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.empty() && dialogs->messageDialogs.empty());

    // The search page exports what the search kept; a page without an export offers nothing.
    QStringList captions;
    Module_GlobalSearch::RunSearch(QStringLiteral("sepsis"), captions);
    Module_Global::mGlobalSearchTerm = QStringLiteral("sepsis");
    ShowTopicPage(PageEnum::GlobalSearch);
    ExportLayoutToText();
    EXPECT_EQ(dialogs->fileDialogSuggestions.last(), QStringLiteral("Global Search - sepsis.txt"));
    ShowTopicPage(PageEnum::Dashboard);
    ExportLayoutToText();
    EXPECT_EQ(dialogs->fileDialogs.size(), 3);

    // A list whose query fails ends the export after its one report, with no dialog.
    ShowTopicPage(PageEnum::LearningObjectives);
    Bank().Execute(QStringLiteral("DROP TABLE tblJoinSubtopicLO"));
    EXPECT_THROW(ExportLayoutToText(), NilObjectError);
    EXPECT_EQ(dialogs->fileDialogs.size(), 3);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
}

} // namespace
