#pragma once
// The random printable papers: an SAQ paper in the shape of a past paper of the current
// syllabus, an MCQ paper after the blueprint count table, and the recording of a written
// paper. Draws use the program's random source, so a fixed seed gives a fixed paper; no
// question is put on a paper twice.

#include "platform/Errors.h"
#include "practice/Module_Test.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace Sqlite { class RecordSet; }

namespace PaperDraws {

// A query of a draw failed and the user has been shown the error already: the caller stops
// without a prompt of its own.
class ReportedFailure : public DatabaseError {
    using DatabaseError::DatabaseError;
};

// SAQ records ("SAQ_ID", "Question") replacing each question of a random template paper (a
// paper from the new syllabus on, never "2013C") by one of its subtopic, else of its topic;
// the places left are filled from the whole bank, and of two questions sharing a model answer
// the later one is replaced. `newSyllabus` limits the replacements to the new syllabus. The
// fill-up gives up after a bounded number of rounds, leaving the paper short. Empty with a
// reason when there is no template paper. Database errors are thrown (a ReportedFailure once shown).
QList<QVariantMap> RandomSAQPaper(bool newSyllabus, QString* problem = nullptr);

// MCQ records (the twelve columns of a paper question) drawn per row of MCQCountPerPaper
// (a topic or subtopic id list, comma-separated whole numbers; a row with anything else is
// skipped and reported) and topped up from the whole bank to the table's total, in at most
// ten passes. Only answered, unarchived MCQs. Database errors are thrown (a ReportedFailure once shown).
QList<QVariantMap> RandomMCQPaper();

// One record per row (column name to value) of the columns given, in row order.
QList<QVariantMap> Records(Sqlite::RecordSet& rows, const QStringList& columns);

// The ids of a count-table id list ("12", "3, 4,5"); nothing when it holds anything else.
std::optional<QList<qint64>> ParseIdList(const QString& text);

// Records a written paper and its questions in one transaction (SAQs on it become done, and
// those changes are logged for synchronisation in the same commit); sets Module_Test::mTestID
// and mTestQuestionCount. A database error rolls everything back and is thrown.
qint64 RecordPaper(Module_Test::TestEnum kind, const QList<QVariantMap>& records, const QDateTime& when);

} // namespace PaperDraws
