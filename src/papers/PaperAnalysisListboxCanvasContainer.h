#pragma once
// The grid of the paper analysis page: a row per examination paper and a column per topic,
// each cell a bar as long as the paper's SAQ count in that topic, in the topic's colour. The
// header shows the topics' short names with their average SAQs per paper, the paper-pool
// menu and the button of the paper statistics window. Rows are one picture, cached for the
// canvas's width and pixel ratio; scrolling moves the pixels and the paper buttons in place
// and draws only what comes into view. The page fills the data; the grid runs no queries.

#include "papers/PaperCanvas.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class IconNavButton;
class ProgramPopupMenu;
class QPushButton;
class QScrollBar;

// SAQ counts by column (topic position, from 0) and row (paper, from 1 as the grid numbers
// its rows).
class CountTable {
public:
    CountTable() = default;
    CountTable(int columns, int rows);
    int Columns() const { return mColumns; }
    int Rows() const { return mRows; }
    qint64 At(int column, int row) const;
    void Set(int column, int row, qint64 count);

private:
    int mColumns = 0;
    int mRows = 0;
    std::vector<qint64> mCounts;
};

class PaperAnalysisListboxCanvasContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr int LeftMargin = 80;
    static constexpr int RightMargin = 20;
    static constexpr int HeaderHeight = 85;
    static constexpr int RowHeight = 15;

    struct HeaderColumn {
        QString Caption;
        // Average SAQs per paper of the pool.
        double Average = 0;
    };

    explicit PaperAnalysisListboxCanvasContainer(QWidget* parent = nullptr);

    // The data, set by the page: one header column and one topic id per topic position, and
    // the counts. Each change redraws the picture at the next paint.
    void SetHeader(std::vector<HeaderColumn> header);
    void SetCell(CountTable cell);
    void SetColumnTag(std::vector<qint64> topicIds);
    const std::vector<HeaderColumn>& Header() const { return mHeader; }
    const CountTable& Cell() const { return mCell; }
    const std::vector<qint64>& ColumnTag() const { return mColumnTag; }

    // Paper buttons: all but the first go (the first keeps its caption until the next fill);
    // the button of row k (from 0) labels grid row k + 1. Rows come in order from 0.
    void ClosePaperBevelButtons();
    void InitializePaperBevelButton(int row, const QString& paper);
    // Back to the top.
    void ResetPosition();
    // The scroll range for the rows; the scroll bar shows only when the rows do not fit.
    void RecalculateScrollbarMax();
    // Scrolls by a wheel movement in points (positive: down); false, the event goes on.
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);

    // The picture of all rows at the canvas's width and pixel ratio; null without a column or
    // a row.
    const QImage& ScrollPicture();
    // The rows drawn at a width (points) and pixel ratio.
    QImage RenderRows(int width, qreal pixelRatio) const;
    // The same drawn into `picture`, over its pixels when their size fits (opaque, so the
    // canvas copies them without blending).
    void PaintRows(QImage& picture, int width, qreal pixelRatio) const;
    int ScrollPosition() const { return mYScrollLast; }

    PaperCanvas* ScrollingCanvas() const { return mScrollingCanvas; }
    PaperCanvas* PaperAnalysisHeaderCanvas() const { return mHeaderCanvas; }
    QScrollBar* CanvasScrollBar() const { return mScrollBar; }
    ProgramPopupMenu* PaperPoolPopupMenu() const { return mPaperPool; }
    IconNavButton* PaperGraphIconNavButton() const { return mGraphButton; }
    // The paper button of a row; null when there is none.
    QPushButton* PaperBevelButton(int index) const;
    int PaperBevelButtonCount() const { return static_cast<int>(mPaperButtons.size()); }

    // What a full count fills: a bar of this many SAQs spans its column.
    static int FullColumnCount();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ScrollingCanvas_Paint(QPainter& g, const QRect& dirty);
    void PaperAnalysisHeaderCanvas_Paint(QPainter& g, const QRect& dirty);
    void CanvasScrollBar_ValueChanged(int value);
    void PaperBevelButton_Pressed(const QString& paper);
    void PaperPoolPopupMenu_ChangeTriggered(int row);
    void PaperGraphIconNavButton_PostClick();
    void LayoutCanvases(int canvasWidth);
    void DataChanged();

    PaperCanvas* mHeaderCanvas = nullptr;
    PaperCanvas* mScrollingCanvas = nullptr;
    QScrollBar* mScrollBar = nullptr;
    ProgramPopupMenu* mPaperPool = nullptr;
    IconNavButton* mGraphButton = nullptr;
    std::vector<QPointer<QPushButton>> mPaperButtons;

    std::vector<HeaderColumn> mHeader;
    CountTable mCell;
    std::vector<qint64> mColumnTag;
    quint64 mDataVersion = 0;
    quint64 mColoursDrawn = 0;
    PictureCache mRowsPicture;
    PictureCache mHeaderGradient;
    int mYScrollLast = 0;
};
