/*
 * Counts the questions of a category by topic, draws a random test, records it and builds its
 * page. DrawTest has one of three builders describe the draw as a DrawStatement, and DrawRows runs
 * it in two queries, first for the candidate keys and then for the full rows of those drawn. The
 * record set that comes back is what RecordTest and TestBody walk; both rewind it before and
 * after. Throughout, values are bound by position, so each value must be added in the order its
 * mark appears in the finished SQL.
 */
#include "practice/TestDraws.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

#include <QSet>
#include <algorithm>
#include <unordered_map>

namespace TestDraws {

namespace {

// Pass-rate bounds and MCQ times, by difficulty index.
constexpr double PassRateBounds[] = {1.0, 0.6, 0.4, 0.3};
// Indexed by DifficultyIndex, so this table and the pass-rate bounds both need an entry for each
// index from 0 to 3.
constexpr int SecondsPerQuestion[] = {60, 45, 30, 15};
constexpr int SAQSecondsPerQuestion = 600;

// Keeps table lookups in bounds: 2 stays 2, while -1 or 7 becomes 0, the entry with the widest
// pass-rate bound and the longest time.
int DifficultyIndex(int difficulty) { return difficulty >= 0 && difficulty <= 3 ? difficulty : 0; }

// Placeholders for an IN list: 3 gives "?,?,?", and 0 gives an empty text.
QString Marks(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Wraps keys for binding, one value per mark and in the same order.
QVariantList Values(const QList<qint64>& numbers)
{
    QVariantList values;
    for (qint64 number : numbers)
        values << number;
    return values;
}

// The concept types of a type index; empty for all types.
QStringList ConceptTypes(int conceptType)
{
    if (conceptType == 1)
        return {QStringLiteral("Definition"), QStringLiteral("Equation"), QStringLiteral("Law")};
    if (conceptType == 2)
        return {QStringLiteral("Diagram")};
    // Index 0 and any unknown index end here. Callers then leave the TypeFlag condition out
    // altogether, as an empty IN list would match nothing.
    return {};
}

// Read each time a statement is built, not kept from an earlier call.
QString NewSyllabus() { return Module_Global::App_().NewSyllabus; }

// ---- Counts ----

const QString CountColumns = QStringLiteral("SELECT Category_ID, CategoryName, Topic_ID, TopicShortName, ");
// One row per topic. A topic names its category itself, so the category columns do not vary within
// a group.
const QString CountOrder = QStringLiteral(" GROUP BY Topic_ID ORDER BY CategoryOrder, TopicOrder");
// One link per SAQ, the one with the lowest Join_ID (SQLite takes the other columns of a
// MIN() group from that row).
const QString FirstSAQLinks = QStringLiteral("(SELECT MIN(Join_ID), Subtopic_fID, SAQ_fID FROM tblJoinSubtopicSAQ GROUP BY SAQ_fID)");

// Adds its filter values, if any, to the values; CountTopics adds the category id after them,
// matching the final WHERE. FirstSAQLinks makes a question linked to several subtopics count once,
// under the subtopic of its lowest Join_ID.
QString SAQCount(const std::optional<CountFilter>& filter, QVariantList& values)
{
    QString sql = CountColumns;
    if (!filter) {
        // Archived questions drop their rows; subtopics without questions stay and count 0.
        sql += QStringLiteral("COUNT(saq.SAQ_ID) AS Total, SUM(IFNULL(saq.Completed, 0)) AS Completed "
                              "FROM Categories INNER JOIN Topics ON Category_ID = Category_fID "
                              "INNER JOIN Subtopics ON Topic_ID = Topic_fID "
                              "LEFT JOIN ") + FirstSAQLinks + QStringLiteral(" AS jt ON Subtopic_ID = jt.Subtopic_fID "
                              "LEFT JOIN ud.UserDataSAQ AS saq ON jt.SAQ_fID = saq.SAQ_ID "
                              "LEFT JOIN ShortAnswerQuestions ON jt.SAQ_fID = ShortAnswerQuestions.SAQ_ID "
                              "WHERE Category_ID = ? AND Archived IS NULL");
        return sql + CountOrder;
    }
    // The filters sit inside the join: every subtopic row stays, only the counts change.
    sql += QStringLiteral("COUNT(uds.SAQ_ID) AS Total, SUM(IFNULL(uds.Completed, 0)) AS Completed "
                          "FROM Categories INNER JOIN Topics ON Category_ID = Category_fID "
                          "INNER JOIN Subtopics ON Topic_ID = Topic_fID "
                          "LEFT JOIN ") + FirstSAQLinks + QStringLiteral(" AS jt ON Subtopic_ID = jt.Subtopic_fID "
                          "LEFT JOIN (SELECT SAQ_ID FROM ShortAnswerQuestions WHERE Archived IS NULL "
                          "AND PaperQuestionNo >= ? AND PassRate >= 0 AND PassRate <= ?) AS saq ON saq.SAQ_ID = jt.SAQ_fID "
                          "LEFT JOIN ud.UserDataSAQ AS uds ON uds.SAQ_ID = saq.SAQ_ID "
                          "WHERE Category_ID = ?");
    // The paper bound is compared as text, which follows the years because question numbers begin
    // with them. Difficulty 2 gives a pass-rate bound of 0.4, so an SAQ at 0.35 counts and one at
    // 0.5 does not. A missing pass rate fails the comparison and is left out at every difficulty.
    values << (filter->paperPool == PaperPoolEnum::AllPapers ? QStringLiteral("1998A") : NewSyllabus())
           << PassRateBound(filter->difficulty);
    return sql + CountOrder;
}

// A subtopic without MCQs has a null Archived from the left join, so it passes the WHERE and adds
// 0 to its topic.
QString MCQCount()
{
    // No pool, difficulty or type filter applies to MCQ counts.
    return CountColumns + QStringLiteral("COUNT(udm.MCQ_ID) AS Total, SUM(IFNULL(udm.Completed, 0)) AS Completed "
                                         "FROM Categories INNER JOIN Topics ON Category_ID = Category_fID "
                                         "INNER JOIN Subtopics ON Topic_ID = Topic_fID "
                                         "LEFT JOIN MultipleChoiceQuestions AS m ON m.Subtopic_fID = Subtopic_ID "
                                         "LEFT JOIN ud.UserDataMCQ AS udm ON udm.MCQ_ID = m.MCQ_ID "
                                         "WHERE Category_ID = ? AND Archived IS NULL") + CountOrder;
}

// The type filter sits in the inner SELECT, ahead of the category condition in the finished text,
// so its values are added here, before CountTopics adds the category id.
QString ConceptCount(const std::optional<CountFilter>& filter, QVariantList& values)
{
    // A null question has a null length, so concepts with a missing or an empty question are both
    // left out.
    QString inner = QStringLiteral("SELECT Concept_ID, ConceptGroup_fID FROM Concepts WHERE LENGTH(ConceptQuestion) > 0");
    const QStringList types = filter ? ConceptTypes(filter->conceptType) : QStringList();
    if (!types.isEmpty()) {
        inner += QStringLiteral(" AND TypeFlag IN (") + Marks(types.size()) + QLatin1Char(')');
        for (const QString& type : types)
            values << type;
    }
    // Concept groups are left-joined: every topic of the category has a row.
    return CountColumns + QStringLiteral("COUNT(udc.Concept_ID) AS Total, SUM(IFNULL(udc.Completed, 0)) AS Completed "
                                         "FROM Categories INNER JOIN Topics ON Category_ID = Category_fID "
                                         "LEFT JOIN ConceptGroups ON ConceptGroups.Topic_fID = Topic_ID "
                                         "LEFT JOIN (") + inner + QStringLiteral(") AS c ON c.ConceptGroup_fID = ConceptGroup_ID "
                                         "LEFT JOIN ud.UserDataConcept AS udc ON udc.Concept_ID = c.Concept_ID "
                                         "WHERE Category_ID = ?") + CountOrder;
}

// ---- Draws ----

struct DrawStatement {
    QString idColumn;       // the question key, as the statement names it
    QString columns;        // what the question blocks read
    QString from;           // tables and filters, ending in a WHERE clause
    // One value per mark in `from`, in the same order. The column list stands before `from` in the
    // SQL, so a mark there would shift them all.
    QVariantList values;
};

// The inner join to ud.UserDataSAQ means that only SAQs with a progress row can be drawn. The
// model-answer counts are grouped by SAQ before they are joined, so they add no rows.
DrawStatement SAQDraw(const DrawChoice& choice)
{
    DrawStatement draw;
    draw.idColumn = QStringLiteral("saq.SAQ_ID");
    // The key must be the first column: DrawRows reads it there to restore the order drawn.
    draw.columns = QStringLiteral("saq.SAQ_ID AS SAQ_ID, PaperQuestionNo, Question, PassRate, Comment, QuestionImage, "
                                  "LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, LinkModelAnswer4, QuestionSupplement, "
                                  "uds.Completed AS udCompleted, USCount, USLinkCount, Topic_fID");
    draw.from = QStringLiteral("FROM ShortAnswerQuestions AS saq "
                               "INNER JOIN ud.UserDataSAQ AS uds ON uds.SAQ_ID = saq.SAQ_ID "
                               "LEFT JOIN (SELECT COUNT(US_ID) AS USCount, SAQ_fID FROM USModelAnswers GROUP BY SAQ_fID) "
                               "AS us ON us.SAQ_fID = uds.SAQ_ID "
                               "LEFT JOIN (SELECT COUNT(USLink_ID) AS USLinkCount, SAQ_fID FROM USModelAnswerLinks GROUP BY SAQ_fID) "
                               "AS mal ON mal.SAQ_fID = uds.SAQ_ID "
                               "INNER JOIN ") + FirstSAQLinks + QStringLiteral(" AS jt ON jt.SAQ_fID = saq.SAQ_ID "
                               "INNER JOIN Subtopics ON Subtopic_ID = jt.Subtopic_fID "
                               "WHERE Topic_fID IN (") + Marks(choice.topicIds.size()) + QStringLiteral(") "
                               "AND Archived IS NULL AND PaperQuestionNo >= ? AND PassRate >= 0 AND PassRate <= ?");
    // Same order as the marks: topics, paper bound, pass-rate bound, and for a paper the two
    // excluded numbers last.
    draw.values = Values(choice.topicIds);
    draw.values << (choice.paperPool == PaperPoolEnum::AllPapers ? QStringLiteral("1998") : NewSyllabus())
                << PassRateBound(choice.difficulty);
    if (choice.forPaper) {
        draw.from += QStringLiteral(" AND PaperQuestionNo NOT IN (?, ?)");
        draw.values << QStringLiteral("2018A01") << QStringLiteral("2017A01");
    }
    // A null flag counts as not completed. The condition needs no value, so its place does not
    // matter to the binding.
    if (choice.questionPool == QuestionPoolEnum::NewQuestions)
        draw.from += QStringLiteral(" AND IFNULL(uds.Completed, 0) < 1");
    return draw;
}

// The paper pool and the difficulty of the choice are not read here, so they do not narrow an MCQ
// draw.
DrawStatement MCQDraw(const DrawChoice& choice)
{
    DrawStatement draw;
    draw.idColumn = QStringLiteral("mcq.MCQ_ID");
    draw.columns = QStringLiteral("mcq.MCQ_ID AS MCQ_ID, Paper_fID, Question, A_Option, B_Option, C_Option, D_Option, "
                                  "E_Option, ImageBase64, Answer, Reason, udm.Completed AS udCompleted, Topic_fID");
    draw.from = QStringLiteral("FROM MultipleChoiceQuestions AS mcq "
                               "INNER JOIN ud.UserDataMCQ AS udm ON udm.MCQ_ID = mcq.MCQ_ID "
                               "INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID "
                               "WHERE Archived IS NULL AND Topic_fID IN (") + Marks(choice.topicIds.size()) + QLatin1Char(')');
    draw.values = Values(choice.topicIds);
    // IFNULL makes a null answer and an empty one fail alike, since a paper takes only MCQs that
    // have an answer.
    if (choice.forPaper)
        draw.from += QStringLiteral(" AND IFNULL(Answer, '') <> ''");
    if (choice.questionPool == QuestionPoolEnum::NewQuestions)
        draw.from += QStringLiteral(" AND IFNULL(udm.Completed, 0) < 1");
    return draw;
}

// Of the filters in the choice only the topics, the concept type and the question pool apply.
// Concepts reach their topic through their group, so one without a matching group cannot be drawn.
DrawStatement ConceptDraw(const DrawChoice& choice)
{
    DrawStatement draw;
    draw.idColumn = QStringLiteral("c.Concept_ID");
    draw.columns = QStringLiteral("c.Concept_ID AS Concept_ID, ConceptTitle, ConceptQuestion, Diagram1Name, ConceptContent1, "
                                  "Diagram2Name, ConceptContent2, Diagram3Name, ConceptContent3, Diagram1Base64, "
                                  "Diagram2Base64, Diagram3Base64, TypeFlag, udc.Completed AS udCompleted");
    draw.from = QStringLiteral("FROM Concepts AS c "
                               "INNER JOIN ud.UserDataConcept AS udc ON udc.Concept_ID = c.Concept_ID "
                               "INNER JOIN ConceptGroups ON ConceptGroup_ID = ConceptGroup_fID "
                               "WHERE LENGTH(ConceptQuestion) > 0 AND Topic_fID IN (") +
                Marks(choice.topicIds.size()) + QLatin1Char(')');
    draw.values = Values(choice.topicIds);
    const QStringList types = ConceptTypes(choice.conceptType);
    // The marks and the values for the types are added together, after those for the topics.
    if (!types.isEmpty()) {
        draw.from += QStringLiteral(" AND TypeFlag IN (") + Marks(types.size()) + QLatin1Char(')');
        for (const QString& type : types)
            draw.values << type;
    }
    if (choice.questionPool == QuestionPoolEnum::NewQuestions)
        draw.from += QStringLiteral(" AND IFNULL(udc.Completed, 0) < 1");
    return draw;
}

// The names are put straight into SQL text, because SQLite cannot bind a table or column name.
// They come from the fixed texts in TableOf.
struct KindTable {
    QString table;      // the user-data table of the kind's progress
    QString keyColumn;
    QString idColumn;   // the key as the drawn rows name it
};

// Throws for None and the paper kinds. RecordTest calls it first, so an unsupported kind stops
// before anything is written.
KindTable TableOf(TestEnum kind)
{
    switch (kind) {
    case TestEnum::SAQ: return {QStringLiteral("ud.UserDataSAQ"), QStringLiteral("SAQ_ID"), QStringLiteral("SAQ_ID")};
    case TestEnum::MCQ: return {QStringLiteral("ud.UserDataMCQ"), QStringLiteral("MCQ_ID"), QStringLiteral("MCQ_ID")};
    case TestEnum::Concept:
        return {QStringLiteral("ud.UserDataConcept"), QStringLiteral("Concept_ID"), QStringLiteral("Concept_ID")};
    default: throw UnsupportedFormatError(QStringLiteral("There is no test of kind %1.").arg(static_cast<int>(kind)));
    }
}

} // namespace

// The highest pass rate a question may have at this difficulty: 1 gives 0.6, and an index out of
// range gives 1.0, which sets no real limit.
double PassRateBound(int difficulty) { return PassRateBounds[DifficultyIndex(difficulty)]; }
// Difficulty 3 gives 15 seconds; an index out of range gives 60.
int SecondsPerMCQ(int difficulty) { return SecondsPerQuestion[DifficultyIndex(difficulty)]; }
QString PassRateBoundText(int difficulty) { return Module_Global::FormatNumber(PassRateBound(difficulty), QStringLiteral("0.0")); }

// Null stands both for a kind that has no counts and for a query that failed.
std::unique_ptr<Sqlite::RecordSet> CountTopics(TestEnum kind, qint64 categoryId, const std::optional<CountFilter>& filter)
{
    QVariantList values;
    QString sql;
    switch (kind) {
    case TestEnum::SAQ: sql = SAQCount(filter, values); break;
    case TestEnum::MCQ: sql = MCQCount(); break;
    case TestEnum::Concept: sql = ConceptCount(filter, values); break;
    default: return nullptr;
    }
    // Goes last, since the category condition is the last one with a mark in all three statements.
    values << categoryId;
    return Module_Database::SelectRecordset(sql, values);
}

// Null for a kind that cannot be drawn or a failed query; a record set without rows when there is
// just nothing to draw.
std::unique_ptr<Sqlite::RecordSet> DrawTest(const DrawChoice& choice)
{
    DrawStatement draw;
    switch (choice.kind) {
    case TestEnum::SAQ: draw = SAQDraw(choice); break;
    case TestEnum::MCQ: draw = MCQDraw(choice); break;
    case TestEnum::Concept: draw = ConceptDraw(choice); break;
    default: return nullptr;
    }
    // Without topics the statement would hold an empty IN list, so the answer is given without
    // asking the database.
    if (choice.topicIds.isEmpty())
        return std::make_unique<Sqlite::RecordSet>(QStringList(), std::vector<QVariantList>());
    return DrawRows(draw.idColumn, draw.columns, draw.from, draw.values, choice.count);
}

// Draws in two queries so that only the short keys are read for all candidates and the full rows
// just for those chosen. `from` must already hold a WHERE, because the key condition is added with
// AND, and `columns` must begin with the key. With candidates 3, 5, 8, 9 shuffled to 8, 3, 9, 5
// and a count of 2, the rows returned are 8 and then 3.
std::unique_ptr<Sqlite::RecordSet> DrawRows(const QString& keyColumn, const QString& columns, const QString& from,
                                            const QVariantList& values, qint64 count)
{
    // The candidates in key order, so the same seed always draws the same questions.
    // A question joined through several links is still one candidate.
    auto candidates = Module_Database::SelectRecordset(QStringLiteral("SELECT DISTINCT ") + keyColumn + QStringLiteral(" AS DrawKey ") + from +
                                                           QStringLiteral(" ORDER BY ") + keyColumn,
                                                       values);
    // SelectRecordset has reported the error by now, so null is passed on without another message.
    if (!candidates)
        return nullptr;
    QList<qint64> keys;
    for (const QVariantList& row : candidates->Rows())
        keys << row.at(0).toLongLong();
    // The one random step. It depends on the order of its input, which is why the candidates were
    // sorted by key.
    Clock::Shuffle(keys);
    // A negative count draws nothing, and a count above the number of candidates takes them all,
    // so callers must expect fewer rows than they asked for.
    keys.resize(std::clamp<qint64>(count, 0, keys.size()));
    // Avoids an empty IN list. This record set has no columns either, so only its lack of rows can
    // be relied on.
    if (keys.isEmpty())
        return std::make_unique<Sqlite::RecordSet>(QStringList(), std::vector<QVariantList>());

    // The same `from` is used again with the same values; the keys follow because their condition
    // is added at the end.
    QVariantList allValues = values;
    allValues << Values(keys);
    auto rows = Module_Database::SelectRecordset(QStringLiteral("SELECT ") + columns + QLatin1Char(' ') + from +
                                                     QStringLiteral(" AND ") + keyColumn + QStringLiteral(" IN (") +
                                                     Marks(keys.size()) + QLatin1Char(')'),
                                                 allValues);
    if (!rows)
        return nullptr;
    // Back into the order drawn; the key is the first column.
    std::unordered_map<qint64, qsizetype> place;
    // The keys are distinct, so each gets one place: 8, 3 gives 8 the place 0 and 3 the place 1.
    for (qsizetype i = 0; i < keys.size(); ++i)
        place.emplace(keys.at(i), i);
    std::vector<QVariantList> ordered;
    // A question joined through several links comes back as several rows. Only the first is kept,
    // or the test would hold more questions than were drawn.
    QSet<qint64> seen;
    for (const QVariantList& row : rows->Rows())
        if (!seen.contains(row.at(0).toLongLong())) {
            seen.insert(row.at(0).toLongLong());
            ordered.push_back(row);
        }
    // The second query has no ORDER BY, so its rows can come in any order. The lookup finds every
    // key, as the query returned only rows whose key is in the list.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const QVariantList& left, const QVariantList& right) {
        return place.at(left.at(0).toLongLong()) < place.at(right.at(0).toLongLong());
    });
    return std::make_unique<Sqlite::RecordSet>(rows->Columns(), std::move(ordered));
}

// The marker stands directly before the date, with no space. It tells an on-screen test from a
// written paper, which RecordPaper stores with a marker of its own.
QString TestDateTimeText(const QString& marker, const QDateTime& when)
{
    return marker + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Takes the rows as DrawTest returns them, not those of a review, since it looks up the key under
// the name in TableOf. It returns the new test's key and leaves the globals in Module_Test to the
// caller.
qint64 RecordTest(TestEnum kind, Sqlite::RecordSet& rows, const QDateTime& when)
{
    const KindTable kindTable = TableOf(kind);
    Sqlite::Connection& database = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    // SAQs asked on screen count as done; MCQs and concepts wait for the test page's marks.
    const qint64 completed = kind == TestEnum::SAQ ? 1 : 0;
    // One text serves all three kinds. The flag comes first in the values and the key second, as
    // in the statement.
    const QString update = QStringLiteral("UPDATE ") + kindTable.table + QStringLiteral(" SET Completed = ? WHERE ") +
                           kindTable.keyColumn + QStringLiteral(" = ?");
    QList<qint64> keys;
    qint64 testId = 0;
    {
        // The ticks and their records for the other computer commit together.
        Module_Synchronisation::SyncedWrite write;
        database.Execute(QStringLiteral("INSERT INTO ud.UserDataMyTests (TestType, TestDateTime, QuestionCount) VALUES (?, ?, ?)"),
                         {Module_Test::TestTypeText(kind), TestDateTimeText(QStringLiteral("🖥"), when), rows.RecordCount()});
        // Must be read before the loop below, whose inserts change the last row id.
        testId = database.LastInsertRowID();
        for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
            // Goes through a double, which holds whole numbers exactly up to 2 to the power 53.
            const qint64 key = static_cast<qint64>(rows.Field(kindTable.idColumn).toDouble());
            database.Execute(QStringLiteral("INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID) VALUES (?, ?)"), {testId, key});
            // For MCQs and concepts this writes 0, so a question completed earlier becomes open
            // again once it is in a new test.
            database.Execute(update, {completed, key});
            // Collected so that the log entries can be written after the walk, without going
            // through the record set again.
            keys << key;
        }
        for (qint64 key : keys)
            Module_Synchronisation::LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), kindTable.table,
                                                                                    QStringLiteral("Completed"), completed,
                                                                                    kindTable.keyColumn, key),
                                              update);
        // Leaving the block by an exception skips this, so neither the test nor its flags are
        // committed.
        write.Commit();
    }
    // Back to the first row, so the same record set can go on to be shown.
    rows.MoveFirst();
    return testId;
}

// Serves both the test page and the review of a finished test. A review needs rows with other
// columns, such as QuestionID and SelectedAnswer; these are read only when `review` is set, so
// freshly drawn rows need not have them.
QString TestBody(TestEnum kind, Sqlite::RecordSet& rows, bool review)
{
    const QString type = Module_Test::TestTypeText(kind);
    // The classes carry the state: an SAQ test gets 'test testSAQ', its review 'test testSAQ
    // teststatistics'. Both divs opened here are closed in the return below.
    QString body = QStringLiteral("<div id = 'data-area' class='test test") + type +
                   (review ? QStringLiteral(" teststatistics") : QString()) + QStringLiteral("'>\n<div class='div-table'>\n");
    const auto text = [&rows](const char* column) { return rows.Text(QString::fromLatin1(column)); };
    // A review shows the user's ticks and the answers given in the test; a test starts with
    // its SAQs ticked (the start counts them done) and nothing else chosen.
    const auto reviewed = [&](const char* column, const QString& atStart) { return review ? text(column) : atStart; };
    // Numbers the SAQ blocks from 0; the other kinds do not use it.
    int recordNo = 0;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
        switch (kind) {
        case TestEnum::SAQ:
            // A review takes the tick from Completed here, while MCQs and concepts take it from
            // udCompleted. The two counts of US answers and links are passed on as one sum.
            body += Module_Web::SAQBlock(recordNo++, review ? text("QuestionID") : text("SAQ_ID"), text("PaperQuestionNo"),
                                         text("Question"), rows.Real(QStringLiteral("PassRate")), text("Comment"),
                                         text("LinkModelAnswer1"), text("LinkModelAnswer2"), text("LinkModelAnswer3"),
                                         text("LinkModelAnswer4"), text("QuestionSupplement"),
                                         static_cast<int>(rows.Integer(QStringLiteral("USCount")) +
                                                          rows.Integer(QStringLiteral("USLinkCount"))),
                                         reviewed("Completed", QStringLiteral("1")), QStringLiteral("0"), true, QString(), false,
                                         QString(), 0, text("QuestionImage"));
            break;
        case TestEnum::MCQ:
            // At the start the tick is "0" and the selected answer empty, which agrees with the
            // flag RecordTest has just written.
            body += Module_Web::MCQBlock(review ? text("QuestionID") : text("MCQ_ID"), text("Paper_fID"), text("Question"),
                                         text("A_Option"), text("B_Option"), text("C_Option"), text("D_Option"), text("E_Option"),
                                         text("Answer"), text("Reason"), reviewed("udCompleted", QStringLiteral("0")),
                                         reviewed("SelectedAnswer", QString()), QStringLiteral("0"), true, text("ImageBase64"));
            break;
        case TestEnum::Concept:
            // At the start the concept's flag has just been cleared: its box starts unticked like the store.
            body += Module_Web::ConceptBlock(text("Concept_ID"), text("ConceptQuestion"), text("ConceptTitle"),
                                             text("Diagram1Name"), text("ConceptContent1"), text("Diagram2Name"),
                                             text("ConceptContent2"), text("Diagram3Name"), text("ConceptContent3"),
                                             text("Diagram1Base64"), text("Diagram2Base64"), text("Diagram3Base64"),
                                             QStringLiteral("0"), reviewed("udCompleted", QStringLiteral("0")),
                                             reviewed("SelectedAnswer", QString()), true);
            break;
        // Other kinds add no blocks and leave the frame empty.
        default: break;
        }
    }
    rows.MoveFirst();
    return body + QStringLiteral("</div></div>");
}

// Builds the page at the start of a test: without the review flag, any earlier answers or ticks in
// the rows are ignored.
QString TestPageHTML(TestEnum kind, Sqlite::RecordSet& rows)
{
    return Module_Web::HTMLListLayoutFromTemplate(TestBody(kind, rows, false), false, QString(), QStringLiteral("StudyNote.css"),
                                                  QString());
}

} // namespace TestDraws
