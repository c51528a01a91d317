#pragma once
// The week-row calendar the dashboard and the study-plan page embed: one row per week,
// Monday first, each day with its date, a coloured bar for the study topic planned on it, a
// pale bar for the user's other event and a red "Written" on the written exam day. It reads
// the stored plan at each fill, writes nothing and ignores clicks.

#include <QDate>
#include <QFont>
#include <QHash>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QLabel;

// One day of the calendar as the cells draw it.
struct CalendarDay {
    QDate date;              // invalid in the cells after a week cut short
    QString text;            // the day number, or the month (the year in January) on the 1st
    QString topic;           // the study topic planned on the day, or empty
    int topicRun = 0;        // run code of the topic bar (see CalendarRunCodes)
    QString event;           // the other event on the day, "Written" on the exam day, or empty
    int eventRun = 0;
};

struct CalendarWeek {
    std::array<CalendarDay, 7> days;
    // Column of the month's first day in this week; -1 when no month begins in it.
    int monthColumn = -1;
};

// The day with the names the stored plan gives it, in the order of the days.
struct CalendarRecord {
    QDate date;
    QString topic;
    QString event;
};

// Run codes of a bar: a run is a stretch of days with the same name (any case).
namespace CalendarRunCodes {
inline constexpr int Inner = 0;       // third day on (not the last), or no name
inline constexpr int First = 1;       // first day of a run of two or more
inline constexpr int Second = 2;      // second day of a run of three or more
inline constexpr int Last = 3;        // last day of a run of three or more
inline constexpr int Single = 4;      // a run of one day
inline constexpr int SecondLast = 5;  // last day of a run of two
inline constexpr int Exam = 8;        // the written exam day (event bars only)
}

// The weeks the records make, run codes and month columns included; the exam day, when
// given, shows "Written" in its event bar.
std::vector<CalendarWeek> BuildCalendarWeeks(const std::vector<CalendarRecord>& records, const QDate& examDay);
// The date text of a day: its number, the short month in capitals on the 1st, the year on
// 1 January.
QString CalendarDayText(const QDate& date);
// The bar colour of the topic at that position in the order of Event1_ID (black for -1).
QColor CalendarTopicColour(int position);
// How a bar label that must show whole (the exam day's) fits the room in its bar: the bold
// calendar font stepped down from 10 to 8 pixels, then squeezed across if still too wide.
struct WholeLabelFit {
    QFont font;
    double squeeze = 1.0;
};
WholeLabelFit FitWholeLabel(const QString& label, double room);

// The calendar's list: seven equal columns of 45-point rows, no scroll bars (the wheel
// scrolls it a week at a time), no selection.
class WeekRowList : public QTableView {
    Q_OBJECT
public:
    explicit WeekRowList(QWidget* parent = nullptr);

    int RowCount() const { return static_cast<int>(mWeeks.size()); }
    const CalendarWeek& Week(int row) const { return mWeeks.at(static_cast<size_t>(row)); }
    void SetWeeks(std::vector<CalendarWeek> weeks);
    // Index of the top visible row.
    int ScrollPosition() const;
    void SetScrollPosition(int row);

    // Draws one cell into a painter whose origin is the cell's top left.
    void PaintCell(QPainter& g, QSize cell, int row, int column) const;
    // The topic colour for a painted bar (set by the container for each fill).
    std::function<QColor(const QString& topic)> TopicColour;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Model;
    Model* mModel;
    std::vector<CalendarWeek> mWeeks;
};

class CalendarContainerControl : public QWidget {
    Q_OBJECT
public:
    explicit CalendarContainerControl(QWidget* parent = nullptr);

    WeekRowList* CalendarListbox() const { return mList; }
    QLabel* MonthLabel() const { return mMonthLabel; }
    QLabel* YearLabel() const { return mYearLabel; }
    QWidget* DaysCanvas() const { return mDaysCanvas; }

    // Refills the list from the stored plan (topics, other events, start date, exam date),
    // keeping the index of the top row, and sets the titles.
    void PopulateCalendar();
    // The bar colour of a study topic, from the topic order read at the last fill.
    QColor Event1Color(const QString& topic) const;
    // Titles the calendar with the month and year of the top row's Sunday.
    void Scrolled();
    // The top row for which the titles were last set.
    int LastScrollPosition = 0;

    // The first day a fill shows: the Monday of this week, or of the plan's start week when
    // that is earlier.
    static QDate FirstShownDay();

private:
    WeekRowList* mList;
    QLabel* mMonthLabel;
    QLabel* mYearLabel;
    QWidget* mDaysCanvas;
    // Case-folded topic name -> its first position in the order of Event1_ID.
    QHash<QString, int> mTopicPositions;
};
