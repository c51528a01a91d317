/*
 * Reads the rows behind the list pages from the main database and prepares them for the body
 * builders. A page kind picks a query, made of SQL text and bound values and built at each call
 * from the preferences then in force; its result goes back as a record set or as records with a
 * fixed set of keys for each kind. Records can then be tagged in place, with the first matching
 * keyword of their subtopic or with a group of related questions. A list query that fails is
 * logged and gives null or an empty list, while a missing key or an unsupported kind throws.
 * Between calls only the compiled keyword terms are kept here, under a mutex.
 */
#include "pages/topics/Module_ListRecords.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "lookups/Module_Database_Lookups.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QHash>
#include <algorithm>
#include <mutex>
#include <numeric>
#include <vector>

namespace Module_ListRecords {

namespace {

// Compiled keyword terms by their text. A term's meaning depends only on its text, so the
// cache stays right across content updates. Export and search may tag from other threads.
QHash<QString, QRegularExpression> gCompiledTerms;
std::mutex gCompiledTermsLock;

QRegularExpression CompiledTerm(const QString& term)
{
    std::lock_guard lock(gCompiledTermsLock);
    auto found = gCompiledTerms.constFind(term);
    if (found == gCompiledTerms.constEnd()) {
        // MultilineOption lets ^ and $ match at each line of a question. A term that does not
        // compile is cached like the others; FindMatch asks isValid() and counts it as not
        // matching.
        QRegularExpression expression(term, QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        expression.optimize();
        found = gCompiledTerms.insert(term, expression);
    }
    // The copy is made while the lock is still held, since an insert from another thread could
    // move the table's entries and leave `found` dangling. The caller then matches with its copy
    // outside the lock.
    return *found;
}

Sqlite::Connection& Main()
{
    return *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
}

// Runs a statement with bound values; a database error is reported here and gives null.
std::unique_ptr<Sqlite::RecordSet> SelectReported(const QString& sql, const QVariantList& values)
{
    // Only DatabaseError ends here; an exception of another type goes on to the caller.
    try {
        return Main().Select(sql, values);
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return nullptr;
}

// Binds a whole number as an integer whether it came as text or as a number: " 12 " becomes 12.
// Text that is no whole number, such as "A3", is bound as it stands, spaces included.
QVariant TopicValue(const QVariant& id)
{
    bool ok = false;
    const qlonglong number = id.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(id.toString());
}

// Only a missing key throws; a key that is there with a null value passes.
QVariant FilterValue(const QVariantMap& filter, const QString& key)
{
    const auto found = filter.constFind(key);
    if (found == filter.constEnd())
        throw KeyNotFoundError(QStringLiteral("Key not found: ") + key);
    return found.value();
}

bool NewSyllabusPool() { return PreferenceIs(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus")); }
QString NewSyllabus() { return Module_Global::App_().NewSyllabus; }

// Each count is grouped in its own subquery, so that a join adds at most one row per SAQ. Joined
// directly, 3 answers and 2 links would make 6 rows and spoil both counts. An SAQ without answers
// or links gets null, not 0. The query using this text must call its question table `saq`.
const QString kUserSubmittedCounts = QStringLiteral(
    "LEFT JOIN (SELECT SAQ_fID, COUNT(US_ID) AS USCount FROM USModelAnswers GROUP BY SAQ_fID) AS usm "
    "ON usm.SAQ_fID = saq.SAQ_ID "
    "LEFT JOIN (SELECT SAQ_fID, COUNT(USLink_ID) AS USLinkCount FROM USModelAnswerLinks GROUP BY SAQ_fID) AS usl "
    "ON usl.SAQ_fID = saq.SAQ_ID ");

// Ends in a comma, as does the MCQ list below, so a query has to name at least one more column
// after it.
const QString kSAQColumns = QStringLiteral(
    "saq.SAQ_ID, saq.PaperQuestionNo, saq.Question, saq.PassRate, saq.Comment, saq.QuestionImage, "
    "saq.LinkModelAnswer1, saq.LinkModelAnswer2, saq.LinkModelAnswer3, saq.LinkModelAnswer4, saq.QuestionSupplement, ");

const QString kMCQColumns = QStringLiteral(
    "mcq.MCQ_ID, mcq.Paper_fID, mcq.Question, mcq.A_Option, mcq.B_Option, mcq.C_Option, mcq.D_Option, "
    "mcq.E_Option, mcq.Answer, mcq.Reason, udm.Completed, udm.SelectedAnswer, mcq.ImageBase64, ");

// The text starts with AND and can only follow an existing WHERE condition. IFNULL makes a null
// answer or reason count as an empty one; with another preference value nothing is added and all
// questions stay in.
QString MCQAnswerPoolCondition()
{
    if (PreferenceIs(QStringLiteral("MCQAnswerPool"), QStringLiteral("NoAnswer")))
        return QStringLiteral("AND IFNULL(mcq.Answer, '') = '' ");
    if (PreferenceIs(QStringLiteral("MCQAnswerPool"), QStringLiteral("NoReason")))
        return QStringLiteral("AND IFNULL(mcq.Reason, '') = '' ");
    return {};
}

// Each ? in the text takes the next value in turn, so text and values must be extended in the same
// order.
struct Query {
    QString sql;
    QVariantList values;
};

// An objective linked to two subtopics of the topic gives two rows, one under each. The left joins
// keep objectives that have no user data or concepts, with null in those columns. `ud` is the
// schema name of the user data, which must be attached to this connection.
Query LearningObjectivesQuery(const QString& topicId)
{
    // The code is split so that its numbers sort as numbers: "BT_PO 1.12" gives the prefix BT_PO,
    // integer 1 and decimal 12, and so comes after "BT_PO 1.9". Prefixes are ranked by their first
    // two letters; one not in the CASE list gets 0 and comes first. JoinID settles ties.
    return {QStringLiteral(
                "SELECT jt.Join_ID AS JoinID, lo.LO_ID, lo.Code, lo.LearningObjective AS LO, lo.LinkResource1, "
                "lo.LinkResource2, lo.LinkResource3, "
                "substr(lo.Code, 1,  instr(lo.Code, ' ')-1) AS CodePrefix, "
                "CAST(substr(lo.Code, instr(lo.Code, ' ') + 1,  instr(lo.Code, '.') - instr(lo.Code, ' ') - 1) AS INTEGER) "
                "AS CodeInteger, "
                "CAST(substr(lo.Code, instr(lo.Code, '.') + 1) AS INTEGER) AS CodeDecimal, "
                "udlo.Completed, st.SubtopicName AS Subtopic, st.Subtopic_ID AS ST_ID, t.TopicName AS Topic, "
                "c.CategoryName AS Category, cc.ConceptCount "
                "FROM tblJoinSubtopicLO AS jt "
                "INNER JOIN LearningObjectives AS lo ON jt.LO_fID = lo.LO_ID "
                "LEFT JOIN ud.UserDataLO AS udlo ON udlo.LO_ID = lo.LO_ID "
                "INNER JOIN Subtopics AS st ON jt.Subtopic_fID = st.Subtopic_ID "
                "INNER JOIN Topics AS t ON st.Topic_fID = t.Topic_ID "
                "INNER JOIN Categories AS c ON t.Category_fID = c.Category_ID "
                "LEFT JOIN (SELECT LO_fID, COUNT(Join_ID) AS ConceptCount FROM tblJoinLOConcept GROUP BY LO_fID) AS cc "
                "ON cc.LO_fID = lo.LO_ID "
                "WHERE t.Topic_ID = ? "
                "ORDER BY st.SubtopicOrder, "
                "CASE upper(substr(CodePrefix, 1, 2)) WHEN 'AR' THEN 1 WHEN 'IT' THEN 2 WHEN 'BT' THEN 3 "
                "WHEN 'AT' THEN 4 WHEN 'SS' THEN 5 ELSE 0 END, "
                "CodePrefix, CodeInteger, CodeDecimal, JoinID"),
            {TopicValue(topicId)}};
}

// With `recordList` the columns keep the names that RecordKeys asks for; without it they are
// renamed to Subtopic, ST_ID and Topic, and Categories is joined for its name and order.
Query MCQsOfTopicQuery(const QVariant& topicId, bool recordList)
{
    QString sql = QStringLiteral("SELECT ") + kMCQColumns;
    sql += recordList ? QStringLiteral("st.SubtopicName, mcq.Subtopic_fID, st.SubtopicOrder, t.TopicName ")
                      : QStringLiteral("st.SubtopicName AS Subtopic, st.Subtopic_ID AS ST_ID, t.TopicName AS Topic, "
                                       "c.CategoryName AS Category ");
    sql += QStringLiteral("FROM MultipleChoiceQuestions AS mcq "
                          "LEFT JOIN ud.UserDataMCQ AS udm ON udm.MCQ_ID = mcq.MCQ_ID "
                          "INNER JOIN Subtopics AS st ON mcq.Subtopic_fID = st.Subtopic_ID "
                          "INNER JOIN Topics AS t ON st.Topic_fID = t.Topic_ID ");
    if (!recordList)
        sql += QStringLiteral("INNER JOIN Categories AS c ON t.Category_fID = c.Category_ID ");
    sql += QStringLiteral("WHERE t.Topic_ID = ? ") + MCQAnswerPoolCondition();
    // The record list leaves the order within a subtopic open: SortMCQs also goes by Keyword_fID,
    // which AddKeywordfID can add only after the rows are read.
    sql += recordList ? QStringLiteral("ORDER BY st.SubtopicOrder")
                      : QStringLiteral("ORDER BY c.CategoryOrder, t.TopicOrder, st.SubtopicOrder");
    return {sql, {TopicValue(topicId)}};
}

Query SAQsByPassRateQuery()
{
    // WHERE TRUE keeps every row and gives the optional AND below a condition to follow.
    Query query{QStringLiteral("SELECT ") + kSAQColumns +
                    QStringLiteral("uds.Completed AS udCompleted, usm.USCount, usl.USLinkCount "
                                   "FROM ShortAnswerQuestions AS saq "
                                   // Left join: an SAQ the user never touched is listed too.
                                   "LEFT JOIN ud.UserDataSAQ AS uds ON uds.SAQ_ID = saq.SAQ_ID ") +
                    kUserSubmittedCounts + QStringLiteral("WHERE TRUE "),
                {}};
    if (NewSyllabusPool()) {
        // The limit is bound as text and is itself included. A row whose PaperQuestionNo is null
        // fails the comparison and drops out of this pool.
        query.sql += QStringLiteral("AND saq.PaperQuestionNo >= ? ");
        query.values << NewSyllabus();
    }
    // SQLite sorts nulls before values in ascending order, so questions without a pass rate lead
    // the list.
    query.sql += QStringLiteral("ORDER BY saq.PassRate ASC");
    return query;
}

// No subtopic is joined, so a question is listed even if its subtopic is not found. The answer
// pool preference is not applied, and the order of the rows is left open.
Query MCQsOfPaperQuery(const QString& paper)
{
    return {QStringLiteral("SELECT mcq.MCQ_ID, mcq.Paper_fID, mcq.Question, mcq.A_Option, mcq.B_Option, mcq.C_Option, "
                           "mcq.D_Option, mcq.E_Option, mcq.ImageBase64, mcq.Answer, mcq.Reason, udm.Completed, "
                           "udm.SelectedAnswer "
                           "FROM MultipleChoiceQuestions AS mcq "
                           "LEFT JOIN ud.UserDataMCQ AS udm ON udm.MCQ_ID = mcq.MCQ_ID "
                           "WHERE mcq.Paper_fID = ?"),
            {paper}};
}

// Subtopic_fID is neither grouped nor aggregated in the subquery; SQLite takes such a column from
// the row that holds MIN(Join_ID), a rule other databases do not share. The inner joins drop an
// SAQ that has no subtopic link. The paper is compared with the first five characters of
// PaperQuestionNo, so "2015A" finds "2015A07", and a longer argument finds nothing.
Query SAQsOfPaperQuery(const QString& paper)
{
    // One row per SAQ of the paper, with the topic of its link with the smallest Join_ID.
    return {QStringLiteral("SELECT ") + kSAQColumns +
                QStringLiteral("uds.Completed AS udCompleted, usm.USCount, usl.USLinkCount, st.Topic_fID "
                               "FROM ShortAnswerQuestions AS saq "
                               // Left join: an SAQ without a user row still belongs to its paper.
                               "LEFT JOIN ud.UserDataSAQ AS uds ON uds.SAQ_ID = saq.SAQ_ID "
                               "INNER JOIN (SELECT MIN(Join_ID) AS Join_ID, SAQ_fID, Subtopic_fID FROM tblJoinSubtopicSAQ "
                               "GROUP BY SAQ_fID) AS jt ON jt.SAQ_fID = saq.SAQ_ID "
                               "INNER JOIN Subtopics AS st ON st.Subtopic_ID = jt.Subtopic_fID ") +
                kUserSubmittedCounts +
                QStringLiteral("WHERE substr(saq.PaperQuestionNo, 1, 5) = ? "
                               "ORDER BY saq.PaperQuestionNo"),
            {paper}};
}

// In subtopic order a question appears once for each of its links within the topic, so one linked
// to two subtopics stands under both. In the other two orders it appears once.
Query SAQsOfTopicQuery(const QVariant& topicId)
{
    const QVariant topic = TopicValue(topicId);
    // Any value of SAQOrder other than PassRate and Paper means subtopic order.
    const bool bySubtopic = !PreferenceIs(QStringLiteral("SAQOrder"), QStringLiteral("PassRate")) &&
                            !PreferenceIs(QStringLiteral("SAQOrder"), QStringLiteral("Paper"));
    Query query;
    query.sql = QStringLiteral("SELECT ") + kSAQColumns +
                QStringLiteral("uds.Completed, st.SubtopicName, st.Subtopic_ID, st.SubtopicOrder, t.TopicName, "
                               "c.CategoryName, usm.USCount, usl.USLinkCount ");
    if (bySubtopic) {
        query.sql += QStringLiteral("FROM tblJoinSubtopicSAQ AS jt "
                                    "INNER JOIN ShortAnswerQuestions AS saq ON jt.SAQ_fID = saq.SAQ_ID ");
    } else {
        // One row per SAQ: the link with the smallest Join_ID gives its subtopic.
        query.sql += QStringLiteral("FROM ShortAnswerQuestions AS saq "
                                    "INNER JOIN (SELECT min(j.Join_ID) AS Join_ID, j.SAQ_fID, j.Subtopic_fID, tt.Topic_ID, "
                                    "tt.TopicShortName FROM tblJoinSubtopicSAQ AS j "
                                    "INNER JOIN Subtopics AS s ON j.Subtopic_fID = s.Subtopic_ID "
                                    "INNER JOIN Topics AS tt ON s.Topic_fID = tt.Topic_ID "
                                    "WHERE tt.Topic_ID = ? GROUP BY j.SAQ_fID) AS jt ON jt.SAQ_fID = saq.SAQ_ID ");
        // This value belongs to the ? inside the subquery, which comes before the one in WHERE.
        // Filtering by topic there picks the smallest link among the topic's own: an SAQ with link
        // 5 in topic 1 and link 9 in topic 2 would otherwise be given link 5 and vanish from the
        // list of topic 2.
        query.values << topic;
    }
    query.sql += QStringLiteral("LEFT JOIN ud.UserDataSAQ AS uds ON uds.SAQ_ID = saq.SAQ_ID "
                                "INNER JOIN Subtopics AS st ON jt.Subtopic_fID = st.Subtopic_ID "
                                "INNER JOIN Topics AS t ON st.Topic_fID = t.Topic_ID "
                                "INNER JOIN Categories AS c ON t.Category_fID = c.Category_ID ") +
                 kUserSubmittedCounts + QStringLiteral("WHERE t.Topic_ID = ? ");
    query.values << topic;
    if (NewSyllabusPool()) {
        query.sql += QStringLiteral("AND saq.PaperQuestionNo >= ? ");
        query.values << NewSyllabus();
    }
    if (bySubtopic)
        query.sql += QStringLiteral("ORDER BY st.SubtopicOrder, saq.PaperQuestionNo DESC");
    else if (PreferenceIs(QStringLiteral("SAQOrder"), QStringLiteral("PassRate")))
        query.sql += QStringLiteral("ORDER BY saq.PassRate ASC");
    else
        query.sql += QStringLiteral("ORDER BY saq.PaperQuestionNo DESC");
    return query;
}

// Ends after its joins, so that a WHERE can follow directly. Both viva queries start from it and
// so supply every key RecordKeys gives for Vivas and ExamPaper. The inner joins leave out a viva
// whose subtopic, topic or category is not found.
const QString kVivaSelect = QStringLiteral(
    "SELECT v.Viva_ID, v.Paper_fID, v.DUZORVivaTopic, v.OpeningQuestion, v.Comment, v.RARAImageBase64, "
    "st.SubtopicName, v.Subtopic_fID, st.SubtopicOrder, t.TopicName, c.CategoryName "
    "FROM Vivas AS v "
    "INNER JOIN Subtopics AS st ON v.Subtopic_fID = st.Subtopic_ID "
    "INNER JOIN Topics AS t ON st.Topic_fID = t.Topic_ID "
    "INNER JOIN Categories AS c ON t.Category_fID = c.Category_ID ");

Query VivasOfTopicQuery(const QVariant& topicId)
{
    Query query{kVivaSelect + QStringLiteral("WHERE t.Topic_ID = ? "), {TopicValue(topicId)}};
    if (NewSyllabusPool()) {
        query.sql += QStringLiteral("AND v.Paper_fID >= ? ");
        query.values << NewSyllabus();
    }
    // Within a subtopic, vivas with a comment come first (2, with or without an image), then those
    // with only an image (1), then those with neither (0). Within each rank the highest Paper_fID
    // leads.
    query.sql += QStringLiteral(
        "ORDER BY c.CategoryOrder, t.TopicOrder, st.SubtopicOrder, "
        "CASE WHEN IFNULL(v.Comment, '') <> '' THEN 2 WHEN IFNULL(v.RARAImageBase64, '') <> '' THEN 1 ELSE 0 END DESC, "
        "v.Paper_fID DESC");
    return query;
}

// The new-syllabus limit is not applied to a paper asked for by name. Viva_ID comes last in the
// order, so that vivas of one subtopic keep a fixed sequence.
Query VivasOfPaperQuery(const QString& paper)
{
    return {kVivaSelect + QStringLiteral("WHERE v.Paper_fID = ? "
                                         "ORDER BY c.CategoryOrder, t.TopicOrder, st.SubtopicOrder, v.Viva_ID"),
            {paper}};
}

} // namespace

bool SameText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Case is ignored: a stored "newsyllabus" selects the same pool as "NewSyllabus".
bool PreferenceIs(const QString& key, const QString& value)
{
    return SameText(Module_Preferences::Store().Text(key), value);
}

// LearningObjectives and MCQs read only `topicId`, MCQsByPaper only `paper`, and SAQsByPassRate
// neither. Callers must test for null, which means the statement failed and was logged; a
// statement that found nothing gives a set without rows.
std::unique_ptr<Sqlite::RecordSet> GetMainDatabaseRecordSet(PageEnum kind, const QString& topicId, const QString& paper)
{
    Query query;
    switch (kind) {
    case PageEnum::LearningObjectives: query = LearningObjectivesQuery(topicId); break;
    case PageEnum::MCQs: query = MCQsOfTopicQuery(topicId, false); break;
    case PageEnum::SAQsByPassRate: query = SAQsByPassRateQuery(); break;
    case PageEnum::MCQsByPaper: query = MCQsOfPaperQuery(paper); break;
    default:
        throw UnsupportedFormatError(QStringLiteral("No record set for page %1").arg(static_cast<int>(kind)));
    }
    return SelectReported(query.sql, query.values);
}

std::unique_ptr<Sqlite::RecordSet> SAQsOfPaper(const QString& paper)
{
    const Query query = SAQsOfPaperQuery(paper);
    return SelectReported(query.sql, query.values);
}

// TryGetRecords looks these names up among the query's columns. A column not named here is
// dropped, as CategoryName of the SAQ query is, and a key without a column gets a null value, so
// renaming a column in the SQL empties its field without an error. The lists are static, so the
// reference stays valid.
const QStringList& RecordKeys(PageEnum kind)
{
    static const QStringList saq{"SAQ_ID", "PaperQuestionNo", "Question", "PassRate", "Comment", "LinkModelAnswer1",
                                 "LinkModelAnswer2", "LinkModelAnswer3", "LinkModelAnswer4", "QuestionSupplement",
                                 "Completed", "SubtopicName", "Subtopic_ID", "SubtopicOrder", "TopicName", "USCount",
                                 "USLinkCount", "QuestionImage"};
    static const QStringList mcq{"MCQ_ID", "Paper_fID", "Question", "A_Option", "B_Option", "C_Option", "D_Option",
                                 "E_Option", "Answer", "Reason", "Completed", "SelectedAnswer", "ImageBase64",
                                 "SubtopicName", "Subtopic_fID", "SubtopicOrder", "TopicName"};
    static const QStringList viva{"Viva_ID", "Paper_fID", "DUZORVivaTopic", "OpeningQuestion", "Comment",
                                  "RARAImageBase64", "SubtopicName", "Subtopic_fID", "SubtopicOrder", "TopicName",
                                  "CategoryName"};
    static const QStringList none;
    switch (kind) {
    case PageEnum::SAQs: return saq;
    case PageEnum::MCQs: return mcq;
    case PageEnum::Vivas:
    case PageEnum::ExamPaper: return viva;
    default: return none;
    }
}

// Tells a failed query, which gives nullopt after logging, from one that found nothing, which
// gives an empty list.
std::optional<RecordList> TryGetRecords(PageEnum kind, const QVariantMap& filter)
{
    Query query;
    switch (kind) {
    case PageEnum::SAQs: query = SAQsOfTopicQuery(FilterValue(filter, QStringLiteral("Topic_ID"))); break;
    case PageEnum::MCQs: query = MCQsOfTopicQuery(FilterValue(filter, QStringLiteral("Topic_ID")), true); break;
    case PageEnum::Vivas: query = VivasOfTopicQuery(FilterValue(filter, QStringLiteral("Topic_ID"))); break;
    case PageEnum::ExamPaper: {
        // Both keys are required: a missing Paper throws even when Type is not viva and the answer
        // would be an empty list.
        const QString paper = FilterValue(filter, QStringLiteral("Paper")).toString();
        if (!SameText(FilterValue(filter, QStringLiteral("Type")).toString(), QStringLiteral("viva")))
            return RecordList();
        query = VivasOfPaperQuery(paper);
        break;
    }
    default:
        throw UnsupportedFormatError(QStringLiteral("No record list for page %1").arg(static_cast<int>(kind)));
    }
    const auto rows = SelectReported(query.sql, query.values);
    if (!rows)
        return std::nullopt;
    const QStringList& keys = RecordKeys(kind);
    // The column number of each key, looked up once for all rows; -1 marks a key the query does
    // not supply.
    std::vector<int> columns;
    for (const QString& key : keys)
        columns.push_back(static_cast<int>(rows->Columns().indexOf(key)));
    // Each record's fields put in in the order of their keys, each at the end: a topic of a
    // large bank has thousands of records.
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Positions are sorted rather than the keys themselves, so that keys[i] and columns[i] stay
    // paired. For the viva keys the order starts 10, 4, 2: CategoryName, Comment, DUZORVivaTopic.
    std::sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    RecordList records;
    records.reserve(rows->Rows().size());
    for (const QVariantList& row : rows->Rows()) {
        Record record;
        for (const qsizetype index : order)
            record.insert(record.cend(), keys[index], columns[index] >= 0 ? row.at(columns[index]) : QVariant());
        records.push_back(std::move(record));
    }
    return records;
}

// A failed query looks like an empty topic here; a caller that has to tell them apart uses
// TryGetRecords.
RecordList GetRecords(PageEnum kind, const QVariantMap& filter)
{
    std::optional<RecordList> records = TryGetRecords(kind, filter);
    return records ? std::move(*records) : RecordList();
}

// ---- Keywords ----

KeywordClass::KeywordClass(qint64 id, qint64 subtopicId, const QString& regexString)
    : ID(id), Subtopic_ID(subtopicId), RegexString(regexString), SearchTerms(regexString.split(QLatin1Char(',')))
{
}

// Every term has to match, in whatever order they occur: "heart,rate" matches "Rate of the heart",
// since case is ignored. The comma parts the terms, so an expression such as a{1,2} cannot be used
// in one, and a space beside a comma belongs to its term.
bool KeywordClass::FindMatch(const QString& text) const
{
    if (SearchTerms.isEmpty())
        return false;
    for (const QString& term : SearchTerms) {
        const QRegularExpression expression = CompiledTerm(term);
        if (!expression.isValid() || !expression.match(text).hasMatch())
            return false;
    }
    return true;
}

// The order by Keyword_ID matters: AddKeywordfID takes the first match, so the lowest ID wins. A
// database error is not caught here, unlike in the list queries, and reaches the caller.
std::vector<KeywordClass> KeywordLookup(const QString& type, qint64 subtopicId)
{
    std::vector<KeywordClass> keywords;
    const auto rows = Main().Select(QStringLiteral("SELECT Keyword_ID, Regex FROM SubtopicKeywords "
                                                   "WHERE Type = ? AND Subtopic_fID = ? ORDER BY Keyword_ID ASC"),
                                    {type, subtopicId});
    for (const QVariantList& row : rows->Rows())
        keywords.emplace_back(row.at(0).toLongLong(), subtopicId, row.at(1).toString());
    return keywords;
}

void AddKeywordfID(RecordList& records, KeywordType type, qint64 topicId)
{
    const bool viva = type == KeywordType::Viva;
    const QString typeText = viva ? QStringLiteral("viva") : QStringLiteral("mcq");
    const QString questionKey = viva ? QStringLiteral("OpeningQuestion") : QStringLiteral("Question");

    // The keywords of all the topic's subtopics are read before the loop over the records, so the
    // number of queries depends on the subtopics and not on the questions.
    QHash<qint64, std::vector<KeywordClass>> keywordsBySubtopic;
    const auto subtopics = Main().Select(QStringLiteral("SELECT Subtopic_ID FROM Subtopics WHERE Topic_fID = ?"), {topicId});
    for (const QVariantList& row : subtopics->Rows()) {
        const qint64 subtopic = row.at(0).toLongLong();
        keywordsBySubtopic.insert(subtopic, KeywordLookup(typeText, subtopic));
    }

    // A record that matches no keyword gets no Keyword_fID at all, which the MCQ sort reads as
    // untagged. Should one record throw, those before it stay tagged.
    for (Record& record : records) {
        const QVariant subtopic = record.value(QStringLiteral("Subtopic_fID"));
        if (!record.contains(QStringLiteral("Subtopic_fID")))
            throw KeyNotFoundError(QStringLiteral("Key not found: Subtopic_fID"));
        const auto keywords = keywordsBySubtopic.constFind(subtopic.toLongLong());
        // A subtopic without keywords still has an entry, with an empty list, so a miss means that
        // the record is not from this topic.
        if (keywords == keywordsBySubtopic.constEnd())
            throw KeyNotFoundError(QStringLiteral("Subtopic %1 is not in topic %2").arg(subtopic.toString()).arg(topicId));
        const QString question = record.value(questionKey).toString();
        for (const KeywordClass& keyword : *keywords) {
            if (keyword.FindMatch(question)) {
                record.insert(QStringLiteral("Keyword_fID"), keyword.ID);
                break;
            }
        }
    }
}

// ---- Related SAQ groups ----

void AddSAQQuestionGroupfID(RecordList& records, const Module_Database::RelatedSAQDictionary& related)
{
    // For example, take five records of one subtopic with SAQs 10 to 14, where 10 lists 12 and 11
    // lists 14. Records 0 and 2 become group 0 with the first class, records 1 and 4 group 1 with
    // the second, and record 3 gets none of the three keys.
    static const QString classes[2] = {QStringLiteral(" relatedquestion1"), QStringLiteral(" relatedquestion2")};
    const QString grouped = QStringLiteral("Grouped");
    int classIndex = 0;
    auto required = [](const Record& record, const QString& key) {
        if (!record.contains(key))
            throw KeyNotFoundError(QStringLiteral("Key not found: ") + key);
        return record.value(key).toLongLong();
    };
    // Each record's ids read once, and the records of each SAQ found by its id: a group's
    // members are looked for among its starter's relatives, not among every later record.
    struct Row {
        qint64 saq = 0;
        qint64 subtopic = 0;
        bool grouped = false;
    };
    std::vector<Row> rows(records.size());
    // An SAQ can have several records, one for each subtopic link, hence a list of positions for
    // each id.
    QHash<qint64, std::vector<size_t>> recordsOfSAQ;
    for (size_t at = 0; at < records.size(); ++at) {
        Row& row = rows[at];
        row.grouped = records[at].value(grouped, false).toBool();
        // A record grouped before this call neither starts nor joins a group now, and its ids are
        // not required.
        if (row.grouped)
            continue;
        row.saq = required(records[at], QStringLiteral("SAQ_ID"));
        row.subtopic = required(records[at], QStringLiteral("Subtopic_ID"));
        recordsOfSAQ[row.saq].push_back(at);
    }
    // Sets the flag in the record and in `rows` together: the loops below test only `rows`, while
    // a later call reads the record.
    auto mark = [&](size_t at, qsizetype group) {
        Record& record = records[at];
        record.insert(QStringLiteral("QuestionGroup_fID"), static_cast<qint64>(group));
        record.insert(grouped, true);
        record.insert(QStringLiteral("RelatedSAQGroup"), classes[classIndex]);
        rows[at].grouped = true;
    };
    // A group's id is the position of its first record at the time of this call, so sorting or
    // removing records afterwards breaks the link between id and position.
    for (size_t start = 0; start < records.size(); ++start) {
        if (rows[start].grouped)
            continue;
        int members = 0;
        // Only the starter's own relatives are looked at. If 10 lists 12 and only 12 lists 13,
        // then 13 stays out of the group, because 12 is grouped by then and starts none.
        for (const qint64 relative : related.value(rows[start].saq)) {
            const auto found = recordsOfSAQ.constFind(relative);
            if (found == recordsOfSAQ.constEnd())
                continue;
            // A record an earlier group took keeps that group: one id and class per record.
            for (const size_t later : *found) {
                // Earlier records have had their turn as starter, and the strict comparison also
                // keeps a starter from joining itself. The same SAQ under another subtopic is left
                // for a group there.
                if (later > start && !rows[later].grouped && rows[later].subtopic == rows[start].subtopic) {
                    mark(later, static_cast<qsizetype>(start));
                    ++members;
                }
            }
        }
        if (members > 0) {
            mark(start, static_cast<qsizetype>(start));
            // Changed only after the starter is marked, because `mark` reads classIndex when it is
            // called. A starter without members uses up no class, so successive groups alternate
            // between the two.
            classIndex = (classIndex + 1) % 2;
        }
    }
}

void AddSAQQuestionGroupfID(RecordList& records)
{
    // Held in a local so that the dictionary outlives the call below, which only borrows it.
    const auto related = Module_Database::RelatedSAQDict();
    AddSAQQuestionGroupfID(records, *RequireObject(related.get(), "Module_Database.RelatedSAQDict"));
}

} // namespace Module_ListRecords
