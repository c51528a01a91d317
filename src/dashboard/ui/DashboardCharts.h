#pragma once
// The dashboard's two completion charts: the progress chart (every category and topic, the
// share of one kind of item ticked done) and the topic chart (one category's topics, the
// count of items and of those done). Reloads fill the chart data held on the canvas; paints
// read only that data.

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <vector>

class BarChartCanvas;
class QPainter;

namespace DashboardCharts {

// The chart title of a stored kind ("0" LOs, "1" SAQs, "2" MCQs); empty for any other text.
QString KindTitle(const QString& kind);
// The tables the charts of a stored kind read; none for an unknown kind.
std::initializer_list<const char*> KindTables(const QString& kind);
// The grouped count of one kind per topic, of all categories in their order or of one
// category; empty for an unknown kind.
QString KindQuery(const QString& kind, std::optional<qint64> categoryId = std::nullopt);

// Fill the chart data; false (the data kept, nothing repainted) for an unknown kind or
// category. The title is set first. A failed query throws its DatabaseError, the data kept.
bool ReloadProgress(BarChartCanvas& chart, const QString& kind);
bool ReloadTopic(BarChartCanvas& chart, const QString& kind, const QString& categoryPosition);

void PaintProgress(QPainter& g, const BarChartCanvas& chart, double width, double height);
void PaintTopic(QPainter& g, const BarChartCanvas& chart, double width, double height);

// The topic chart's scale: the smallest multiple of 50 not below the largest total, and the
// five scale texts from the top.
qint64 ScaleTop(const std::vector<int>& totals);
QStringList ScaleTexts(qint64 top);

} // namespace DashboardCharts
