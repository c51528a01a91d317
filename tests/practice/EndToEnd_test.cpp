// Tests as a candidate sits them, in the real main window on the shipped bank: the set-up
// window opened from a page, two topics ticked, the test answered in its page and ended, and
// its record and score found in the user data. Also: leaving the test page ends the test, and
// a test result that comes late or from another page is dropped without a word.

#include "mainwindow/MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "app/Module_Global.h"
#include "controls/ProgramPopupMenu.h"
#include "platform/Sqlite.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QTest>

#include <csignal>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include "platform/Clock.h"
#include "controls/EditableListBox.h"
#include "controls/GraphCanvas.h"
#include "practice/run/cc_Test.h"
#include "practice/run/cc_TestStatistics.h"
#include "menus/MainMenuBar.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"
#include "practice/setup/TestSetupWindow.h"
#include "support/PageTestSupport.h"
#include "navigation/PageNavigation.h"

#include <QPushButton>

namespace {

using Module_Navigation::PageEnum;
using Module_Test::TestEnum;

QVariant Stored(const QString& sql, const QVariantList& values = {})
{
    auto rows = Module_Database::MainDatabase->Select(sql, values);
    return rows->EndOfFile() ? QVariant() : rows->Field(0);
}

cc_Test* TestPage() { return qobject_cast<cc_Test*>(Module_Navigation::mSelectedPrimaryLayout.data()); }

class PracticeEndToEndTest : public MainWindowTest::Fixture {
protected:
    void SetUp() override
    {
        MainWindowTest::Fixture::SetUp();
        OpenProgram();
        Window().show();
        Clock::SetRandomSeed(11);
    }
    // The set-up window, once it runs modally: the first two topics of the first category
    // ticked and the test started.
    void StartWithTwoTopics()
    {
        dialogs->modalResponders.push_back([this](QDialog& dialog) {
            auto* setup = qobject_cast<TestSetupWindow*>(&dialog);
            ASSERT_NE(setup, nullptr);
            TestSetupCheckboxContainerControl* block = setup->mTestSetupCheckboxContainerControls().at(0);
            ASSERT_GE(block->TopicCheckboxUbound(), 1);
            setup->TestSetupQuestionPoolPopupMenu()->setCurrentIndex(1);
            block->TopicCheckBox(0)->click();
            block->TopicCheckBox(1)->click();
            ticked = {block->TopicCheckBox(0)->TopicID, block->TopicCheckBox(1)->TopicID};
            setup->StartTestPushButton()->click();
        });
    }
    // Waits for the test page to show its test.
    bool TestPageLoaded()
    {
        return WaitFor([] { return TestPage() && TestPage()->TestHTMLViewer()->DocumentCompletedLoading; });
    }
    QVariant Page(const QString& script) { return RunScript(*TestPage()->TestHTMLViewer(), script); }

    // A test of the kind started from its page on the first topic, shown and nothing answered.
    void StartATest(TestEnum kind = TestEnum::MCQ)
    {
        const PageEnum page = kind == TestEnum::SAQ ? PageEnum::SAQs : kind == TestEnum::MCQ ? PageEnum::MCQs : PageEnum::StudyNotes;
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
        Module_Navigation::SelectedTopicCat1 = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), 1).value(0);
        Window().GoToPage(page, true);
        StartWithTwoTopics();
        Module_Test::ShowTestSetupDialog(kind == TestEnum::SAQ ? 1 : kind == TestEnum::MCQ ? 2 : 3);
        ASSERT_TRUE(TestPageLoaded());
        ASSERT_EQ(Module_Test::mTestType, kind);
        test = Module_Test::mTestID;
        questions = Stored("SELECT QuestionCount FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toInt();
        ASSERT_GT(questions, 2);
        // The clock runs on, but its seconds are given by hand from here: its own come as the
        // machine's load allows.
        TestPage()->TestTimer()->setInterval(24 * 3600 * 1000);
        Module_Test::mTestTimeCounter = 0;
    }
    // The same, then taken in part: an MCQ test's first two questions answered "A" in nine
    // seconds, an SAQ test's clock run for three seconds a question, a concept test marked and
    // its first concept ticked as known.
    void StartAndAnswer(TestEnum kind = TestEnum::MCQ)
    {
        StartATest(kind);
        if (HasFatalFailure())
            return;
        if (kind == TestEnum::MCQ) {
            Page("var a = document.querySelectorAll(\"input[type=radio][value='A']\"); a[0].click(); a[1].click(); true");
            ASSERT_TRUE(WaitFor([&] {
                return Stored("SELECT COUNT(*) FROM ud.UserDataTestRecords WHERE Test_fID = ? AND SelectedAnswer = 'A'", {test}).toInt() == 2;
            }));
        } else if (kind == TestEnum::Concept) {
            TestPage()->TestTestPushButton()->click();
            Page("document.querySelector(\".chkbox input[data-id^='Concept-']\").click(); true");
            ASSERT_TRUE(WaitFor([&] {
                return Stored("SELECT COUNT(*) FROM ud.UserDataTestRecords AS r INNER JOIN ud.UserDataConcept AS c ON "
                              "c.Concept_ID = r.QuestionID WHERE r.Test_fID = ? AND c.Completed",
                              {test})
                           .toInt() == 1;
            }));
        }
        const int seconds = kind == TestEnum::MCQ ? 9 : kind == TestEnum::SAQ ? 3 * questions : 0;
        for (int second = 0; second < seconds; ++second)
            TestPage()->TestTimer_Action();
    }
    // What the test page's own end stores for that test: an MCQ test's 9 s over two answers and
    // the share of the whole test answered right, an SAQ test's time a question, a concept
    // test's share ticked as known.
    void ExpectStoredAsItsOwnEnd(TestEnum kind = TestEnum::MCQ)
    {
        const QVariant time = Stored("SELECT TimePerQuestion FROM ud.UserDataMyTests WHERE Test_ID = ?", {test});
        const QVariant score = Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test});
        if (kind == TestEnum::SAQ) {
            EXPECT_EQ(time.toInt(), 3);
            EXPECT_TRUE(score.isNull());
            return;
        }
        if (kind == TestEnum::Concept) {
            EXPECT_DOUBLE_EQ(score.toDouble(), 1.0 / questions);
            return;
        }
        const int correct = Stored(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTestRecords AS r INNER JOIN MultipleChoiceQuestions "
                                                  "AS m ON m.MCQ_ID = r.QuestionID WHERE Test_fID = ? AND r.SelectedAnswer = 'A' "
                                                  "AND UPPER(m.Answer) = 'A'"),
                                   {test})
                                .toInt();
        EXPECT_EQ(time.toInt(), 4);
        EXPECT_DOUBLE_EQ(score.toDouble(), double(correct) / questions);
    }
    // Nothing of the test's end stored.
    void ExpectNothingStored()
    {
        EXPECT_TRUE(Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull());
        EXPECT_TRUE(Stored("SELECT TimePerQuestion FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull());
    }
    // Ends the test as its page's own button does: End Test, or for a concept test Mark Test
    // then Exit Test, whose score ends the test on the study notes.
    void EndByItsButton(TestEnum kind)
    {
        if (kind != TestEnum::Concept) {
            TestPage()->TestTestPushButton()->click();
            const char* column = kind == TestEnum::MCQ ? "Score" : "TimePerQuestion";
            ASSERT_TRUE(WaitFor([&] {
                return !Stored(QStringLiteral("SELECT %1 FROM ud.UserDataMyTests WHERE Test_ID = ?").arg(column), {test}).isNull();
            }));
            return;
        }
        TestPage()->TestTestPushButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull(); }));
        ASSERT_TRUE(WaitFor([] { return Module_Navigation::SelectedPage == PageEnum::StudyNotes; }));
    }
    // The question asked before a running test is left, and the user's answer to it.
    void ExpectAskedToEnd(size_t asked)
    {
        ASSERT_EQ(dialogs->messageDialogs.size(), asked);
        const MessageDialogSpec& question = dialogs->messageDialogs.back();
        EXPECT_EQ(question.message, "End your test?");
        EXPECT_EQ(question.actionCaption, "End");
        EXPECT_EQ(question.cancelCaption, "Continue");
    }

    QStringList ticked;
    qint64 test = 0;
    int questions = 0;
};

const TestEnum Kinds[] = {TestEnum::MCQ, TestEnum::SAQ, TestEnum::Concept};
const char* KindName(TestEnum kind) { return kind == TestEnum::MCQ ? "MCQ test" : kind == TestEnum::SAQ ? "SAQ test" : "concept test"; }

TEST_F(PracticeEndToEndTest, AnMCQTestFromTheMCQPageIsAnsweredEndedAndScored)
{
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    Module_Navigation::SelectedTopicCat1 = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), 1).value(0);
    Window().GoToPage(PageEnum::MCQs, true);
    StartWithTwoTopics();
    auto* button = Module_Navigation::mSelectedPrimaryLayout->findChild<QPushButton*>(QStringLiteral("MCQTestPushButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(dialogs->modalWindows, QStringList({"TestSetupWindow"}));
    EXPECT_EQ(Module_Test::mTestSetupWindow->windowTitle(), "MCQ Test Setup");
    // The set-up window took its shadow off the page when it closed.
    EXPECT_TRUE(!Window().mShadowContainerControl || !Window().mShadowContainerControl->isVisible());

    ASSERT_TRUE(TestPageLoaded());
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::Test);
    const qint64 test = Module_Test::mTestID;
    ASSERT_GT(test, 0);
    EXPECT_EQ(Stored("SELECT TestType FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toString(), "MCQ");
    const int count = Stored("SELECT QuestionCount FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toInt();
    ASSERT_GT(count, 0);
    // Every question comes from the two topics ticked.
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTestRecords AS r INNER JOIN MultipleChoiceQuestions AS m "
                                    "ON m.MCQ_ID = r.QuestionID INNER JOIN Subtopics ON Subtopic_ID = m.Subtopic_fID "
                                    "WHERE Test_fID = ? AND Topic_fID IN (?, ?)"),
                     {test, ticked.value(0).toLongLong(), ticked.value(1).toLongLong()})
                  .toInt(),
              count);
    EXPECT_EQ(Page("document.querySelectorAll(\".testchkbox input[data-id^='MCQ-']\").length").toInt(), count);
    // A minute a question at the first difficulty, counted down from the start.
    EXPECT_EQ(Module_Test::mTestTimeRemaining + Module_Test::mTestTimeCounter, count * 60);
    EXPECT_TRUE(TestPage()->TestTimer()->isActive());

    // Option A of every question, then the end of the test.
    Page("document.querySelectorAll(\"input[type=radio][value='A']\").forEach(function (r) { r.click(); }); true");
    ASSERT_TRUE(WaitFor([&] {
        return Stored("SELECT COUNT(*) FROM ud.UserDataTestRecords WHERE Test_fID = ? AND SelectedAnswer = 'A'", {test}).toInt() == count;
    }));
    TestPage()->TestTestPushButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull(); }));
    const int correct = Stored(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTestRecords AS r INNER JOIN MultipleChoiceQuestions AS m "
                                              "ON m.MCQ_ID = r.QuestionID WHERE Test_fID = ? AND UPPER(m.Answer) = 'A'"),
                               {test})
                            .toInt();
    EXPECT_DOUBLE_EQ(Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toDouble(), double(correct) / count);
    EXPECT_TRUE(TestPage()->TestScoreLabel()->text().startsWith(QStringLiteral("%1 out of %2 correct. Score: ").arg(correct).arg(count)));

    // Exit: back on the MCQ page, the test over.
    TestPage()->TestTestPushButton()->click();
    ASSERT_TRUE(WaitFor([] { return Module_Navigation::SelectedPage == PageEnum::MCQs; }));
    EXPECT_EQ(Module_Test::mTestID, 0);
}

TEST_F(PracticeEndToEndTest, AConceptTestFromTheStudyNotesIsMarkedAndScored)
{
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    Module_Navigation::SelectedTopicCat1 = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), 1).value(0);
    Window().GoToPage(PageEnum::StudyNotes, true);
    StartWithTwoTopics();
    // The entry the study notes' Test Mode button calls.
    Module_Test::ShowTestSetupDialog(3);
    EXPECT_EQ(Module_Test::mTestSetupWindow->windowTitle(), "Concept Test Setup");
    ASSERT_TRUE(TestPageLoaded());
    const qint64 test = Module_Test::mTestID;
    const int count = Stored("SELECT QuestionCount FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toInt();
    ASSERT_GT(count, 1);
    EXPECT_EQ(Stored("SELECT TestType FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toString(), "Concept");
    EXPECT_EQ(TestPage()->TestTestPushButton()->text(), "Mark Test");

    // Marking shows the answers; the candidate ticks the first concept as known.
    TestPage()->TestTestPushButton()->click();
    EXPECT_EQ(TestPage()->TestScoreLabel()->text(), QStringLiteral("0 out of %1 questions marked as correct").arg(count));
    Page("document.querySelector(\".chkbox input[data-id^='Concept-']\").click(); true");
    ASSERT_TRUE(WaitFor([&] { return TestPage()->TestScoreLabel()->text() == QStringLiteral("1 out of %1 questions marked as correct").arg(count); }));

    // Exit asks the page for its score, which ends the test on the study notes.
    TestPage()->TestTestPushButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull(); }));
    EXPECT_DOUBLE_EQ(Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toDouble(), 1.0 / count);
    ASSERT_TRUE(WaitFor([] { return Module_Navigation::SelectedPage == PageEnum::StudyNotes; }));
    EXPECT_EQ(Module_Test::mTestID, 0);
}

TEST_F(PracticeEndToEndTest, LeavingTheTestPageEndsTheTestAndLateResultsAreDropped)
{
    StartATest();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<cc_Test> page = TestPage();
    const QString result = QStringLiteral(R"({"type":"mcqtest","correctcount":1,"answeredcount":1,"totalcount":1})");

    // Only the test page's own viewer ends its test.
    AutoFocusHTMLViewer foreign;
    Module_Web::ParseHTMLViewerOutput(result, &foreign);
    Module_Web::ParseHTMLViewerOutput(result, nullptr);
    EXPECT_TRUE(Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull());

    // The statistics over the test leave it running.
    Window().OpenTestStatistics(QStringLiteral("MCQ"));
    EXPECT_EQ(Module_Test::mTestID, test);
    Module_Navigation::NavigateAuxiliaryToPreviousLayout();
    EXPECT_EQ(TestPage(), page.data());

    // Another page ends it once the user agrees, nothing answered: a result its page sends
    // afterwards finds no test and changes nothing stored.
    dialogs->dialogAnswers = {DialogButton::Action};   // "End"
    Window().GoToPage(PageEnum::Dashboard, true);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(Module_Test::mTestID, 0);
    EXPECT_EQ(Module_Test::mTestType, TestEnum::None);
    ASSERT_TRUE(page);
    Module_Web::ParseHTMLViewerOutput(result, page->TestHTMLViewer());
    EXPECT_EQ(Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}), QVariant(0.0));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    // The record of the test left half-way stays whole: the test and its questions.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ud.UserDataTestRecords WHERE Test_fID = ?", {test}).toInt(),
              Stored("SELECT QuestionCount FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toInt());
}

TEST_F(PracticeEndToEndTest, EveryWayOffARunningTestAsksThenContinuesItOrStoresItAsItsOwnEndDoes)
{
    const struct {
        const char* way;
        std::function<void()> leave;
        PageEnum landing;
    } ways[] = {
        {"Settings > Account Settings", [] { TheMainMenuBar()->Entry("AccountSettingsItem")->trigger(); },
         PageEnum::AccountSettings},
        // A link in the test's page asks for its page once the message has been handled.
        {"a study-note link", [] { PageNavigation::GoToPage(PageEnum::StudyNotes, true); }, PageEnum::StudyNotes},
        {"Home", [this] { Window().GoToPage(PageEnum::Dashboard, true); }, PageEnum::Dashboard},
        // The search shows over the test, which runs on beneath it until a page replaces it.
        {"a search, then Home",
         [this] {
             if (Module_Navigation::SelectedPage != PageEnum::GlobalSearch)
                 Window().OpenGlobalSearch(QStringLiteral("heart"), true);
             EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::GlobalSearch);
             Window().GoToPage(PageEnum::Dashboard, true);
         },
         PageEnum::Dashboard},
    };
    for (const TestEnum kind : Kinds) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(KindName(kind)) + ", " + way.way);
            dialogs->messageDialogs.clear();
            StartAndAnswer(kind);
            ASSERT_FALSE(HasFatalFailure());
            QPointer<cc_Test> page = TestPage();

            // Continue: the test goes on where it was, nothing stored.
            dialogs->dialogAnswers = {DialogButton::Cancel};
            way.leave();
            ASSERT_TRUE(WaitFor([&] { return dialogs->messageDialogs.size() == 1; }));
            ExpectAskedToEnd(1);
            EXPECT_EQ(TestPage(), page.data());
            EXPECT_EQ(Module_Test::mTestID, test);
            EXPECT_EQ(page->TestTimer()->isActive(), kind != TestEnum::Concept);
            ExpectNothingStored();

            // End: stored with the answers given and their time, then the page asked for.
            dialogs->dialogAnswers = {DialogButton::Action};
            way.leave();
            ASSERT_TRUE(WaitFor([&] { return Module_Navigation::SelectedPage == way.landing; }));
            ExpectAskedToEnd(2);
            ExpectStoredAsItsOwnEnd(kind);
            EXPECT_EQ(Module_Test::mTestID, 0);
            // An ended test is left without a question.
            StartAndAnswer(kind);
            ASSERT_FALSE(HasFatalFailure());
            EndByItsButton(kind);
            ASSERT_FALSE(HasFatalFailure());
            Window().GoToPage(PageEnum::Dashboard, true);
            EXPECT_EQ(dialogs->messageDialogs.size(), 2u);
        }
    }
}

// The program as its entry runs it, event loop and all.
class PracticeTerminationTest : public PracticeEndToEndTest {
protected:
    void SetUp() override { MainWindowTest::Fixture::SetUp(); }

    // Runs the program with `scenario` run once its event loop has started; answers the exit
    // status. The program can be run again afterwards, in the same home.
    int RunProgram(const std::function<void()>& scenario)
    {
        QTimer::singleShot(0, &app(), [&] {
            scenario();
            // A failed step still ends the run.
            if (app().MainWindow() && app().MainWindow()->isVisible()) {
                dialogs->dialogAnswers = {DialogButton::Action};
                app().closeAllWindows();
                QCoreApplication::exit(1);
            }
        });
        const int status = app().Run();
        MainWindowTest::DeleteLaterNow();
        ResetProgramState();
        return status;
    }
    // The backups the closing main window wrote; `clear` removes them.
    int Backups(bool clear = false) const
    {
        QDir folder(DocumentsRoot() + QStringLiteral("/Tarnwick Resources/Backups"));
        if (clear)
            folder.removeRecursively();
        return folder.entryList(QDir::Files).size();
    }
};

// Counts the quit requests the application receives (a quit that a window refuses included).
struct QuitRequests : QObject {
    QuitRequests() { qApp->installEventFilter(this); }
    ~QuitRequests() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (receiver == qApp && event->type() == QEvent::Quit)
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(PracticeTerminationTest, QuittingOrClosingTheWindowAsksOnceThenContinuesOrStoresARunningTest)
{
    const struct {
        const char* way;
        std::function<void(QWidget&)> quit;
    } ways[] = {
        {"File > Quit", [](QWidget&) { TheMainMenuBar()->Entry("FileQuit")->trigger(); }},
        {"Ctrl+Q",
         [](QWidget& window) {
             EXPECT_EQ(TheMainMenuBar()->Entry("FileQuit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
             QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
         }},
        // As the window system reports a press of the close box to the window.
        {"the window's close box",
         [](QWidget& window) {
             QCloseEvent close;
             QCoreApplication::sendEvent(window.windowHandle(), &close);
         }},
    };
    for (const TestEnum kind : Kinds) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(KindName(kind)) + ", " + way.way);
            dialogs->messageDialogs.clear();
            QuitRequests quits;
            int backups = 0;
            const int status = RunProgram([&] {
                TarnwickWindow& window = Window();
                Module_Database::SetAutomatedBackupOn(true);
                StartAndAnswer(kind);
                ASSERT_FALSE(HasFatalFailure());
                // Keys go to the window with the test, as after a click in it.
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                backups = Backups(true);

                // Continue, the close box pressed while the question is up: the program runs
                // on with the test, nothing closed, stored or asked again.
                dialogs->dialogAnswers = {DialogButton::Cancel};
                dialogs->onMessageDialog = [&](const MessageDialogSpec&) { ways[2].quit(window); };
                way.quit(window);
                dialogs->onMessageDialog = nullptr;
                ExpectAskedToEnd(1);
                EXPECT_TRUE(window.isVisible());
                EXPECT_TRUE(window.windowHandle() && window.windowHandle()->handle());
                EXPECT_EQ(quits.count, 0);
                EXPECT_EQ(Module_Test::mTestID, test);
                EXPECT_EQ(TestPage()->TestTimer()->isActive(), kind != TestEnum::Concept);
                ExpectNothingStored();
                EXPECT_EQ(Backups(), backups);

                // End: stored as its own end, the backup written, the program ended.
                dialogs->dialogAnswers = {DialogButton::Action};
                way.quit(window);
                ExpectAskedToEnd(2);
                ASSERT_TRUE(WaitFor([&] { return !app().MainWindow() || !app().MainWindow()->isVisible(); }));
                // Read while the stores are still open: the closing step follows the event loop.
                ExpectStoredAsItsOwnEnd(kind);
                EXPECT_EQ(Backups(), backups + 1);
            });
            EXPECT_EQ(status, 0);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(PracticeTerminationTest, ATerminationRequestStoresARunningTestWithoutAskingAndQuits)
{
    const QString lateResult = QStringLiteral(R"({"type":"mcqtest","correctcount":1,"answeredcount":1,"totalcount":1})");
    for (const TestEnum kind : Kinds) {
        SCOPED_TRACE(KindName(kind));
        bool closed = false;
        const int status = RunProgram([&] {
            StartAndAnswer(kind);
            if (HasFatalFailure())
                return;
            QPointer<AutoFocusHTMLViewer> viewer = TestPage()->TestHTMLViewer();
            std::raise(SIGTERM);
            closed = WaitFor([this] { return !app().MainWindow() || !app().MainWindow()->isVisible(); });
            // Read while the stores are still open: the closing step follows the event loop.
            ExpectStoredAsItsOwnEnd(kind);
            // The page's own end, had it been asked for just before, arrives after the test was
            // stored: it changes nothing.
            if (kind == TestEnum::MCQ) {
                ASSERT_TRUE(viewer);
                Module_Web::ParseHTMLViewerOutput(lateResult, viewer);
                ExpectStoredAsItsOwnEnd(kind);
            }
        });
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(dialogs->messageDialogs.empty());
        EXPECT_FALSE(Module_Database::MainDatabaseIsOpen());
    }
}

TEST_F(PracticeEndToEndTest, TheClockEndingATestWhileTheQuestionIsUpStoresItOnce)
{
    // Every write of a test's end to its record.
    const auto endsStored = [] {
        return Stored("SELECT COUNT(*) FROM temp.EndsStored").toInt();
    };
    Module_Database::MainDatabase->Execute(QStringLiteral("CREATE TEMP TABLE EndsStored (Test_ID INTEGER)"));
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "CREATE TEMP TRIGGER CountEndsStored AFTER UPDATE OF Score, TimePerQuestion ON ud.UserDataMyTests "
        "BEGIN INSERT INTO EndsStored VALUES (NEW.Test_ID); END"));
    const struct {
        const char* kind;
        TestEnum type;
    } cases[] = {
        // Its page sends its end once the clock has run out.
        {"an MCQ test", TestEnum::MCQ},
        // Its end is stored as the clock runs out.
        {"an SAQ test", TestEnum::SAQ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        dialogs->messageDialogs.clear();
        StartAndAnswer(c.type);
        ASSERT_FALSE(HasFatalFailure());
        Module_Test::mTestTimeRemaining = 1;
        const int before = endsStored();
        dialogs->dialogAnswers = {DialogButton::Action};
        dialogs->onMessageDialog = [&](const MessageDialogSpec&) {
            TestPage()->TestTimer_Action();
            ASSERT_TRUE(WaitFor([&] { return endsStored() == before + 1; }));
        };
        Window().GoToPage(PageEnum::Dashboard, true);
        dialogs->onMessageDialog = nullptr;
        ExpectAskedToEnd(1);
        EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::Dashboard);
        EXPECT_EQ(endsStored(), before + 1);
    }
}

TEST_F(PracticeEndToEndTest, EveryWayOutOfTheSetUpUncoversThePageAndOnlyAStartRecords)
{
    Window().GoToPage(PageEnum::SAQs, true);
    const auto shadowShown = [this] { return Window().mShadowContainerControl && Window().mShadowContainerControl->isVisible(); };
    QPointer<TestSetupWindow> first;
    bool coveredWhileOpen = false;
    dialogs->modalResponders.push_back([&](QDialog& dialog) {
        first = qobject_cast<TestSetupWindow*>(&dialog);
        coveredWhileOpen = shadowShown();
        // The booklet leaves the window and its shadow in place.
        first->bb_AnswerBooklet()->click();
        coveredWhileOpen = coveredWhileOpen && shadowShown();
        first->CancelTestPushButton()->click();
    });
    Module_Test::ShowTestSetupDialog(1);
    EXPECT_TRUE(coveredWhileOpen);
    EXPECT_FALSE(shadowShown());
    EXPECT_EQ(desktop->openedFiles.size(), 1);

    // Escape closes the window the same way; the next set-up replaces the window held.
    dialogs->modalResponders.push_back([&](QDialog& dialog) {
        EXPECT_NE(&dialog, first.data());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
    });
    Module_Test::ShowTestSetupDialog(2);
    EXPECT_FALSE(shadowShown());
    EXPECT_EQ(Module_Test::mTestSetupWindow->windowTitle(), "MCQ Test Setup");
    EXPECT_EQ(Module_Test::mTestType, TestEnum::MCQ);
    EXPECT_EQ(Module_Test::mTestID, 0);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::SAQs);
}

TEST_F(PracticeEndToEndTest, AFinishedTestAndThePapersShowInTheStatistics)
{
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    Module_Navigation::SelectedTopicCat1 = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), 1).value(0);
    const auto pageButton = [](const char* name) {
        return Module_Navigation::mSelectedPrimaryLayout->findChild<QPushButton*>(QString::fromLatin1(name));
    };

    // An MCQ test run to its end.
    Window().GoToPage(PageEnum::MCQs, true);
    StartWithTwoTopics();
    pageButton("MCQTestPushButton")->click();
    ASSERT_TRUE(TestPageLoaded());
    const qint64 test = Module_Test::mTestID;
    Page("document.querySelectorAll(\"input[type=radio][value='B']\").forEach(function (r) { r.click(); }); true");
    TestPage()->TestTestPushButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).isNull(); }));
    TestPage()->TestTestPushButton()->click();
    ASSERT_TRUE(WaitFor([] { return Module_Navigation::SelectedPage == PageEnum::MCQs; }));

    // Every kind of paper from the set-up windows, and the booklet.
    const auto generate = [&](PageEnum page, const char* button, const QString& row) {
        dialogs->modalResponders.push_back([row](QDialog& dialog) {
            auto* setup = qobject_cast<TestSetupWindow*>(&dialog);
            ASSERT_NE(setup, nullptr);
            setup->TestSetupSelectAllCheckBox()->click();
            if (row == "booklet") {
                setup->bb_AnswerBooklet()->click();
                setup->CancelTestPushButton()->click();
            } else {
                setup->bb_GeneratePaper_MenuSelected(row);
            }
        });
        SCOPED_TRACE(row.toStdString());
        Window().GoToPage(page, true);
        const qsizetype opened = desktop->openedFiles.size();
        pageButton(button)->click();
        EXPECT_TRUE(dialogs->modalResponders.empty());
        ASSERT_EQ(desktop->openedFiles.size(), opened + 1);
        EXPECT_TRUE(QFileInfo(desktop->openedFiles.last()).isFile());
    };
    generate(PageEnum::MCQs, "MCQTestPushButton", "Use all filters");
    generate(PageEnum::MCQs, "MCQTestPushButton", "Random paper (All)");
    generate(PageEnum::SAQs, "SAQTestPushButton", "Use all filters");
    generate(PageEnum::SAQs, "SAQTestPushButton", "Random paper (All)");
    generate(PageEnum::SAQs, "SAQTestPushButton", "Random paper (New Syllabus)");
    generate(PageEnum::SAQs, "SAQTestPushButton", "booklet");
    EXPECT_TRUE(desktop->openedFiles.last().endsWith("Mock Papers/SAQ Papers/Answer Booklet.pdf"));
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ud.UserDataMyTests WHERE TestDateTime LIKE '📄%'").toInt(), 5);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(" | ").toStdString();

    // On a desktop with no PDF viewer the user learns where the file was saved and can have it
    // shown in its folder.
    desktop->openSucceeds = false;
    const size_t shownDialogs = dialogs->messageDialogs.size();
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    generate(PageEnum::SAQs, "SAQTestPushButton", "booklet");
    ASSERT_EQ(dialogs->messageDialogs.size(), shownDialogs + 1);
    EXPECT_EQ(dialogs->messageDialogs.back().message, "Answer Booklet.pdf was saved, but no program opened it");
    EXPECT_TRUE(dialogs->messageDialogs.back().explanation.contains(
        QDir::toNativeSeparators(QFileInfo(desktop->openedFiles.last()).absolutePath())));
    EXPECT_EQ(desktop->revealed, QStringList{desktop->openedFiles.last()});
    desktop->openSucceeds = true;

    // The statistics of the MCQs: the test, then the two unscored papers, the newest reviewed.
    Window().GoToPage(PageEnum::MCQs, true);
    pageButton("MCQTestStatsPushButton")->click();
    ASSERT_TRUE(WaitFor([] { return qobject_cast<cc_TestStatistics*>(Module_Navigation::mSelectedAuxiliaryLayout.data()); }));
    auto* statistics = qobject_cast<cc_TestStatistics*>(Module_Navigation::mSelectedAuxiliaryLayout.data());
    EditableListBox& list = *statistics->TestStatsListbox();
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.RowTag(0).toLongLong(), test);
    EXPECT_EQ(list.item(2, 3)->text(), "edit");
    EXPECT_EQ(statistics->TestStatisticsBarChartCanvas()->TestNo, std::vector<int>({1, 2, 3}));
    AutoFocusHTMLViewer& review = *statistics->TestStatsAutoFocusHTMLViewer();
    ASSERT_TRUE(WaitFor([&] { return review.DocumentCompletedLoading && review.CurrentPage("TempTestStats.html"); }));
    ASSERT_TRUE(WaitForScript(review, "document.body.classList.contains('test-ended')"));
    // The Font Size menu rescales the review in place.
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargeItem"))->trigger();
    EXPECT_EQ(RunScript(review, "document.body.style.fontSize").toString(), "1.2em");
    EXPECT_TRUE(review.CurrentPage("TempTestStats.html"));
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeDefaultItem"))->trigger();
    // The Edit menu acts on the review once it has the focus: Select All takes the whole
    // review, Copy puts its text on the clipboard.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(GiveFocus(review));
    TheMainMenuBar()->Entry(QStringLiteral("EditSelectAll"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return review.hasSelection(); }));
    // From the first question to the last.
    EXPECT_TRUE(RunScript(review, "var rows = document.querySelectorAll('#data-area .div-tablerow'); rows.length > 1 && "
                                  "document.getSelection().containsNode(rows[0], true) && "
                                  "document.getSelection().containsNode(rows[rows.length - 1], true)").toBool());
    TheMainMenuBar()->Entry(QStringLiteral("EditCopy"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    // The clipboard's plain text has plain spaces for the page's non-breaking ones.
    const QString selected = RunScript(review, "document.getSelection().toString()").toString().replace(QChar(0xA0), QLatin1Char(' '));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
    RunScript(review, "document.getSelection().removeAllRanges(); true");

    // The paper's score typed in, then the test reviewed, exported and deleted.
    list.item(2, 3)->setText("60%");
    EXPECT_DOUBLE_EQ(Stored("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {list.RowTag(2)}).toDouble(), 0.6);
    EXPECT_DOUBLE_EQ(statistics->TestStatisticsBarChartCanvas()->TestScore.at(2), 0.6);
    list.selectRow(0);
    ASSERT_NE(statistics->TestRowSet(), nullptr);
    EXPECT_EQ(statistics->TestRowSet()->RecordCount(), Stored("SELECT QuestionCount FROM ud.UserDataMyTests WHERE Test_ID = ?", {test}).toInt());
    const QString exported = HomePath() + "/test.txt";
    dialogs->fileAnswers.push_back(exported);
    statistics->ExportTestButton_PostClick();
    EXPECT_TRUE(ReadFile(exported).contains("MARKING GRID"));
    dialogs->dialogAnswers = {DialogButton::Action};   // "Delete"
    statistics->DeleteTest(0);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ud.UserDataTestRecords WHERE Test_fID = ?", {test}).toInt(), 0);
}

} // namespace
