/*
 * Paints a round emblem on the theme's title header colour: a white ring with three blue dots on
 * its inner edge, a little darker while pressed.
 */
#include "controls/TitleNavButton.h"

#include "themes/Module_Themes.h"

#include <QPainter>
#include <cmath>

QColor TitleNavButton::SetBgdColor(Module_Navigation::ButtonStates) const
{
    return Module_Themes::CurrentTheme->GetTitleHeaderColor();
}

void TitleNavButton::DrawIcon(QPainter& g)
{
    const int w = width(), h = height();
    const int cx = w / 2, cy = static_cast<int>(h / 2.0 + 4), r = static_cast<int>(w / 2.5);
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 3));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QRect(cx - r, cy - r, 2 * r, 2 * r));
    g.setPen(Qt::NoPen);
    g.setBrush(ButtonState == Module_Navigation::ButtonStates::Pressed ? QColor(0x33, 0x33, 0xFF) : QColor(0x44, 0x44, 0xFF));
    // Half the 3 pixel pen lies inside the radius, so the dots centre on the ring's inner edge. At
    // 100 by 100, cx is 50, cy 54 and r 40, which puts them at (50, 15), (17, 73) and (83, 73).
    const double ringInside = r - 1.5;
    const int topY = static_cast<int>(cy - ringInside);
    const double angle = 0.5235983333333333; // 30 degrees with pi taken as 3.14159
    const int dx = static_cast<int>(ringInside * std::cos(angle)), dy = static_cast<int>(ringInside * std::sin(angle));
    for (QPoint centre : {QPoint(cx, topY), QPoint(cx - dx, cy + dy), QPoint(cx + dx, cy + dy)})
        g.drawEllipse(QRect(centre.x() - 8, centre.y() - 8, 16, 16));
    g.restore();
}
