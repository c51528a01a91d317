/*
 * Picks a colour from the button's state and tints the mask with it at each paint, at the full
 * size of the button.
 */
#include "controls/IconNavButton.h"

#include <QPainter>

QColor IconNavButton::StateColor() const
{
    switch (ButtonState) {
    case Module_Navigation::ButtonStates::MouseOver: return HoverColor;
    case Module_Navigation::ButtonStates::Pressed: return MouseDownColor;
    default: return NormalColor;
    }
}

void IconNavButton::DrawIcon(QPainter& g)
{
    IconPic = TintedIcon(size(), StateColor(), IconMask, devicePixelRatioF());
    g.drawImage(QPoint(0, 0), IconPic);
}
