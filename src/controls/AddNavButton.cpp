/*
 * Draws two crossing strokes and leaves the state to their colour, since the background ignores
 * it.
 */
#include "controls/AddNavButton.h"

#include "themes/Module_Themes.h"

#include <QPainter>

QColor AddNavButton::SetBgdColor(Module_Navigation::ButtonStates) const { return Module_Themes::BodyColor(); }

void AddNavButton::DrawIcon(QPainter& g)
{
    const double pen = 3, margin = 3, w = width(), h = height();
    g.save();
    g.setPen(QPen(ButtonState == Module_Navigation::ButtonStates::Normal ? QColor(0x22, 0x22, 0x22) : QColor(0, 0, 0xFF), pen));
    // In a button 23 units square both strokes run from 3 to 17 and cross at 10.
    g.drawLine(QPointF(margin, (h - pen) / 2), QPointF(w - (pen + margin), (h - pen) / 2));
    g.drawLine(QPointF((w - pen) / 2, margin), QPointF((w - pen) / 2, h - (pen + margin)));
    g.restore();
}
