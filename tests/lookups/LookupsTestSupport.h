/*
 * Gives the lookup tests their data, a clean state to start from and a reference to compare with.
 * A test fills a bank through NewBank, then either makes it the main connection itself or lets
 * UseBank do that and clone it, after which the lookups can be built. The lookups, connections and
 * threads live in the program's modules and not in the fixture, so they outlast a test unless
 * TearDown stops and clears them in order. PairwiseRelated recomputes the related SAQs from a
 * bank's rows, independently of the lookup under test.
 */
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
#include <map>
#include <vector>

namespace LookupsTest {

inline std::shared_ptr<Sqlite::Connection> NewBank(const QString& rows = QString())
{
    auto bank = Sqlite::Connection::OpenMemory();
    // The '' defaults let a test name only the columns it needs and still get empty text, not
    // NULL, in the rest. The key on Word compares case, so 'DEFINE' and 'Define' can both be
    // inserted.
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
        // Threads stop first, since a running build still uses the lookups and connections dropped
        // below.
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
        // The copy holds the bank as it is now; rows added to the returned bank later reach it
        // only through another CloneInMemory.
        Module_Database::CloneInMemory(*bank);
        return bank;
    }
};

// For lists whose order a test does not fix; the argument is taken by value, so the caller's list
// keeps its order.
template <typename T>
std::vector<T> Sorted(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return std::vector<T>(values.begin(), values.end());
}

// The pairwise rule, written plainly: slot-by-slot link comparison of every pair, then the
// PDFs of each SAQ in row order.
inline std::map<qint64, std::vector<qint64>> PairwiseRelated(Sqlite::Connection& bank)
{
    struct Saq { qint64 id; QString links[4]; };
    std::vector<Saq> saqs;
    const auto rows = bank.Select(QStringLiteral("SELECT SAQ_ID, LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, "
                                                 "LinkModelAnswer4 FROM ShortAnswerQuestions ORDER BY SAQ_ID"));
    for (const QVariantList& row : rows->Rows())
        saqs.push_back({row[0].toLongLong(), {row[1].toString(), row[2].toString(), row[3].toString(), row[4].toString()}});
    std::map<qint64, std::vector<qint64>> related;
    for (size_t a = 0; a < saqs.size(); ++a) {
        // Makes the entry even when nothing matches, so every SAQ has a key.
        related[saqs[a].id];
        // Each pair is visited once and recorded on both sides, and the break lists it once
        // however many slots agree. As the SAQs are in id order, the lists come out ascending: 1,
        // 2 and 3 sharing a link give 2 the list 1, 3.
        for (size_t b = a + 1; b < saqs.size(); ++b)
            for (int slot = 0; slot < 4; ++slot)
                if (!saqs[a].links[slot].isEmpty()
                    && saqs[a].links[slot].compare(saqs[b].links[slot], Qt::CaseInsensitive) == 0) {
                    related[saqs[a].id].push_back(saqs[b].id);
                    related[saqs[b].id].push_back(saqs[a].id);
                    break;
                }
    }
    const auto pdfs = bank.Select(QStringLiteral("SELECT SAQ_fID, lower(PDFName), lower(TopicFolder) FROM USModelAnswers "
                                                 "WHERE PDFName <> '' OR TopicFolder <> '' ORDER BY SAQ_fID, US_ID"))->Rows();
    // PDF matches are appended after the link matches, not sorted in. If SAQ 1 is linked to 3 and
    // shares a PDF with 2 and 3, its list is 3, 2.
    for (const Saq& saq : saqs) {
        auto& ids = related[saq.id];
        for (const QVariantList& mine : pdfs) {
            if (mine[0].toLongLong() != saq.id)
                continue;
            for (const QVariantList& other : pdfs) {
                const qint64 otherId = other[0].toLongLong();
                // Name and folder must both agree, and an id already found through a link or an
                // earlier PDF is not added again.
                if (other[1] == mine[1] && other[2] == mine[2] && otherId != saq.id
                    && std::find(ids.begin(), ids.end(), otherId) == ids.end())
                    ids.push_back(otherId);
            }
        }
    }
    return related;
}

} // namespace LookupsTest
