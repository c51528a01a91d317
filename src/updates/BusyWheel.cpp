/*
 * A timer steps a counter round twelve positions, even while hidden, and each paint fades the
 * spokes by their distance behind it.
 */
#include "updates/BusyWheel.h"

#include <QPainter>
#include <QTimer>

BusyWheel::BusyWheel(QWidget* parent) : QWidget(parent)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % 12;
        if (isVisible())
            update();
    });
    timer->start(80);
}

void BusyWheel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    for (int spoke = 0; spoke < 12; ++spoke) {
        // Adding 12 keeps the remainder from going negative: at step 2, spoke 3 gives 11, the
        // oldest.
        const int age = (mStep - spoke + 12) % 12;
        QColor colour = palette().color(QPalette::WindowText);
        // The oldest spoke, age 11, still keeps about 0.15 opacity.
        colour.setAlphaF(1.0 - age / 13.0);
        painter.setPen(QPen(colour, radius / 4.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.rotate(30);
    }
}
