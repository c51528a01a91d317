/*
 * Stores the graph's texts, groups and first bar series without asking for a repaint.
 */
#include "controls/GraphCanvas.h"

void GraphCanvas::InitializeGraph(const QString& title, const QString& yAxisLabel, const QString& xAxisLabel,
                                  const QStringList& xGroup, const std::vector<double>& yBar1)
{
    Title = title;
    YAxisLabel = yAxisLabel;
    XAxisLabel = xAxisLabel;
    XGroup = xGroup;
    YBar1 = yBar1;
}
