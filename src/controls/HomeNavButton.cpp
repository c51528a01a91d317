/*
 * Draws a button with a line down its right edge and an icon that is either a tinted logo mask or
 * a house drawn as a path, depending on the selected theme. A click sends the main window to the
 * dashboard.
 */
#include "controls/HomeNavButton.h"

#include "app/Pictures.h"
#include "navigation/PageNavigation.h"
#include "themes/Module_Themes.h"

#include <QPainter>
#include <QPainterPath>

void HomeNavButton::DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset)
{
    g.setPen(QPen(colour, penWidth));
    g.drawLine(QPointF(width() - 1, inset), QPointF(width() - 1, height() - inset));
}

void HomeNavButton::DrawIcon(QPainter& g)
{
    const QColor colour = ShownCaptionColor();
    if (Module_Themes::SelectedTheme == Module_Themes::Themes::DUZOR) {
        IconPic = TintedIcon(size(), colour, DUZORLogoMask(), devicePixelRatioF());
        g.drawImage(QPoint(0, 0), IconPic);
        return;
    }
    // Laid out for a 45 by 45 button and not scaled.
    QPainterPath house;
    // The walls, with a door gap from x 20 to 25, and then the roof with its chimney are two
    // closed outlines in one path, so a single stroke draws both.
    house.moveTo(15, 23);
    for (auto [x, y] : {std::pair{15.0, 35.0}, {20, 35}, {20, 25}, {25, 25}, {25, 35}, {30, 35}, {30, 23}, {22.5, 15.5}})
        house.lineTo(x, y);
    house.closeSubpath();
    house.moveTo(10, 23);
    for (auto [x, y] : {std::pair{15.0, 18.0}, {15, 12}, {18, 12}, {18, 15}, {22.5, 10.5}, {35, 23}})
        house.lineTo(x, y);
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(colour, 1.5));
    g.setBrush(Qt::NoBrush);
    g.drawPath(house);
    g.restore();
}

bool HomeNavButton::HandlePostClick()
{
    // Without a main window the click does nothing, yet still returns true.
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->GoToPage(Module_Navigation::PageEnum::Dashboard, true);
    return true;
}
