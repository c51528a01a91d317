/*
 * Reads completion counts per topic from the database and paints them as two charts: horizontal
 * progress bars grouped by category, and vertical bars for the topics of one category. KindQuery
 * builds the SQL from a row of kKinds, a reload function puts the result into the canvas's fields
 * and asks for an update, and the paint functions draw from those fields without touching the
 * database. The topic lists in the canvas run in step by index, so they must be replaced together.
 * A kind travels as the text "0", "1" or "2"; other texts give empty results or false.
 */
#include "dashboard/ui/DashboardCharts.h"

#include "app/Module_Global.h"
#include "controls/GraphCanvas.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace DashboardCharts {

namespace {

// Holds the pieces in which the queries of the kinds differ. They are pasted into the SQL as they
// stand, so they must remain constants of the program.
struct Kind {
    const char* stored;
    const char* title;
    const char* itemJoin;   // from the subtopic to the item, alias "i"
    // Names the column in the item table and in the user table alike, because KindQuery joins the
    // two on it.
    const char* itemId;
    const char* userTable;
};

// LOs and SAQs reach their subtopics through a join table, so their totals count links rather than
// distinct items. An MCQ names its subtopic in its own row.
const Kind kKinds[] = {
    {"0", "LOs",
     "LEFT JOIN tblJoinSubtopicLO AS jt ON jt.Subtopic_fID = st.Subtopic_ID LEFT JOIN LearningObjectives AS i ON i.LO_ID = jt.LO_fID ",
     "LO_ID", "ud.UserDataLO"},
    {"1", "SAQs",
     "LEFT JOIN tblJoinSubtopicSAQ AS jt ON jt.Subtopic_fID = st.Subtopic_ID LEFT JOIN ShortAnswerQuestions AS i ON i.SAQ_ID = jt.SAQ_fID ",
     "SAQ_ID", "ud.UserDataSAQ"},
    {"2", "MCQs", "LEFT JOIN MultipleChoiceQuestions AS i ON i.Subtopic_fID = st.Subtopic_ID ", "MCQ_ID", "ud.UserDataMCQ"},
};

// The match is exact, so "01" finds nothing. The pointer refers to the static table and must not
// be deleted; it is null for an unknown kind.
const Kind* FindKind(const QString& kind)
{
    for (const Kind& candidate : kKinds)
        if (kind == QLatin1String(candidate.stored))
            return &candidate;
    return nullptr;
}

// Category colours by position in the category order; black past the fourth.
QColor CategoryColour(int position)
{
    static const QColor colours[] = {QColor(0x00, 0x00, 0xFF), QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00),
                                     QColor(0xDD, 0x00, 0xDD)};
    return position >= 0 && position < 4 ? colours[position] : QColor(0, 0, 0);
}

// Texts stand on their baseline, with their left end, centre or right end at x; a text wider
// than `room` (when given) is cut short with an ellipsis.
void Text(QPainter& g, const QString& whole, double x, double baseline, int size, bool bold, Qt::Alignment align, double room = 0)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(size);
    font.setBold(bold);
    g.setFont(font);
    g.setPen(QColor(0, 0, 0));
    const QFontMetricsF metrics(font);
    const QString text = room > 0 ? metrics.elidedText(whole, Qt::ElideRight, room) : whole;
    // Measured after the text is cut short, so alignment follows what is really drawn: a
    // right-aligned text 40 wide at x 75 starts at 35.
    const double width = metrics.horizontalAdvance(text);
    if (align & Qt::AlignRight)
        x -= width;
    else if (align & Qt::AlignHCenter)
        x -= width / 2;
    g.drawText(QPointF(x, baseline), text);
}

void Frame(QPainter& g, double W, double H)
{
    g.fillRect(QRectF(0, 0, W, H), QColor(0xFF, 0xFF, 0xFF));
    g.setPen(QColor(0xCC, 0xCC, 0xCC));
    g.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so W - 1 and H - 1 keep
    // the right and bottom edges inside the canvas.
    g.drawRect(QRectF(0, 0, W - 1, H - 1));
}

// Reads the grouped counts (one row per topic: name, total, completed, category id); a
// failed query throws, the data untouched.
struct Counts {
    // The four lists run in step: one index means the same topic in each of them.
    QStringList topics;
    std::vector<int> totals, completed;
    std::vector<qint64> categories;
};

Counts ReadCounts(const QString& sql)
{
    const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")->Select(sql);
    Counts counts;
    // Columns are read by position, so a change to the SELECT list in KindQuery must be made here
    // too.
    for (const QVariantList& row : rows->Rows()) {
        counts.topics.append(row.at(0).toString());
        counts.totals.push_back(row.at(1).toInt());
        counts.completed.push_back(row.at(2).toInt());   // a NULL sum reads as 0
        counts.categories.push_back(row.at(3).toLongLong());
    }
    return counts;
}

// The categories in their order: ids and the named column's texts; throws on failure.
QStringList CategoryColumn(const QString& column)
{
    // The column name goes straight into the SQL, so pass fixed names only. ReloadProgress pairs
    // the results of two calls by position and relies on their shared ORDER BY.
    QStringList texts;
    const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")
                          ->Select(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Categories ORDER BY CategoryOrder"));
    for (const QVariantList& row : rows->Rows())
        texts.append(row.at(0).toString());
    return texts;
}

} // namespace

// Names the tables that KindQuery reads for the kind, so a change to its joins has to be repeated
// here. An unknown kind gives an empty list.
std::initializer_list<const char*> KindTables(const QString& kind)
{
    // An initializer_list does not own its elements, and a copy points to the same array. Being
    // static keeps that array alive after the return.
    static const std::initializer_list<const char*> los = {"Categories", "Topics", "Subtopics", "tblJoinSubtopicLO",
                                                              "LearningObjectives", "ud.UserDataLO"};
    static const std::initializer_list<const char*> saqs = {"Categories", "Topics", "Subtopics", "tblJoinSubtopicSAQ",
                                                               "ShortAnswerQuestions", "ud.UserDataSAQ"};
    static const std::initializer_list<const char*> mcqs = {"Categories", "Topics", "Subtopics", "MultipleChoiceQuestions",
                                                               "ud.UserDataMCQ"};
    if (kind == QLatin1String("0"))
        return los;
    if (kind == QLatin1String("1"))
        return saqs;
    if (kind == QLatin1String("2"))
        return mcqs;
    return {};
}

QString KindTitle(const QString& kind)
{
    const Kind* found = FindKind(kind);
    return found ? QString::fromLatin1(found->title) : QString();
}

QString KindQuery(const QString& kind, std::optional<qint64> categoryId)
{
    const Kind* found = FindKind(kind);
    if (!found)
        return {};
    const QString id = QString::fromLatin1(found->itemId);
    // The inner join on Subtopics drops topics that have none. The left joins keep a topic whose
    // subtopics have no items: COUNT skips the NULL ids and gives 0, and SUM gives NULL. With a
    // category id the rows are limited to that category, so sorting by topic order is enough;
    // without one, category order must come first for ReloadProgress to slice the rows.
    return QStringLiteral("SELECT t.TopicShortName AS Nick, COUNT(i.") + id + QStringLiteral(") AS Total, SUM(u.Completed) AS Completed, t.Category_fID AS Category ")
           + QStringLiteral("FROM Topics AS t INNER JOIN Subtopics AS st ON st.Topic_fID = t.Topic_ID ")
           + QString::fromLatin1(found->itemJoin)
           + QStringLiteral("INNER JOIN Categories AS c ON c.Category_ID = t.Category_fID ")
           + QStringLiteral("LEFT JOIN ") + QString::fromLatin1(found->userTable) + QStringLiteral(" AS u ON u.") + id
           + QStringLiteral(" = i.") + id + QStringLiteral(" ")
           + (categoryId ? QStringLiteral("WHERE c.Category_ID = ") + QString::number(*categoryId) + QStringLiteral(" ") : QString())
           + QStringLiteral("GROUP BY t.Topic_ID ")
           + (categoryId ? QStringLiteral("ORDER BY t.TopicOrder") : QStringLiteral("ORDER BY c.CategoryOrder, t.TopicOrder"));
}

bool ReloadProgress(BarChartCanvas& chart, const QString& kind)
{
    const QString query = KindQuery(kind);
    if (query.isEmpty())
        return false;
    chart.Type = KindTitle(kind);
    // The three reads come before the first list is replaced, so a query that throws leaves the
    // lists of the last load in place.
    const QStringList ids = CategoryColumn(QStringLiteral("Category_ID"));
    const QStringList names = CategoryColumn(QStringLiteral("CategoryName"));
    Counts counts = ReadCounts(query);
    chart.Topics = counts.topics;
    chart.Total = counts.totals;
    chart.Competed = counts.completed;
    chart.Categories = names;
    chart.CategoryCount = static_cast<int>(names.size());
    chart.CategoryIndex.clear();
    chart.TopicCount.clear();
    chart.CategoryTotal.clear();
    chart.CategoryCompleted.clear();
    // Each category's slice is its own run of rows (the rows come in category order), so a
    // topic without subtopics or an unexpected id can never shift another category's rows.
    size_t row = 0;
    // With category ids 7 and 9 and rows of categories 7, 7, 9, the first pass takes rows 0 and 1
    // (index 0, count 2) and the second takes row 2 (index 2, count 1). A category without rows
    // gets count 0 and totals of 0, and the row position does not move.
    for (int i = 0; i < chart.CategoryCount; ++i) {
        const qint64 id = ids.value(i).toLongLong();
        const size_t first = row;
        int total = 0, done = 0;
        while (row < counts.categories.size() && counts.categories[row] == id) {
            total += counts.totals[row];
            done += counts.completed[row];
            ++row;
        }
        chart.CategoryIndex.push_back(static_cast<int>(first));
        chart.TopicCount.push_back(static_cast<int>(row - first));
        chart.CategoryTotal.push_back(total);
        chart.CategoryCompleted.push_back(done);
    }
    chart.update();
    return true;
}

bool ReloadTopic(BarChartCanvas& chart, const QString& kind, const QString& categoryPosition)
{
    const QString title = KindTitle(kind);
    if (title.isEmpty())
        return false;
    chart.Type = title;
    const QStringList ids = CategoryColumn(QStringLiteral("Category_ID"));
    // This is a place in the category order counted from 0, not an id: with ids 7 and 9, "1"
    // selects 9. A text that is not a number converts to 0 and selects the first category.
    const qint64 position = categoryPosition.trimmed().toLongLong();
    if (position < 0 || position >= ids.size())
        return false;
    chart.CatID = ids[static_cast<qsizetype>(position)].toInt();
    // Only the fields PaintTopic reads are filled from here on; the per-category lists used by
    // PaintProgress are left as they were.
    Counts counts = ReadCounts(KindQuery(kind, chart.CatID));
    chart.Topics = counts.topics;
    chart.Total = counts.totals;
    chart.Competed = counts.completed;
    chart.update();
    return true;
}

void PaintProgress(QPainter& g, const BarChartCanvas& chart, double W, double H)
{
    Frame(g, W, H);
    Text(g, chart.Type, 10, 18, 12, true, Qt::AlignLeft);
    // R and B are the right and bottom edges of the plot, and P is the width that stands for 100%.
    // A canvas of 400 by 300 gives R 370, B 290 and P 290, with the 50% line at 80 + 145 = 225.
    const double R = W - 30, B = H - 10, P = R - 80;
    g.setPen(QColor(0xCC, 0xCC, 0xCC));
    for (int j = 1; j <= 3; ++j)
        g.drawLine(QPointF(80 + j * P / 4, 30), QPointF(80 + j * P / 4, B));
    static const char* const scale[] = {"0%", "25%", "50%", "75%", "100%"};
    for (int k = 0; k <= 4; ++k)
        Text(g, QString::fromLatin1(scale[k]), 80 + k * P / 4, 25, 10, false, Qt::AlignHCenter);
    const int N = static_cast<int>(chart.Topics.size());
    const int rows = chart.CategoryCount + N - 1;
    if (!chart.Total.empty() && rows > 0) {
        // Categories and topics take one row each, and the rows are spread from y 45 to B - 5.
        // With 4 categories, 21 topics and B 290 there are 24 steps of 240 / 24 = 10. The test
        // above keeps a step count of 0 out of the division.
        const double D = (B - 5 - 45) / rows;
        double y = 45;
        // Takes y by reference, so each call draws at the row reached so far. The bar starts one
        // pixel right of the axis and is one pixel shorter to make up for it: with P 290 a half
        // runs from 81 to 225, exactly the 50% line.
        const auto bar = [&](double fraction, const QColor& colour) {
            g.fillRect(QRectF(81, y - 10, fraction * P - 1, 10), colour);
        };
        for (int i = 0; i < chart.CategoryCount; ++i) {
            const size_t c = static_cast<size_t>(i);
            Text(g, chart.Categories.value(i), 75, y - 2, 9, true, Qt::AlignRight, 72);
            // Testing the total as well keeps a category without items out of the division.
            if (c < chart.CategoryCompleted.size() && chart.CategoryCompleted[c] > 0 && chart.CategoryTotal[c] > 0)
                bar(static_cast<double>(chart.CategoryCompleted[c]) / chart.CategoryTotal[c], QColor(0xCC, 0xCC, 0xCC));
            // A missing entry counts as a category without topics instead of being read past the
            // end of the list.
            const int first = c < chart.CategoryIndex.size() ? chart.CategoryIndex[c] : 0;
            const int count = c < chart.TopicCount.size() ? chart.TopicCount[c] : 0;
            for (int t = first; t < first + count && t < N; ++t) {
                // Moves down before each topic, and once more after the last one, so the next
                // category's name gets its own row: with steps of 10, a category at 45 with two
                // topics uses 55 and 65, and the next stands at 75.
                y += D;
                const size_t k = static_cast<size_t>(t);
                Text(g, chart.Topics[t], 75, y - 2, 9, false, Qt::AlignRight, 72);
                if (k < chart.Competed.size() && chart.Competed[k] > 0 && chart.Total[k] > 0)
                    bar(static_cast<double>(chart.Competed[k]) / chart.Total[k], CategoryColour(i));
            }
            y += D;
        }
    }
    // Drawn after the bars because a full bar ends at R, where it would otherwise cover the 100%
    // line.
    g.setPen(QColor(0, 0, 0));
    g.drawLine(QPointF(80, 30), QPointF(80, B));
    g.drawLine(QPointF(R, 30), QPointF(R, B));
}

// Rounds the largest total up to a multiple of 50: 50 stays 50 and 51 gives 100. Without items the
// result is 0, which PaintTopic takes as nothing to scale.
qint64 ScaleTop(const std::vector<int>& totals)
{
    const int largest = totals.empty() ? 0 : *std::max_element(totals.begin(), totals.end());
    qint64 top = 0;
    while (top < largest)
        top += 50;
    return top;
}

// Runs from the top of the scale down to 0, the order in which PaintTopic places the texts: 50
// gives 50, 37.5, 25, 12.5 and 0. The 'g' format drops trailing zeros, so whole numbers show no
// decimals.
QStringList ScaleTexts(qint64 top)
{
    QStringList texts;
    for (int j = 0; j <= 4; ++j)
        texts.append(QString::number(static_cast<double>(top) - static_cast<double>(top * j) / 4.0, 'g', 12));
    return texts;
}

void PaintTopic(QPainter& g, const BarChartCanvas& chart, double W, double H)
{
    Frame(g, W, H);
    // The 40 pixels kept below B hold the two lines of topic names. A height of 300 gives B 260
    // and a plot height PH of 230.
    const int R = static_cast<int>(W - 10), B = static_cast<int>(H - 40);
    const double PH = B - 30;
    Text(g, chart.Type, 10, 18, 12, true, Qt::AlignLeft);
    g.setPen(QColor(0, 0, 0));
    g.drawLine(QPointF(40, 30), QPointF(40, B));
    g.drawLine(QPointF(40, B), QPointF(R, B));
    g.fillRect(QRectF(80, 10, 20, 10), QColor(0x00, 0x00, 0xFF));
    g.fillRect(QRectF(220, 10, 20, 10), QColor(0xFF, 0x00, 0x00));
    Text(g, QStringLiteral("completed"), 105, 18, 10, false, Qt::AlignLeft);
    Text(g, QStringLiteral("total"), 245, 18, 10, false, Qt::AlignLeft);
    // Text leaves a black pen behind, so the grey for the grid must be set after the legend is
    // written.
    g.setPen(QColor(0xCC, 0xCC, 0xCC));
    for (int i = 0; i <= 3; ++i)
        g.drawLine(QPointF(41, 30 + PH * i / 4), QPointF(R, 30 + PH * i / 4));
    const qint64 M = ScaleTop(chart.Total);
    const QStringList scale = ScaleTexts(M);
    for (int j = 0; j <= 4; ++j)
        Text(g, scale[j], 35, 32 + static_cast<int>(j * PH / 4), 9, false, Qt::AlignRight);
    const int n = static_cast<int>(chart.Topics.size());
    // One topic stands at the first place; with no items at all there are no bars to scale.
    const double Q = n > 1 ? (R - 75.0) / (n - 1) : 0;
    // Bar centres run from 57 to R - 18, which leaves room for half a bar, 7.5, at both ends. With
    // R 390 and six topics the pitch Q is 315 / 5 = 63.
    for (int k = 0; k < n; ++k) {
        const double x = 57 + k * Q;
        // Names alternate between two lines, so each has two pitches of room.
        Text(g, chart.Topics[k], x, k % 2 == 0 ? B + 15 : B + 30, 9, false, Qt::AlignHCenter, n > 1 ? std::max(2 * Q - 4, 20.0) : R - 40.0);
        if (M <= 0)
            continue;
        const auto bar = [&](int value, const QColor& colour) {
            const double h = static_cast<double>(value) / static_cast<double>(M) * PH;
            // Turns the height into a top edge, as y grows downward: 25 on a scale of 50 with PH
            // 230 gives h 115 and top 145, and the bar fills the 115 pixels down to B at 260.
            const int top = static_cast<int>(30 + PH * (1 - h / PH));
            g.fillRect(QRectF(x - 7.5, top, 15, B - top), colour);
        };
        const size_t i = static_cast<size_t>(k);
        // The order matters: both bars share the same place and base, so the blue completed part
        // must go over the red total. What stays red is the part still to do.
        bar(i < chart.Total.size() ? chart.Total[i] : 0, QColor(0xFF, 0x00, 0x00));
        bar(i < chart.Competed.size() ? chart.Competed[i] : 0, QColor(0x00, 0x00, 0xFF));
    }
}

} // namespace DashboardCharts
