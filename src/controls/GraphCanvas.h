#pragma once
// The data of one bar graph, drawn by its graph container.

#include <QStringList>
#include <QWidget>
#include <vector>

class GraphCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    QString Title;
    double Total = 0;
    QString XAxisLabel;
    QStringList XGroup;
    QString YAxisLabel;
    std::vector<double> YBar1, YBar2, YLine1, YLine2;

    // Note the order: the vertical axis's label comes before the horizontal one's.
    void InitializeGraph(const QString& title, const QString& yAxisLabel, const QString& xAxisLabel, const QStringList& xGroup,
                         const std::vector<double>& yBar1);
};

// Carries the arrays of the dashboard's and the test statistics' charts; hosts paint it.
class BarChartCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList Categories;
    std::vector<int> CategoryCompleted;
    int CategoryCount = 0;
    std::vector<int> CategoryIndex, CategoryTotal;
    int CatID = 0;
    std::vector<int> Competed, TestNo;
    std::vector<double> TestScore;
    std::vector<int> TestTPQ, TopicCount;
    QStringList Topics;
    std::vector<int> Total;
    QString Type;
};
