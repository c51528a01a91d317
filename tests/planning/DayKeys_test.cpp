// Day keys and the date texts: worked examples, the shipped day table as the oracle in zones
// with daylight-saving changes (one of them at midnight), counts of days across those
// changes, and dates typed day first whatever the locale.

#include "PlanningTestSupport.h"

#include "calendar/Module_Calendar.h"
#include "platform/Errors.h"

#include <QLocale>
#include <QTimeZone>

namespace {

using namespace Module_Calendar;
using PlanningTest::ScopedTimeZone;

class DayCountTest : public PlanningTest::Fixture {};

// Zones where a day key computed from seconds would slip: an hour-long change at 01:00, a
// change at midnight (the day starts at 01:00), a half-hour change, and a zone far east.
const char* const kZones[] = {"Europe/London", "America/Sao_Paulo", "Australia/Lord_Howe", "Pacific/Auckland", "UTC"};

struct Example {
    QDate date;
    qint64 key;
    const char* custom;
    const char* shortText;
    const char* month;
};

const Example kExamples[] = {
    {QDate(1904, 1, 1), 0, "Fri 1 Jan 1904", "1 Jan 1904", "JAN"},
    {QDate(1903, 12, 31), -1, "Thurs 31 Dec 1903", "31 Dec 1903", "DEC"},
    {QDate(1970, 1, 1), 24107, "Thurs 1 Jan 1970", "1 Jan 1970", "JAN"},
    {QDate(2023, 9, 5), 43712, "Tues 5 Sept 2023", "5 Sept 2023", "SEP"},
    {QDate(2024, 2, 29), 43889, "Thurs 29 Feb 2024", "29 Feb 2024", "FEB"},
    {QDate(2023, 9, 10), 43717, "Sun 10 Sept 2023", "10 Sept 2023", "SEP"},
};

TEST(DayKeyTest, WorkedExamplesInEveryZone)
{
    for (const char* zone : kZones) {
        ScopedTimeZone scoped(zone);
        for (const Example& example : kExamples) {
            SCOPED_TRACE(std::string(zone) + " " + example.custom);
            const QDateTime midnight = LocalMidnight(example.date);
            EXPECT_EQ(DateID(midnight), example.key);
            EXPECT_EQ(DateID(example.date), example.key);
            EXPECT_EQ(CustomDate(midnight), QLatin1String(example.custom));
            EXPECT_EQ(CustomShortDate(midnight), QLatin1String(example.shortText));
            EXPECT_EQ(MonthOnly(midnight), QLatin1String(example.month));
            // Back from the key: that day at 00:00 UTC, whose texts show the key's day.
            const QDateTime back = DateIDToDateTime(example.key);
            EXPECT_EQ(back.timeSpec(), Qt::UTC);
            EXPECT_EQ(back.time(), QTime(0, 0));
            EXPECT_EQ(DateID(back), example.key);
            EXPECT_EQ(CustomShortDate(back), QLatin1String(example.shortText));
        }
    }
    EXPECT_EQ(DateIDToDateTime(24107).toSecsSinceEpoch(), 0);
    EXPECT_EQ(DateIDToDateTime(0), QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(MonthOnlyFull(QDate(2023, 9, 5)), QStringLiteral("September"));
}

TEST(DayKeyTest, TheTimeOfDayAndTheZoneNeverMoveAKey)
{
    ScopedTimeZone scoped("Australia/Sydney");
    // 08:00 ten hours east of UTC is 22:00 UTC the day before: still 5 September.
    EXPECT_EQ(DateID(QDateTime(QDate(2023, 9, 5), QTime(8, 0), Qt::OffsetFromUTC, 36000)), 43712);
    EXPECT_EQ(DateID(QDateTime(QDate(2023, 9, 5), QTime(23, 59), Qt::LocalTime)), 43712);
    EXPECT_EQ(DateID(QDateTime(QDate(2023, 9, 5), QTime(0, 0), Qt::UTC)), 43712);
    for (qint64 key : {-40000LL, -1LL, 0LL, 1LL, 24107LL, 43712LL, 60000LL})
        EXPECT_EQ(DateID(DateIDToDateTime(key)), key);
    EXPECT_THROW(DateID(QDateTime()), NilObjectError);
    EXPECT_THROW(MonthOnly(QDateTime()), NilObjectError);
    EXPECT_EQ(CustomDate(QDateTime()), QString());
    EXPECT_EQ(CustomShortDate(QDateTime()), QString());
}

// The shipped day table is the oracle: every row's key and week key, in every zone, from its
// SQL date as the program reads it.
TEST_F(DayCountTest, EveryDayOfTheShippedTableAgreesInEveryZone)
{
    auto bank = Sqlite::Connection::Open(TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db"),
                                         Module_Database::EncryptKey(), false, true);
    const auto days = bank->Select(QStringLiteral("SELECT Date_ID, FirstDayOfWeek_ID, SQLDate FROM Calendar ORDER BY Date_ID"));
    ASSERT_GT(days->RecordCount(), 10000);
    for (const char* zone : kZones) {
        ScopedTimeZone scoped(zone);
        int wrong = 0;
        for (const QVariantList& row : days->Rows()) {
            const QDateTime midnight = DateTimeFromSQL(row.at(2).toString());
            const bool agrees = midnight.isValid() && DateID(midnight) == row.at(0).toLongLong()
                                && DateID(FirstDayOfWeek(midnight)) == row.at(1).toLongLong()
                                && DateOnly(midnight) == midnight && DateOfID(row.at(0).toLongLong()) == midnight.date();
            if (!agrees && ++wrong <= 3)
                ADD_FAILURE() << zone << " " << row.at(2).toString().toStdString();
        }
        EXPECT_EQ(wrong, 0) << zone;
    }
}

TEST(DayKeyTest, MidnightsAndWeeksAcrossDaylightSavingChanges)
{
    {
        // Sao Paulo began summer time at midnight: 4 November 2018 started at 01:00.
        ScopedTimeZone scoped("America/Sao_Paulo");
        const QDateTime start = DateTimeFromSQL(QStringLiteral("2018-11-04"));
        ASSERT_TRUE(start.isValid());
        EXPECT_EQ(start.date(), QDate(2018, 11, 4));
        EXPECT_EQ(DateOnly(QDateTime(QDate(2018, 11, 4), QTime(15, 30))).date(), QDate(2018, 11, 4));
        EXPECT_EQ(DateID(FirstDayOfWeek(start)), DateID(QDate(2018, 10, 29)));
    }
    ScopedTimeZone scoped("Europe/London");
    // Sunday 10 Sept, Tuesday 5 and Saturday 9 Sept 2023 all belong to Monday 4 Sept.
    for (int day : {10, 5, 9, 4}) {
        const QDateTime date(QDate(2023, 9, day), QTime(13, 45));
        const QDateTime monday = FirstDayOfWeek(date);
        EXPECT_EQ(DateID(monday), 43711) << day;
        EXPECT_EQ(monday.time(), QTime(13, 45));
    }
    EXPECT_EQ(DateTimeFromSQL(QStringLiteral("2024-02-29")), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_FALSE(DateTimeFromSQL(QStringLiteral("29/02/2024")).isValid());
    EXPECT_FALSE(DateTimeFromSQL(QStringLiteral("2023-02-29")).isValid());
    EXPECT_EQ(SQLDate(DateTimeFromSQL(QStringLiteral("2024-03-04"))), QStringLiteral("2024-03-04"));
    EXPECT_EQ(SQLDate(QDateTime()), QString());
}

// A countdown counts calendar days: the night the clocks go forward (23 hours) still counts
// as a whole day, and the exam day never comes a day early.
TEST_F(DayCountTest, DaysFromTodayCountsCalendarDaysAcrossClockChanges)
{
    const char* zones[] = {"Europe/London", "America/Sao_Paulo", "Australia/Lord_Howe"};
    struct Case { QDate today; QDate target; qint64 days; };
    const Case cases[] = {
        {QDate(2024, 3, 30), QDate(2024, 4, 2), 3},     // London forward on 31 March
        {QDate(2024, 10, 26), QDate(2024, 10, 28), 2},  // London back on 27 October
        {QDate(2018, 11, 3), QDate(2018, 11, 5), 2},    // Sao Paulo forward at midnight on 4 November
        {QDate(2024, 4, 6), QDate(2024, 4, 8), 2},      // Lord Howe back half an hour on 7 April
        {QDate(2024, 3, 6), QDate(2024, 3, 6), 0},
        {QDate(2024, 3, 6), QDate(2024, 3, 5), -1},
        {QDate(2024, 2, 28), QDate(2025, 2, 28), 366},
    };
    for (const char* zone : zones) {
        ScopedTimeZone scoped(zone);
        for (const Case& c : cases) {
            SetToday(c.today);
            SCOPED_TRACE(std::string(zone) + " " + c.today.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(DaysFromToday(LocalMidnight(c.target)), c.days);
            EXPECT_EQ(DaysFromToday(QDateTime(c.target, QTime(23, 59, 59))), c.days);
        }
        SetToday(QDate(2024, 3, 6));
        EXPECT_EQ(DaysFromToday(Clock::Now()), 0);
        EXPECT_EQ(DaysFromToday(LocalMidnight(QDate(2024, 3, 6)).addSecs(-1)), -1);
        EXPECT_EQ(TodaysDate(), LocalMidnight(QDate(2024, 3, 6)));
    }
}

TEST(DayKeyTest, TypedDatesAreReadDayFirstWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case { const char* text; QDate date; };
    const Case cases[] = {
        {"5/9/2023", QDate(2023, 9, 5)},     {"05/09/2023", QDate(2023, 9, 5)}, {"12/01/2024", QDate(2024, 1, 12)},
        {" 31-12-2024 ", QDate(2024, 12, 31)}, {"1.2.24", QDate(2024, 2, 1)},    {"29/02/2024", QDate(2024, 2, 29)},
        {"5 Sept 2023", QDate(2023, 9, 5)},  {"5 sep 2023", QDate(2023, 9, 5)}, {"17 September 2025", QDate(2025, 9, 17)},
        {"29/02/2023", QDate()},             {"13/13/2024", QDate()},           {"2024-03-04", QDate()},
        {"tomorrow", QDate()},               {"", QDate()},                     {"5/9", QDate()},
        {"5 Smarch 2023", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDayMonthYear(QLatin1String(c.text)), c.date) << c.text;
    QLocale::setDefault(previous);
}

TEST(DayKeyTest, ATwoDigitYearIsTheYearNearestToday)
{
    struct Case { QDate today; const char* text; QDate date; };
    const Case cases[] = {
        {QDate(2026, 12, 17), "31/12/99", QDate(1999, 12, 31)},
        {QDate(2026, 12, 17), "1/1/76", QDate(1976, 1, 1)},     // 50 years back: the oldest read
        {QDate(2026, 12, 17), "31/12/75", QDate(2075, 12, 31)}, // 49 years ahead: the furthest read
        {QDate(2026, 12, 17), "17.12.26", QDate(2026, 12, 17)},
        {QDate(2026, 12, 17), "5-9-00", QDate(2000, 9, 5)},
        {QDate(2026, 12, 17), "31/12/2099", QDate(2099, 12, 31)},   // four digits are as typed
        {QDate(2080, 6, 1), "31/12/99", QDate(2099, 12, 31)},
        {QDate(2080, 6, 1), "1/1/30", QDate(2030, 1, 1)},
        {QDate(2080, 6, 1), "1/1/29", QDate(2129, 1, 1)},
        {QDate(1999, 6, 1), "1/1/00", QDate(2000, 1, 1)},
        {QDate(1999, 6, 1), "29/02/48", QDate(2048, 2, 29)},
        {QDate(1999, 6, 1), "29/02/49", QDate()},               // 1949 had no 29 February
    };
    for (const Case& c : cases) {
        Clock::SetNow([today = c.today] { return QDateTime(today, QTime(10, 0)); });
        EXPECT_EQ(ReadDayMonthYear(QLatin1String(c.text)), c.date) << c.text << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
    Clock::SetNow({});
}

} // namespace
