/*
 * Puts together random SAQ and MCQ papers and records the ones written. Both builders compose a
 * FROM ... WHERE clause with bound values, let TestDraws::DrawRows pick the rows and turn them
 * into maps with Records. The keys already on the paper go into the next clause through Excluding,
 * which keeps a question from coming twice. Checked turns a failed query into an exception, so no
 * half-made paper is returned after one. RecordPaper is a separate step on the finished records,
 * and of the functions here only it writes to the database and to Module_Test.
 */
#include "practice/PaperDraws.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "lookups/Module_Database_Lookups.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "practice/TestDraws.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

#include <QSet>

namespace PaperDraws {

namespace {

// Two questions withdrawn from practice papers.
const QVariantList WithdrawnSAQs = {QStringLiteral("2018A01"), QStringLiteral("2017A01")};
// Records looks these up by name, so they must match the column list RandomMCQPaper selects.
const QStringList MCQColumns = {QStringLiteral("MCQ_ID"),   QStringLiteral("Paper_fID"), QStringLiteral("Question"),
                                QStringLiteral("A_Option"), QStringLiteral("B_Option"),  QStringLiteral("C_Option"),
                                QStringLiteral("D_Option"), QStringLiteral("E_Option"),  QStringLiteral("ImageBase64"),
                                QStringLiteral("Answer"),   QStringLiteral("Archived"),  QStringLiteral("Topic_fID")};
// Rounds of the SAQ fill-up before a paper is left short.
constexpr int FillUpRounds = 20;

// The reference points into the caller's pointer, so callers keep the record set in a local for as
// long as they use it.
Sqlite::RecordSet& Checked(const std::unique_ptr<Sqlite::RecordSet>& rows)
{
    // SelectRecordset has reported the error; the paper stops here.
    if (!rows)
        throw ReportedFailure(QStringLiteral("The questions for the paper could not be read."));
    return *rows;
}

// Placeholders for an IN list: 3 gives "?,?,?". The caller must bind exactly as many values.
QString Marks(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// " AND <column> NOT IN (...)" over the keys, with the keys added to the values.
QString Excluding(const QString& column, const QList<qint64>& keys, QVariantList& values)
{
    // With nothing to exclude, neither text nor values are added, so marks and values still match.
    if (keys.isEmpty())
        return {};
    // The keys are appended at the end of the values, so the returned text must come after every
    // other mark of the statement.
    for (qint64 key : keys)
        values << key;
    return QStringLiteral(" AND ") + column + QStringLiteral(" NOT IN (") + Marks(keys.size()) + QLatin1Char(')');
}

// The order of the records is kept. A record without the column would give the key 0.
QList<qint64> Keys(const QList<QVariantMap>& records, const QString& keyColumn)
{
    QList<qint64> keys;
    for (const QVariantMap& record : records)
        keys << record.value(keyColumn).toLongLong();
    return keys;
}

// The key column must stay first: the SAQ code takes it with SAQColumns.first().
const QStringList SAQColumns = {QStringLiteral("SAQ_ID"), QStringLiteral("Question")};

// One SAQ drawn from the candidates of a FROM ... WHERE clause, or none.
std::optional<QVariantMap> DrawOneSAQ(const QString& from, const QVariantList& values)
{
    auto rows = TestDraws::DrawRows(QStringLiteral("SAQ_ID"), QStringLiteral("SAQ_ID, Question"), from, values, 1);
    QList<QVariantMap> records = Records(Checked(rows), SAQColumns);
    // DrawRows answers an empty record set when no candidate is left, which is a normal outcome
    // here; a failed query has already thrown in Checked.
    if (records.isEmpty())
        return std::nullopt;
    return records.first();
}

} // namespace

// Rewinds before reading, so the cursor may stand anywhere on entry; it is left past the last row.
QList<QVariantMap> Records(Sqlite::RecordSet& rows, const QStringList& columns)
{
    QList<QVariantMap> records;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
        QVariantMap record;
        for (const QString& column : columns)
            record.insert(column, rows.Field(column));
        records << record;
    }
    return records;
}

// One bad piece rejects the whole list. "3, 4,5" gives 3, 4 and 5, while "3,,4" and an empty text
// both hold an empty piece and give nothing.
std::optional<QList<qint64>> ParseIdList(const QString& text)
{
    QList<qint64> ids;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        bool isNumber = false;
        const qint64 id = piece.trimmed().toLongLong(&isNumber);
        if (!isNumber)
            return std::nullopt;
        ids << id;
    }
    return ids;
}

// Works in three steps: pick a template paper and note the subtopic and topic of each of its
// questions, draw one question for each of these places, then weed out clashes and refill.
QList<QVariantMap> RandomSAQPaper(bool newSyllabus, QString* problem)
{
    const QString syllabus = Module_Global::App_().NewSyllabus;
    // The template always comes from the current syllabus.
    auto papers = Module_Database::SelectRecordset(
        QStringLiteral("SELECT Paper FROM ExamPapers WHERE Paper >= ? AND Paper <> '2013C' ORDER BY Paper"), {syllabus});
    const std::vector<QVariantList>& paperRows = Checked(papers).Rows();
    if (paperRows.empty()) {
        if (problem)
            *problem = QStringLiteral("There is no past paper to model a random paper on.");
        return {};
    }
    // The list is not empty here, so the upper bound is at least 0 and the index is valid.
    const QString templatePaper = paperRows.at(static_cast<size_t>(Clock::RandomBetween(0, qint64(paperRows.size()) - 1))).at(0).toString();

    struct Position {
        qint64 subtopic = 0;
        qint64 topic = 0;
    };
    QList<Position> positions;
    // MIN() leaves one row for a question linked to several subtopics, and SQLite takes Topic_fID
    // from that same row. A question linked to subtopics 12 and 15 gives one place with subtopic
    // 12 and the topic of 12. The LIKE pattern is the paper's name followed by anything, so it
    // finds all questions whose number starts with it.
    auto templateRows = Module_Database::SelectRecordset(
        QStringLiteral("SELECT SAQ_ID, MIN(Subtopic_fID) AS Subtopic_fID, Topic_fID FROM ShortAnswerQuestions "
                       "INNER JOIN tblJoinSubtopicSAQ ON SAQ_ID = SAQ_fID "
                       "INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID "
                       "WHERE PaperQuestionNo LIKE ? || '%' GROUP BY SAQ_ID ORDER BY SAQ_ID"),
        {templatePaper});
    for (const QVariantList& row : Checked(templateRows).Rows())
        positions.append({row.at(1).toLongLong(), row.at(2).toLongLong()});
    // The size of the template, not of what gets drawn: places that stay empty below are made up
    // by the fill rounds.
    const qsizetype target = positions.size();

    QString filter = QStringLiteral(" AND Archived IS NULL AND PaperQuestionNo NOT IN (?, ?)");
    // Two values for the two marks in the filter; the syllabus value must follow them, as its
    // condition does.
    QVariantList filterValues = WithdrawnSAQs;
    if (newSyllabus) {
        filter += QStringLiteral(" AND PaperQuestionNo >= ?");
        filterValues << syllabus;
    }

    QList<QVariantMap> paper;
    for (const Position& position : positions) {
        // Values go in the order of the marks: the subtopic, the filter values, then the keys
        // Excluding adds while the clause is being built.
        QVariantList values = {position.subtopic};
        values << filterValues;
        QString from = QStringLiteral("FROM ShortAnswerQuestions INNER JOIN tblJoinSubtopicSAQ ON SAQ_ID = SAQ_fID "
                                      "WHERE Subtopic_fID = ?") + filter + Excluding(QStringLiteral("SAQ_ID"), Keys(paper, SAQColumns.first()), values);
        std::optional<QVariantMap> drawn = DrawOneSAQ(from, values);
        if (!drawn) {
            // Starts the values afresh, because the first attempt has already added its excluded
            // keys to them.
            values = {position.topic};
            values << filterValues;
            from = QStringLiteral("FROM ShortAnswerQuestions INNER JOIN tblJoinSubtopicSAQ ON SAQ_ID = SAQ_fID "
                                  "INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID WHERE Topic_fID = ?") +
                   filter + Excluding(QStringLiteral("SAQ_ID"), Keys(paper, SAQColumns.first()), values);
            drawn = DrawOneSAQ(from, values);
        }
        // A place with no candidate in its subtopic or its topic is skipped, which leaves the
        // paper shorter than the target for now.
        if (drawn)
            paper << *drawn;
    }

    // Weed out questions sharing a model answer with one nearer the start, then fill the places
    // left from the whole bank, and again, until the paper is full or the rounds run out. The
    // template's own places can hold such a pair, so the first weeding comes before any fill.
    const std::shared_ptr<const Module_Database::RelatedSAQDictionary> related = Module_Database::RelatedSAQDict();
    // Kept across the rounds: without it a fill could bring back a question just removed, and the
    // rounds would be spent on the same clash.
    QList<qint64> weededOut;
    const auto weed = [&] {
        if (!related)
            return;
        QSet<qint64> onPaper;
        for (qint64 key : Keys(paper, SAQColumns.first()))
            onPaper.insert(key);
        // Goes from the end so that the later question of a pair is the one to go, and so that
        // removing an entry does not shift those still to be checked. With A, B, C on the paper
        // and A and C related, C is removed first; A then finds no clash and stays.
        for (qsizetype index = paper.size() - 1; index >= 0; --index) {
            const qint64 key = paper.at(index).value(SAQColumns.first()).toLongLong();
            bool clash = false;
            // The question itself is passed over, so a list that names its own key makes no clash.
            for (qint64 other : related->value(key))
                clash = clash || (other != key && onPaper.contains(other));
            if (clash) {
                // Must leave the set at once, or the earlier question of the pair would clash with
                // it too and both would be lost.
                onPaper.remove(key);
                weededOut << key;
                paper.removeAt(index);
            }
        }
    };
    weed();
    // Each round asks only for the places still open, and weeding may open some again. With a
    // target of 20 and 17 left, a round draws up to 3; if one of them clashes, the next round
    // draws 1.
    for (int round = 0; round < FillUpRounds && paper.size() < target; ++round) {
        QVariantList values;
        QList<qint64> excluded = Keys(paper, SAQColumns.first()) + weededOut;
        const QString from = QStringLiteral("FROM ShortAnswerQuestions WHERE Archived IS NULL") +
                             Excluding(QStringLiteral("SAQ_ID"), excluded, values);
        auto rows = TestDraws::DrawRows(QStringLiteral("SAQ_ID"), QStringLiteral("SAQ_ID, Question"), from, values,
                                        target - paper.size());
        const QList<QVariantMap> fill = Records(Checked(rows), SAQColumns);
        // Every unarchived SAQ is on the paper or weeded out by now, so more rounds could not
        // help.
        if (fill.isEmpty())
            break;
        paper << fill;
        weed();
    }
    return paper;
}

// Reads the count table into conditions with a count each, draws for each condition, then tops up
// from the whole bank.
QList<QVariantMap> RandomMCQPaper()
{
    auto table = Module_Database::SelectRecordset(QStringLiteral("SELECT MCQCount, Subtopic_fID, Topic_fID FROM MCQCountPerPaper"));
    // Condition column and ids, to the count of the last row naming them.
    QList<QPair<QString, QList<qint64>>> conditions;
    QList<qint64> counts;
    qint64 total = 0;
    for (const QVariantList& row : Checked(table).Rows()) {
        const qint64 count = row.at(0).toLongLong();
        // Added before the id list is checked, so the share of a skipped row is still made up by
        // the top-up.
        total += count;
        // Topics win when a row names both; the subtopic list is read only if the topic list is
        // empty.
        const QString topics = row.at(2).toString();
        const QString column = topics.isEmpty() ? QStringLiteral("Subtopic_fID") : QStringLiteral("Topic_fID");
        const QString idText = topics.isEmpty() ? row.at(1).toString() : topics;
        const std::optional<QList<qint64>> ids = ParseIdList(idText);
        if (!ids) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("MCQCountPerPaper: the id list \"") + idText +
                                                QStringLiteral("\" is not a list of whole numbers; the row is skipped."));
            continue;
        }
        const QPair<QString, QList<qint64>> condition(column, *ids);
        // The ids are compared in order, so "3,4" and "4,3" are two conditions.
        const qsizetype existing = conditions.indexOf(condition);
        if (existing >= 0) {
            // The count is replaced, but the total has both rows. If two rows name topic 3 with 2
            // and then 4, 4 are drawn for the topic and the total of 6 leaves 2 to the top-up.
            counts[existing] = count;
        } else {
            conditions << condition;
            counts << count;
        }
    }

    const QString answered = QStringLiteral("FROM MultipleChoiceQuestions INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID "
                                            "WHERE Archived IS NULL AND IFNULL(Answer, '') <> ''");
    const QString columns = QStringLiteral("MCQ_ID, Paper_fID, Question, A_Option, B_Option, C_Option, D_Option, E_Option, "
                                           "ImageBase64, Answer, Archived, Topic_fID");
    QList<QVariantMap> paper;
    QList<qint64> chosen;
    // Takes the clause and values as copies, since each draw adds its own exclusions. A question
    // matching two conditions is drawn for one of them at most, because chosen grows after each
    // draw.
    const auto draw = [&](QString from, QVariantList values, qint64 count) {
        from += Excluding(QStringLiteral("MCQ_ID"), chosen, values);
        auto rows = TestDraws::DrawRows(QStringLiteral("MCQ_ID"), columns, from, values, count);
        const QList<QVariantMap> drawn = Records(Checked(rows), MCQColumns);
        paper << drawn;
        chosen << Keys(drawn, QStringLiteral("MCQ_ID"));
    };
    for (qsizetype index = 0; index < conditions.size(); ++index) {
        const auto& [column, ids] = conditions.at(index);
        QVariantList values;
        for (qint64 id : ids)
            values << id;
        draw(answered + QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + Marks(ids.size()) + QLatin1Char(')'), values,
             counts.at(index));
    }
    for (int pass = 0; pass < 10 && chosen.size() < total; ++pass) {
        const qsizetype before = chosen.size();
        draw(answered, {}, total - chosen.size());
        // A pass that adds nothing means the bank has no more answered MCQs, and the paper stays
        // short.
        if (chosen.size() == before)
            break;
    }
    return paper;
}

// Any kind other than SAQ is recorded with MCQ keys.
qint64 RecordPaper(Module_Test::TestEnum kind, const QList<QVariantMap>& records, const QDateTime& when)
{
    Sqlite::Connection& database = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    const bool saq = kind == Module_Test::TestEnum::SAQ;
    const QString keyColumn = saq ? QStringLiteral("SAQ_ID") : QStringLiteral("MCQ_ID");
    const QString update = QStringLiteral("UPDATE ud.UserDataSAQ SET Completed = 1 WHERE SAQ_ID = ?");
    qint64 testId = 0;
    {
        // The ticks and their records for the other computer commit together.
        Module_Synchronisation::SyncedWrite write;
        database.Execute(QStringLiteral("INSERT INTO ud.UserDataMyTests (TestType, TestDateTime, QuestionCount, TimePerQuestion, Score) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {Module_Test::TestTypeText(kind), TestDraws::TestDateTimeText(QStringLiteral("📄"), when), records.size(),
                          saq ? 600 : 60, saq ? QVariant() : QVariant(-1.0)});
        // Read before the question rows are inserted, since each further insert changes the last
        // row id.
        testId = database.LastInsertRowID();
        for (const QVariantMap& record : records) {
            const qint64 key = record.value(keyColumn).toLongLong();
            if (saq)
                database.Execute(update, {key});
            database.Execute(QStringLiteral("INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID) VALUES (?, ?)"), {testId, key});
        }
        // An MCQ paper changes no Completed flag here, so it has nothing to log.
        if (saq)
            for (const QVariantMap& record : records)
                Module_Synchronisation::LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataSAQ"),
                                                                                        QStringLiteral("Completed"), 1, QStringLiteral("SAQ_ID"),
                                                                                        record.value(keyColumn).toLongLong()),
                                                  update);
        write.Commit();
    }
    // Set only after the commit, so a failed write leaves the values of the test before.
    Module_Test::mTestID = testId;
    Module_Test::mTestQuestionCount = records.size();
    return testId;
}

} // namespace PaperDraws
