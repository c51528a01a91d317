/*
 * Turns dates into integer day keys and short texts and back again. Most of the work is done on
 * plain QDate values, with QDateTime overloads that take the date as the value's own zone shows it
 * and pass it on. Whatever depends on the current day asks Clock::Today. A missing date is handled
 * in two ways: keys and month names throw NilObjectError, while the SQL and custom texts come back
 * empty.
 */
#include "calendar/Module_Calendar.h"

#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace Module_Calendar {

namespace {

// "Sept" has four letters, unlike its neighbours, so code that needs three must cut it, as
// MonthOnly does.
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
const char* const kFullMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// By Qt's day of the week, Monday 1 to Sunday 7.
const char* const kWeekdays[] = {"Mon", "Tues", "Wed", "Thurs", "Fri", "Sat", "Sun"};

const QDate& KeyEpoch()
{
    static const QDate epoch(KeyEpochYear, 1, 1);
    return epoch;
}

// Hands back the very reference it was given, so callers can check and use a date in one
// expression.
const QDateTime& Require(const QDateTime& date)
{
    if (!date.isValid())
        throw NilObjectError(QStringLiteral("No date"));
    return date;
}

// The start of a day in the same kind of zone as `like`.
QDateTime StartOfDayLike(const QDate& day, const QDateTime& like)
{
    // The offset or zone is carried over from the value, so DateOnly does not move it into local
    // time. Local time leaves the switch for the last return.
    switch (like.timeSpec()) {
    case Qt::UTC: return day.startOfDay(Qt::UTC);
    case Qt::OffsetFromUTC: return day.startOfDay(Qt::OffsetFromUTC, like.offsetFromUtc());
    case Qt::TimeZone: return day.startOfDay(like.timeZone());
    case Qt::LocalTime: break;
    }
    return day.startOfDay(Qt::LocalTime);
}

QString ShortMonth(const QDate& date) { return QString::fromLatin1(kShortMonths[date.month() - 1]); }

} // namespace

qint64 DateID(const QDate& date)
{
    if (!date.isValid())
        throw NilObjectError(QStringLiteral("No date"));
    // Days before the epoch give negative keys: 31 December 1903 is -1. As 1904 is a leap year, 1
    // January 1905 is 366, and DateOfID turns 366 back into that day.
    return KeyEpoch().daysTo(date);
}

qint64 DateID(const QDateTime& date) { return DateID(Require(date).date()); }

QDate DateOfID(qint64 dayKey) { return KeyEpoch().addDays(dayKey); }

QDateTime DateIDToDateTime(qint64 dayKey) { return DateOfID(dayKey).startOfDay(Qt::UTC); }

QDateTime DateOnly(const QDateTime& date) { return StartOfDayLike(Require(date).date(), date); }

QDateTime LocalMidnight(const QDate& date) { return date.isValid() ? date.startOfDay(Qt::LocalTime) : QDateTime(); }

QDateTime DateTimeFromSQL(const QString& text)
{
    static const QRegularExpression sqlDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto match = sqlDate.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    // The pattern checks digits only. "2023-02-30" passes it but makes an invalid QDate, which
    // LocalMidnight turns into no date.
    return LocalMidnight(QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()));
}

QString SQLDate(const QDateTime& date)
{
    return date.isValid() ? date.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Converts to local time before taking the date: 23:30 UTC on the 4th is already the 5th two hours
// east.
qint64 DaysFromToday(const QDateTime& date) { return Clock::Today().daysTo(Require(date).toLocalTime().date()); }

// Monday is 1, so a Thursday (4) moves by 1 - 4 = -3 days and a Monday stays put.
QDate FirstDayOfWeek(const QDate& date) { return date.addDays(1 - date.dayOfWeek()); }

QDateTime FirstDayOfWeek(const QDateTime& date) { return Require(date).addDays(1 - date.date().dayOfWeek()); }

QDateTime TodaysDate() { return LocalMidnight(Clock::Today()); }

QString CustomDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const QDate day = date.date();
    return QString::fromLatin1(kWeekdays[day.dayOfWeek() - 1]) + QLatin1Char(' ') + CustomShortDate(day);
}

QString CustomShortDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ') + ShortMonth(date) + QLatin1Char(' ') + QString::number(date.year());
}

QString CustomShortDate(const QDateTime& date) { return date.isValid() ? CustomShortDate(date.date()) : QString(); }

QString MonthOnly(const QDate& date)
{
    if (!date.isValid())
        throw NilObjectError(QStringLiteral("No date"));
    return ShortMonth(date).left(3).toUpper();
}

QString MonthOnly(const QDateTime& date) { return MonthOnly(Require(date).date()); }

QString MonthOnlyFull(const QDate& date)
{
    if (!date.isValid())
        throw NilObjectError(QStringLiteral("No date"));
    return QString::fromLatin1(kFullMonths[date.month() - 1]);
}

QString MonthOnlyFull(const QDateTime& date) { return MonthOnlyFull(Require(date).date()); }

QDate ReadDayMonthYear(const QString& text)
{
    // Separators may be mixed and have blanks around them, but a three-digit year matches neither
    // pattern.
    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})\\s*[/.\\-]\\s*(\\d{1,2})\\s*[/.\\-]\\s*(\\d{2}|\\d{4})$"));
    static const QRegularExpression named(QStringLiteral("^(\\d{1,2})\\s+([A-Za-z]{3,9})\\.?\\s+(\\d{4})$"));
    const QString trimmed = text.trimmed();
    if (const auto match = numeric.match(trimmed); match.hasMatch()) {
        int year = match.captured(3).toInt();
        // Two digits name the year nearest to today: from 50 years back to 49 ahead.
        if (match.captured(3).size() == 2) {
            const int thisYear = Clock::Today().year();
            // Starts in the current century and shifts by one if needed. In 2024, "73" stays 2073,
            // while "74" gives 2074, beyond 2073, and becomes 1974. In 2080, "10" gives 2010,
            // before 2030, and becomes 2110.
            year += thisYear - thisYear % 100;
            if (year > thisYear + 49)
                year -= 100;
            else if (year < thisYear - 50)
                year += 100;
        }
        // The text has the day first but QDate wants the year first. An impossible day such as
        // 31/2/2023 gives an invalid date.
        return QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
    }
    if (const auto match = named.match(trimmed); match.hasMatch()) {
        const QString month = match.captured(2);
        for (int index = 0; index < 12; ++index) {
            const QString full = QString::fromLatin1(kFullMonths[index]);
            const QString shortName = QString::fromLatin1(kShortMonths[index]);
            // Three spellings count, in any case: "September", "Sept" and "Sep". Another cut such
            // as "Septem" matches no month and ends in the invalid date below.
            if (month.compare(full, Qt::CaseInsensitive) == 0 || month.compare(shortName, Qt::CaseInsensitive) == 0
                || month.compare(full.left(3), Qt::CaseInsensitive) == 0)
                return QDate(match.captured(3).toInt(), index + 1, match.captured(1).toInt());
        }
    }
    return {};
}

} // namespace Module_Calendar
