/*
 * Paints one day cell of the month picker with its own fill, outline and number. The button state
 * picks the ordinary colours, while IsHighlighted makes the cell report itself active and offer a
 * blue of its own with a caption colour that can be read on it.
 */
#include "calendar/ui/DatePickerNavButton.h"

#include "app/Module_Global.h"

#include <QPainter>

using Module_Navigation::ButtonStates;

namespace {
// Corner arcs 3 points wide and high.
constexpr double kCornerRadius = 1.5;
}

DatePickerNavButton::DatePickerNavButton(QWidget* parent) : NavButton(parent)
{
    ID = QStringLiteral("0");
    setFocusPolicy(Qt::NoFocus);
}

QColor DatePickerNavButton::GetActiveColor() const
{
    return Module_Global::DIstinctColor(Module_Global::DistinctColorEnum::Blue);
}

QColor DatePickerNavButton::GetActiveCaptionColor() const
{
    const QColor themed = NavButton::GetActiveCaptionColor();
    // A blue theme caption on the blue cell would hide the day.
    return Module_Global::ContrastRatio(themed, GetActiveColor()) >= 3.0 ? themed : QColor(0xFF, 0xFF, 0xFF);
}

// The margin is ignored: the number is centred over the whole cell, so one and two digits both sit
// in the middle.
void DatePickerNavButton::DrawCaption(QPainter& g, const QColor& colour, int)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    // The design's size is in pixels: two digits fit the 24-pixel cell.
    font.setPixelSize(CaptionFontSize());
    g.setFont(font);
    g.setPen(colour);
    g.drawText(rect(), Qt::AlignCenter, CaptionText);
}

QColor DatePickerNavButton::SetBgdColor(ButtonStates state) const
{
    // MouseOver shares the normal fill; hovering shows only in the outline and the number.
    return state == ButtonStates::Pressed ? QColor(0xDD, 0xDD, 0xDD) : QColor(0xEE, 0xEE, 0xEE);
}

QColor DatePickerNavButton::SetCaptionColor(ButtonStates state) const
{
    // A pressed cell returns to a black number, though BorderColor keeps its outline blue.
    return state == ButtonStates::MouseOver ? QColor(0, 0, 0xFF) : QColor(0, 0, 0);
}

QColor DatePickerNavButton::BorderColor() const
{
    return ButtonState == ButtonStates::Normal ? QColor(0x99, 0x99, 0x99) : QColor(0, 0, 0xFF);
}

void DatePickerNavButton::DrawBackground(QPainter& g, const QColor& colour)
{
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawRoundedRect(QRectF(0, 0, width(), height()), kCornerRadius, kCornerRadius);
}

void DatePickerNavButton::DrawBorder(QPainter& g, const QColor&, int, int)
{
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(BorderColor(), 1));
    g.setBrush(Qt::NoBrush);
    // The half-point inset puts the centre of the one-point pen on pixel centres, which keeps the
    // straight edges sharp and the whole line inside the cell.
    g.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), kCornerRadius, kCornerRadius);
}
