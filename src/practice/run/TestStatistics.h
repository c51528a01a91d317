#pragma once
// What the test-statistics page shows of the recorded tests: the tests of a kind, the chart's
// series of at most ten points, the review of one test, its plain-text export and the score a
// user types for an MCQ paper. Kind numbers: 0 SAQ, 1 MCQ, 2 concept.

#include "practice/Module_Test.h"

#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class BarChartCanvas;
class QPainter;
namespace Sqlite { class RecordSet; }

namespace TestStatistics {

// "SAQ", "MCQ" or "Concept"; empty for any other number.
QString KindText(int kind);
Module_Test::TestEnum KindTest(int kind);

// Test_ID, TestDateTime, QuestionCount, Score, TimePerQuestion of the tests of the kind, oldest
// first. Null after a database error, which has been reported.
std::unique_ptr<Sqlite::RecordSet> TestsOfKind(int kind);

// The smallest run length r >= 1 with count / r <= 10.
int RunLength(qint64 count);

struct ChartSeries {
    std::vector<int> TestNo;        // 1-based number of each run's first test
    std::vector<double> TestScore;  // mean score of the run's scored tests (unscored papers, -1, left out; NaN if none)
    std::vector<int> TestTPQ;       // mean seconds per question, cut toward zero
};
ChartSeries GroupIntoRuns(const std::vector<double>& scores, const std::vector<qint64>& times);
// The series of the kind's tests; nothing after a database error, which has been reported.
std::optional<ChartSeries> LoadChartSeries(int kind);

// Draws the chart of the segment (0: time per question, else score) on a canvas of the size,
// ringing the point of the selected row (-1 for none) of a list of `rowCount` tests.
void PaintChart(QPainter& g, const QSizeF& size, int segment, const BarChartCanvas& data, int rowCount, int selectedRow);

// The question rows of a recorded test as the review and the export read them, in the order
// the test recorded them; questions no longer in the bank are left out. Null after a database
// error, which has been reported.
std::unique_ptr<Sqlite::RecordSet> ReviewRows(int kind, qint64 testId);
// The review page of those rows.
QString ReviewPage(int kind, Sqlite::RecordSet* rows);

// The plain-text export of an SAQ or MCQ test, every line ending in the host's line ending.
QString ExportText(Sqlite::RecordSet& rows, Module_Test::TestEnum kind);
// The suggested name: the prefix, then the row's date and time in digits ("SAQ Test 20240305 142207").
QString ExportName(const QString& prefix, const QString& rowText);

// A typed MCQ paper score as a fraction: "50", "50.0%", "0.5" and "0.5%" (half a percent) are
// read; nothing for anything outside 0 to 100 % or not a number.
std::optional<double> TypedScore(const QString& text);
// The colour of a score in the list: green from 0.7, red up to 0.5, grey for an unscored
// paper (-1), black otherwise.
QColor ScoreColour(double score);

} // namespace TestStatistics
