// The lookups built from the shipped bank and the ten-times bank (where it has been built)
// against plainly written references: every entry, in its order.

#include "LookupsTestSupport.h"

#include <QFileInfo>

using namespace LookupsTest;

namespace {

// Each check works out its reference by a plain query or loop, then asks the module for its lookup
// and compares the two. OpenBank has to come first, as it supplies both the bank and the copy they
// read.
class LookupResults : public LookupsTest::LookupsTest {
protected:
    // The bank read-only as the main connection, and its copy made.
    bool OpenBank(const QString& path)
    {
        // A lookup that is already held is returned without a build, so any left from another bank
        // must go first.
        Module_Database::ResetLookups();
        if (!QFileInfo::exists(path))
            return false;
        bank = Sqlite::Connection::Open(path, Module_Database::EncryptKey(), false, true);
        Module_Database::CloneInMemory(*bank);
        return true;
    }

    void ExpectLookupsAsTheReferences(const QString& path)
    {
        SCOPED_TRACE(path.toStdString());
        // GTEST_SKIP returns from this function only, so nothing may follow the call in the test
        // bodies.
        if (!OpenBank(path))
            GTEST_SKIP() << "the ten-times bank has not been built";
        const auto copy = Module_Database::InMemoryDB();
        ExpectDefinitionIds(*copy);
        ExpectRelatedSAQs();
        // Topics come last: their build closes the module's in-memory copy once it finds all four
        // lookups loaded, and the reference queries read that copy.
        ExpectTopicTitles(*copy);
    }

    // Definitions in id order; a title met again in another case takes the first one's place.
    static void ExpectDefinitionIds(Sqlite::Connection& copy)
    {
        std::vector<std::pair<QString, qint64>> expected;
        std::map<QString, size_t> place;
        const auto rows = copy.Select(QStringLiteral("SELECT ConceptTitle, Concept_ID FROM Concepts "
                                                     "WHERE TypeFlag IN ('Definition', 'Equation', 'Law') ORDER BY Concept_ID"));
        for (const QVariantList& row : rows->Rows()) {
            const std::pair<QString, qint64> entry(row.at(0).toString(), row.at(1).toLongLong());
            // For a title already met, emplace changes nothing and yields the index stored first.
            // Rows ('Preload', 3), ('Afterload', 5), ('PRELOAD', 9) thus give ('PRELOAD', 9),
            // ('Afterload', 5).
            const auto [at, added] = place.emplace(entry.first.toCaseFolded(), expected.size());
            if (added)
                expected.push_back(entry);
            else
                expected[at->second] = entry;
        }
        const auto lookup = Module_Database::DefinitionIdLookup();
        ASSERT_TRUE(lookup);
        // Without this floor, a query that found nothing would agree with an empty lookup.
        EXPECT_GT(expected.size(), 200u);
        EXPECT_TRUE(lookup->Entries() == expected);
        for (const auto& [title, id] : expected) {
            EXPECT_EQ(lookup->Lookup(title.toUpper(), -1), id) << title.toStdString();
            EXPECT_EQ(lookup->Lookup(title.toLower(), -1), id) << title.toStdString();
        }
    }

    void ExpectRelatedSAQs()
    {
        const auto expected = PairwiseRelated(*bank);
        const auto dictionary = Module_Database::RelatedSAQDict();
        ASSERT_TRUE(dictionary);
        // value() gives an empty list for an absent key, so a SAQ without relations that was left
        // out shows only in the size.
        ASSERT_EQ(dictionary->size(), static_cast<qsizetype>(expected.size()));
        size_t related = 0;
        for (const auto& [saqId, ids] : expected) {
            const QList<qint64> found = dictionary->value(saqId);
            ASSERT_EQ(std::vector<qint64>(found.begin(), found.end()), ids) << "SAQ " << saqId;
            related += ids.empty() ? 0 : 1;
        }
        EXPECT_GT(related, expected.size() / 4);
    }

    // Each topic's titles in the order its concepts are read, each title once, a concept's
    // titles in their order; a topic with concepts but no titles has an empty entry.
    static void ExpectTopicTitles(Sqlite::Connection& copy)
    {
        // The definition dictionary is taken as given here; what is checked is how the topic
        // lookup gathers its titles.
        const auto definitions = Module_Database::DefinitionDict();
        ASSERT_TRUE(definitions);
        QHash<qint64, QStringList> expected;
        // No order is named, so titles are expected in the order SQLite happens to return the
        // rows, and the build must read them in that same order.
        const auto rows = copy.Select(QStringLiteral("SELECT Concept_ID, Topic_fID FROM Concepts INNER JOIN ConceptGroups "
                                                     "ON ConceptGroup_fID = ConceptGroup_ID WHERE TRUE"));
        for (const QVariantList& row : rows->Rows()) {
            // operator[] makes the topic's entry before any title is seen, which is what leaves an
            // empty list for a topic without titles. Concepts with titles A, B and then B, C give
            // A, B, C.
            QStringList& titles = expected[row.at(1).toLongLong()];
            for (const QString& title : definitions->value(row.at(0).toLongLong()))
                if (!titles.contains(title))
                    titles.append(title);
        }
        const auto lookup = Module_Database::TopicDefinitionLookup();
        ASSERT_TRUE(lookup);
        EXPECT_GT(expected.size(), 10);
        EXPECT_EQ(lookup->size(), expected.size());
        qsizetype titles = 0;
        for (auto topic = expected.cbegin(); topic != expected.cend(); ++topic) {
            ASSERT_TRUE(lookup->contains(topic.key())) << "topic " << topic.key();
            EXPECT_EQ(lookup->value(topic.key()), topic.value()) << "topic " << topic.key();
            titles += topic.value().size();
        }
        EXPECT_GT(titles, 100);
    }

    // Kept in the fixture because ExpectRelatedSAQs reads the bank itself, after OpenBank has
    // returned.
    std::shared_ptr<Sqlite::Connection> bank;
};

TEST_F(LookupResults, TheShippedBanksLookupsAreTheReferences)
{
    ExpectLookupsAsTheReferences(TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db"));
}

TEST_F(LookupResults, TheTenTimesBanksLookupsAreTheReferences)
{
    ExpectLookupsAsTheReferences(TestBundleFolder() + QStringLiteral("/../bench-data/encryptDUZORQB-x10.db"));
}

} // namespace
