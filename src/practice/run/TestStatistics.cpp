/*
 * Turns the recorded tests in the user database into a chart, a review page and plain-text
 * exports. Apart from ExportText, the functions take a test kind as 0, 1 or 2, one less than its
 * TestEnum value; KindText and KindTest translate it. For the chart, LoadChartSeries reads scores
 * and times, GroupIntoRuns averages them into at most ten points, and PaintChart draws these,
 * calling RunLength again to find the point of the selected row. For one test, ReviewRows fetches
 * the questions with the columns the page and the exports read. Scores are fractions from 0 to 1,
 * and -1 means none was entered.
 */
#include "practice/run/TestStatistics.h"

#include "app/Module_Global.h"
#include "controls/GraphCanvas.h"
#include "html/Module_Web.h"
#include "platform/Sqlite.h"
#include "practice/TestDraws.h"
#include "store/Module_Database.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace TestStatistics {

namespace {

// The host's line ending.
const QString EOL = QStringLiteral("\n");
// Uses EOL, so it must stay below it: constants in one source file are initialised from top to
// bottom. The line break is already included, so text can follow directly.
const QString Rule = QString(63, QLatin1Char('-')) + EOL;
const QString Letters = QStringLiteral("ABCDE");

QString Cell(const Sqlite::RecordSet& rows, const char* column) { return rows.Text(QString::fromLatin1(column)); }

// Walks the records twice, first for the bare questions and then for the examiners' reports, and
// so leaves the caller's record set at its end. MoveFirst is what makes the second walk possible.
QString SAQExport(Sqlite::RecordSet& rows)
{
    QString text = Rule + QStringLiteral("QUESTIONS") + EOL + Rule + EOL;
    int number = 1;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext(), ++number)
        text += QString::number(number) + QStringLiteral(". ") + Cell(rows, "Question") + EOL;
    text += EOL + EOL + Rule + QStringLiteral("EXAMINERS REPORTS") + EOL + Rule + EOL;
    number = 1;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext(), ++number) {
        // A pass rate of -1 is the marker for an unpublished rate and must be caught before it is
        // formatted as a percentage.
        const double passRate = rows.Real(QStringLiteral("PassRate"));
        const QString rate = passRate == -1 ? QStringLiteral("(pass rate not published)")
                                            : QLatin1Char('(') + Module_Global::PercentText(passRate) + QLatin1Char(')');
        text += QString::number(number) + QStringLiteral(". (") + Cell(rows, "PaperQuestionNo") + QStringLiteral(") ") +
                Cell(rows, "Question") + QLatin1Char(' ') + rate + EOL;
        text += EOL + QStringLiteral("Examiners Comments") + EOL + Cell(rows, "Comment") + EOL + Rule + EOL + EOL;
    }
    return text;
}

// Reads the current record without moving on, so both loops of MCQExport can share it.
QString MCQBlockText(const Sqlite::RecordSet& rows, int number)
{
    QString text = QString::number(number) + QStringLiteral(". ") + Cell(rows, "Question") + EOL;
    // The first letter of the column name doubles as the printed label: "C_Option" gives "C. ".
    // Renaming a column would change the printed text.
    for (const char* option : {"A_Option", "B_Option", "C_Option", "D_Option", "E_Option"})
        text += QLatin1Char(option[0]) + QStringLiteral(". ") + Cell(rows, option) + EOL;
    return text;
}

// Makes four passes over the same records: the paper, the paper with answers, an empty answer
// sheet and a marking grid. The number restarts at 1 each time, so question 7 is row 7 in all four
// parts.
QString MCQExport(Sqlite::RecordSet& rows)
{
    QString text = Rule + QStringLiteral("TEST PAPER") + EOL + Rule;
    int number = 1;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext(), ++number)
        text += MCQBlockText(rows, number) + EOL;
    text += EOL + Rule + QStringLiteral("PAPER WITH ANSWERS") + EOL + Rule;
    number = 1;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext(), ++number)
        text += MCQBlockText(rows, number) + QStringLiteral("Answer: ") + Cell(rows, "Answer") + EOL + QStringLiteral("Reason: ") +
                Cell(rows, "Reason") + EOL + EOL;
    const QString hint = QStringLiteral("(print in a monospace font such as Courier New)") + EOL + EOL;
    text += EOL + Rule + QStringLiteral("ANSWER SHEET") + EOL + Rule + hint;
    number = 1;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext(), ++number) {
        text += QString::number(number) + QStringLiteral(".\t");
        for (QChar letter : Letters)
            text += letter + QStringLiteral("\t");
        text += EOL;
    }
    text += EOL + EOL + Rule + QStringLiteral("MARKING GRID") + EOL + Rule + hint;
    number = 1;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext(), ++number) {
        // The comparison ignores case, and the grid prints its own capital letter: an answer "c"
        // gives "-", "-", "C", "-", "-" between tabs.
        const QString answer = Cell(rows, "Answer");
        text += QString::number(number) + QStringLiteral(".\t");
        for (QChar letter : Letters)
            text += (answer.compare(QString(letter), Qt::CaseInsensitive) == 0 ? QString(letter) : QStringLiteral("-")) +
                    QStringLiteral("\t");
        text += EOL;
    }
    return text;
}

} // namespace

// These are the words stored in the TestType column, so changing one would stop the queries from
// finding tests already recorded.
QString KindText(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("SAQ");
    case 1: return QStringLiteral("MCQ");
    case 2: return QStringLiteral("Concept");
    default: return {};
    }
}

// Not a plain cast: kind 1 is MCQ here, whereas the enum's value 1 is SAQ.
Module_Test::TestEnum KindTest(int kind)
{
    switch (kind) {
    case 0: return Module_Test::TestEnum::SAQ;
    case 1: return Module_Test::TestEnum::MCQ;
    case 2: return Module_Test::TestEnum::Concept;
    default: return Module_Test::TestEnum::None;
    }
}

// Ordered by Test_ID, as in LoadChartSeries. Row n of this list is therefore the n-th test of the
// chart, which the ring in PaintChart relies on.
std::unique_ptr<Sqlite::RecordSet> TestsOfKind(int kind)
{
    return Module_Database::SelectRecordset(QStringLiteral("SELECT Test_ID, TestDateTime, QuestionCount, Score, TimePerQuestion "
                                                           "FROM ud.UserDataMyTests WHERE TestType = ? ORDER BY Test_ID"),
                                            {KindText(kind)});
}

// Finds the smallest run length that leaves at most ten runs. For 25 tests, 25/1 and 25/2 exceed
// 10 while 25/3 is about 8.3, so the answer is 3. Zero to ten tests give 1, so the result can
// always be used as a divisor.
int RunLength(qint64 count)
{
    int length = 1;
    while (double(count) / double(length) > 10.0)
        ++length;
    return length;
}

// Averages consecutive tests into chart points. 25 tests make nine runs: eight of three tests and
// a last one holding test 25 alone. If the lists differ in length, the surplus of the longer one
// is ignored.
ChartSeries GroupIntoRuns(const std::vector<double>& scores, const std::vector<qint64>& times)
{
    ChartSeries series;
    const auto count = static_cast<qint64>(std::min(scores.size(), times.size()));
    const int length = RunLength(count);
    for (qint64 first = 0; first < count; first += length) {
        const qint64 end = std::min<qint64>(first + length, count);
        double scoreSum = 0;
        int scored = 0;
        double timeSum = 0;
        for (qint64 index = first; index < end; ++index) {
            // An MCQ paper whose score was never entered says nothing about the user's scores.
            if (scores[size_t(index)] >= 0) {
                scoreSum += scores[size_t(index)];
                ++scored;
            }
            // The time counts for unscored papers too, so it is divided by the length of the run
            // and the score by the number of scored papers. Scores 0.6, -1 and 0.8 average to 0.7,
            // not to a third of their sum.
            timeSum += double(times[size_t(index)]);
        }
        // A run is labelled with its first test, counted from 1: runs of three show 1, 4, 7 and so
        // on.
        series.TestNo.push_back(int(first + 1));
        // A run of unscored papers only has no score to show.
        series.TestScore.push_back(scored > 0 ? scoreSum / scored : std::nan(""));
        series.TestTPQ.push_back(static_cast<int>(std::trunc(timeSum / double(end - first))));
    }
    return series;
}

// An empty optional means the query failed; a user without tests of this kind gets a series with
// no points, which PaintChart shows as bare axes.
std::optional<ChartSeries> LoadChartSeries(int kind)
{
    auto rows = Module_Database::SelectRecordset(
        QStringLiteral("SELECT Score, TimePerQuestion FROM ud.UserDataMyTests WHERE TestType = ? ORDER BY Test_ID"), {KindText(kind)});
    if (!rows)
        return std::nullopt;
    std::vector<double> scores;
    std::vector<qint64> times;
    for (const QVariantList& row : rows->Rows()) {
        scores.push_back(row.at(0).toDouble());
        times.push_back(row.at(1).toLongLong());
    }
    return GroupIntoRuns(scores, times);
}

// Draws the frame, titles, axes, grid and value labels first, then places the points, and last the
// ring and the line. Segment 0 shows times, any other segment scores. rowCount must be the number
// of tests the series was built from, since the run length is worked out from it again.
void PaintChart(QPainter& g, const QSizeF& size, int segment, const BarChartCanvas& data, int rowCount, int selectedRow)
{
    const bool times = segment == 0;
    const QString title = times ? QStringLiteral("Time Per Q") : QStringLiteral("Score");
    const QString unit = times ? QStringLiteral("mins") : QStringLiteral("%");
    const double top = times ? 10 : 100;
    // Not a number for a run without a score: it keeps its place but the line passes it by.
    const auto value = [&](size_t point) {
        // The result is the share of the plot's height. Times are in seconds and the axis ends at
        // 10 minutes, or 600 seconds: 120 seconds give 0.2, level with 2 minutes. Scores are
        // already fractions, and negative ones are drawn at 0.
        if (times)
            return data.TestTPQ.at(point) / 600.0;
        const double score = data.TestScore.at(point);
        return std::isnan(score) ? score : std::max(score, 0.0);
    };

    g.save();
    // Axes and grid on whole pixels; only the ring and the line are smoothed.
    g.setRenderHint(QPainter::Antialiasing, false);
    g.fillRect(QRectF(QPointF(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
    g.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    g.drawRect(QRectF(0, 0, size.width() - 1, size.height() - 1));
    // The 40 units below the axis hold the test numbers, 15 below it, and the axis title, 30 below
    // it. In a canvas 300 high the axis lies at 260 and, with 30 kept free above, the plot is 230
    // high.
    const double axisY = std::trunc(size.height() - 40);
    const double right = std::trunc(size.width() - 10);
    const double plot = axisY - 30;

    QFont titleFont = QApplication::font();
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    QFont labelFont = QApplication::font();
    labelFont.setPointSizeF(9);
    // Measures with the font the painter has at that moment, so the font must be set before each
    // use.
    const auto centredText = [&g](const QString& text, double x, double baseline) {
        g.drawText(QPointF(x - g.fontMetrics().horizontalAdvance(text) / 2.0, baseline), text);
    };
    QStringList labels;
    int widestLabel = 0;
    for (int level = 0; level <= 4; ++level) {
        // From top to bottom the scores read 100, 75, 50, 25 and 0%, the times 10, 7.5, 5, 2.5 and
        // 0 mins.
        labels << QString::number(top - top * level / 4) + unit;
        widestLabel = std::max(widestLabel, QFontMetrics(labelFont).horizontalAdvance(labels.last()));
    }
    // The y axis stands right of the title and the widest value label, with a gap each side;
    // never left of where a short label puts it.
    const QFontMetrics titleMetrics(titleFont);
    const double titleBaseline = 4 + titleMetrics.ascent();
    const double axisX = std::max(60.0, std::ceil(titleBaseline + titleMetrics.descent() + 6 + widestLabel + 5));

    g.setPen(Qt::black);
    g.setFont(titleFont);
    g.save();
    // Three quarters of a turn: the title reads upward along the y axis.
    g.translate(titleBaseline, (30 + axisY) / 2);
    g.rotate(270);
    centredText(title, 0, 0);
    g.restore();

    g.setPen(QPen(QColor(0, 0, 0), 1));
    g.drawLine(QPointF(axisX, 30), QPointF(axisX, axisY));
    g.drawLine(QPointF(axisX, axisY), QPointF(right, axisY));
    g.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    // Four grid lines are enough for five labels, as the lowest level is the x axis itself.
    for (int level = 0; level < 4; ++level) {
        const double y = 30 + plot * level / 4;
        g.drawLine(QPointF(axisX + 1, y), QPointF(right, y));
    }

    g.setPen(Qt::black);
    g.setFont(labelFont);
    const double firstBaseline = std::trunc(30 + 9.0 / 2 - 2);
    for (int level = 0; level <= 4; ++level)
        g.drawText(QPointF(axisX - 5 - g.fontMetrics().horizontalAdvance(labels[level]), firstBaseline + std::trunc(level * plot / 4)),
                   labels[level]);
    g.setFont(titleFont);
    centredText(QStringLiteral("Test No"), (right + axisX) / 2, axisY + 30);

    const size_t points = data.TestNo.size();
    if (points == 0) {
        // The early return has to restore the painter as well, or the caller would get it back
        // with this function's settings.
        g.restore();
        return;
    }
    // The points keep 20 units from either end of the axis. With the axis from 60 to 390 and nine
    // points, the step is 290/8 = 36.25, running from 80 to 370. A single point gets step 0, which
    // avoids dividing by zero.
    const double step = points > 1 ? (right - axisX - 40) / double(points - 1) : 0;
    g.setFont(labelFont);
    QPolygonF line;
    std::vector<QPointF> places;
    for (size_t point = 0; point < points; ++point) {
        const double x = axisX + 20 + double(point) * step;
        centredText(QString::number(data.TestNo.at(point)), x, axisY + 15);
        const double v = value(point);
        // A run without a score gets a place on the x axis so that indexes into places match the
        // runs and it can still be ringed. It stays out of the line, which joins its neighbours
        // directly.
        places.emplace_back(x, axisY - plot * (std::isnan(v) ? 0.0 : v));
        if (!std::isnan(v))
            line << places.back();
    }

    g.setRenderHint(QPainter::Antialiasing, true);
    if (selectedRow >= 0 && rowCount > 0) {
        // Converts a list row to its run: with 25 tests the run length is 3, so row 7, counted
        // from 0, belongs to run 2, the point labelled 7.
        const int length = RunLength(rowCount);
        const auto ringed = static_cast<size_t>(selectedRow / length);
        if (ringed < points) {
            g.setPen(QPen(QColor(0, 0, 0xFF), 1));
            g.setBrush(Qt::NoBrush);
            const QPointF centre = places.at(ringed);
            g.drawEllipse(QRectF(centre.x() - 5, centre.y() - 5, 10, 10));
        }
    }
    // The line goes last, over the ring; a single point is a dot.
    g.setPen(QPen(QColor(0xFF, 0x64, 0xE4), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A polyline needs two points to show anything; the round cap of the 3-unit pen turns the lone
    // point into a dot.
    if (line.size() == 1)
        g.drawPoint(line.first());
    else if (line.size() > 1)
        g.drawPolyline(line);
    g.restore();
}

// Fetches one test's questions in the order they were recorded. The inner joins drop a record
// whose question or user entry no longer exists. An unknown kind gives a null pointer without
// querying.
std::unique_ptr<Sqlite::RecordSet> ReviewRows(int kind, qint64 testId)
{
    QString sql;
    switch (kind) {
    case 0:
        // The two counts come from left joins, so a question without such model answers or links
        // still appears, with null counts.
        sql = QStringLiteral("SELECT QuestionID, PaperQuestionNo, Question, PassRate, Comment, QuestionImage, "
                             "LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, LinkModelAnswer4, QuestionSupplement, "
                             "uds.Completed AS Completed, USCount, USLinkCount "
                             "FROM ud.UserDataTestRecords "
                             "INNER JOIN ShortAnswerQuestions AS saq ON saq.SAQ_ID = QuestionID "
                             "INNER JOIN ud.UserDataSAQ AS uds ON uds.SAQ_ID = saq.SAQ_ID "
                             "LEFT JOIN (SELECT COUNT(US_ID) AS USCount, SAQ_fID FROM USModelAnswers GROUP BY SAQ_fID) "
                             "AS us ON us.SAQ_fID = uds.SAQ_ID "
                             "LEFT JOIN (SELECT COUNT(USLink_ID) AS USLinkCount, SAQ_fID FROM USModelAnswerLinks GROUP BY SAQ_fID) "
                             "AS mal ON mal.SAQ_fID = uds.SAQ_ID ");
        break;
    case 1:
        sql = QStringLiteral("SELECT QuestionID, Paper_fID, Question, A_Option, B_Option, C_Option, D_Option, E_Option, "
                             "ImageBase64, Answer, Reason, udm.Completed AS udCompleted, udtr.SelectedAnswer AS SelectedAnswer "
                             "FROM ud.UserDataTestRecords AS udtr "
                             "INNER JOIN MultipleChoiceQuestions AS mcq ON mcq.MCQ_ID = QuestionID "
                             "INNER JOIN ud.UserDataMCQ AS udm ON udm.MCQ_ID = mcq.MCQ_ID ");
        break;
    case 2:
        sql = QStringLiteral("SELECT c.Concept_ID AS Concept_ID, ConceptTitle, ConceptQuestion, Diagram1Name, ConceptContent1, "
                             "Diagram2Name, ConceptContent2, Diagram3Name, ConceptContent3, "
                             "Diagram1Base64, Diagram2Base64, Diagram3Base64, TypeFlag, udc.Completed AS udCompleted, SelectedAnswer "
                             "FROM ud.UserDataTestRecords AS udtr "
                             "INNER JOIN Concepts As c ON c.Concept_ID = QuestionID "
                             "INNER JOIN ud.UserDataConcept AS udc ON udc.Concept_ID = c.Concept_ID ");
        break;
    default: return nullptr;
    }
    // The condition is added to whichever query was chosen, so each of them must end in a space.
    // The test's key is bound as a parameter, not written into the text.
    return Module_Database::SelectRecordset(sql + QStringLiteral("WHERE Test_fID = ? ORDER By TestRecord_ID"), {testId});
}

// Accepts a null record set, as ReviewRows may return, and then builds the body from an empty one.
// Concept tests are given an extra style sheet by name.
QString ReviewPage(int kind, Sqlite::RecordSet* rows)
{
    const Module_Test::TestEnum test = KindTest(kind);
    QString body;
    if (rows) {
        body = TestDraws::TestBody(test, *rows, true);
    } else {
        // A failed query still shows the test's (empty) table.
        Sqlite::RecordSet none{QStringList(), std::vector<QVariantList>()};
        body = TestDraws::TestBody(test, none, true);
    }
    return Module_Web::HTMLListLayoutFromTemplate(body, false, QString(),
                                                  test == Module_Test::TestEnum::Concept ? QStringLiteral("StudyNote.css") : QString(),
                                                  QString());
}

// Both exports move through the records from the first, wherever the set stands. Kinds other than
// SAQ and MCQ have no export and give empty text.
QString ExportText(Sqlite::RecordSet& rows, Module_Test::TestEnum kind)
{
    if (kind == Module_Test::TestEnum::SAQ)
        return SAQExport(rows);
    if (kind == Module_Test::TestEnum::MCQ)
        return MCQExport(rows);
    return {};
}

// Strips the marks of a list row that do not belong in a file name, a colon being forbidden on
// Windows: "2024-01-05 10:30" becomes "20240105 1030". The prefix is kept as given.
QString ExportName(const QString& prefix, const QString& rowText)
{
    QString name = rowText;
    for (const QString& piece : {QStringLiteral("-"), QStringLiteral(":"), QStringLiteral("🖥"), QStringLiteral("📄")})
        name.remove(piece);
    return prefix + name;
}

// Reads a typed score as a fraction: "65" and "65%" give 0.65, "0.65" stays as it is, "1" is full
// marks but "1%" is 0.01. "150" becomes 1.5 and is refused, as are negative numbers, so the marker
// -1 cannot be typed in.
std::optional<double> TypedScore(const QString& text)
{
    QString number = text.trimmed();
    const bool percent = number.endsWith(QLatin1Char('%'));
    if (percent)
        number.chop(1);
    bool isNumber = false;
    double value = number.trimmed().toDouble(&isNumber);
    // The conversion also accepts words such as "inf" and "nan", which count as numbers but are no
    // score.
    if (!isNumber || !std::isfinite(value))
        return std::nullopt;
    // A percent sign always makes a percentage; a bare number up to 1 is a fraction.
    if (percent || value > 1)
        value /= 100;
    if (value < 0 || value > 1)
        return std::nullopt;
    return value;
}

// Green starts at 0.7 and red runs from 0 up to and including 0.5; a score between them, such as
// 0.6, is black. The grey for -1 sets papers without a score apart from a real 0, which is red.
QColor ScoreColour(double score)
{
    if (score >= 0.7)
        return QColor(0x00, 0xFF, 0x00);
    if (score >= 0 && score <= 0.5)
        return QColor(0xFF, 0x00, 0x00);
    if (score == -1)
        return QColor(0xCC, 0xCC, 0xCC);
    return QColor(0x00, 0x00, 0x00);
}

} // namespace TestStatistics
