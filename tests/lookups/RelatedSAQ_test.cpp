// The related-SAQ dictionary: which SAQs share a model answer, in which order, and the
// hashing build against the pairwise rule it replaces.

#include "LookupsTestSupport.h"

#include <QRandomGenerator>
#include <map>

using namespace LookupsTest;
using Module_Database::RelatedSAQDict;

namespace {

// Tests the dictionary that gives, for an SAQ's id, the ids of the SAQs sharing a model answer
// link or PDF with it. A hand-written bank is compared with a table of expected lists, and a
// random bank with what PairwiseRelated works out. The last test makes one build fail and the next
// succeed. The bank has to be in place before RelatedSAQDict is called, since that call builds the
// dictionary.
class RelatedSAQ : public LookupsTest::LookupsTest {};

std::vector<qint64> Related(const Module_Database::RelatedSAQDictionary& dictionary, qint64 saqId)
{
    const QList<qint64> ids = dictionary.value(saqId);
    return std::vector<qint64>(ids.begin(), ids.end());
}

TEST_F(RelatedSAQ, LinksAndPDFsRelateAsTheRulesSay)
{
    UseBank(QStringLiteral(
        "INSERT INTO ShortAnswerQuestions VALUES"
        " (1, '', NULL, '', ''),"
        " (2, 'http://a', '', '', ''), (3, '', 'http://a', '', ''),"          // other slot: unrelated
        " (4, 'http://B/x', '', '', ''), (5, 'http://b/X', '', '', ''),"      // case ignored
        " (6, 'http://c', '', '', ''), (7, 'http://c ', '', '', ''),"         // blanks count
        " (10, 'x1', '', '', ''), (11, 'x1', 'y2', '', ''), (12, '', 'y2', '', ''),"
        " (20, '', '', 'z3', ''), (21, '', '', 'z3', ''),"
        " (32, '', '', '', 'n'), (35, 'm', '', '', 'n'), (37, '', '', '', ''), (39, 'm', '', '', ''),"
        " (40, '', '', '', ''), (41, '', '', '', ''),"
        " (50, '', '', '', ''), (51, '', '', '', ''), (52, '', '', '', ''), (53, '', '', '', ''),"
        " (54, '', '', '', '');"
        "INSERT INTO USModelAnswers (SAQ_fID, PDFName, TopicFolder) VALUES"
        " (20, 'p.pdf', 't'), (21, 'p.pdf', 't'),"
        " (35, 'q.pdf', 't1'), (37, 'q.pdf', 't1'),"
        " (40, 'r.pdf', 't2'), (40, 'r.pdf', 't2'), (41, 'R.PDF', 'T2'),"
        " (50, 'ab', 'c'), (51, 'a', 'bc'),"
        " (52, '', ''), (53, NULL, NULL),"
        " (999, 's.pdf', 't3'), (54, 's.pdf', 't3'), (999, 'u.pdf', 't3'), (54, 'u.pdf', 't3');"));
    const auto dictionary = RelatedSAQDict();
    ASSERT_TRUE(dictionary);
    // SAQ 35 shows the order: it shares link 'n' with 32, link 'm' with 39 and q.pdf in t1 with
    // 37. Matches by link come first, by id and whatever their slot, so the list is 32, 39, 37 and
    // not 32, 37, 39.
    const std::map<qint64, std::vector<qint64>> expected = {
        {1, {}}, {2, {}}, {3, {}}, {4, {5}}, {5, {4}}, {6, {}}, {7, {}},
        {10, {11}}, {11, {10, 12}}, {12, {11}},               // not transitive
        {20, {21}}, {21, {20}},                               // link and PDF: once
        {32, {35}}, {35, {32, 39, 37}}, {37, {35}}, {39, {35}},  // links ascending, then PDFs
        {40, {41}}, {41, {40}},                               // repeated rows, case ignored
        {50, {}}, {51, {}},                                   // name and folder stay apart
        {52, {}}, {53, {}},                                   // no PDF named: nothing shared
        {54, {999}},                                          // PDFs of an SAQ not in the bank: once
    };
    for (const auto& [saqId, ids] : expected)
        EXPECT_EQ(Related(*dictionary, saqId), ids) << "SAQ " << saqId;
    // An SAQ with no relations still has an entry, with an empty list, so all 23 SAQs count. The
    // loop above would not notice a surplus entry; the size does.
    EXPECT_EQ(dictionary->size(), static_cast<qsizetype>(expected.size()));
    // 999 has PDF rows but no row in ShortAnswerQuestions: it may stand in the list of 54 but gets
    // no entry of its own.
    EXPECT_FALSE(dictionary->contains(999));
    EXPECT_TRUE(Module_Database::LoadedRelatedSAQDict);
}

TEST_F(RelatedSAQ, HashingBuildGivesThePairwiseResultOnARandomBank)
{
    auto bank = NewBank();
    QRandomGenerator random(20240131);
    {
        Sqlite::Transaction transaction(*bank);
        Sqlite::Statement saq(*bank, QStringLiteral("INSERT INTO ShortAnswerQuestions VALUES (?, ?, ?, ?, ?)"));
        for (int id = 1; id <= 400; ++id) {
            saq.Bind(1, id);
            for (int slot = 0; slot < 4; ++slot) {
                // Mostly empty; a small pool of links, some differing only in case.
                const int pick = random.bounded(40);
                // Picks 0 to 27 of 40 leave the slot empty. The other twelve fall on the numbers 0
                // to 7, for instance 28 and 36 both on 4, so links are shared often.
                const QString link = pick < 28 ? QString() : QStringLiteral("http://m/%1").arg(pick % 8);
                saq.Bind(slot + 2, pick % 2 ? link.toUpper() : link);
            }
            saq.Step();
            // SQLite refuses new bindings on a statement that was stepped and not reset.
            saq.Reset();
        }
        Sqlite::Statement pdf(*bank, QStringLiteral("INSERT INTO USModelAnswers (SAQ_fID, PDFName, TopicFolder) VALUES (?, ?, ?)"));
        for (int row = 0; row < 150; ++row) {
            // Ids run from 1 to 419, so rows can name SAQs the bank lacks, 401 and up. Twelve
            // names in two folders make 24 PDFs at most for 150 rows, so many rows name the same
            // one.
            pdf.BindAll({static_cast<qint64>(random.bounded(1, 420)), QStringLiteral("f%1.pdf").arg(random.bounded(12)),
                         QStringLiteral("topic%1").arg(random.bounded(2))});
            pdf.Step();
            pdf.Reset();
        }
        transaction.Commit();
    }
    Module_Database::CloneInMemory(*bank);
    const auto dictionary = RelatedSAQDict();
    ASSERT_TRUE(dictionary);
    const auto expected = PairwiseRelated(*bank);
    ASSERT_EQ(dictionary->size(), static_cast<qsizetype>(expected.size()));
    for (const auto& [saqId, ids] : expected) {
        ASSERT_EQ(Related(*dictionary, saqId), ids) << "SAQ " << saqId;
        // Symmetric between SAQs of the bank.
        for (const qint64 other : ids)
            if (dictionary->contains(other)) {
                // A related id above 400 has no entry to look back from, hence the condition.
                EXPECT_TRUE(dictionary->value(other).contains(saqId)) << saqId << " and " << other;
            }
    }
}

TEST_F(RelatedSAQ, FailedBuildHoldsNothingAndTheNextGetBuilds)
{
    // The two SAQs share a link, but without the PDF table the build cannot finish. It must then
    // give nothing, not a dictionary made from links alone.
    auto bank = NewBank(QStringLiteral("INSERT INTO ShortAnswerQuestions (SAQ_ID, LinkModelAnswer1) VALUES (1, 'l'), (2, 'l');"
                                       "DROP TABLE USModelAnswers;"));
    Module_Database::CloneInMemory(*bank);
    EXPECT_FALSE(RelatedSAQDict());
    EXPECT_FALSE(Module_Database::LoadedRelatedSAQDict);
    // Created in the in-memory copy, because the next build reads that and not `bank`. The table
    // stays empty, so the shared link alone relates 1 and 2.
    Module_Database::InMemoryDB()->Execute(QStringLiteral("CREATE TABLE USModelAnswers (SAQ_fID INTEGER, PDFName TEXT, TopicFolder TEXT)"));
    const auto dictionary = RelatedSAQDict();
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(Related(*dictionary, 1), std::vector<qint64>{2});
    EXPECT_TRUE(Module_Database::LoadedRelatedSAQDict);
}

} // namespace
