#pragma once
// The month picker a calendar button opens under itself: a month and a year menu, the
// weekday initials, 37 day cells (Monday first), "<", "Today" and ">", "Clear" and "Cancel".
// It is a pop-up owned by its button. It ends in one of four ways, each answering the button
// once and closing: a day (that day at local midnight), Clear (0 seconds since 1970), Cancel
// or Escape, and a click elsewhere (both 1 second since 1970: no change).

#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <array>

class CalendarNavButton;
class CanvasButton;
class DatePickerNavButton;
class ProgramPopupMenu;
class QLabel;
class QPushButton;
class QStackedWidget;

class win_DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit win_DatePicker(CalendarNavButton* button);

    static constexpr int CellCount = 37;

    QPushButton* CancelButton() const { return mCancel; }
    QPushButton* ClearButton() const { return mClear; }
    QPushButton* CurrentMonthButton() const { return mToday; }
    QPushButton* PreviousMonthButton() const { return mPrevious; }
    QPushButton* NextMonthButton() const { return mNext; }
    QLabel* DayOfWeekLabel(int index) const { return mDayLabels.at(static_cast<size_t>(index)); }
    DatePickerNavButton* CalendarDateButton(int index) const { return mCells.at(static_cast<size_t>(index)); }
    ProgramPopupMenu* YearPopup() const { return mYearPopup; }
    ProgramPopupMenu* MonthPopup() const { return mMonthPopup; }

    CalendarNavButton* ParentCalendarNavButton() const { return mButton; }
    // The date highlighted, and the first day of the month shown.
    QDate ActiveDate() const { return mActiveDate; }
    QDate SelectedMonth() const { return mSelectedDate; }
    int StartYear() const { return mStartYear; }
    int EndYear() const { return mEndYear; }
    // Each rebuilds the year menu.
    void SetStartYear(int year);
    void SetEndYear(int year);

    // Shows the month of `date` with the day highlighted, and shows the window.
    void GetDate(const QDate& date);

    // The four endings.
    void CalendarDateButton_PostClick(CanvasButton* cell);
    void ClearButton_Pressed();
    void CancelButton_Pressed();
    // The window lost the focus (a click elsewhere): no change.
    void Event_Deactivated();

    void PreviousMonthButton_Pressed();
    void NextMonthButton_Pressed();
    void CurrentMonthButton_Pressed();
    void YearPopup_ChangeTriggered(int row);
    void MonthPopup_ChangeTriggered(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadYearPopup();
    void Update();
    // Sends the answer once, then closes and goes.
    void Answer(const QDateTime& answer);

    CalendarNavButton* mButton;
    QStackedWidget* mPagePanel = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mClear = nullptr;
    QPushButton* mToday = nullptr;
    QPushButton* mPrevious = nullptr;
    QPushButton* mNext = nullptr;
    std::array<QLabel*, 7> mDayLabels{};
    std::array<DatePickerNavButton*, CellCount> mCells{};
    ProgramPopupMenu* mYearPopup = nullptr;
    ProgramPopupMenu* mMonthPopup = nullptr;

    QDate mActiveDate;
    QDate mSelectedDate;
    int mStartYear = 1904;
    int mEndYear = 2039;
    bool mAnswered = false;
};
