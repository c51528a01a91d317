/*
 * Runs one test at a time on the state Module_Test holds: the test's id, its kind, the seconds
 * left and the seconds used. InitializeTest needs that state set beforehand; it prepares the
 * button and clock and loads the test's page into the viewer. The button or the timer then calls
 * TestEnd, which runs a script in the page, and the page reports its counts through TestEndMCQ or
 * TestEndConcept. Storing a result copies the test's id to mStoredTestID, which is how TestRunning
 * tells a finished test from an open one. EndBeforeLeaving ends an MCQ or concept test from the
 * database's counts instead of waiting for the page.
 */
#include "practice/run/cc_Test.h"

#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/GradientCanvas.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/SearchAndExportContainerControl.h"
#include "html/Module_Web.h"
#include "app/GuardedCall.h"
#include "navigation/PageNavigation.h"
#include "pages/topics/ListPageFrame.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using Module_Navigation::PageEnum;
using Module_Test::TestEnum;

namespace {

// The captions are also the button's state: TestTestPushButton_Pressed compares the shown text
// with these constants to choose its step, so the button must be given no other text.
const QString EndCaption = QStringLiteral("End Test");
const QString ExitCaption = QStringLiteral("Exit Test");
const QString MarkCaption = QStringLiteral("Mark Test");
// Written in the page's design coordinates; resizeEvent works out the real place from it.
constexpr QRect ClockPlace(485, 80, 140, 30);

void Play(const std::shared_ptr<Sound>& sound)
{
    if (sound)
        sound->Play();
}

// A quotient that an empty test leaves undefined counts 0.
double Ratio(double numerator, qint64 denominator) { return denominator > 0 ? numerator / double(denominator) : 0.0; }

// For a concept test answered stays 0, as its query selects a constant 0 and its score needs only
// the other two.
struct Counts {
    qint64 correct = 0;
    qint64 answered = 0;
    qint64 total = 0;
};

// The counts the test's page sends at its end, as the store holds them: every answer and tick
// reaches it as it is given (a test starts with none), and a page that is going, or whose
// renderer a session's end has stopped, may never answer.
Counts StoredCounts(Module_Test::TestEnum kind, qint64 testId)
{
    // TOTAL gives 0 rather than NULL when no row matches. In the MCQ query a NULL selection counts
    // as unanswered, and the LEFT JOIN keeps a record whose question has left the bank: it still
    // counts in Total, but its comparison with a NULL answer is NULL and adds nothing to Correct.
    // The concept query's INNER JOIN drops records without a UserDataConcept row from Total as
    // well.
    const QString sql = kind == TestEnum::MCQ
        ? QStringLiteral("SELECT COUNT(*) AS Total, TOTAL(IFNULL(r.SelectedAnswer, '') <> '') AS Answered, "
                         "TOTAL(UPPER(r.SelectedAnswer) = UPPER(m.Answer)) AS Correct FROM ud.UserDataTestRecords AS r "
                         "LEFT JOIN MultipleChoiceQuestions AS m ON m.MCQ_ID = r.QuestionID WHERE r.Test_fID = ?")
        : QStringLiteral("SELECT COUNT(*) AS Total, TOTAL(IFNULL(c.Completed, 0)) AS Correct, 0 AS Answered "
                         "FROM ud.UserDataTestRecords AS r INNER JOIN ud.UserDataConcept AS c ON c.Concept_ID = r.QuestionID "
                         "WHERE r.Test_fID = ?");
    Counts counts;
    const auto rows = Module_Database::SelectRecordset(sql, {testId});
    // Without a row to read all counts stay 0, which Ratio turns into a score of 0.
    if (rows && !rows->EndOfFile()) {
        counts.total = rows->Integer(QStringLiteral("Total"));
        counts.answered = rows->Integer(QStringLiteral("Answered"));
        counts.correct = rows->Integer(QStringLiteral("Correct"));
    }
    return counts;
}

} // namespace

cc_Test::cc_Test(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Test"));
    setAttribute(Qt::WA_StyledBackground, false);
    mFrame = new ListPageFrame(*this, QStringLiteral("Test"), QStringLiteral("TestHTMLViewer"), false);
    // The test page searches nothing.
    mFrame->SearchBar()->hide();
    mButton = mFrame->AddPushButton(QStringLiteral("TestTestPushButton"), EndCaption, QString(), {10, 85, 80, 20});
    connect(mButton, &QPushButton::clicked, this, Guarded([this] { TestTestPushButton_Pressed(); }));

    mClock = new QLabel;
    mClock->setObjectName(QStringLiteral("TestClockLabel"));
    QFont clockFont = mClock->font();
    clockFont.setBold(true);
    clockFont.setPointSize(18);
    mClock->setFont(clockFont);
    mClock->setAlignment(Qt::AlignCenter);
    mClock->setStyleSheet(QStringLiteral("color: black;"));
    mFrame->AddTool(mClock, ClockPlace);

    mScoreLabel = new QLabel;
    mScoreLabel->setObjectName(QStringLiteral("TestScoreLabel"));
    mScoreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mScoreLabel->setStyleSheet(QStringLiteral("color: black;"));
    mFrame->AddTool(mScoreLabel, {783, 85, 314, 20}, true);

    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("TestTimer"));
    // One tick is one second: TestTimer_Action takes 1 from the time left and adds 1 to the time
    // used at each, so another interval would falsify both.
    mTimer->setInterval(1000);
    connect(mTimer, &QTimer::timeout, this, Guarded([this] { TestTimer_Action(); }));

    mFrame->BindFontSizeMenu(*this);
}

HeaderGradientCanvas* cc_Test::TestHeaderGradientCanvas() const { return mFrame->Header(); }
// The casts are unchecked, so the frame has to build its top and bottom bars as
// HeaderFooterCanvas.
HeaderFooterCanvas* cc_Test::TestHeaderCanvas() const { return static_cast<HeaderFooterCanvas*>(mFrame->TopBar()); }
HeaderFooterCanvas* cc_Test::TestFooterCanvas() const { return static_cast<HeaderFooterCanvas*>(mFrame->BottomBar()); }
AutoFocusHTMLViewer* cc_Test::TestHTMLViewer() const { return mFrame->Viewer(); }

// The header's own y is taken off the clock's design top. A page 40 wider than the design width
// gives a clock 180 wide instead of 140, and a narrower page shrinks it likewise.
void cc_Test::resizeEvent(QResizeEvent*)
{
    // The clock keeps its left edge and stretches with the page.
    mClock->setGeometry(ClockPlace.left(), ClockPlace.top() - mFrame->Header()->y(),
                        ClockPlace.width() + width() - ListPageFrame::DesignWidth, ClockPlace.height());
}

// The title follows the argument, but button and clock follow Module_Test::mTestType, so the two
// must name the same kind.
void cc_Test::InitializeTest(TestEnum kind, const QString& html)
{
    switch (kind) {
    case TestEnum::SAQ: TestHeaderCanvas()->Title = QStringLiteral("Short Answer Question Test"); break;
    case TestEnum::MCQ: TestHeaderCanvas()->Title = QStringLiteral("Multiple Choice Question Test"); break;
    case TestEnum::Concept: TestHeaderCanvas()->Title = QStringLiteral("Concepts Test"); break;
    default: TestHeaderCanvas()->Title.clear(); break;
    }
    TestHeaderCanvas()->update();
    mScoreLabel->clear();
    // A concept test is not timed and begins with marking, so the timer is not started; a timer
    // still running from an earlier test stops itself at its next tick.
    if (Module_Test::mTestType == TestEnum::Concept) {
        mButton->setText(MarkCaption);
        mClock->clear();
    } else {
        mButton->setText(EndCaption);
        mClock->setText(Module_Global::SecsToTimeString(Module_Test::mTestTimeRemaining, false, false));
        // Starting a timer that is already running restarts its interval, so the first second of
        // the new test is a whole one.
        mTimer->start();
    }
    Module_Web::LoadInAppData(*TestHTMLViewer(), html, QStringLiteral("TempTest.html"));
}

void cc_Test::TestTimer_Action()
{
    // A test that was left has been reset, and a concept test has no clock.
    if (Module_Test::mTestID == 0 || Module_Test::mTestType == TestEnum::Concept) {
        mTimer->stop();
        return;
    }
    Module_Test::mTestTimeRemaining -= 1;
    mClock->setText(Module_Global::SecsToTimeString(Module_Test::mTestTimeRemaining, false, true));
    // Counted before the check below, because TestEnd divides this counter by the number of
    // questions and the last second belongs to the test.
    Module_Test::mTestTimeCounter += 1;
    // With 2 seconds left, the first tick shows 1 and the second shows 0 and ends the test at
    // once.
    if (Module_Test::mTestTimeRemaining < 1)
        TestEnd();
}

// Moves the test one step on. Mark or End leads to TestEnd, which leaves the button at Exit; the
// next press then leaves the test.
void cc_Test::TestTestPushButton_Pressed()
{
    const QString caption = mButton->text();
    if (caption == MarkCaption) {
        mScoreLabel->setText(QStringLiteral("0 out of ") + QString::number(Module_Test::mTestQuestionCount) +
                             QStringLiteral(" questions marked as correct"));
        TestEnd();
    } else if (caption == EndCaption) {
        mButton->setText(ExitCaption);
        TestEnd();
    } else if (caption == ExitCaption) {
        if (Module_Test::mTestType == TestEnum::Concept) {
            // The page answers with its score, which ends the test.
            TestHTMLViewer()->ExecuteJavaScript(QStringLiteral("scoreConceptTest();"));
            return;
        }
        // Taken before the navigation and the reset, either of which may change the global.
        const TestEnum kind = Module_Test::mTestType;
        mButton->setText(EndCaption);
        mScoreLabel->clear();
        if (kind == TestEnum::SAQ)
            PageNavigation::GoToPage(PageEnum::SAQs, true);
        else if (kind == TestEnum::MCQ)
            PageNavigation::GoToPage(PageEnum::MCQs, true);
        // Reset only after the navigation: until then Module_Test still names the test, so
        // TestRunning can answer for it while the page changes, for instance for an MCQ test whose
        // page has not reported yet.
        Module_Test::TestReset();
    }
}

// Called by the button, by the timer at zero and by EndBeforeLeaving for an SAQ test. Only the SAQ
// result is complete here; an MCQ or concept test counts as running until its own counts are
// stored.
void cc_Test::TestEnd()
{
    mTimer->stop();
    mButton->setText(ExitCaption);
    if (Module_Test::mTestType == TestEnum::SAQ) {
        // Averaged over all questions, answered or not, and cut to whole seconds: 100 seconds over
        // 3 questions store 33. A test without questions stores 0.
        const qint64 perQuestion =
            std::max<qint64>(0, static_cast<qint64>(Ratio(double(Module_Test::mTestTimeCounter), Module_Test::mTestQuestionCount)));
        Module_Database::MainDatabaseExecuteSQL(QStringLiteral("UPDATE ud.UserDataMyTests SET TimePerQuestion = ? WHERE Test_ID = ?"),
                                                QVariantList{perQuestion, Module_Test::mTestID});
        mStoredTestID = Module_Test::mTestID;
    }
    TestHTMLViewer()->ExecuteJavaScript(QStringLiteral("endTest();"));
}

// Time is divided by the answered questions, the score by all of them. With 600 seconds used, 12
// correct, 15 answered and 20 in total, it stores 40 seconds and a score of 0.6. The update is
// keyed on Module_Test::mTestID, so it must run before TestReset.
double cc_Test::StoreMCQResult(qint64 correct, qint64 answered, qint64 total)
{
    const qint64 perQuestion = std::max<qint64>(0, static_cast<qint64>(Ratio(double(Module_Test::mTestTimeCounter), answered)));
    const double score = Ratio(double(correct), total);
    Module_Database::MainDatabaseExecuteSQL(QStringLiteral("UPDATE ud.UserDataMyTests SET TimePerQuestion = ?, Score = ? WHERE Test_ID = ?"),
                                            QVariantList{perQuestion, score, Module_Test::mTestID});
    mStoredTestID = Module_Test::mTestID;
    mScoreLabel->setText(QString::number(correct) + QStringLiteral(" out of ") + QString::number(total) +
                         QStringLiteral(" correct. Score: ") + Module_Global::FormatNumber(score, QStringLiteral("###.0%")));
    return score;
}

// Stores no time, as a concept test has no clock. A test without concepts scores 0.
void cc_Test::StoreConceptScore(qint64 correct, qint64 total)
{
    Module_Database::MainDatabaseExecuteSQL(QStringLiteral("UPDATE ud.UserDataMyTests SET Score = ? WHERE Test_ID = ?"),
                                            QVariantList{Ratio(double(correct), total), Module_Test::mTestID});
    mStoredTestID = Module_Test::mTestID;
}

void cc_Test::TestEndMCQ(qint64 correct, qint64 answered, qint64 total)
{
    // The result stored as the test was left stands.
    if (mStoredTestID == Module_Test::mTestID)
        return;
    const double score = StoreMCQResult(correct, answered, total);
    // The page answers a script later, when the user may already be on another page; the result is
    // stored all the same, but no sound follows them there.
    if (Module_Navigation::SelectedPage != PageEnum::Test)
        return;
    // 14 of 20 is 0.7 and cheers, 9 of 20 is 0.45 and gets the trombone; from 0.5 up to just under
    // 0.7 nothing plays.
    if (score >= 0.7)
        Play(person_cheering());
    else if (score < 0.5)
        Play(Sad_Trombone());
}

void cc_Test::TestEndConcept(qint64 correct, qint64 total)
{
    // Stored first, since the update needs the test id that TestReset gives up.
    StoreConceptScore(correct, total);
    mButton->setText(EndCaption);
    mScoreLabel->clear();
    Module_Test::TestReset();
    PageNavigation::GoToPage(PageEnum::StudyNotes, true);
}

// An MCQ test stays running between TestEnd and the page's report, so leaving in that gap still
// stores its result.
bool cc_Test::TestRunning() const
{
    using Module_Test::mTestType;
    const bool kindRuns = mTestType == TestEnum::SAQ || mTestType == TestEnum::MCQ || mTestType == TestEnum::Concept;
    return Module_Test::mTestID != 0 && kindRuns && mStoredTestID != Module_Test::mTestID;
}

// Answers false only when the user chooses to continue. Once a result is stored here, TestEndMCQ
// ignores a late report from the page for the same test.
bool cc_Test::EndBeforeLeaving(bool ask)
{
    if (!TestRunning())
        return true;
    if (ask) {
        MessageDialogSpec question;
        question.icon = DialogIcon::Question;
        question.message = QStringLiteral("End your test?");
        question.explanation = QStringLiteral("Your test is still running. End it now to keep it with the answers you have "
                                              "given and your time so far, or continue the test.");
        question.actionCaption = QStringLiteral("End");
        question.cancelCaption = QStringLiteral("Continue");
        if (Platform::TheDialogs().MessageDialog(question) != DialogButton::Action)
            return false;
        // The clock may have ended it while the question showed.
        if (!TestRunning())
            return true;
    }
    const TestEnum kind = Module_Test::mTestType;
    const qint64 testId = Module_Test::mTestID;
    // An MCQ or concept test does not pass through TestEnd here, so its clock and caption are
    // settled on this path.
    mTimer->stop();
    mButton->setText(ExitCaption);
    if (kind == TestEnum::SAQ) {
        TestEnd();
    } else {
        const Counts counts = StoredCounts(kind, testId);
        if (kind == TestEnum::MCQ)
            StoreMCQResult(counts.correct, counts.answered, counts.total);
        else
            StoreConceptScore(counts.correct, counts.total);
    }
    return true;
}

void cc_Test::ChangeFontSize(const QString& factor) { TestHTMLViewer()->ExecuteJavaScript(ListPageFrame::FontSizeScript(factor)); }
