/*
 * Draws a bar graph onto a child canvas that only holds the data. The canvas fills the container
 * and its paint events are caught by the event filter, which hands a painter to
 * myGraphCanvas_Paint. That method takes the scale from the largest value, then draws frame,
 * titles, axes, grid and last the bars, so the bars cover the grid lines.
 */
#include "controls/GraphContainerControl.h"

#include "app/Module_Global.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

GraphContainerControl::GraphContainerControl(QWidget* parent) : QWidget(parent)
{
    setProperty("tarnwickContainer", true);
    mCanvas = new GraphCanvas(this);
    mCanvas->setObjectName(QStringLiteral("myGraphCanvas"));
    mCanvas->installEventFilter(this);
    resize(600, 450);
    mCanvas->setGeometry(0, 0, 600, 450);
}

void GraphContainerControl::resizeEvent(QResizeEvent*) { mCanvas->setGeometry(rect()); }

bool GraphContainerControl::eventFilter(QObject* watched, QEvent* event)
{
    // A painter may be opened on the canvas here because its paint event is under way. Returning
    // true keeps the event from the canvas's own handler.
    if (watched == mCanvas && event->type() == QEvent::Paint) {
        QPainter g(mCanvas);
        myGraphCanvas_Paint(g);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rounds up to a multiple of 20: 47 gives 60 and 40 stays 40. The floor of 20 keeps the later
// division by the scale from meeting zero.
int GraphContainerControl::ScaleTop(const std::vector<double>& values)
{
    const double largest = Module_Global::ArrayMax(values);
    int top = 0;
    while (top < largest)
        top += 20;
    return std::max(top, 20);
}

void GraphContainerControl::myGraphCanvas_Paint(QPainter& g)
{
    const double W = mCanvas->width(), H = mCanvas->height();
    // The chart's geometry is laid out in pixels, and so are its font sizes: at a point size
    // the axis title grew into the scale's numbers.
    const auto fontOf = [](const QString& family, int size, bool bold) {
        QFont font(family);
        font.setPixelSize(size);
        font.setBold(bold);
        return font;
    };
    auto text = [&g, &fontOf](const QString& shown, QPointF at, const QString& family, int size, bool bold, Qt::Alignment align,
                              double rotation = 0) {
        if (shown.isEmpty())
            return;
        const QFont font = fontOf(family, size, bold);
        g.save();
        g.setFont(font);
        g.setPen(QColor(0, 0, 0));
        g.translate(at);
        g.rotate(rotation);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(shown);
        // Text is centred on the point or ends at it, and the baseline is shifted so that the
        // point lies at mid-height. Moving before rotating makes the text turn about that point.
        const double x = align & Qt::AlignRight ? -width : -width / 2;
        g.drawText(QPointF(x, metrics.ascent() / 2 - metrics.descent() / 2), shown);
        g.restore();
    };
    g.fillRect(QRectF(0, 0, W, H), QColor(0xFF, 0xFF, 0xFF));
    g.setPen(QColor(0xCC, 0xCC, 0xCC));
    g.drawRect(QRectF(0, 0, W - 1, H - 1));
    const int bottom = static_cast<int>(H - 50), right = static_cast<int>(W - 50);
    const double plot = bottom - 50;
    const QString system = QFont().family();
    text(mCanvas->Title, {W / 2, 30}, QStringLiteral("Helvetica"), 12, true, Qt::AlignHCenter);
    const int scale = ScaleTop(mCanvas->YBar1);
    // The title stands at x 30 unless this system's fonts would run it into the scale's widest
    // number; then it moves left just enough to keep a gap.
    const QFontMetricsF scaleMetrics(fontOf(QStringLiteral("Helvetica"), 9, false)), titleMetrics(fontOf(system, 12, true));
    double widestNumber = 0;
    for (int j = 0; j <= 4; ++j)
        widestNumber = std::max(widestNumber, scaleMetrics.horizontalAdvance(QString::number(scale - scale * j / 4)));
    // The scale's numbers end at x 45. With a widest number of 15 and a title height of 14 the
    // title moves to 45 - 15 - 3 - 7 = 20; half the height counts because the title is turned on
    // its side.
    const double titleX = std::min(30.0, 45 - widestNumber - 3 - titleMetrics.height() / 2);
    text(mCanvas->YAxisLabel, {titleX, (50 + bottom) / 2.0}, system, 12, true, Qt::AlignHCenter, 270);
    g.setPen(QColor(0, 0, 0));
    g.drawLine(QPointF(50, 50), QPointF(50, bottom));
    g.drawLine(QPointF(50, bottom), QPointF(right, bottom));
    g.setPen(QColor(0xCC, 0xCC, 0xCC));
    for (int i = 0; i < 4; ++i)
        g.drawLine(QPointF(51, 50 + plot * i / 4), QPointF(right, 50 + plot * i / 4));
    // The scale is a multiple of 20, so its quarters are whole numbers: 60 gives 60, 45, 30, 15
    // and 0.
    for (int j = 0; j <= 4; ++j)
        text(QString::number(scale - scale * j / 4), {45, 52.0 + static_cast<int>(plot * j / 4)}, QStringLiteral("Helvetica"), 9, false, Qt::AlignRight);
    text(mCanvas->XAxisLabel, {(right + 50) / 2.0, bottom + 30.0}, system, 12, true, Qt::AlignHCenter);
    const int last = static_cast<int>(mCanvas->XGroup.size()) - 1;
    // One group stands alone at the first place.
    const double spacing = last > 0 ? (right - 90.0) / last : 0;
    // On a canvas 600 wide the right end is 550, so five groups stand 460 / 4 = 115 apart, from 70
    // to 530. A group without a value gets a bar of no height.
    for (int k = 0; k <= last; ++k) {
        const double centre = 70 + k * spacing;
        text(mCanvas->XGroup[k], {centre, bottom + 15.0}, QStringLiteral("Helvetica"), 9, false, Qt::AlignHCenter);
        const double value = k < static_cast<int>(mCanvas->YBar1.size()) ? mCanvas->YBar1[k] : 0;
        // With a height of 450 the plot is 350 high, so a value of 30 on a scale of 60 gives a bar
        // of 175 with its top at 225.
        const double barHeight = value / scale * plot;
        const double top = 50 + plot * (1 - barHeight / plot);
        g.fillRect(QRectF(centre - 10, top, 20, bottom - top), QColor(0xFF, 0, 0));
    }
}
