/*
 * Gives each page test a fresh in-memory question bank and small helpers for reading results back
 * as lists of ids. The fixture's SetUp calls the virtual MakeBank and puts the connection in
 * Module_Database::MainDatabase, the shared pointer that Bank() dereferences; TearDown clears it.
 * OpenBank attaches "ud" and creates the category and topic tables before it runs the scripts, so
 * a script may rely on both. A page that needs other rows overrides MakeBank, and a fixture that
 * only needs more rows can run a further script after this SetUp.
 */
#pragma once
// A small question bank whose rows exercise every order, pool and grouping rule of the list
// pages, held in memory as the main connection with an in-memory user data attached as "ud".

#include "support/TarnwickTest.h"

#include "pages/topics/Module_ListRecords.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "app/Module_Preferences.h"
#include "themes/Module_Themes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace PagesTest {

// The tables every page bank has.
inline const char* const kCategoriesAndTopics = R"SQL(
CREATE TABLE Categories (Category_ID INTEGER PRIMARY KEY, CategoryName TEXT, CategoryShortName TEXT, CategoryOrder INTEGER);
CREATE TABLE Topics (Topic_ID INTEGER PRIMARY KEY, TopicName TEXT, TopicShortName TEXT, TopicOrder INTEGER, Category_fID INTEGER);
)SQL";

// The ids are spaced by kind (LO 100s, SAQ 200s, MCQ 300s, Viva 400s), so an id in a failed
// comparison tells its table. Several rows are deliberate edge cases: 'AR 1.10' sorts before 'AR
// 1.9' as text but after it by number; LO 104 and SAQ 203 belong to both subtopics 10 and 11; SAQ
// 200 has two USModelAnswers rows, so a plain join would list it twice; MCQ answers include NULL,
// '' and ' '; keyword '[' is not a valid regular expression; topic 2 has a subtopic but no items.
// Changing a row can shift the expected order or count in several tests.
inline const char* const kBank = R"SQL(
CREATE TABLE Subtopics (Subtopic_ID INTEGER PRIMARY KEY, SubtopicName TEXT, SubtopicOrder INTEGER, Topic_fID INTEGER);
CREATE TABLE LearningObjectives (LO_ID INTEGER PRIMARY KEY, Code TEXT, LearningObjective TEXT, LinkResource1 TEXT DEFAULT '',
  LinkResource2 TEXT DEFAULT '', LinkResource3 TEXT DEFAULT '');
CREATE TABLE tblJoinSubtopicLO (Join_ID INTEGER PRIMARY KEY, LO_fID INTEGER, Subtopic_fID INTEGER);
CREATE TABLE tblJoinLOConcept (Join_ID INTEGER PRIMARY KEY, LO_fID INTEGER, Concept_fID INTEGER);
CREATE TABLE ShortAnswerQuestions (SAQ_ID INTEGER PRIMARY KEY, PaperQuestionNo TEXT, Question TEXT, PassRate REAL DEFAULT -1,
  Comment TEXT DEFAULT '', QuestionImage TEXT DEFAULT '', ImageBase64 TEXT DEFAULT '', LinkModelAnswer1 TEXT DEFAULT '',
  LinkModelAnswer2 TEXT DEFAULT '', LinkModelAnswer3 TEXT DEFAULT '', LinkModelAnswer4 TEXT DEFAULT '',
  QuestionSupplement TEXT DEFAULT '');
CREATE TABLE tblJoinSubtopicSAQ (Join_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER, Subtopic_fID INTEGER);
CREATE TABLE USModelAnswers (US_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER);
CREATE TABLE USModelAnswerLinks (USLink_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER);
CREATE TABLE SAQKeywords (Word TEXT NOT NULL PRIMARY KEY, Meaning TEXT DEFAULT '');
CREATE TABLE MultipleChoiceQuestions (MCQ_ID INTEGER PRIMARY KEY, Paper_fID TEXT, Question TEXT, A_Option TEXT DEFAULT '',
  B_Option TEXT DEFAULT '', C_Option TEXT DEFAULT '', D_Option TEXT DEFAULT '', E_Option TEXT DEFAULT '', Answer TEXT,
  Reason TEXT, ImageBase64 TEXT DEFAULT '', Subtopic_fID INTEGER);
CREATE TABLE Vivas (Viva_ID INTEGER PRIMARY KEY, Paper_fID TEXT, DUZORVivaTopic TEXT DEFAULT '', OpeningQuestion TEXT DEFAULT '',
  Comment TEXT DEFAULT '', RARAImageBase64 TEXT DEFAULT '', Subtopic_fID INTEGER);
CREATE TABLE SubtopicKeywords (Keyword_ID INTEGER PRIMARY KEY, Regex TEXT, Type TEXT, Subtopic_fID INTEGER);

INSERT INTO Categories VALUES (1, 'Physiology', 'Phys', 1);
INSERT INTO Topics VALUES (1, 'Cardiovascular', 'CVS', 1, 1), (2, 'Empty topic', 'Empty', 2, 1);
INSERT INTO Subtopics VALUES (10, 'Output', 1, 1), (11, 'Pressure', 2, 1), (20, 'Nothing', 1, 2);

INSERT INTO LearningObjectives (LO_ID, Code, LearningObjective) VALUES
  (100, 'AR 1.10', 'Ten'), (101, 'AR 1.9', 'Nine'), (102, 'IT 2.1', 'Integrate'), (103, 'XX 1.1', 'Unranked'),
  (104, 'SS 1.1', 'Shared');
INSERT INTO tblJoinSubtopicLO VALUES (1, 100, 10), (2, 101, 10), (3, 102, 10), (4, 103, 10), (5, 104, 10), (6, 104, 11);
INSERT INTO tblJoinLOConcept VALUES (1, 100, 1), (2, 100, 2);

INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question, PassRate) VALUES
  (200, '2012B01', 'Describe cardiac output', 0.1), (201, '2013A05', 'Explain preload', 0.5),
  (202, '2014B03', 'Outline pressure', -1), (203, '2013B07', 'Compare output and pressure', 1.0),
  (204, '2010A02', 'Define pressure', 0);
INSERT INTO tblJoinSubtopicSAQ VALUES (1, 200, 10), (2, 201, 10), (3, 203, 11), (4, 203, 10), (5, 202, 11), (6, 204, 11);
INSERT INTO USModelAnswers VALUES (1, 200), (2, 200);
INSERT INTO USModelAnswerLinks VALUES (1, 201);
INSERT INTO SAQKeywords VALUES ('Describe', 'Give an account'), ('Explain', 'Make clear why');

INSERT INTO MultipleChoiceQuestions (MCQ_ID, Paper_fID, Question, Answer, Reason, Subtopic_fID) VALUES
  (300, '2012A', 'Cardiac output and preload', 'A', 'because', 10), (301, '2015B', 'Heart rate', NULL, '', 10),
  (302, '2014A', 'PRELOAD in sepsis', '', 'why', 10), (303, '2013B', 'Afterload', ' ', NULL, 11);
INSERT INTO Vivas (Viva_ID, Paper_fID, OpeningQuestion, Comment, RARAImageBase64, Subtopic_fID) VALUES
  (400, '2013A', 'Describe preload', '', '', 10), (401, '2012B', 'Preload and afterload', 'Examiners liked diagrams', '', 10),
  (402, '2015A', 'Describe contractility', '', '', 10), (403, '2010A', 'Pressure', '', '<img>', 11),
  (404, '2014B', 'Heart rate and preload', '', '<img>', 10);
INSERT INTO SubtopicKeywords VALUES (1, 'preload', 'mcq', 10), (2, 'cardiac, output', 'mcq', 10), (3, '[', 'mcq', 10),
  (4, 'heart', 'viva', 10), (5, 'afterload', 'mcq', 10), (6, 'preload', 'viva', 10);
)SQL";

// Progress comes in three states that tests can tell apart: LO 100 is completed, LO 101 has a row
// whose Completed is NULL, and LOs 102 to 104 have no row at all. The script names the "ud" schema
// directly, so it fails on a connection without that attachment.
inline const char* const kUserData = R"SQL(
CREATE TABLE ud.UserDataLO (LO_ID INTEGER PRIMARY KEY, Completed INTEGER);
CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER);
CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER PRIMARY KEY, Completed INTEGER, SelectedAnswer TEXT);
INSERT INTO ud.UserDataLO VALUES (100, 1), (101, NULL);
INSERT INTO ud.UserDataSAQ VALUES (200, 1), (201, NULL);
INSERT INTO ud.UserDataMCQ VALUES (300, 1, 'B');
)SQL";

// A bank in memory with an empty user data attached as "ud": the categories and topics
// tables, then each script in turn.
inline std::shared_ptr<Sqlite::Connection> OpenBank(std::initializer_list<const char*> scripts)
{
    auto bank = Sqlite::Connection::OpenMemory();
    // Comes before the scripts because they create tables in "ud". SQLite makes a separate, empty
    // database for each ':memory:' attachment, so nothing carries over from another bank.
    bank->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
    bank->Execute(QString::fromUtf8(kCategoriesAndTopics));
    // The order given is the order run: a script may insert into tables that an earlier one
    // created, but not the other way round.
    for (const char* script : scripts)
        bank->Execute(QString::fromUtf8(script));
    return bank;
}

// Keeps the records' order and any duplicates, so one comparison checks sorting, filtering and
// repeated rows together. A value that is not a number comes out as 0.
inline std::vector<qint64> Ids(const Module_ListRecords::RecordList& records, const QString& key)
{
    std::vector<qint64> ids;
    for (const auto& record : records)
        ids.push_back(record.value(key).toLongLong());
    return ids;
}

// Same result from an open record set. It starts from the first row wherever the caller had moved
// to, and an empty set gives an empty vector because the end is tested before the first read.
inline std::vector<qint64> Ids(Sqlite::RecordSet& records, const QString& column)
{
    std::vector<qint64> ids;
    for (records.MoveFirst(); !records.EndOfFile(); records.MoveNext())
        ids.push_back(records.Integer(column));
    // Rewinds so the caller can read the same set again; the position it had before the call is
    // not restored.
    records.MoveFirst();
    return ids;
}

class PagesTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        // The base set-up and the themed program state come first, and the bank is put in place
        // last.
        TarnwickTest::SetUp();
        StartThemedProgramState();
        Module_Database::MainDatabase = MakeBank();
    }
    void TearDown() override
    {
        // The pointer is global, so it is cleared here to keep one test's bank from reaching the
        // next.
        Module_Database::MainDatabase.reset();
        TarnwickTest::TearDown();
    }
    // The main connection of each test: the list pages' bank unless a page needs its own.
    virtual std::shared_ptr<Sqlite::Connection> MakeBank() { return OpenBank({kBank, kUserData}); }
    static void SetPreference(const QString& key, const QJsonValue& value) { Module_Preferences::Store().Set(key, value); }
    static QString Preference(const QString& key) { return Module_Preferences::Store().Text(key); }
    // Valid only between SetUp and TearDown, while MainDatabase holds a connection.
    static Sqlite::Connection& Bank() { return *Module_Database::MainDatabase; }
};

} // namespace PagesTest
