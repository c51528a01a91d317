#pragma once
// The questions behind the test set-up window: per-topic counts for its check boxes, the
// random draw of a test from the ticked topics and pools, the records a test start writes,
// and the HTML of the test page. Every value goes into the statements bound.

#include "practice/Module_Test.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

namespace Sqlite { class RecordSet; }

namespace TestDraws {

using Module_Test::PaperPoolEnum;
using Module_Test::QuestionPoolEnum;
using Module_Test::TestEnum;

// The highest SAQ pass rate of a difficulty index (1.0, 0.6, 0.4, 0.3) and the seconds
// allowed per MCQ (60, 45, 30, 15); an index outside 0 to 3 reads as 0.
double PassRateBound(int difficulty);
int SecondsPerMCQ(int difficulty);
// The bound as the pages write it: "1.0", "0.6", "0.4", "0.3".
QString PassRateBoundText(int difficulty);

// The choices of a recount; a set-up count has none.
struct CountFilter {
    PaperPoolEnum paperPool = PaperPoolEnum::AllPapers;
    int difficulty = 0;
    int conceptType = 0;   // 0 all, 1 definitions, equations and laws, 2 diagrams
};

// One row per topic of the category that holds questions of the kind (SAQ and MCQ topics need
// a subtopic): Category_ID, CategoryName, Topic_ID, TopicShortName, Total, Completed, in topic
// order. Total counts the questions with a user-data row under the filter; an SAQ counts under
// the topic of its first subtopic link only, and one without a published pass rate never
// passes a difficulty bound. Null after a database error, which has been reported.
std::unique_ptr<Sqlite::RecordSet> CountTopics(TestEnum kind, qint64 categoryId, const std::optional<CountFilter>& filter);

struct DrawChoice {
    TestEnum kind = TestEnum::None;
    QList<qint64> topicIds;
    QuestionPoolEnum questionPool = QuestionPoolEnum::NewQuestions;
    PaperPoolEnum paperPool = PaperPoolEnum::AllPapers;
    int difficulty = 0;
    int conceptType = 0;
    int count = 0;
    // A printed paper also leaves out two withdrawn SAQs and MCQs without an answer.
    bool forPaper = false;
};

// Up to `count` questions of the kind drawn at random (from the program's random source) from
// the topics within the pools, in the order drawn, with the columns the kind's question blocks
// need. No topics give no rows. Null after a database error, which has been reported.
std::unique_ptr<Sqlite::RecordSet> DrawTest(const DrawChoice& choice);

// Up to `count` rows drawn at random from a statement's candidates: `from` holds the tables and
// a WHERE clause (with `values` bound), `keyColumn` the question key, which `columns` must
// select first. Null after a database error, which has been reported.
std::unique_ptr<Sqlite::RecordSet> DrawRows(const QString& keyColumn, const QString& columns, const QString& from,
                                            const QVariantList& values, qint64 count);

// The recorded time of a test or paper: the marker, then local year-month-day hours:minutes:seconds.
QString TestDateTimeText(const QString& marker, const QDateTime& when);

// Records the drawn test and its questions in draw order and sets the questions' completed
// flags (SAQs done, MCQs and concepts not done), with the flag changes logged for
// synchronisation, in one transaction. Answers the new Test_ID. A database error rolls
// everything back and is thrown.
qint64 RecordTest(TestEnum kind, Sqlite::RecordSet& rows, const QDateTime& when);

// The data area of a test in the test layout, one question block per row in row order. A
// review (the statistics page) reads the recorded test's rows: QuestionID (Concept_ID for
// concepts), the user's ticks and the answers chosen in the test.
QString TestBody(TestEnum kind, Sqlite::RecordSet& rows, bool review);
// The test page: one question block per drawn row in draw order, in the list-layout page.
QString TestPageHTML(TestEnum kind, Sqlite::RecordSet& rows);

} // namespace TestDraws
