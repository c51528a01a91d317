// The record queries of the list pages on a bank built to show every order and pool rule,
// the keyword tagging of MCQs and vivas, and the related SAQ groups.

#include "pages/PagesTestSupport.h"

#include "lookups/Module_Database_Lookups.h"
#include "pages/topics/Module_ListBodies.h"

using namespace PagesTest;
using Module_ListRecords::GetMainDatabaseRecordSet;
using Module_ListRecords::GetRecords;
using Module_ListRecords::Record;
using Module_ListRecords::RecordList;
using Module_Navigation::PageEnum;

namespace {

// Checks what the list queries return, without any page: a test sets the preferences that steer a
// query, asks for the records of a topic or paper, and compares the ids in sequence with a
// hand-built bank. GetRecords gives a list of maps and GetMainDatabaseRecordSet a cursor over
// rows, and several tests hold both to the same result. The tagging and grouping steps are then
// run on such lists, which they change in place.
class ListRecordsTest : public PagesTest::PagesTest {};

// Builds the parameter map of a topic query. It takes a QVariant so that tests can pass the id as
// text or as a number.
QVariantMap Topic(const QVariant& id) { return {{QStringLiteral("Topic_ID"), id}}; }

// The ids stand in the expected order and are compared as a sequence, so a right set in the wrong
// order fails.
struct SAQCase {
    const char* order;
    const char* paperPool;
    std::vector<qint64> ids;
};

TEST_F(ListRecordsTest, SAQsOfATopicFollowOrderAndPaperPool)
{
    const SAQCase cases[] = {
        // One row per subtopic link: 203 stands under both of its subtopics.
        {"Subtopic", "AllPapers", {203, 201, 200, 202, 203, 204}},
        {"PassRate", "AllPapers", {202, 204, 200, 201, 203}},
        {"Paper", "AllPapers", {202, 203, 201, 200, 204}},
        {"subtopic", "NewSyllabus", {203, 201, 202, 203}},
        {"Paper", "newsyllabus", {202, 203, 201}},
        {"PassRate", "NewSyllabus", {202, 201, 203}},
    };
    // Subtopic order gives 6 rows and the two others 5, because they list each SAQ once.
    // NewSyllabus takes 200 and 204 away and leaves the order of the rest alone. The lower-case
    // entries show that the stored values are compared without regard to case.
    for (const SAQCase& test : cases) {
        SetPreference(QStringLiteral("SAQOrder"), QLatin1String(test.order));
        SetPreference(QStringLiteral("PaperPool"), QLatin1String(test.paperPool));
        // The topic id may come as text or as a number.
        EXPECT_EQ(Ids(GetRecords(PageEnum::SAQs, Topic(QStringLiteral("1"))), QStringLiteral("SAQ_ID")), test.ids)
            << test.order << " " << test.paperPool;
        EXPECT_EQ(Ids(GetRecords(PageEnum::SAQs, Topic(1)), QStringLiteral("SAQ_ID")), test.ids);
    }
}

TEST_F(ListRecordsTest, SAQRecordsCarryTheirKeysProgressAndCounts)
{
    // An order with one row per SAQ, so the size is the number of SAQs and each id is found once.
    SetPreference(QStringLiteral("SAQOrder"), QStringLiteral("PassRate"));
    const RecordList records = GetRecords(PageEnum::SAQs, Topic(1));
    ASSERT_EQ(records.size(), 5u);
    // The number rules out surplus keys, the loop after it missing ones.
    EXPECT_EQ(records.front().keys().size(), 18);
    for (const QString& key : Module_ListRecords::RecordKeys(PageEnum::SAQs))
        EXPECT_TRUE(records.front().contains(key)) << key.toStdString();
    // An id that is not found gives an empty record, whose values are all null. The isNull checks
    // below would accept that, so they mean something only together with the size check above.
    const auto byId = [&](qint64 id) {
        for (const Record& record : records)
            if (record.value(QStringLiteral("SAQ_ID")).toLongLong() == id)
                return record;
        return Record();
    };
    // One row per SAQ takes the subtopic of its link with the smallest Join_ID.
    EXPECT_EQ(byId(203).value(QStringLiteral("Subtopic_ID")).toLongLong(), 11);
    // Progress and counts without anything behind them stay null and do not become 0: SAQ 200 has
    // a USCount of 2 and a null USLinkCount.
    EXPECT_EQ(byId(200).value(QStringLiteral("Completed")).toInt(), 1);
    EXPECT_EQ(byId(200).value(QStringLiteral("USCount")).toInt(), 2);
    EXPECT_TRUE(byId(200).value(QStringLiteral("USLinkCount")).isNull());
    EXPECT_EQ(byId(201).value(QStringLiteral("USLinkCount")).toInt(), 1);
    EXPECT_TRUE(byId(201).value(QStringLiteral("Completed")).isNull());
    EXPECT_TRUE(byId(202).value(QStringLiteral("Completed")).isNull());
    EXPECT_TRUE(byId(202).value(QStringLiteral("USCount")).isNull());
}

TEST_F(ListRecordsTest, AllSAQsByPassRateKeepSAQsWithoutUserDataRows)
{
    auto all = GetMainDatabaseRecordSet(PageEnum::SAQsByPassRate, QString(), QString());
    ASSERT_TRUE(all);
    EXPECT_EQ(Ids(*all, QStringLiteral("SAQ_ID")), (std::vector<qint64>{202, 204, 200, 201, 203}));
    // Single fields are read from the current row, so the position is set here and does not depend
    // on where Ids left the set.
    all->MoveFirst();
    EXPECT_EQ(all->Integer(QStringLiteral("SAQ_ID")), 202);
    // The first row is the interesting one: 202 has no progress to show, and it is listed all the
    // same.
    EXPECT_TRUE(all->IsNull(QStringLiteral("udCompleted")));
    SetPreference(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"));
    auto recent = GetMainDatabaseRecordSet(PageEnum::SAQsByPassRate, QString(), QString());
    EXPECT_EQ(Ids(*recent, QStringLiteral("SAQ_ID")), (std::vector<qint64>{202, 201, 203}));
}

TEST_F(ListRecordsTest, MCQAnswerPoolKeepsMissingAnswersOrReasons)
{
    // The ids are in ascending order because the results are sorted before the comparison. 302
    // lacks the answer but has a reason, 303 the reverse, and 301 lacks both.
    const std::pair<const char*, std::vector<qint64>> cases[] = {
        {"All", {300, 301, 302, 303}},
        // NULL and empty count as missing; a single blank does not.
        {"NoAnswer", {301, 302}},
        {"noreason", {301, 303}},
    };
    for (const auto& [pool, ids] : cases) {
        SetPreference(QStringLiteral("MCQAnswerPool"), QLatin1String(pool));
        // The pool decides which questions are listed; their order is not the matter here, so it
        // is sorted away.
        std::vector<qint64> listed = Ids(GetRecords(PageEnum::MCQs, Topic(1)), QStringLiteral("MCQ_ID"));
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, ids) << pool;
        // The cursor goes through the same pool rule as the list, with the topic given as text.
        auto set = GetMainDatabaseRecordSet(PageEnum::MCQs, QStringLiteral("1"), QString());
        std::vector<qint64> setIds = Ids(*set, QStringLiteral("MCQ_ID"));
        std::sort(setIds.begin(), setIds.end());
        EXPECT_EQ(setIds, ids) << pool;
    }
    const RecordList records = GetRecords(PageEnum::MCQs, Topic(1));
    EXPECT_EQ(records.front().keys().size(), 17);
}

TEST_F(ListRecordsTest, LearningObjectivesSortByCodeRankAndNumber)
{
    auto records = GetMainDatabaseRecordSet(PageEnum::LearningObjectives, QStringLiteral("1"), QString());
    ASSERT_TRUE(records);
    // Unranked prefix first, then AR by number (.9 before .10), IT, SS; the shared objective twice.
    EXPECT_EQ(Ids(*records, QStringLiteral("LO_ID")), (std::vector<qint64>{103, 101, 100, 102, 104, 104}));
    // Two steps on from the first row lead to the third, objective 100, which has the code number
    // 10. Compared as text, 10 would have come before 9.
    records->MoveFirst();
    records->MoveNext();
    records->MoveNext();
    EXPECT_EQ(records->Integer(QStringLiteral("ConceptCount")), 2);
    EXPECT_EQ(records->Integer(QStringLiteral("Completed")), 1);
    EXPECT_EQ(records->Text(QStringLiteral("CodePrefix")), "AR");
    EXPECT_EQ(records->Integer(QStringLiteral("CodeDecimal")), 10);
    // A topic without objectives gives a set with no rows, not a null pointer; null is what a
    // failed query gives.
    auto empty = GetMainDatabaseRecordSet(PageEnum::LearningObjectives, QStringLiteral("2"), QString());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->RecordCount(), 0);
}

TEST_F(ListRecordsTest, VivasOfATopicAndOfAPaper)
{
    EXPECT_EQ(Ids(GetRecords(PageEnum::Vivas, Topic(QStringLiteral("1"))), QStringLiteral("Viva_ID")),
              (std::vector<qint64>{401, 404, 402, 400, 403}));
    SetPreference(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"));
    // The pool takes 401 and 403 away and keeps the order of the others.
    EXPECT_EQ(Ids(GetRecords(PageEnum::Vivas, Topic(1)), QStringLiteral("Viva_ID")), (std::vector<qint64>{404, 402, 400}));
    const QVariantMap paper{{QStringLiteral("Paper"), QStringLiteral("2013A")}, {QStringLiteral("Type"), QStringLiteral("VIVA")}};
    EXPECT_EQ(Ids(GetRecords(PageEnum::ExamPaper, paper), QStringLiteral("Viva_ID")), (std::vector<qint64>{400}));
    // A type other than VIVA gives an empty list here, not an error.
    const QVariantMap other{{QStringLiteral("Paper"), QStringLiteral("2013A")}, {QStringLiteral("Type"), QStringLiteral("mcq")}};
    EXPECT_TRUE(GetRecords(PageEnum::ExamPaper, other).empty());
    auto byPaper = GetMainDatabaseRecordSet(PageEnum::MCQsByPaper, QString(), QStringLiteral("2014A"));
    EXPECT_EQ(Ids(*byPaper, QStringLiteral("MCQ_ID")), (std::vector<qint64>{302}));
}

TEST_F(ListRecordsTest, ValuesAreBoundAndFailuresReportedOnce)
{
    // A topic id or paper that looks like SQL is only ever a value.
    EXPECT_TRUE(GetRecords(PageEnum::SAQs, Topic(QStringLiteral("1 OR 1=1"))).empty());
    // Put into the SQL text, this value would close the quote and make the condition true for each
    // row. Bound, it is a paper name that nothing matches.
    auto injected = GetMainDatabaseRecordSet(PageEnum::MCQsByPaper, QString(), QStringLiteral("x' OR '1'='1"));
    ASSERT_TRUE(injected);
    EXPECT_EQ(injected->RecordCount(), 0);
    // A missing parameter is the caller's mistake and throws, while a query that fails is reported
    // and gives an empty result.
    EXPECT_THROW(GetRecords(PageEnum::SAQs, {}), KeyNotFoundError);

    // Without this table the three MCQ calls below fail, each in its own form: no value, an empty
    // list, a null pointer. A caller of GetRecords therefore cannot tell a failure from a topic
    // without questions.
    Bank().Execute(QStringLiteral("DROP TABLE ud.UserDataMCQ"));
    dialogs->dialogAnswers.assign(3, DialogButton::Action);   // the error prompts
    EXPECT_FALSE(Module_ListRecords::TryGetRecords(PageEnum::MCQs, Topic(1)).has_value());
    EXPECT_TRUE(GetRecords(PageEnum::MCQs, Topic(1)).empty());
    EXPECT_EQ(GetMainDatabaseRecordSet(PageEnum::MCQs, QStringLiteral("1"), QString()), nullptr);
    // Each failed query gave exactly one error prompt.
    EXPECT_EQ(dialogs->messageDialogs.size(), 3u);
}

// The pattern is cut at its commas and each piece is searched for as a regular expression by
// itself, which is why the order of the words in the text does not matter.
TEST_F(ListRecordsTest, KeywordTermsMatchAnywhereIgnoringCase)
{
    using Module_ListRecords::KeywordClass;
    const struct {
        const char* regex;
        const char* text;
        bool match;
    } cases[] = {
        {"preload", "PRELOAD in sepsis", true},
        {"output,cardiac", "cardiac output", true},      // either order
        {"cardiac,renal", "cardiac output", false},      // every term must match
        {"cardiac, output", "cardiac output", true},     // the blank stays in the term
        {"cardiac, output", "cardiac;output", false},
        {"^heart", "rate\nheart", true},                 // ^ at every line start
        {"[", "[", false},                               // an invalid term never matches
        {"", "anything", true},                          // one empty term matches everywhere
    };
    for (const auto& test : cases)
        EXPECT_EQ(KeywordClass(1, 1, QLatin1String(test.regex)).FindMatch(QLatin1String(test.text)), test.match)
            << test.regex << " / " << test.text;
    // The empty piece between the commas is kept as a term. It matches everywhere, so it never
    // stops a keyword from matching.
    EXPECT_EQ(KeywordClass(1, 1, QStringLiteral("a,,b")).SearchTerms.size(), 3);
}

TEST_F(ListRecordsTest, KeywordTaggingTakesTheFirstKeywordOfTheRecordsSubtopic)
{
    RecordList mcqs = GetRecords(PageEnum::MCQs, Topic(1));
    // Writes Keyword_fID into the records of the list itself; sorting and grouping afterwards rely
    // on it.
    Module_ListRecords::AddKeywordfID(mcqs, Module_ListRecords::KeywordType::MCQ, 1);
    // Values are kept as QVariant so that a record without a keyword can be told from one with a
    // number.
    QMap<qint64, QVariant> tags;
    for (const Record& record : mcqs)
        tags.insert(record.value(QStringLiteral("MCQ_ID")).toLongLong(), record.value(QStringLiteral("Keyword_fID")));
    EXPECT_EQ(tags.value(300).toLongLong(), 1);    // matches keywords 1 and 2: the smaller id
    EXPECT_EQ(tags.value(302).toLongLong(), 1);
    EXPECT_FALSE(tags.value(301).isValid());       // "heart" is a viva keyword
    EXPECT_FALSE(tags.value(303).isValid());       // "afterload" belongs to another subtopic

    // Must come after the tagging, since the keyword is the first thing it sorts by: 302 and 300
    // share keyword 1, and the untagged 301 and 303 follow.
    Module_ListBodies::SortMCQs(mcqs);
    // Within a keyword the later year first; untagged after every tagged one.
    EXPECT_EQ(Ids(mcqs, QStringLiteral("MCQ_ID")), (std::vector<qint64>{302, 300, 301, 303}));

    RecordList vivas = GetRecords(PageEnum::Vivas, Topic(1));
    Module_ListRecords::AddKeywordfID(vivas, Module_ListRecords::KeywordType::Viva, 1);
    for (const Record& record : vivas) {
        const qint64 id = record.value(QStringLiteral("Viva_ID")).toLongLong();
        // 0 stands for untagged, because a missing value converts to 0. Viva 402, for one, must
        // have no keyword.
        const qint64 expected = id == 404 ? 4 : (id == 400 || id == 401 ? 6 : 0);
        EXPECT_EQ(record.value(QStringLiteral("Keyword_fID")).toLongLong(), expected) << id;
    }

    RecordList foreign{{{QStringLiteral("Subtopic_fID"), 20}, {QStringLiteral("Question"), QStringLiteral("x")}}};
    EXPECT_THROW(Module_ListRecords::AddKeywordfID(foreign, Module_ListRecords::KeywordType::MCQ, 1), KeyNotFoundError);
}

// A record with just the two fields that the grouping needs here; the last check below leaves the
// subtopic out.
Record SAQ(qint64 id, qint64 subtopic)
{
    return {{QStringLiteral("SAQ_ID"), id}, {QStringLiteral("Subtopic_ID"), subtopic}};
}

// A group's id is the list position of the record that starts it, not an SAQ id. The SAQ at
// position n has the id n + 1, so the entry {6, {7}} ties positions 5 and 6 together as group 5.
TEST_F(ListRecordsTest, RelatedGroupsFollowTheStartersListWithinItsSubtopic)
{
    // 0 lists 2, 1 lists nothing, 2 lists 0; 3 and 4 relate but stand in different subtopics;
    // 5, 6 and 7, 8 form the next two groups.
    RecordList records{SAQ(1, 10), SAQ(2, 10), SAQ(3, 10), SAQ(4, 10), SAQ(5, 11), SAQ(6, 11), SAQ(7, 11), SAQ(8, 11), SAQ(9, 11)};
    const Module_Database::RelatedSAQDictionary related{{1, {3}}, {3, {1}}, {4, {5}}, {5, {4}}, {6, {7}}, {8, {9}}};
    Module_ListRecords::AddSAQQuestionGroupfID(records, related);
    // The default is -1 because 0 is a real group, the one started by the first record.
    const auto group = [&](size_t index) { return records[index].value(QStringLiteral("QuestionGroup_fID"), -1).toLongLong(); };
    const auto cls = [&](size_t index) { return records[index].value(QStringLiteral("RelatedSAQGroup")).toString(); };
    EXPECT_EQ(group(0), 0);
    EXPECT_EQ(group(2), 0);
    EXPECT_EQ(cls(0), " relatedquestion1");
    EXPECT_EQ(cls(2), " relatedquestion1");
    // Records outside a group do not get the key at all, so code after this can test for its
    // presence.
    EXPECT_FALSE(records[1].contains(QStringLiteral("Grouped")));
    EXPECT_FALSE(records[3].contains(QStringLiteral("Grouped")));
    EXPECT_FALSE(records[4].contains(QStringLiteral("Grouped")));
    EXPECT_EQ(group(5), 5);
    EXPECT_EQ(group(6), 5);
    // The class changes with each new group, 1, 2 and then 1 again, so that groups next to each
    // other look different.
    EXPECT_EQ(cls(5), " relatedquestion2");
    EXPECT_EQ(group(7), 7);
    EXPECT_EQ(group(8), 7);
    EXPECT_EQ(cls(8), " relatedquestion1");

    // The second record has no subtopic, and without one it cannot be decided whether two SAQs may
    // share a group, so the call throws.
    RecordList broken{SAQ(1, 10), {{QStringLiteral("SAQ_ID"), 2}}};
    EXPECT_THROW(Module_ListRecords::AddSAQQuestionGroupfID(broken, related), KeyNotFoundError);
}

} // namespace
