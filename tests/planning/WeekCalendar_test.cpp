// The week-row calendar: run codes and date texts from a list of days (table-driven), the
// colours of topics and the cells as drawn, and the fill from the stored plan: first week,
// 156 weeks, one record per day even where plans overlap, the exam day, titles and scrolling.

#include "PlanningTestSupport.h"

#include "calendar/ui/CalendarContainerControl.h"
#include "calendar/Module_Calendar.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <random>

namespace {

using namespace CalendarRunCodes;

// Days from a Monday, each with a topic name (or empty).
std::vector<CalendarRecord> Days(const QDate& monday, const std::vector<const char*>& topics,
                                 const std::vector<const char*>& events = {})
{
    std::vector<CalendarRecord> records;
    for (size_t index = 0; index < std::max(topics.size(), events.size()); ++index)
        records.push_back({monday.addDays(static_cast<qint64>(index)),
                           index < topics.size() ? QString::fromUtf8(topics[index]) : QString(),
                           index < events.size() ? QString::fromUtf8(events[index]) : QString()});
    return records;
}

// One run code per day, of the topic or of the event bars.
std::vector<int> Runs(const std::vector<CalendarWeek>& weeks, int CalendarDay::*bar)
{
    std::vector<int> runs;
    for (const CalendarWeek& week : weeks)
        for (const CalendarDay& day : week.days)
            if (day.date.isValid())
                runs.push_back(day.*bar);
    return runs;
}

const QDate kMonday(2024, 1, 1);

TEST(WeekRowRunsTest, RunCodesOfTopicBars)
{
    struct Case { const char* name; std::vector<const char*> topics; std::vector<int> runs; };
    const Case cases[] = {
        {"one day", {"", "A", ""}, {0, Single, 0}},
        {"two days", {"", "A", "A", ""}, {0, First, SecondLast, 0}},
        {"three days", {"A", "A", "A", ""}, {First, Second, Last, 0}},
        {"five days", {"A", "A", "A", "A", "A", ""}, {First, Second, Inner, Inner, Last, 0}},
        {"back to back", {"A", "A", "B", "B", "B", ""}, {First, SecondLast, First, Second, Last, 0}},
        {"one-day topics in a row", {"A", "B", "C", ""}, {Single, Single, Single, 0}},
        {"names differ only in case", {"Cardio", "cardio", "CARDIO", ""}, {First, Second, Last, 0}},
        {"still running at the end", {"", "A", "A"}, {0, First, Second}},
        {"begun before the first day", {"A", ""}, {Single, 0}},
        // Saturday to the next Tuesday: the run goes on across the row break.
        {"across the week's end", {"", "", "", "", "", "A", "A", "A", "A", ""}, {0, 0, 0, 0, 0, First, Second, Inner, Last, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Runs(BuildCalendarWeeks(Days(kMonday, c.topics), QDate()), &CalendarDay::topicRun), c.runs) << c.name;
}

TEST(WeekRowRunsTest, TheExamDayInsideAndBesideOtherEvents)
{
    struct Case { const char* name; std::vector<const char*> events; int examIndex; std::vector<int> runs; };
    const Case cases[] = {
        // The day before keeps its code; the run goes on by its name behind "Written".
        {"inside a course", {"Course", "Course", "Course", "Course", ""}, 1, {First, Exam, Inner, Last, 0}},
        {"a course starting the day after", {"", "", "Course", "Course", ""}, 1, {0, Exam, First, SecondLast, 0}},
        {"a course ending the day before", {"Course", "Course", "", ""}, 2, {First, SecondLast, Exam, 0}},
        {"no course at all", {"", "", ""}, 1, {0, Exam, 0}},
    };
    for (const Case& c : cases) {
        const auto weeks = BuildCalendarWeeks(Days(kMonday, {}, c.events), kMonday.addDays(c.examIndex));
        EXPECT_EQ(Runs(weeks, &CalendarDay::eventRun), c.runs) << c.name;
        EXPECT_EQ(weeks[0].days[static_cast<size_t>(c.examIndex)].event, QStringLiteral("Written")) << c.name;
    }
}

TEST(WeekRowRunsTest, DateTextsAndMonthColumns)
{
    struct Case { QDate date; const char* text; };
    const Case cases[] = {{QDate(2024, 1, 1), "2024"}, {QDate(2024, 9, 1), "SEP"}, {QDate(2024, 9, 2), "2"},
                          {QDate(2024, 2, 1), "FEB"},  {QDate(2024, 2, 29), "29"}, {QDate(2025, 1, 1), "2025"}};
    for (const Case& c : cases)
        EXPECT_EQ(CalendarDayText(c.date), QLatin1String(c.text));

    // From Monday 29 January 2024: 1 February is the Thursday (column 3) of the first row.
    std::vector<const char*> empty(14, "");
    const auto weeks = BuildCalendarWeeks(Days(QDate(2024, 1, 29), empty), QDate());
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].monthColumn, 3);
    EXPECT_EQ(weeks[0].days[3].text, QStringLiteral("FEB"));
    EXPECT_EQ(weeks[1].monthColumn, -1);
    EXPECT_EQ(weeks[1].days[6].date, QDate(2024, 2, 11));
}

TEST(WeekRowRunsTest, TopicColoursFollowTheOrderOfTopicIds)
{
    const char* const expected[] = {"#4363d8", "#e6194b", "#42d4f4", "#f58231", "#911eb4",
                                    "#9a6324", "#f032e6", "#800000", "#a9a9a9", "#808000"};
    for (int position = 0; position < 10; ++position)
        EXPECT_EQ(CalendarTopicColour(position).name(), QLatin1String(expected[position])) << position;
    EXPECT_EQ(CalendarTopicColour(10), CalendarTopicColour(0));
    EXPECT_EQ(CalendarTopicColour(-1), QColor(0, 0, 0));
}

// A cell drawn alone, 60 by 45 pixels.
QImage PaintedCell(WeekRowList& list, int row, int column)
{
    QImage image(60, 45, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    list.PaintCell(g, image.size(), row, column);
    return image;
}

class WeekCalendarTest : public PlanningTest::Fixture {};

TEST_F(WeekCalendarTest, CellsAreDrawnInTheirColours)
{
    WeekRowList list;
    list.TopicColour = [](const QString& topic) { return topic == QLatin1String("A") ? QColor(0x43, 0x63, 0xD8) : QColor(Qt::black); };
    // From Monday 29 January 2024: a topic across the week, a course on the weekend, and
    // 1 February opening the month on the Thursday.
    std::vector<const char*> topics = {"A", "A", "A", "A", "A", "", ""};
    std::vector<const char*> events = {"", "", "", "", "", "Course", "Course"};
    list.SetWeeks(BuildCalendarWeeks(Days(QDate(2024, 1, 29), topics, events), QDate()));

    struct Pixel { int column; QPoint at; const char* colour; const char* what; };
    const Pixel pixels[] = {
        {0, {30, 40}, "#ffffff", "January weekday: nearly invisible white"},
        {3, {30, 40}, "#fefdd5", "February weekday: pale yellow"},
        {5, {2, 14}, "#eefff4", "Saturday: green tint"},
        {6, {2, 14}, "#eefff4", "Sunday: green tint"},
        {2, {30, 22}, "#4363d8", "middle of a topic bar"},
        {6, {30, 36}, "#ccddee", "other-event bar"},
        {1, {59, 14}, "#cccccc", "right grid line"},
        {6, {59, 14}, "#eefff4", "no right grid line on Sunday"},
        {1, {30, 44}, "#000000", "month line under the days before the 1st"},
        {4, {30, 0}, "#000000", "month line over the days from the 1st"},
        {3, {0, 30}, "#000000", "month line left of the 1st"},
    };
    for (const Pixel& p : pixels) {
        const QImage cell = PaintedCell(list, 0, p.column);
        EXPECT_EQ(cell.pixelColor(p.at).name(), QLatin1String(p.colour)) << p.what;
    }
    // Today's day number sits on a red circle at the top right.
    SetToday(QDate(2024, 1, 30));
    EXPECT_EQ(PaintedCell(list, 0, 1).pixelColor(50, 1).name(), QStringLiteral("#ff0000"));
    SetToday(QDate(2024, 3, 6));
    EXPECT_NE(PaintedCell(list, 0, 1).pixelColor(50, 1).name(), QStringLiteral("#ff0000"));
}

TEST_F(WeekCalendarTest, TheExamLabelShowsWholeInANarrowCell)
{
    const QString label = QStringLiteral("Written");
    // Rooms from a wide window's cell down to one far too narrow for any font.
    for (const double room : {200.0, 45.0, 38.0, 33.0, 25.0, 12.0}) {
        const WholeLabelFit fit = FitWholeLabel(label, room);
        const double width = QFontMetricsF(fit.font).horizontalAdvance(label) * fit.squeeze;
        EXPECT_LE(width, room + 0.01) << room;
        EXPECT_TRUE(fit.font.bold()) << room;
        EXPECT_GE(fit.font.pixelSize(), 8) << room;
        EXPECT_LE(fit.font.pixelSize(), 10) << room;
        // Squeezed only once the smallest size is not enough.
        EXPECT_TRUE(fit.squeeze == 1.0 || fit.font.pixelSize() == 8) << room;
    }
    const WholeLabelFit wide = FitWholeLabel(label, 200);
    EXPECT_EQ(wide.font.pixelSize(), 10);
    EXPECT_EQ(wide.squeeze, 1.0);
}

TEST_F(WeekCalendarTest, TheFillStartsOnTheEarlierOfThisWeekAndThePlansWeek)
{
    CalendarContainerControl calendar;
    struct Case { const char* start; QDate firstMonday; };
    const Case cases[] = {
        {"", QDate(2024, 3, 4)},            // no plan: this week (today is Wednesday 6 March)
        {"2024-02-14", QDate(2024, 2, 12)}, // an earlier week
        {"2024-03-10", QDate(2024, 3, 4)},  // the Sunday of this week
        {"2024-05-01", QDate(2024, 3, 4)},  // later
        {"not a date", QDate(2024, 3, 4)},
    };
    for (const Case& c : cases) {
        Run(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanStartSQLDate = ?"), {QString::fromLatin1(c.start)});
        calendar.PopulateCalendar();
        ASSERT_EQ(calendar.CalendarListbox()->RowCount(), 156) << c.start;
        EXPECT_EQ(calendar.CalendarListbox()->Week(0).days[0].date, c.firstMonday) << c.start;
        EXPECT_EQ(calendar.CalendarListbox()->Week(155).days[6].date, c.firstMonday.addDays(1091)) << c.start;
    }
    // Near the end of the day table the last week is cut short.
    SetToday(QDate(2040, 12, 20));
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanStartSQLDate = ''"));
    calendar.PopulateCalendar();
    // Monday 17 to Monday 31 December 2040: two whole weeks and a Monday.
    ASSERT_EQ(calendar.CalendarListbox()->RowCount(), 3);
    EXPECT_EQ(calendar.CalendarListbox()->Week(2).days[0].date, QDate(2040, 12, 31));
    EXPECT_FALSE(calendar.CalendarListbox()->Week(2).days[6].date.isValid());
    EXPECT_EQ(calendar.MonthLabel()->text(), QStringLiteral("December"));
}

TEST_F(WeekCalendarTest, TopicsEventsAndTheExamDayFromTheStoredPlan)
{
    const qint64 monday = Key(2024, 3, 4);
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET StartDate_ID = ? + (Event1_ID - 1) * 3, Duration = 3"), {monday});
    // A topic of no days covers nothing; an undated one is nowhere.
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET Duration = 0 WHERE Event1_ID = 4"));
    Run(QStringLiteral("INSERT INTO ud.UserDataEvent2 VALUES (1, 4, ?, 'Course', 'E-1'), (2, 2, NULL, 'Undated', 'E-2')"), {monday + 7});
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET WrittenExamSQLDate = '2024-03-13'"));
    CalendarContainerControl calendar;
    calendar.PopulateCalendar();
    const WeekRowList& list = *calendar.CalendarListbox();
    const auto day = [&](int index) { return list.Week(index / 7).days[static_cast<size_t>(index % 7)]; };
    const char* const names[] = {"Cardiovascular", "Cardiovascular", "Cardiovascular", "Respiratory", "Respiratory",
                                 "Respiratory", "Opioids", "Opioids", "Opioids", ""};
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(day(index).topic, QLatin1String(names[index])) << index;
    EXPECT_EQ(day(2).topicRun, Last);
    EXPECT_EQ(day(3).topicRun, First);
    // The course runs Monday 11 to Thursday 14 March; the exam is on the Wednesday.
    EXPECT_EQ(day(7).event, QStringLiteral("Course"));
    EXPECT_EQ(day(7).eventRun, First);
    EXPECT_EQ(day(9).event, QStringLiteral("Written"));
    EXPECT_EQ(day(9).eventRun, Exam);
    EXPECT_EQ(day(10).eventRun, Last);
    EXPECT_TRUE(day(11).event.isEmpty());
    EXPECT_EQ(calendar.Event1Color(QStringLiteral("RESPIRATORY")), QColor(0xE6, 0x19, 0x4B));
    EXPECT_EQ(calendar.Event1Color(QStringLiteral("Nobody's topic")), QColor(0, 0, 0));
}

TEST_F(WeekCalendarTest, OverlapsNeverListADayTwice)
{
    const qint64 monday = Key(2024, 3, 4);
    // Cardiovascular covers 4-13 March and Respiratory, placed later in the plan, 6-8 March.
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET StartDate_ID = ?, Duration = 10 WHERE Event1_ID = 1"), {monday});
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET StartDate_ID = ?, Duration = 3 WHERE Event1_ID = 2"), {monday + 2});
    Run(QStringLiteral("INSERT INTO ud.UserDataEvent2 VALUES (1, 5, ?, 'First', 'E-1'), (2, 5, ?, 'Second', 'E-2')"),
        {monday, monday + 1});
    CalendarContainerControl calendar;
    calendar.PopulateCalendar();
    const WeekRowList& list = *calendar.CalendarListbox();
    ASSERT_EQ(list.RowCount(), 156);
    QDate expected = QDate(2024, 3, 4);
    for (int row = 0; row < list.RowCount(); ++row)
        for (const CalendarDay& day : list.Week(row).days) {
            ASSERT_EQ(day.date, expected);
            expected = expected.addDays(1);
        }
    EXPECT_EQ(list.Week(0).days[2].topic, QStringLiteral("Cardiovascular"));
    EXPECT_EQ(list.Week(0).days[1].event, QStringLiteral("First"));
}

// Seeded plans of overlapping, empty, backward and undated spans, with ties and missing places
// in the plan's order: every day shows what the plans' first matching span names, as SQLite
// finds it day by day.
TEST_F(WeekCalendarTest, EachDayShowsTheFirstSpanOfEachPlanThatHoldsIt)
{
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET WrittenExamSQLDate = ''"));
    const qint64 monday = Key(2024, 3, 4);
    std::mt19937 random(20261219);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // A day id, a length or an order place, now and then missing.
    const auto maybe = [&](qint64 value) { return draw(0, 9) == 0 ? QVariant() : QVariant(value); };
    for (int plan = 0; plan < 6; ++plan) {
        Run(QStringLiteral("DELETE FROM ud.UserDataEvent1"));
        Run(QStringLiteral("DELETE FROM ud.UserDataEvent2"));
        for (int id = 1; id <= 40; ++id) {
            const QVariant first = maybe(monday + draw(-30, 1100));
            Run(QStringLiteral("INSERT INTO ud.UserDataEvent1 (Event1_ID, StudyTopic, Duration, SortIndex, StartDate_ID, UUID) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {id, draw(0, 12) == 0 ? QVariant() : QVariant(QStringLiteral("Topic %1").arg(id)), maybe(draw(-2, 60)),
                 maybe(draw(0, 8)), first, QStringLiteral("T%1").arg(id)});
            Run(QStringLiteral("INSERT INTO ud.UserDataEvent2 VALUES (?, ?, ?, ?, ?)"),
                {id, maybe(draw(-1, 20)), maybe(monday + draw(-10, 1100)), QStringLiteral("Event %1").arg(id),
                 QStringLiteral("E%1").arg(id)});
        }
        CalendarContainerControl calendar;
        calendar.PopulateCalendar();
        const WeekRowList& list = *calendar.CalendarListbox();
        ASSERT_EQ(list.RowCount(), 156);
        const auto days = Bank().Select(QStringLiteral(
            "SELECT (SELECT StudyTopic FROM ud.UserDataEvent1 AS e1 "
            "WHERE Calendar.Date_ID BETWEEN e1.StartDate_ID AND e1.StartDate_ID + e1.Duration - 1 "
            "ORDER BY e1.SortIndex, e1.Event1_ID LIMIT 1), "
            "(SELECT Event2Name FROM ud.UserDataEvent2 AS e2 "
            "WHERE Calendar.Date_ID BETWEEN e2.StartDate_ID AND e2.StartDate_ID + e2.Duration - 1 "
            "ORDER BY e2.Event2_ID LIMIT 1) FROM Calendar WHERE Date_ID >= ? ORDER BY Date_ID LIMIT 1092"),
                                        {monday});
        int index = 0;
        for (const QVariantList& row : days->Rows()) {
            const CalendarDay& day = list.Week(index / 7).days[static_cast<size_t>(index % 7)];
            ASSERT_EQ(day.topic, row.at(0).toString()) << plan << " day " << index;
            ASSERT_EQ(day.event, row.at(1).toString()) << plan << " day " << index;
            ++index;
        }
        EXPECT_EQ(index, 1092);
    }
}

TEST_F(WeekCalendarTest, ColoursFollowTopicIdsAndAreReadOncePerFill)
{
    // Twelve topics: the eleventh by id shares the first one's colour.
    for (int id = 5; id <= 12; ++id)
        Run(QStringLiteral("INSERT INTO ud.UserDataEvent1 (Event1_ID, StudyTopic, SortIndex, UUID) VALUES (?, ?, ?, ?)"),
            {id, QStringLiteral("Topic %1").arg(id), 100 - id, QStringLiteral("U%1").arg(id)});
    CalendarContainerControl calendar;
    calendar.PopulateCalendar();
    EXPECT_EQ(calendar.Event1Color(QStringLiteral("Topic 11")), calendar.Event1Color(QStringLiteral("Cardiovascular")));
    EXPECT_EQ(calendar.Event1Color(QStringLiteral("topic 12")), calendar.Event1Color(QStringLiteral("Respiratory")));
    // The colours come from the fill, not from a query per painted cell.
    const QColor before = calendar.Event1Color(QStringLiteral("Opioids"));
    Run(QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE Event1_ID < 3"));
    EXPECT_EQ(calendar.Event1Color(QStringLiteral("Opioids")), before);
    calendar.PopulateCalendar();
    EXPECT_EQ(calendar.Event1Color(QStringLiteral("Opioids")), CalendarTopicColour(0));
}

TEST_F(WeekCalendarTest, ARefillKeepsTheTopRowAndTheTitlesFollowScrolling)
{
    CalendarContainerControl calendar;
    calendar.resize(365, 579);
    EXPECT_EQ(calendar.MonthLabel()->text(), QStringLiteral("Month"));
    calendar.PopulateCalendar();
    // The first week, 4-10 March 2024, is named by its Sunday.
    EXPECT_EQ(calendar.MonthLabel()->text(), QStringLiteral("March"));
    EXPECT_EQ(calendar.YearLabel()->text(), QStringLiteral("2024"));
    // Row 4 is the week of 1-7 April: a week that spans two months takes its Sunday's month.
    calendar.CalendarListbox()->SetScrollPosition(4);
    EXPECT_EQ(calendar.MonthLabel()->text(), QStringLiteral("April"));
    EXPECT_EQ(calendar.LastScrollPosition, 4);
    calendar.CalendarListbox()->SetScrollPosition(43);
    calendar.PopulateCalendar();
    EXPECT_EQ(calendar.CalendarListbox()->ScrollPosition(), 43);
    EXPECT_EQ(calendar.MonthLabel()->text(), QStringLiteral("January"));
    EXPECT_EQ(calendar.YearLabel()->text(), QStringLiteral("2025"));

    // A click selects nothing.
    calendar.show();
    QWidget* viewport = calendar.CalendarListbox()->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &click);
    }
    EXPECT_FALSE(calendar.CalendarListbox()->selectionModel()->hasSelection());
}

} // namespace
