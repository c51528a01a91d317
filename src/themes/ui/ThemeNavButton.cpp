/*
 * Paints a preview from the theme named by IconTheme, ignoring the colours the base class passes
 * in. The button state decides the border and caption colour.
 */
#include "themes/ui/ThemeNavButton.h"

#include "themes/Module_Themes.h"

#include <QPainter>

void ThemeNavButton::DrawBackground(QPainter& g, const QColor&)
{
    // Throws std::out_of_range for a value not in the map, so InitializeThemes must run before the
    // first paint.
    const auto& theme = Module_Themes::ThemeDictByValue.at(static_cast<int>(IconTheme));
    const QRect whole(0, 0, width(), height());
    if (theme->IsPictureTheme)
        g.drawImage(whole, theme->GetCatBtnPic(false));
    else
        g.fillRect(whole, theme->GetTitleHeaderColor());
    // Drawn last, over the theme's fill or picture.
    if (IconPic)
        g.drawImage(whole, *IconPic);
}

void ThemeNavButton::DrawBorder(QPainter& g, const QColor&, int, int)
{
    if (ButtonState == Module_Navigation::ButtonStates::Normal)
        return;
    g.save();
    // A pen two wide straddles its line, so the inset of 1 keeps the stroke inside the button.
    g.setPen(QPen(QColor(0, 0, 0xFF), 2));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRect(1, 1, width() - 2, height() - 2));
    g.restore();
}

void ThemeNavButton::DrawCaption(QPainter& g, const QColor&, int margin)
{
    const bool normal = ButtonState == Module_Navigation::ButtonStates::Normal;
    Module_Navigation::CentreWrapText(g, width(), height(), CaptionText, 16, normal ? QColor(0x33, 0x33, 0x30) : QColor(0, 0, 0xFF),
                                      ButtonState == Module_Navigation::ButtonStates::Pressed, margin);
}
