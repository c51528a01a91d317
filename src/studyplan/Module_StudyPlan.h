#pragma once
// The study plan's settings, kept in the one row of ud.UserDataGlobal and read afresh at each
// access, and the two values it derives for every study topic of ud.UserDataEvent1: the
// duration shared out from the days of study, and the start day laid out from the start
// date. Every stored change is recorded for the other devices in the commit that writes it;
// while the study-plan page is the page shown, the setters also bring its fields up to date.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The study-plan page, as the setters below bring it up to date while it is shown.
class StudyPlanInterface {
public:
    virtual ~StudyPlanInterface() = default;
    // The fields of the settings show the stored value (the start date as a custom date).
    virtual void ShowStudyPlanStartDate(const QDateTime& date) = 0;
    virtual void ShowStudyPlanTotalHours(qint64 hours) = 0;
    virtual void ShowStudyPlanDaysOfStudy(qint64 days) = 0;
    // Hours per day in its field, and per week beside it.
    virtual void ShowStudyPlanHoursPerDay(double hours) = 0;
    virtual void RefreshStudyPlanListbox(bool store) = 0;
    virtual void ToggleStudyPlanButtons() = 0;
};

namespace Module_StudyPlan {

// Runs a write of synchronised rows and its record for the other devices in one commit, so
// that a crash keeps both or neither. False, with nothing kept, when the write answers false
// or the store fails (reported as a failed write is).
bool CommitWithRecord(const std::function<bool()>& writeAndRecord);

// ---- Settings ----
// The plan's first day at local midnight, or no date (a null QDateTime).
QDateTime StudyPlanStartDate();
void SetStudyPlanStartDate(const QDateTime& date);
qint64 StudyPlanTotalHours();
void SetStudyPlanTotalHours(qint64 hours);
qint64 StudyPlanDaysOfStudy();
// Stores the days and, while the plan is not set, shares them out over the topics; all of it
// is recorded for the other computer, also what stays as it was (the user chose it now).
void SetStudyPlanDaysOfStudy(qint64 days);
// Shares the stored days out over the topics again while the plan is not set, as the page's
// fill does; records only the shares that change.
void ShareOutStudyPlanDays();
bool StudyPlanSet();
void SetStudyPlanSet(bool set);
// Shows hours per day and per week on the page; stores nothing.
void SetStudyPlanHoursPerDay(double hours);

// Total hours over days of study; 0 when there are no days.
double HoursPerDay(qint64 totalHours, qint64 days);
// "###.0": no leading zero, one decimal (2 -> "2.0", 0.5 -> ".5").
QString HoursText(double hours);
// The days of study as 30-day months and days: "9 months, 24 days", "1 month", "" for 0.
QString LengthOfStudyText(qint64 days);

// ---- Topics ----
struct Topic {
    qint64 id = 0;
    QString name;
    qint64 category = 0;
    qint64 hoursRequired = 0;
    qint64 duration = 0;
    qint64 offset = 0;
    qint64 startKey = 0;
    bool hasStartKey = false;
    QString uuid;
};
// The topics in plan order (SortIndex); false in `ok` when the query failed (reported).
std::vector<Topic> ReadTopics(bool* ok = nullptr);
// Each topic's first day: the first starts `offset` days after the plan's start, every
// later one `offset` days after the end of the one before.
std::vector<QDate> LaidOutStartDates(const std::vector<Topic>& topics, const QDate& start);
// Writes the day keys of those dates into StartDate_ID where they differ from the stored
// ones, logged with them in one transaction; false when the write failed (nothing logged).
bool StoreStartDates(const std::vector<Topic>& topics, const std::vector<QDate>& starts);
// Durations of the days of study shared out by HoursRequired, remainders dropped; all 0
// when no topic has hours.
std::vector<qint64> SharedDurations(const std::vector<Topic>& topics, qint64 days);

// Lays every topic out from the stored start date and stores what changed. Shows
// "An error occurred. Module_StudyPlan.SetEvent1StartDates" when the write fails.
void SetEvent1StartDates();

// The study-plan page when it is the page shown, else null.
StudyPlanInterface* ShownPage();

} // namespace Module_StudyPlan
