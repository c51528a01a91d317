// The home page: its tiles and layout, the exam date and countdown, the two completion
// charts, the time-to-exam values and the task list with what it stores.

#include "PlanningTestSupport.h"

#include "app/Module_Global.h"
#include "calendar/ui/CalendarContainerControl.h"
#include "controls/EditableListBox.h"
#include "controls/GraphCanvas.h"
#include "controls/IconCaptionNavButton.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "dashboard/ui/DashboardCharts.h"
#include "dashboard/Module_Dashboard.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "controls/SegmentedButton.h"
#include "support/Fakes.h"
#include "sync/Module_Synchronisation.h"
#include "themes/Module_Themes.h"
#include "themes/ThemeClass.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

// Two categories; "Cardio" has two topics, "Drugs" one; three learning objectives, two SAQs
// and two MCQs, some ticked done.
const char* const kBank = R"SQL(
CREATE TABLE Categories (Category_ID INTEGER PRIMARY KEY, CategoryName TEXT, CategoryShortName TEXT, CategoryOrder INTEGER);
INSERT INTO Categories VALUES (1, 'Physiology', 'Phys', 1), (2, 'Pharmacology', 'Pharm', 2);
CREATE TABLE Topics (Topic_ID INTEGER PRIMARY KEY, TopicName TEXT, TopicShortName TEXT, TopicOrder INTEGER, Category_fID INTEGER);
INSERT INTO Topics VALUES (10, 'Cardiovascular', 'Cardio', 2, 1), (11, 'Respiratory', 'Resp', 1, 1), (20, 'Opioids', 'Opioids', 1, 2);
CREATE TABLE Subtopics (Subtopic_ID INTEGER PRIMARY KEY, SubtopicName TEXT, SubtopicOrder INTEGER, Topic_fID INTEGER);
INSERT INTO Subtopics VALUES (100, 'Heart', 1, 10), (110, 'Lung', 1, 11), (200, 'Morphine', 1, 20);
CREATE TABLE LearningObjectives (LO_ID INTEGER PRIMARY KEY, Code TEXT);
INSERT INTO LearningObjectives VALUES (1, 'a'), (2, 'b'), (3, 'c');
CREATE TABLE tblJoinSubtopicLO (Join_ID INTEGER PRIMARY KEY, LO_fID INTEGER, Subtopic_fID INTEGER);
INSERT INTO tblJoinSubtopicLO (LO_fID, Subtopic_fID) VALUES (1, 100), (2, 100), (3, 200);
CREATE TABLE ShortAnswerQuestions (SAQ_ID INTEGER PRIMARY KEY);
INSERT INTO ShortAnswerQuestions VALUES (1), (2);
CREATE TABLE tblJoinSubtopicSAQ (Join_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER, Subtopic_fID INTEGER);
INSERT INTO tblJoinSubtopicSAQ (SAQ_fID, Subtopic_fID) VALUES (1, 110), (2, 110);
CREATE TABLE MultipleChoiceQuestions (MCQ_ID INTEGER PRIMARY KEY, Subtopic_fID INTEGER);
INSERT INTO MultipleChoiceQuestions VALUES (1, 200), (2, 200);
CREATE TABLE InspirationalQuotes (Quote_ID INTEGER PRIMARY KEY, Quote TEXT);
INSERT INTO InspirationalQuotes VALUES (1, 'Keep going.');
CREATE TABLE ud.UserDataLO (LO_ID INTEGER PRIMARY KEY, Completed INTEGER);
INSERT INTO ud.UserDataLO VALUES (1, 1), (2, 0), (3, 1);
CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER);
INSERT INTO ud.UserDataSAQ VALUES (1, 1), (2, 0);
CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER PRIMARY KEY, Completed INTEGER);
INSERT INTO ud.UserDataMCQ VALUES (1, 0), (2, 0);
CREATE TABLE ud.UserDataTasks (Task_ID INTEGER PRIMARY KEY, TaskName TEXT, DueDate_ID INTEGER, Completed INTEGER, UUID TEXT);
)SQL";

// Every test gets its own bank and its own dashboard page. The page is built but not shown, so a
// test can still alter the bank with Run and pick a size before it calls show, InitializeDashboard
// or a single handler itself.
class DashboardTest : public PlanningTest::Fixture {
protected:
    // The order matters: the base fixture comes first because Bank() belongs to it, the tables and
    // rows must exist before the page is made, and only then is the page registered as the
    // selected primary layout. That registration is a plain pointer; the unique_ptr remains the
    // owner.
    void SetUp() override
    {
        PlanningTest::Fixture::SetUp();
        Bank().Execute(QString::fromUtf8(kBank));
        page = std::make_unique<cc_Dashboard>();
        Module_Navigation::mSelectedPrimaryLayout = page.get();
    }
    // Undoes SetUp in reverse: the page is destroyed while the base fixture is still up, so it
    // does not outlive what that fixture provides.
    void TearDown() override
    {
        page.reset();
        PlanningTest::Fixture::TearDown();
    }
    // Gives an empty string for a cell without an item, so a missing row or column makes the
    // comparison fail with a readable message instead of dereferencing null.
    static QString Text(const EditableListBox& list, int row, int column)
    {
        return list.item(row, column) ? list.item(row, column)->text() : QString();
    }
    std::unique_ptr<cc_Dashboard> page;
};

TEST_F(DashboardTest, EachTileLeadsToItsPage)
{
    // The tile's position is not the page number. The first seven tiles happen to lead to tile +
    // 1, but tile 7 leads to page 14, tile 8 to 12 and tile 9 to 15, so inserting or reordering a
    // tile means changing this table as well.
    struct Case { int tile; const char* caption; int page; };
    const Case cases[] = {{0, "Learning Objectives", 1}, {1, "Short Answer Questions", 2}, {2, "Multiple Choice Questions", 3},
                          {3, "Vivas", 4},               {4, "My Resources", 5},          {5, "Study Notes", 6},
                          {6, "Study Plan", 7},          {7, "Tutors Corner", 14},        {8, "Paper Analysis", 12},
                          {9, "Account Settings", 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(cc_Dashboard::TilePage(c.tile), c.page) << c.tile;
        EXPECT_EQ(page->DashboardIconCaptionCanvasButton(c.tile)->CaptionText, QLatin1String(c.caption));
    }
    // The positions just outside the ten tiles, one on each side, answer -1 instead of some page.
    EXPECT_EQ(cc_Dashboard::TilePage(-1), -1);
    EXPECT_EQ(cc_Dashboard::TilePage(10), -1);
    EXPECT_EQ(page->DashboardIconCaptionCanvasButton(0)->SetCount(), 10);
}

TEST_F(DashboardTest, TheLayoutSharesTheMiddleAndTheRightColumn)
{
    // The tile column is 240 wide at the right edge, and the two middle blocks start at 350 with
    // gaps of 10. For width 1180 the tiles start at 940, and (940 - 350 - 20) / 2 gives 285 for
    // the chart and the calendar, which then starts at 350 + 285 + 10 = 645. The selector's left
    // fits a width of 195 centred over the chart: 350 + (285 - 195) / 2 = 395.
    struct Case { int width, height, chartWidth, calendarLeft, selectorLeft, tileLeft; std::vector<int> tops; int lastHeight; };
    // The tiles share the height from 85 down to 45 above the bottom edge. At 660 that is 530, or
    // 53 each. At 705 it is 575, or 57.5 each: the tops are rounded down from the exact multiples
    // (142.5 to 142, then 200, 257.5 to 257), so the error does not add up and the last tile gets
    // 660 - 602 = 58. Width 1181 likewise leaves its odd pixel beside the calendar.
    const Case cases[] = {
        {1180, 660, 285, 645, 395, 940, {85, 138, 191, 244, 297, 350, 403, 456, 509, 562}, 53},
        {1180, 700, 285, 645, 395, 940, {85, 142, 199, 256, 313, 370, 427, 484, 541, 598}, 57},
        {1110, 660, 250, 610, 377, 870, {85, 138, 191, 244, 297, 350, 403, 456, 509, 562}, 53},
        {1181, 705, 285, 645, 395, 941, {85, 142, 200, 257, 315, 372, 430, 487, 545, 602}, 58},
    };
    page->show();
    for (const Case& c : cases) {
        page->resize(c.width, c.height);   // a shown page lays itself out at once
        EXPECT_EQ(page->ProgressChartCanvas()->x(), 350);
        EXPECT_EQ(page->ProgressChartCanvas()->width(), c.chartWidth) << c.width;
        EXPECT_EQ(page->DashboardCalendarContainerControl()->x(), c.calendarLeft) << c.width;
        EXPECT_EQ(page->DashboardCalendarContainerControl()->width(), c.chartWidth) << c.width;
        EXPECT_EQ(page->ProgressChartSegmentedButton()->x(), c.selectorLeft) << c.width;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(page->DashboardIconCaptionCanvasButton(i)->x(), c.tileLeft);
            EXPECT_EQ(page->DashboardIconCaptionCanvasButton(i)->y(), c.tops[static_cast<size_t>(i)]) << c.height << " tile " << i;
        }
        EXPECT_EQ(page->DashboardIconCaptionCanvasButton(9)->height(), c.lastHeight) << c.height;
        // QRect::bottom() is top + height - 1, hence the added 1. With a height of 660 the last
        // tile ends at 562 + 53 = 615, which is 660 - 45, so rounding leaves no strip below the
        // column.
        EXPECT_EQ(page->DashboardIconCaptionCanvasButton(9)->geometry().bottom() + 1, c.height - 45);
        // The topic selector, fitted to the bank's categories when the page opened, stays
        // centred over its chart.
        const QRect chart = page->TopicChartCanvas()->geometry(), selector = page->TopicChartSegmentedButton()->geometry();
        // The expected value uses the same integer division as the layout has to: an odd
        // difference between chart and selector puts the extra pixel on the right. Writing it from
        // the actual geometry keeps the check independent of the font that decides the selector's
        // width.
        EXPECT_EQ(selector.left(), (chart.width() - selector.width()) / 2 + chart.left()) << c.width;
        EXPECT_EQ(selector.bottom() + 1, chart.top() - 10) << c.height;
    }
    // One segment per category; a design segment beyond them keeps its caption.
    const SegmentedButton& topics = *page->TopicChartSegmentedButton();
    // The bank has two categories, yet three segments are expected, since fitting does not remove
    // the design's surplus segment.
    ASSERT_EQ(topics.SegmentCount(), 3);
    EXPECT_EQ(topics.SegmentCaption(0), QStringLiteral("Phys"));
    EXPECT_EQ(topics.SegmentCaption(1), QStringLiteral("Pharm"));
    EXPECT_EQ(topics.SegmentCaption(2), QStringLiteral("Cat3"));
}

TEST_F(DashboardTest, ATopicSelectorFittedBeforeThePageHasItsSizeStandsOverItsChart)
{
    // As at a start: the page opens while hidden at its first size, then takes the window's.
    page->resize(640, 480);
    // The selector is fitted here, while the page is hidden and still 640 by 480. A position
    // worked out at this moment is wrong for each later size, so the loop below passes only if the
    // selector is placed again whenever the chart moves.
    page->InitializeDashboard();
    page->show();
    // The sizes go from 1180 down to 1110 and then up to 1600, so both shrinking and growing after
    // the first fit are covered.
    for (const QSize& size : {QSize(1180, 681), QSize(1110, 660), QSize(1600, 1000)}) {
        page->resize(size);
        const QRect chart = page->TopicChartCanvas()->geometry(), selector = page->TopicChartSegmentedButton()->geometry();
        EXPECT_EQ(selector.left(), (chart.width() - selector.width()) / 2 + chart.left()) << size.height();
        EXPECT_EQ(selector.bottom() + 1, chart.top() - 10) << size.height();
    }
}

TEST_F(DashboardTest, LongCategoryNamesStayWholeInTheTopicSelector)
{
    // Puts the full names where the short ones were, such as Pharmacology for Pharm. SetUp has
    // already built the page, so the four segments expected below also show that the categories
    // are read when the page opens and not in its constructor.
    Run(QStringLiteral("UPDATE Categories SET CategoryShortName = CategoryName"));
    Run(QStringLiteral("INSERT INTO Categories VALUES (3, 'Physics', 'Physics', 3), (4, 'Integrated', 'Integrated', 4)"));
    page->resize(cc_Dashboard::DesignWidth, 700);
    page->show();
    const SegmentedButton& topics = *page->TopicChartSegmentedButton();
    // Four categories are more than the design's three segments, so here the selector has to grow,
    // and still fit within the width of its chart.
    ASSERT_EQ(topics.SegmentCount(), 4);
    EXPECT_LE(topics.width(), page->TopicChartCanvas()->width());
    // Every caption keeps the room its button draws it in.
    for (const QToolButton* segment : topics.findChildren<QToolButton*>())
        EXPECT_GE(segment->width(), segment->sizeHint().width()) << segment->text().toStdString();
}

TEST_F(DashboardTest, TheTitleAndQuoteReadOnEveryThemesTitleColour)
{
    // White where it reads, as on the dark themes; the light ones get dark text.
    struct Case { const char* theme; QColor text; };
    const Case cases[] = {{"Classic", Qt::white}, {"Cinnamon", Qt::white}, {"Daydream", QColor(0x11, 0x11, 0x11)},
                          {"Calm", QColor(0x11, 0x11, 0x11)}};
    for (const Case& c : cases)
        EXPECT_EQ(cc_Dashboard::StripTextColour(Module_Themes::ThemeDict.at(QLatin1String(c.theme))->GetTitleHeaderColor()), c.text)
            << c.theme;
    // Runs over the whole theme dictionary, so a theme added later is checked without a change
    // here. The table above fixes the exact colour for four themes; this loop asks of each theme
    // only that the chosen text has a contrast of at least 3 to its title colour.
    for (const auto& [name, theme] : Module_Themes::ThemeDict) {
        const QColor title = theme->GetTitleHeaderColor();
        EXPECT_GE(Module_Global::ContrastRatio(cc_Dashboard::StripTextColour(title), title), 3.0) << name.toStdString();
    }
}

TEST_F(DashboardTest, TheExamDateAndItsCountdown)
{
    struct Case { qint64 days; const char* text; };
    // Whole weeks come first and the remaining days follow, with a zero part left out: 16 days are
    // 2 * 7 + 2, 21 days are 3 weeks with no days, and 6 days have no week part. One week and one
    // day are singular. The exam day itself and the days after it share one text.
    const Case cases[] = {{-3, "SHOWTIME!!!"}, {0, "SHOWTIME!!!"}, {1, "1 day to exam"}, {6, "6 days to exam"}, {7, "1 week to exam"},
                          {8, "1 week, 1 day to exam"}, {16, "2 weeks, 2 days to exam"}, {21, "3 weeks to exam"}};
    for (const Case& c : cases)
        EXPECT_EQ(Module_Dashboard::CountdownText(c.days), QLatin1String(c.text)) << c.days;

    // Calls the opening handler directly, as the page is not shown in this test. Without a stored
    // date the field has to stay empty and show its placeholder, since a written "Not Set" would
    // count as text.
    page->Event_Opening();
    EXPECT_TRUE(page->WrittenExamDateTextField()->text().isEmpty());
    EXPECT_EQ(page->WrittenExamDateTextField()->placeholderText(), QStringLiteral("Not Set"));
    // Today is Wednesday 6 March 2024; a day chosen with a time of day is stored as the day.
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime(QDate(2024, 3, 7), QTime(18, 30)));
    // The date is stored as ISO text without its time. Were 18:30 kept or rounded up, the
    // countdown from 6 March could no longer come out as exactly one day.
    EXPECT_EQ(Value(QStringLiteral("SELECT WrittenExamSQLDate FROM ud.UserDataGlobal")), QStringLiteral("2024-03-07"));
    EXPECT_EQ(page->WrittenExamDateTextField()->text(), QStringLiteral("Thurs 7 Mar 2024"));
    EXPECT_EQ(page->DaysToExamLabel()->text(), QStringLiteral("1 day to exam"));
    EXPECT_FALSE(page->DaysToExamLabel()->font().bold());
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    EXPECT_EQ(page->DaysToExamLabel()->text(), QStringLiteral("SHOWTIME!!!"));
    // The exam day changes weight, size and colour together. These are properties of the label and
    // stay until something sets them again, which is why the test then moves to a later date and
    // expects plain black text: 22 March is 16 days on, so 2 weeks and 2 days.
    EXPECT_TRUE(page->DaysToExamLabel()->font().bold());
    EXPECT_EQ(page->DaysToExamLabel()->font().pointSize(), 16);
    EXPECT_EQ(page->DaysToExamLabel()->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    // Back to a later date: plain black again.
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime(QDate(2024, 3, 22), QTime(0, 0)));
    EXPECT_EQ(page->DaysToExamLabel()->text(), QStringLiteral("2 weeks, 2 days to exam"));
    EXPECT_FALSE(page->DaysToExamLabel()->font().bold());
    EXPECT_EQ(page->DaysToExamLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // Cancel (1) changes nothing; clear (0) empties.
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime::fromSecsSinceEpoch(1));
    // The two smallest epoch values carry commands on the same path as real dates, so the handler
    // must test for them before it takes the day. Treated as a date, the value 1 would overwrite
    // 22 March with a day around the start of 1970.
    EXPECT_EQ(Value(QStringLiteral("SELECT WrittenExamSQLDate FROM ud.UserDataGlobal")), QStringLiteral("2024-03-22"));
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime::fromSecsSinceEpoch(0));
    EXPECT_EQ(Value(QStringLiteral("SELECT WrittenExamSQLDate FROM ud.UserDataGlobal")), QString());
    EXPECT_TRUE(page->WrittenExamDateTextField()->text().isEmpty());
    EXPECT_TRUE(page->DaysToExamLabel()->text().isEmpty());
}

// A topic's bar is the share of its own items done, whatever the rest of its category holds.
TEST_F(DashboardTest, ATopicBarShowsTheShareOfItsOwnItems)
{
    // The chart is filled by hand, without the bank. CategoryIndex gives the place of a category's
    // first topic and TopicCount how many follow, while Topics, Total and Competed run in
    // parallel. The category sums agree with its topics: 4 + 6 = 10 items, 2 + 0 = 2 done.
    BarChartCanvas chart;
    chart.Categories = {QStringLiteral("Physiology")};
    chart.CategoryCount = 1;
    chart.CategoryIndex = {0};
    chart.TopicCount = {2};
    chart.CategoryTotal = {10};
    chart.CategoryCompleted = {2};
    chart.Topics = {QStringLiteral("Cardio"), QStringLiteral("Resp")};
    chart.Total = {4, 6};
    chart.Competed = {2, 0};
    QImage picture(290, 496, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture's pixels are read.
        QPainter g(&picture);
        DashboardCharts::PaintProgress(g, chart, 290, 496);
    }
    // The bars run from x 81 over 180 pixels; the first topic's row is 218 below the
    // category's, its bar the 10 pixels above that line.
    const double scale = 180;
    // Row 258 is the middle of the first topic's bar, clear of its edges. Half of 180 pixels ends
    // at x 171, so x 162 must be filled and x 180 empty, with x 243 as the sample of an empty bar.
    // Measured against the category's 10 items, the bar would be only 36 pixels long and already
    // miss x 162.
    const int y = 45 + 218 - 5;
    const QColor empty = picture.pixelColor(81 + int(0.9 * scale), y);
    EXPECT_NE(picture.pixelColor(81 + int(0.45 * scale), y), empty) << "2 of 4 done reaches half way";
    EXPECT_EQ(picture.pixelColor(81 + int(0.55 * scale), y), empty) << "and stops there";
}

TEST_F(DashboardTest, TheChartsCountEachKindPerCategoryAndTopic)
{
    BarChartCanvas& progress = *page->ProgressChartCanvas();
    // Kind 0 counts learning objectives. Topics follow the category order and then their own, so
    // Respiratory precedes Cardiovascular despite its higher ID. Objectives 1 and 2 belong to
    // Cardio and 3 to Opioids, with 1 and 3 ticked: totals 0, 2, 1 and completed 0, 1, 1. A topic
    // without items keeps its place with a zero, which holds the parallel lists in step.
    ASSERT_TRUE(DashboardCharts::ReloadProgress(progress, QStringLiteral("0")));
    EXPECT_EQ(progress.Type, QStringLiteral("LOs"));
    EXPECT_EQ(progress.Topics, (QStringList{QStringLiteral("Resp"), QStringLiteral("Cardio"), QStringLiteral("Opioids")}));
    EXPECT_EQ(progress.Total, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(progress.Competed, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(progress.Categories, (QStringList{QStringLiteral("Physiology"), QStringLiteral("Pharmacology")}));
    // These are positions in the topic list, not category IDs: Physiology starts at 0 with two
    // topics, so Pharmacology starts at 2 with one.
    EXPECT_EQ(progress.CategoryIndex, (std::vector<int>{0, 2}));
    EXPECT_EQ(progress.TopicCount, (std::vector<int>{2, 1}));
    EXPECT_EQ(progress.CategoryTotal, (std::vector<int>{2, 1}));
    EXPECT_EQ(progress.CategoryCompleted, (std::vector<int>{1, 1}));
    ASSERT_TRUE(DashboardCharts::ReloadProgress(progress, QStringLiteral("2")));   // MCQs by their own subtopic
    EXPECT_EQ(progress.Total, (std::vector<int>{0, 0, 2}));
    // An unknown kind is refused before the chart is touched, so the type from the previous reload
    // is still there.
    EXPECT_FALSE(DashboardCharts::ReloadProgress(progress, QStringLiteral("7")));
    EXPECT_EQ(progress.Type, QStringLiteral("MCQs"));

    BarChartCanvas& topic = *page->TopicChartCanvas();
    // The second argument is the kind and the third the position of the category among the ordered
    // ones, starting at 0. Position 0 is therefore Physiology, whose ID is 1. Both SAQs hang on
    // the Lung subtopic, so Resp has 2 with 1 done and Cardio has none.
    ASSERT_TRUE(DashboardCharts::ReloadTopic(topic, QStringLiteral("1"), QStringLiteral("0")));
    EXPECT_EQ(topic.Type, QStringLiteral("SAQs"));
    EXPECT_EQ(topic.CatID, 1);
    EXPECT_EQ(topic.Topics, (QStringList{QStringLiteral("Resp"), QStringLiteral("Cardio")}));
    EXPECT_EQ(topic.Total, (std::vector<int>{2, 0}));
    EXPECT_EQ(topic.Competed, (std::vector<int>{1, 0}));
    // A stored position past the categories reads nothing.
    EXPECT_FALSE(DashboardCharts::ReloadTopic(topic, QStringLiteral("1"), QStringLiteral("5")));

    struct Scale { std::vector<int> totals; qint64 top; const char* texts; };
    // The top is the largest total rounded up to a multiple of 50: 1 gives 50, 100 stays 100 and
    // 120 gives 150. The five texts are quarters of it from the top down, so 150 yields 112.5 and
    // 37.5, with decimals written only where needed. No topics, or only zeros, leave the top at 0,
    // the value that painting must not divide by.
    const Scale scales[] = {{{}, 0, "0 0 0 0 0"}, {{0, 0}, 0, "0 0 0 0 0"}, {{1}, 50, "50 37.5 25 12.5 0"},
                            {{100, 3}, 100, "100 75 50 25 0"}, {{120}, 150, "150 112.5 75 37.5 0"}};
    for (const Scale& s : scales) {
        EXPECT_EQ(DashboardCharts::ScaleTop(s.totals), s.top);
        EXPECT_EQ(DashboardCharts::ScaleTexts(s.top).join(QLatin1Char(' ')), QLatin1String(s.texts));
    }
    // Painting an empty chart, a one-topic chart and one without items divides by nothing.
    QImage picture(330, 180, QImage::Format_ARGB32);
    // Declared after the picture and so destroyed before it, since a QPainter must not outlive the
    // image it paints on.
    QPainter g(&picture);
    BarChartCanvas empty;
    DashboardCharts::PaintTopic(g, empty, 330, 180);
    DashboardCharts::PaintProgress(g, empty, 290, 496);
    // Kind 2 at position 1 gives the MCQs of Pharmacology, whose single topic Opioids has two
    // questions and none done. The scale top for a total of 2 is 50.
    ASSERT_TRUE(DashboardCharts::ReloadTopic(topic, QStringLiteral("2"), QStringLiteral("1")));
    EXPECT_EQ(topic.Topics.size(), 1);
    DashboardCharts::PaintTopic(g, topic, 330, 180);
    // The one topic's total bar (2 of a scale of 50) stands at the first place, from y 135 to
    // the axis at 140.
    EXPECT_EQ(picture.pixelColor(57, 138), QColor(0xFF, 0, 0));
    // Just above the bar the picture must be white. Nothing filled the image beforehand, so this
    // white has to come from the painting itself.
    EXPECT_EQ(picture.pixelColor(57, 133), QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(DashboardTest, TheTimeToExamBars)
{
    struct Case { bool hasDate; qint64 days; int share; };
    // The share is the part of a 365-day year already used up, cut to a whole number: 1 day left
    // gives 364 / 365, or 99, and 182 days give 183 / 365, or 50. Days gone by stop at 100. Beyond
    // a year the value falls below zero, as 400 days give -35 / 365, cut to -9. Without a date it
    // is 0 whatever the days say.
    const Case cases[] = {{false, 0, 0}, {true, 0, 100}, {true, -5, 100}, {true, 1, 99}, {true, 182, 50}, {true, 365, 0}, {true, 400, -9}};
    for (const Case& c : cases)
        EXPECT_EQ(BarChartHTMLViewer::TimeShare(c.hasDate, c.days), c.share) << c.days;
    BarChartHTMLViewer& viewer = *page->TimeToExamChartHTMLViewer();
    viewer.ReadCounts();
    EXPECT_EQ(viewer.LOTotal, 3);
    EXPECT_EQ(viewer.LOCompleted, 2);
    // Percentages are cut, not rounded: 2 of 3 objectives give 66. One of two SAQs gives 50 and
    // none of two MCQs gives 0. The time bar is 0 because no exam date is stored.
    EXPECT_EQ(viewer.BarScripts(), (QStringList{QStringLiteral("showBar('#lo', '66');"), QStringLiteral("showBar('#saq', '50');"),
                                                QStringLiteral("showBar('#mcq', '0');"), QStringLiteral("showBar('#time', '0');")}));
}

TEST_F(DashboardTest, TasksAreAddedRenamedTickedAndDeleted)
{
    // One task of each state: open, done, and with Completed left NULL. The list must hold the
    // first and the third, so a missing value counts as open; a plain test for Completed = 0 would
    // drop T-3.
    Run(QStringLiteral("INSERT INTO ud.UserDataTasks (TaskName, DueDate_ID, Completed, UUID) VALUES "
                       "('Read', ?, 0, 'T-1'), ('Done already', ?, 1, 'T-2'), ('Late', ?, NULL, 'T-3')"),
        {Key(2024, 3, 6), Key(2024, 3, 1), Key(2024, 3, 5)});
    page->resize(cc_Dashboard::DesignWidth, cc_Dashboard::DesignHeight);
    page->show();
    page->InitializeDashboard();
    EditableListBox& list = *page->TasksListbox();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(Text(list, 0, 1), QStringLiteral("Read"));
    // The tag of a row's first cell holds the task's UUID, which the later writes use as their
    // key. Row 1 is T-3 because the finished T-2 takes no row.
    EXPECT_EQ(list.CellTag(1, 0).toString(), QStringLiteral("T-3"));
    // The calendar's top visible week must be the current one: its first day is Monday 4 March,
    // for today's Wednesday 6 March.
    EXPECT_EQ(page->DashboardCalendarContainerControl()->CalendarListbox()->Week(
                  page->DashboardCalendarContainerControl()->CalendarListbox()->ScrollPosition()).days[0].date,
              QDate(2024, 3, 4));
    EXPECT_EQ(page->SelectedQuote, QStringLiteral("Keep going."));

    // The name tells how the task stands: bold on its day, bold red after it (a task without
    // a due day counts as overdue), plain before it.
    struct Style { qint64 due; bool bold; QColor colour; };
    const qint64 today = Key(2024, 3, 6);
    // The four cases stand on and around today's key. A due day of 0 is simply smaller than today,
    // which gives a task without a day the overdue look.
    for (const Style& s : {Style{today, true, QColor(0, 0, 0)}, Style{today - 1, true, QColor(0xFF, 0, 0)},
                           Style{0, true, QColor(0xFF, 0, 0)}, Style{today + 1, false, QColor(0, 0, 0)}}) {
        const cc_Dashboard::TaskStyle style = cc_Dashboard::TaskNameStyle(s.due, today);
        EXPECT_EQ(style.bold, s.bold) << s.due;
        EXPECT_EQ(style.colour, s.colour) << s.due;
    }

    // A new task is due in a week, has its UUID and opens its name for typing.
    page->TaskAddNavButton_PostClick();
    ASSERT_EQ(list.rowCount(), 3);
    const QString uuid = list.CellTag(2, 0).toString();
    // A UUID in text form has 36 characters with its hyphens; surrounding braces would make it 38.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(Value(QStringLiteral("SELECT DueDate_ID FROM ud.UserDataTasks WHERE UUID = ?"), {uuid}).toLongLong(), Key(2024, 3, 13));
    // The open editor shows "New Task" only as a placeholder. The row is already stored at this
    // point, and its name is written once the typing ends.
    ASSERT_NE(list.CellEditor(2, 1), nullptr);
    EXPECT_EQ(list.CellEditor(2, 1)->placeholderText(), QStringLiteral("New Task"));
    PlanningTest::TypeIntoCell(list, 2, 1, QStringLiteral("Past paper 2019"));
    EXPECT_EQ(Value(QStringLiteral("SELECT TaskName FROM ud.UserDataTasks WHERE UUID = ?"), {uuid}), QStringLiteral("Past paper 2019"));

    // A tick stores at once and the row fades out over 50 ticks.
    list.item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataTasks WHERE UUID = 'T-1'")).toInt(), 1);
    EXPECT_EQ(page->FadingTaskRow(), 0);
    EXPECT_TRUE(page->TaskListboxTimer()->isActive());
    // The timer's action is called directly, so the test does not wait for real time. After 49
    // calls the row must still be there, and the 50th removes it, clears the fading row and stops
    // the timer.
    for (int tick = 0; tick < 49; ++tick)
        page->TaskListboxTimer_Action();
    EXPECT_EQ(list.rowCount(), 3);
    page->TaskListboxTimer_Action();
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(page->FadingTaskRow(), -1);
    EXPECT_FALSE(page->TaskListboxTimer()->isActive());
    EXPECT_EQ(Text(list, 0, 1), QStringLiteral("Late"));

    // A fade ends with any change of the list: deleting another row removes the ticked one too.
    list.item(0, 0)->setCheckState(Qt::Checked);
    // Late is now row 0 and fading, the new task is row 1, and column 2 is the trash. The deletion
    // takes the new task out of the table, while T-3 only leaves the list and stays stored as
    // completed, as the two queries below tell apart.
    page->TasksListbox_ButtonCellClicked(1, 2);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(page->FadingTaskRow(), -1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTasks WHERE UUID = ?"), {uuid}).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataTasks WHERE UUID = 'T-3'")).toInt(), 1);
    // Only the trash column deletes.
    page->RefreshTasksListbox();
    page->TaskAddNavButton_PostClick();
    page->TasksListbox_ButtonCellClicked(0, 1);
    EXPECT_EQ(list.rowCount(), 1);
}

// One line per change offered to the log: its form's fields joined.
QStringList Lines(const WatchedChangeLog& log)
{
    QStringList lines;
    for (const Module_Synchronisation::SyncChange& change : log.changes) {
        // Inserts and deletes travel as a whole SQL statement, updates as separate table, column,
        // value and key. For the latter the multi-argument arg() replaces all places in one pass,
        // so a percent sign in a value is not taken for another place.
        if (change.form == Module_Synchronisation::SyncChange::Form::Statement)
            lines.append(change.statementType + QLatin1Char(' ') + change.table + QStringLiteral(": ") + change.sqlStatement);
        else
            lines.append(QStringLiteral("%1 %2.%3 = %4 where %5 = %6")
                             .arg(change.statementType, change.table, change.column, change.value.toString(), change.keyColumn,
                                  change.keyValue.toString()));
    }
    return lines;
}

TEST_F(DashboardTest, EveryStoredChangeIsLoggedAfterItsWriteAndAFailedWriteIsNot)
{
    // The log is in place before the page opens. As the list further down is compared exactly, it
    // also shows that opening and filling the page offers no change.
    WatchedChangeLog log;
    page->resize(cc_Dashboard::DesignWidth, cc_Dashboard::DesignHeight);
    page->show();
    page->InitializeDashboard();
    EditableListBox& list = *page->TasksListbox();

    page->TaskAddNavButton_PostClick();
    const QString uuid = list.CellTag(0, 0).toString();
    PlanningTest::TypeIntoCell(list, 0, 1, QStringLiteral("Anatomy"));
    list.item(0, 0)->setCheckState(Qt::Checked);
    // Unticked before the fade ends: stored open again, the row still fades.
    list.item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(page->FadingTaskRow(), 0);
    page->TasksListbox_ButtonCellClicked(0, 2);
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime(QDate(2024, 9, 2), QTime(0, 0)));
    const QString due = QString::number(Key(2024, 3, 13));
    // Six actions give six entries in the order of the writes. The insert carries only the due
    // day, a week after 6 March, and the UUID; the name follows as its own update. The tick and
    // its withdrawal are two entries, not one cancelled pair, and the exam date is keyed by rowid
    // because it sits in the single global row.
    EXPECT_EQ(Lines(log), (QStringList{
                              QStringLiteral("insert ud.UserDataTasks: INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (") + due
                                  + QStringLiteral(", '") + uuid + QStringLiteral("')"),
                              QStringLiteral("update ud.UserDataTasks.TaskName = Anatomy where UUID = ") + uuid,
                              QStringLiteral("update ud.UserDataTasks.Completed = 1 where UUID = ") + uuid,
                              QStringLiteral("update ud.UserDataTasks.Completed = 0 where UUID = ") + uuid,
                              QStringLiteral("delete ud.UserDataTasks: DELETE FROM ud.UserDataTasks WHERE UUID = '") + uuid + QStringLiteral("'"),
                              QStringLiteral("update ud.UserDataGlobal.WrittenExamSQLDate = 2024-09-02 where rowid = 1"),
                          }));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTasks")).toInt(), 0);

    // A log that fails is never shown; a write that fails is shown and not logged.
    log.changes.clear();
    // The log now refuses what it is offered. The add must still stand, with its one change
    // offered and no message, and the row it leaves is the one used by all the steps below.
    log.answer = false;
    page->TaskAddNavButton_PostClick();
    EXPECT_EQ(log.changes.size(), 1u);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    log.changes.clear();
    // The trigger aborts each update of the task table, while inserts and deletes still work. That
    // makes the name and the tick fail on their own, giving exactly two messages with the same
    // text.
    Run(QStringLiteral("CREATE TRIGGER ud.refuse BEFORE UPDATE ON UserDataTasks BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    PlanningTest::TypeIntoCell(list, 0, 1, QStringLiteral("Lost"));
    list.item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(log.changes.empty());
    EXPECT_EQ(dialogs->messageBoxes, QStringList(2, QStringLiteral("Unable to update ud.UserDataTasks\ncc_Dashboard.TasksListbox.CellAction")));
    // The tick still fades the row out.
    EXPECT_EQ(page->FadingTaskRow(), 0);

    // A refused add or delete is only noted for diagnosis: no prompt, no message, the list as
    // it was and nothing recorded.
    Run(QStringLiteral("CREATE TRIGGER ud.refuseInsert BEFORE INSERT ON UserDataTasks BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Run(QStringLiteral("CREATE TRIGGER ud.refuseDelete BEFORE DELETE ON UserDataTasks BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    dialogs->messageBoxes.clear();
    // With the two further triggers no kind of write gets through. The single row must keep its
    // UUID tag, and its fade must go on, so a deletion that fails may not end the fade the way a
    // successful one does.
    page->TaskAddNavButton_PostClick();
    page->TasksListbox_ButtonCellClicked(0, 2);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.CellTag(0, 0).toString(), Value(QStringLiteral("SELECT UUID FROM ud.UserDataTasks")).toString());
    EXPECT_EQ(page->FadingTaskRow(), 0);
    EXPECT_TRUE(log.changes.empty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(DashboardTest, OddStoresStillDrawASensibleDashboard)
{
    // No quotes, no categories, 500 tasks without names or due days, an exam date gone by.
    Run(QStringLiteral("DELETE FROM InspirationalQuotes"));
    Run(QStringLiteral("DELETE FROM Categories"));
    // The recursive query counts from 1 to 500 and stores only UUIDs, T-1 to T-500, leaving name,
    // due day and completed NULL in each row. Row 499 is therefore T-500.
    Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                       "INSERT INTO ud.UserDataTasks (UUID) SELECT 'T-' || i FROM n"));
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET WrittenExamSQLDate = '2023-11-30'"));
    page->resize(cc_Dashboard::DesignWidth, cc_Dashboard::DesignHeight);
    page->show();
    page->InitializeDashboard();
    EXPECT_TRUE(page->SelectedQuote.isEmpty());
    EXPECT_TRUE(page->ProgressChartCanvas()->Categories.isEmpty());
    // The topics themselves are still in the bank. They vanish from the chart because the category
    // they belong to is gone.
    EXPECT_TRUE(page->ProgressChartCanvas()->Topics.isEmpty());
    EXPECT_EQ(page->TasksListbox()->rowCount(), 500);
    EXPECT_EQ(page->TasksListbox()->CellTag(499, 0).toString(), QStringLiteral("T-500"));
    EXPECT_EQ(page->DaysToExamLabel()->text(), QStringLiteral("SHOWTIME!!!"));
    // Grabbing renders the whole page, which makes the charts and the 500 rows paint with empty
    // lists and missing values.
    EXPECT_FALSE(page->grab().isNull());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(DashboardTest, AFailedChartReadIsReportedOnceAndLeavesTheOtherBlocksFilled)
{
    // Both charts read the topics' short names, so renaming that column makes both queries fail
    // while the tables of the quote, the tasks and the counts stay readable.
    Run(QStringLiteral("ALTER TABLE Topics RENAME COLUMN TopicShortName TO ShortName"));
    page->resize(cc_Dashboard::DesignWidth, cc_Dashboard::DesignHeight);
    page->show();
    // The answer is queued beforehand because the prompt is raised in the middle of
    // InitializeDashboard. One answer is enough: two charts fail, yet a single prompt is expected.
    dialogs->dialogAnswers = {DialogButton::Action};   // the error prompt
    page->InitializeDashboard();
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_TRUE(page->ProgressChartCanvas()->Topics.isEmpty());
    EXPECT_TRUE(page->TopicChartCanvas()->Topics.isEmpty());
    EXPECT_EQ(page->SelectedQuote, QStringLiteral("Keep going."));
    EXPECT_EQ(page->TimeToExamChartHTMLViewer()->LOTotal, 3);
    // A later press reads again; its failure is not shown a second time.
    page->ProgressChartSegmentedButton_Pressed(1);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    // The pressed segment is remembered although its read failed, so the choice does not depend on
    // the chart being filled.
    EXPECT_EQ(Module_Dashboard::ProgressChartType(), QStringLiteral("1"));
}

} // namespace
