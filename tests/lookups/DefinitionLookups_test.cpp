// The definition-id lookup, the definition dictionary and the topic-definition lookup on
// small banks: which titles are found where, and in which form.

#include "LookupsTestSupport.h"

#include <QRegularExpression>

using namespace LookupsTest;
using Module_Database::DefinitionDict;
using Module_Database::DefinitionIdLookup;
using Module_Database::TopicDefinitionLookup;

namespace {

class DefinitionLookups : public LookupsTest::LookupsTest {};

// A full-text query that every word of the title must meet.
QString EveryWord(const QString& title)
{
    return QLatin1Char('"') + title.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QStringLiteral("\" \"")) + QLatin1Char('"');
}

// The concepts a full-text index of them finds for the query, in id order.
QList<qint64> Matching(Sqlite::Connection& bank, const QString& index, const QString& query)
{
    QList<qint64> ids;
    const auto rows = bank.Select(QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ? ORDER BY rowid").arg(index), {query});
    for (const QVariantList& row : rows->Rows())
        ids << row.at(0).toLongLong();
    return ids;
}

TEST_F(DefinitionLookups, IdLookupKeepsTheThreeKindsAndIgnoresCase)
{
    UseBank(QStringLiteral(
        "INSERT INTO Concepts (Concept_ID, ConceptTitle, TypeFlag) VALUES"
        " (1, 'Clearance', 'Definition'), (2, 'CLEARANCE', 'Equation'), (3, 'Ohm Law', 'Law'),"
        " (4, 'PV Loop', 'Diagram'), (5, 'Oedema', ''), (6, NULL, 'Definition'),"
        // Kinds are told apart as SQL's IN tells them: by case, and text from a blob.
        " (7, 'Lower Kind', 'definition'), (8, 'Blob Kind', CAST('Law' AS BLOB)), (9, 'Blank Kind', 'Law ');"));
    const auto lookup = DefinitionIdLookup();
    ASSERT_TRUE(lookup);
    // The row read later holds the entry; a NULL title reads as the empty text.
    EXPECT_EQ(lookup->Count(), 3);
    EXPECT_EQ(lookup->At(QStringLiteral("clearance")), 2);
    EXPECT_EQ(lookup->Entries().front().first, QStringLiteral("CLEARANCE"));
    EXPECT_EQ(lookup->At(QStringLiteral("OHM LAW")), 3);
    EXPECT_EQ(lookup->At(QString()), 6);
    EXPECT_FALSE(lookup->HasKey(QStringLiteral("PV Loop")));
    EXPECT_FALSE(lookup->HasKey(QStringLiteral("Oedema")));
    for (const char* title : {"Lower Kind", "Blob Kind", "Blank Kind"})
        EXPECT_FALSE(lookup->HasKey(QString::fromLatin1(title))) << title;
    EXPECT_THROW(lookup->At(QStringLiteral("Preload")), KeyNotFoundError);
    EXPECT_TRUE(Module_Database::LoadedDefinitionIdLookup);
}

// One definition title against one probe concept's three contents.
struct SearchCase {
    const char* title;
    const char* content1;
    const char* content3;
    bool listed;
};

TEST_F(DefinitionLookups, TitlesAreFoundAsWordsOrAsOnePieceOfEscapedText)
{
    const SearchCase cases[] = {
        // Plain words: each word anywhere in the three contents, any order, any case.
        {"Cardiac Output", "the output of a cardiac cycle", "", true},
        {"Cardiac Output", "cardiac", "OUTPUT", true},
        {"Cardiac Output", "cardiac muscle", "", false},
        // Words that are FTS5 operators stay words.
        {"Flow AND Resistance", "resistance to flow and more", "", true},
        {"Pressure NOT", "pressure, not volume", "", true},
        // Tags are text too.
        {"Strong Ion Difference", "<strong>Ion</strong> difference", "", true},
        // Anything but ASCII letters and blanks: one unbroken piece, ASCII letters in any case.
        {"Frank-Starling Law", "the FRANK-STARLING law holds", "", true},
        {"Frank-Starling Law", "Frank Starling law", "", false},
        {"Café Au Lait", "a café au lait spot", "", true},
        {"Café Au Lait", "a cafe au lait spot", "", false},
        // Searched in escaped form: the entity matches, the bare character does not.
        {"Ventilation & Perfusion", "ventilation &amp; perfusion", "", true},
        {"Ventilation & Perfusion", "ventilation & perfusion", "", false},
        {"Poiseuille's Law", "Poiseuille&rsquo;s law", "", true},
        {"Poiseuille's Law", "Poiseuille's law", "", false},
        {"Say \"Ahh\"", "say &quot;ahh&quot; please", "", true},
        // A title's % and _ are text, never wildcards.
        {"5% Dextrose", "give 5% dextrose", "", true},
        {"5% Dextrose", "give 25 units of dextrose", "", false},
        {"Na_K Pump", "the NaxK pump", "", false},
        {"Na_K Pump", "the na_k pump", "", true},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " in " + c.content1);
        Module_Database::ResetLookups();
        auto bank = NewBank();
        Sqlite::Statement insert(*bank, QStringLiteral(
            "INSERT INTO Concepts (Concept_ID, ConceptTitle, TypeFlag, ConceptContent1, ConceptContent3) VALUES"
            " (1, ?1, 'Definition', '', ''), (2, 'Probe', '', ?2, ?3)"));
        insert.BindAll({QString::fromUtf8(c.title), QString::fromUtf8(c.content1), QString::fromUtf8(c.content3)});
        insert.Step();
        Module_Database::CloneInMemory(*bank);

        const auto dictionary = DefinitionDict();
        ASSERT_TRUE(dictionary);
        const QString escaped = Module_Global::HTMLify(QString::fromUtf8(c.title), false, true);
        if (c.listed)
            EXPECT_EQ(dictionary->value(2), QStringList{escaped});
        else
            EXPECT_FALSE(dictionary->contains(2));
        EXPECT_FALSE(dictionary->contains(1));
    }
}

TEST_F(DefinitionLookups, SharedEscapedFormsAndOwnTitles)
{
    UseBank(QStringLiteral(
        "INSERT INTO Concepts (Concept_ID, ConceptTitle, TypeFlag, ConceptContent1) VALUES"
        " (1, 'Poiseuille''s Law', 'Law', ''),"
        " (2, 'Poiseuille’s Law', 'Law', ''),"
        " (3, 'Compliance', 'Definition', 'Compliance is the change in volume per change in pressure'),"
        " (4, 'Probe', '', 'by Poiseuille&rsquo;s law'),"
        " (5, 'Silent', '', 'mentions nothing');"));
    const auto dictionary = DefinitionDict();
    ASSERT_TRUE(dictionary);
    // Two titles differing only in the apostrophe escape alike and stand twice.
    EXPECT_EQ(dictionary->value(4), (QStringList{QStringLiteral("Poiseuille&rsquo;s Law"), QStringLiteral("Poiseuille&rsquo;s Law")}));
    EXPECT_EQ(dictionary->value(3), QStringList{QStringLiteral("Compliance")});
    EXPECT_FALSE(dictionary->contains(5));
    EXPECT_TRUE(Module_Database::LoadedDefinitionDict);
    EXPECT_TRUE(Module_Database::LoadedDefinitionIdLookup);
}

TEST_F(DefinitionLookups, TopicsCollectTheirConceptsTitlesOnce)
{
    UseBank(QStringLiteral(
        "INSERT INTO ConceptGroups VALUES (1, 5), (2, 5), (3, 7), (4, 9), (5, 11);"
        "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, TypeFlag, ConceptContent1) VALUES"
        " (1, 'Alpha', 3, 'Definition', ''), (2, 'Beta', 3, 'Definition', ''), (3, 'Gamma', 3, 'Definition', ''),"
        " (10, '', 1, '', 'alpha and beta'), (11, '', 2, '', 'beta then gamma'), (12, '', 1, '', 'alpha again'),"
        " (13, '', 3, '', 'alpha'), (14, '', 4, '', 'nothing here'), (15, '', 99, '', 'gamma');"));
    const auto lookup = TopicDefinitionLookup();
    ASSERT_TRUE(lookup);
    EXPECT_EQ(Sorted(lookup->value(5)), (std::vector<QString>{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    EXPECT_EQ(lookup->value(7), QStringList{QStringLiteral("Alpha")});
    // A topic whose concepts mention nothing has an empty entry; one without concepts none,
    // and a concept of a missing group counts nowhere.
    ASSERT_TRUE(lookup->contains(9));
    EXPECT_TRUE(lookup->value(9).isEmpty());
    EXPECT_FALSE(lookup->contains(11));
    EXPECT_FALSE(lookup->contains(99));
    EXPECT_EQ(lookup->size(), 3);
}

// A topic lists titles in the order its concepts are read (by group with the bank's index on
// it, by concept without), a concept's titles in title order; two titles escaping alike count
// once.
TEST_F(DefinitionLookups, TopicsListTitlesInTheOrderTheirConceptsAreRead)
{
    const QString rows = QStringLiteral(
        "INSERT INTO ConceptGroups VALUES (1, 5), (2, 5), (3, 7);"
        "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, TypeFlag, ConceptContent1) VALUES"
        " (1, 'Alpha', 3, 'Definition', ''), (2, 'Beta', 3, 'Definition', ''), (3, 'Gamma', 3, 'Definition', ''),"
        " (4, 'Delta', 3, 'Definition', ''), (5, 'Poiseuille''s Law', 3, 'Law', ''), (6, 'Poiseuille’s Law', 3, 'Law', ''),"
        " (10, '', 2, '', 'gamma and beta'), (11, '', 1, '', 'delta, then alpha'), (12, '', 2, '', 'alpha, beta, gamma'),"
        " (13, '', 1, '', 'beta by Poiseuille&rsquo;s law');");
    const QString poiseuille = QStringLiteral("Poiseuille&rsquo;s Law");
    const struct {
        bool groupIndex;
        QStringList expected;
    } cases[] = {
        {false, {QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringLiteral("Delta"), poiseuille}},
        {true, {QStringLiteral("Alpha"), QStringLiteral("Delta"), QStringLiteral("Beta"), poiseuille, QStringLiteral("Gamma")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groupIndex ? "with the group index" : "without");
        Module_Database::ResetLookups();
        auto bank = NewBank(rows);
        if (c.groupIndex)
            bank->Execute(QStringLiteral("CREATE INDEX idx_Concepts_Group ON Concepts (ConceptGroup_fID)"));
        Module_Database::CloneInMemory(*bank);
        const auto lookup = TopicDefinitionLookup();
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->value(5), c.expected);
        EXPECT_EQ(lookup->value(7), QStringList{});
        EXPECT_EQ(lookup->size(), 2);
    }
}

TEST_F(DefinitionLookups, BankWithoutDefinitionsGivesEmptyLoadedLookups)
{
    UseBank(QStringLiteral("INSERT INTO ConceptGroups VALUES (1, 5);"
                           "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, ConceptContent1) VALUES"
                           " (1, 'Note', 1, 'text');"));
    const auto topics = TopicDefinitionLookup();
    ASSERT_TRUE(topics);
    EXPECT_EQ(topics->value(5), QStringList{});
    EXPECT_EQ(DefinitionIdLookup()->Count(), 0);
    EXPECT_TRUE(DefinitionDict()->isEmpty());
    EXPECT_TRUE(Module_Database::LoadedDefinitionIdLookup);
    EXPECT_TRUE(Module_Database::LoadedDefinitionDict);
    EXPECT_TRUE(Module_Database::LoadedTopicDefinitionLookup);
}

TEST_F(DefinitionLookups, ShippedBankLinksItsStudyNotes)
{
    StartProgramState();
    ASSERT_TRUE(App::Instance()->OpenGuarded());
    Module_Database::CloneInMemory(*Module_Database::MainDatabase);
    const auto ids = DefinitionIdLookup();
    ASSERT_TRUE(ids->HasKey(QStringLiteral("cardiac output")));
    const qint64 cardiacOutput = ids->At(QStringLiteral("Cardiac Output"));
    // The shipped note defining cardiac output mentions its own title.
    EXPECT_TRUE(DefinitionDict()->value(cardiacOutput).contains(QStringLiteral("Cardiac Output")));
    EXPECT_FALSE(TopicDefinitionLookup()->isEmpty());
    App::Instance()->Event_Closing();
}

// The copy's index keeps no word places; for titles of plain words it must find exactly the
// concepts an index with FTS5's defaults finds.
TEST_F(DefinitionLookups, OnTheShippedBankTheIndexFindsWhatADefaultIndexFinds)
{
    StartProgramState();
    ASSERT_TRUE(App::Instance()->OpenGuarded());
    Module_Database::CloneInMemory(*Module_Database::MainDatabase);
    auto copy = Module_Database::InMemoryDB();
    copy->Execute(QStringLiteral("CREATE VIRTUAL TABLE FullIndex USING fts5(ConceptContent1, ConceptContent2, ConceptContent3,"
                                 " content=Concepts, content_rowid=Concept_ID);"
                                 "INSERT INTO FullIndex(rowid, ConceptContent1, ConceptContent2, ConceptContent3)"
                                 " SELECT Concept_ID, ConceptContent1, ConceptContent2, ConceptContent3 FROM Concepts;"));
    int compared = 0;
    for (const auto& [title, id] : DefinitionIdLookup()->Entries()) {
        const QString escaped = Module_Database::EscapedDefinitionTitle(title);
        if (escaped.trimmed().isEmpty() || escaped.contains(QRegularExpression(QStringLiteral("[^A-Za-z ]"))))
            continue;
        const QString query = EveryWord(escaped);
        EXPECT_EQ(Matching(*copy, QStringLiteral("Concepts_fts"), query), Matching(*copy, QStringLiteral("FullIndex"), query))
            << title.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 100);
    App::Instance()->Event_Closing();
}

// The shipped bank carries the concepts' word index, and content updates that add, change,
// renumber and remove concepts keep it finding what an index made afresh finds.
TEST_F(DefinitionLookups, TheShippedBanksIndexOfConceptsFollowsContentUpdates)
{
    const QString path = HomePath() + QStringLiteral("/bank.db");
    ASSERT_TRUE(QFile::copy(TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db"), path));
    auto bank = Sqlite::Connection::Open(path, Module_Database::EncryptKey());
    ASSERT_TRUE(Module_Database::HasConceptsFts(*bank));
    const auto ids = bank->Select(QStringLiteral("SELECT Concept_ID FROM Concepts WHERE ConceptContent1 LIKE '%pressure%' "
                                                 "ORDER BY Concept_ID LIMIT 3"))->Rows();
    ASSERT_EQ(ids.size(), 3u);
    const qint64 next = bank->Select(QStringLiteral("SELECT MAX(Concept_ID) + 1 FROM Concepts"))->Rows().front().at(0).toLongLong();
    bank->Execute(QStringLiteral("INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, SortIndex, TypeFlag, ConceptContent1, "
                                 "ConceptContent3) SELECT ?, 'Zymogen Cascade', ConceptGroup_fID, SortIndex, 'Definition', "
                                 "'a zymogen cascade of quokka enzymes', NULL FROM Concepts WHERE Concept_ID = ?"),
                  {next, ids[0].at(0)});
    bank->Execute(QStringLiteral("UPDATE Concepts SET ConceptContent1 = 'quokka words only', ConceptContent2 = NULL WHERE Concept_ID = ?"),
                  {ids[0].at(0)});
    bank->Execute(QStringLiteral("UPDATE Concepts SET Concept_ID = ? WHERE Concept_ID = ?"), {next + 1, ids[1].at(0)});
    bank->Execute(QStringLiteral("DELETE FROM Concepts WHERE Concept_ID = ?"), {ids[2].at(0)});
    bank->Execute(QStringLiteral("CREATE VIRTUAL TABLE FreshIndex USING fts5(ConceptContent1, ConceptContent2, ConceptContent3,"
                                 " content=Concepts, content_rowid=Concept_ID);"
                                 "INSERT INTO FreshIndex(rowid, ConceptContent1, ConceptContent2, ConceptContent3)"
                                 " SELECT Concept_ID, ConceptContent1, ConceptContent2, ConceptContent3 FROM Concepts;"));
    QStringList words = {QStringLiteral("zymogen"), QStringLiteral("quokka"), QStringLiteral("pressure"), EveryWord(QStringLiteral("cardiac output"))};
    const auto titles = bank->Select(QStringLiteral("SELECT ConceptTitle FROM Concepts WHERE TypeFlag = 'Definition' "
                                                    "ORDER BY Concept_ID LIMIT 60"));
    for (const QVariantList& row : titles->Rows())
        if (!row.at(0).toString().contains(QRegularExpression(QStringLiteral("[^A-Za-z ]"))))
            words << EveryWord(row.at(0).toString());
    ASSERT_GT(words.size(), 30);
    for (const QString& query : words) {
        const QList<qint64> expected = Matching(*bank, QStringLiteral("FreshIndex"), query);
        EXPECT_EQ(Matching(*bank, QStringLiteral("Concepts_fts"), query), expected) << query.toStdString();
        if (query == QLatin1String("quokka")) {
            EXPECT_EQ(expected, (QList<qint64>{ids[0].at(0).toLongLong(), next}));
        }
    }
}

// The shipped bank's copy holds covering indexes for the definition-id and related-SAQ builds,
// which the builds must read through; without them the builds must give the same answers.
TEST_F(DefinitionLookups, OnTheShippedBankTheCoveringIndexesChangeNoAnswer)
{
    StartProgramState();
    ASSERT_TRUE(App::Instance()->OpenGuarded());
    Module_Database::CloneInMemory(*Module_Database::MainDatabase);
    auto copy = Module_Database::InMemoryDB();
    // SQLite does not call a partial index covering, though the read takes only its columns.
    const struct {
        const char* index;
        const char* query;
    } reads[] = {
        {"USING INDEX idx_Concepts_Definitions", "SELECT Concept_ID, ConceptTitle FROM Concepts "
                                                 "WHERE TypeFlag IN ('Definition', 'Equation', 'Law') ORDER BY Concept_ID"},
        {"COVERING INDEX idx_SAQ_Links", "SELECT SAQ_ID, LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, LinkModelAnswer4 "
                                         "FROM ShortAnswerQuestions WHERE TRUE ORDER BY SAQ_ID"},
    };
    for (const auto& read : reads) {
        const auto plan = copy->Select(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(read.query));
        EXPECT_TRUE(plan->Rows().back().last().toString().endsWith(QLatin1String(read.index)))
            << plan->Rows().back().last().toString().toStdString();
    }
    const auto saqs = copy->Select(QStringLiteral("SELECT SAQ_ID FROM ShortAnswerQuestions"))->Rows();
    const auto build = [&] {
        Module_Database::SetDefinitionIdLookup(nullptr);
        Module_Database::SetRelatedSAQDict(nullptr);
        const auto related = Module_Database::RelatedSAQDict();
        std::vector<QList<qint64>> lists;
        for (const QVariantList& saq : saqs)
            lists.push_back(related->value(saq.at(0).toLongLong()));
        return std::pair(DefinitionIdLookup()->Entries(), lists);
    };
    const auto indexed = build();
    copy->Execute(QStringLiteral("DROP INDEX idx_Concepts_Definitions; DROP INDEX idx_SAQ_Links;"));
    const auto plain = build();
    EXPECT_GT(indexed.first.size(), 100u);
    EXPECT_TRUE(indexed.first == plain.first);
    EXPECT_TRUE(indexed.second == plain.second);
    EXPECT_TRUE(std::any_of(plain.second.begin(), plain.second.end(), [](const QList<qint64>& list) { return list.size() > 1; }));
    App::Instance()->Event_Closing();
}

} // namespace
