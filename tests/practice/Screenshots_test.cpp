// The test set-up window for each kind of test and the running test pages on the shipped bank,
// with the question before a running test is left and an MCQ test ended and in the statistics:
// no control reaches past the window's right edge and nothing in a test page past the page's.
// With TARNWICK_SCREENSHOTS set to a folder each is also kept there as a picture for review
// (tools/screenshots/practice.sh).

#include "mainwindow/MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/ProgramPopupMenu.h"
#include "app/Module_FileManagement.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "controls/EditableListBox.h"
#include "platform/Sqlite.h"
#include "practice/papers/Module_PDFCreation.h"
#include "practice/run/cc_Test.h"
#include "practice/run/cc_TestStatistics.h"
#include "practice/PaperDraws.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"
#include "practice/setup/TestSetupWindow.h"
#include "support/PageTestSupport.h"
#include "menus/MainMenuBar.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QImage>
#include <QPushButton>

namespace {

using Module_Test::TestEnum;

// Each test drives the real program window from the shared fixture and hands every state it
// reaches to CheckAndSave, so the layout is measured even when no pictures are kept. The first
// test goes through the controls as a user would: set up, run, answer, try to leave, end. The
// second writes finished tests straight into the user data, so the statistics page has known rows
// to lay out.
class PracticeScreenshotsTest : public MainWindowTest::Fixture {
protected:
    // Checks what is shown, then keeps its picture when asked to.
    void CheckAndSave(QWidget& widget, const QString& name, AutoFocusHTMLViewer* viewer = nullptr)
    {
        // The same checks run for many states, so a failure has to name the picture it belongs to.
        SCOPED_TRACE(name.toStdString());
        QCoreApplication::processEvents();
        EXPECT_EQ(WidgetsPastTheRightEdge(widget), QStringList());
        // The widget check cannot look inside a web page, so the page's own elements are measured
        // separately. An empty text means that none reaches past the edge.
        if (viewer) {
            EXPECT_EQ(ElementsPastTheRightEdge(viewer->page()), QString());
        }
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // A web page paints in its own time. Grabbed too early, the picture could show an empty or
        // outdated pane.
        if (viewer) {
            EXPECT_TRUE(WaitUntilPainted(viewer->page()));
        }
        const QString path = folder + QLatin1Char('/') + name;
        // ASSERT_TRUE leaves only this method, so the calling test still goes on to its next
        // state.
        ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
        // Reading the file back shows that it holds a picture that can be decoded, not just that a
        // file was written.
        EXPECT_FALSE(QImage(path).isNull());
    }
};

TEST_F(PracticeScreenshotsTest, SetUpWindowsAndTestPages)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    // A fixed seed before the first draw keeps the questions the same from run to run, so pictures
    // can be compared.
    Clock::SetRandomSeed(5);
    const std::pair<TestEnum, const char*> kinds[] = {
        {TestEnum::SAQ, "testsetup-saq.png"}, {TestEnum::MCQ, "testsetup-mcq.png"}, {TestEnum::Concept, "testsetup-concept.png"}};
    for (const auto& [kind, name] : kinds) {
        // The window's constructor takes only a parent. The kind reaches it through this static,
        // which therefore has to be set first.
        Module_Test::mTestType = kind;
        TestSetupWindow setup(&window);
        setup.InitializeTestSetup();
        // One single topic and one whole category are ticked, so the picture shows both ways of
        // choosing.
        setup.mTestSetupCheckboxContainerControls().at(0)->TopicCheckBox(0)->click();
        setup.mTestSetupCheckboxContainerControls().at(1)->CategoryCheckBox()->click();
        setup.show();
        CheckAndSave(setup, QLatin1String(name));
        setup.close();
    }

    const std::pair<int, const char*> tests[] = {{2, "testpage-mcq.png"}, {1, "testpage-saq.png"}, {3, "testpage-concept.png"}};
    for (const auto& [kind, name] : tests) {
        // The responder has to be queued before the dialog is opened, because a modal dialog does
        // not return until something closes it. The cast relies on the set-up window being the
        // next modal dialog.
        dialogs->modalResponders.push_back([](QDialog& dialog) {
            auto& setup = static_cast<TestSetupWindow&>(dialog);
            setup.TestSetupQuestionPoolPopupMenu()->setCurrentIndex(1);
            setup.TestSetupSelectAllCheckBox()->click();
            setup.StartTestPushButton()->click();
        });
        Module_Test::ShowTestSetupDialog(kind);
        // The test page loads asynchronously. Until it is the selected page the cast gives null,
        // so that is tested before the viewer is asked whether its document is complete.
        ASSERT_TRUE(WaitFor([] {
            auto* page = qobject_cast<cc_Test*>(Module_Navigation::mSelectedPrimaryLayout.data());
            return page && page->TestHTMLViewer()->DocumentCompletedLoading;
        }));
        auto* page = qobject_cast<cc_Test*>(Module_Navigation::mSelectedPrimaryLayout.data());
        // The first MCQ answered wrong, so its test ends with a score of nothing.
        if (kind == 2)
            RunScript(*page->TestHTMLViewer(),
                      QStringLiteral("var box = document.querySelector(\"input[data-id^='MCQ-']\");"
                                     "var id = box.getAttribute('data-id').substring(4), right = box.getAttribute('data-answer');"
                                     "Array.prototype.find.call(document.querySelectorAll(\"input[name='selectedanswer\" + id + \"']\"),"
                                     " function (r) { return r.value !== right; }).click(); true"));
        // The answer is in once the store has it.
        if (kind == 2) {
            // The click travels from the page to the store asynchronously. Exactly one question
            // was answered, so the wait is for exactly one record of this test with an answer; the
            // records of the other questions must still hold NULL.
            ASSERT_TRUE(WaitFor([] {
                return Module_Database::MainDatabase
                           ->Select(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTestRecords WHERE Test_fID = ? AND SelectedAnswer IS NOT NULL"),
                                    {Module_Test::mTestID})
                           ->Field(0)
                           .toInt() == 1;
            }));
        }
        // The concept page is shown after its button is pressed, the other two after one timer
        // action. Calling that action directly saves waiting for real time to pass.
        if (kind == 3)
            page->TestTestPushButton()->click();
        else
            page->TestTimer_Action();
        CheckAndSave(window, QLatin1String(name), page->TestHTMLViewer());
        if (kind == 2) {
            // Leaving the running test asks first; the question over the page, answered Continue.
            QImage question;
            // The question is only rendered to an image here, not shown as a window of its own.
            dialogs->onMessageDialog = [&](const MessageDialogSpec& spec) { question = RenderedMessageDialog(spec); };
            dialogs->dialogAnswers = {DialogButton::Cancel};
            TheMainMenuBar()->Entry(QStringLiteral("AccountSettingsItem"))->trigger();
            // The handler holds a reference to the local image, so it must be gone before this
            // block ends, or a later message would write to a variable that no longer exists.
            dialogs->onMessageDialog = nullptr;
            // The pointer was taken before the menu entry was triggered, so a rebuilt test page
            // would fail here as well as a different one.
            EXPECT_EQ(Module_Navigation::mSelectedPrimaryLayout.data(), page);
            // A null image means that the handler never ran or drew nothing, so leaving did not
            // ask.
            ASSERT_FALSE(question.isNull());
            const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
            if (!folder.isEmpty() && WaitUntilPainted(page->TestHTMLViewer()->page())) {
                // A grab of the window alone would lack the question, so the two images are put
                // together.
                EXPECT_TRUE(WithDialogOver(window, question).save(folder + QStringLiteral("/testpage-mcq-leaving.png")));
            }
            // Ended: the answers and the score of a test with nothing right, then the statistics.
            page->TestTestPushButton()->click();
            // The only answer given was wrong, so the share of right answers is zero. The label
            // changes some time after the click, hence the wait.
            ASSERT_TRUE(WaitFor([&] { return page->TestScoreLabel()->text().endsWith(QStringLiteral("Score: 0.0%")); }));
            CheckAndSave(window, QStringLiteral("testpage-mcq-ended.png"), page->TestHTMLViewer());
            window.OpenTestStatistics(QStringLiteral("MCQ"));
            auto* statistics = qobject_cast<cc_TestStatistics*>(Module_Navigation::mSelectedAuxiliaryLayout.data());
            ASSERT_NE(statistics, nullptr);
            // The test just ended is expected in the last row, and its score column must agree
            // with the label on the test page.
            EXPECT_EQ(statistics->TestStatsListbox()->item(statistics->TestStatsListbox()->rowCount() - 1, 3)->text(), "0.0%");
            AutoFocusHTMLViewer& review = *statistics->TestStatsAutoFocusHTMLViewer();
            ASSERT_TRUE(WaitFor([&] { return review.DocumentCompletedLoading; }));
            CheckAndSave(window, QStringLiteral("statistics-after-test.png"), &review);
        }
        // A test still running is ended when asked.
        dialogs->dialogAnswers = {DialogButton::Action};
        // The MCQ test has already ended by now, while the other two are still running and may
        // ask.
        window.GoToPage(Module_Navigation::PageEnum::Dashboard, true);
        // An answer that was not used must not be left over for a dialog of the next kind.
        dialogs->dialogAnswers.clear();
        // Deferred deletions run now, so the next kind starts without this one's widgets. The page
        // pointer must not be used after this.
        MainWindowTest::DeleteLaterNow();
    }
}

// The papers as PDF files (tools/screenshots/papers.sh draws their first pages) and the
// statistics page with a few tests of each kind.
TEST_F(PracticeScreenshotsTest, PapersAndTheStatisticsPage)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    Clock::SetRandomSeed(7);
    // A fixed moment keeps the dates on the papers and in the statistics the same in each run.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString kept = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    // Without a screenshot folder the papers go to a temporary one, so the code that makes them
    // runs either way.
    const QString folder = kept.isEmpty() ? TempRoot() + QStringLiteral("/papers") : kept;
    QDir().mkpath(folder);
    // This draw comes before the SAQ draw on the same seed. Another draw put in between or ahead
    // would change the papers that follow.
    QList<QVariantMap> mcqs = PaperDraws::RandomMCQPaper();
    Module_PDFCreation::MCQPaperDocument(TestSetupWindow::FormatMCQs(mcqs), when, {})->Save(folder + "/papers-mcq.pdf");
    Module_PDFCreation::SAQPaperDocument(PaperDraws::RandomSAQPaper(false), when,
                                         {"FILTER SETUP", " ", "Number of Questions:", "10", " ", "Topics Included:", "Cardiac (12)"})
        ->Save(folder + "/papers-saq.pdf");
    Module_PDFCreation::AnswerBookletDocument()->Save(folder + "/papers-booklet.pdf");

    // Eleven MCQ tests and papers over a fortnight, the last a paper not yet scored.
    Sqlite::Connection& database = *Module_Database::MainDatabase;
    // Scores are fractions of one, and -1 stands for not yet scored. It falls on index 10, the
    // same index that gets the paper mark below.
    const double scores[] = {0.4, 0.55, 0.62, 0.71, 0.8, 0.45, 0.9, 0.66, 0.75, 0.82, -1};
    for (int index = 0; index < 11; ++index) {
        database.Execute("INSERT INTO ud.UserDataMyTests (TestType, TestDateTime, QuestionCount, Score, TimePerQuestion) "
                         "VALUES ('MCQ', ?, 30, ?, ?)",
                         {(index == 10 ? QStringLiteral("📄") : QStringLiteral("🖥")) +
                              when.addDays(index).toString("yyyy-MM-dd HH:mm:ss"),
                          scores[index], 35 + index});
        // The ID has to be read before the records are inserted, since those inserts change the
        // last row ID too.
        const qint64 test = database.LastInsertRowID();
        // Five records are enough for the review to show. The stored score and the count of 30 are
        // set independently of them.
        database.Execute("INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID, SelectedAnswer) "
                         "SELECT ?, MCQ_ID, 'B' FROM MultipleChoiceQuestions ORDER BY MCQ_ID LIMIT 5",
                         {test});
    }
    // Three SAQ tests of ten questions and two concept tests of six concepts, all marked known.
    const std::tuple<const char*, int, const char*> others[] = {
        {"SAQ", 3, "SELECT ?, SAQ_ID, '' FROM ShortAnswerQuestions WHERE PassRate > 0 ORDER BY SAQ_ID LIMIT 10"},
        {"Concept", 2, "SELECT ?, Concept_ID, 't' FROM Concepts ORDER BY Concept_ID LIMIT 6"}};
    for (const auto& [kind, count, questions] : others) {
        for (int index = 0; index < count; ++index) {
            database.Execute("INSERT INTO ud.UserDataMyTests (TestType, TestDateTime, QuestionCount, Score, TimePerQuestion) "
                             "VALUES (?, ?, 10, NULL, 600)",
                             {QString::fromLatin1(kind), QStringLiteral("🖥") + when.addDays(index).toString("yyyy-MM-dd HH:mm:ss")});
            // The argument is evaluated before the statement runs, so it is still the ID of the
            // test inserted just above. It fills the leading placeholder of the select text.
            database.Execute(QStringLiteral("INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID, SelectedAnswer) ") +
                                 QLatin1String(questions),
                             {database.LastInsertRowID()});
        }
    }

    // In every font size and at the smallest, the usual and a wide window, each question keeps
    // most of the pane, an MCQ's options take the question's whole width and nothing reaches
    // past the pane's right edge.
    const int chrome = window.height() - window.LayoutPanel()->height();
    // The script keeps the narrowest share of the pane that a question takes: with a pane of 1000
    // and texts of 600 and 480 it gives 0.48. Cells of zero width are skipped, as they are not
    // shown. Options stay at 1 on pages that have none, so the same limits serve all three kinds.
    // Sideways is how far the content is wider than the pane.
    const QString layout = QStringLiteral(
        "(function () { var pane = document.documentElement.clientWidth, question = 1, options = 1, count = 0;"
        " document.querySelectorAll('.div-tablecell.SAQ, .div-tablecell.mcquestion, .div-tablecell.conceptquestion')"
        ".forEach(function (cell) { var text = cell.querySelector('.rowtext') || cell;"
        " var width = text.getBoundingClientRect().width; if (width > 0) { count += 1; question = Math.min(question, width / pane); } });"
        " document.querySelectorAll('.mcqoptions').forEach(function (cell) {"
        " options = Math.min(options, cell.getBoundingClientRect().width / pane); });"
        " return JSON.stringify({ question: question, options: options, count: count,"
        " sideways: document.documentElement.scrollWidth - pane }); })()");
    // The number is the zero-based row to select. Eleven MCQ tests, three SAQ tests and two
    // concept tests were added, so each row exists.
    const std::pair<const char*, int> kinds[] = {{"MCQ", 8}, {"SAQ", 1}, {"Concept", 1}};
    // Adding the height outside the layout panel leaves the panel itself 700 high in the middle
    // size.
    const QSize windowSizes[] = {window.minimumSize(), {1180, 700 + chrome}, {1600, 1000}};
    // The sizes of the Font Size menu.
    const char* const fontSizes[] = {"Small", "Default", "Large", "Larger"};
    for (const auto& [kind, row] : kinds) {
        window.OpenTestStatistics(QString::fromLatin1(kind));
        auto* statistics = qobject_cast<cc_TestStatistics*>(Module_Navigation::mSelectedAuxiliaryLayout.data());
        ASSERT_NE(statistics, nullptr);
        statistics->TestStatsListbox()->selectRow(row);
        AutoFocusHTMLViewer& review = *statistics->TestStatsAutoFocusHTMLViewer();
        ASSERT_TRUE(WaitFor([&] { return review.DocumentCompletedLoading; }));
        // A loaded document is not yet the finished review; the class on the body marks that the
        // page has taken on its ended state, which is the layout to measure.
        ASSERT_TRUE(WaitForScript(review, "document.body.classList.contains('test-ended')"));
        for (const QSize& size : windowSizes) {
            window.resize(size);
            QCoreApplication::processEvents();
            for (const char* fontSize : fontSizes) {
                SCOPED_TRACE(std::string(kind) + " " + fontSize + " " + std::to_string(size.width()) + "x" +
                             std::to_string(size.height()));
                QAction* item = TheMainMenuBar()->Entry(QStringLiteral("FontSize%1Item").arg(QLatin1String(fontSize)));
                ASSERT_NE(item, nullptr);
                item->trigger();
                const std::string_view name(fontSize);
                const QString factor = QString::fromLatin1(name == "Small" ? "0.8" : name == "Large" ? "1.2" : name == "Larger" ? "1.4" : "1");
                // Both the font size and the new width reach the page asynchronously. Measured
                // earlier, the page could still have the previous layout. For "Large" the wait is
                // for 1.2em and an inner width equal to the viewer's.
                ASSERT_TRUE(WaitForScript(review, QStringLiteral("document.body.style.fontSize === '%1em' && "
                                                                 "window.innerWidth === %2")
                                                      .arg(factor)
                                                      .arg(review.width())));
                const QJsonObject measured = QJsonDocument::fromJson(RunScript(review, layout).toString().toUtf8()).object();
                // With no visible question the shares would stay at 1 and pass the limits below. A
                // script that returned nothing also gives 0 here.
                EXPECT_GT(measured.value("count").toInt(), 0);
                EXPECT_GT(measured.value("question").toDouble(), 0.45);
                EXPECT_GT(measured.value("options").toDouble(), 0.7);
                EXPECT_LE(measured.value("sideways").toInt(), 0);
            }
        }

        // The review in three themes at the default and the "Larger" font size.
        window.resize(1180, 700 + chrome);
        for (const char* size : {"Default", "Larger"}) {
            TheMainMenuBar()->Entry(QStringLiteral("FontSize%1Item").arg(QLatin1String(size)))->trigger();
            for (const char* theme : {"Classic", "Calm", "Firewood"}) {
                SCOPED_TRACE(std::string(kind) + " " + size + " " + theme);
                Module_Themes::SetTheme(Module_Themes::ThemeByName(QString::fromLatin1(theme))->ThemeEnum);
                if (!qEnvironmentVariableIsEmpty("TARNWICK_SCREENSHOTS")) {
                    EXPECT_TRUE(WaitUntilPainted(review.page()));
                }
                CheckAndSave(window, QStringLiteral("statistics-%1-%2-%3.png").arg(QString::fromLatin1(kind).toLower(),
                                                                                 QString::fromLatin1(size).toLower(),
                                                                                 QString::fromLatin1(theme).toLower()));
            }
        }
        // The next kind and the message box at the end start from the default font size again.
        TheMainMenuBar()->Entry(QStringLiteral("FontSizeDefaultItem"))->trigger();
    }

    // A paper whose folder is taken by a file: the message that says so, over the window.
    const QString blocked = DocumentsRoot() + QStringLiteral("/Tarnwick Resources/Mock Papers");
    // The folder may already exist, and a file can only take its name once it is gone. With a file
    // there, no subfolder can be made beneath it.
    QDir(blocked).removeRecursively();
    WriteFile(blocked, "a file where the folder belongs");
    // Earlier messages are dropped so that the count below belongs to this one call.
    dialogs->messageBoxes.clear();
    // The refusal shows in two ways: an empty path for the caller and one message for the user.
    EXPECT_TRUE(Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Mock Papers"), QStringLiteral("MCQ Papers")}).isEmpty());
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    // The message was only recorded, so a real box is built from the record to be measured and
    // drawn.
    auto box = Platform::MakeMessageBox(dialogs->messageBoxes.front(), &window);
    // Laid out as it shows.
    box->show();
    QCoreApplication::processEvents();
    const QImage told = box->grab().toImage();
    box->close();
    // The limit is the smallest window, not the present size, so the message fits at any size the
    // user can choose.
    EXPECT_LE(told.width(), window.minimumSize().width());
    if (!kept.isEmpty())
        EXPECT_TRUE(WithDialogOver(window, told).save(kept + QStringLiteral("/papers-folder-refused.png")));
}

} // namespace
