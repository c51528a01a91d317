#pragma once
// Dates of the study calendar: the integer day key the user data stores (days since
// 1 January 1904, a Friday), its way back to a date, midnights, and the short date texts the
// pages show. A null QDateTime stands for "no date".
//
// Keys are counted between calendar dates (QDate), never between instants, so neither a
// time zone nor a daylight-saving change can move a key or shorten a count of days.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Module_Calendar {

// Day 0 of the key.
inline constexpr int KeyEpochYear = 1904;

// The key of the date's year, month and day as its own zone shows them; throws
// NilObjectError for no date.
qint64 DateID(const QDateTime& date);
qint64 DateID(const QDate& date);
// That day at 00:00 UTC.
QDateTime DateIDToDateTime(qint64 dayKey);
// The plain calendar date of a key.
QDate DateOfID(qint64 dayKey);

// The same year, month and day at the start of that day in the value's own zone (00:00, or
// the first moment after a daylight-saving gap that swallows midnight).
QDateTime DateOnly(const QDateTime& date);
// Local midnight of a "YYYY-MM-DD" text; no date for any other text.
QDateTime DateTimeFromSQL(const QString& text);
// The "YYYY-MM-DD" text of the date as its own zone shows it; empty for no date.
QString SQLDate(const QDateTime& date);
// Calendar days from today to the date's local day: 0 anywhere on today, -1 yesterday.
qint64 DaysFromToday(const QDateTime& date);
// The Monday of the date's week, same time of day and zone.
QDateTime FirstDayOfWeek(const QDateTime& date);
QDate FirstDayOfWeek(const QDate& date);
// Today's local midnight, from the program's clock.
QDateTime TodaysDate();
// The start of a local calendar day.
QDateTime LocalMidnight(const QDate& date);

// "Tues 5 Sept 2023"; empty for no date.
QString CustomDate(const QDateTime& date);
// "5 Sept 2023"; empty for no date.
QString CustomShortDate(const QDateTime& date);
QString CustomShortDate(const QDate& date);
// "SEP".
QString MonthOnly(const QDateTime& date);
QString MonthOnly(const QDate& date);
// "September".
QString MonthOnlyFull(const QDateTime& date);
QString MonthOnlyFull(const QDate& date);

// A date the user typed: day, month and year in that order whatever the locale ("5/9/2023",
// "05-09-2023", "5.9.23", a two-digit year being the one nearest to today), or the short text the pages show ("5 Sept 2023", "5 Sep 2023").
// An invalid QDate when the text is neither.
QDate ReadDayMonthYear(const QString& text);

} // namespace Module_Calendar
