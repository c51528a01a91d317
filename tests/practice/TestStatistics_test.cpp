// The test-statistics page: the list of each kind, the chart's runs and its drawing, the
// review of one test, the text export, typed scores, colours and deletion.

#include "PracticeTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/EditableListBox.h"
#include "controls/GraphCanvas.h"
#include "controls/IconNavButton.h"
#include "html/Module_Web.h"
#include "controls/SegmentedButton.h"
#include "platform/Dialogs.h"
#include "practice/run/TestStatistics.h"
#include "practice/run/cc_TestStatistics.h"

#include <QPainter>
#include <cmath>

namespace {

using Module_Test::TestEnum;
using namespace PracticeTest;

class TestStatisticsTest : public Fixture {
protected:
    // Tests of each kind: SAQ 1 (75 s a question), MCQ 2 (half right), MCQ paper 3 (unscored),
    // concept 4; MCQ 2 recorded MCQs 4 (answered "C") and 2 (unanswered).
    void RecordTests()
    {
        Module_Database::MainDatabase->Execute(QStringLiteral(
            "INSERT INTO ud.UserDataMyTests VALUES (1, 'SAQ', '🖥2024-03-05 14:22:07', 2, NULL, 75),"
            " (2, 'MCQ', '🖥2024-03-06 09:00:00', 2, 0.5, 42), (3, 'MCQ', '📄2024-03-07 10:11:12', 2, -1, 60),"
            " (4, 'Concept', '🖥2024-03-08 08:00:00', 1, 0.756, NULL);"
            "INSERT INTO ud.UserDataTestRecords VALUES (1, 1, 2, NULL), (2, 1, 1, NULL), (3, 2, 4, 'C'), (4, 2, 2, NULL),"
            " (5, 3, 6, NULL), (6, 3, 99, NULL), (7, 4, 5, 't');"));
    }
};

TEST_F(TestStatisticsTest, RunsOfTestsGiveAtMostTenPoints)
{
    const struct {
        int tests;
        int runLength;
        std::vector<int> testNo;
    } cases[] = {
        {0, 1, {}},
        {7, 1, {1, 2, 3, 4, 5, 6, 7}},
        {10, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {11, 2, {1, 3, 5, 7, 9, 11}},
        {25, 3, {1, 4, 7, 10, 13, 16, 19, 22, 25}},
        {100, 10, {1, 11, 21, 31, 41, 51, 61, 71, 81, 91}},
        {101, 11, {1, 12, 23, 34, 45, 56, 67, 78, 89, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tests);
        EXPECT_EQ(TestStatistics::RunLength(c.tests), c.runLength);
        const auto series = TestStatistics::GroupIntoRuns(std::vector<double>(size_t(c.tests), 0.5),
                                                          std::vector<qint64>(size_t(c.tests), 30));
        EXPECT_EQ(series.TestNo, c.testNo);
        EXPECT_EQ(series.TestScore.size(), c.testNo.size());
        EXPECT_EQ(series.TestTPQ, std::vector<int>(c.testNo.size(), 30));
    }

    // Means: times are cut toward zero; a paper never scored (-1) is left out of the score.
    std::vector<double> scores(11, 0.0);
    std::vector<qint64> times(11, 0);
    // The first run's two tests: the mean, 70.5, is neither test's time.
    times[0] = 61;
    times[1] = 80;
    scores[2] = -1;
    scores[3] = 0.8;
    scores[4] = -1;
    scores[5] = -1;
    const auto series = TestStatistics::GroupIntoRuns(scores, times);
    EXPECT_EQ(series.TestTPQ[0], 70);
    EXPECT_DOUBLE_EQ(series.TestScore[1], 0.8);
    // A run of unscored papers only has no score.
    EXPECT_TRUE(std::isnan(series.TestScore[2]));
}

TEST_F(TestStatisticsTest, TheChartRingsTheRunOfTheSelectedTest)
{
    BarChartCanvas data;
    const auto series = TestStatistics::GroupIntoRuns(std::vector<double>(25, 0.5), std::vector<qint64>(25, 300));
    data.TestNo = series.TestNo;
    data.TestScore = series.TestScore;
    data.TestTPQ = series.TestTPQ;
    const auto draw = [&](int segment, int selected) {
        QImage image(350, 286, QImage::Format_RGB32);
        QPainter g(&image);
        TestStatistics::PaintChart(g, image.size(), segment, data, 25, selected);
        return image;
    };
    // On 350 x 286: x axis at 246, plot 216 high; the y axis where the labels leave room, the
    // points 20 right of it and spread to 30 short of the right edge.
    const QImage plain = draw(0, -1);
    const auto axisOf = [](const QImage& image) {
        int found = 0;
        for (int x = 0; x < 150; ++x)
            if (image.pixelColor(x, 100) == QColor(Qt::black))
                found = x;
        return found;
    };
    const int axis = axisOf(plain);
    ASSERT_GE(axis, 60);
    const double step = (340.0 - axis - 40) / 8;
    const auto pointX = [&](int point) { return int(axis + 20 + step * point); };
    const auto ringTop = [&](const QImage& image, int point, double value) {
        return image.pixelColor(pointX(point), int(246 - 216 * value) - 5);
    };
    const QImage ringed = draw(1, 23);
    EXPECT_GT(ringTop(ringed, 7, 0.5).blue(), 200);
    EXPECT_LT(ringTop(ringed, 7, 0.5).red(), 160);
    EXPECT_EQ(ringTop(ringed, 6, 0.5), QColor(Qt::white));
    EXPECT_GT(ringTop(draw(1, 24), 8, 0.5).blue(), 200);
    EXPECT_EQ(ringTop(draw(1, -1), 7, 0.5), QColor(Qt::white));
    // The line: pink through each point; times plot 300 s as half of ten minutes.
    const QColor line = ringed.pixelColor(pointX(3), 246 - 108);
    EXPECT_GT(line.red(), 200);
    EXPECT_LT(line.green(), 160);
    EXPECT_GT(plain.pixelColor(pointX(0), 246 - 108).red(), 200);

    // The axis title stands clear of the value labels in both charts: in the rows of the
    // middle label ("5mins", "50%"), the title's ink ends before a gap and the label's begins.
    const auto dark = [](const QImage& image, int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (image.pixelColor(x, y).lightness() < 160)
                return true;
        return false;
    };
    for (int segment : {0, 1}) {
        const QImage chart = draw(segment, -1);
        // The middle label's baseline is 137; the title runs through it, centred on 138.
        const int top = 128, bottom = 139;
        int x = 1;
        while (x < axis && !dark(chart, x, top, bottom))
            ++x;
        const int titleStart = x;
        while (x < axis && dark(chart, x, top, bottom))
            ++x;
        const int titleEnd = x;
        int gap = 0;
        while (x < axis && !dark(chart, x, top, bottom))
            ++x, ++gap;
        EXPECT_LT(titleEnd - titleStart, 24) << "segment " << segment << ": title and label run together";
        EXPECT_GE(gap, 3) << "segment " << segment;
        EXPECT_LT(x, axis - 5) << "segment " << segment << ": no label after the title";
    }

    // No tests: the frame and axes only.
    BarChartCanvas empty;
    QImage blank(350, 286, QImage::Format_RGB32);
    QPainter g(&blank);
    TestStatistics::PaintChart(g, blank.size(), 1, empty, 0, -1);
    EXPECT_GE(axisOf(blank), 60);
    EXPECT_EQ(blank.pixelColor(200, 84), QColor(0xCC, 0xCC, 0xCC));
}

TEST_F(TestStatisticsTest, TypedScoresAndScoreColours)
{
    const struct {
        const char* typed;
        std::optional<double> score;
    } scores[] = {
        {"50.0%", 0.5}, {"50", 0.5}, {"0.5", 0.5}, {"100%", 1.0}, {"100", 1.0}, {"1", 1.0}, {"0", 0.0},
        // A percent sign always makes a percentage.
        {"1%", 0.01}, {"0.5%", 0.005}, {" 75 % ", 0.75},
        {"150", std::nullopt}, {"-0.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"edit", std::nullopt},
        {"50%%", std::nullopt}, {"101%", std::nullopt},
    };
    for (const auto& c : scores) {
        SCOPED_TRACE(c.typed);
        const std::optional<double> read = TestStatistics::TypedScore(QString::fromUtf8(c.typed));
        ASSERT_EQ(read.has_value(), c.score.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *c.score);
        }
    }
    const std::pair<double, QColor> colours[] = {
        {0.7, QColor(0, 0xFF, 0)}, {1.0, QColor(0, 0xFF, 0)}, {0.5, QColor(0xFF, 0, 0)}, {0.0, QColor(0xFF, 0, 0)},
        {0.6, QColor(0, 0, 0)}, {-1.0, QColor(0xCC, 0xCC, 0xCC)}, {-0.5, QColor(0, 0, 0)},
    };
    for (const auto& [score, colour] : colours)
        EXPECT_EQ(TestStatistics::ScoreColour(score), colour) << score;
}

TEST_F(TestStatisticsTest, TheExportIsTheTestAsPlainText)
{
    const QStringList saqColumns = {"PaperQuestionNo", "Question", "PassRate", "Comment"};
    const QStringList mcqColumns = {"Question", "A_Option", "B_Option", "C_Option", "D_Option", "E_Option", "Answer", "Reason"};
    const QString rule = QString(63, '-') + "\n";
    const struct {
        const char* name;
        TestEnum kind;
        QStringList columns;
        std::vector<QVariantList> rows;
        QString text;
    } cases[] = {
        {"SAQ",
         TestEnum::SAQ,
         saqColumns,
         {{"2010A01", "Describe the cardiac cycle.", 0.625, "Well done."}, {"2015B03", "Outline\ncompliance.", -1, QVariant()}},
         rule + "QUESTIONS\n" + rule + "\n1. Describe the cardiac cycle.\n2. Outline\ncompliance.\n\n\n" + rule + "EXAMINERS REPORTS\n" +
             rule + "\n1. (2010A01) Describe the cardiac cycle. (62.5%)\n\nExaminers Comments\nWell done.\n" + rule + "\n\n" +
             "2. (2015B03) Outline\ncompliance. (pass rate not published)\n\nExaminers Comments\n\n" + rule + "\n\n"},
        {"SAQ without rows", TestEnum::SAQ, saqColumns, {}, rule + "QUESTIONS\n" + rule + "\n\n\n" + rule + "EXAMINERS REPORTS\n" + rule + "\n"},
        {"MCQ",
         TestEnum::MCQ,
         mcqColumns,
         {{"Q1", "a", "b", "c", "d", "", "c", "Because."}, {"Q2", "a", "b", "c", "d", "e", "F", ""}},
         rule + "TEST PAPER\n" + rule + "1. Q1\nA. a\nB. b\nC. c\nD. d\nE. \n\n2. Q2\nA. a\nB. b\nC. c\nD. d\nE. e\n\n\n" + rule +
             "PAPER WITH ANSWERS\n" + rule + "1. Q1\nA. a\nB. b\nC. c\nD. d\nE. \nAnswer: c\nReason: Because.\n\n" +
             "2. Q2\nA. a\nB. b\nC. c\nD. d\nE. e\nAnswer: F\nReason: \n\n\n" + rule + "ANSWER SHEET\n" + rule +
             "(print in a monospace font such as Courier New)\n\n1.\tA\tB\tC\tD\tE\t\n2.\tA\tB\tC\tD\tE\t\n\n\n" + rule +
             "MARKING GRID\n" + rule + "(print in a monospace font such as Courier New)\n\n1.\t-\t-\tC\t-\t-\t\n2.\t-\t-\t-\t-\t-\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sqlite::RecordSet rows(c.columns, c.rows);
        rows.MoveNext();
        EXPECT_EQ(TestStatistics::ExportText(rows, c.kind), c.text);
        // A second export of the same rows gives the same bytes.
        EXPECT_EQ(TestStatistics::ExportText(rows, c.kind), c.text);
    }
    EXPECT_EQ(TestStatistics::ExportName("MCQ Test ", "📄2024-03-07 10:11:12"), "MCQ Test 20240307 101112");
    EXPECT_EQ(TestStatistics::ExportName("SAQ Test ", "🖥2024-03-07 10:11:12"), "SAQ Test 20240307 101112");
}

TEST_F(TestStatisticsTest, TheReviewShowsTheRecordedTestWithItsAnswers)
{
    RecordTests();
    // A template of just the style-sheet link and the body.
    Module_Web::ListLayoutHTML = QStringLiteral("<!--[link]-->|<!--[body]-->");
    auto saq = TestStatistics::ReviewRows(0, 1);
    ASSERT_TRUE(saq);
    // In the order recorded; SAQ 2 has two submitted answers and one link.
    EXPECT_EQ(Column(*saq, "QuestionID"), QStringList({"2", "1"}));
    const QString saqPage = TestStatistics::ReviewPage(0, saq.get());
    EXPECT_TRUE(saqPage.contains("class='test testSAQ teststatistics'"));
    EXPECT_TRUE(saqPage.contains("id='SAQRecord1'"));
    EXPECT_FALSE(saqPage.contains("StudyNote.css"));

    auto mcq = TestStatistics::ReviewRows(1, 2);
    const QString mcqPage = TestStatistics::ReviewPage(1, mcq.get());
    EXPECT_TRUE(mcqPage.contains("value='C' data-mcqid='4' id='C4' checked"));
    EXPECT_FALSE(mcqPage.contains("data-mcqid='2' id='A2' checked"));
    // A question no longer in the bank is left out.
    EXPECT_EQ(TestStatistics::ReviewRows(1, 3)->RecordCount(), 1);

    auto conceptRows = TestStatistics::ReviewRows(2, 4);
    const QString conceptPage = TestStatistics::ReviewPage(2, conceptRows.get());
    EXPECT_TRUE(conceptPage.contains("nailed-active"));
    EXPECT_TRUE(conceptPage.contains("StudyNote.css"));
    // A failed query still gives the empty table.
    EXPECT_TRUE(TestStatistics::ReviewPage(1, nullptr).contains("<div class='div-table'>\n</div></div>"));
}

TEST_F(TestStatisticsTest, ThePageListsEachKindAndActsOnItsRows)
{
    RecordTests();
    cc_TestStatistics page;
    page.resize(1180, 660);
    EditableListBox& list = *page.TestStatsListbox();
    const struct {
        int kind;
        QStringList headers;
        int scoreColumn;
        bool export_;
        QStringList lastRow;
    } kinds[] = {
        {0, {"Test", "Q No", "Time/Q", " "}, -1, true, {"🖥2024-03-05 14:22:07", "2", "01:15", ""}},
        {1, {"Test", "Q No", "Time/Q", "Score", " "}, 3, true, {"📄2024-03-07 10:11:12", "2", "01:00", "edit", ""}},
        {2, {"Test", "Q No", "Score", " "}, 2, false, {"🖥2024-03-08 08:00:00", "1", "75.6%", ""}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        page.RefreshTestStatsListbox(k.kind);
        QStringList headers, lastRow;
        for (int column = 0; column < list.columnCount(); ++column) {
            headers << list.horizontalHeaderItem(column)->text();
            lastRow << (list.item(list.rowCount() - 1, column) ? list.item(list.rowCount() - 1, column)->text() : QString());
        }
        EXPECT_EQ(headers, k.headers);
        EXPECT_EQ(lastRow, k.lastRow);
        EXPECT_EQ(list.AllPurposeVariantProperty.toInt(), k.scoreColumn);
        EXPECT_EQ(list.BuiltInButtonArray.last(), "trash");
        EXPECT_EQ(page.ExportTestButton()->isVisibleTo(&page), k.export_);
        // The newest test is selected and under review.
        EXPECT_EQ(list.currentRow(), list.rowCount() - 1);
        ASSERT_NE(page.TestRowSet(), nullptr);
        EXPECT_EQ(page.TestStatisticsSegmentedButton()->SelectedSegment(), k.kind);
    }

    // MCQs: the tested MCQ shows its score, only the paper's cell is editable.
    page.RefreshTestStatsListbox(1);
    EXPECT_EQ(list.item(0, 3)->text(), "50.0%");
    EXPECT_FALSE(list.item(0, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(list.item(1, 3)->flags() & Qt::ItemIsEditable);
    ASSERT_EQ(page.TestStatisticsBarChartCanvas()->TestScore.size(), 2u);
    EXPECT_DOUBLE_EQ(page.TestStatisticsBarChartCanvas()->TestScore[0], 0.5);
    EXPECT_TRUE(std::isnan(page.TestStatisticsBarChartCanvas()->TestScore[1]));
    // A test with no right answer scores a plain zero.
    Module_Database::MainDatabase->Execute(QStringLiteral("UPDATE ud.UserDataMyTests SET Score = 0 WHERE Test_ID = 2"));
    page.RefreshTestStatsListbox(1);
    EXPECT_EQ(list.item(0, 3)->text(), "0.0%");
    Module_Database::MainDatabase->Execute(QStringLiteral("UPDATE ud.UserDataMyTests SET Score = 0.5 WHERE Test_ID = 2"));
    page.RefreshTestStatsListbox(1);

    // A typed score: a bad one is refused, a good one stored and charted.
    list.item(1, 3)->setText("150");
    EXPECT_EQ(dialogs->messageBoxes.value(0), "Invalid value. Please enter in format like '50.0%' or '0.5'.");
    EXPECT_EQ(Value("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = 3").toDouble(), -1);
    list.item(1, 3)->setText("80%");
    EXPECT_DOUBLE_EQ(Value("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = 3").toDouble(), 0.8);
    EXPECT_EQ(page.TestStatisticsBarChartCanvas()->TestScore, std::vector<double>({0.5, 0.8}));
    EXPECT_EQ(list.item(1, 3)->text(), "80%");

    // The export describes the test under review, under its suggested name.
    const QString exportFile = HomePath() + "/paper.txt";
    dialogs->fileAnswers.push_back(exportFile);
    page.ExportTestButton_PostClick();
    EXPECT_EQ(dialogs->fileDialogSuggestions.value(0), "MCQ Test 20240307 101112.txt");
    EXPECT_TRUE(ReadFile(exportFile).startsWith(QString(63, '-').toUtf8() + "\nTEST PAPER\n" + QString(63, '-').toUtf8() + "\n1. Q6\n"));
    EXPECT_EQ(desktop->openedFiles.value(0), exportFile);

    // Deleting asks first; cancelled, nothing goes.
    dialogs->dialogAnswers.push_back(DialogButton::Cancel);
    page.DeleteTest(1);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataTestRecords WHERE Test_fID = 3").toInt(), 2);
    // Confirmed, the test and its questions go together and the selection is left empty.
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    page.DeleteTest(1);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests WHERE Test_ID = 3").toInt(), 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataTestRecords WHERE Test_fID = 3").toInt(), 0);
    EXPECT_EQ(page.TestRowSet(), nullptr);
    EXPECT_EQ(page.TestStatisticsBarChartCanvas()->TestNo, std::vector<int>({1}));
    // With nothing selected the export says so.
    page.ExportTestButton_PostClick();
    EXPECT_EQ(dialogs->messageBoxes.last(), "Select a test from the list to export it.");
}

} // namespace
