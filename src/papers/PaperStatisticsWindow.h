#pragma once
// The past examinations from 2013 on, one 60-point column per paper: pass-rate lines against
// the left scale, candidate-count bars against the right, and a table of every figure under
// the plot; a paper's comment shows when the pointer rests on its cell of the last row. The
// chart is drawn once per load into a picture at the window's pixel ratio; scrolling sideways
// moves its pixels and copies only what comes into view.

#include "papers/PaperCanvas.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class QScrollBar;
class win_Helptag;

class PaperStatisticsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int mColumnWidth = 60;
    static constexpr int mRowHeight = 15;
    static constexpr int RowCount = 14;
    static constexpr int mDividerHeight = 20;
    // Candidates per quarter of the plot's height on the right scale.
    static constexpr int RightAxisScale = 100;
    static const QColor MCQColor, SAQColor, VivaColor, OverallColor, TotalCandidatesColor, InvitedToVivaColor,
        PassedOverallColor;

    explicit PaperStatisticsWindow(QWidget* parent = nullptr);
    ~PaperStatisticsWindow() override;

    // Closes the window in `holder` (if any), opens a new one centred over `over`, loads it and
    // shows the latest papers.
    static PaperStatisticsWindow* OpenOver(QPointer<PaperStatisticsWindow>& holder, QWidget* over);

    // Loads the series from the examination statistics and draws the chart picture.
    void InitializePaperStatistics();
    // The scroll range: the chart's width less the scrolling canvas's.
    void RecalculateScrollbarMax();
    // Draws the chart picture from the series; nothing without papers.
    void SetScrollPicture();
    // The chart picture; null without papers.
    const QImage& ScrollPicture() const { return mScrollPicture; }
    // The chart's width in points: 60 per paper, 0 without a picture.
    int ChartWidth() const;
    int ScrollPosition() const { return mXScrollLast; }

    // Horizontal wheel movement in points (positive towards later papers) scrolls; any wheel
    // movement closes the comment. False: the event goes on.
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);
    // Opens the comment of the paper under the point of the last table row, one at a time.
    void CommentFromXY(int x, int y);
    win_Helptag* Comment_() const;

    PaperCanvas* LeftCanvas() const { return mLeftCanvas; }
    PaperCanvas* ScrollingCanvas() const { return mScrollingCanvas; }
    PaperCanvas* RightCanvas() const { return mRightCanvas; }
    QScrollBar* CanvasScrollBar() const { return mScrollBar; }
    QLabel* TableLabel(int index) const;

    // A figure is drawn when it is a number above 0: zero, negative (not published), not a
    // number and infinite values are missing.
    static bool Present(double value);
    // part / whole, or not a number when there are no candidates to divide by.
    static double Rate(qint64 part, qint64 whole);
    // The text of a table cell: row 1 to 14 of a paper's column.
    QString TableText(int row, int paper) const;

    // The series, one element per paper in ascending order of its name.
    QStringList Paper;
    std::vector<double> MCQPassMark, MCQPassRate, SAQPassMark, SAQPassRate;
    std::vector<qint64> TotalCandidates, InvitedToViva, PassedOverall;
    QStringList Comment;
    std::vector<double> OverallPassRate, VivaInvitationRate, VivaPassRate;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void LeftCanvas_Paint(QPainter& g);
    void RightCanvas_Paint(QPainter& g);
    void ScrollingCanvas_Paint(QPainter& g, const QRect& dirty);
    void CanvasScrollBar_ValueChanged(int value);
    void LayoutControls();
    void RepositionRightCanvas();
    void CloseComment();
    QImage RenderChart(qreal pixelRatio) const;

    PaperCanvas* mLeftCanvas = nullptr;
    PaperCanvas* mScrollingCanvas = nullptr;
    PaperCanvas* mRightCanvas = nullptr;
    QScrollBar* mScrollBar = nullptr;
    std::vector<QLabel*> mTableLabels;
    QImage mScrollPicture;
    int mXScrollLast = 0;
    QPointer<win_Helptag> mComment;
};
