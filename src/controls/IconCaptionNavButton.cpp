/*
 * Replaces the button's themed colours with fixed ones: greys for the background by state, and
 * black or near-black turning blue for icon and caption once the state is not Normal. Index
 * decides how the border is drawn, so the first tile of a stack must have 0.
 */
#include "controls/IconCaptionNavButton.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

using Module_Navigation::ButtonStates;

QColor IconCaptionNavButton::SetBgdColor(ButtonStates state) const
{
    switch (state) {
    case ButtonStates::MouseOver: return QColor(0xEE, 0xEE, 0xEE);
    case ButtonStates::Pressed: return QColor(0xDD, 0xDD, 0xDD);
    default: return QColor(0xFF, 0xFF, 0xFF);
    }
}

void IconCaptionNavButton::DrawBorder(QPainter& g, const QColor&, int penWidth, int)
{
    g.save();
    g.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), penWidth));
    g.setBrush(Qt::NoBrush);
    // Members after the first draw their top edge just above their area, so a stack shows
    // single dividing lines.
    if (Index == 0)
        g.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    else
        g.drawRect(QRectF(0.5, -0.5, width() - 1, height()));
    g.restore();
}

void IconCaptionNavButton::DrawCaption(QPainter& g, const QColor&, int)
{
    const QString text = GetDisplayCaption();
    g.save();
    g.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    g.setPen(ButtonState == ButtonStates::Normal ? QColor(0x22, 0x22, 0x22) : QColor(0, 0, 0xFF));
    const double ascent = QFontMetricsF(g.font()).ascent();
    // The y value is the text's baseline. With a height of 45 and an ascent of 13 it is (13 + 45)
    // / 2 - 3 = 26. The x of 55 leaves 10 pixels after the icon, which spans 10 to 45.
    g.drawText(QPointF(55, (ascent + height()) / 2 - 3), text);
    g.restore();
}

void IconCaptionNavButton::DrawIcon(QPainter& g)
{
    const QColor colour = ButtonState == ButtonStates::Normal ? QColor(0, 0, 0) : QColor(0, 0, 0xFF);
    IconPic = TintedIcon(QSize(35, 35), colour, IconMask, devicePixelRatioF());
    g.drawImage(QPointF(10, (height() - 35) / 2.0), IconPic);
}
