/*
 * Marks the button whose CatID equals the one shared selected category, which a mouse click
 * overwrites with the clicked button's own. The icon stands left of the centred caption, so
 * IconRect must measure the same text, font and margin that DrawCaption paints with.
 */
#include "controls/CategoryNavButton.h"

#include <QFontMetricsF>
#include <QPainter>

bool CategoryNavButton::GetActiveState() const { return CatID == Module_Navigation::SelectedCategory; }

void CategoryNavButton::SetSelectedID(const QString&) { Module_Navigation::SelectedCategory = CatID; }

void CategoryNavButton::DrawBackground(QPainter& g, const QColor& colour) { DrawThemedBackground(g, colour, false); }

namespace {
constexpr int IconMargin = 10;
constexpr int CaptionMargin = 2;
} // namespace

// A height of 35 gives an icon side of 15, so 2 + 15 + 10 = 27 is kept free on each side.
int CategoryNavButton::CaptionSideRoom() const
{
    // The caption stays centred; a caption too wide to leave the icon its room beside it
    // wraps or shortens instead of pushing the icon off the button.
    return CaptionMargin + (height() - 2 * IconMargin) + IconMargin;
}

QRect CategoryNavButton::IconRect() const
{
    const QFontMetricsF drawn(Module_Navigation::CaptionFont(CaptionFontSize(), GetCaptionBold()));
    double captionWidth = 0;
    // A wrapped caption is as wide as its widest line.
    for (const QString& line : Module_Navigation::CentreWrapShownLines(ShownCaption(CaptionSideRoom()), width(), height(), CaptionFontSize(),
                                                                        GetCaptionBold(), CaptionSideRoom()))
        captionWidth = std::max(captionWidth, drawn.horizontalAdvance(line));
    const int side = height() - 2 * IconMargin;
    // On a width of 200 with a caption of 80 the icon starts at 35 and ends at 50, 10 short of the
    // caption.
    const int x = static_cast<int>((width() - captionWidth) / 2.0 - side - IconMargin);
    return QRect(x, IconMargin, side, side);
}

void CategoryNavButton::DrawCaption(QPainter& g, const QColor& colour, int margin)
{
    // PaintButton passes a margin of 2, which this raises.
    NavButton::DrawCaption(g, colour, std::max(margin, CaptionSideRoom()));
}

void CategoryNavButton::DrawIcon(QPainter& g)
{
    const QColor colour = ShownCaptionColor();
    const QRect place = IconRect();
    // A height of 20 or less leaves no room for an icon.
    if (place.width() <= 0)
        return;
    // Tinted anew at each paint, so the icon follows the caption's colour.
    IconPic = TintedIcon(place.size(), colour, IconMask, devicePixelRatioF());
    g.drawImage(place.topLeft(), IconPic);
}
