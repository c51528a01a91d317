#pragma once
// The dashboard's stored settings: the two chart choices (preferences) and the written exam
// date (user data, carried to the other computer), which the week-row calendar marks.

#include <QDateTime>
#include <QString>

// The dashboard page, as the exam date's setter brings it up to date while it is shown.
class DashboardInterface {
public:
    virtual ~DashboardInterface() = default;
    virtual void UpdateWrittenExamDate(const QDateTime& date) = 0;
};

namespace Module_Dashboard {

// The written exam date at local midnight, or no date (a null QDateTime) when none is
// stored or the query fails. A stored text that is not a date is cleared.
QDateTime WrittenExamDate();
// Stores the date's SQL date text (empty for no date), logs the change for the other
// devices and brings a shown dashboard up to date; a failed write is noted, not logged, and
// leaves the page as it was.
void SetWrittenExamDate(const QDateTime& date);

// The chart choices: the index of the chosen segment as text ("0" by default).
QString ProgressChartType();
void SetProgressChartType(const QString& type);
QString TopicChartType();
void SetTopicChartType(const QString& type);

// The countdown under the exam date for a number of days to go: "SHOWTIME!!!" on the day
// and after it, else weeks and days followed by " to exam".
QString CountdownText(qint64 days);

} // namespace Module_Dashboard
