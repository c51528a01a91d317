// The printable papers of the test set-up window: one after the shape of the past papers, and
// one drawn with all the window's filters. Each is written as a PDF, opened, recorded like a
// test and ends the set-up.

#include "practice/setup/TestSetupWindow.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "controls/ProgramPopupMenu.h"
#include "platform/Clock.h"
#include "app/Module_FileManagement.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "practice/papers/Module_PDFCreation.h"
#include "practice/PaperDraws.h"
#include "practice/TestDraws.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"
#include "store/Module_Database.h"

#include <QCheckBox>

using Module_Test::PaperPoolEnum;
using Module_Test::QuestionPoolEnum;
using Module_Test::TestEnum;

using PaperDraws::Records;

namespace {

// Entry that stands between groups of lines in the filter summary.
const QString Spacer = QStringLiteral(" ");

} // namespace

// Last step of both generators. An empty file name skips opening and recording yet still closes
// the window; only a failed recording keeps it open.
void TestSetupWindow::FinishPaper(const QString& file, const QList<QVariantMap>& records, const QDateTime& when)
{
    // A paper that could not be saved (the user has been told) is not opened or recorded.
    if (!file.isEmpty()) {
        Module_FileManagement::OpenSavedFile(file);
        // Recording follows opening, so when the database fails the user already has the PDF, and
        // the early return skips the closing below.
        try {
            PaperDraws::RecordPaper(mKind, records, when);
        } catch (const DatabaseError& error) {
            // The window stays open for another try.
            Platform::TheDialogs().MessageBox(QStringLiteral("There was an error generating the paper. ") + error.Message());
            return;
        }
    }
    reject();
    Module_Test::TestReset();
}

// Draws records with the window's filters, lists those filters in a summary for the PDF writer and
// hands the result to FinishPaper.
void TestSetupWindow::GeneratePaperFiltered()
{
    // Read once, so that the PDF and the recorded paper carry the same time.
    const QDateTime when = Clock::Now();
    // Concepts have no printable paper: the set-up ends before anything is drawn.
    if (mKind != TestEnum::SAQ && mKind != TestEnum::MCQ) {
        reject();
        Module_Test::TestReset();
        return;
    }
    TestDraws::DrawChoice choice = CurrentChoice();
    choice.forPaper = true;

    // A flat list in which headings, values and spacers are separate entries, so the order of
    // appending is the order the writer receives.
    QStringList summary = {QStringLiteral("FILTER SETUP"), Spacer, QStringLiteral("Number of Questions:"),
                           mQuestionNo->currentText(), Spacer, QStringLiteral("Topics Included:")};
    // The Ubound is the last index, not a count, hence <=. Boxes are walked upwards here, unlike
    // in TickedTopicIds, which goes from the last box up.
    for (const TestSetupCheckboxContainerControl* block : mBlocks)
        for (int index = 0; index <= block->TopicCheckboxUbound(); ++index)
            if (block->TopicCheckBox(index)->isChecked())
                // As the box shows it: a doubled ampersand is one.
                summary << block->TopicCheckBox(index)->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    summary << Spacer << QStringLiteral("Question Pool:")
            << (mQuestionPool == QuestionPoolEnum::NewQuestions ? QStringLiteral("New Questions") : QStringLiteral("All Questions"))
            << Spacer;
    // The + binds tighter than <<, so the pass rate text and its bound form one entry. The bound
    // comes from the same choice that is drawn with.
    if (mKind == TestEnum::SAQ)
        summary << QStringLiteral("Paper Pool:")
                << (mPaperPool == PaperPoolEnum::AllPapers ? QStringLiteral("All Papers") : QStringLiteral("New Syllabus")) << Spacer
                << QStringLiteral("Difficulty:") << QStringLiteral("Pass rate <= ") + TestDraws::PassRateBoundText(choice.difficulty);

    // Without a record set nothing is written and the window stays open with its choices.
    std::unique_ptr<Sqlite::RecordSet> rows = TestDraws::DrawTest(choice);
    if (!rows)
        return;
    QList<QVariantMap> records;
    QString file;
    if (mKind == TestEnum::SAQ) {
        records = Records(*rows, {QStringLiteral("SAQ_ID"), QStringLiteral("Question")});
        file = Module_PDFCreation::CreateSAQPaper(records, when, summary);
    } else {
        // Not const, because FormatMCQs reorders these records in place. It throws on a missing
        // key, so a column it reads must also be named here.
        QList<QVariantMap> drawn =
            Records(*rows, {QStringLiteral("MCQ_ID"), QStringLiteral("Paper_fID"), QStringLiteral("Question"), QStringLiteral("A_Option"),
                            QStringLiteral("B_Option"), QStringLiteral("C_Option"), QStringLiteral("D_Option"), QStringLiteral("E_Option"),
                            QStringLiteral("ImageBase64"), QStringLiteral("Answer"), QStringLiteral("Topic_fID")});
        records = FormatMCQs(drawn);
        file = Module_PDFCreation::CreateMCQPaper(records, when, summary);
    }
    FinishPaper(file, records, when);
}

// Ignores the window's topics, pools and difficulty, hence the empty summary. The flag matters
// only for SAQs; for concepts the file name stays empty and FinishPaper just closes the window.
void TestSetupWindow::GeneratePaper(bool newSyllabus)
{
    const QDateTime when = Clock::Now();
    QList<QVariantMap> records;
    QString file;
    try {
        if (mKind == TestEnum::SAQ) {
            // Filled when no paper can be drawn; the user then sees it and the window stays open.
            QString problem;
            records = PaperDraws::RandomSAQPaper(newSyllabus, &problem);
            if (!problem.isEmpty()) {
                Platform::TheDialogs().MessageBox(problem);
                return;
            }
            file = Module_PDFCreation::CreateSAQPaper(records, when, {});
        } else if (mKind == TestEnum::MCQ) {
            QList<QVariantMap> drawn = PaperDraws::RandomMCQPaper();
            records = FormatMCQs(drawn);
            file = Module_PDFCreation::CreateMCQPaper(records, when, {});
        }
    } catch (const PaperDraws::ReportedFailure&) {
        // The user has seen the error once; the window stays open as it was.
        return;
    }
    FinishPaper(file, records, when);
}
