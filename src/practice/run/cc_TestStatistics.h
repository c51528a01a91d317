#pragma once
// Page container of the test statistics; the full page comes with the tests. For now it shows
// its title and the segments of the three kinds of test.

#include <QWidget>

class QTabBar;

class cc_TestStatistics : public QWidget {
    Q_OBJECT
public:
    explicit cc_TestStatistics(QWidget* parent = nullptr);

    // Segments 0 SAQ, 1 MCQ, 2 concept.
    QTabBar* TestStatisticsSegmentedButton() const { return mSegments; }
    // Lists the recorded tests of the kind (0, 1 or 2) and reloads the chart.
    void RefreshTestStatsListbox(int kind);

private:
    QTabBar* mSegments = nullptr;
};
