#pragma once
// A question bank of just the tables the lookups read, written into a plain in-memory
// database that stands in for the main connection, and a fixture that leaves the lookups,
// their threads and the main connection as at program start.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_Global.h"
#include "lookups/LoadDefinitionsThread.h"
#include "lookups/LoadResourcesThread.h"
#include "lookups/LookupThreads.h"
#include "lookups/Module_Database_Lookups.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace LookupsTest {

inline std::shared_ptr<Sqlite::Connection> NewBank(const QString& rows = QString())
{
    auto bank = Sqlite::Connection::OpenMemory();
    bank->Execute(QStringLiteral(
        "CREATE TABLE ConceptGroups (ConceptGroup_ID INTEGER PRIMARY KEY, Topic_fID INTEGER);"
        "CREATE TABLE Concepts (Concept_ID INTEGER PRIMARY KEY, ConceptTitle TEXT, ConceptGroup_fID INTEGER,"
        " TypeFlag TEXT DEFAULT '', ConceptContent1 TEXT DEFAULT '', ConceptContent2 TEXT DEFAULT '',"
        " ConceptContent3 TEXT DEFAULT '');"
        "CREATE TABLE ShortAnswerQuestions (SAQ_ID INTEGER PRIMARY KEY, LinkModelAnswer1 TEXT DEFAULT '',"
        " LinkModelAnswer2 TEXT DEFAULT '', LinkModelAnswer3 TEXT DEFAULT '', LinkModelAnswer4 TEXT DEFAULT '');"
        "CREATE TABLE USModelAnswers (US_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER, PDFName TEXT DEFAULT '',"
        " TopicFolder TEXT DEFAULT '');"
        "CREATE TABLE SAQKeywords (Word TEXT NOT NULL PRIMARY KEY, Meaning TEXT DEFAULT '');"));
    if (!rows.isEmpty())
        bank->Execute(rows);
    return bank;
}

class LookupsTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        Module_Database::ResetLookups();
    }
    void TearDown() override
    {
        Lookups::StopLookupThreads();
        // Let queued deliveries of ended threads run before their state goes.
        QCoreApplication::processEvents();
        Module_Global::LoadDefs.reset();
        Module_Database::ResetLookups();
        Module_Database::MainDatabase.reset();
        TarnwickTest::TearDown();
    }

    // The bank becomes the main connection and its in-memory copy is made.
    std::shared_ptr<Sqlite::Connection> UseBank(const QString& rows)
    {
        auto bank = NewBank(rows);
        Module_Database::MainDatabase = bank;
        Module_Database::CloneInMemory(*bank);
        return bank;
    }
};

template <typename T>
std::vector<T> Sorted(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return std::vector<T>(values.begin(), values.end());
}

} // namespace LookupsTest
