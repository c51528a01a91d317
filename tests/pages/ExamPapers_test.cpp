// The exam paper views and the paper analysis without a web engine: the topic colour table,
// the section and paper choice, the rows of each paper view, the analysis counts and averages,
// the grid's drawing and scrolling, and the statistics window's series, table and scrolling.

#include "pages/PagesTestSupport.h"

#include "app/Module_Global.h"
#include "controls/ProgramPopupMenu.h"
#include "papers/DBGroupsClass.h"
#include "papers/Module_ExamPapers.h"
#include "papers/PaperAnalysisListboxCanvasContainer.h"
#include "papers/PaperStatisticsWindow.h"
#include "papers/cc_PaperAnalysis.h"
#include "bridge/win_Helptag.h"
#include "navigation/Module_Navigation.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <cmath>

namespace {

using Module_ExamPapers::Section;
using Module_Test::PaperPoolEnum;
using PaperAnalysisEnum = cc_PaperAnalysis::PaperAnalysisEnum;

// Beside the list pages' bank: a second category whose topic an SAQ reaches through its first
// link, a topic whose category is missing, an SAQ without a user row, one without a link, and
// the examination statistics.
const char* const kPapers = R"SQL(
INSERT INTO Categories VALUES (2, 'Pharmacology', 'Pharm', 2);
INSERT INTO Topics VALUES (3, 'Kinetics', 'PK', 1, 2), (4, 'Orphan', 'Orphan', 1, 99);
INSERT INTO Subtopics VALUES (30, 'Clearance', 1, 3), (40, 'Lost', 1, 4);
INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question, PassRate) VALUES
  (205, '2013A01', 'Define clearance', 0.25), (206, '2013A09', 'Unlinked', 0.3), (207, '2013A07', 'Orphaned', 0.4);
INSERT INTO tblJoinSubtopicSAQ VALUES (7, 205, 30), (8, 205, 10), (9, 207, 40);
CREATE TABLE ExamPapers (Paper TEXT PRIMARY KEY, MCQPassMark REAL, SAQPassMark REAL, MCQPassRate REAL, SAQPassRate REAL,
  TotalCandidates INTEGER, InvitedToViva INTEGER, PassedOverall INTEGER, Comment TEXT DEFAULT '');
INSERT INTO ExamPapers VALUES
  ('2010A', 0.6, 0.5, 0.5, 0.5, 100, 50, 40, ''),
  ('2012B', 0.6, 0.5, 0.5, 0.5, 100, 50, 40, ''),
  ('2013A', 0.65, 0.5, 0.75, 0.5, 200, 100, 80, 'First of the new syllabus'),
  ('2013B', 0.65, 0.5, 0.6, 0.4, 0, 0, 0, ''),
  ('2014B', 0.65, 0.52, -1, -1, NULL, NULL, NULL, ''),
  ('2015A', 0.66, 0.52, 1.0, 0.45, 210, 0, 12, ''),
  ('abcd', 0.6, 0.5, 0.5, 0.5, 1, 1, 1, '');
)SQL";

class ExamPapersTest : public PagesTest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        Bank().Execute(QString::fromUtf8(kPapers));
        Module_Global::LoadTopicColours();
    }
    static int Count(const QString& text, const QString& pattern)
    {
        return static_cast<int>(text.count(QRegularExpression(pattern)));
    }
    static QString SubtopicKeys(const QString& body)
    {
        QStringList keys;
        for (const auto& match : QRegularExpression(QStringLiteral("data-id='SAQ-(\\d+)' data-subtopicid='(-?\\d+)'")).globalMatch(body))
            keys << match.captured(1) + QLatin1Char(':') + match.captured(2);
        return keys.join(QLatin1Char(' '));
    }
};

// ---- Topic colours ----

TEST_F(ExamPapersTest, TopicColoursFollowTheSyllabusOrderAcrossCategories)
{
    const DBGroupsClass& colours = *Module_Global::DBGroups;
    // Topic 4's category does not exist: the inner join leaves it out.
    EXPECT_EQ(colours.TopicCount(), 3);
    EXPECT_EQ(colours.TopicColor(1, QStringLiteral("OverallIndex")).toInt(), 0);
    EXPECT_EQ(colours.TopicColor(2, QStringLiteral("OverallIndex")).toInt(), 1);
    // The first topic of the second category continues the count.
    EXPECT_EQ(colours.TopicColor(3, QStringLiteral("OverallIndex")).toInt(), 2);
    EXPECT_EQ(colours.TopicColor(1, QStringLiteral("Color")).value<QColor>(), QColor(0x43, 0x63, 0xD8));
    EXPECT_EQ(colours.TopicColor(3, QStringLiteral("Border")).value<QColor>(), QColor(0, 0, 0));

    // A topic the table does not hold draws in the default colours instead of failing.
    EXPECT_EQ(colours.TopicColor(4, QStringLiteral("Color")).value<QColor>(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(colours.TopicColor(4, QStringLiteral("Border")).value<QColor>(), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(colours.TopicColor(4, QStringLiteral("OverallIndex")).toInt(), -1);
    EXPECT_THROW(colours.TopicColor(1, QStringLiteral("Colour")), KeyNotFoundError);
}

TEST_F(ExamPapersTest, TheColourTableHasDistinctFillsForTheFirstTwentyFivePositions)
{
    struct Case {
        int index;
        QRgb fill;
        QRgb border;
    };
    // From 29 on: white with the light outline, so their bars still show on the white rows.
    const Case cases[] = {{0, 0x4363D8, 0x000000}, {8, 0x555555, 0x000000}, {11, 0xAAFFC3, 0xCCCCCC},
                          {12, 0xE6BEFF, 0xCCCCCC}, {20, 0x000000, 0x000000}, {23, 0xFFFFFF, 0xCCCCCC},
                          {25, 0xFFFFFF, 0xBFEF45}, {28, 0xFFFFFF, 0x42D4F4}, {29, 0xFFFFFF, 0xCCCCCC},
                          {200, 0xFFFFFF, 0xCCCCCC}};
    for (const Case& c : cases) {
        const DBGroupsClass::TopicColour entry = DBGroupsClass::TopicColorByIndex(c.index);
        EXPECT_EQ(entry.Color.rgb() & 0xFFFFFF, c.fill) << c.index;
        EXPECT_EQ(entry.Border.rgb() & 0xFFFFFF, c.border) << c.index;
        EXPECT_EQ(entry.OverallIndex, c.index);
    }
    QSet<QRgb> fills;
    for (int index = 0; index < 25; ++index)
        fills.insert(DBGroupsClass::TopicColorByIndex(index).Color.rgb());
    EXPECT_EQ(fills.size(), 25);
}

TEST_F(ExamPapersTest, RebuildingTheColoursTakesInTopicsAddedSinceAndAFailedLoadLeavesDefaults)
{
    DBGroupsClass& colours = *Module_Global::DBGroups;
    const quint64 before = colours.Generation();
    Bank().Execute(QStringLiteral("INSERT INTO Topics VALUES (5, 'New', 'New', 0, 2)"));
    EXPECT_EQ(colours.TopicColor(5, QStringLiteral("OverallIndex")).toInt(), -1);
    Module_Global::LoadTopicColours();
    EXPECT_EQ(&colours, Module_Global::DBGroups.get());
    EXPECT_GT(colours.Generation(), before);
    // Ordered before topic 3 within its category.
    EXPECT_EQ(colours.TopicColor(5, QStringLiteral("OverallIndex")).toInt(), 2);
    EXPECT_EQ(colours.TopicColor(3, QStringLiteral("OverallIndex")).toInt(), 3);

    Bank().Execute(QStringLiteral("DROP TABLE Categories"));
    dialogs->dialogAnswers = {DialogButton::Action};   // the error prompt
    Module_Global::LoadTopicColours();
    EXPECT_EQ(colours.TopicCount(), 0);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(colours.Entry(1).OverallIndex, -1);
}

// ---- Sections and papers ----

TEST_F(ExamPapersTest, EachSectionListsItsPapersNewestFirst)
{
    EXPECT_EQ(Module_ExamPapers::PaperList(Section::SAQ),
              (QStringList{"abcd", "2015A", "2014B", "2013B", "2013A", "2012B", "2010A"}));
    EXPECT_EQ(Module_ExamPapers::PaperList(Section::MCQ), (QStringList{"2015B", "2014A", "2013B", "2012A"}));
    EXPECT_EQ(Module_ExamPapers::PaperList(Section::Viva), (QStringList{"2015A", "2014B", "2013A", "2012B", "2010A"}));
    Bank().Execute(QStringLiteral("INSERT INTO Vivas (Viva_ID, Paper_fID, Subtopic_fID) VALUES (410, '', 10), (411, NULL, 10), (412, '2013A', 11)"));
    EXPECT_EQ(Module_ExamPapers::PaperList(Section::Viva), (QStringList{"2015A", "2014B", "2013A", "2012B", "2010A"}));
    Bank().Execute(QStringLiteral("DROP TABLE Vivas"));
    EXPECT_FALSE(Module_ExamPapers::PaperList(Section::Viva).has_value());
    // Not reported: the page opens the paper it was asked for all the same.
    EXPECT_TRUE(dialogs->messageDialogs.empty());

    EXPECT_EQ(Module_ExamPapers::SectionFromKey(QStringLiteral("MCQ")), Section::MCQ);
    EXPECT_EQ(Module_ExamPapers::SectionFromKey(QStringLiteral("viva")), Section::Viva);
    EXPECT_FALSE(Module_ExamPapers::SectionFromKey(QStringLiteral("lo")).has_value());
    EXPECT_FALSE(Module_ExamPapers::SectionFromKey(QString()).has_value());
}

TEST_F(ExamPapersTest, TheRequestedPaperIsKeptOrMovedIntoTheSectionsRange)
{
    const QStringList papers{"2015B", "2014A", "2013B", "2012A"};
    struct Case {
        const char* requested;
        const char* opened;
        int row;
    };
    const Case cases[] = {
        {"", "2015B", 0},           // none asked for: the newest
        {"2024B", "2015B", 0},      // after the newest
        {"2001A", "2012A", 3},      // before the oldest
        {"2013b", "2013b", 2},      // listed, in another case
        {"2013A", "2013A", -1},     // in range but not listed: opened as asked, no row
    };
    for (const Case& c : cases) {
        const QString opened = Module_ExamPapers::SettlePaper(papers, QString::fromLatin1(c.requested));
        EXPECT_EQ(opened, QString::fromLatin1(c.opened)) << c.requested;
        EXPECT_EQ(Module_ExamPapers::PaperRow(papers, opened), c.row) << c.requested;
    }
    EXPECT_EQ(Module_ExamPapers::SettlePaper({}, QStringLiteral("2013A")), "2013A");
}

TEST_F(ExamPapersTest, ExitReturnsOnlyToPagesThatShowWithoutTheirOpenersParameters)
{
    using Module_Navigation::PageEnum;
    using Module_Navigation::SafeReturnPage;
    for (PageEnum page : {PageEnum::SAQs, PageEnum::MCQs, PageEnum::Vivas, PageEnum::PaperAnalysis, PageEnum::Dashboard})
        EXPECT_EQ(SafeReturnPage(page), page);
    for (PageEnum page : {PageEnum::Test, PageEnum::TestStatistics, PageEnum::GlobalSearch, PageEnum::ExamPaper,
                          PageEnum::MCQsByPaper, PageEnum::Animation, static_cast<PageEnum>(42)})
        EXPECT_EQ(SafeReturnPage(page), PageEnum::Dashboard);
}

// ---- Paper views ----

TEST_F(ExamPapersTest, TheSAQViewListsThePapersQuestionsInOrderWithTheirTopicsPosition)
{
    auto records = Module_ListRecords::SAQsOfPaper(QStringLiteral("2013A"));
    ASSERT_TRUE(records);
    // 205 first (2013A01), then 201 (2013A05) and 207 (2013A07); 206 has no subtopic link.
    EXPECT_EQ(::PagesTest::Ids(*records, QStringLiteral("SAQ_ID")), (std::vector<qint64>{205, 201, 207}));
    const QString body = Module_ExamPapers::SAQPaperBody(records.get());
    EXPECT_TRUE(body.startsWith(QStringLiteral("<div id = 'data-area' class='saqpaper'>\n<div class='div-table'>\n")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("</div>\n</div>\n")));
    // 205's first link is to topic 3 (third in the syllabus), not to topic 1 of its later link;
    // 207's topic has no colours and gets -1.
    EXPECT_EQ(SubtopicKeys(body), "205:2 201:0 207:-1");
    EXPECT_EQ(Count(body, QStringLiteral("id='SAQRecord0'")), 1);
    EXPECT_EQ(Count(body, QStringLiteral("id='SAQRecord2'")), 1);
    // The set is rewound for the export.
    EXPECT_FALSE(records->EndOfFile());

    // An SAQ without a user row is listed unticked; ticked ones carry the user's tick; user
    // submissions add up.
    records = Module_ListRecords::SAQsOfPaper(QStringLiteral("2012B"));
    ASSERT_EQ(records->RecordCount(), 1);
    EXPECT_EQ(records->Text(QStringLiteral("udCompleted")), "1");
    EXPECT_EQ(records->Integer(QStringLiteral("USCount")) + records->Integer(QStringLiteral("USLinkCount")), 2);
    EXPECT_TRUE(Module_ExamPapers::SAQPaperBody(records.get()).contains(QStringLiteral(" checked")));
    // Unpublished pass rates show as "?".
    records = Module_ListRecords::SAQsOfPaper(QStringLiteral("2014B"));
    EXPECT_TRUE(Module_ExamPapers::SAQPaperBody(records.get()).contains(QStringLiteral("'>?</div>")));

    // A paper without SAQs gives the empty table; a failed query (reported) the same.
    records = Module_ListRecords::SAQsOfPaper(QStringLiteral("2015B"));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->RecordCount(), 0);
    EXPECT_EQ(Module_ExamPapers::SAQPaperBody(records.get()), "<div id = 'data-area' class='saqpaper'>\n<div class='div-table'>\n</div>\n</div>\n");
    EXPECT_EQ(Module_ExamPapers::SAQPaperBody(nullptr), Module_ExamPapers::SAQPaperBody(records.get()));
    // A code that would end the statement stays a value.
    records = Module_ListRecords::SAQsOfPaper(QStringLiteral("2013A' OR '1'='1"));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->RecordCount(), 0);
}

TEST_F(ExamPapersTest, TheMCQViewShowsTheUsersTicksAndAnswers)
{
    auto records = Module_ListRecords::GetMainDatabaseRecordSet(Module_Navigation::PageEnum::MCQsByPaper, QString(), QStringLiteral("2012A"));
    ASSERT_TRUE(records);
    const QString body = Module_ExamPapers::MCQPaperBody(records.get());
    EXPECT_TRUE(body.startsWith(QStringLiteral("<div id = 'data-area' class='mcqsbypaper'>\n<div class='div-table'>\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("id='MCQ-300' data-id='MCQ-300' data-subtopicid='0' data-answer='A' checked")));
    EXPECT_EQ(Count(body, QStringLiteral("value='B'[^>]* checked")), 1);

    // Without a user row: listed, unticked, no answer chosen.
    records = Module_ListRecords::GetMainDatabaseRecordSet(Module_Navigation::PageEnum::MCQsByPaper, QString(), QStringLiteral("2015B"));
    const QString other = Module_ExamPapers::MCQPaperBody(records.get());
    EXPECT_TRUE(other.contains(QStringLiteral("data-id='MCQ-301'")));
    EXPECT_EQ(Count(other, QStringLiteral(" checked")), 0);

    records = Module_ListRecords::GetMainDatabaseRecordSet(Module_Navigation::PageEnum::MCQsByPaper, QString(), QStringLiteral("2013A"));
    EXPECT_EQ(Module_ExamPapers::MCQPaperBody(records.get()), "<div id = 'data-area' class='mcqsbypaper'>\n<div class='div-table'>\n</div>\n</div>\n");
}

TEST_F(ExamPapersTest, TheVivaViewHeadsEachCategoryAndTopicAndClosesEveryTable)
{
    const auto viva = [](const char* category, const char* topic, int id) {
        return Module_ListRecords::Record{{"CategoryName", category}, {"TopicName", topic}, {"Viva_ID", id},
                                          {"Paper_fID", "2013A"}, {"DUZORVivaTopic", "Topic"}, {"OpeningQuestion", "Q"},
                                          {"Comment", ""}, {"RARAImageBase64", ""}};
    };
    struct Case {
        const char* what;
        Module_ListRecords::RecordList records;
        const char* structure;
    };
    // C: category header (with its position), T: topic header, [ and ]: a table opened and
    // closed, v: a viva row.
    const Case cases[] = {
        {"one topic", {viva("Phys", "CVS", 1), viva("Phys", "CVS", 2)}, "C0 T [ v v ] ]"},
        {"two topics of one category", {viva("Phys", "CVS", 1), viva("Phys", "Resp", 2)}, "C0 T [ v ] T [ v ] ]"},
        {"two categories", {viva("Phys", "CVS", 1), viva("Pharm", "PK", 2), viva("Pharm", "PD", 3)},
         "C0 T [ v ] C1 T [ v ] T [ v ] ]"},
        {"names differing in case", {viva("Phys", "CVS", 1), viva("PHYS", "cvs", 2)}, "C0 T [ v v ] ]"},
    };
    for (const Case& c : cases) {
        const QString body = Module_ExamPapers::VivaPaperBody(c.records);
        ASSERT_TRUE(body.startsWith(QStringLiteral("<div id = 'data-area' class='listlayout layoutVivaPaper'>\n"))) << c.what;
        QStringList structure;
        const QRegularExpression parts(QStringLiteral(
            "<div class='categoryheader categoryheader(\\d+)'>|<div class='topicheader add-bottom-border'>|<div class='div-table'>|"
            "<div class='div-tablerow'>|(?<=\\n)</div>\\n(?=<div class='(?:categoryheader|topicheader)|</div>\\n$|$)"));
        for (const auto& match : parts.globalMatch(body.mid(body.indexOf(QLatin1Char('\n')) + 1))) {
            const QString token = match.captured(0);
            if (token.startsWith(QStringLiteral("<div class='categoryheader")))
                structure << QStringLiteral("C") + match.captured(1);
            else if (token.startsWith(QStringLiteral("<div class='topicheader")))
                structure << QStringLiteral("T");
            else if (token == QStringLiteral("<div class='div-table'>"))
                structure << QStringLiteral("[");
            else if (token == QStringLiteral("<div class='div-tablerow'>"))
                structure << QStringLiteral("v");
            else if (!token.isEmpty())
                structure << QStringLiteral("]");
        }
        EXPECT_EQ(structure.join(QLatin1Char(' ')), QString::fromLatin1(c.structure)) << c.what;
    }
}

TEST_F(ExamPapersTest, TheVivasOfAPaperComeByCategoryTopicSubtopicThenId)
{
    Bank().Execute(QStringLiteral("INSERT INTO Vivas (Viva_ID, Paper_fID, OpeningQuestion, Subtopic_fID) VALUES "
                                  "(420, '2013A', 'Later id', 10), (405, '2013A', 'Clearance', 30), (406, '2013A', 'Lost', 40)"));
    const auto records = Module_ListRecords::GetRecords(Module_Navigation::PageEnum::ExamPaper,
                                                         {{QStringLiteral("Paper"), QStringLiteral("2013A")}, {QStringLiteral("Type"), QStringLiteral("viva")}});
    // Topic 4's category is missing, so its viva is not listed.
    EXPECT_EQ(::PagesTest::Ids(records, QStringLiteral("Viva_ID")), (std::vector<qint64>{400, 420, 405}));
    const QString body = Module_ExamPapers::VivaPaperBody(records);
    EXPECT_EQ(Count(body, QStringLiteral("categoryheader categoryheader")), 2);
}

// ---- Paper analysis ----

TEST_F(ExamPapersTest, TheAnalysisCountsEachSAQOnceUnderItsFirstTopicPerPaperAndPool)
{
    auto perPaper = cc_PaperAnalysis::PaperAnalysisRecordset(PaperAnalysisEnum::PerPaper, PaperPoolEnum::AllPapers);
    ASSERT_TRUE(perPaper);
    QStringList rows;
    for (perPaper->MoveFirst(); !perPaper->EndOfFile(); perPaper->MoveNext())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(perPaper->Text(QStringLiteral("Paper")))
                    .arg(perPaper->Integer(QStringLiteral("Total")))
                    .arg(perPaper->Integer(QStringLiteral("Count0")))
                    .arg(perPaper->Integer(QStringLiteral("Count1")))
                    .arg(perPaper->Integer(QStringLiteral("Count2")));
    // Newest first; 205 counts under topic 3 only; 207's topic has no category, so it is in
    // the total but in no topic's column; 2015A has no SAQ and no row.
    EXPECT_EQ(rows, (QStringList{"2014B 1 1 0 0", "2013B 1 1 0 0", "2013A 3 1 0 1", "2012B 1 1 0 0", "2010A 1 1 0 0"}));

    auto totals = cc_PaperAnalysis::PaperAnalysisRecordset(PaperAnalysisEnum::PoolTotals, PaperPoolEnum::NewSyllabus);
    ASSERT_EQ(totals->RecordCount(), 1);
    EXPECT_EQ(totals->Integer(QStringLiteral("Count0")), 3);
    EXPECT_EQ(totals->Integer(QStringLiteral("Count2")), 1);
    // "abcd" sorts after every year, so the text filter keeps it.
    auto papers = cc_PaperAnalysis::PaperAnalysisRecordset(PaperAnalysisEnum::PaperCount, PaperPoolEnum::NewSyllabus);
    EXPECT_EQ(papers->Integer(QStringLiteral("PaperCount")), 5);
    papers = cc_PaperAnalysis::PaperAnalysisRecordset(PaperAnalysisEnum::PaperCount, PaperPoolEnum::AllPapers);
    EXPECT_EQ(papers->Integer(QStringLiteral("PaperCount")), 7);
}

TEST_F(ExamPapersTest, TheRefreshFillsTheGridWithCountsAveragesAndPaperButtons)
{
    cc_PaperAnalysis page;
    PaperAnalysisListboxCanvasContainer& grid = *page.PaperAnalysisScrollContainer();
    SetPreference(QStringLiteral("PaperPool"), QStringLiteral("newsyllabus"));
    page.RefreshPaperAnalysis();
    ASSERT_EQ(grid.Header().size(), 3u);
    EXPECT_EQ(grid.Header()[0].Caption, "CVS");
    EXPECT_EQ(grid.Header()[2].Caption, "PK");
    // Every paper of the pool divides, also those without counted SAQs.
    EXPECT_DOUBLE_EQ(grid.Header()[0].Average, 3.0 / 5);
    EXPECT_DOUBLE_EQ(grid.Header()[1].Average, 0);
    EXPECT_DOUBLE_EQ(grid.Header()[2].Average, 1.0 / 5);
    EXPECT_EQ(grid.ColumnTag(), (std::vector<qint64>{1, 2, 3}));
    ASSERT_EQ(grid.Cell().Rows(), 3);
    EXPECT_EQ(grid.Cell().At(0, 3), 1);
    EXPECT_EQ(grid.Cell().At(2, 3), 1);
    ASSERT_EQ(grid.PaperBevelButtonCount(), 3);
    EXPECT_EQ(grid.PaperBevelButton(0)->text(), "2014B");
    EXPECT_EQ(grid.PaperBevelButton(2)->text(), "2013A");
    EXPECT_EQ(grid.PaperBevelButton(2)->y(), 30);

    // All papers: the buttons of the last fill give way to the new ones.
    SetPreference(QStringLiteral("PaperPool"), QStringLiteral("AllPapers"));
    page.RefreshPaperAnalysis();
    EXPECT_EQ(grid.Cell().Rows(), 5);
    EXPECT_EQ(grid.PaperBevelButtonCount(), 5);
    EXPECT_EQ(grid.PaperBevelButton(4)->text(), "2010A");
    EXPECT_DOUBLE_EQ(grid.Header()[0].Average, 5.0 / 7);

    // A pool without papers: no rows, no buttons in view and averages of none rather than of
    // a division by zero.
    Bank().Execute(QStringLiteral("DELETE FROM ExamPapers WHERE Paper >= '2013A'"));
    SetPreference(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"));
    page.RefreshPaperAnalysis();
    EXPECT_EQ(grid.Cell().Rows(), 0);
    EXPECT_DOUBLE_EQ(grid.Header()[0].Average, 0);
    EXPECT_FALSE(grid.PaperBevelButton(0)->isVisibleTo(&grid));
    EXPECT_TRUE(grid.ScrollPicture().isNull());
}

// ---- The grid ----

class GridTest : public ExamPapersTest {
protected:
    // A grid of `rows` papers over the three topics, 100 points of column width.
    void Fill(PaperAnalysisListboxCanvasContainer& grid, int rows)
    {
        grid.resize(3 * 100 + PaperAnalysisListboxCanvasContainer::LeftMargin + PaperAnalysisListboxCanvasContainer::RightMargin, 200);
        grid.SetHeader({{"CVS", 1.0}, {"Empty", 0.5}, {"PK", 0.49}});
        CountTable cell(3, rows);
        for (int row = 1; row <= rows; ++row) {
            cell.Set(0, row, 4);
            cell.Set(1, row, 2);
            cell.Set(2, row, 8);
        }
        grid.SetCell(cell);
        grid.SetColumnTag({1, 2, 3});
        grid.ResetPosition();
        grid.RecalculateScrollbarMax();
    }
    static QRgb At(const QImage& picture, double x, double y)
    {
        const qreal ratio = picture.devicePixelRatio();
        return picture.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFF;
    }
};

TEST_F(GridTest, BarsTakeTheirCountsShareOfTheColumnInTheTopicsColour)
{
    PaperAnalysisListboxCanvasContainer grid;
    Fill(grid, 2);
    for (qreal ratio : {1.0, 2.0}) {
        const QImage picture = grid.RenderRows(400, ratio);
        ASSERT_EQ(picture.width(), static_cast<int>(400 * ratio));
        ASSERT_EQ(picture.height(), static_cast<int>(30 * ratio));
        // Row 1 has the light background, row 2 white, both left of the bars.
        EXPECT_EQ(At(picture, 40, 7), 0xF3F6FAu);
        EXPECT_EQ(At(picture, 40, 22), 0xFFFFFFu);
        // Column 0 (x 80 to 180): a count of 4 fills it in topic 1's colour.
        EXPECT_EQ(At(picture, 170, 7), 0x4363D8u);
        // Column 1 (180 to 280): 2 of 4 fills half; topic 2's red stops there.
        EXPECT_EQ(At(picture, 220, 7), 0xE6194Bu);
        EXPECT_EQ(At(picture, 245, 7), 0xF3F6FAu);
        // Column 2: 8 reaches a column past its edge, past the grid's right margin.
        EXPECT_EQ(At(picture, 395, 22), 0x42D4F4u);
    }
    // A topic without colours of its own still shows: white with a grey outline.
    grid.SetColumnTag({1, 2, 99});
    const QImage picture = grid.RenderRows(400, 1.0);
    EXPECT_EQ(At(picture, 330, 7), 0xFFFFFFu);
    EXPECT_EQ(At(picture, 330, 1), 0xCCCCCCu);
}

TEST_F(GridTest, TheScrollRangeWheelAndButtonsFollowTheRows)
{
    PaperAnalysisListboxCanvasContainer grid;
    grid.resize(400, 200);
    // The design size leaves 115 points of rows: 7 fit, 8 scroll by 5.
    Fill(grid, 7);
    EXPECT_EQ(grid.CanvasScrollBar()->maximum(), 0);
    EXPECT_FALSE(grid.CanvasScrollBar()->isVisibleTo(&grid));
    EXPECT_EQ(grid.ScrollingCanvas()->width(), grid.width());
    Fill(grid, 8);
    EXPECT_EQ(grid.CanvasScrollBar()->maximum(), 5);
    EXPECT_TRUE(grid.CanvasScrollBar()->isVisibleTo(&grid));
    EXPECT_EQ(grid.ScrollingCanvas()->width(), grid.width() - grid.CanvasScrollBar()->width());
    EXPECT_EQ(grid.PaperAnalysisHeaderCanvas()->width(), grid.ScrollingCanvas()->width());

    Fill(grid, 30);
    for (int row = 0; row < 30; ++row)
        grid.InitializePaperBevelButton(row, QString::number(2000 + row));
    ASSERT_EQ(grid.PaperBevelButtonCount(), 30);
    EXPECT_EQ(grid.PaperBevelButton(29)->y(), 29 * 15);
    // A wheel turn of 3 moves 6 points, never past the ends; the buttons move with the rows.
    grid.Event_MouseWheel(0, 0, 0, 3);
    EXPECT_EQ(grid.ScrollPosition(), 6);
    EXPECT_EQ(grid.PaperBevelButton(0)->y(), -6);
    grid.Event_MouseWheel(0, 0, 0, -5);
    EXPECT_EQ(grid.ScrollPosition(), 0);
    grid.Event_MouseWheel(0, 0, 0, 10000);
    EXPECT_EQ(grid.ScrollPosition(), grid.CanvasScrollBar()->maximum());
    grid.ResetPosition();
    EXPECT_EQ(grid.ScrollPosition(), 0);
    EXPECT_EQ(grid.PaperBevelButton(29)->y(), 29 * 15);
    // A new fill keeps only the first button.
    grid.ClosePaperBevelButtons();
    EXPECT_EQ(grid.PaperBevelButtonCount(), 1);
    EXPECT_EQ(grid.PaperBevelButton(0)->text(), "2000");
}

TEST_F(GridTest, ThePictureIsMadeOncePerSizeRatioAndData)
{
    PaperAnalysisListboxCanvasContainer grid;
    grid.show();
    Fill(grid, 4);
    const qint64 first = grid.ScrollPicture().cacheKey();
    EXPECT_EQ(grid.ScrollPicture().cacheKey(), first);
    grid.resize(grid.width() + 50, grid.height());
    const qint64 wider = grid.ScrollPicture().cacheKey();
    EXPECT_NE(wider, first);
    EXPECT_EQ(grid.ScrollPicture().width(), grid.ScrollingCanvas()->width());
    CountTable cell = grid.Cell();
    cell.Set(0, 1, 1);
    cell.Set(1, 1, 0);
    grid.SetCell(cell);
    EXPECT_NE(grid.ScrollPicture().cacheKey(), wider);
    // New data of the same size is drawn over the old picture: a bar gone or shortened leaves
    // nothing behind.
    EXPECT_EQ(grid.ScrollPicture(), grid.RenderRows(grid.ScrollingCanvas()->width(), grid.ScrollingCanvas()->devicePixelRatioF()));
    const qint64 afterData = grid.ScrollPicture().cacheKey();
    Module_Global::LoadTopicColours();
    EXPECT_NE(grid.ScrollPicture().cacheKey(), afterData);
}

// ---- The statistics window ----

TEST_F(ExamPapersTest, TheStatisticsLoadPapersFrom2013WithRatesOnlyWhereTheyCanBeDivided)
{
    PaperStatisticsWindow window;
    window.InitializePaperStatistics();
    // 2010A and 2012B are before 2013; "abcd" does not begin with a year.
    EXPECT_EQ(window.Paper, (QStringList{"2013A", "2013B", "2014B", "2015A"}));
    EXPECT_DOUBLE_EQ(window.OverallPassRate[0], 0.4);
    EXPECT_DOUBLE_EQ(window.VivaInvitationRate[0], 0.5);
    EXPECT_DOUBLE_EQ(window.VivaPassRate[0], 0.8);
    // No candidates: missing, never infinite.
    EXPECT_TRUE(std::isnan(window.OverallPassRate[1]));
    EXPECT_TRUE(std::isnan(window.VivaPassRate[3]));
    EXPECT_FALSE(PaperStatisticsWindow::Present(window.VivaPassRate[3]));
    EXPECT_FALSE(PaperStatisticsWindow::Present(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(PaperStatisticsWindow::Present(-1));
    // A figure of 0 was never published; the smallest published one is.
    EXPECT_FALSE(PaperStatisticsWindow::Present(0));
    EXPECT_TRUE(PaperStatisticsWindow::Present(0.01));

    struct Cell {
        int row;
        int paper;
        const char* text;
    };
    const Cell cells[] = {
        {1, 0, "2013A"}, {2, 0, "65%"}, {5, 0, "75%"}, {7, 0, "50%"}, {8, 0, "80%"}, {9, 0, "40%"},
        {11, 0, "200"}, {14, 0, "*Comment"}, {4, 0, ""}, {10, 0, ""},
        // 2013B: no candidates.
        {9, 1, ""}, {11, 1, ""}, {14, 1, ""},
        // 2014B: nothing published.
        {5, 2, ""}, {6, 2, ""}, {12, 2, ""}, {3, 2, "52%"},
        // 2015A: a pass rate of exactly 1; passed without anyone invited, the 0 and its rate of
        // 0 shown as missing.
        {5, 3, "100%"}, {7, 3, ""}, {8, 3, ""}, {12, 3, ""}, {13, 3, "12"},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(window.TableText(cell.row, cell.paper), QString::fromLatin1(cell.text)) << cell.row << " " << cell.paper;

    ASSERT_FALSE(window.ScrollPicture().isNull());
    EXPECT_EQ(window.ChartWidth(), 4 * 60);
    EXPECT_EQ(window.ScrollPicture().height(), static_cast<int>(545 * window.devicePixelRatioF()));

    // "*Comment" stays between its cell's borders: in the last row, 15 points from the foot,
    // the text of 2013A's cell is dark and both borders keep their grey.
    const QImage chart = window.ScrollPicture().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = chart.devicePixelRatio();
    const auto dark = [&](int fromX, int toX) {
        int count = 0;
        for (int y = static_cast<int>((545 - 14) * ratio); y < static_cast<int>((545 - 1) * ratio); ++y)
            for (int x = static_cast<int>(fromX * ratio); x <= static_cast<int>(toX * ratio); ++x)
                count += qGray(chart.pixel(x, y)) < 110;
        return count;
    };
    EXPECT_GT(dark(3, 57), 20);
    EXPECT_EQ(dark(0, 1), 0);
    EXPECT_EQ(dark(59, 61), 0);
}

TEST_F(ExamPapersTest, TheChartScrollsWithinItsWidthAndTheRightAxisFollowsItsEnd)
{
    const auto papers = [&](int count) {
        Bank().Execute(QStringLiteral("DELETE FROM ExamPapers"));
        for (int paper = 0; paper < count; ++paper)
            Bank().Execute(QStringLiteral("INSERT INTO ExamPapers VALUES (?, 0.6, 0.5, 0.5, 0.5, 300, 150, 120, '')"),
                           {QStringLiteral("%1A").arg(2013 + paper)});
    };
    struct Case {
        int papers;
        int maximum;
    };
    for (const Case& c : {Case{9, 0}, Case{10, 20}, Case{24, 860}}) {
        papers(c.papers);
        PaperStatisticsWindow window;
        window.InitializePaperStatistics();
        window.RecalculateScrollbarMax();
        EXPECT_EQ(window.CanvasScrollBar()->maximum(), c.maximum) << c.papers;
    }

    PaperStatisticsWindow window;
    window.InitializePaperStatistics();
    window.show();
    window.RecalculateScrollbarMax();
    window.CanvasScrollBar()->setValue(0);
    window.Event_MouseWheel(0, 0, -30, 0);
    EXPECT_EQ(window.ScrollPosition(), 0);
    window.Event_MouseWheel(0, 0, 45, 0);
    EXPECT_EQ(window.ScrollPosition(), 45);
    // Vertical movement leaves the chart where it is.
    window.Event_MouseWheel(0, 0, 0, 120);
    EXPECT_EQ(window.ScrollPosition(), 45);
    window.Event_MouseWheel(0, 0, 100000, 0);
    EXPECT_EQ(window.ScrollPosition(), 860);

    // Wide enough for every column: no scrolling, the right axis right after the last one.
    window.resize(24 * 60 + 320 + 100, 600);
    EXPECT_EQ(window.CanvasScrollBar()->maximum(), 0);
    EXPECT_EQ(window.ScrollPosition(), 0);
    EXPECT_EQ(window.RightCanvas()->x(), 160 + 24 * 60);
    window.resize(900, 600);
    EXPECT_EQ(window.RightCanvas()->x(), 740);
    EXPECT_EQ(window.height(), 600);
    EXPECT_EQ(window.maximumHeight(), 600);
}

TEST_F(ExamPapersTest, ACommentOpensFromItsCellOfTheLastRowOneAtATime)
{
    PaperStatisticsWindow window;
    window.InitializePaperStatistics();
    window.RecalculateScrollbarMax();
    window.show();
    const int lastRow = window.ScrollingCanvas()->height() - 5;
    // Above the last row, or over a paper without a comment: nothing.
    window.CommentFromXY(10, lastRow - 15);
    EXPECT_FALSE(window.Comment_());
    window.CommentFromXY(70, lastRow);
    EXPECT_FALSE(window.Comment_());
    window.CommentFromXY(400, lastRow);
    EXPECT_FALSE(window.Comment_());
    window.CommentFromXY(59, lastRow);
    ASSERT_TRUE(window.Comment_());
    EXPECT_EQ(window.Comment_()->TagText(), "First of the new syllabus");
    win_Helptag* first = window.Comment_();
    window.CommentFromXY(10, lastRow);
    EXPECT_EQ(window.Comment_(), first);
    // The wheel closes it.
    window.Event_MouseWheel(0, 0, 0, 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.Comment_());
}

TEST_F(ExamPapersTest, OpeningTheStatisticsAgainReplacesTheWindowCentredAndScrolledToTheLatest)
{
    for (int paper = 0; paper < 20; ++paper)
        Bank().Execute(QStringLiteral("INSERT INTO ExamPapers VALUES (?, 0.6, 0.5, 0.5, 0.5, 300, 150, 120, '')"),
                       {QStringLiteral("%1B").arg(2016 + paper)});
    QWidget over;
    over.setGeometry(100, 100, 1200, 800);
    over.show();
    QPointer<PaperStatisticsWindow> holder;
    PaperStatisticsWindow* first = PaperStatisticsWindow::OpenOver(holder, &over);
    EXPECT_EQ(holder.data(), first);
    EXPECT_EQ(first->CanvasScrollBar()->value(), first->CanvasScrollBar()->maximum());
    EXPECT_GT(first->CanvasScrollBar()->maximum(), 0);
    // Centred by the sizes known before it shows; its frame adds a pixel or two on each side.
    EXPECT_NEAR(first->frameGeometry().center().x(), over.frameGeometry().center().x(), 2);
    EXPECT_NEAR(first->frameGeometry().center().y(), over.frameGeometry().center().y(), 2);
    QPointer<PaperStatisticsWindow> watch = first;
    PaperStatisticsWindow* second = PaperStatisticsWindow::OpenOver(holder, &over);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch);
    EXPECT_EQ(holder.data(), second);
    second->close();
}

TEST_F(ExamPapersTest, AStatisticsWindowWithoutPapersHasNoChart)
{
    Bank().Execute(QStringLiteral("DELETE FROM ExamPapers WHERE CAST(Paper AS INTEGER) >= 2013"));
    PaperStatisticsWindow window;
    window.InitializePaperStatistics();
    window.RecalculateScrollbarMax();
    EXPECT_TRUE(window.Paper.isEmpty());
    EXPECT_TRUE(window.ScrollPicture().isNull());
    EXPECT_EQ(window.ChartWidth(), 0);
    EXPECT_EQ(window.CanvasScrollBar()->maximum(), 0);
    window.show();
    window.resize(1000, 600);
    EXPECT_EQ(window.RightCanvas()->x(), window.ScrollingCanvas()->x());
    // It still draws: scales and legends, and nothing where the chart would be.
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
