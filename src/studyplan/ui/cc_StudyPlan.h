#pragma once
// The study-plan page. Left: the plan's settings (start date, presets, total hours, hours per
// day, days of study, Set Plan and Reset) and the user's other events; middle: the editor of
// the selected study topic above the reorderable topic list; right: the week-row calendar.
// Until the plan is set the settings are open and the lists locked; once set, the reverse.

#include "studyplan/Module_StudyPlan.h"

#include <QDateTime>
#include <QWidget>

class CalendarContainerControl;
class CalendarNavButton;
class CanvasButton;
class EdgeLocks;
class EditableListBox;
class HeaderFooterCanvas;
class HomeNavButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ReorderEditableListBox;
class RollbackTextField;
class UpDownArrows;

class cc_StudyPlan : public QWidget, public StudyPlanInterface {
    Q_OBJECT
public:
    explicit cc_StudyPlan(QWidget* parent = nullptr);

    static constexpr int DesignWidth = 1180;
    static constexpr int DesignHeight = 660;

    // ---- Controls ----
    QPushButton* Event2AddPushButton() const { return mEvent2Add; }
    EditableListBox* Event2Listbox() const { return mEvent2List; }
    QPushButton* ResetStudyPlanPushButton() const { return mReset; }
    QWidget* SelectedEvent1Canvas() const { return mSelectedCanvas; }
    QLabel* StudyPlanSelectedEventLabel() const { return mSelectedLabel; }
    QLabel* StudyPlanSelectedEventStartDateLabel() const { return mSelectedStartLabel; }
    QLineEdit* StudyPlanSelectedEventStartDateTextField() const { return mSelectedStartField; }
    QLineEdit* StudyPlanSelectedEventDurationWeeksTextField() const { return mSelectedWeeksField; }
    QLabel* StudyPlanSelectedEventDurationWeeksLabel() const { return mSelectedWeeksLabel; }
    QLineEdit* StudyPlanSelectedEventDurationDaysTextField() const { return mSelectedDaysField; }
    QLabel* StudyPlanSelectedEventDurationDaysLabel1() const { return mSelectedDaysLabel; }
    QLabel* StudyPlanSelectedEventDurationLabel() const { return mSelectedDurationLabel; }
    UpDownArrows* StudyPlanSelectedEventStartDateWeeksUpDownArrows() const { return mStartWeeksArrows; }
    UpDownArrows* StudyPlanSelectedEventStartDateDaysUpDownArrows() const { return mStartDaysArrows; }
    UpDownArrows* StudyPlanSelectedEventDurationWeeksUpDownArrows() const { return mDurationWeeksArrows; }
    UpDownArrows* StudyPlanSelectedEventDurationDayssUpDownArrows() const { return mDurationDaysArrows; }
    QPushButton* SetStudyPlanPushButton() const { return mSet; }
    QPushButton* StudyPlanAverageBevelButton() const { return mAverage; }
    CalendarContainerControl* StudyPlanCalendarContainerControl() const { return mCalendar; }
    QLabel* StudyPlanDaysOfStudyLabel() const { return mDaysLabel; }
    QPushButton* StudyPlanEfficientBevelButton() const { return mEfficient; }
    QLabel* StudyPlanEvent2Label() const { return mEvent2Label; }
    HeaderFooterCanvas* StudyPlanHeaderFooterCanvas() const { return mHeader; }
    HomeNavButton* StudyPlanHomeNavButton() const { return mHome; }
    QLabel* StudyPlanHoursPerDayLabel() const { return mHoursPerDayLabel; }
    QLabel* StudyPlanInstructionsLabel() const { return mInstructions; }
    ReorderEditableListBox* StudyPlanListBox() const { return mTopicList; }
    QPushButton* StudyPlanMoreTimeBevelButton() const { return mMoreTime; }
    QFrame* StudyPlanNoticeRectangle() const { return mNoticeRectangle; }
    QLabel* StudyPlanNoticeLabel() const { return mNoticeLabel; }
    CalendarNavButton* StudyPlanStartDateCalendarNavButton() const { return mStartDateButton; }
    QLabel* StudyPlanStartDateLabel() const { return mStartDateLabel; }
    QLineEdit* StudyPlanStartDateTextField() const { return mStartDateField; }
    RollbackTextField* StudyPlanTotalHoursTextField() const { return mTotalHoursField; }
    QLabel* SudyPlanTotalHoursLabel() const { return mTotalHoursLabel; }
    RollbackTextField* StudyPlanDaysOfStudyTextField() const { return mDaysField; }
    QLabel* WeeksOfStudyLabel() const { return mWeeksOfStudyLabel; }
    RollbackTextField* StudyPlanHoursPerDayTextField() const { return mHoursPerDayField; }
    QLabel* HoursPerWeekLabel() const { return mHoursPerWeekLabel; }
    QPushButton* btn_AddEvent1() const { return mAddTopic; }

    // ---- The page ----
    // Fills the whole page from the stored plan.
    void PopulateStudyPlan();
    // Opens the settings and locks the lists while the plan is not set; the reverse once set.
    void ToggleStudyPlanButtons() override;
    // Shares the width right of the topic list's left edge between the list and the calendar.
    void ResizeStudyPlan();

    // ---- Settings ----
    void ShowStudyPlanStartDate(const QDateTime& date) override;
    void ShowStudyPlanTotalHours(qint64 hours) override;
    void ShowStudyPlanDaysOfStudy(qint64 days) override;
    void ShowStudyPlanHoursPerDay(double hours) override;
    void StudyPlanStartDateCalendarNavButton_PostClick(CanvasButton* button);
    void StudyPlanStartDateCalendarNavButton_ReceivedDate(CalendarNavButton* button, const QDateTime& date);
    void StudyPlanEfficientBevelButton_Pressed();
    void StudyPlanAverageBevelButton_Pressed();
    void StudyPlanMoreTimeBevelButton_Pressed();
    void StudyPlanTotalHoursTextField_TextChanged();
    void StudyPlanDaysOfStudyTextField_TextChanged();
    void StudyPlanHoursPerDayTextField_FocusLost();
    void SetStudyPlanPushButton_Pressed();
    void ResetStudyPlanPushButton_Pressed();
    // Topics back to the template, other events removed, start date cleared, the efficient
    // preset, plan not set, page filled again.
    void ResetStudyPlan();

    // ---- Study topics ----
    // Rebuilds the topic list in plan order, keeping scroll position and selected row; with
    // `store` (and a start date) also stores the laid-out start days that changed.
    void RefreshStudyPlanListbox(bool store) override;
    void btn_AddEvent1_Pressed();
    void StudyPlanListBox_CellAction(int row, int column);
    // The trash button of a row: deletes that topic at once.
    void StudyPlanListBox_ButtonCellClicked(int row, int column);
    void StudyPlanListBox_PostDragReorderRows(int newRow);
    void StudyPlanShowSelectedEvent();
    void StudyPlanSelectedEventDurationChange(qint64 days);
    void StudyPlanSelectedEventStartDateChange(qint64 days);

    // ---- Other events ----
    void RefreshEvent2Listbox();
    void Event2AddPushButton_Pressed();
    void Event2Listbox_CellFocusReceived(int row, int column);
    void Event2Listbox_CellAction(int row, int column);
    void Event2Listbox_ButtonCellClicked(int row, int column);

    // The colour of a topic's name by its category (black for an unknown one).
    static QColor CategoryColour(qint64 category);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void BindHandlers();
    // The settings controls' openings: the notice and the stored start date.
    void Event_Opening();
    // Stores the days of study from the days field's text and shows what follows from them.
    void ApplyDaysOfStudy(qint64 days);
    void ShowLengthAndHoursPerDay(qint64 days);
    void ApplyPreset(const QString& hoursKey, const QString& daysKey);
    // One step of the selected topic's Duration or Offset, never below 0.
    void StepSelectedTopic(const QString& column, qint64 days);
    // The first other event (from the bottom of the list) whose span shares a day with
    // first..last, other than `row`; -1 for none.
    int OverlappingEvent(int row, qint64 first, qint64 last) const;
    // Puts the stored start date or duration of an event back into its row.
    void RestoreEventCell(int row, int column);

    EdgeLocks* mLocks = nullptr;
    bool mOpened = false;
    // Right-aligned start dates and durations, once the lists have their monospaced font.
    bool mTopicDatesRight = false;
    bool mEventDatesRight = false;

    HeaderFooterCanvas* mHeader = nullptr;
    HomeNavButton* mHome = nullptr;
    QLabel* mStartDateLabel = nullptr;
    QLineEdit* mStartDateField = nullptr;
    CalendarNavButton* mStartDateButton = nullptr;
    QFrame* mNoticeRectangle = nullptr;
    QLabel* mNoticeLabel = nullptr;
    QPushButton* mEfficient = nullptr;
    QPushButton* mAverage = nullptr;
    QPushButton* mMoreTime = nullptr;
    QLabel* mTotalHoursLabel = nullptr;
    RollbackTextField* mTotalHoursField = nullptr;
    QLabel* mHoursPerDayLabel = nullptr;
    RollbackTextField* mHoursPerDayField = nullptr;
    QLabel* mHoursPerWeekLabel = nullptr;
    QLabel* mDaysLabel = nullptr;
    RollbackTextField* mDaysField = nullptr;
    QLabel* mWeeksOfStudyLabel = nullptr;
    QPushButton* mReset = nullptr;
    QPushButton* mSet = nullptr;
    QLabel* mInstructions = nullptr;
    QLabel* mEvent2Label = nullptr;
    EditableListBox* mEvent2List = nullptr;
    QPushButton* mEvent2Add = nullptr;
    QWidget* mSelectedCanvas = nullptr;
    QLabel* mSelectedLabel = nullptr;
    QLabel* mSelectedStartLabel = nullptr;
    QLineEdit* mSelectedStartField = nullptr;
    QLabel* mSelectedDurationLabel = nullptr;
    QLineEdit* mSelectedWeeksField = nullptr;
    QLabel* mSelectedWeeksLabel = nullptr;
    QLineEdit* mSelectedDaysField = nullptr;
    QLabel* mSelectedDaysLabel = nullptr;
    UpDownArrows* mStartWeeksArrows = nullptr;
    UpDownArrows* mStartDaysArrows = nullptr;
    UpDownArrows* mDurationWeeksArrows = nullptr;
    UpDownArrows* mDurationDaysArrows = nullptr;
    ReorderEditableListBox* mTopicList = nullptr;
    QPushButton* mAddTopic = nullptr;
    CalendarContainerControl* mCalendar = nullptr;
};
