// "Export Page" without a window: every list's text byte for byte under its preferences, the
// search's text from the kept record sets, the file names, and the save step (dialog, file,
// opening, cancel) driven from the page on show.

#include "pages/SearchTestSupport.h"

#include "app/Module_Global.h"
#include "navigation/Module_Navigation.h"
#include "search/Module_GlobalSearch.h"
#include "search/ui/Module_PageExport.h"

#include <QFile>

namespace {

using namespace Module_PageExport;
using Module_ListRecords::Record;
using Module_ListRecords::RecordList;
using Module_Navigation::PageEnum;

// Builds the expected text of one exported question, with its five options empty as in the
// questions of these tests, and ends it with a blank line. Questions in a topic list, a paper and
// a search result share this layout, so their tests use it alike; a change to the exported block
// has to be made here once.
QString MCQBlock(const char* question, const char* answer, const char* reason)
{
    return QString::fromUtf8(question) + "\nA. \nB. \nC. \nD. \nE. \nAnswer: " + QString::fromUtf8(answer) + "\nReason: " +
           QString::fromUtf8(reason) + "\n\n";
}

class PageExportTest : public SearchTest::SearchTest {
protected:
    // Runs the query and the text function together. It serves the two topic lists that are
    // exported from a record set; any page other than LearningObjectives is treated as MCQs.
    static PageText TopicList(PageEnum page, const char* topic)
    {
        // The owner of the rows stays in scope until the text is built, since the text function
        // gets a bare pointer.
        auto rows = Module_ListRecords::GetMainDatabaseRecordSet(page, QString::fromLatin1(topic), QString());
        return page == PageEnum::LearningObjectives ? LearningObjectivesText(rows.get()) : MCQsText(rows.get());
    }
    // Builds a record as a page would hold it. Fields left out are really absent, which matters
    // because some functions throw on a missing field while others take it as empty.
    static Record Row(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        Record record;
        for (const auto& [key, value] : values)
            record.insert(QString::fromLatin1(key), value);
        return record;
    }
    // Puts topic 1 and the page into the navigation state that ExportLayoutToText reads, so no
    // window is needed.
    void ShowTopicPage(PageEnum page)
    {
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
        Module_Navigation::SelectedTopicCat1 = QStringLiteral("1");
        Module_Navigation::SelectedPage = page;
    }
};

TEST_F(PageExportTest, PassRatesAreWrittenWithoutTheLocale)
{
    // A rate is a fraction written with one decimal and a point: 0.655 gives 65.5%. 0 is a real
    // rate and is printed, while -1 means that none was published.
    const std::pair<double, const char*> cases[] = {{0, "0.0%"},     {0.655, "65.5%"}, {1, "100.0%"},
                                                    {0.05, "5.0%"},   {0.004, "0.4%"},  {-1, "(pass rate not published)"}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(ListPassRate(rate), QString::fromLatin1(text)) << rate;
}

TEST_F(PageExportTest, TopicListsGroupBySubtopicAndFollowTheirPools)
{
    // The lines that both pools share. The All and New lists differ in one line, AR 1.10, the
    // objective that is done.
    const QString ticked = "OUTPUT\nXX 1.1\tUnranked\nAR 1.9\tNine\n";
    // The OUTPUT questions of the full list. NewQuestions drops the first of them, the ticked one,
    // so that case spells out the other two.
    const QString blocks = MCQBlock("Cardiac output and preload", "A", "because") + MCQBlock("Heart rate", "", "") +
                           MCQBlock("PRELOAD in sepsis", "", "why");
    // Each case stores one pool preference, runs the query for its topic and compares text and
    // file name. The pools are also given in odd case, such as nEw, because their stored value is
    // compared without regard to it.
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
        // The topic's name comes with the rows, so a topic without rows leaves the file name at
        // the prefix and dash, and the text empty.
        const PageText page = TopicList(c.page, c.topic);
        EXPECT_EQ(page.text, c.text) << c.name;
        EXPECT_EQ(page.name, QString::fromLatin1(c.fileName)) << c.name;
    }
    // Every objective done and hidden: the headings alone.
    SetPreference(QStringLiteral("LOPool"), QStringLiteral("New"));
    // 100 is not in the list because it is done already; the four ids added here complete the
    // topic. REPLACE makes the statement work whether or not a row exists.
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
    // SAQ lines are question number, question and rate, parted by tabs, and markup in the question
    // is written as it stands.
    const QString line200 = "2012B01\tDescribe cardiac output\t10.0%\n";
    const QString line201 = "2013A05\tExplain <b>preload</b>\t50.0%\n";
    const QString line203 = "2013B07\tCompare\t100.0%\n";
    const QString line202 = "2014B03\tOutline pressure\t(pass rate not published)\n";
    // Headings appear in Subtopic order only and are decided by comparing a row with the one
    // before it, without regard to case. So Output and output share a heading, while the last row,
    // again under Output after Pressure, gets a new one.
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
        // A pool value that is not known, as in the last case, hides nothing.
        const PageText page = SAQsText(saqs);
        EXPECT_EQ(page.text, c.text) << c.order << " " << c.pool;
        EXPECT_EQ(page.name, QStringLiteral("SAQ - Cardiovascular"));
    }
    SetPreference(QStringLiteral("SAQOrder"), QStringLiteral("Subtopic"));
    // The first row always has a heading, even an empty one.
    EXPECT_EQ(SAQsText({Row({{"SAQ_ID", 204}, {"PaperQuestionNo", "2010A02"}, {"Question", "Define"}, {"PassRate", 0.0}})}).text,
              QStringLiteral("\n2010A02\tDefine\t0.0%\n"));
    // An empty list gives empty text and a name without a topic, not an error.
    EXPECT_EQ(SAQsText({}).text, QString());
    EXPECT_EQ(SAQsText({}).name, QStringLiteral("SAQ - "));

    // Made to cover the fallbacks: no subtopic, no opening question, a null and an empty comment,
    // and a subtopic that differs in case alone.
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
    // The opening question is written if there is one, otherwise the topic: Orphan is used,
    // Preload is not. With neither, the line ends after the tab. A comment follows on its own line
    // only when it has text. An empty subtopic at the start gets no heading, unlike in the SAQ
    // list.
    EXPECT_EQ(viva.text, QStringLiteral("2010A\tOrphan\nOUTPUT\n2013A\tDescribe preload\n2012B\tPreload & afterload\n"
                                        "Examiners liked\ndiagrams\n\nPRESSURE\n2015A\t\n"));
    EXPECT_EQ(viva.name, QStringLiteral("Viva - Cardiovascular"));
    EXPECT_EQ(VivasText({}).text, QString());
    EXPECT_EQ(VivasText({}).name, QStringLiteral("Viva - "));
}

TEST_F(PageExportTest, ThePassRateListReadsFromItsFirstRow)
{
    // Built in memory from column names and rows. There is no SAQ id among the columns, so ticks
    // can come only from udCompleted, not from the store as in the topic list.
    Sqlite::RecordSet rows({"PaperQuestionNo", "Question", "PassRate", "udCompleted"},
                           {{"2011A01", "No rate", QVariant(), 0},
                            {"2014B03", "Outline pressure", -1.0, 0},
                            {"2010A02", "Define pressure", 0.0, 1},
                            {"2012B01", "Describe", 0.004, 0},
                            {"2013B07", "Compare", 1.0, QVariant()}});
    // A list the page has read stands after its last row.
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
    }
    const QString all = "2011A01\tNo rate\t0.0%\n2014B03\tOutline pressure\t(pass rate not published)\n2010A02\tDefine pressure\t0.0%\n"
                        "2012B01\tDescribe\t0.4%\n2013B07\tCompare\t100.0%\n";
    // The function has to go back to the first row itself. Starting from where the page left the
    // set, it would find nothing and export an empty file.
    PageText page = SAQsByPassRateText(&rows);
    EXPECT_EQ(page.text, all);
    EXPECT_EQ(page.name, QStringLiteral("SAQs By Pass Rate"));
    SetPreference(QStringLiteral("SAQQuestionPool"), QStringLiteral("NewQuestions"));
    // Only the row with a 1 goes. 2013B07 has a null there, meaning no progress row, and counts as
    // not done.
    EXPECT_EQ(SAQsByPassRateText(&rows).text, QString(all).remove(QStringLiteral("2010A02\tDefine pressure\t0.0%\n")));
    Sqlite::RecordSet none({"PaperQuestionNo", "Question", "PassRate", "udCompleted"}, {});
    EXPECT_EQ(SAQsByPassRateText(&none).text, QString());
    // A missing set throws, while one without rows gives empty text: a failed query must not end
    // up as an empty file.
    EXPECT_THROW(SAQsByPassRateText(nullptr), NilObjectError);
}

TEST_F(PageExportTest, TheSearchExportWritesTheKeptHitsWithoutConcepts)
{
    // Follows the page's order of work: the search fills the kept record sets, the term is stored
    // in its HTML form, and the export then reads both without searching again.
    const auto search = [](const char* text) {
        QStringList captions;
        Module_GlobalSearch::RunSearch(QString::fromUtf8(text), captions);
        Module_Global::mGlobalSearchTerm = Module_Global::HTMLify(QString::fromUtf8(text));
        return GlobalSearchText();
    };
    // The hits come in the search's own order, which differs from that of the topic list, where
    // PRELOAD in sepsis stands last under its subtopic.
    const QString mcqs = MCQBlock("PRELOAD in sepsis", "", "why") + MCQBlock("Cardiac output and preload", "A", "because");
    // The text starts without a blank line before the first two headings, while MULTIPLE CHOICE
    // QUESTIONS and VIVAS bring one of their own. That is why a result with MCQs alone begins with
    // an empty line.
    const QString expected = "LEARNING OBJECTIVES\nAR 3.1\tDescribe preload\n\n"
                             "SHORT ANSWER QUESTIONS\n2013A05\tExplain preload\t50.0%\n\n"
                             "\nMULTIPLE CHOICE QUESTIONS\n" + mcqs + "\n"
                             "\nVIVAS\n2014B\tHeart rate and preload\n2013A\tDescribe preload\n2012B\tPreload and afterload\n\n";
    PageText page = search("preload");
    EXPECT_EQ(page.text, expected);
    EXPECT_EQ(page.name, QStringLiteral("Global Search - preload"));
    // Exporting again reads the same rows from the first.
    EXPECT_EQ(GlobalSearchText().text, expected);

    // Sections without hits are left out together with their headings.
    EXPECT_EQ(search("sepsis").text, "\nMULTIPLE CHOICE QUESTIONS\n" + MCQBlock("PRELOAD in sepsis", "", "why") + "\n");
    page = search("stretch");
    // No hit that can be exported gives empty text, yet the name is still made from the term.
    EXPECT_EQ(page.text, QString());
    EXPECT_EQ(page.name, QStringLiteral("Global Search - stretch"));
    // The stored term is HTML-escaped, so the file name must be turned back: an & has to come out
    // as itself and not as an entity.
    EXPECT_EQ(search("a&b \"c\" <d>").name, QStringLiteral("Global Search - a&b \"c\" <d>"));
    // A viva without an opening question is written with its topic, never as an empty line.
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "INSERT INTO Vivas (Viva_ID, Paper_fID, DUZORVivaTopic, OpeningQuestion, Subtopic_fID) VALUES (406, '2017A', 'Starling curves', '', 11)"));
    EXPECT_EQ(search("starling").text, "\nVIVAS\n2017A\tStarling curves\n\n");
    // A slot without a record set is left out.
    search("preload");
    // Slot 0 holds the learning objectives. With it empty the text must start at the next section,
    // and the null pointer must not be touched.
    Module_Database::mGlobalSearchRecordSet[0].reset();
    EXPECT_TRUE(GlobalSearchText().text.startsWith(QStringLiteral("SHORT ANSWER QUESTIONS\n")));
}

TEST_F(PageExportTest, ExportPageOffersTheNamedFileThenWritesAndOpensIt)
{
    ShowTopicPage(PageEnum::LearningObjectives);
    const QString file = TempRoot() + QStringLiteral("/objectives.txt");
    // Longer than the new export on purpose: writing over it without cutting it off would leave
    // the old tail, and the exact comparison below would fail.
    WriteFile(file, "an older export that is longer than the new one ...........................................");
    // One answer for one dialog. The exports after this one find no answer queued, which counts as
    // a cancelled dialog.
    dialogs->fileAnswers.push_back(file);
    ExportLayoutToText();
    // ASSERT because the lines after it make sense only if the dialog was shown once.
    ASSERT_EQ(dialogs->fileDialogs, QStringList{"Choose a location to save the exported file"});
    EXPECT_EQ(dialogs->fileDialogSuggestions, QStringList{"LO - Cardiovascular.txt"});
    EXPECT_EQ(ReadFile(file), QByteArray("OUTPUT\nXX 1.1\tUnranked\nAR 1.9\tNine\nAR 1.10\tTen\nIT 2.1\tIntegrate\nSS 1.1\tShared\n\n"
                                         "PRESSURE\nSS 1.1\tShared\n"));
    EXPECT_EQ(desktop->openedFiles, QStringList{file});

    // Cancelled: nothing written, nothing opened, nothing said.
    ShowTopicPage(PageEnum::MCQs);
    // The name is still offered, since the text is built before the dialog appears; only the
    // writing and the opening are left out.
    ExportLayoutToText();
    EXPECT_EQ(dialogs->fileDialogSuggestions.last(), QStringLiteral("MCQ - Cardiovascular.txt"));
    EXPECT_EQ(desktop->openedFiles.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.empty() && dialogs->messageDialogs.empty());

    // The search page exports what the search kept; a page without an export offers nothing.
    QStringList captions;
    // Has to run before the export, which uses what the last search kept and does not search by
    // itself.
    Module_GlobalSearch::RunSearch(QStringLiteral("sepsis"), captions);
    Module_Global::mGlobalSearchTerm = QStringLiteral("sepsis");
    ShowTopicPage(PageEnum::GlobalSearch);
    ExportLayoutToText();
    EXPECT_EQ(dialogs->fileDialogSuggestions.last(), QStringLiteral("Global Search - sepsis.txt"));
    ShowTopicPage(PageEnum::Dashboard);
    ExportLayoutToText();
    // Three dialogs so far: objectives, MCQs and search. The dashboard has nothing to export and
    // must not add a fourth.
    EXPECT_EQ(dialogs->fileDialogs.size(), 3);

    // A list whose query fails ends the export after its one report, with no dialog.
    ShowTopicPage(PageEnum::LearningObjectives);
    // Breaks the objectives query. Its failure is reported once and gives a null set, and the text
    // function then throws, so the export stops before the save dialog.
    Bank().Execute(QStringLiteral("DROP TABLE tblJoinSubtopicLO"));
    dialogs->dialogAnswers = {DialogButton::Action};   // the report
    EXPECT_THROW(ExportLayoutToText(), NilObjectError);
    EXPECT_EQ(dialogs->fileDialogs.size(), 3);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
}

// ---- Exam papers ----

TEST_F(PageExportTest, AnSAQPaperListsItsQuestionsThenTheirReportsWithPassRates)
{
    // The rows vary one thing at a time: markup and a line break in the question, an unpublished
    // rate, a null rate and comment, and rates at and between the ends of the range.
    Sqlite::RecordSet rows({"PaperQuestionNo", "Question", "PassRate", "Comment"},
                           {{"2013A01", "Define <b>clearance</b>\nbriefly", 0.452, "Most <i>missed</i> it"},
                            {"2013A02", "Outline", -1.0, ""},
                            {"2013A03", "Compare", QVariant(), QVariant()},
                            {"2013A04", "List", 0.3, "Fine"},
                            {"2013A05", "State", 0.05, ""},
                            {"2013A06", "Name", 1.0, ""},
                            {"2013A07", "Draw", 0.0, ""}});
    // The page leaves its rows past the last one.
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
    }
    // The line of 63 dashes that frames the headings and closes each report.
    const QString rule = QString(63, QLatin1Char('-')) + "\n";
    // The comment heading and the line under it are written even without a comment, so an empty
    // comment leaves a blank line there.
    const auto report = [&](const char* line, const char* comment) {
        return QString::fromUtf8(line) + "\n\nExaminers Comments\n" + QString::fromUtf8(comment) + "\n" + rule + "\n\n";
    };
    // The questions come twice: first as a plain list that gives no rates away, then each with its
    // rate and report. A null rate is written as 0.0%, and -1 as not published.
    const QString expected =
        rule + "QUESTIONS\n" + rule + "\n" +
        "2013A01 Define <b>clearance</b>\nbriefly\n2013A02 Outline\n2013A03 Compare\n2013A04 List\n2013A05 State\n2013A06 Name\n"
        "2013A07 Draw\n\n\n" +
        rule + "EXAMINERS REPORTS\n" + rule + "\n" +
        report("2013A01 Define <b>clearance</b>\nbriefly (45.2%)", "Most <i>missed</i> it") +
        report("2013A02 Outline (pass rate not published)", "") + report("2013A03 Compare (0.0%)", "") +
        report("2013A04 List (30.0%)", "Fine") + report("2013A05 State (5.0%)", "") + report("2013A06 Name (100.0%)", "") +
        report("2013A07 Draw (0.0%)", "");
    // The result is optional because a paper may have nothing to export. It is checked before the
    // arrow is used.
    const std::optional<PageText> page = SAQPaperText(&rows);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->text, expected);
    // The paper's name is cut from the question number: 2013A01 without its last two digits.
    EXPECT_EQ(page->name, QStringLiteral("SAQ Paper - 2013A"));
    // The rows are left where the page had them, so a second export gives the same file.
    EXPECT_TRUE(rows.EndOfFile());
    // Shows that the function starts from the first row each time, wherever the cursor stands.
    EXPECT_EQ(SAQPaperText(&rows)->text, expected);
}

TEST_F(PageExportTest, AnMCQPaperWritesItsBlocksUnderItsPool)
{
    // The ticks are taken from the Completed column: 1 is done, while 0 and null are both not
    // done. The set has no question id to look them up by.
    Sqlite::RecordSet rows({"Paper_fID", "Question", "A_Option", "B_Option", "C_Option", "D_Option", "E_Option", "Answer", "Reason",
                            "Completed"},
                           {{"2014B", "Done", "", "", "", "", "", "A", "because", 1},
                            {"2014B", "No <b>user</b> row", "", "", "", "", "", "", "", QVariant()},
                            {"2014B", "Not done", "", "", "", "", "", "C", "why\nnot", 0}});
    const QString done = MCQBlock("Done", "A", "because");
    const QString others = MCQBlock("No <b>user</b> row", "", "") + MCQBlock("Not done", "C", "why\nnot");
    // NewQuestions in any case hides the done question; a value that is not known shows
    // everything.
    const std::pair<const char*, QString> cases[] = {
        {"AllQuestions", done + others}, {"NewQuestions", others}, {"nEWqUESTIONS", others}, {"Anything", done + others}};
    for (const auto& [pool, text] : cases) {
        SetPreference(QStringLiteral("MCQQuestionPool"), QString::fromLatin1(pool));
        const std::optional<PageText> page = MCQPaperText(&rows);
        ASSERT_TRUE(page) << pool;
        EXPECT_EQ(page->text, text) << pool;
        EXPECT_EQ(page->name, QStringLiteral("MCQ Paper - 2014B"));
        // The page goes on using this set, so the export must leave its position as it was.
        EXPECT_TRUE(rows.EndOfFile());
    }
    // Every question done and hidden: an empty file is saved all the same.
    Sqlite::RecordSet allDone({"Paper_fID", "Question", "A_Option", "B_Option", "C_Option", "D_Option", "E_Option", "Answer",
                               "Reason", "Completed"},
                              {{"2015A", "Done", "", "", "", "", "", "A", "", 1}});
    SetPreference(QStringLiteral("MCQQuestionPool"), QStringLiteral("NewQuestions"));
    // A paper whose questions are all hidden still has a value, with empty text and its name. No
    // value is kept for a paper without rows, so the two cases must not be merged.
    const std::optional<PageText> empty = MCQPaperText(&allDone);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, QString());
    EXPECT_EQ(empty->name, QStringLiteral("MCQ Paper - 2015A"));
}

TEST_F(PageExportTest, AVivaPaperHeadsEachCategoryAndTopicOnceIgnoringCase)
{
    // Names the fields in the order of the arguments. The comment is a QVariant so that a null can
    // be passed as well as text.
    const auto viva = [](const char* category, const char* topic, const char* paper, const char* vivaTopic, const char* opening,
                         QVariant comment) {
        return Row({{"CategoryName", category}, {"TopicName", topic}, {"Paper_fID", paper}, {"DUZORVivaTopic", vivaTopic},
                    {"OpeningQuestion", opening}, {"Comment", comment}});
    };
    // Rows are compared with the one before: the second differs from the first in case alone and
    // brings no heading, the third brings a topic, the fourth a category.
    const RecordList vivas = {
        viva("Physiology", "Cardiovascular", "2016A", "Preload", "", ""),
        viva("PHYSIOLOGY", "cardiovascular", "2016A", "Ignored", "Describe <b>afterload</b>", "Use a\ndiagram"),
        viva("Physiology", "Respiratory", "2016A", "Compliance", "", QVariant()),
        // The first topic of the next category has the last one's name: no topic heading.
        viva("Pharmacology", "respiratory", "2016A", "Bronchodilators", "", "Few knew"),
        viva("Pharmacology", "Kinetics", "2016B", "", "", ""),
    };
    const QString rule = QString(63, QLatin1Char('-')) + "\n";
    const std::optional<PageText> page = VivaPaperText(vivas);
    ASSERT_TRUE(page);
    // Within a row the opening question wins over the topic, so Ignored does not appear. The
    // comment is left out when null or empty, and the last row, with neither question nor topic,
    // leaves an empty line under KINETICS.
    EXPECT_EQ(page->text, rule + "PHYSIOLOGY\n" + rule + "\nCARDIOVASCULAR\nPreload\nDescribe <b>afterload</b>\nUse a\ndiagram\n" +
                              "\nRESPIRATORY\nCompliance\n\n\n" + rule + "PHARMACOLOGY\n" + rule + "Bronchodilators\nFew knew\n" +
                              "\nKINETICS\n\n");
    // The rows name two papers, and the file takes its name from the last one, 2016B.
    EXPECT_EQ(page->name, QStringLiteral("Vivas - 2016B"));
}

TEST_F(PageExportTest, APaperWithoutRowsHasNothingToExportAndAMissingFieldEndsTheExport)
{
    // The columns serve both kinds of paper, so the only reason for having no result is that there
    // are no rows.
    const QStringList columns{"PaperQuestionNo", "Question", "PassRate", "Comment", "Paper_fID"};
    Sqlite::RecordSet none(columns, {});
    // For papers a null set counts as nothing to export, whereas the pass-rate list throws on it.
    EXPECT_FALSE(SAQPaperText(nullptr));
    EXPECT_FALSE(SAQPaperText(&none));
    EXPECT_FALSE(MCQPaperText(nullptr));
    EXPECT_FALSE(MCQPaperText(&none));
    EXPECT_FALSE(VivaPaperText({}));

    // The rest of the row is valid, but a report without its Comment column would be incomplete,
    // so the export ends with an exception and returns no partial text.
    Sqlite::RecordSet noComment({"PaperQuestionNo", "Question", "PassRate"}, {{"2013A01", "Define", 0.5}});
    EXPECT_THROW(SAQPaperText(&noComment), KeyNotFoundError);
    Sqlite::RecordSet noReason({"Paper_fID", "Question", "A_Option", "B_Option", "C_Option", "D_Option", "E_Option", "Answer",
                                "Completed"},
                               {{"2014B", "Q", "", "", "", "", "", "A", 0}});
    EXPECT_THROW(MCQPaperText(&noReason), KeyNotFoundError);
    // The viva topic is missing although the opening question would be written in its place: the
    // field is required even where its value is not used.
    EXPECT_THROW(VivaPaperText({Row({{"CategoryName", "Physiology"}, {"TopicName", "Cardiovascular"}, {"Paper_fID", "2016A"},
                                     {"OpeningQuestion", "Describe"}, {"Comment", ""}})}),
                 KeyNotFoundError);
}

} // namespace
