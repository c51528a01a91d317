// The printable papers of the set-up window in their working form: each writes its PDF file,
// opens it, records the paper like a test and ends the set-up; the answer booklet is written
// and opened and leaves the window as it was.

#include "PracticeTestSupport.h"
#include "LoggedChanges.h"

#include "app/Module_FileManagement.h"
#include "controls/ProgramPopupMenu.h"
#include "platform/Clock.h"
#include "lookups/Module_Database_Lookups.h"
#include "practice/papers/Module_PDFCreation.h"
#include "practice/PaperDraws.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"
#include "practice/setup/TestSetupWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

using Module_Test::TestEnum;
using namespace PracticeTest;

class PapersTest : public Fixture {
protected:
    static bool IsPDF(const QString& file)
    {
        QFile pdf(file);
        return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
    }
};

TEST_F(PapersTest, AFilteredPaperIsWrittenOpenedAndRecorded)
{
    Clock::SetNow([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    const struct {
        TestEnum kind;
        QString file;
        QVariant timePerQuestion, score;
        QStringList questions;
    } cases[] = {
        // The withdrawn SAQ 2018A01 stays off the paper; the SAQs on it count as done.
        {TestEnum::SAQ, "SAQ Papers/SAQ Paper 20240305140709.pdf", 600, QVariant(), {"1", "2", "5"}},
        // The MCQ without an answer stays off; an MCQ paper waits for its score.
        {TestEnum::MCQ, "MCQ Papers/MCQ Paper 20240305140709.pdf", 60, -1, {"1", "2", "4", "6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        auto window = Window(c.kind);
        window->TestSetupQuestionPoolPopupMenu()->setCurrentIndex(1);
        window->TestSetupSelectAllCheckBox()->click();
        const LoggedChanges logged;
        window->bb_GeneratePaper_MenuSelected(QStringLiteral("use ALL filters"));

        const QString file = QDir(Module_FileManagement::DocAppResourcesSubfolder({"Mock Papers"})).filePath(c.file);
        EXPECT_TRUE(IsPDF(file));
        EXPECT_EQ(desktop->openedFiles.value(desktop->openedFiles.size() - 1), file);
        const qint64 paper = Value("SELECT MAX(Test_ID) FROM ud.UserDataMyTests").toLongLong();
        EXPECT_EQ(Value("SELECT TestDateTime FROM ud.UserDataMyTests WHERE Test_ID = ?", {paper}).toString(), "📄2024-03-05 14:07:09");
        EXPECT_EQ(Value("SELECT TimePerQuestion FROM ud.UserDataMyTests WHERE Test_ID = ?", {paper}), c.timePerQuestion);
        EXPECT_EQ(Value("SELECT Score FROM ud.UserDataMyTests WHERE Test_ID = ?", {paper}).toString(), c.score.toString());
        auto rows = Module_Database::MainDatabase->Select(QStringLiteral("SELECT QuestionID FROM ud.UserDataTestRecords WHERE Test_fID = ?"), {paper});
        QStringList questions = Column(*rows, QStringLiteral("QuestionID"));
        questions.sort();
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(Value("SELECT QuestionCount FROM ud.UserDataMyTests WHERE Test_ID = ?", {paper}).toInt(), c.questions.size());
        // An SAQ paper's questions count as done on the other computer too, in the paper's order.
        QStringList flags;
        auto ordered = Module_Database::MainDatabase->Select(
            QStringLiteral("SELECT QuestionID FROM ud.UserDataTestRecords WHERE Test_fID = ? ORDER BY TestRecord_ID"), {paper});
        if (c.kind == TestEnum::SAQ)
            for (const QString& id : Column(*ordered, QStringLiteral("QuestionID")))
                flags << QStringLiteral("update ud.UserDataSAQ.Completed = 1 where SAQ_ID = ") + id;
        EXPECT_EQ(logged.Lines(), flags);
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_EQ(Module_Test::mTestType, TestEnum::None);
        EXPECT_EQ(Module_Test::mTestID, 0);
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataSAQ WHERE SAQ_ID IN (1, 2, 5) AND Completed = 1").toInt(), 3);
}

TEST_F(PapersTest, RandomPapersTakeTheSizeOfThePastPapers)
{
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "INSERT INTO ExamPapers (Paper) VALUES ('2013C'), ('2014A');"
        "INSERT INTO MCQCountPerPaper (MCQCount, Topic_fID, Subtopic_fID) VALUES (2, '10', ''), (1, '', '200');"));
    auto saq = Window(TestEnum::SAQ);
    saq->bb_GeneratePaper_MenuSelected(QStringLiteral("Random paper (New Syllabus)"));
    // The one paper of the current syllabus other than 2013C holds one question.
    EXPECT_EQ(Value("SELECT QuestionCount FROM ud.UserDataMyTests WHERE TestType = 'SAQ'").toInt(), 1);

    auto mcq = Window(TestEnum::MCQ);
    mcq->bb_GeneratePaper_MenuSelected(QStringLiteral("Random paper (All)"));
    EXPECT_EQ(Value("SELECT QuestionCount FROM ud.UserDataMyTests WHERE TestType = 'MCQ'").toInt(), 3);
    EXPECT_EQ(desktop->openedFiles.size(), 2);

    // Without a past paper to follow, the user is told and the window stays.
    Module_Database::MainDatabase->Execute(QStringLiteral("DELETE FROM ExamPapers"));
    auto again = Window(TestEnum::SAQ);
    again->bb_GeneratePaper_MenuSelected(QStringLiteral("Random paper (All)"));
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_EQ(again->result(), -1);
}

// The template's one question sits in subtopic 200 beside the withdrawn 2018A01: whatever the
// draw, the withdrawn question never takes its place.
TEST_F(PapersTest, ARandomSAQPaperNeverHoldsAWithdrawnQuestion)
{
    Module_Database::MainDatabase->Execute(QStringLiteral("INSERT INTO ExamPapers (Paper) VALUES ('2019A')"));
    QSet<qint64> drawn;
    for (int seed = 1; seed <= 40; ++seed) {
        Clock::SetRandomSeed(seed);
        const QList<QVariantMap> paper = PaperDraws::RandomSAQPaper(false);
        ASSERT_EQ(paper.size(), 1) << seed;
        drawn.insert(paper.first().value(QStringLiteral("SAQ_ID")).toLongLong());
    }
    // Both other questions of the subtopic come up, so the draw really chose among them.
    EXPECT_EQ(drawn, (QSet<qint64>{6, 7}));
}

TEST_F(PapersTest, ThePaperThatCannotBeRecordedKeepsTheWindowOpen)
{
    Module_Database::MainDatabase->Execute(QStringLiteral("DROP TABLE ud.UserDataTestRecords"));
    for (TestEnum kind : {TestEnum::MCQ, TestEnum::SAQ}) {
        SCOPED_TRACE(Module_Test::TestTypeText(kind).toStdString());
        dialogs->messageBoxes.clear();
        const LoggedChanges logged;
        auto window = Window(kind);
        window->TestSetupSelectAllCheckBox()->click();
        window->bb_GeneratePaper_MenuSelected(QStringLiteral("Use all filters"));
        ASSERT_EQ(dialogs->messageBoxes.size(), 1);
        EXPECT_TRUE(dialogs->messageBoxes[0].startsWith("There was an error generating the paper. "));
        EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);
        EXPECT_EQ(window->result(), -1);
        EXPECT_EQ(Module_Test::mTestType, kind);
        // The SAQs' flags rolled back with the paper, and nothing was logged.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataSAQ WHERE Completed = 1").toInt(), 2);
        EXPECT_EQ(logged.Lines(), QStringList());
    }
}

TEST_F(PapersTest, ADrawThatFailsShowsOnePromptAndKeepsTheWindowOpen)
{
    Module_Database::MainDatabase->Execute(QStringLiteral("INSERT INTO ExamPapers (Paper) VALUES ('2014A');"));
    struct Case { TestEnum kind; const char* dropped; };
    for (const Case& c : {Case{TestEnum::SAQ, "tblJoinSubtopicSAQ"}, Case{TestEnum::MCQ, "MCQCountPerPaper"}}) {
        SCOPED_TRACE(c.dropped);
        auto window = Window(c.kind);
        Module_Database::MainDatabase->Execute(QStringLiteral("ALTER TABLE %1 RENAME TO Hidden").arg(QLatin1String(c.dropped)));
        dialogs->messageDialogs.clear();
        dialogs->messageBoxes.clear();
        dialogs->dialogAnswers = {DialogButton::Action};   // the one prompt
        // Nothing escapes to the event guard, whose prompt would be a second one.
        EXPECT_NO_THROW(window->bb_GeneratePaper_MenuSelected(QStringLiteral("Random paper (All)")));
        EXPECT_EQ(dialogs->messageDialogs.size() + size_t(dialogs->messageBoxes.size()), 1u);
        EXPECT_EQ(window->result(), -1);
        EXPECT_TRUE(desktop->openedFiles.isEmpty());
        EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);
        Module_Database::MainDatabase->Execute(QStringLiteral("ALTER TABLE Hidden RENAME TO %1").arg(QLatin1String(c.dropped)));
    }
}

TEST_F(PapersTest, AMockPapersFolderTakenByAFileIsToldPlainlyOnceAndNothingIsMade)
{
    const QString folder = DocumentsRoot() + QStringLiteral("/Tarnwick Resources/Mock Papers");
    QDir(folder).removeRecursively();
    WriteFile(folder, "a file where the folder belongs");
    const struct {
        const char* way;
        TestEnum kind;
        std::function<void(TestSetupWindow&)> make;
    } ways[] = {
        {"a filtered SAQ paper", TestEnum::SAQ,
         [](TestSetupWindow& window) {
             window.TestSetupSelectAllCheckBox()->click();
             window.bb_GeneratePaper_MenuSelected(QStringLiteral("Use all filters"));
         }},
        {"a random MCQ paper", TestEnum::MCQ,
         [](TestSetupWindow& window) { window.bb_GeneratePaper_MenuSelected(QStringLiteral("Random paper (All)")); }},
        {"the answer booklet", TestEnum::SAQ, [](TestSetupWindow& window) { window.bb_AnswerBooklet()->click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Each click comes once the program waits for the user again: each is told.
        QCoreApplication::processEvents();
        dialogs->messageBoxes.clear();
        dialogs->messageDialogs.clear();
        auto window = Window(way.kind);
        // Nothing escapes to the event guard and its bug report.
        EXPECT_NO_THROW(way.make(*window));
        EXPECT_TRUE(dialogs->messageDialogs.empty());
        EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Unable to create the folder ") + QDir::toNativeSeparators(folder)
                                                     + QStringLiteral(". A file of that name is in its place; move or rename that "
                                                                      "file, then try again.")});
        EXPECT_TRUE(desktop->openedFiles.isEmpty());
        EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);
        EXPECT_EQ(ReadFile(folder), "a file where the folder belongs");
    }
}

TEST_F(PapersTest, TheAnswerBookletIsWrittenAndOpened)
{
    auto window = Window(TestEnum::SAQ);
    window->bb_AnswerBooklet()->click();
    const QString file = QDir(Module_FileManagement::DocAppResourcesSubfolder({"Mock Papers", "SAQ Papers"})).filePath("Answer Booklet.pdf");
    EXPECT_TRUE(IsPDF(file));
    EXPECT_EQ(desktop->openedFiles, QStringList({file}));
    EXPECT_EQ(window->result(), -1);
}

TEST_F(PapersTest, ARandomSAQPaperFollowsItsTemplateWithoutRepeatsOrRelatedQuestions)
{
    // Template 2014A: SAQ 2 (subtopic 100) and SAQ 9 (subtopic 120 of topic 12, archived after
    // it was set, so its place is filled from the whole bank).
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "INSERT INTO ExamPapers (Paper) VALUES ('2013C'), ('2014A');"
        "INSERT INTO Subtopics VALUES (120, 'Margins', 1, 12);"
        "INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question, PassRate, Archived) VALUES"
        " (9, '2014A09', 'Old question.', 0.5, 1);"
        "INSERT INTO tblJoinSubtopicSAQ VALUES (10, 9, 120);"));
    Module_Database::SetRelatedSAQDict(std::make_shared<Module_Database::RelatedSAQDictionary>(
        Module_Database::RelatedSAQDictionary{{1, {2}}, {2, {1}}}));
    const auto draw = [](quint32 seed, bool newSyllabus) {
        Clock::SetRandomSeed(seed);
        QStringList ids;
        for (const QVariantMap& record : PaperDraws::RandomSAQPaper(newSyllabus))
            ids << record.value("SAQ_ID").toString();
        return ids;
    };
    for (quint32 seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        const QStringList paper = draw(seed, false);
        EXPECT_EQ(paper, draw(seed, false));
        ASSERT_EQ(paper.size(), 2);
        EXPECT_NE(paper[0], paper[1]);
        // Two questions sharing a model answer never stand on one paper, archived ones never.
        EXPECT_FALSE(paper.contains("1") && paper.contains("2"));
        EXPECT_FALSE(paper.contains("4") || paper.contains("9"));
        // The first place takes a question of subtopic 100; the new syllabus keeps it to 2013A on.
        EXPECT_TRUE(paper[0] == "1" || paper[0] == "2");
        EXPECT_EQ(draw(seed, true).value(0), "2");
    }

    // A bank that cannot fill the template leaves the paper short rather than looping.
    Module_Database::MainDatabase->Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET Archived = 1 WHERE SAQ_ID > 2"));
    EXPECT_EQ(draw(3, false).size(), 1);
    Module_Database::SetRelatedSAQDict(nullptr);
}

TEST_F(PapersTest, RelatedQuestionsAreWeededOutEvenWhenTheTemplatePlacesFillThePaper)
{
    // Template 2014A: SAQ 2 (subtopic 100) and SAQ 9 (subtopic 101). Every question the first
    // place can take shares a model answer with every one the second can take, and the two
    // places fill the paper without any fill-up.
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "INSERT INTO ExamPapers (Paper) VALUES ('2014A');"
        "INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question, PassRate, Archived) VALUES"
        " (9, '2014A09', 'Compare the lungs.', 0.5, NULL);"
        "INSERT INTO tblJoinSubtopicSAQ VALUES (10, 9, 101);"));
    Module_Database::SetRelatedSAQDict(std::make_shared<Module_Database::RelatedSAQDictionary>(
        Module_Database::RelatedSAQDictionary{{1, {3, 9}}, {2, {3, 9}}, {3, {1, 2}}, {9, {1, 2}}}));
    for (quint32 seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        Clock::SetRandomSeed(seed);
        QList<qint64> paper;
        for (const QVariantMap& record : PaperDraws::RandomSAQPaper(false))
            paper << record.value("SAQ_ID").toLongLong();
        ASSERT_EQ(paper.size(), 2);
        // The first place keeps its question; the second's gave way to one from the whole bank.
        EXPECT_TRUE(paper[0] == 1 || paper[0] == 2) << paper[0];
        EXPECT_FALSE(paper[1] == 3 || paper[1] == 9) << paper[1];
        EXPECT_NE(paper[0], paper[1]);
    }
    Module_Database::SetRelatedSAQDict(nullptr);
}

TEST_F(PapersTest, ARandomMCQPaperFollowsTheCountTable)
{
    const struct {
        const char* text;
        std::optional<QList<qint64>> ids;
    } lists[] = {{"12", QList<qint64>{12}}, {"3, 4,5", QList<qint64>{3, 4, 5}}, {" 7 ", QList<qint64>{7}},
                 {"", std::nullopt},    {"3;4", std::nullopt},            {"1) OR 1=1 --", std::nullopt},
                 {"2,", std::nullopt},  {"1.5", std::nullopt}};
    for (const auto& c : lists)
        EXPECT_EQ(PaperDraws::ParseIdList(QString::fromUtf8(c.text)), c.ids) << c.text;

    // Two from topic 10 (MCQs 1, 2), one from subtopic 200 (5, 6), a row with a bad list
    // skipped; the total of 4 is topped up from the rest of the bank without repeats.
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "INSERT INTO MCQCountPerPaper (MCQCount, Topic_fID, Subtopic_fID) VALUES (2, '10', ''), (1, '', '200'),"
        " (1, '10) OR (1=1', '');"));
    const auto draw = [](quint32 seed) {
        Clock::SetRandomSeed(seed);
        QStringList ids;
        for (const QVariantMap& record : PaperDraws::RandomMCQPaper())
            ids << record.value("MCQ_ID").toString();
        return ids;
    };
    for (quint32 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const QStringList paper = draw(seed);
        EXPECT_EQ(paper, draw(seed));
        // Four answered, unarchived MCQs (of 1, 2, 4, 5, 6), none twice.
        ASSERT_EQ(paper.size(), 4);
        EXPECT_EQ(QSet<QString>(paper.begin(), paper.end()).size(), 4);
        EXPECT_TRUE(QSet<QString>({"1", "2", "4", "5", "6"}).contains(QSet<QString>(paper.begin(), paper.end())));
        EXPECT_EQ(QSet<QString>(paper.begin(), paper.begin() + 2), QSet<QString>({"1", "2"}));
        EXPECT_TRUE(paper[2] == "5" || paper[2] == "6");
    }
}

} // namespace
