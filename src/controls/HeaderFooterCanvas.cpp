/*
 * Repaints the whole bar on a paint event: first the background, a tiled picture or a flat colour
 * by theme, then the title over it. Title is a plain member, so changing it needs an update() to
 * show.
 */
#include "controls/HeaderFooterCanvas.h"

#include "app/Module_Global.h"
#include "navigation/Module_Navigation.h"
#include "themes/Module_Themes.h"

#include <QPainter>

void HeaderFooterCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const auto& theme = *Module_Themes::CurrentTheme;
    if (theme.IsPictureTheme)
        Module_Global::DrawRepeatingPicture(g, theme.GetCatBtnPic(false), 150);
    else
        g.fillRect(rect(), theme.GetTitleHeaderColor());
    if (!Title.isEmpty())
        Module_Navigation::CentreWrapText(g, width(), height(), Title, 18, theme.GetCaptionColor(QStringLiteral("normal")), true, 2);
}
