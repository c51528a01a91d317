// The test set-up window on a small bank: per-topic counts under every pool, difficulty and
// concept type, the window's opening state for each kind, its statistics lines, the random
// draws, and what a test start writes.

#include "PracticeTestSupport.h"
#include "LoggedChanges.h"

#include "controls/ProgramPopupMenu.h"
#include "platform/Clock.h"
#include "practice/TestDraws.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"
#include "practice/setup/TestSetupWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using Module_Test::PaperPoolEnum;
using Module_Test::QuestionPoolEnum;
using Module_Test::TestEnum;
using namespace PracticeTest;

// "topic:total/completed" for every row of a count.
QString Counts(TestEnum kind, qint64 category, const std::optional<TestDraws::CountFilter>& filter)
{
    // An empty result pointer means that the count itself failed. It gives "failed", which keeps
    // it apart from a count that ran and found no topics, which gives an empty string.
    auto rows = TestDraws::CountTopics(kind, category, filter);
    if (!rows)
        return QStringLiteral("failed");
    QStringList counts;
    // Rows are joined in the order they arrive, so a comparison with the result checks the order
    // of the topics as well as their numbers.
    for (; !rows->EndOfFile(); rows->MoveNext())
        counts << rows->Text(QStringLiteral("Topic_ID")) + QLatin1Char(':') + rows->Text(QStringLiteral("Total")) +
                      QLatin1Char('/') + rows->Text(QStringLiteral("Completed"));
    return counts.join(QLatin1Char(' '));
}

class TestSetupTest : public Fixture {
protected:
    // Lists the captions block by block, the category first and then its topics, so a test can cut
    // out one block's topics by position.
    static QStringList Captions(const TestSetupWindow& window)
    {
        QStringList captions;
        for (const TestSetupCheckboxContainerControl* block : window.mTestSetupCheckboxContainerControls()) {
            captions << block->CategoryCheckBox()->text();
            // The upper bound is the last valid index, not a count, hence the inclusive
            // comparison. A block with one box has a bound of 0.
            for (int index = 0; index <= block->TopicCheckboxUbound(); ++index)
                captions << block->TopicCheckBox(index)->text();
        }
        return captions;
    }
    static QStringList Rows(const ProgramPopupMenu* menu)
    {
        QStringList rows;
        for (int index = 0; index < menu->count(); ++index)
            rows << menu->itemText(index);
        return rows;
    }
    // Clicks one topic box as a user would and returns its topic ID. A click toggles, so calling
    // this on a box that is already ticked clears it.
    static QString Tick(TestSetupWindow& window, int block, int box)
    {
        TestSetupTopicCheckBox* topic = window.mTestSetupCheckboxContainerControls().at(block)->TopicCheckBox(box);
        topic->click();
        return topic->TopicID;
    }
};

TEST_F(TestSetupTest, CountsEachTopicUnderEveryPoolDifficultyAndType)
{
    using Filter = TestDraws::CountFilter;
    // The fields are the paper pool, the difficulty index and the concept type index. Zero in the
    // last two sets no limit.
    const Filter all{PaperPoolEnum::AllPapers, 0, 0};
    const struct {
        const char* name;
        TestEnum kind;
        qint64 category;
        // No filter stands for the count made when the window opens, a filter for a recount after
        // a choice. They can differ with nothing narrowed: topic 10 has 3 SAQs at set-up but 2
        // under the widest filter.
        std::optional<Filter> filter;
        // Topics that a filter empties keep their row, as in "11:0/0", so their boxes can be set
        // to zero. A category without topics gives an empty string, which is a successful count of
        // no rows.
        const char* expected;
    } cases[] = {
        // SAQs count under the topic of their first link; archived ones and the unpublished
        // pass rate (-1) drop out of every bounded count, the unset one too.
        {"SAQ set-up", TestEnum::SAQ, 1, std::nullopt, "10:3/1 11:1/1"},
        {"SAQ set-up, no user data", TestEnum::SAQ, 2, std::nullopt, "20:2/0"},
        {"SAQ all papers, all pass rates", TestEnum::SAQ, 1, all, "10:2/1 11:1/1"},
        {"SAQ pass rate 0.6", TestEnum::SAQ, 1, Filter{PaperPoolEnum::AllPapers, 1, 0}, "10:2/1 11:0/0"},
        {"SAQ pass rate 0.4", TestEnum::SAQ, 1, Filter{PaperPoolEnum::AllPapers, 2, 0}, "10:1/1 11:0/0"},
        {"SAQ pass rate 0.4 inclusive", TestEnum::SAQ, 2, Filter{PaperPoolEnum::AllPapers, 2, 0}, "20:1/0"},
        {"SAQ pass rate 0.3", TestEnum::SAQ, 1, Filter{PaperPoolEnum::AllPapers, 3, 0}, "10:0/0 11:0/0"},
        {"SAQ new syllabus", TestEnum::SAQ, 1, Filter{PaperPoolEnum::NewSyllabus, 0, 0}, "10:1/1 11:1/1"},
        {"SAQ category without topics", TestEnum::SAQ, 3, std::nullopt, ""},
        // MCQs: archived ones and those without user data drop out; no filter applies.
        {"MCQ set-up", TestEnum::MCQ, 1, std::nullopt, "10:2/1 11:1/0"},
        {"MCQ recount", TestEnum::MCQ, 2, Filter{PaperPoolEnum::NewSyllabus, 3, 2}, "20:2/0"},
        // Concepts: every topic of the category, only concepts with a question.
        {"concept set-up", TestEnum::Concept, 1, std::nullopt, "10:2/1 11:0/0 12:1/0"},
        {"concept all types", TestEnum::Concept, 1, all, "10:2/1 11:0/0 12:1/0"},
        {"concept definitions, equations, laws", TestEnum::Concept, 1, Filter{PaperPoolEnum::AllPapers, 0, 1},
         "10:1/1 11:0/0 12:0/0"},
        {"concept diagrams", TestEnum::Concept, 1, Filter{PaperPoolEnum::AllPapers, 0, 2}, "10:1/0 11:0/0 12:1/0"},
        {"concept other category", TestEnum::Concept, 2, std::nullopt, "20:0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Counts(c.kind, c.category, c.filter), QString::fromLatin1(c.expected));
    }
}

TEST_F(TestSetupTest, EachKindOpensWithItsOwnChoices)
{
    const struct {
        TestEnum kind;
        // The rows of the question count menu. The window opens on the middle choice for SAQs and
        // concepts, and on the second of five for MCQs.
        QStringList questionRows;
        QString selectedRows;
        bool paperPoolEnabled;
        QString selectText;
        // Difficulty and concept type take turns: SAQs and MCQs show the first, concepts the
        // second. The answer booklet is offered for SAQs alone.
        bool difficultyShown, conceptTypeShown, generateShown, bookletShown;
        QStringList paperMenu;
        // The same third difficulty button means a pass rate limit for SAQs and a time per
        // question for MCQs, so its tooltip changes with the kind.
        QString thirdTooltip;
        QString title;
    } cases[] = {
        {TestEnum::SAQ, {"5", "10", "15"}, "10", true, "Select Difficulty", true, false, true, true,
         {"Random paper (All)", "Random paper (New Syllabus)", "Use all filters"}, "Pass rate <40%", "SAQ Test Setup"},
        {TestEnum::MCQ, {"10", "30", "50", "100", "150"}, "30", false, "Select Difficulty", true, false, true, false,
         {"Random paper (All)", "Use all filters"}, "30sec per MCQ", "MCQ Test Setup"},
        {TestEnum::Concept, {"10", "20", "30"}, "20", false, "Select type", false, true, false, false,
         {"Random paper (All)", "Use all filters"}, "", "Concept Test Setup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        auto window = Window(c.kind);
        EXPECT_EQ(window->windowTitle(), c.title);
        EXPECT_EQ(window->size(), QSize(800, 530));
        EXPECT_EQ(Rows(window->TestSetupQuestionNoPopupMenu()), c.questionRows);
        EXPECT_EQ(window->TestSetupQuestionNoPopupMenu()->currentText(), c.selectedRows);
        EXPECT_EQ(Rows(window->TestSetupQuestionPoolPopupMenu()), QStringList({"New questions", "All questions"}));
        EXPECT_EQ(Rows(window->TestSetupPaperPoolPopupMenu()), QStringList({"All papers", "New syllabus (2013A)"}));
        EXPECT_EQ(window->TestSetupPaperPoolPopupMenu()->currentIndex(), 0);
        EXPECT_EQ(window->TestSetupPaperPoolPopupMenu()->isEnabled(), c.paperPoolEnabled);
        EXPECT_EQ(window->QuestionPool(), QuestionPoolEnum::NewQuestions);
        EXPECT_EQ(window->PaperPool(), PaperPoolEnum::AllPapers);
        EXPECT_EQ(window->TestSetupSelectLabel()->text(), c.selectText);
        EXPECT_EQ(window->rg_Difficulty()->checkedId(), 0);
        EXPECT_EQ(window->rg_ConceptType()->checkedId(), 0);
        // The buttons sit in a parent widget that is hidden as a whole. isHidden is asked rather
        // than isVisible, because isVisible is also false for a widget whose window is not on
        // screen.
        EXPECT_EQ(!window->rg_Difficulty()->button(0)->parentWidget()->isHidden(), c.difficultyShown);
        EXPECT_EQ(!window->rg_ConceptType()->button(0)->parentWidget()->isHidden(), c.conceptTypeShown);
        EXPECT_EQ(window->rg_Difficulty()->button(2)->toolTip(), c.thirdTooltip);
        EXPECT_EQ(window->rg_Difficulty()->button(2)->text(), QStringLiteral("\U0001F613"));
        EXPECT_EQ(!window->bb_GeneratePaper()->isHidden(), c.generateShown);
        EXPECT_EQ(!window->bb_AnswerBooklet()->isHidden(), c.bookletShown);
        // The menu is read just for the kinds that show the button, so the concept row's list is
        // not compared.
        if (c.generateShown) {
            QStringList menu;
            for (const QAction* action : window->bb_GeneratePaper()->menu()->actions())
                menu << action->text();
            EXPECT_EQ(menu, c.paperMenu);
        }
        // The default button of a dialog answers the Enter key, so Enter starts the test.
        EXPECT_TRUE(window->StartTestPushButton()->isDefault());
    }
}

TEST_F(TestSetupTest, BlocksShowEveryCategoryWithItsCountsAndTheStatistics)
{
    auto window = Window(TestEnum::SAQ);
    const auto& blocks = window->mTestSetupCheckboxContainerControls();
    // One block per category, the empty third one included. The size is asserted because the lines
    // below index up to 2.
    ASSERT_EQ(blocks.size(), 3);
    // (800 - 20) / 3 = 260 points a column.
    EXPECT_EQ(blocks[0]->geometry(), QRect(10, 180, 260, 300));
    // Columns touch each other: 10 + 260 = 270 and 270 + 260 = 530. The last ends at 790, which
    // leaves the same 10 points on the right as on the left.
    EXPECT_EQ(blocks[1]->geometry(), QRect(270, 180, 260, 300));
    EXPECT_EQ(blocks[2]->geometry(), QRect(530, 180, 260, 300));
    // The ampersand is doubled so the box shows one; the empty category keeps its design.
    EXPECT_EQ(Captions(*window), QStringList({"Physiology", "Heart && Lungs (2)", "Kidney (0)", "Pharmacology",
                                              "Opioids (2)", "Category", "Topic"}));
    // The category box carries the IDs of its topics as text, in the order of the boxes below it.
    EXPECT_EQ(blocks[0]->CategoryCheckBox()->TopicArray, QStringList({"10", "11"}));
    EXPECT_EQ(blocks[0]->CategoryCheckBox()->CategoryID, "1");
    EXPECT_EQ(blocks[2]->RefreshGrandSummary(), QVector<qint64>({0, 0}));
    // The statistics add up the set-up counts 3/1, 1/1 and 2/0: 6 questions, 2 of them completed.
    EXPECT_EQ(window->TestSetupStatisticsLabel()->text(), "You have completed 2 out of 6 questions");
    // The window opens on new questions, so a topic offers its total less its completed ones: 3 -
    // 1, 1 - 1 and 2 - 0 make 4.
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), "You have selected 0 out of 4 questions");

    // Select All ticks every box; the category boxes pass it on.
    window->TestSetupSelectAllCheckBox()->click();
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), "You have selected 4 out of 4 questions");
    for (const auto* block : blocks)
        EXPECT_TRUE(block->CategoryCheckBox()->isChecked() && block->TopicCheckBox(0)->isChecked());
    // A topic unticked leaves its category ticked; Select All again ticks it back.
    blocks[0]->TopicCheckBox(0)->click();
    EXPECT_TRUE(blocks[0]->CategoryCheckBox()->isChecked());
    // The unticked topic held 2 of the 4 questions on offer.
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), "You have selected 2 out of 4 questions");
    // Select All itself stayed ticked when the topic was cleared, so it takes two clicks: the
    // first clears every box, the second ticks them all.
    window->TestSetupSelectAllCheckBox()->click();
    window->TestSetupSelectAllCheckBox()->click();
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), "You have selected 4 out of 4 questions");
    window->TestSetupSelectAllCheckBox()->click();
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), "You have selected 0 out of 4 questions");
    EXPECT_FALSE(window->TestSetupSelectAllCheckBox()->isChecked());
}

TEST_F(TestSetupTest, ChoicesRecountTheTopicsAndKeepTheTicks)
{
    auto window = Window(TestEnum::SAQ);
    const auto& blocks = window->mTestSetupCheckboxContainerControls();
    Tick(*window, 0, 0);
    // Kept from before any choice is changed, for the comparison at the end of this test.
    const QString statistics = window->TestSetupStatisticsLabel()->text();

    // All questions: captions show every question; the selection line counts them.
    window->TestSetupQuestionPoolPopupMenu()->setCurrentIndex(1);
    EXPECT_EQ(window->QuestionPool(), QuestionPoolEnum::AllQuestions);
    // Skips the category caption and takes the two topics of the first block. Kidney goes from 0
    // to 1 because its one SAQ is already completed and now counts again.
    EXPECT_EQ(Captions(*window).mid(1, 2), QStringList({"Heart && Lungs (2)", "Kidney (1)"}));
    // The pool is 2 + 1 in the first block and 1 in the second. The second block offered 2 before;
    // the recount drops the SAQ that the wider set-up count let in.
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), "You have selected 2 out of 4 questions");

    // The hardest SAQs only: fewer on offer, never more; the tick stays.
    window->rg_Difficulty()->button(3)->click();
    EXPECT_EQ(Captions(*window).mid(1, 2), QStringList({"Heart && Lungs (0)", "Kidney (0)"}));
    EXPECT_TRUE(blocks[0]->TopicCheckBox(0)->isChecked());
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), "You have selected 0 out of 0 questions");

    // New syllabus papers at any pass rate.
    window->rg_Difficulty()->button(0)->click();
    window->TestSetupPaperPoolPopupMenu()->setCurrentIndex(1);
    EXPECT_EQ(window->PaperPool(), PaperPoolEnum::NewSyllabus);
    EXPECT_EQ(Captions(*window).mid(1, 2), QStringList({"Heart && Lungs (1)", "Kidney (1)"}));
    window->TestSetupPaperPoolPopupMenu()->setCurrentIndex(0);
    EXPECT_EQ(window->PaperPool(), PaperPoolEnum::AllPapers);

    // The question count recounts nothing; the statistics line keeps the set-up numbers.
    const QStringList before = Captions(*window);
    const QString selection = window->TestSetupSelectedPoolLabel()->text();
    window->TestSetupQuestionNoPopupMenu()->setCurrentIndex(2);
    EXPECT_EQ(Captions(*window), before);
    EXPECT_EQ(window->TestSetupSelectedPoolLabel()->text(), selection);
    EXPECT_EQ(window->TestSetupStatisticsLabel()->text(), statistics);
    // The recounts wrote into the two existing boxes and added none.
    EXPECT_EQ(blocks[0]->TopicCheckboxUbound(), 1);
}

TEST_F(TestSetupTest, ARecountMatchesRowsToBoxesByTopic)
{
    // A topic whose only SAQ is archived has no row at set-up but one in a recount: the rows
    // after it still reach their own boxes.
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "INSERT INTO Topics VALUES (9, 'Archived Only', 'Archived Only', 0, 1);"
        "INSERT INTO Subtopics VALUES (90, 'Gone', 1, 9);"
        "INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question, PassRate, Archived) VALUES (90, '2011A01', 'x', 0.5, 1);"
        "INSERT INTO tblJoinSubtopicSAQ VALUES (90, 90, 90);"));
    // The window must open after the rows are added, as it counts on opening. Topic 9 comes before
    // 10 and 11 both by ID and by name, so matching rows to boxes by position would hand its
    // numbers to Heart & Lungs.
    auto window = Window(TestEnum::SAQ);
    EXPECT_EQ(Captions(*window).mid(0, 3), QStringList({"Physiology", "Heart && Lungs (2)", "Kidney (0)"}));
    window->TestSetupQuestionPoolPopupMenu()->setCurrentIndex(1);
    EXPECT_EQ(Captions(*window).mid(0, 3), QStringList({"Physiology", "Heart && Lungs (2)", "Kidney (1)"}));
    // The recount gives the archived topic neither a box nor a place in the category's list of
    // IDs.
    EXPECT_EQ(window->mTestSetupCheckboxContainerControls().at(0)->CategoryCheckBox()->TopicArray, QStringList({"10", "11"}));
}

TEST_F(TestSetupTest, ABlockGrowsOneBoxAtATimeAndScrollsPastItsHeight)
{
    TestSetupCheckboxContainerControl block;
    block.show();
    // A new block already holds one box with its design caption, so an upper bound of 0 means one
    // box, not none.
    EXPECT_EQ(block.TopicCheckboxUbound(), 0);
    EXPECT_EQ(block.TopicCheckBox(0)->text(), "Topic");
    // Total and completed for each of the three boxes.
    const qint64 numbers[][2] = {{10, 4}, {0, 0}, {7, 7}};
    for (int index = 0; index < 3; ++index) {
        // Box 0 exists from the start, so just the second and third are cloned.
        if (index > 0)
            block.CloneTopicCheckbox();
        block.TopicCheckBox(index)->Total = numbers[index][0];
        block.TopicCheckBox(index)->Completed = numbers[index][1];
    }
    // Ticked before the signal is connected, so this change is not among the reports counted
    // below.
    block.TopicCheckBox(1)->setChecked(true);
    // The summary is total and completed over all boxes, ticked or not: 10 + 0 + 7 = 17 and 4 + 0
    // + 7 = 11.
    EXPECT_EQ(block.RefreshGrandSummary(), QVector<qint64>({17, 11}));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(block.TopicCheckBox(index)->mapTo(&block, QPoint(0, 0)).y(), 40 + 20 * index);
    EXPECT_THROW(block.TopicCheckBox(3), OutOfBoundsError);

    // Ticking the category ticks all its topics, each reporting its change.
    int reports = 0;
    QObject::connect(&block, &TestSetupCheckboxContainerControl::TopicTickChanged, [&] { ++reports; });
    block.CategoryCheckBox()->click();
    // The middle box was ticked already and does not change, so three topics give two reports.
    EXPECT_EQ(reports, 2);
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(block.TopicCheckBox(index)->isChecked());

    // Twenty topics cannot stand in 300 points: the topic area scrolls to the last one.
    for (int index = 3; index < 20; ++index)
        block.CloneTopicCheckbox();
    block.resize(260, 300);
    // Resizing leaves layout work in the event queue. The scroll bar's range is right only after
    // that has run.
    QCoreApplication::processEvents();
    auto* scroll = block.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Twenty boxes of 20 points below a 40 point offset reach down to 440, well past the height of
    // 300.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->ensureWidgetVisible(block.TopicCheckBox(19));
    // The point 20 below the box's top is its lower edge, so the whole last box must fit inside
    // the block.
    EXPECT_LE(block.TopicCheckBox(19)->mapTo(&block, QPoint(0, 20)).y(), 300);
}

TEST_F(TestSetupTest, DrawsFollowTheChoicesAndAFixedSeedGivesAFixedTest)
{
    // The topics of both categories that have any, so the cases below narrow the draw by the other
    // choices.
    const QList<qint64> allTopics = {10, 11, 12, 20};
    using Choice = TestDraws::DrawChoice;
    const struct {
        const char* name;
        Choice choice;
        // Each choice asks for 50 questions, more than the bank has, so a draw returns everything
        // that matches and can be compared as a set. The "MCQ all" row sets a paper pool,
        // difficulty and concept type on purpose: MCQs ignore all three.
        QStringList eligible;
    } cases[] = {
        {"SAQ all", {TestEnum::SAQ, allTopics, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, 0, 0, 50}, {"1", "2", "5", "8"}},
        {"SAQ new", {TestEnum::SAQ, allTopics, QuestionPoolEnum::NewQuestions, PaperPoolEnum::AllPapers, 0, 0, 50}, {"1", "8"}},
        {"SAQ pass rate 0.4", {TestEnum::SAQ, allTopics, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, 2, 0, 50}, {"2", "8"}},
        {"SAQ new syllabus", {TestEnum::SAQ, allTopics, QuestionPoolEnum::AllQuestions, PaperPoolEnum::NewSyllabus, 0, 0, 50}, {"2", "5", "8"}},
        {"SAQ one topic", {TestEnum::SAQ, {11}, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, 0, 0, 50}, {"5"}},
        {"MCQ all", {TestEnum::MCQ, allTopics, QuestionPoolEnum::AllQuestions, PaperPoolEnum::NewSyllabus, 3, 2, 50}, {"1", "2", "4", "6", "7"}},
        {"MCQ new", {TestEnum::MCQ, allTopics, QuestionPoolEnum::NewQuestions, PaperPoolEnum::AllPapers, 0, 0, 50}, {"2", "4", "6", "7"}},
        {"concept all", {TestEnum::Concept, allTopics, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, 0, 0, 50}, {"1", "2", "5"}},
        {"concept laws, new", {TestEnum::Concept, allTopics, QuestionPoolEnum::NewQuestions, PaperPoolEnum::AllPapers, 0, 1, 50}, {}},
        {"concept diagrams", {TestEnum::Concept, allTopics, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, 0, 2, 50}, {"2", "5"}},
        {"no topic", {TestEnum::MCQ, {}, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, 0, 0, 50}, {}},
    };
    // Indexed by the numeric value of the kind: SAQ 1, MCQ 2, Concept 3. A change to the order of
    // TestEnum has to be matched here.
    const QString keys[] = {QString(), QStringLiteral("SAQ_ID"), QStringLiteral("MCQ_ID"), QStringLiteral("Concept_ID")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = TestDraws::DrawTest(c.choice);
        // A draw that matches nothing still returns a row set, an empty one, as the "no topic"
        // case shows. A missing set would mean failure, and it must stop the test before it is
        // dereferenced below.
        ASSERT_TRUE(rows);
        QStringList drawn = Column(*rows, keys[static_cast<int>(c.choice.kind)]);
        // The draw comes in random order, so it is sorted first. The sort is by text, which agrees
        // with number order while the IDs have one digit.
        drawn.sort();
        EXPECT_EQ(drawn, c.eligible);
    }

    // Three questions of five, twice from the same seed: the same questions in the same order.
    Choice mcq{TestEnum::MCQ, allTopics, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, 0, 0, 3};
    QList<QStringList> draws;
    for (quint32 seed : {7u, 7u, 8u, 9u, 10u}) {
        // Seeded again before each draw, so that each one starts from a known state and not from
        // where the last draw stopped.
        Clock::SetRandomSeed(seed);
        auto rows = TestDraws::DrawTest(mcq);
        ASSERT_EQ(rows->RecordCount(), 3);
        draws << Column(*rows, QStringLiteral("MCQ_ID"));
    }
    EXPECT_EQ(draws[0], draws[1]);
    // Three questions out of five can come in 5 x 4 x 3 = 60 orders, so another seed may hit the
    // same one by chance. One difference among three seeds is enough.
    EXPECT_TRUE(draws[2] != draws[0] || draws[3] != draws[0] || draws[4] != draws[0]);

    // A printed paper leaves out the withdrawn SAQ and the MCQ without an answer.
    Choice paper = cases[0].choice;
    // The choice is taken from the table by position: row 0 is "SAQ all" and row 5, used below, is
    // "MCQ all". New rows belong after these. The flag takes SAQ 8 out of the first list and MCQ 7
    // out of the second.
    paper.forPaper = true;
    auto saqs = TestDraws::DrawTest(paper);
    QStringList drawn = Column(*saqs, QStringLiteral("SAQ_ID"));
    drawn.sort();
    EXPECT_EQ(drawn, QStringList({"1", "2", "5"}));
    paper = cases[5].choice;
    paper.forPaper = true;
    auto mcqs = TestDraws::DrawTest(paper);
    drawn = Column(*mcqs, QStringLiteral("MCQ_ID"));
    drawn.sort();
    EXPECT_EQ(drawn, QStringList({"1", "2", "4", "6"}));
}

TEST_F(TestSetupTest, StartRecordsTheTestItsQuestionsAndTheClock)
{
    // Stops the clock at a known moment, so that the stored date can be compared as exact text.
    Clock::SetNow([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    const struct {
        TestEnum kind;
        int difficulty;
        QString table, key;
        // Starting an SAQ test marks its questions completed at once, while MCQs and concepts are
        // set back to 0.
        int completedAfter;
        // The time allowed per question: 600 seconds for an SAQ, 15 for an MCQ at difficulty 3,
        // and none for a concept, which runs without a clock.
        qint64 secondsEach;
    } cases[] = {
        {TestEnum::SAQ, 0, "ud.UserDataSAQ", "SAQ_ID", 1, 600},
        {TestEnum::MCQ, 3, "ud.UserDataMCQ", "MCQ_ID", 0, 15},
        {TestEnum::Concept, 0, "ud.UserDataConcept", "Concept_ID", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Module_Test::TestTypeText(c.kind).toStdString());
        auto window = Window(c.kind);
        // All questions, so the draw does not depend on the completed flags. The redraw further
        // down relies on this, because by then the start has changed them.
        window->TestSetupQuestionPoolPopupMenu()->setCurrentIndex(1);
        window->rg_Difficulty()->button(c.difficulty)->click();
        window->TestSetupSelectAllCheckBox()->click();
        // A leftover from an earlier test, which the start must set back to 0.
        Module_Test::mTestTimeCounter = 99;
        // The same seed is set again before the redraw below, which can then repeat this draw
        // exactly.
        Clock::SetRandomSeed(3);
        // Made anew for each kind, just before the click, so that it holds the changes of this
        // start alone.
        const LoggedChanges logged;
        window->StartTestPushButton()->click();

        EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
        EXPECT_EQ(window->result(), QDialog::Accepted);
        const qint64 test = Module_Test::mTestID;
        ASSERT_GT(test, 0);
        // The row stores the number of questions actually drawn, not the number asked for. The SAQ
        // window asks for 10, but only 4 match.
        const qint64 count = Value("SELECT QuestionCount FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toLongLong();
        EXPECT_GT(count, 0);
        EXPECT_EQ(Value("SELECT TestType FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toString(),
                  Module_Test::TestTypeText(c.kind));
        // The stored date carries a computer symbol in front of the time, and any reader of the
        // column has to expect it.
        EXPECT_EQ(Value("SELECT TestDateTime FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toString(),
                  QStringLiteral("🖥2024-03-05 14:07:09"));
        // The score stays null until the test is ended, which tells a started test from one that
        // scored 0.
        EXPECT_TRUE(Value("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull());
        EXPECT_EQ(Module_Test::mTestQuestionCount, count);
        // For the SAQ test 4 x 600 = 2400 seconds, for the MCQ test 5 x 15 = 75, and 0 for
        // concepts.
        EXPECT_EQ(Module_Test::mTestTimeRemaining, count * c.secondsEach);
        EXPECT_EQ(Module_Test::mTestTimeCounter, 0);
        EXPECT_EQ(Module_Test::mTestType, c.kind);

        // The questions in the order drawn, each with its flag set for the test.
        auto records = Module_Database::MainDatabase->Select(
            QStringLiteral("SELECT QuestionID, SelectedAnswer FROM ud.UserDataTestRecords WHERE Test_fID = ? ORDER BY TestRecord_ID"), {test});
        EXPECT_EQ(records->RecordCount(), count);
        Clock::SetRandomSeed(3);
        // The same choice as the window made. Topic 12 has no box in the SAQ and MCQ windows, but
        // naming it adds nothing there, as it has no such questions.
        TestDraws::DrawChoice again{c.kind, {10, 11, 12, 20}, QuestionPoolEnum::AllQuestions, PaperPoolEnum::AllPapers, c.difficulty, 0,
                                    window->QuestionNumber()};
        auto redrawn = TestDraws::DrawTest(again);
        EXPECT_EQ(Column(*records, QStringLiteral("QuestionID")), Column(*redrawn, c.key));
        // The other computer hears of each flag, in the same order, once the test is recorded.
        QStringList flags;
        for (const QString& id : Column(*records, QStringLiteral("QuestionID"))) {
            EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ") + c.table + QStringLiteral(" WHERE ") + c.key + " = ?",
                            {id.toLongLong()}).toInt(),
                      c.completedAfter);
            flags << QStringLiteral("update %1.Completed = %2 where %3 = %4").arg(c.table).arg(c.completedAfter).arg(c.key, id);
        }
        // The whole list is compared, so an extra line, a missing one or another order fails.
        EXPECT_EQ(logged.Lines(), flags);
        // Clears the shared test state, so the next kind starts with no test running.
        Module_Test::TestReset();
    }
}

TEST_F(TestSetupTest, AStartThatCannotRunLeavesEverythingAsItWas)
{
    // Made before the window and kept to the end, so it covers all three failed starts.
    const LoggedChanges logged;
    auto window = Window(TestEnum::MCQ);
    // Nothing ticked: nothing matches.
    window->StartTestPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes, QStringList({"There are no questions in your selection"}));
    // Accepted is 1 and Rejected is 0 in Qt, so -1 shows that the dialog has not been closed
    // either way.
    EXPECT_EQ(window->result(), -1);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);

    // A topic without questions matches nothing either.
    window->mTestSetupCheckboxContainerControls().at(2)->TopicCheckBox(0)->click();
    window->StartTestPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes.size(), 2);

    // The questions cannot be recorded: the test row goes too, and no flag changes.
    dialogs->messageBoxes.clear();
    // Topic 10 has one MCQ that is not completed yet, so this start gets past the check for an
    // empty selection.
    Tick(*window, 0, 0);
    // Without this table the test row can still be inserted but its questions cannot, so the start
    // fails halfway, where the first write has to be undone.
    Module_Database::MainDatabase->Execute(QStringLiteral("DROP TABLE ud.UserDataTestRecords"));
    window->StartTestPushButton()->click();
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    // Only the beginning is compared; the database's own message goes on after it.
    EXPECT_TRUE(dialogs->messageBoxes[0].startsWith("There was an error setting up the test. no such table"))
        << dialogs->messageBoxes[0].toStdString();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);
    EXPECT_EQ(Value("SELECT Completed FROM ud.UserDataMCQ WHERE MCQ_ID = 1").toInt(), 1);
    EXPECT_EQ(Module_Test::mTestID, 0);
    EXPECT_EQ(window->result(), -1);
    // Changes are passed on only after the test is recorded, so a start that was undone must send
    // nothing to the other computer.
    EXPECT_EQ(logged.Lines(), QStringList());
}

} // namespace
