/*
 * Draws the paper analysis grid as a header canvas above a scrolling canvas, with a real button
 * per paper laid over the rows. The page hands over header, counts and topic ids; each setter
 * raises a version number, and the next paint rebuilds the picture of all rows from it. Painting
 * then copies only the exposed part of that picture, shifted by the scroll offset. That offset is
 * shared by the painting, the scroll handler and the placing of new buttons, so the three must
 * agree. After new counts the page has to call RecalculateScrollbarMax, since the setters leave
 * the scroll range alone.
 */
#include "papers/PaperAnalysisListboxCanvasContainer.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "app/GuardedCall.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "papers/DBGroupsClass.h"
#include "themes/Module_Themes.h"
#include "themes/ThemeClass.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr int ScrollBarWidth = 16;
const QColor kOddRow(0xF3, 0xF6, 0xFA);
const QColor kSeparator(0xCC, 0xCC, 0xCC);
const QColor kSecondaryText(0x33, 0x33, 0x33);

QFont HeaderFont(bool bold)
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    font.setBold(bold);
    return font;
}

// Centred on x, standing on the baseline y.
void DrawCentred(QPainter& g, const QString& text, double x, double y)
{
    // The width is measured in the painter's current font, so the font must be set before the
    // call.
    g.drawText(QPointF(x - g.fontMetrics().horizontalAdvance(text) / 2.0, y), text);
}

} // namespace

// ---- CountTable ----

CountTable::CountTable(int columns, int rows)
    : mColumns(std::max(columns, 0)), mRows(std::max(rows, 0)), mCounts(static_cast<size_t>(mColumns) * mRows, 0)
{
}

// Rows count from 1 and columns from 0, stored row by row: with 5 columns, column 2 of row 3 is
// element (3 - 1) * 5 + 2 = 12. A cell outside the table reads as 0, which the grid draws as no
// bar.
qint64 CountTable::At(int column, int row) const
{
    if (column < 0 || column >= mColumns || row < 1 || row > mRows)
        return 0;
    return mCounts[static_cast<size_t>(row - 1) * mColumns + column];
}

// A cell outside the table is ignored; the table never grows after construction.
void CountTable::Set(int column, int row, qint64 count)
{
    if (column >= 0 && column < mColumns && row >= 1 && row <= mRows)
        mCounts[static_cast<size_t>(row - 1) * mColumns + column] = count;
}

// ---- The grid ----

PaperAnalysisListboxCanvasContainer::PaperAnalysisListboxCanvasContainer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaperAnalysisListboxCanvasContainer"));
    // Comes before the canvases exist, which works because Qt holds back the resize event of a
    // hidden widget until it is shown, and resizeEvent uses those canvases.
    resize(400, 200);

    mHeaderCanvas = new PaperCanvas(this);
    mHeaderCanvas->setObjectName(QStringLiteral("PaperAnalysisHeaderCanvas"));
    mHeaderCanvas->Paint = [this](QPainter& g, const QRect& dirty) { PaperAnalysisHeaderCanvas_Paint(g, dirty); };

    mScrollingCanvas = new PaperCanvas(this);
    mScrollingCanvas->setObjectName(QStringLiteral("ScrollingCanvas"));
    // Drawn whole on every paint, so scrolling can move its pixels instead of repainting.
    mScrollingCanvas->setAttribute(Qt::WA_OpaquePaintEvent);
    mScrollingCanvas->Paint = [this](QPainter& g, const QRect& dirty) { ScrollingCanvas_Paint(g, dirty); };

    mScrollBar = new QScrollBar(Qt::Vertical, this);
    mScrollBar->setObjectName(QStringLiteral("CanvasScrollBar"));
    mScrollBar->setRange(0, 0);
    mScrollBar->setSingleStep(RowHeight);
    mScrollBar->setTracking(true);
    mScrollBar->hide();
    connect(mScrollBar, &QScrollBar::valueChanged, this, GuardedInt([this](int value) { CanvasScrollBar_ValueChanged(value); }));

    mPaperPool = new ProgramPopupMenu(mHeaderCanvas);
    mPaperPool->setObjectName(QStringLiteral("PaperPoolPopupMenu"));
    const QString newSyllabus = Module_Global::ActiveApp ? Module_Global::ActiveApp->NewSyllabus : QString();
    mPaperPool->addItems({QStringLiteral("All Papers"), QStringLiteral("New Syllabus (%1)").arg(newSyllabus)});
    mPaperPool->SetListIndexOnly(-1);
    // Connected after the initial selection is set, so building the grid can neither change the
    // stored pool nor refill the page.
    connect(mPaperPool, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int row) { PaperPoolPopupMenu_ChangeTriggered(row); }));

    mGraphButton = new IconNavButton(mHeaderCanvas);
    mGraphButton->setObjectName(QStringLiteral("PaperGraphIconNavButton"));
    mGraphButton->IconMask = icongraph();
    mGraphButton->setToolTip(QStringLiteral("Paper Statistics"));
    connect(mGraphButton, &CanvasButton::PostClick, this, Guarded([this] { PaperGraphIconNavButton_PostClick(); }));

    // The first button exists from here on: ClosePaperBevelButtons keeps it, and a later fill only
    // changes its caption.
    InitializePaperBevelButton(0, QStringLiteral("Paper"));
    LayoutCanvases(width());
}

// The bar scale is 6 SAQs per column width for application type 1, and 4 for other types or when
// there is no application object.
int PaperAnalysisListboxCanvasContainer::FullColumnCount()
{
    return Module_Global::ActiveApp && static_cast<int>(Module_Global::ActiveApp->Type) == 1 ? 6 : 4;
}

void PaperAnalysisListboxCanvasContainer::SetHeader(std::vector<HeaderColumn> header)
{
    mHeader = std::move(header);
    DataChanged();
}

void PaperAnalysisListboxCanvasContainer::SetCell(CountTable cell)
{
    mCell = std::move(cell);
    DataChanged();
}

void PaperAnalysisListboxCanvasContainer::SetColumnTag(std::vector<qint64> topicIds)
{
    mColumnTag = std::move(topicIds);
    DataChanged();
}

// Only marks the data as changed. The picture is rebuilt when it is next painted, so setting
// header, counts and topic ids in a row costs one redraw, not three.
void PaperAnalysisListboxCanvasContainer::DataChanged()
{
    ++mDataVersion;
    mHeaderCanvas->update();
    mScrollingCanvas->update();
}

// Also gives null for a row whose button has been destroyed elsewhere, as the list holds guarded
// pointers; callers have to test the result.
QPushButton* PaperAnalysisListboxCanvasContainer::PaperBevelButton(int index) const
{
    return index >= 0 && index < PaperBevelButtonCount() ? mPaperButtons[index].data() : nullptr;
}

void PaperAnalysisListboxCanvasContainer::ClosePaperBevelButtons()
{
    while (mPaperButtons.size() > 1) {
        // Deletion waits for the event loop, so this may run while the click of one of these
        // buttons is still being handled, for instance when that click leads to another page.
        if (QPushButton* button = mPaperButtons.back())
            button->deleteLater();
        mPaperButtons.pop_back();
    }
}

// Relabels the button of an existing row, or adds one when the row is the next free one. A row
// further on is ignored, which keeps button k at grid row k + 1 without gaps.
void PaperAnalysisListboxCanvasContainer::InitializePaperBevelButton(int row, const QString& paper)
{
    if (row < 0 || row > PaperBevelButtonCount())
        return;
    if (row == PaperBevelButtonCount()) {
        auto* button = new QPushButton(mScrollingCanvas);
        button->setObjectName(QStringLiteral("PaperBevelButton"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid #a8a8a8; border-radius: 4px; padding: 0px; color: black;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #e4e4e4); font-size: 9pt; }"
            "QPushButton:hover { border-color: #6f8fb8; }"
            "QPushButton:pressed { background: #cfd8e3; }"));
        // Placed in the rows as they stand scrolled now.
        button->setGeometry(10, RowHeight * row - mYScrollLast, 60, RowHeight);
        // The caption is read at the moment of the click, so relabelling a button also changes the
        // paper it opens and needs no new connection.
        connect(button, &QPushButton::clicked, this, Guarded([this, button] { PaperBevelButton_Pressed(button->text()); }));
        button->show();
        mPaperButtons.emplace_back(button);
    }
    if (QPushButton* button = mPaperButtons[row])
        button->setText(paper);
}

void PaperAnalysisListboxCanvasContainer::ResetPosition()
{
    mScrollBar->setValue(0);
    // The scroll bar signals only a real change of value. If it already stood at 0 while the rows
    // were still shifted, the handler has to be called directly to bring them back.
    if (mYScrollLast != 0)
        CanvasScrollBar_ValueChanged(0);
}

void PaperAnalysisListboxCanvasContainer::RecalculateScrollbarMax()
{
    // 40 rows take 600 points; on a canvas 400 high the range is 0 to 200, and on one of 600 or
    // more it is 0, which hides the bar. Lowering the maximum below the current value makes Qt
    // lower the value too, and that moves the rows through the value handler.
    const int maximum = std::max(RowHeight * mCell.Rows() - mScrollingCanvas->height(), 0);
    mScrollBar->setMaximum(maximum);
    mScrollBar->setPageStep(std::max(mScrollingCanvas->height(), 1));
    mScrollBar->setVisible(maximum != 0);
    // The first button stays for the next fill; without rows it has nothing to label.
    if (QPushButton* first = PaperBevelButton(0))
        first->setVisible(mCell.Rows() >= 1);
    // The canvases give up the bar's width only while it is shown. Their height does not depend on
    // that, so the range worked out above stays right.
    LayoutCanvases(maximum != 0 ? width() - ScrollBarWidth : width());
}

// The pool menu and the graph button are children of the header canvas but are placed by the
// container's width. The header canvas starts at x = 0, so both coordinates match, and the
// controls stay put when the scroll bar narrows the canvas.
void PaperAnalysisListboxCanvasContainer::LayoutCanvases(int canvasWidth)
{
    mHeaderCanvas->setGeometry(0, 0, canvasWidth, HeaderHeight);
    mScrollingCanvas->setGeometry(0, HeaderHeight, canvasWidth, std::max(height() - HeaderHeight, 0));
    mScrollBar->setGeometry(width() - ScrollBarWidth, 0, ScrollBarWidth, height());
    // Kept at their distances from the container's right edge.
    mPaperPool->setGeometry(width() - 55 - 180, 10, 180, 20);
    mGraphButton->setGeometry(width() - 26 - 20, 10, 20, 20);
}

void PaperAnalysisListboxCanvasContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The canvas needs its new height first, because the scroll range is worked out from it.
    LayoutCanvases(mScrollBar->isVisible() ? width() - ScrollBarWidth : width());
    RecalculateScrollbarMax();
}

void PaperAnalysisListboxCanvasContainer::wheelEvent(QWheelEvent* event)
{
    // Points, positive downwards: a notch is 15 points before the grid's doubling.
    const QPoint pixels = event->pixelDelta();
    // Qt reports movement away from the user as positive, hence the minus sign. Angles come in
    // eighths of a degree: a usual notch of 120 gives 15. Devices that report pixels are taken at
    // their pixel distance instead.
    const int deltaY = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() / 8;
    const int deltaX = !pixels.isNull() ? -pixels.x() : -event->angleDelta().x() / 8;
    const QPointF at = event->position();
    if (!Event_MouseWheel(static_cast<int>(at.x()), static_cast<int>(at.y()), deltaX, deltaY))
        event->ignore();
}

bool PaperAnalysisListboxCanvasContainer::Event_MouseWheel(int, int, int, int deltaY)
{
    // A notch of 15 becomes 30 points, which is two rows. The result is kept within 0 and the
    // maximum, and at the end of the range nothing moves.
    const int step = 2 * deltaY;
    const int value = mScrollBar->value();
    mScrollBar->setValue(deltaY > 0 ? std::min(value + step, mScrollBar->maximum()) : std::max(value + step, 0));
    return false;
}

void PaperAnalysisListboxCanvasContainer::CanvasScrollBar_ValueChanged(int value)
{
    // Moves the drawn rows and the paper buttons; only the part coming into view is painted.
    // A hidden canvas does not scroll its children, so they are moved here.
    if (mScrollingCanvas->isVisible()) {
        // QWidget::scroll moves the child buttons along with the pixels, so they must not be moved
        // again in this branch. Going from 30 to 45 gives 15 - 30 = -15 in effect: the content
        // moves up one row.
        mScrollingCanvas->scroll(0, mYScrollLast - value);
    } else {
        for (const QPointer<QPushButton>& button : mPaperButtons)
            if (button)
                button->move(button->x(), button->y() + mYScrollLast - value);
        mScrollingCanvas->update();
    }
    // Updated last, since both branches need the old offset to find the distance.
    mYScrollLast = value;
}

// Returns a reference to the cached picture, which a later call may repaint, so it should not be
// held across changes of data or size.
const QImage& PaperAnalysisListboxCanvasContainer::ScrollPicture()
{
    static const QImage none;
    if (mHeader.empty() || mCell.Rows() < 1)
        return none;
    // Rebuilt topic colours make a new picture as new data does.
    const quint64 colours = Module_Global::DBGroups ? Module_Global::DBGroups->Generation() : 0;
    // The colours come from a shared object that does not notify the grid, so its generation is
    // checked at each paint and a difference is turned into a new data version.
    if (colours != mColoursDrawn) {
        mColoursDrawn = colours;
        ++mDataVersion;
    }
    return mRowsPicture.Get(QSize(mScrollingCanvas->width(), RowHeight * mCell.Rows()), mScrollingCanvas->devicePixelRatioF(), mDataVersion,
                            [this](QImage& picture, const QSize& size, qreal ratio) { PaintRows(picture, size.width(), ratio); });
}

QImage PaperAnalysisListboxCanvasContainer::RenderRows(int width, qreal pixelRatio) const
{
    QImage picture;
    PaintRows(picture, width, pixelRatio);
    return picture;
}

void PaperAnalysisListboxCanvasContainer::PaintRows(QImage& picture, int width, qreal pixelRatio) const
{
    const int columns = static_cast<int>(mHeader.size());
    const int rows = mCell.Rows();
    if (columns < 1 || rows < 1 || width < 1) {
        picture = QImage();
        return;
    }
    const int height = RowHeight * rows;
    // Rounded up so that a fractional ratio still covers the whole width: 101 points at 1.25 are
    // 126.25 pixels, so 127 are made. Those reach 101.6 points, which is why the fills below go
    // one point further.
    const QSize pixels(static_cast<int>(std::ceil(width * pixelRatio)), static_cast<int>(std::ceil(height * pixelRatio)));
    // A picture of the right size and format is painted over instead of being allocated again.
    if (picture.size() != pixels || picture.format() != QImage::Format_RGB32)
        picture = QImage(pixels, QImage::Format_RGB32);
    // Must be set before the painter starts, so that everything below can be drawn in points.
    picture.setDevicePixelRatio(pixelRatio);
    QPainter g(&picture);
    // Every pixel is painted, so nothing of a previous picture stays: the rows' backgrounds
    // (one point wider and a strip lower for a fractional ratio's last pixels), the column
    // lines the height of the rows, then the bars over them.
    for (int row = 1; row <= rows; ++row)
        g.fillRect(QRect(0, RowHeight * (row - 1), width + 1, RowHeight), row % 2 == 1 ? kOddRow : QColor(Qt::white));
    g.fillRect(QRect(0, height, width + 1, 1), Qt::white);
    // The columns share the width between the margins: 900 points with 40 columns give (900 - 80 -
    // 20) / 40 = 20 points each.
    const double columnWidth = (width - LeftMargin - RightMargin) / static_cast<double>(columns);
    const double full = FullColumnCount();
    const DBGroupsClass* colours = Module_Global::DBGroups.get();
    const QPen separator(kSeparator, 1);
    g.setPen(separator);
    for (int column = 0; column < columns; ++column) {
        // Rounded down to a whole point to keep the line sharp; the bars keep the exact fractional
        // position.
        const double left = std::floor(LeftMargin + column * columnWidth);
        g.drawLine(QPointF(left, 0), QPointF(left, height - 1));
    }
    for (int row = 1; row <= rows; ++row) {
        const int top = RowHeight * (row - 1);
        for (int column = 0; column < columns; ++column) {
            const double left = LeftMargin + column * columnWidth;
            const qint64 count = mCell.At(column, row);
            if (count <= 0)
                continue;
            // The topic ids may be fewer than the header columns; a column without one is looked
            // up as topic 0.
            const qint64 topic = column < static_cast<int>(mColumnTag.size()) ? mColumnTag[column] : 0;
            const DBGroupsClass::TopicColour& colour = colours ? colours->Entry(topic) : DBGroupsClass::DefaultColour();
            // A count of 3 on a scale of 6 fills half of a 20-point column, 10 points. The bar
            // leaves one point free above and below, so bars of neighbouring rows do not touch.
            const QRectF bar(left, top + 1, count / full * columnWidth, RowHeight - 2);
            g.setRenderHint(QPainter::Antialiasing, true);
            g.setPen(Qt::NoPen);
            g.setBrush(colour.Color);
            g.drawRoundedRect(bar, 2.5, 2.5);
            // A black border stands for no border. Other borders are drawn half a point inside the
            // bar, so the one-point line does not widen it.
            if (colour.Border != QColor(0, 0, 0)) {
                g.setPen(QPen(colour.Border, 1));
                g.setBrush(Qt::NoBrush);
                g.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
            }
            g.setBrush(Qt::NoBrush);
        }
    }
    // The bars left smoothing on and changed the pen; both are reset for a crisp line under the
    // last row.
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(separator);
    g.drawLine(QPointF(0, height - 1), QPointF(width - 1, height - 1));
}

void PaperAnalysisListboxCanvasContainer::ScrollingCanvas_Paint(QPainter& g, const QRect& dirty)
{
    const QSize size = mScrollingCanvas->size();
    const QImage& picture = ScrollPicture();
    // White where the rows do not reach; the rows cover the rest.
    const int rowsEnd = picture.isNull() ? 0 : RowHeight * mCell.Rows() - mYScrollLast;
    if (dirty.bottom() >= rowsEnd)
        g.fillRect(QRect(dirty.left(), std::max(dirty.top(), rowsEnd), dirty.width(), dirty.bottom() + 1 - std::max(dirty.top(), rowsEnd)),
                   Qt::white);
    if (!picture.isNull()) {
        // One picture point on one canvas point: a copy without scaling.
        const qreal ratio = picture.devicePixelRatio();
        // Cut at the end of the rows, so the copy does not reach past the picture into the area
        // just filled white.
        const QRect shown = dirty.intersected(QRect(0, 0, size.width(), rowsEnd));
        // The target is in points but the source in picture pixels, so the offset is added before
        // multiplying by the ratio.
        const QRectF source(shown.x() * ratio, (shown.y() + mYScrollLast) * ratio, shown.width() * ratio, shown.height() * ratio);
        if (!shown.isEmpty())
            g.drawImage(QRectF(shown), picture, source);
    } else if (!mHeader.empty()) {
        g.save();
        g.translate(0, RowHeight);
        Module_Navigation::CentreWrapText(g, size.width(), 3 * RowHeight, QStringLiteral("There are no papers in this pool."), 12,
                                          kSecondaryText, false, 10);
        g.restore();
    }
    const QColor body = Module_Themes::CurrentTheme ? Module_Themes::CurrentTheme->BodyColor : QColor(Qt::white);
    g.setPen(body);
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
}

void PaperAnalysisListboxCanvasContainer::PaperAnalysisHeaderCanvas_Paint(QPainter& g, const QRect&)
{
    const QSize size = mHeaderCanvas->size();
    const ThemeClass* theme = Module_Themes::CurrentTheme.get();
    const QColor start = theme ? theme->GetHeaderColor(QStringLiteral("start")) : QColor(Qt::white);
    const QColor end = theme ? theme->GetHeaderColor(QStringLiteral("end")) : QColor(Qt::white);
    // The theme's colours are part of the key: a theme change makes a new gradient.
    const quint64 version = (static_cast<quint64>(start.rgb()) << 32) | end.rgb();
    const QImage& gradient =
        mHeaderGradient.Get(size, mHeaderCanvas->devicePixelRatioF(), version, [start, end](QImage& picture, const QSize& points, qreal ratio) {
            picture = Module_Global::CreateGradient(static_cast<qint64>(std::ceil(points.width() * ratio)),
                                                    static_cast<qint64>(std::ceil(points.height() * ratio)), start, end);
            picture.setDevicePixelRatio(ratio);
        });
    g.drawImage(QPointF(0, 0), gradient);
    const int columns = static_cast<int>(mHeader.size());
    if (columns < 1)
        return;
    g.setFont(HeaderFont(false));
    g.setPen(Qt::black);
    // Right-aligned, ending 4 points before the first column and on the same baseline as the
    // averages.
    g.drawText(QPointF(LeftMargin - 4 - g.fontMetrics().horizontalAdvance(QStringLiteral("Q Per Paper")), 75),
               QStringLiteral("Q Per Paper"));
    const double columnWidth = (size.width() - LeftMargin - RightMargin) / static_cast<double>(columns);
    for (int column = 0; column < columns; ++column) {
        const double centre = LeftMargin + columnWidth / 2 + column * columnWidth;
        g.setFont(HeaderFont(false));
        g.setPen(Qt::black);
        // Captions alternate between two lines, so each has two columns of room.
        const QString caption = g.fontMetrics().elidedText(mHeader[column].Caption, Qt::ElideRight,
                                                           static_cast<int>(2 * columnWidth) - 6);
        DrawCentred(g, caption, centre, column % 2 == 0 ? 45 : 60);
        double average = mHeader[column].Average;
        // A pool without papers has no average: shown as none.
        if (!std::isfinite(average))
            average = 0;
        // From 1 SAQ per paper the average is bold, and below 0.5 it is grey: 1.20 is bold black,
        // 0.75 plain black and 0.30 plain grey.
        g.setFont(HeaderFont(average >= 1));
        g.setPen(average < 0.5 ? kSecondaryText : QColor(Qt::black));
        DrawCentred(g, Module_Global::FormatNumber(average, QStringLiteral("0.00")), centre, 75);
    }
}

// The grid counts SAQs, so the paper opens at its SAQ section.
void PaperAnalysisListboxCanvasContainer::PaperBevelButton_Pressed(const QString& paper)
{
    PageNavigation::GoToPage(Module_Navigation::PageEnum::ExamPaper, false,
                             {{QStringLiteral("Section"), QStringLiteral("saq")}, {QStringLiteral("Paper"), paper}});
}

// The choice is stored before the page is refilled. Any other row stores nothing, but the page is
// still refilled.
void PaperAnalysisListboxCanvasContainer::PaperPoolPopupMenu_ChangeTriggered(int row)
{
    if (row == 0)
        Module_Preferences::Store().Set(QStringLiteral("PaperPool"), QStringLiteral("AllPapers"));
    else if (row == 1)
        Module_Preferences::Store().Set(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"));
    PageNavigation::RefillCurrentPage();
}

void PaperAnalysisListboxCanvasContainer::PaperGraphIconNavButton_PostClick() { PageNavigation::OpenPaperStatistics(); }
