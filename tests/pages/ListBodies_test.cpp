// The page bodies built from records (subtopic runs, related-question wrappers, viva keyword
// groups), the first-open notices, the pool menus and the pass-rate histogram.

#include "pages/PagesTestSupport.h"

#include "controls/GraphContainerControl.h"
#include "controls/ProgramPopupMenu.h"
#include "html/Module_Web.h"
#include "navigation/Module_Navigation.h"
#include "pages/saq/Module_SAQLists.h"
#include "pages/topics/Module_ListBodies.h"
#include "pages/topics/Module_MCQs.h"
#include "pages/topics/Module_ModalBox.h"
#include "pages/topics/Module_SAQs.h"
#include "themes/Module_Themes.h"

#include <QFile>
#include <functional>


using namespace PagesTest;
using Module_ListRecords::Record;
using Module_ListRecords::RecordList;

namespace {

// Checks the HTML that list pages are built from, along with the notices, pool menus and histogram
// shown beside them, and then the keeping of built lists between visits. The body tests sort or
// group records first and then render them, because runs are found between neighbouring rows and
// row ids follow the sorted position. Page, topic and preferences are shared program state, so a
// test sets them before the call that reads them. The later tests use real database files and two
// connections, so that a commit from either one can make a kept list stale.
class ListBodiesTest : public PagesTest::PagesTest {};

// Builds one SAQ row as the sorter and the body builder expect it. The subtopic id is derived from
// its order (order 2 gives id 20), so rows with the same order share a subtopic even when the name
// is spelt differently.
Record SAQRow(qint64 id, const QString& subtopic, qint64 order, const QString& paper, const QString& groupClass = QString(),
              qint64 group = -1)
{
    Record record{{QStringLiteral("SAQ_ID"), id},
                  {QStringLiteral("PaperQuestionNo"), paper},
                  {QStringLiteral("Question"), QStringLiteral("Q%1").arg(id)},
                  {QStringLiteral("PassRate"), 0.456},
                  {QStringLiteral("SubtopicName"), subtopic},
                  {QStringLiteral("Subtopic_ID"), order * 10},
                  {QStringLiteral("SubtopicOrder"), order},
                  {QStringLiteral("TopicName"), QStringLiteral("Cardio")}};
    // An ungrouped row lacks both group keys altogether instead of carrying -1, so the default of
    // group is never stored.
    if (!groupClass.isEmpty()) {
        record.insert(QStringLiteral("RelatedSAQGroup"), groupClass);
        record.insert(QStringLiteral("QuestionGroup_fID"), group);
    }
    return record;
}

TEST_F(ListBodiesTest, SAQRunsWrapTheRowsAfterTheGroupButton)
{
    const QString one = QStringLiteral(" relatedquestion1");
    const QString two = QStringLiteral(" relatedquestion2");
    // The rows are deliberately out of order: SAQ 5 is ungrouped but comes first, and the group at
    // position 0 lists its years as 2012, 2014, 2013. Sorting has to move 5 behind 4 and turn the
    // group into 2, 3, 1.
    RecordList records{SAQRow(5, "Output", 1, "2010A01"),           SAQRow(1, "Output", 1, "2012A01", one, 0),
                       SAQRow(2, "Output", 1, "2014A01", one, 0),   SAQRow(3, "output", 1, "2013A01", one, 0),
                       SAQRow(4, "Output", 1, "2011A01", two, 3),   SAQRow(6, "Pressure", 2, "2011A01"),
                       SAQRow(7, "Pressure", 2, "2011B01", one, 9)};
    Module_SAQLists::SortSAQs(records);
    // Grouped first (by group position, later year first), ungrouped after.
    EXPECT_EQ(Ids(records, QStringLiteral("SAQ_ID")), (std::vector<qint64>{2, 3, 1, 4, 5, 7, 6}));

    const QString body = Module_SAQLists::SAQListBody(records, false);
    EXPECT_TRUE(body.startsWith("<div id = 'data-area' class='listlayout layoutSAQ'>\n<div class='topicheader'>"));
    // "output" continues the "Output" run: two subtopic groups only.
    EXPECT_EQ(body.count("<div class='subtopicgroup'"), 2);
    // The group id comes from the position of the run's first row after sorting. SAQs 2, 3 and 1
    // take positions 0 to 2, so their button names SAQRecord0 and its caption is 3.
    EXPECT_TRUE(body.contains("data-qgroupid='Qgroup-SAQRecord0'"));
    EXPECT_TRUE(body.contains("data-caption='3'"));
    EXPECT_TRUE(body.contains("</div>\n<div id='Qgroup-SAQRecord0'>\n<div class='div-table'>"));
    EXPECT_FALSE(body.contains("Qgroup-SAQRecord1'"));
    // A run of one gets a button with 1 and no wrapper.
    EXPECT_TRUE(body.contains("data-qgroupid='Qgroup-SAQRecord3'"));
    // SAQ 4 stands alone at position 3 and SAQ 7 alone at position 5. Neither gets a wrapper,
    // which leaves the run of three as the one wrapper counted below.
    EXPECT_FALSE(body.contains("<div id='Qgroup-SAQRecord3'>"));
    EXPECT_EQ(body.count("<div id='Qgroup-"), 1);
    EXPECT_TRUE(body.endsWith("</div>\n</div>\n</div>\n"));
    // Balanced markup: every opened div is closed.
    EXPECT_EQ(body.count("<div"), body.count("</div>"));

    // Pass-rate and paper orders: one group whose header the builder hides.
    Module_Navigation::SelectedPage = Module_Navigation::PageEnum::SAQs;
    // The order is read from the preferences while the body is built, so it has to be set before
    // the second call. The records stay sorted by subtopic, yet their two subtopics must now come
    // out as one group.
    SetPreference(QStringLiteral("SAQOrder"), QStringLiteral("PassRate"));
    const QString single = Module_SAQLists::SAQListBody(records, true);
    EXPECT_EQ(single.count("<div class='subtopicgroup'"), 1);
    EXPECT_TRUE(single.contains("subtopicheader nodisplay"));
    EXPECT_EQ(single.count("<div"), single.count("</div>"));
}

TEST_F(ListBodiesTest, VivaKeywordRunsBecomeAlternatingGroups)
{
    // Makes a viva whose subtopic name and id both follow from order. A keyword of 0 leaves
    // Keyword_fID out of the record, which is how an untagged viva is represented here.
    auto viva = [](qint64 id, qint64 keyword, qint64 order) {
        Record record{{QStringLiteral("Viva_ID"), id},          {QStringLiteral("Paper_fID"), QStringLiteral("2013A")},
                      {QStringLiteral("OpeningQuestion"), "Q"}, {QStringLiteral("Comment"), QString()},
                      {QStringLiteral("RARAImageBase64"), QString()}, {QStringLiteral("SubtopicName"), QStringLiteral("S%1").arg(order)},
                      {QStringLiteral("Subtopic_fID"), order},  {QStringLiteral("SubtopicOrder"), order},
                      {QStringLiteral("TopicName"), QStringLiteral("T")}};
        if (keyword)
            record.insert(QStringLiteral("Keyword_fID"), keyword);
        return record;
    };
    // The runs are three vivas with keyword 5, one with 6, one untagged and two with 7. Grouping
    // works on neighbours, so the list is already in run order.
    RecordList records{viva(1, 5, 1), viva(2, 5, 1), viva(3, 5, 1), viva(4, 6, 1), viva(5, 0, 1), viva(6, 7, 2), viva(7, 7, 2)};
    Module_SAQLists::GroupVivas(records);
    EXPECT_EQ(records[0].value("GroupID").toString(), "Qgroup-5");
    // GroupRecNo counts from one within the run, so the third viva of keyword 5 has number 3 of a
    // total of 3.
    EXPECT_EQ(records[2].value("GroupRecNo").toInt(), 3);
    EXPECT_EQ(records[2].value("groupRecTotal").toInt(), 3);
    EXPECT_EQ(records[0].value("RelatedQuestionGroup").toString(), " relatedquestion1");
    // A run of one is no group and leaves the alternation alone.
    EXPECT_EQ(records[3].value("GroupID").toString(), "");
    EXPECT_EQ(records[3].value("groupRecTotal").toInt(), 1);
    // An untagged viva gets no GroupID key at all, whereas the single viva of keyword 6 is still
    // given a total of 1.
    EXPECT_FALSE(records[4].contains("GroupID"));
    // Keyword 7 gets the second class because keyword 5 took the first. Had the lone viva of
    // keyword 6 used up a turn, this run would be back at relatedquestion1.
    EXPECT_EQ(records[5].value("RelatedQuestionGroup").toString(), " relatedquestion2");

    const QString body = Module_SAQLists::VivaListBody(records);
    EXPECT_TRUE(body.contains("<div id='Qgroup-5'>"));
    EXPECT_TRUE(body.contains("<div id='Qgroup-7'>"));
    EXPECT_EQ(body.count("<div class='subtopicgroup'"), 2);
    EXPECT_EQ(body.count("<div"), body.count("</div>"));

    // Comment first, then picture, then the later year; untagged last.
    RecordList order{viva(1, 0, 1), viva(2, 5, 1), viva(3, 5, 1), viva(4, 5, 1)};
    order[2].insert("RARAImageBase64", "<img>");
    order[3].insert("Comment", "c");
    // Viva 2 has the latest year but must still come third, since the comment of viva 4 and the
    // picture of viva 3 both outrank the year.
    order[1].insert("Paper_fID", "2015B");
    Module_SAQLists::SortVivas(order);
    EXPECT_EQ(Ids(order, QStringLiteral("Viva_ID")), (std::vector<qint64>{4, 3, 2, 1}));
}

TEST_F(ListBodiesTest, LearningObjectiveAndMCQBodiesGroupBySubtopic)
{
    auto objectives = Module_ListRecords::GetMainDatabaseRecordSet(Module_Navigation::PageEnum::LearningObjectives,
                                                                   QStringLiteral("1"), QString());
    const QString body = Module_ListBodies::LOListBody(*objectives);
    EXPECT_TRUE(body.startsWith("<div id = 'data-area' class='listlayout layoutLO'>\n"));
    EXPECT_EQ(body.count("<div class='subtopicgroup'"), 2);
    // The objective of two subtopics has two rows with their own labels.
    EXPECT_TRUE(body.contains("id='LORecord4'"));
    EXPECT_TRUE(body.contains("id='LORecord5'"));
    // The row id follows the position in the list and data-id follows the objective. Objective 104
    // therefore appears twice under one data-id, while LORecord4 and LORecord5 keep the element
    // ids unique.
    EXPECT_EQ(body.count("data-id='LO-104'"), 2);
    EXPECT_EQ(body.count("<div"), body.count("</div>"));

    RecordList mcqs = Module_ListRecords::GetRecords(Module_Navigation::PageEnum::MCQs, {{QStringLiteral("Topic_ID"), 1}});
    const QString mcqBody = Module_ListBodies::MCQListBody(mcqs);
    EXPECT_TRUE(mcqBody.startsWith("<div id = 'data-area' class='listlayout layoutMCQ'>\n"));
    EXPECT_EQ(mcqBody.count("<div class='subtopicgroup'"), 2);
    EXPECT_EQ(mcqBody.count("<div"), mcqBody.count("</div>"));
}

TEST_F(ListBodiesTest, PassRateBodyNumbersRowsAndShowsUnpublishedRates)
{
    auto records = Module_ListRecords::GetMainDatabaseRecordSet(Module_Navigation::PageEnum::SAQsByPassRate, QString(), QString());
    const QString body = Module_SAQLists::SAQsByPassRateBody(records.get());
    EXPECT_TRUE(body.startsWith("<div id = 'data-area' class='saqsbypassrate'>\n<div class='div-table'>\n"));
    EXPECT_TRUE(body.contains("id='SAQRecord0'"));
    EXPECT_TRUE(body.contains("id='SAQRecord4'"));
    EXPECT_TRUE(body.contains(">?<"));
    // Without a record set the body is still a complete, closed pair of containers, so the page
    // receives valid markup with no rows in it.
    EXPECT_EQ(Module_SAQLists::SAQsByPassRateBody(nullptr),
              "<div id = 'data-area' class='saqsbypassrate'>\n<div class='div-table'>\n</div>\n</div>\n");
}

TEST_F(ListBodiesTest, NoticesAreGivenOncePerPage)
{
    // The template has to be in place before the first notice is asked for, as the text is put
    // where the marker comment stands.
    Module_Web::ModalBoxHTML = QStringLiteral("<div class='modal'><!--[ModalContent]--></div>");
    Bank().Execute(QStringLiteral("CREATE TABLE Globals (CurriculumVersion TEXT); INSERT INTO Globals VALUES ('')"));
    // The result is held in a variable because asking uses the notice up: the first call sets
    // FirstOpenLO to 0 and the next one returns an empty text.
    const QString lo = Module_ModalBox::NoticeLO();
    EXPECT_TRUE(lo.startsWith("<div class='modal'><ul><li>These Learning Objectives have been adapted from the DUZOR Curriculum</li>"));
    EXPECT_TRUE(lo.contains("<p><em>"));
    EXPECT_EQ(Module_Preferences::Store().Text("FirstOpenLO"), "0");
    EXPECT_EQ(Module_ModalBox::NoticeLO(), "");
    // Each page's notice is its own.
    const QString mcq = Module_ModalBox::NoticeMCQ();
    EXPECT_TRUE(mcq.contains("No further MCQs will be added to the Tarnwick database.</em></p>"));
    EXPECT_TRUE(mcq.contains("target='_blank'>QUENTA</a> questions"));
    EXPECT_FALSE(Module_ModalBox::NoticeSAQ().isEmpty());
    EXPECT_FALSE(Module_ModalBox::NoticeViva().isEmpty());
    EXPECT_TRUE(Module_ModalBox::NoticeSN().contains("YOU keep forgetting"));
    EXPECT_EQ(Module_ModalBox::NoticeSAQ(), "");
}

TEST_F(ListBodiesTest, HistogramCountsEachSAQOnceInItsBin)
{
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    // The count for "Topic" takes its topic from this selection, so category and topic are set
    // before it is called.
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("1");
    using Counts = std::array<double, 10>;
    // There are ten bins of a tenth each, and a rate on an edge belongs to the bin below it: 0.1
    // falls in the first and 0.5 in the fifth, not the sixth. A rate of 0 has no bin below and
    // joins the first. The scope is given here in lower case and further down as "All", and both
    // must be understood.
    const auto all = Module_SAQs::CountPassRates(QStringLiteral("all"));
    EXPECT_EQ(all.Title, "All Short Answer Questions (All Papers)");
    // 0 and 0.1 in the first bin, 0.5 in the fifth, 1 in the last; -1 nowhere.
    EXPECT_EQ(all.Counts, (Counts{2, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // SAQ 203 is linked to both subtopics of the topic and still counts once.
    const auto topic = Module_SAQs::CountPassRates(QStringLiteral("Topic"));
    EXPECT_EQ(topic.Title, "Cardiovascular SAQs (All Papers)");
    EXPECT_EQ(topic.Counts, (Counts{2, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // The pool applies to the counts that follow. It removes the two SAQs of the first bin, and it
    // remains set for the single paper below, whose title does not mention a pool.
    SetPreference(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"));
    const auto recent = Module_SAQs::CountPassRates(QStringLiteral("All"));
    EXPECT_EQ(recent.Title, "All Short Answer Questions (New Syllabus)");
    EXPECT_EQ(recent.Counts, (Counts{0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    const auto paper = Module_SAQs::CountPassRates(QStringLiteral("2013A"));
    EXPECT_EQ(paper.Title, "SAQ Paper 2013A");
    EXPECT_EQ(paper.Counts, (Counts{0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));

    QWidget host;
    host.resize(1110, 660);
    Module_SAQs::ShowSAQStatisticsGraph(host, QStringLiteral("All"));
    // Stops the test here if no graph was made, because the next line dereferences the pointer.
    ASSERT_TRUE(Module_SAQs::mGraphContainerControl);
    EXPECT_EQ(Module_SAQs::mGraphContainerControl->pos(), QPoint(255, 105));
    // Closing must clear the shared pointer at once, without waiting for the event loop, and it
    // happens while the host widget still exists.
    Module_SAQs::CloseSAQStatisticsGraph();
    EXPECT_FALSE(Module_SAQs::mGraphContainerControl);
}

TEST_F(ListBodiesTest, PoolMenusShowCountsAndSelectSilently)
{
    ProgramPopupMenu answers;
    ProgramPopupMenu questions;
    int answerChanges = 0;
    // Connected before the menus are filled, so that a signal sent while the stored choice is
    // being selected would be counted.
    QObject::connect(&answers, &ProgramPopupMenu::ChangeTriggered, [&] { ++answerChanges; });
    // The stored value is matched without regard to case, so "noreason" selects the No Reason
    // entry at index 2. The unknown value set for the questions falls back to index 0.
    SetPreference(QStringLiteral("MCQAnswerPool"), QStringLiteral("noreason"));
    SetPreference(QStringLiteral("MCQQuestionPool"), QStringLiteral("Something"));
    Module_MCQs::InitialiseMCQAnswerPoolPopupMenu(answers, Module_MCQs::pumMCQEnum::Topic, 1);
    Module_MCQs::InitialiseMCQQuestionPoolPopupMenu(questions);
    EXPECT_EQ(answers.itemText(0), "All MCQs (4)");
    EXPECT_EQ(answers.itemText(1), "No Answer (2)");
    EXPECT_EQ(answers.itemText(2), "No Reason (2)");
    EXPECT_EQ(answers.currentIndex(), 2);
    EXPECT_EQ(questions.currentIndex(), 0);
    EXPECT_EQ(answerChanges, 0);
    // The same menu is filled again. Its first entry must now read 1 instead of 4, which shows
    // that the old entries are replaced and not added to.
    Module_MCQs::InitialiseMCQAnswerPoolPopupMenu(answers, Module_MCQs::pumMCQEnum::Paper, QStringLiteral("2014A"));
    EXPECT_EQ(answers.itemText(0), "All MCQs (1)");
    Module_MCQs::InitialiseMCQAnswerPoolPopupMenu(answers, Module_MCQs::pumMCQEnum::Topic, 2);
    // An entry whose count is zero stays in the menu, so the positions of the pools do not shift
    // between topics.
    EXPECT_EQ(answers.itemText(1), "No Answer (0)");
}

// A list built before is shown again as it was built for as long as nothing it is made from has
// changed, and never once anything has: on stores in files, as the program keeps them, the
// user data attached to the bank's connection and open on a connection of its own as well.
class BuiltListsTest : public TarnwickTest {
protected:
    // OpenBank has to run before the second connection is opened, because it creates the Ticks
    // table that this connection writes to.
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartThemedProgramState();
        OpenBank();
        userData = Sqlite::Connection::Open(HomePath() + QStringLiteral("/user.db"), QByteArray());
    }
    // Both connections are released before the base fixture is torn down. MainDatabase outlives
    // the test object, so it would otherwise carry this test's bank into the next one.
    void TearDown() override
    {
        userData.reset();
        Module_Database::MainDatabase.reset();
        TarnwickTest::TearDown();
    }
    // Opens the bank and attaches the user data, replacing whatever connection was there. It is
    // called by SetUp and again in the middle of a test, so it has to work on files that already
    // exist.
    void OpenBank()
    {
        // This has to be asked before the bank is opened, since opening can create the file and
        // the answer would then be true on the first call as well.
        const bool made = QFile::exists(HomePath() + QStringLiteral("/bank.db"));
        Module_Database::MainDatabase = Sqlite::Connection::Open(HomePath() + QStringLiteral("/bank.db"), QByteArray(), true);
        Sqlite::Connection& bank = *Module_Database::MainDatabase;
        // An attachment belongs to its connection and is not stored in the bank, so it has to be
        // made again after each opening.
        bank.Attach(HomePath() + QStringLiteral("/user.db"), QStringLiteral("ud"), QByteArray());
        // On a second opening the tables are already there, and creating them again would fail.
        if (!made) {
            bank.Execute(QStringLiteral("CREATE TABLE Questions (ID INTEGER PRIMARY KEY)"));
            bank.Execute(QStringLiteral("CREATE TABLE ud.Ticks (ID INTEGER PRIMARY KEY)"));
        }
    }
    // A second connection to the same user.db that the bank has attached as ud. A write through it
    // reaches the bank's connection as another connection's commit.
    std::shared_ptr<Sqlite::Connection> userData;
};

// For each kind of change, keeps two lists, shows that they are found, makes the change and shows
// that both are gone.
TEST_F(BuiltListsTest, AListBuiltBeforeIsKeptUntilWhatItIsMadeFromChanges)
{
    using Module_ListBodies::BuiltBefore;
    using Module_ListBodies::KeepBuilt;
    using Module_ListBodies::StoresNow;
    using Module_Navigation::PageEnum;
    // One way of making a kept list stale: what names it in a failure message, and change carries
    // it out.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Shared by the inserting cases so that their keys never collide. The two tick cases write 1
    // and 2 to the same table through different connections, and the question then takes 3.
    int tick = 0;
    // First, while the new connection's counts are those of the one before.
    const Case cases[] = {
        {"the bank opened again", [&] { OpenBank(); }},
        {"a tick through the bank's connection",
         [&] { Module_Database::MainDatabase->Execute(QStringLiteral("INSERT INTO ud.Ticks VALUES (?)"), {++tick}); }},
        {"a tick by the user data's own connection",
         [&] { userData->Execute(QStringLiteral("INSERT INTO Ticks VALUES (?)"), {++tick}); }},
        {"a question changed in the bank", [&] { Module_Database::MainDatabase->Execute(QStringLiteral("INSERT INTO Questions VALUES (?)"), {++tick}); }},
        {"a pool chosen", [] { Module_Preferences::Store().Set(QStringLiteral("MCQAnswerPool"), QStringLiteral("NoAnswer")); }},
        {"another theme", [] { Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(1); }},
    };
    const Module_ListBodies::BuiltList built{{Record{{QStringLiteral("MCQ_ID"), 300}}}, QStringLiteral("<div>the list</div>")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept afresh in each round, because the change of the round before has made the earlier
        // list stale. Changes are not undone, so StoresNow() has to be taken again too.
        KeepBuilt(PageEnum::MCQs, 1, built, StoresNow());
        // Other lists meanwhile, and the same list asked for again: nothing has changed.
        KeepBuilt(PageEnum::SAQs, 1, {{Record{{QStringLiteral("SAQ_ID"), 200}}}, QStringLiteral("<div>other</div>")}, StoresNow());
        // Looking a list up must not use it up, so the second lookup has to find the same body as
        // the first.
        for (int again = 0; again < 2; ++again) {
            const Module_ListBodies::BuiltList* kept = BuiltBefore(PageEnum::MCQs, 1);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->body, built.body);
            EXPECT_EQ(kept->records.size(), 1u);
        }
        // A list is found by page and id together: the same page with id 2 and another page with
        // id 1 both find nothing.
        EXPECT_EQ(BuiltBefore(PageEnum::MCQs, 2), nullptr);
        EXPECT_EQ(BuiltBefore(PageEnum::Vivas, 1), nullptr);
        c.change();
        EXPECT_EQ(BuiltBefore(PageEnum::MCQs, 1), nullptr);
        // The SAQ list goes as well, even when the change was to the MCQ answer pool. Staleness is
        // not worked out page by page.
        EXPECT_EQ(BuiltBefore(PageEnum::SAQs, 1), nullptr);
    }
    // A body kept without its records, as the MCQ page keeps its lists; none without a body.
    KeepBuilt(PageEnum::MCQs, 1, {{}, built.body}, StoresNow());
    ASSERT_NE(BuiltBefore(PageEnum::MCQs, 1), nullptr);
    EXPECT_EQ(BuiltBefore(PageEnum::MCQs, 1)->body, built.body);
    // Keeping an empty body also displaces the list stored for this page and id just before, so
    // the old one must not be found again.
    KeepBuilt(PageEnum::MCQs, 1, {{}, QString()}, StoresNow());
    EXPECT_EQ(BuiltBefore(PageEnum::MCQs, 1), nullptr);
}

// A commit that lands while a list is being built (another connection's, say a content update's
// beside the window) may come after its rows were read: the list is not kept, or it would be
// shown as made from what the stores hold now.
TEST_F(BuiltListsTest, AListIsNotKeptWhenTheStoresChangedWhileItWasBuilt)
{
    using Module_ListBodies::BuiltBefore;
    using Module_ListBodies::KeepBuilt;
    using Module_ListBodies::StoresNow;
    using Module_Navigation::PageEnum;
    int tick = 0;
    // A commit from the user data's own connection, a commit through the bank's connection, and a
    // replaced connection. Each falls between the snapshot and the keeping.
    const std::function<void()> changes[] = {
        [&] { userData->Execute(QStringLiteral("INSERT INTO Ticks VALUES (?)"), {++tick}); },
        [&] { Module_Database::MainDatabase->Execute(QStringLiteral("INSERT INTO Questions VALUES (?)"), {++tick}); },
        [&] { OpenBank(); },
    };
    const Module_ListBodies::BuiltList built{{Record{{QStringLiteral("MCQ_ID"), 300}}}, QStringLiteral("<div>the list</div>")};
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // Stands for the moment before a page reads its rows. It is taken anew in every round, so
        // the changes of earlier rounds are already part of it and just this round's change can
        // make it differ.
        const auto before = StoresNow();
        ASSERT_TRUE(before.has_value());
        changes[i]();
        // Passes the earlier snapshot, not a new StoresNow(). A snapshot taken here would already
        // include the change and the list would be accepted.
        KeepBuilt(PageEnum::MCQs, 1, built, before);
        EXPECT_EQ(BuiltBefore(PageEnum::MCQs, 1), nullptr);
    }
    // Nor without knowing what the stores were.
    KeepBuilt(PageEnum::MCQs, 1, built, std::nullopt);
    // Nothing has changed since the last lookup, so the absent snapshot alone must be enough to
    // refuse the list.
    EXPECT_EQ(BuiltBefore(PageEnum::MCQs, 1), nullptr);
}

} // namespace
