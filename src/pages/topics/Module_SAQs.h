#pragma once
// The pass-rate histogram of past SAQs: ten bins of ten points, over all SAQs, the selected
// topic's SAQs or one paper's, shown over a page while the pointer rests on a graph button.

#include <QPointer>
#include <QString>
#include <array>

class GraphContainerControl;
class QWidget;

namespace Module_SAQs {

// The chart shown now, if any; written by ShowSAQStatisticsGraph, cleared by CloseSAQStatisticsGraph.
extern QPointer<GraphContainerControl> mGraphContainerControl;

struct PassRateHistogram {
    QString Title;
    std::array<double, 10> Counts{};
};

// The bin labels, "<10%" to ">90%".
const std::array<QString, 10>& PassRateBinLabels();

// Counts for "All", "Topic" (the selected topic; each SAQ once) or a paper code. All and Topic
// follow the paper pool. A failed query is reported and counts zero.
PassRateHistogram CountPassRates(const QString& scope);

// Counts and shows the chart centred over the host (an earlier chart is closed first).
void ShowSAQStatisticsGraph(QWidget& host, const QString& scope);
// Closes the chart shown, if any.
void CloseSAQStatisticsGraph();

} // namespace Module_SAQs
