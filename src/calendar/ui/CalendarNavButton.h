#pragma once
// The small calendar button a page puts beside a date the user may set. On the page's
// request it opens the month picker just under itself; the picker answers once through
// ReceivedDate with a date-time whose seconds since 1970 say what to do:
//   0 (ClearValue)      clear the date
//   1 (NoChangeValue)   leave it as it is (Cancel, or the picker lost the focus)
//   anything else       the chosen day at local midnight; store DateOnly of it.

#include "controls/NavButton.h"

#include <QDateTime>
#include <QPointer>

class win_DatePicker;

class CalendarNavButton : public NavButton {
    Q_OBJECT
public:
    explicit CalendarNavButton(QWidget* parent = nullptr);

    static constexpr qint64 ClearValue = 0;
    static constexpr qint64 NoChangeValue = 1;
    // What an answer means, by its seconds since 1970.
    static bool IsClear(const QDateTime& answer) { return answer.toSecsSinceEpoch() == ClearValue; }
    static bool IsNoChange(const QDateTime& answer) { return answer.toSecsSinceEpoch() == NoChangeValue; }

    // Opens a new picker under the button on the month of `date` (never empty) with the day
    // highlighted; its years run from the earlier of last year and the date's year to four
    // years ahead. Returns at once; the answer comes through ReceivedDate.
    void SetupDatePicker(const QDateTime& date);
    // Passes the picker's answer on to the host.
    void SendDate(const QDateTime& date);
    // The picker opened last, while it is open.
    win_DatePicker* DatePicker() const;

    // Where a picker of `picker` size opens under a button at `buttonTopLeft` (screen
    // coordinates): right edges aligned, the picker's top at the button's bottom.
    static QPoint PickerPosition(QPoint buttonTopLeft, QSize button, QSize picker);

    QColor SetBgdColor(Module_Navigation::ButtonStates state) const override;
    QColor SetCaptionColor(Module_Navigation::ButtonStates state) const override;
    // The icon's colour in the button's present state.
    QColor IconColor() const;

signals:
    void ReceivedDate(CalendarNavButton* button, const QDateTime& date);

protected:
    void DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset) override;
    void DrawIcon(QPainter& g) override;

private:
    QPointer<win_DatePicker> mDatePicker;
};
