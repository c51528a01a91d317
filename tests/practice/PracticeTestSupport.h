#pragma once
// A small question bank on the program's own schema, with the user data attached as "ud", in
// which every case of the test set-up's counts and draws has a question of its own.

#include "support/TarnwickTest.h"

#include "platform/Sqlite.h"
#include "practice/Module_Test.h"
#include "practice/setup/TestSetupWindow.h"
#include "store/Module_Database.h"

#include <QFile>
#include <QVariant>

namespace PracticeTest {

// Category 1: topic 10 "Heart & Lungs" (subtopics 100, 101), 11 "Kidney" (110), 12 "Notes
// Only" (no subtopic, one concept group); category 2: topic 20 "Opioids" (200); category 3
// has no topic.
//   SAQs: 1 2010A01 0.55 (first linked to 100, later to 110), 2 2014A02 0.35 done,
//   3 2015B03 unpublished (-1), 4 2016A04 0.25 archived, 5 2017B05 0.8 done,
//   6 2012B06 no pass rate, 7 2019A07 0.5 without user data, 8 2018A01 0.4 (topic 20).
//   MCQs: 1 done and 2 (100), 3 archived (101), 4 unset (110), 5 without user data and 6 (200),
//   7 without an answer (200).
//   Concepts: 1 Definition done and 2 Diagram (topic 10), 3 Law without a question, 4
//   Equation with a NULL question, 5 Diagram (topic 12).
inline void OpenPracticeStores()
{
    auto db = Sqlite::Connection::OpenMemory();
    QFile schema(TestSourceFolder() + QStringLiteral("/data/qbank/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("The question-bank schema cannot be read."));
    db->Execute(QString::fromUtf8(schema.readAll()));
    db->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
    db->Execute(QStringLiteral(
        "INSERT INTO Categories VALUES (1, 'Physiology', 'Physiology', 1), (2, 'Pharmacology', 'Pharmacology', 2),"
        " (3, 'Empty', 'Empty', 3);"
        "INSERT INTO Topics VALUES (10, 'Heart and Lungs', 'Heart & Lungs', 1, 1), (11, 'Kidney', 'Kidney', 2, 1),"
        " (12, 'Notes Only', 'Notes Only', 3, 1), (20, 'Opioids', 'Opioids', 1, 2);"
        "INSERT INTO Subtopics VALUES (100, 'Cycle', 1, 10), (101, 'Lungs', 2, 10), (110, 'Tubule', 1, 11),"
        " (200, 'Receptors', 1, 20);"
        "INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question, PassRate, Archived) VALUES"
        " (1, '2010A01', 'Describe the cardiac cycle.', 0.55, NULL), (2, '2014A02', 'Explain preload.', 0.35, NULL),"
        " (3, '2015B03', 'Outline compliance.', -1, NULL), (4, '2016A04', 'Old question.', 0.25, 1),"
        " (5, '2017B05', 'Describe the loop of Henle.', 0.8, NULL), (6, '2012B06', 'Classify opioids.', NULL, NULL),"
        " (7, '2019A07', 'Describe fentanyl.', 0.5, NULL), (8, '2018A01', 'Withdrawn question.', 0.4, NULL);"
        "INSERT INTO tblJoinSubtopicSAQ VALUES (1, 1, 100), (2, 2, 100), (3, 3, 101), (4, 4, 110), (5, 1, 110),"
        " (6, 5, 110), (7, 6, 200), (8, 7, 200), (9, 8, 200);"
        "INSERT INTO USModelAnswers (US_ID, SAQ_fID) VALUES (1, 2), (2, 2);"
        "INSERT INTO USModelAnswerLinks (USLink_ID, SAQ_fID) VALUES (1, 2);"
        "INSERT INTO MultipleChoiceQuestions (MCQ_ID, Paper_fID, Question, A_Option, B_Option, C_Option, D_Option,"
        " E_Option, Answer, Reason, ImageBase64, Subtopic_fID, Archived) VALUES"
        " (1, '2014A', 'Q1', 'a', 'b', 'c', 'd', '?', 'A', 'r', '', 100, NULL),"
        " (2, '2015A', 'Q2', 'a', 'b', 'c', 'd', 'e', 'B', 'r', '', 100, NULL),"
        " (3, '2015A', 'Q3', 'a', 'b', 'c', 'd', 'e', 'C', 'r', '', 101, 1),"
        " (4, '2016A', 'Q4', 'a', 'b', 'c', 'd', 'e', 'D', 'r', '', 110, NULL),"
        " (5, '2016A', 'Q5', 'a', 'b', 'c', 'd', 'e', 'E', 'r', '', 200, NULL),"
        " (6, '2017A', 'Q6', 'a', 'b', 'c', 'd', 'e', 'A', 'r', '', 200, NULL),"
        " (7, '2017A', 'Q7', 'a', 'b', 'c', 'd', 'e', '', 'r', '', 200, NULL);"
        "INSERT INTO ConceptGroups VALUES (1000, 'Pumps', 10, 1), (1001, 'Notes', 12, 1);"
        "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, SortIndex, TypeFlag, ConceptQuestion) VALUES"
        " (1, 'Preload', 1000, 1, 'Definition', 'What is preload?'), (2, 'Loop', 1000, 2, 'Diagram', 'Draw the loop.'),"
        " (3, 'Starling', 1000, 3, 'Law', ''), (4, 'Flow', 1000, 4, 'Equation', NULL),"
        " (5, 'Nephron', 1001, 1, 'Diagram', 'Draw a nephron.');"
        "CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER, Completed INTEGER, PRIMARY KEY(SAQ_ID));"
        "INSERT INTO ud.UserDataSAQ VALUES (1, 0), (2, 1), (3, NULL), (4, 0), (5, 1), (6, 0), (8, 0);"
        "CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER, Completed INTEGER, SelectedAnswer TEXT, PRIMARY KEY(MCQ_ID));"
        "INSERT INTO ud.UserDataMCQ VALUES (1, 1, 'A'), (2, 0, ''), (3, 0, ''), (4, NULL, ''), (6, 0, ''), (7, 0, '');"
        "CREATE TABLE ud.UserDataConcept (Concept_ID INTEGER, Completed INTEGER, PRIMARY KEY(Concept_ID));"
        "INSERT INTO ud.UserDataConcept VALUES (1, 1), (2, 0), (3, 0), (4, 0), (5, 0);"
        "CREATE TABLE ud.UserDataMyTests (Test_ID INTEGER, TestType TEXT, TestDateTime TEXT, QuestionCount INTEGER,"
        " Score NUMERIC, TimePerQuestion INTEGER, PRIMARY KEY(Test_ID));"
        "CREATE TABLE ud.UserDataTestRecords (TestRecord_ID INTEGER, Test_fID INTEGER, QuestionID INTEGER,"
        " SelectedAnswer TEXT, PRIMARY KEY(TestRecord_ID));"));
    Module_Database::MainDatabase = db;
}

inline QVariant Value(const QString& sql, const QVariantList& values = {})
{
    auto rows = Module_Database::MainDatabase->Select(sql, values);
    return rows->EndOfFile() ? QVariant() : rows->Field(0);
}

// One column of every row, as texts.
inline QStringList Column(Sqlite::RecordSet& rows, const QString& column)
{
    QStringList values;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext())
        values << rows.Text(column);
    rows.MoveFirst();
    return values;
}

class Fixture : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartThemedProgramState();
        OpenPracticeStores();
    }
    void TearDown() override
    {
        Module_Database::MainDatabase.reset();
        TarnwickTest::TearDown();
    }
    // A set-up window for the kind, set up as the entry does it but not shown; its result
    // stays -1 until something closes it.
    static std::unique_ptr<TestSetupWindow> Window(Module_Test::TestEnum kind)
    {
        Module_Test::mTestType = kind;
        auto window = std::make_unique<TestSetupWindow>();
        window->InitializeTestSetup();
        window->setResult(-1);
        return window;
    }
};

} // namespace PracticeTest
