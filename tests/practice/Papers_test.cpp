// The printable papers of the set-up window in their working form: each writes its PDF file,
// opens it, records the paper like a test and ends the set-up; the answer booklet is written
// and opened and leaves the window as it was.

#include "PracticeTestSupport.h"

#include "app/Module_FileManagement.h"
#include "controls/ProgramPopupMenu.h"
#include "platform/Clock.h"
#include "practice/papers/Module_PDFCreation.h"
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

TEST_F(PapersTest, ThePaperThatCannotBeRecordedKeepsTheWindowOpen)
{
    auto window = Window(TestEnum::MCQ);
    window->TestSetupSelectAllCheckBox()->click();
    Module_Database::MainDatabase->Execute(QStringLiteral("DROP TABLE ud.UserDataTestRecords"));
    window->bb_GeneratePaper_MenuSelected(QStringLiteral("Use all filters"));
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes[0].startsWith("There was an error generating the paper. "));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);
    EXPECT_EQ(window->result(), -1);
    EXPECT_EQ(Module_Test::mTestType, TestEnum::MCQ);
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

} // namespace
