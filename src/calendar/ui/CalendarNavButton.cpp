/*
 * Draws the small calendar button and runs its exchange with the month picker. The enabled flag
 * and the button state choose the background and icon colours. SetupDatePicker ends any picker
 * still open, then places, limits and fills a new one; the answer returns through SendDate, which
 * emits ReceivedDate to the host.
 */
#include "calendar/ui/CalendarNavButton.h"

#include "app/Pictures.h"
#include "calendar/Module_Calendar.h"
#include "calendar/ui/win_DatePicker.h"

#include <QPainter>

using Module_Navigation::ButtonStates;

CalendarNavButton::CalendarNavButton(QWidget* parent) : NavButton(parent)
{
    ID = QStringLiteral("0");
    setFocusPolicy(Qt::NoFocus);
    resize(25, 22);
}

QColor CalendarNavButton::SetBgdColor(ButtonStates state) const
{
    if (!isEnabled())
        return QColor(0xFF, 0xFF, 0xFF);
    switch (state) {
    case ButtonStates::MouseOver: return QColor(0xDD, 0xDD, 0xDD);
    case ButtonStates::Pressed: return QColor(0xCC, 0xCC, 0xCC);
    case ButtonStates::Normal: break;
    }
    return QColor(0xFF, 0xFF, 0xFF);
}

// The button has no caption; its colour does not depend on the theme.
QColor CalendarNavButton::SetCaptionColor(ButtonStates) const { return QColor(0x22, 0x22, 0x22); }

QColor CalendarNavButton::IconColor() const
{
    if (!isEnabled())
        return QColor(0xCC, 0xCC, 0xCC);
    switch (ButtonState) {
    case ButtonStates::MouseOver: return QColor(0, 0, 0xFF);
    case ButtonStates::Pressed: return QColor(0, 0, 0xDD);
    case ButtonStates::Normal: break;
    }
    return QColor(0x22, 0x22, 0x22);
}

void CalendarNavButton::DrawBorder(QPainter& g, const QColor&, int, int)
{
    g.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    g.setBrush(Qt::NoBrush);
    // A one-point pen draws a pixel beyond the rectangle's size, so the right and bottom lines
    // stay inside only with one taken off: 24 by 21 on a 25 by 22 button.
    g.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void CalendarNavButton::DrawIcon(QPainter& g)
{
    // The picture gives only the shape; the state gives the colour.
    const QSize area(std::max(0, width() - 4), std::max(0, height() - 4));
    if (area.isEmpty())
        return;
    g.drawImage(QPoint(2, 2), TintedIcon(area, IconColor(), iconcalendar(), devicePixelRatioF()));
}

QPoint CalendarNavButton::PickerPosition(QPoint buttonTopLeft, QSize button, QSize picker)
{
    // A button 25 by 22 at (300, 100) puts a picker 213 wide at x = 300 + 25 - 213 = 112 and y =
    // 122.
    return {buttonTopLeft.x() + button.width() - picker.width(), buttonTopLeft.y() + button.height()};
}

void CalendarNavButton::SetupDatePicker(const QDateTime& date)
{
    const QDate shown = date.isValid() ? date.date() : Module_Calendar::TodaysDate().date();
    // A picker still open from an earlier click answers "no change" as it goes.
    if (mDatePicker)
        mDatePicker->Event_Deactivated();
    auto* picker = new win_DatePicker(this);
    mDatePicker = picker;
    picker->move(PickerPosition(mapToGlobal(QPoint(0, 0)), size(), picker->size()));
    const int thisYear = Module_Calendar::TodaysDate().date().year();
    // Both limits go in before GetDate, because each setter rebuilds the year menu and GetDate
    // selects the row. If this year is 2024, a date in 2019 gives 2019 to 2028.
    picker->SetStartYear(std::min(thisYear - 1, shown.year()));
    picker->SetEndYear(thisYear + 4);
    picker->GetDate(shown);
}

win_DatePicker* CalendarNavButton::DatePicker() const { return mDatePicker.data(); }

void CalendarNavButton::SendDate(const QDateTime& date) { emit ReceivedDate(this, date); }
