#pragma once
// The test-statistics page (page 9, over the page that opened it): the recorded tests of one
// kind with their scores in colour, a chart of their scores or times, the review of the
// selected test, its deletion, the score of an MCQ paper typed by the user, and the export of
// an SAQ or MCQ test as text. Kind numbers: 0 SAQ, 1 MCQ, 2 concept.

#include "themes/Module_Themes.h"

#include <QWidget>
#include <memory>

class AutoFocusHTMLViewer;
class BarChartCanvas;
class EditableListBox;
class HoverChangingButton;
class IconNavButton;
class QFrame;
class SegmentedButton;
namespace Sqlite { class RecordSet; }

class cc_TestStatistics : public QWidget, public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit cc_TestStatistics(QWidget* parent = nullptr);
    ~cc_TestStatistics() override;

    BarChartCanvas* TestStatisticsBarChartCanvas() const { return mChart; }
    HoverChangingButton* TestStatisticsHoverChangingButton() const { return mTitle; }
    EditableListBox* TestStatsListbox() const { return mList; }
    QFrame* TestStatsRectangle() const { return mRectangle; }
    AutoFocusHTMLViewer* TestStatsAutoFocusHTMLViewer() const { return mViewer; }
    SegmentedButton* TestStatisticsSegmentedButton() const { return mSegments; }
    IconNavButton* ExportTestButton() const { return mExport; }

    // The question rows of the test under review; null while none is selected.
    Sqlite::RecordSet* TestRowSet() const { return mTestRowSet.get(); }

    // Lists the tests of the kind, selects the newest and reloads the chart.
    void RefreshTestStatsListbox(int kind);
    // Reviews the selected test, or asks for a selection.
    void RefreshTestStatsAutoFocusHTMLViewer();
    void ReloadTestStatsChart(int kind);

    void ChangeFontSize(const QString& factor) override;

    // Handlers, public so tests can drive them as a click would.
    void DeleteTest(int row);
    void TestStatsListbox_CellAction(int row, int column);
    void ExportTestButton_PostClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TestStatsAutoFocusHTMLViewer_PostDocComplete();
    bool TestStatsListbox_PreCellTextPaint(QPainter& g, const QRect& cell, int row, int column, int x, int y);

    BarChartCanvas* mChart = nullptr;
    HoverChangingButton* mTitle = nullptr;
    EditableListBox* mList = nullptr;
    QFrame* mRectangle = nullptr;
    AutoFocusHTMLViewer* mViewer = nullptr;
    SegmentedButton* mSegments = nullptr;
    IconNavButton* mExport = nullptr;
    std::unique_ptr<Sqlite::RecordSet> mTestRowSet;
    // True while the page writes the list's cells, whose changes are not the user's.
    bool mFilling = false;
};
