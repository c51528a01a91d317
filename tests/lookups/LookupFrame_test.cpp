// What the four lookups share: one build however many threads ask, clearing, the closing of
// the in-memory copy, the full-text index, failures that leave nothing half-built, and the
// keyword glossary.

#include "LookupsTestSupport.h"

#include <thread>

using namespace LookupsTest;
namespace Db = Module_Database;

namespace {

class LookupFrame : public LookupsTest::LookupsTest {};

const char* const SmallBank =
    "INSERT INTO ConceptGroups VALUES (1, 5);"
    "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, TypeFlag, ConceptContent1) VALUES"
    " (1, 'Preload', 1, 'Definition', 'preload stretches the fibres'), (2, '', 1, '', 'more preload');"
    "INSERT INTO ShortAnswerQuestions (SAQ_ID, LinkModelAnswer1) VALUES (1, 'l'), (2, 'l');";

TEST_F(LookupFrame, ManyThreadsAskingAtOnceGetOneBuild)
{
    UseBank(QString::fromLatin1(SmallBank));
    constexpr int Threads = 8;
    std::vector<std::shared_ptr<const Db::TopicDefinitionDictionary>> topics(Threads);
    std::vector<std::shared_ptr<const Db::DefinitionDictionary>> definitions(Threads);
    std::vector<std::shared_ptr<const Db::RelatedSAQDictionary>> related(Threads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&, i] {
            // Half start from the definition dictionary, half from the topics: the nested
            // locks are taken in one order either way.
            if (i % 2)
                definitions[i] = Db::DefinitionDict();
            topics[i] = Db::TopicDefinitionLookup();
            definitions[i] = Db::DefinitionDict();
            related[i] = Db::RelatedSAQDict();
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < Threads; ++i) {
        ASSERT_TRUE(topics[i]);
        EXPECT_EQ(topics[i], topics[0]);
        EXPECT_EQ(definitions[i], definitions[0]);
        EXPECT_EQ(related[i], related[0]);
    }
    EXPECT_EQ(topics[0]->value(5), QStringList{QStringLiteral("Preload")});
}

TEST_F(LookupFrame, ClearingDropsOnlyTheModulesReference)
{
    UseBank(QString::fromLatin1(SmallBank));
    const auto before = Db::RelatedSAQDict();
    ASSERT_TRUE(before);
    Db::SetRelatedSAQDict(nullptr);
    EXPECT_FALSE(Db::LoadedRelatedSAQDict);
    // The reader's dictionary is untouched; the next get builds anew.
    EXPECT_EQ(before->value(1), QList<qint64>{2});
    const auto after = Db::RelatedSAQDict();
    EXPECT_NE(after, before);
    EXPECT_TRUE(Db::LoadedRelatedSAQDict);

    // Storing a dictionary leaves the flag as it is and is returned without a build.
    auto stored = std::make_shared<Db::TopicDefinitionDictionary>();
    Db::SetTopicDefinitionLookup(stored);
    EXPECT_FALSE(Db::LoadedTopicDefinitionLookup);
    EXPECT_EQ(Db::TopicDefinitionLookup(), stored);
    EXPECT_FALSE(Db::LoadedTopicDefinitionLookup);
}

TEST_F(LookupFrame, CopyClosesOnlyWhenTheTopicBuildFindsAllFourLoaded)
{
    UseBank(QString::fromLatin1(SmallBank));
    // Topics first, as when the definitions thread asks before the resource thread: open.
    Db::TopicDefinitionLookup();
    EXPECT_TRUE(Db::InMemoryDBIsOpen());
    Db::RelatedSAQDict();
    EXPECT_TRUE(Db::InMemoryDBIsOpen());

    Db::CloneInMemory(*Db::MainDatabase);
    Db::SetTopicDefinitionLookup(nullptr);
    Db::TopicDefinitionLookup();
    EXPECT_FALSE(Db::InMemoryDBIsOpen());
    // A later get of a built lookup does not touch the copy.
    Db::CloneInMemory(*Db::MainDatabase);
    Db::TopicDefinitionLookup();
    EXPECT_TRUE(Db::InMemoryDBIsOpen());
}

TEST_F(LookupFrame, CopyCarriesTheIndexAndKeepsOneItAlreadyHas)
{
    auto bank = NewBank(QString::fromLatin1(SmallBank));
    Db::CloneInMemory(*bank);
    EXPECT_TRUE(Db::HasConceptsFts(*Db::InMemoryDB()));
    EXPECT_EQ(Db::InMemoryDB()->Select(QStringLiteral("SELECT rowid FROM Concepts_fts WHERE Concepts_fts MATCH 'fibres'"))->RecordCount(), 1);

    // A bank that carries the table, in another letter case, keeps its own.
    bank->Execute(QStringLiteral("CREATE VIRTUAL TABLE CONCEPTS_FTS USING fts5(ConceptContent1, ConceptContent2, ConceptContent3,"
                                 " content=Concepts, content_rowid=Concept_ID)"));
    Db::CloneInMemory(*bank);
    EXPECT_EQ(Db::InMemoryDB()->Select(QStringLiteral("SELECT name FROM sqlite_schema WHERE name LIKE 'concepts_fts'"))->RecordCount(), 1);
    EXPECT_TRUE(Db::DefinitionDict());
}

TEST_F(LookupFrame, FailedBuildsLeaveNothingHeldAndTheirLocksFree)
{
    // A copy made without the index: the definition dictionary meets a missing table.
    auto bank = NewBank(QString::fromLatin1(SmallBank));
    auto copy = Sqlite::Connection::OpenMemory();
    bank->BackupTo(*copy);
    Db::SetInMemoryDB(copy);

    EXPECT_FALSE(Db::DefinitionDict());
    EXPECT_FALSE(Db::LoadedDefinitionDict);
    EXPECT_THROW(Db::TopicDefinitionLookup(), NilObjectError);
    EXPECT_FALSE(Db::LoadedTopicDefinitionLookup);

    Db::CreateConceptsFts(*copy);
    const auto topics = Db::TopicDefinitionLookup();
    ASSERT_TRUE(topics);
    EXPECT_EQ(topics->value(5), QStringList{QStringLiteral("Preload")});

    // A failing definition-id build passes its error on and holds nothing.
    Db::ResetLookups();
    auto broken = Sqlite::Connection::OpenMemory();
    Db::SetInMemoryDB(broken);
    EXPECT_THROW(Db::DefinitionIdLookup(), DatabaseError);
    EXPECT_FALSE(Db::LoadedDefinitionIdLookup);
    EXPECT_TRUE(Db::DefinitionIdLookupAccess().try_lock());
    Db::DefinitionIdLookupAccess().unlock();
}

TEST_F(LookupFrame, KeywordGlossaryIsReadOnceAndIgnoresCase)
{
    auto bank = NewBank(QStringLiteral("INSERT INTO SAQKeywords VALUES ('DEFINE', 'upper'), ('Define', 'mixed'),"
                                       " ('Compare', 'similarities and differences'), ('Outline', NULL);"));
    Db::MainDatabase = bank;
    const auto keywords = Db::KeywordDict();
    ASSERT_TRUE(keywords);
    // Rows come in ascending Word ('DEFINE' before 'Define'); the later one holds the entry.
    EXPECT_EQ(keywords->At(QStringLiteral("DeFiNe")), QStringLiteral("mixed"));
    EXPECT_EQ(keywords->At(QStringLiteral("outline")), QString());
    QStringList keys;
    for (const auto& entry : keywords->Entries())
        keys << entry.first;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("compare"), QStringLiteral("define"), QStringLiteral("outline")}));

    bank->Execute(QStringLiteral("INSERT INTO SAQKeywords VALUES ('Explain', 'why')"));
    EXPECT_EQ(Db::KeywordDict(), keywords);
    EXPECT_FALSE(Db::KeywordDict()->HasKey(QStringLiteral("explain")));
}

TEST_F(LookupFrame, AfterADatabaseErrorTheGlossaryKeepsWhatItReadAndIsNotReadAgain)
{
    auto bank = NewBank(QStringLiteral("DROP TABLE SAQKeywords;"));
    Db::MainDatabase = bank;
    EXPECT_FALSE(Db::KeywordDict());
    bank->Execute(QStringLiteral("CREATE TABLE SAQKeywords (Word TEXT, Meaning TEXT); INSERT INTO SAQKeywords VALUES ('List', 'items')"));
    ASSERT_TRUE(Db::KeywordDict());
    EXPECT_FALSE(Db::KeywordDict()->HasKey(QStringLiteral("LIST")));
}

// Keys match as their case-folded forms match: every ASCII character, next to letters and
// alone, and keys beyond ASCII that fold otherwise.
TEST(LookupHelpers, TextKeysMatchAsTheirCaseFoldedForms)
{
    QStringList keys = {QString(), QStringLiteral(""), QStringLiteral("\u00c9t\u00e9"), QStringLiteral("STRA\u1e9eE"),
                        QStringLiteral("\u0130stanbul"), QStringLiteral("\u212Aelvin"), QStringLiteral("\u03a3\u03c2"),
                        QStringLiteral("ABC \U0001F600")};
    for (char16_t code = 0; code < 0x80; ++code)
        keys << QString(QChar(code)) << QStringLiteral("aZ") + QChar(code) + QStringLiteral("Zz");
    TextDictionary<qsizetype> dictionary;
    for (qsizetype index = 0; index < keys.size(); ++index)
        dictionary.Insert(keys[index], index);
    for (const QString& probe : keys) {
        for (const QString& asked : {probe, probe.toUpper(), probe.toLower()}) {
            qsizetype expected = -1;
            for (qsizetype index = 0; index < keys.size(); ++index)
                if (keys[index].toCaseFolded() == asked.toCaseFolded())
                    expected = index;
            const qsizetype* found = dictionary.Find(asked);
            EXPECT_EQ(found ? *found : -1, expected) << asked.toStdString();
        }
    }
}

TEST(LookupHelpers, SecondsAsHashZeroPointHashHash)
{
    const std::pair<double, const char*> cases[] = {{0, "0"}, {0.004, "0"}, {0.5, "0.5"}, {1.256, "1.26"}, {12, "12"}, {3.10, "3.1"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Db::FormatSeconds(seconds), QString::fromLatin1(text)) << seconds;
}

} // namespace
