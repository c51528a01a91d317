/*
 * Fills a button's background with a flat colour, or for picture themes with a tiled picture
 * picked by button kind and active state. With no current theme, the flat colour is used.
 */
#include "controls/NavButton.h"

#include "app/Module_Global.h"
#include "themes/Module_Themes.h"

#include <QPainter>

void NavButton::DrawBackground(QPainter& g, const QColor& colour) { g.fillRect(rect(), colour); }

void NavButton::DrawThemedBackground(QPainter& g, const QColor& colour, bool topicPicture)
{
    const auto& theme = Module_Themes::CurrentTheme;
    if (theme && theme->IsPictureTheme) {
        const QImage picture = topicPicture ? theme->GetTopicBtnPic(GetActiveState()) : theme->GetCatBtnPic(GetActiveState());
        Module_Global::DrawRepeatingPicture(g, picture, 150);
        return;
    }
    g.fillRect(rect(), colour);
}
