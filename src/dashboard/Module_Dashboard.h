#pragma once
// The dashboard's stored settings. So far: the written exam date, which the week-row
// calendar marks.

#include <QDateTime>

namespace Module_Dashboard {

// The written exam date at local midnight, or no date (a null QDateTime) when none is
// stored or the query fails. A stored text that is not a date is cleared.
QDateTime WrittenExamDate();
// Stores the date's SQL date text (empty for no date) and logs the change for the other
// devices; a failed write is reported and not logged.
void SetWrittenExamDate(const QDateTime& date);

} // namespace Module_Dashboard
