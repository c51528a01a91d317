// The test page without the main window: its clock, its button through a whole test, and the
// time, score, label and sound at the end of each kind of test.

#include "PracticeTestSupport.h"

#include "app/Pictures.h"
#include "controls/HeaderFooterCanvas.h"
#include "navigation/Module_Navigation.h"
#include "practice/run/cc_Test.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using Module_Test::TestEnum;
using namespace PracticeTest;

// Gives the play count of a faked sound. A null pointer, or a sound of another type, fails the
// cast and gives -1, so callers that want a plain count clamp it to 0.
int Plays(const std::shared_ptr<Sound>& sound)
{
    auto fake = std::dynamic_pointer_cast<FakeSound>(sound);
    return fake ? fake->plays : -1;
}

class TestPageTest : public Fixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then one unfinished test per kind is stored. The cases
        // below refer to these rows by ID: 5 is the SAQ test, 6 the MCQ test and 7 the concept
        // test.
        Fixture::SetUp();
        Module_Database::MainDatabase->Execute(QStringLiteral(
            "INSERT INTO ud.UserDataMyTests (Test_ID, TestType, QuestionCount) VALUES (5, 'SAQ', 3), (6, 'MCQ', 10), (7, 'Concept', 4)"));
    }
    void Start(cc_Test& page, TestEnum kind, qint64 test, qint64 seconds, qint64 count)
    {
        // The remaining time and the question count reach the page through these shared variables,
        // not as arguments, so they are filled before InitializeTest. The counter goes back to 0
        // because an earlier page may have left it higher.
        Module_Test::mTestType = kind;
        Module_Test::mTestID = test;
        Module_Test::mTestQuestionCount = count;
        Module_Test::mTestTimeRemaining = seconds;
        Module_Test::mTestTimeCounter = 0;
        page.InitializeTest(kind, QStringLiteral("<html><body></body></html>"));
    }
};

TEST_F(TestPageTest, TheClockCountsDownAndEndsTheTestAtZero)
{
    const struct {
        qint64 start;
        const char* first;
        // The opening text and the ticked text are formatted differently: 15 seconds open as "15"
        // but 14 show as "00:14". The hour part goes once it is used up, so 3600 gives "1:00:00"
        // and 3599 gives "59:59".
        const char* afterTick;
    } cases[] = {{600, "10:00", "09:59"}, {3600, "1:00:00", "59:59"}, {3000, "50:00", "49:59"}, {15, "15", "00:14"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        cc_Test page;
        Start(page, TestEnum::MCQ, 6, c.start, 10);
        EXPECT_EQ(page.TestClockLabel()->text(), c.first);
        EXPECT_TRUE(page.TestTimer()->isActive());
        // The tick handler is called directly, so no real second has to pass.
        page.TestTimer_Action();
        EXPECT_EQ(page.TestClockLabel()->text(), c.afterTick);
        // Elapsed time counts up while the remaining time counts down; the stored time per
        // question is worked out from this counter.
        EXPECT_EQ(Module_Test::mTestTimeCounter, 1);
    }

    // The last tick shows 00:00 and ends the test as the button would.
    cc_Test page;
    // Two seconds on the clock, so the second tick below is the one that reaches zero.
    Start(page, TestEnum::SAQ, 5, 2, 3);
    EXPECT_EQ(page.TestHeaderCanvas()->Title, "Short Answer Question Test");
    page.TestTimer_Action();
    page.TestTimer_Action();
    EXPECT_EQ(page.TestClockLabel()->text(), "00:00");
    EXPECT_FALSE(page.TestTimer()->isActive());
    EXPECT_EQ(page.TestTestPushButton()->text(), "Exit Test");
    // Two elapsed seconds over three questions divide to 0 whole seconds.
    EXPECT_EQ(Value("SELECT TimePerQuestion FROM ud.UserDataMyTests WHERE Test_ID = 5").toInt(), 0);

    // A test that was reset (the page left) stops its clock at the next tick.
    cc_Test left;
    Start(left, TestEnum::MCQ, 6, 600, 10);
    Module_Test::TestReset();
    left.TestTimer_Action();
    EXPECT_FALSE(left.TestTimer()->isActive());
    // The tick after a reset leaves the label alone: it still reads 10:00, not 09:59.
    EXPECT_EQ(left.TestClockLabel()->text(), "10:00");
}

TEST_F(TestPageTest, AnSAQTestStoresItsTimeAndLeavesThroughTheButton)
{
    cc_Test page;
    Start(page, TestEnum::SAQ, 5, 1800, 3);
    EXPECT_EQ(page.TestTestPushButton()->text(), "End Test");
    // Stands in for 100 ticks. It must follow Start, which sets the counter to 0.
    Module_Test::mTestTimeCounter = 100;
    page.TestTestPushButton()->click();
    EXPECT_EQ(page.TestTestPushButton()->text(), "Exit Test");
    EXPECT_FALSE(page.TestTimer()->isActive());
    // 100 seconds over three questions: 33 whole seconds each.
    EXPECT_EQ(Value("SELECT TimePerQuestion FROM ud.UserDataMyTests WHERE Test_ID = 5").toInt(), 33);
    // The second click leaves the test: it clears the shared ID and type and gives the button its
    // opening text back.
    page.TestTestPushButton()->click();
    EXPECT_EQ(page.TestTestPushButton()->text(), "End Test");
    EXPECT_EQ(Module_Test::mTestID, 0);
    EXPECT_EQ(Module_Test::mTestType, TestEnum::None);
}

TEST_F(TestPageTest, AnMCQTestStoresItsScoreShowsItAndSoundsByIt)
{
    const struct {
        qint64 correct, answered, total, seconds;
        bool shown;
        // Time is shared over the questions answered, not over the total: 300 seconds over 9
        // answered give 33, although the test had 10.
        qint64 perQuestion;
        // The score divides by the total: 5 right out of 10 is 0.5 even with 9 answered. The rows
        // put a cheer at 0.7, silence at 0.5 and the trombone at 0.49.
        double score;
        const char* label;
        int cheers, trombones;
    } cases[] = {
        {7, 7, 10, 300, true, 42, 0.7, "7 out of 10 correct. Score: 70.0%", 1, 0},
        {10, 10, 10, 300, true, 30, 1.0, "10 out of 10 correct. Score: 100.0%", 1, 0},
        {5, 9, 10, 300, true, 33, 0.5, "5 out of 10 correct. Score: 50.0%", 0, 0},
        {49, 100, 100, 300, true, 3, 0.49, "49 out of 100 correct. Score: 49.0%", 0, 1},
        {3, 10, 10, 300, false, 30, 0.3, "3 out of 10 correct. Score: 30.0%", 0, 0},
        // Nothing answered, or no questions: the quotients count 0.
        {0, 0, 10, 300, true, 0, 0.0, "0 out of 10 correct. Score: 0.0%", 0, 1},
        {0, 0, 0, 300, true, 0, 0.0, "0 out of 0 correct. Score: 0.0%", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The first two rows both expect exactly one cheer, so plays from one case must not carry
        // into the next.
        Pictures::ResetForTests();
        // Sounds depend on the test page being the selected one: 3 out of 10 would earn the
        // trombone, but stays silent while the MCQ page is selected. Score and label are written
        // either way.
        Module_Navigation::SelectedPage = c.shown ? Module_Navigation::PageEnum::Test : Module_Navigation::PageEnum::MCQs;
        cc_Test page;
        Start(page, TestEnum::MCQ, 6, 600, 10);
        Module_Test::mTestTimeCounter = c.seconds;
        // The totals passed here decide the result, not the count of 10 given to Start: 49 of 100
        // stores 0.49.
        page.TestEndMCQ(c.correct, c.answered, c.total);
        EXPECT_EQ(Value("SELECT TimePerQuestion FROM ud.UserDataMyTests WHERE Test_ID = 6").toLongLong(), c.perQuestion);
        EXPECT_DOUBLE_EQ(Value("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = 6").toDouble(), c.score);
        EXPECT_EQ(page.TestScoreLabel()->text(), c.label);
        EXPECT_EQ(std::max(0, Plays(person_cheering())), c.cheers);
        EXPECT_EQ(std::max(0, Plays(Sad_Trombone())), c.trombones);
        // The score ends nothing: the user leaves with the button.
        EXPECT_EQ(Module_Test::mTestID, 6);
    }
}

TEST_F(TestPageTest, AConceptTestIsMarkedThenScored)
{
    cc_Test page;
    // A concept test has no time limit, so it starts with 0 seconds, an empty clock label and a
    // stopped timer.
    Start(page, TestEnum::Concept, 7, 0, 4);
    EXPECT_EQ(page.TestTestPushButton()->text(), "Mark Test");
    EXPECT_TRUE(page.TestClockLabel()->text().isEmpty());
    EXPECT_FALSE(page.TestTimer()->isActive());
    page.TestTestPushButton()->click();
    EXPECT_EQ(page.TestScoreLabel()->text(), "0 out of 4 questions marked as correct");
    EXPECT_EQ(page.TestTestPushButton()->text(), "Exit Test");
    // "Exit Test" only asks the page for its score; the page's answer ends the test.
    page.TestTestPushButton()->click();
    EXPECT_EQ(Module_Test::mTestID, 7);
    // Stores 3 / 4 = 0.75, then clears the label and the shared test state. No time is stored, as
    // the test was never timed.
    page.TestEndConcept(3, 4);
    EXPECT_DOUBLE_EQ(Value("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = 7").toDouble(), 0.75);
    EXPECT_TRUE(Value("SELECT TimePerQuestion FROM ud.UserDataMyTests WHERE Test_ID = 7").isNull());
    EXPECT_EQ(page.TestTestPushButton()->text(), "End Test");
    EXPECT_TRUE(page.TestScoreLabel()->text().isEmpty());
    EXPECT_EQ(Module_Test::mTestID, 0);
    EXPECT_EQ(Module_Test::mTestType, TestEnum::None);
}

} // namespace
