/*
 * Reads the examination figures into parallel series, one element per paper, and renders them into
 * one wide picture of lines, bars and a table. The scrolling canvas copies the stretch of that
 * picture at the scroll position, between two axis canvases that do not scroll. OpenOver shows the
 * order of calls: the constructor lays out the canvases, the load fills the series and renders,
 * and the scroll range then follows from the picture's width. The plot height, the axis heights
 * and the label positions are separate numbers that have to agree.
 */
#include "papers/PaperStatisticsWindow.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "bridge/win_Helptag.h"
#include "app/GuardedCall.h"
#include "navigation/Module_Navigation.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <limits>

using Module_Global::DIstinctColor;
using Module_Global::DistinctColorEnum;

// The chart and the legends beside the axes both take their colours from here, so a changed colour
// stays the same in both.
const QColor PaperStatisticsWindow::MCQColor(0xFF, 0x00, 0x00);
const QColor PaperStatisticsWindow::SAQColor(0x00, 0x00, 0xFF);
const QColor PaperStatisticsWindow::VivaColor = DIstinctColor(DistinctColorEnum::Purple);
const QColor PaperStatisticsWindow::OverallColor(0x00, 0xFF, 0x00);
const QColor PaperStatisticsWindow::TotalCandidatesColor = DIstinctColor(DistinctColorEnum::Olive);
const QColor PaperStatisticsWindow::InvitedToVivaColor = DIstinctColor(DistinctColorEnum::Apricot);
const QColor PaperStatisticsWindow::PassedOverallColor = DIstinctColor(DistinctColorEnum::Yellow);

namespace {

// The constructor uses the width as start and minimum, the height as a fixed size. 900 less two
// axes of 160 leaves 580 points for the chart, a little under ten columns.
constexpr int StatisticsWidth = 900;
constexpr int StatisticsHeight = 600;
constexpr int AxisWidth = 160;
// The axes have to match the plot: 355 less CanvasTop (20) and the divider (20) is 315, and the
// canvas's 545 less BelowPlot (20 + 15 * 14 = 230) is 315 too. If one of these changes alone, the
// axis numbers no longer stand at their grid lines.
constexpr int AxisHeight = 355;
// The scrolling canvas starts this far below the axes' tops.
constexpr int CanvasTop = 20;
constexpr int CanvasHeight = 545;
constexpr int ScrollBarHeight = 15;
// Room below the plot: the divider and the table.
constexpr int BelowPlot = PaperStatisticsWindow::mDividerHeight + PaperStatisticsWindow::mRowHeight * PaperStatisticsWindow::RowCount;

const QColor kStatisticsOddRow(0xF3, 0xF6, 0xFA);
const QColor kStatisticsSeparator(0xCC, 0xCC, 0xCC);
const QColor kLegendText(0x33, 0x33, 0x33);

QFont SystemFont(int pixels, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Rotated text centred on (x, y) by its baseline.
void DrawRotated(QPainter& g, const QString& text, double x, double y, double degrees)
{
    g.save();
    // Moving the origin before turning makes (x, y) the centre of the rotation. The text then
    // starts half its width before the origin: one 80 wide starts at -40.
    g.translate(x, y);
    g.rotate(degrees);
    g.drawText(QPointF(-g.fontMetrics().horizontalAdvance(text) / 2.0, 0), text);
    g.restore();
}

// `index` is the place in mTableLabels, not the order on screen: index 9 is the topmost heading.
// `top` is in window points, 2 above the table row it names: row 5 starts at 355 + 15 * 4 = 415,
// its heading at 413. The steps of 30 after 383 and 473 pass over the empty rows 4 and 10.
struct LabelRow {
    int top;
    int index;
    const char* text;
};
// The table's row headings, by their place on the 15-point pitch of the rows.
constexpr LabelRow kTableLabels[] = {
    {353, 9, "Paper"},           {368, 0, "MCQ Pass Mark"},      {383, 1, "SAQ Pass Mark"},
    {413, 2, "MCQ Pass Rate"},   {428, 3, "SAQ Pass Rate"},      {443, 10, "Viva Invitation Rate"},
    {458, 11, "Viva Pass Rate"}, {473, 4, "Overall Pass Rate"}, {503, 5, "Total Candidates"},
    {518, 6, "Invited To Viva"}, {533, 7, "Passed Overall"},    {548, 8, "Comment"},
};

} // namespace

PaperStatisticsWindow::PaperStatisticsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("PaperStatisticsWindow"));
    setWindowTitle(QStringLiteral("Paper Statistics"));
    Module_Global::CloseOnEscape(*this);
    // Closing destroys the window, which is why OpenOver hands it out through a QPointer: the
    // holder turns null by itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(StatisticsWidth, StatisticsHeight);
    // The same height in both limits leaves just the width for the user to change.
    setMaximumSize(32000, StatisticsHeight);

    mLeftCanvas = new PaperCanvas(this);
    mLeftCanvas->setObjectName(QStringLiteral("LeftCanvas"));
    mLeftCanvas->setGeometry(0, 0, AxisWidth, AxisHeight);
    mLeftCanvas->Paint = [this](QPainter& g, const QRect&) { LeftCanvas_Paint(g); };

    mScrollingCanvas = new PaperCanvas(this);
    mScrollingCanvas->setObjectName(QStringLiteral("ScrollingCanvas"));
    // ScrollingCanvas_Paint fills the whole dirty area itself, so Qt need not clear it first, and
    // scroll() can move the pixels already drawn.
    mScrollingCanvas->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and pointing at a comment cell
    // would do nothing.
    mScrollingCanvas->setMouseTracking(true);
    mScrollingCanvas->Paint = [this](QPainter& g, const QRect& dirty) { ScrollingCanvas_Paint(g, dirty); };
    mScrollingCanvas->MouseMove = [this](QMouseEvent* event) {
        RunGuardedCall([&] { CommentFromXY(static_cast<int>(event->position().x()), static_cast<int>(event->position().y())); });
    };

    mRightCanvas = new PaperCanvas(this);
    mRightCanvas->setObjectName(QStringLiteral("RightCanvas"));
    mRightCanvas->setGeometry(StatisticsWidth - AxisWidth, 0, AxisWidth, AxisHeight);
    mRightCanvas->Paint = [this](QPainter& g, const QRect&) { RightCanvas_Paint(g); };

    mScrollBar = new QScrollBar(Qt::Horizontal, this);
    mScrollBar->setObjectName(QStringLiteral("CanvasScrollBar"));
    // A provisional range; RecalculateScrollbarMax sets the real maximum once the canvas has its
    // width and the chart is known.
    mScrollBar->setRange(0, 100);
    mScrollBar->setSingleStep(mColumnWidth / 4);
    mScrollBar->setTracking(true);
    connect(mScrollBar, &QScrollBar::valueChanged, this, GuardedInt([this](int value) { CanvasScrollBar_ValueChanged(value); }));

    // One slot for each index 0 to 11 of kTableLabels. A heading with a higher index needs a
    // larger count here, as the loop writes by index.
    mTableLabels.assign(12, nullptr);
    for (const LabelRow& row : kTableLabels) {
        auto* label = new QLabel(QString::fromLatin1(row.text), this);
        label->setObjectName(QStringLiteral("TableLabel"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        // 150 of the axis's 160 points, with the text set to the right, leaves a gap of 10 before
        // the table.
        label->setGeometry(0, row.top, 150, mRowHeight);
        mTableLabels[row.index] = label;
    }
    resize(StatisticsWidth, StatisticsHeight);
    // A hidden window gets its resize event only when shown; the load draws before that.
    LayoutControls();
}

PaperStatisticsWindow::~PaperStatisticsWindow() = default;

QLabel* PaperStatisticsWindow::TableLabel(int index) const
{
    return index >= 0 && index < static_cast<int>(mTableLabels.size()) ? mTableLabels[index] : nullptr;
}

PaperStatisticsWindow* PaperStatisticsWindow::OpenOver(QPointer<PaperStatisticsWindow>& holder, QWidget* over)
{
    if (holder)
        holder->close();
    auto* window = new PaperStatisticsWindow(over);
    holder = window;
    if (over)
        window->move(Module_Global::CentredPosition(over->frameGeometry(), window->size()));
    // The order matters: ChartWidth is 0 until the load has made the picture, so the range comes
    // after it, and the value after the range, since a scroll bar keeps its value within its
    // limits. 12 papers make 720 points, which gives a maximum of 140 on a canvas of 580.
    window->InitializePaperStatistics();
    window->RecalculateScrollbarMax();
    // The latest papers in view, the last column at the right axis.
    window->CanvasScrollBar()->setValue(window->CanvasScrollBar()->maximum());
    window->show();
    return window;
}

win_Helptag* PaperStatisticsWindow::Comment_() const { return mComment.data(); }

// A comparison with not a number is false already; isfinite is needed for positive infinity, which
// would pass the second test.
bool PaperStatisticsWindow::Present(double value) { return std::isfinite(value) && value > 0; }

double PaperStatisticsWindow::Rate(qint64 part, qint64 whole)
{
    // A negative whole counts as missing as well, otherwise -1 of -1 would show as a full 100%.
    // The casts keep the fraction: 45 of 60 is 0.75, where whole numbers would give 0.
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : std::numeric_limits<double>::quiet_NaN();
}

// Fills local lists and then replaces the members together, so the same index means the same paper
// in each series. If the query gives no record set the locals stay empty, and the window then
// holds no papers.
void PaperStatisticsWindow::InitializePaperStatistics()
{
    // For a text name CAST reads the leading digits, so "2014 B" would count as 2014, while the
    // sorting goes by the whole name.
    const auto rows = Module_Database::SelectRecordset(
        QStringLiteral("SELECT Paper, MCQPassMark, MCQPassRate, SAQPassMark, SAQPassRate, "
                       "TotalCandidates, InvitedToViva, PassedOverall, Comment "
                       "FROM ExamPapers "
                       "WHERE CAST(Paper AS INTEGER) >= 2013 "
                       "ORDER BY Paper"));
    QStringList paper, comment;
    std::vector<double> mcqMark, mcqRate, saqMark, saqRate, overall, invitation, vivaPass;
    std::vector<qint64> total, invited, passed;
    if (rows) {
        for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext()) {
            paper << rows->Text(QStringLiteral("Paper"));
            mcqMark.push_back(rows->Real(QStringLiteral("MCQPassMark")));
            mcqRate.push_back(rows->Real(QStringLiteral("MCQPassRate")));
            saqMark.push_back(rows->Real(QStringLiteral("SAQPassMark")));
            saqRate.push_back(rows->Real(QStringLiteral("SAQPassRate")));
            total.push_back(rows->Integer(QStringLiteral("TotalCandidates")));
            invited.push_back(rows->Integer(QStringLiteral("InvitedToViva")));
            passed.push_back(rows->Integer(QStringLiteral("PassedOverall")));
            comment << rows->Text(QStringLiteral("Comment"));
            // No candidates to divide by: the rate is missing rather than infinite.
            overall.push_back(Rate(passed.back(), total.back()));
            // The viva pass rate divides by those invited, the other two by all candidates: 100
            // candidates, 40 invited and 30 passed give 0.4 for invitation, 0.75 for the viva and
            // 0.3 overall.
            invitation.push_back(Rate(invited.back(), total.back()));
            vivaPass.push_back(Rate(passed.back(), invited.back()));
        }
    }
    Paper = paper;
    MCQPassMark = mcqMark;
    MCQPassRate = mcqRate;
    SAQPassMark = saqMark;
    SAQPassRate = saqRate;
    TotalCandidates = total;
    InvitedToViva = invited;
    PassedOverall = passed;
    Comment = comment;
    OverallPassRate = overall;
    VivaInvitationRate = invitation;
    VivaPassRate = vivaPass;
    SetScrollPicture();
}

int PaperStatisticsWindow::ChartWidth() const
{
    // Paper is tested as well as the picture, because SetScrollPicture leaves the picture as it
    // was when there are no papers.
    if (Paper.isEmpty() || mScrollPicture.isNull())
        return 0;
    // The picture's own width is in device pixels: 5 papers at ratio 1.5 take 450 pixels, which is
    // 300 points.
    return static_cast<int>(mScrollPicture.width() / mScrollPicture.devicePixelRatio());
}

void PaperStatisticsWindow::RecalculateScrollbarMax()
{
    const int maximum = std::max(ChartWidth() - mScrollingCanvas->width(), 0);
    // A page is one canvas width, so a click in the bar's trough brings the next unseen stretch
    // into view.
    mScrollBar->setPageStep(std::max(mScrollingCanvas->width(), 1));
    // A lower maximum brings the position down with it; the chart follows.
    mScrollBar->setMaximum(maximum);
}

void PaperStatisticsWindow::RepositionRightCanvas()
{
    const int chart = ChartWidth();
    // The right axis stands against the end of the chart. In a window of 900, 5 papers (300
    // points) put it at 160 + 300 = 460; ten or more fill the canvas and put it at 740.
    mRightCanvas->move(mScrollingCanvas->x() + std::min(mScrollingCanvas->width(), chart), 0);
}

void PaperStatisticsWindow::LayoutControls()
{
    // The canvas gets the width the two axes leave, but keeps its height, so the plot height used
    // by RenderChart does not depend on the window.
    mScrollingCanvas->setGeometry(AxisWidth, CanvasTop, std::max(width() - 2 * AxisWidth, 0), CanvasHeight);
    mScrollBar->setGeometry(0, height() - ScrollBarHeight, width(), ScrollBarHeight);
}

void PaperStatisticsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Layout goes first: the two calls after it read the scrolling canvas's new width.
    LayoutControls();
    RepositionRightCanvas();
    RecalculateScrollbarMax();
}

void PaperStatisticsWindow::CanvasScrollBar_ValueChanged(int value)
{
    // A higher value moves the drawn pixels left: from 100 to 115 is a shift of -15, and Qt asks
    // for a repaint of the strip uncovered at the right. The shift needs the old position, so
    // mXScrollLast is updated afterwards; ScrollingCanvas_Paint then reads it as its offset into
    // the picture.
    mScrollingCanvas->scroll(mXScrollLast - value, 0);
    mXScrollLast = value;
}

void PaperStatisticsWindow::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    // Trackpads can report pixels, which are used as they come. Otherwise the angle is in eighths
    // of a degree: a wheel notch of 120 becomes 15 points, a quarter of a column. The sign is
    // turned because a positive delta from Qt means towards the left, and here positive means
    // later papers.
    const int deltaX = !pixels.isNull() ? -pixels.x() : -event->angleDelta().x() / 8;
    const int deltaY = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() / 8;
    const QPointF at = event->position();
    RunGuardedCall([&] { Event_MouseWheel(static_cast<int>(at.x()), static_cast<int>(at.y()), deltaX, deltaY); });
    event->accept();
}

bool PaperStatisticsWindow::Event_MouseWheel(int, int, int deltaX, int)
{
    const int value = mScrollBar->value();
    // The target is held between 0 and the maximum: from 130 with a maximum of 140, a step of 15
    // stops at 140. A purely vertical movement leaves the position alone.
    if (deltaX != 0)
        mScrollBar->setValue(deltaX > 0 ? std::min(value + deltaX, mScrollBar->maximum()) : std::max(value + deltaX, 0));
    CloseComment();
    return false;
}

void PaperStatisticsWindow::CloseComment()
{
    if (!mComment)
        return;
    mComment->close();
    // Cleared at once, so CommentFromXY can open another comment without waiting for this one to
    // be deleted.
    mComment = nullptr;
    Module_ErrorHandling::LogDebugError(QStringLiteral("inadvertantly open mComment closed!"));
}

void PaperStatisticsWindow::CommentFromXY(int x, int y)
{
    if (mComment)
        return;
    // The last table row fills the bottom 15 points of the canvas, from 530 to 545.
    if (y < mScrollingCanvas->height() - mRowHeight)
        return;
    // Adding the scroll position turns a canvas point into a chart point: x 130 at position 240 is
    // 370, and 370 / 60 is the paper with index 6.
    const int paper = (x + mScrollBar->value()) / mColumnWidth;
    // The sum is tested for being negative because the division rounds towards zero: -30 / 60 is 0
    // and would pass for the first paper.
    if (x + mScrollBar->value() < 0 || paper >= Paper.size() || Comment.value(paper).isEmpty())
        return;
    auto* tag = new win_Helptag(this);
    mComment = tag;
    tag->ShowHelptag(mScrollingCanvas, Comment.value(paper), 500, x, y, QStringLiteral("center"));
}

// Rows count from 1 as in RenderChart. Rows 4 and 10 have no case and stay blank to part the
// groups; a change of row numbers here also needs new tops in kTableLabels.
QString PaperStatisticsWindow::TableText(int row, int paper) const
{
    if (paper < 0 || paper >= Paper.size())
        return {};
    const auto size = static_cast<size_t>(paper);
    // The series are public and may be shorter than Paper, so the index is checked against each
    // one before it is read.
    const auto percent = [size](const std::vector<double>& series) {
        return size < series.size() && Present(series[size]) ? Module_Global::FormatNumber(series[size], QStringLiteral("##%")) : QString();
    };
    const auto whole = [size](const std::vector<qint64>& series) {
        return size < series.size() && series[size] > 0 ? QString::number(series[size]) : QString();
    };
    switch (row) {
    case 1: return Paper[paper];
    case 2: return percent(MCQPassMark);
    case 3: return percent(SAQPassMark);
    case 5: return percent(MCQPassRate);
    case 6: return percent(SAQPassRate);
    case 7: return percent(VivaInvitationRate);
    case 8: return percent(VivaPassRate);
    case 9: return percent(OverallPassRate);
    case 11: return whole(TotalCandidates);
    case 12: return whole(InvitedToViva);
    case 13: return whole(PassedOverall);
    case 14: return Comment.value(paper).isEmpty() ? QString() : QStringLiteral("*Comment");
    default: return {};
    }
}

void PaperStatisticsWindow::SetScrollPicture()
{
    if (Paper.isEmpty())
        return;
    mScrollPicture = RenderChart(devicePixelRatioF());
}

QImage PaperStatisticsWindow::RenderChart(qreal pixelRatio) const
{
    const int papers = static_cast<int>(Paper.size());
    const int width = mColumnWidth * papers;
    const int height = mScrollingCanvas->height();
    const double plot = height - BelowPlot;
    // Pixel sizes are rounded up so that a fractional ratio cuts nothing off. With the ratio set
    // on the picture, all drawing below is in points.
    QImage picture(static_cast<int>(std::ceil(width * pixelRatio)), static_cast<int>(std::ceil(height * pixelRatio)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    // The plot's background stays transparent: the canvas paints white and the grid lines first,
    // and they show through between the lines and bars.
    picture.fill(Qt::transparent);
    QPainter g(&picture);

    // Lines: a missing rate adds no point, so the line runs straight across its column.
    const auto points = [&](const std::vector<double>& series) {
        // The list starts with a single 0, so the x and y pairs handed to DrawPolyLine begin at
        // index 1. With a plot of 315, a rate of 0.6 for paper 2 adds x = 60 * 2 + 30 = 150 and y
        // = 0.4 * 315 = 126.
        QVector<double> list{0};
        for (int paper = 0; paper < papers && paper < static_cast<int>(series.size()); ++paper)
            if (Present(series[paper]))
                list << mColumnWidth * paper + mColumnWidth / 2.0 << (1 - series[paper]) * plot;
        return list;
    };
    g.setRenderHint(QPainter::Antialiasing, true);
    // A rate above 1 would leave the plot: it stops at its top edge.
    g.setClipRect(QRectF(0, 0, width, plot));
    const std::pair<const std::vector<double>*, QColor> lines[] = {
        {&MCQPassRate, MCQColor}, {&SAQPassRate, SAQColor}, {&VivaPassRate, VivaColor}, {&OverallPassRate, OverallColor}};
    for (const auto& [series, colour] : lines) {
        g.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        Module_Navigation::DrawPolyLine(g, points(*series));
    }
    g.setRenderHint(QPainter::Antialiasing, false);

    // Bars over the lines, three per column.
    const std::tuple<const std::vector<qint64>*, QColor, int> bars[] = {
        {&TotalCandidates, TotalCandidatesColor, 12}, {&InvitedToViva, InvitedToVivaColor, 25}, {&PassedOverall, PassedOverallColor, 38}};
    for (int paper = 0; paper < papers; ++paper) {
        for (const auto& [series, colour, offset] : bars) {
            const qint64 count = paper < static_cast<int>(series->size()) ? (*series)[paper] : 0;
            if (count <= 0)
                continue;
            // The full plot height stands for 4 * 100 candidates, as on the right axis: 200
            // candidates make a bar of 157.5 points. The clip still in force cuts off what rises
            // above 400.
            const double barHeight = count * plot / (4.0 * RightAxisScale);
            g.fillRect(QRectF(mColumnWidth * paper + offset, plot - barHeight, 10, barHeight), colour);
        }
    }
    // The table lies below the plot and would be clipped away entirely.
    g.setClipping(false);

    const QFont tableFont = SystemFont(12, false);
    g.setFont(tableFont);
    for (int row = 1; row <= RowCount; ++row) {
        // Row 1 starts at 315 + 20 = 335 on the canvas and row 14 at 530, the strip that
        // CommentFromXY tests.
        const double top = plot + mDividerHeight + mRowHeight * (row - 1);
        g.fillRect(QRectF(0, top, width, mRowHeight), row % 2 == 1 ? kStatisticsOddRow : QColor(Qt::white));
        for (int paper = 0; paper < papers; ++paper) {
            const double left = mColumnWidth * paper;
            g.setPen(QPen(kStatisticsSeparator, 1));
            g.drawLine(QPointF(left, top), QPointF(left, top + mRowHeight - 1));
            const QString text = TableText(row, paper);
            if (text.isEmpty())
                continue;
            g.setPen(Qt::black);
            // Paper names and comment marks are centred over the full column. Figures are set to
            // the right within 55 of its 60 points, which keeps them 5 clear of the next
            // separator.
            const bool centred = row == 1 || row == RowCount;
            const QRectF cell = centred ? QRectF(left, top, mColumnWidth, mRowHeight) : QRectF(left, top, 55, mRowHeight);
            // A text wider than its cell ("*Comment" in the table's font) is set smaller, so it
            // stays between the cell's borders.
            const double room = cell.width() - 4;
            const double wide = QFontMetricsF(tableFont).horizontalAdvance(text);
            if (wide > room) {
                QFont smaller = tableFont;
                smaller.setPointSizeF(std::max(6.0, tableFont.pointSizeF() * room / wide));
                g.setFont(smaller);
            }
            g.drawText(cell, (centred ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter, text);
            if (wide > room)
                g.setFont(tableFont);
        }
    }
    return picture;
}

void PaperStatisticsWindow::ScrollingCanvas_Paint(QPainter& g, const QRect& dirty)
{
    // A window moved to a screen of another pixel ratio gets its chart drawn for it.
    if (!mScrollPicture.isNull() && mScrollPicture.devicePixelRatio() != mScrollingCanvas->devicePixelRatioF())
        mScrollPicture = RenderChart(mScrollingCanvas->devicePixelRatioF());
    const int canvasWidth = mScrollingCanvas->width();
    const int height = mScrollingCanvas->height();
    const double plot = height - BelowPlot;
    // The canvas is declared opaque, so what lies outside the chart has to be filled here.
    g.fillRect(dirty, palette().window());
    const int shown = std::min(canvasWidth, ChartWidth());
    if (shown <= 0)
        return;
    g.fillRect(QRectF(0, 0, shown, plot), Qt::white);
    g.setPen(QPen(kStatisticsSeparator, 1));
    for (int line = 0; line <= 4; ++line) {
        // Quarter lines match the 25% steps of the axes. The lowest would fall on 315, just past
        // the white area, so it is drawn at 314. Being the same at every x, the lines stay right
        // when scroll() moves them.
        const double y = std::min(line * plot / 4, plot - 1);
        g.drawLine(QPointF(0, y), QPointF(shown, y));
    }
    const qreal ratio = mScrollPicture.devicePixelRatio();
    // Cutting the dirty area to the chart keeps the copy from reaching beyond the visible stretch
    // of the picture.
    const QRect target = dirty.intersected(QRect(0, 0, shown, height));
    if (target.isEmpty())
        return;
    // The source is in picture pixels and the target in canvas points. A strip 15 wide at x 565,
    // scrolled by 140 at ratio 2, reads 30 pixels from (565 + 140) * 2 = 1410.
    const QRectF source((target.x() + mXScrollLast) * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio);
    g.drawImage(QRectF(target), mScrollPicture, source);
}

void PaperStatisticsWindow::LeftCanvas_Paint(QPainter& g)
{
    const int width = mLeftCanvas->width();
    // Equals the plot height of the scrolling canvas, 355 - 40 = 315, so both use the same scale.
    const double scale = mLeftCanvas->height() - (CanvasTop + mDividerHeight);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setFont(SystemFont(12, false));
    g.setPen(Qt::black);
    for (int n = 4; n >= 0; --n) {
        const QString text = QString::number(25 * n) + QLatin1Char('%');
        // The numbers end 5 points before the chart. Their baseline lies 5 below the grid line so
        // that the digits stand centred on it: 100% is drawn at y 25 for a line at 20.
        g.drawText(QPointF(width - 5 - g.fontMetrics().horizontalAdvance(text), CanvasTop + (1 - n / 4.0) * scale + 5), text);
    }
    g.setFont(SystemFont(13, true));
    DrawRotated(g, QStringLiteral("Pass Rate (%)"), width / 2.0, CanvasTop + scale / 2, 270);
    const std::pair<QColor, const char*> legend[] = {{MCQColor, "MCQs"}, {SAQColor, "SAQs"}, {VivaColor, "Vivas"}, {OverallColor, "Overall"}};
    g.setFont(SystemFont(12, false));
    for (int entry = 0; entry < 4; ++entry) {
        const double y = CanvasTop + 20 * (entry + 1);
        g.setPen(QPen(legend[entry].first, 2));
        g.drawLine(QPointF(40, y), QPointF(60, y));
        g.setPen(kLegendText);
        g.drawText(QPointF(65, y + 5), QString::fromLatin1(legend[entry].second));
    }
}

void PaperStatisticsWindow::RightCanvas_Paint(QPainter& g)
{
    const int width = mRightCanvas->width();
    const double scale = mRightCanvas->height() - (CanvasTop + mDividerHeight);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setFont(SystemFont(12, false));
    g.setPen(Qt::black);
    for (int n = 4; n >= 0; --n)
        g.drawText(QPointF(5, CanvasTop + (1 - n / 4.0) * scale + 5), QString::number(n * RightAxisScale));
    g.setFont(SystemFont(13, true));
    DrawRotated(g, QStringLiteral("No of Candidates"), width / 2.0, CanvasTop + scale / 2, 90);
    const std::pair<QColor, const char*> legend[] = {
        {TotalCandidatesColor, "Total Candidates"}, {InvitedToVivaColor, "Invited To Viva"}, {PassedOverallColor, "Passed Overall"}};
    g.setFont(SystemFont(12, false));
    // Without smoothing the small legend boxes keep sharp edges.
    g.setRenderHint(QPainter::Antialiasing, false);
    for (int entry = 0; entry < 3; ++entry) {
        const QRect box(30, CanvasTop + 18 + 20 * entry, 15, 10);
        g.fillRect(box, legend[entry].first);
        g.setPen(kLegendText);
        // drawRect's outline reaches one point beyond the rectangle's width and height; taking 1
        // off each keeps it on the filled box.
        g.drawRect(box.adjusted(0, 0, -1, -1));
        g.drawText(QPointF(50, box.top() + 9), QString::fromLatin1(legend[entry].second));
    }
}
