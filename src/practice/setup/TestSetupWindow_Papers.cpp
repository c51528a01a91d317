// The printable papers of the test set-up window: one after the shape of the past papers, and
// one drawn with all the window's filters. Each is written as a PDF, opened, recorded like a
// test and ends the set-up.

#include "practice/setup/TestSetupWindow.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "controls/ProgramPopupMenu.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "practice/papers/Module_PDFCreation.h"
#include "practice/setup/TestDraws.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"
#include "store/Module_Database.h"

#include <QCheckBox>

using Module_Test::PaperPoolEnum;
using Module_Test::QuestionPoolEnum;
using Module_Test::TestEnum;

namespace {

const QString Spacer = QStringLiteral(" ");
const QString SAQColumns = QStringLiteral("SAQ_ID, Question");
const QString MCQColumns = QStringLiteral("MCQ_ID, Paper_fID, Question, A_Option, B_Option, C_Option, D_Option, E_Option, "
                                          "ImageBase64, Answer, Archived, Topic_fID");

QList<QVariantMap> Records(Sqlite::RecordSet& rows, const QStringList& columns)
{
    QList<QVariantMap> records;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
        QVariantMap record;
        for (const QString& column : columns)
            record.insert(column, rows.Field(column));
        records << record;
    }
    return records;
}

QStringList ColumnNames(const QString& columns)
{
    QStringList names = columns.split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

// Records the paper and its questions (SAQs on it count as done) in one transaction. A failure
// of the paper's own row is shown; false then, with nothing written.
bool RecordPaper(TestEnum kind, const QList<QVariantMap>& records, const QDateTime& when)
{
    Sqlite::Connection& database = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    const bool saq = kind == TestEnum::SAQ;
    try {
        Sqlite::Transaction transaction(database);
        database.Execute(QStringLiteral("INSERT INTO ud.UserDataMyTests (TestType, TestDateTime, QuestionCount, TimePerQuestion, Score) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {Module_Test::TestTypeText(kind), TestDraws::TestDateTimeText(QStringLiteral("📄"), when), records.size(),
                          saq ? 600 : 60, saq ? QVariant() : QVariant(-1.0)});
        Module_Test::mTestID = database.LastInsertRowID();
        Module_Test::mTestQuestionCount = records.size();
        for (const QVariantMap& record : records) {
            const qint64 key = record.value(saq ? QStringLiteral("SAQ_ID") : QStringLiteral("MCQ_ID")).toLongLong();
            if (saq)
                database.Execute(QStringLiteral("UPDATE ud.UserDataSAQ SET Completed = 1 WHERE SAQ_ID = ?"), {key});
            database.Execute(QStringLiteral("INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID) VALUES (?, ?)"),
                             {Module_Test::mTestID, key});
        }
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Module_Test::mTestID = 0;
        Module_Test::mTestQuestionCount = 0;
        Platform::TheDialogs().MessageBox(QStringLiteral("There was an error generating the paper. ") + error.Message());
        return false;
    }
    return true;
}

} // namespace

void TestSetupWindow::FinishPaper(const QString& file, const QList<QVariantMap>& records, const QDateTime& when)
{
    // A paper that was written is opened, then recorded; one that cannot be recorded keeps
    // the window open for another try.
    if (!file.isEmpty()) {
        Platform::TheDesktop().OpenFile(file);
        if (!RecordPaper(mKind, records, when))
            return;
    }
    reject();
    Module_Test::TestReset();
}

void TestSetupWindow::GeneratePaperFiltered()
{
    const QDateTime when = Clock::Now();
    if (mKind != TestEnum::SAQ && mKind != TestEnum::MCQ) {
        reject();
        Module_Test::TestReset();
        return;
    }
    TestDraws::DrawChoice choice = CurrentChoice();
    choice.forPaper = true;

    QStringList summary = {QStringLiteral("FILTER SETUP"), Spacer, QStringLiteral("Number of Questions:"),
                           mQuestionNo->currentText(), Spacer, QStringLiteral("Topics Included:")};
    for (const TestSetupCheckboxContainerControl* block : mBlocks)
        for (int index = 0; index <= block->TopicCheckboxUbound(); ++index)
            if (block->TopicCheckBox(index)->isChecked())
                summary << block->TopicCheckBox(index)->text();
    summary << Spacer << QStringLiteral("Question Pool:")
            << (mQuestionPool == QuestionPoolEnum::NewQuestions ? QStringLiteral("New Questions") : QStringLiteral("All Questions"))
            << Spacer;
    if (mKind == TestEnum::SAQ)
        summary << QStringLiteral("Paper Pool:")
                << (mPaperPool == PaperPoolEnum::AllPapers ? QStringLiteral("All Papers") : QStringLiteral("New Syllabus")) << Spacer
                << QStringLiteral("Difficulty:") << QStringLiteral("Pass rate <= ") + TestDraws::PassRateBoundText(choice.difficulty);

    std::unique_ptr<Sqlite::RecordSet> rows = TestDraws::DrawTest(choice);
    if (!rows)
        return;
    QList<QVariantMap> records;
    QString file;
    if (mKind == TestEnum::SAQ) {
        records = Records(*rows, ColumnNames(SAQColumns));
        file = Module_PDFCreation::CreateSAQPaper(records, when, summary);
    } else {
        QList<QVariantMap> drawn = Records(*rows, ColumnNames(QStringLiteral("MCQ_ID, Paper_fID, Question, A_Option, B_Option, "
                                                                             "C_Option, D_Option, E_Option, ImageBase64, Answer, "
                                                                             "Topic_fID")));
        records = FormatMCQs(drawn);
        file = Module_PDFCreation::CreateMCQPaper(records, when, summary);
    }
    FinishPaper(file, records, when);
}

void TestSetupWindow::GeneratePaper(bool newSyllabus)
{
    const QDateTime when = Clock::Now();
    QList<QVariantMap> records;
    QString file;
    if (mKind == TestEnum::SAQ) {
        // As many questions as a past paper of the current syllabus holds.
        const QString syllabus = Module_Global::App_().NewSyllabus;
        auto papers = Module_Database::SelectRecordset(
            QStringLiteral("SELECT Paper FROM ExamPapers WHERE Paper >= ? AND Paper <> '2013C' ORDER BY Paper"), {syllabus});
        if (!papers)
            return;
        if (papers->RecordCount() == 0) {
            Platform::TheDialogs().MessageBox(QStringLiteral("There is no past paper to model a random paper on."));
            return;
        }
        const QString templatePaper = papers->Rows().at(Clock::RandomBetween(0, papers->RecordCount() - 1)).at(0).toString();
        auto size = Module_Database::SelectRecordset(
            QStringLiteral("SELECT COUNT(DISTINCT SAQ_ID) FROM ShortAnswerQuestions WHERE PaperQuestionNo LIKE ? || '%'"),
            {templatePaper});
        if (!size)
            return;
        QString from = QStringLiteral("FROM ShortAnswerQuestions WHERE Archived IS NULL AND PaperQuestionNo NOT IN (?, ?)");
        QVariantList values = {QStringLiteral("2018A01"), QStringLiteral("2017A01")};
        if (newSyllabus) {
            from += QStringLiteral(" AND PaperQuestionNo >= ?");
            values << syllabus;
        }
        auto rows = TestDraws::DrawRows(QStringLiteral("SAQ_ID"), SAQColumns, from, values, size->Rows().at(0).at(0).toLongLong());
        if (!rows)
            return;
        records = Records(*rows, ColumnNames(SAQColumns));
        file = Module_PDFCreation::CreateSAQPaper(records, when, {});
    } else if (mKind == TestEnum::MCQ) {
        // As many answered questions as the paper blueprint counts.
        auto total = Module_Database::SelectRecordset(QStringLiteral("SELECT IFNULL(SUM(MCQCount), 0) FROM MCQCountPerPaper"));
        if (!total)
            return;
        auto rows = TestDraws::DrawRows(QStringLiteral("MCQ_ID"), MCQColumns,
                                        QStringLiteral("FROM MultipleChoiceQuestions INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID "
                                                       "WHERE Archived IS NULL AND IFNULL(Answer, '') <> ''"),
                                        {}, total->Rows().at(0).at(0).toLongLong());
        if (!rows)
            return;
        QList<QVariantMap> drawn = Records(*rows, ColumnNames(MCQColumns));
        records = FormatMCQs(drawn);
        file = Module_PDFCreation::CreateMCQPaper(records, when, {});
    }
    FinishPaper(file, records, when);
}
