/*
 * Gives each bridge test a newly seeded database and two ways to see what a page message did: the
 * rows it changed and the changes it reported for synchronisation. SetUp resets the module-level
 * state, installs the connection as the program's main database and routes the watched change log
 * into syncCalls. A test then passes JSON through Send, reads rows back with Value and compares
 * syncCalls with entries built by Call. Because the program state is global rather than held by
 * the fixture, TearDown resets it too.
 */
#pragma once
// A small question bank and user data on one in-memory connection (the user data attached as
// "ud", as in the program), a recorder of synchronisation calls, and the fixture the bridge
// tests share.

#include "support/PageTestSupport.h"
#include "support/TarnwickTest.h"

#include "app/Module_Preferences.h"
#include "bridge/Module_Web_Bridge.h"
#include "lookups/Module_Database_Lookups.h"
#include "navigation/Module_Navigation.h"
#include "platform/Sqlite.h"
#include "practice/Module_Test.h"
#include "store/Module_Database.h"

#include <QVariant>
#include <functional>

namespace BridgeTest {

// One reported change. SetUp and Call fill it by position, so reordering the members would
// silently put strings in the wrong fields.
struct SyncCall {
    QString statementType, table, column;
    QVariant value;
    QString keyColumn;
    QVariant key;
    bool operator==(const SyncCall& other) const
    {
        // The two variants are compared as text, so an int 1 equals a qint64 1 or the string "1".
        // Tests can then write plain literals, but a difference of type alone goes unnoticed.
        return statementType == other.statementType && table == other.table && column == other.column &&
               value.toString() == other.value.toString() && keyColumn == other.keyColumn &&
               key.toString() == other.key.toString();
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SyncCall
// for failed comparisons to print readable fields.
inline void PrintTo(const SyncCall& call, std::ostream* os)
{
    *os << "(" << call.statementType.toStdString() << ", " << call.table.toStdString() << ", " << call.column.toStdString()
        << ", " << call.value.toString().toStdString() << ", " << call.keyColumn.toStdString() << ", "
        << call.key.toString().toStdString() << ")";
}

inline SyncCall Call(const char* table, const char* column, const QVariant& value, const char* keyColumn, qint64 key)
{
    // Each expected change is an update. The names are copied into QStrings here, so a caller may
    // pass a pointer into a temporary that lasts only for the call.
    return {QStringLiteral("update"), QLatin1String(table), QLatin1String(column), value, QLatin1String(keyColumn), key};
}

// The question bank and user data of every bridge test.
inline void OpenStores()
{
    auto db = Sqlite::Connection::OpenMemory();
    // A second ':memory:' database is separate from the first and lives as long as this
    // connection. It must be attached before the script below creates tables in the ud schema.
    db->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
    // Keys differ between kinds (objectives 11 to 13, questions 21 and 22, concepts 41 to 43), so
    // a tick sent to the wrong table finds no row there. Objective 13 and concept 42 start ticked,
    // which lets tests see a tick being cleared. MCQ 9 has its fifth option blanked to make it a
    // question of four, and there is no MCQ 4.
    db->Execute(QStringLiteral(
        "CREATE TABLE Categories (Category_ID INTEGER PRIMARY KEY, CategoryName TEXT, CategoryShortName TEXT, CategoryOrder INTEGER);"
        "INSERT INTO Categories VALUES (1, 'Physiology', 'Phys', 1), (2, 'Pharmacology', 'Pharm', 2);"
        "CREATE TABLE Topics (Topic_ID INTEGER PRIMARY KEY, TopicName TEXT, TopicShortName TEXT DEFAULT '',"
        " TopicOrder INTEGER DEFAULT 0, Category_fID INTEGER);"
        "INSERT INTO Topics (Topic_ID, TopicName, Category_fID) VALUES (1, 'Cardiovascular', 1), (2, 'Analgesics', 2);"
        "CREATE TABLE ConceptGroups (ConceptGroup_ID INTEGER PRIMARY KEY, Topic_fID INTEGER);"
        "INSERT INTO ConceptGroups VALUES (1, 1), (2, 2);"
        "CREATE TABLE Concepts (Concept_ID INTEGER PRIMARY KEY, ConceptTitle TEXT, ConceptGroup_fID INTEGER,"
        " TypeFlag TEXT DEFAULT '', ConceptContent1 TEXT DEFAULT '', ConceptContent2 TEXT DEFAULT '',"
        " ConceptContent3 TEXT DEFAULT '', Diagram1Name TEXT DEFAULT '', Diagram2Name TEXT DEFAULT '',"
        " Diagram3Name TEXT DEFAULT '', Diagram1Base64 TEXT DEFAULT '', Diagram2Base64 TEXT DEFAULT '',"
        " Diagram3Base64 TEXT DEFAULT '');"
        "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, TypeFlag, ConceptContent1, ConceptContent2) VALUES"
        " (41, 'Preload', 1, 'Definition', '<p>Preload is the stretch before contraction; see Afterload.</p>', '<p>Second part</p>'),"
        " (42, 'Afterload', 1, 'Definition', '<p>Afterload opposes ejection.</p>', ''),"
        " (43, 'Starling''s law', 2, 'Law', '<p>Output follows filling.</p>', '');"
        "CREATE TABLE ShortAnswerQuestions (SAQ_ID INTEGER PRIMARY KEY, PaperQuestionNo TEXT, Question TEXT,"
        " PassRate REAL DEFAULT -1, Comment TEXT DEFAULT '', QuestionImage TEXT DEFAULT '', ImageBase64 TEXT DEFAULT '',"
        " QuestionSupplement TEXT DEFAULT '');"
        "INSERT INTO ShortAnswerQuestions VALUES (21, '2014A 03', 'Describe the <b> & \"x\" of preload.', 0.453,"
        " 'Learning outcome(s)\n• PH 1.2 Describe preload\nAnswer domains\nA paragraph.', '', '', 'supp 21.pdf'),"
        " (22, '2015B 01', 'q2', -1, '', '', '', '');"
        "CREATE TABLE MultipleChoiceQuestions (MCQ_ID INTEGER PRIMARY KEY, Question TEXT, A_Option TEXT DEFAULT 'a',"
        " B_Option TEXT DEFAULT 'b', C_Option TEXT DEFAULT 'c', D_Option TEXT DEFAULT 'd', E_Option TEXT DEFAULT 'e');"
        "INSERT INTO MultipleChoiceQuestions (MCQ_ID, Question) VALUES (3, 'm3'), (5, 'm5'), (9, 'm9'), (57, 'm57');"
        "UPDATE MultipleChoiceQuestions SET E_Option = '' WHERE MCQ_ID = 9;"
        "CREATE TABLE USModelAnswers (US_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER, AuthorNickname TEXT DEFAULT '',"
        " DateSubmitted TEXT DEFAULT '', PDFName TEXT DEFAULT '', TopicFolder TEXT DEFAULT '');"
        "CREATE TABLE USModelAnswerLinks (USLink_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER, Title TEXT DEFAULT '',"
        " URL TEXT DEFAULT '');"
        "CREATE TABLE SAQKeywords (Word TEXT NOT NULL PRIMARY KEY, Meaning TEXT DEFAULT '');"
        "INSERT INTO SAQKeywords VALUES ('Describe', 'Give an account'), ('mean arterial pressure',"
        " 'Average pressure; it''s \"MAP\"\nover one cycle <mmHg>');"
        "CREATE TABLE ud.UserDataLO (LO_ID INTEGER, Completed INTEGER, PRIMARY KEY(LO_ID));"
        "INSERT INTO ud.UserDataLO VALUES (11, 0), (12, 0), (13, 1);"
        "CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER, Completed INTEGER, PRIMARY KEY(SAQ_ID));"
        "INSERT INTO ud.UserDataSAQ VALUES (21, 0), (22, 0);"
        "CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER, Completed INTEGER, SelectedAnswer TEXT, PRIMARY KEY(MCQ_ID));"
        "INSERT INTO ud.UserDataMCQ VALUES (3, 0, ''), (5, 0, ''), (9, 0, ''), (57, 0, '');"
        "CREATE TABLE ud.UserDataConcept (Concept_ID INTEGER, Completed INTEGER, PRIMARY KEY(Concept_ID));"
        "INSERT INTO ud.UserDataConcept VALUES (41, 0), (42, 1), (43, 0);"
        "CREATE TABLE ud.UserDataMyTests (Test_ID INTEGER, TestType TEXT, Score NUMERIC, TimePerQuestion INTEGER,"
        " PRIMARY KEY(Test_ID));"
        "INSERT INTO ud.UserDataMyTests (Test_ID, TestType) VALUES (7, 'MCQ'), (8, 'Concept');"
        "CREATE TABLE ud.UserDataTestRecords (TestRecord_ID INTEGER PRIMARY KEY, Test_fID INTEGER, QuestionID INTEGER,"
        " SelectedAnswer TEXT);"
        "INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID, SelectedAnswer) VALUES (7, 57, ''), (7, 3, ''),"
        " (8, 41, ''), (8, 42, '');"));
    Module_Database::MainDatabase = db;
}

inline QVariant Value(const QString& sql, const QVariantList& values = {})
{
    // Gives the first column of the first row, or a null variant when nothing matches. Null
    // converts to 0 or empty text, so a test expecting those relies on the row having been seeded.
    auto rows = Module_Database::MainDatabase->Select(sql, values);
    return rows->EndOfFile() ? QVariant() : rows->Field(0);
}

class BridgeTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        Module_Database::ResetLookups();
        OpenStores();
        syncCalls.clear();
        // Records the change before the log gives its result, so a change whose logging is made to
        // fail still appears in syncCalls.
        changeLog.onChange = [this](const Module_Synchronisation::SyncChange& change) {
            syncCalls.push_back({change.statementType, change.table, change.column, change.value, change.keyColumn, change.keyValue});
        };
        Module_Test::TestReset();
        Module_Navigation::SelectedPage = Module_Navigation::PageEnum::Dashboard;
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    void TearDown() override
    {
        // Tests set the running test's id and type directly, so they are reset here as well as in
        // SetUp.
        Module_Test::TestReset();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
        Module_Database::ResetLookups();
        // SQLite discards in-memory databases when their connection closes, so nothing written by
        // one test reaches the next.
        Module_Database::MainDatabase.reset();
        TarnwickTest::TearDown();
    }
    // Handling runs inside this call, so rows and syncCalls can be checked straight afterwards.
    // Work that a handler defers, such as opening a submission window, needs WaitFor.
    static void Send(const QString& json) { Module_Web::ParseHTMLViewerOutput(json); }

    WatchedChangeLog changeLog;
    std::vector<SyncCall> syncCalls;
};

} // namespace BridgeTest
