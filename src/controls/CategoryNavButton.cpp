#include "controls/CategoryNavButton.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

bool CategoryNavButton::GetActiveState() const { return CatID == Module_Navigation::SelectedCategory; }

void CategoryNavButton::SetSelectedID(const QString&) { Module_Navigation::SelectedCategory = CatID; }

void CategoryNavButton::DrawBackground(QPainter& g, const QColor& colour) { DrawThemedBackground(g, colour, false); }

QRect CategoryNavButton::IconRect() const
{
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setPointSize(CaptionFontSize());
    const double captionWidth = QFontMetricsF(system).horizontalAdvance(CaptionText);
    const int margin = 10;
    const int side = height() - 2 * margin;
    const int x = static_cast<int>((width() - captionWidth) / 2.0 - side - margin);
    return QRect(x, margin, side, side);
}

void CategoryNavButton::DrawIcon(QPainter& g)
{
    const QColor colour = GetActiveState() ? GetActiveCaptionColor() : SetCaptionColor(ButtonState);
    const QRect place = IconRect();
    if (place.width() <= 0)
        return;
    IconPic = TintedIcon(place.size(), colour, IconMask, devicePixelRatioF());
    g.drawImage(place.topLeft(), IconPic);
}
