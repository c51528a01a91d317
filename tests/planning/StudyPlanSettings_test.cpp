// The study plan's stored settings and what they derive: reading and writing each setting
// (also a value set to what it holds), the days shared out over the topics, the start
// days laid out from the start date, and the texts of hours and lengths.

#include "PlanningTestSupport.h"

#include "calendar/Module_Calendar.h"
#include "studyplan/Module_StudyPlan.h"

namespace {

using namespace Module_StudyPlan;

class StudyPlanSettingsTest : public PlanningTest::Fixture {
protected:
    void SetUp() override
    {
        PlanningTest::Fixture::SetUp();
        // Every write of the settings row or of a topic is counted.
        Run(QStringLiteral("CREATE TEMP TABLE Writes (What TEXT)"));
        Run(QStringLiteral("CREATE TEMP TRIGGER CountSettings AFTER UPDATE ON ud.UserDataGlobal "
                           "BEGIN INSERT INTO Writes VALUES ('settings'); END"));
        Run(QStringLiteral("CREATE TEMP TRIGGER CountTopics AFTER UPDATE ON ud.UserDataEvent1 "
                           "BEGIN INSERT INTO Writes VALUES (NEW.StudyTopic); END"));
    }
    static qint64 Writes() { return Value(QStringLiteral("SELECT COUNT(*) FROM Writes")).toLongLong(); }
    static QVariantList Durations() { return Column(QStringLiteral("SELECT Duration FROM ud.UserDataEvent1 ORDER BY Event1_ID")); }
    static QVariantList StartKeys() { return Column(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent1 ORDER BY SortIndex")); }
};

TEST_F(StudyPlanSettingsTest, SettingsAreStoredAndReadBack)
{
    EXPECT_FALSE(StudyPlanStartDate().isValid());
    SetStudyPlanStartDate(QDateTime(QDate(2024, 3, 4), QTime(17, 30)));
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyPlanStartSQLDate FROM ud.UserDataGlobal")), QStringLiteral("2024-03-04"));
    EXPECT_EQ(StudyPlanStartDate(), QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    SetStudyPlanStartDate(QDateTime());
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyPlanStartSQLDate FROM ud.UserDataGlobal")), QString());

    SetStudyPlanTotalHours(588);
    EXPECT_EQ(StudyPlanTotalHours(), 588);
    SetStudyPlanSet(true);
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyPlanSet FROM ud.UserDataGlobal")).toInt(), 1);
    EXPECT_TRUE(StudyPlanSet());
    // Only exactly 1 means set; no value reads as nothing.
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanSet = 2, StudyPlanTotalHours = NULL, StudyPlanStartSQLDate = NULL"));
    EXPECT_FALSE(StudyPlanSet());
    EXPECT_EQ(StudyPlanTotalHours(), 0);
    EXPECT_FALSE(StudyPlanStartDate().isValid());
    // A text that is not a date reads as no date.
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanStartSQLDate = '4/3/2024'"));
    EXPECT_FALSE(StudyPlanStartDate().isValid());
}

// The user chose the value now: it is written, and so recorded, again, so that a change made
// before on the other computer does not win over it.
TEST_F(StudyPlanSettingsTest, AValueSetToWhatIsStoredIsWrittenAgain)
{
    SetStudyPlanTotalHours(588);
    SetStudyPlanSet(true);
    SetStudyPlanStartDate(Module_Calendar::LocalMidnight(QDate(2024, 3, 4)));
    const qint64 writes = Writes();
    EXPECT_EQ(writes, 3);
    SetStudyPlanTotalHours(588);
    SetStudyPlanSet(true);
    SetStudyPlanStartDate(QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
    SetStudyPlanDaysOfStudy(0);
    EXPECT_EQ(Writes(), writes + 4);
}

TEST_F(StudyPlanSettingsTest, TheDaysAreSharedOutByHoursWhileThePlanIsNotSet)
{
    // Hours 40, 20, 20 and 0: remainders are dropped, a topic without hours gets no days.
    SetStudyPlanDaysOfStudy(294);
    EXPECT_EQ(Durations(), (QVariantList{147, 73, 73, 0}));
    EXPECT_EQ(StudyPlanDaysOfStudy(), 294);
    SetStudyPlanDaysOfStudy(10);
    EXPECT_EQ(Durations(), (QVariantList{5, 2, 2, 0}));

    // A set plan keeps its durations.
    SetStudyPlanSet(true);
    SetStudyPlanDaysOfStudy(350);
    EXPECT_EQ(StudyPlanDaysOfStudy(), 350);
    EXPECT_EQ(Durations(), (QVariantList{5, 2, 2, 0}));

    // No topic with hours: every duration 0, not a division by zero.
    SetStudyPlanSet(false);
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET HoursRequired = NULL"));
    SetStudyPlanDaysOfStudy(100);
    EXPECT_EQ(Durations(), (QVariantList{0, 0, 0, 0}));

    // An empty plan is no error.
    Run(QStringLiteral("DELETE FROM ud.UserDataEvent1"));
    SetStudyPlanDaysOfStudy(120);
    EXPECT_EQ(StudyPlanDaysOfStudy(), 120);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

TEST_F(StudyPlanSettingsTest, DaysTheUserSetsWriteEveryShareAndTheFillOnlyThoseThatChange)
{
    SetStudyPlanDaysOfStudy(294);
    Run(QStringLiteral("DELETE FROM Writes"));
    // 296 days: every share is written with them, the topic without hours and its 0 too.
    SetStudyPlanDaysOfStudy(296);
    EXPECT_EQ(Durations(), (QVariantList{148, 74, 74, 0}));
    const QVariantList every = Column(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 ORDER BY Event1_ID"));
    EXPECT_EQ(Column(QStringLiteral("SELECT What FROM Writes")), QVariantList{QStringLiteral("settings")} + every);
    // Shared out again as the page's fill does: only the shares that move are written.
    Run(QStringLiteral("DELETE FROM Writes"));
    ShareOutStudyPlanDays();
    EXPECT_EQ(Writes(), 0);
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanDaysOfStudy = 294"));
    Run(QStringLiteral("DELETE FROM Writes"));
    ShareOutStudyPlanDays();
    EXPECT_EQ(Durations(), (QVariantList{147, 73, 73, 0}));
    EXPECT_EQ(Column(QStringLiteral("SELECT What FROM Writes")), every.mid(0, 3));
}

TEST_F(StudyPlanSettingsTest, StartDaysAreLaidOutFromTheStartDate)
{
    // The worked example: A (10 days), B (5 days after 2 free days), C (7 days).
    Run(QStringLiteral("DELETE FROM ud.UserDataEvent1"));
    Run(QStringLiteral("INSERT INTO ud.UserDataEvent1 (Event1_ID, StudyTopic, Duration, SortIndex, Offset, UUID) VALUES "
                       "(1, 'C', 7, 2, NULL, 'U-C'), (2, 'A', 10, 0, 0, 'U-A'), (3, 'B', 5, 1, 2, 'U-B')"));
    SetEvent1StartDates();
    EXPECT_EQ(StartKeys(), (QVariantList{QVariant(), QVariant(), QVariant()}));   // no start date: nothing to count from
    SetStudyPlanStartDate(Module_Calendar::LocalMidnight(QDate(2024, 3, 4)));
    SetEvent1StartDates();
    EXPECT_EQ(StartKeys(), (QVariantList{43893, 43905, 43910}));
    // A first topic with free days starts that many days after the plan.
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET Offset = 3 WHERE UUID = 'U-A'"));
    SetEvent1StartDates();
    EXPECT_EQ(StartKeys(), (QVariantList{43896, 43908, 43913}));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());

    // A failed write is rolled back and said.
    Run(QStringLiteral("CREATE TEMP TRIGGER Refuse BEFORE UPDATE OF StartDate_ID ON ud.UserDataEvent1 BEGIN SELECT RAISE(ABORT, 'full'); END"));
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET Offset = 0 WHERE UUID = 'U-A'"));
    SetEvent1StartDates();
    EXPECT_EQ(StartKeys(), (QVariantList{43896, 43908, 43913}));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("An error occurred. Module_StudyPlan.SetEvent1StartDates")});

    // An empty plan is no error.
    Run(QStringLiteral("DROP TRIGGER Refuse"));
    Run(QStringLiteral("DELETE FROM ud.UserDataEvent1"));
    SetEvent1StartDates();
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);
}

TEST(StudyPlanTextsTest, HoursAndLengths)
{
    struct Hours { double value; const char* text; };
    const Hours hours[] = {{2, "2.0"},   {1000.0 / 350, "2.9"}, {0.5, ".5"},  {1000.0 / 450, "2.2"},
                           {15.5555, "15.6"}, {4, "4.0"},        {0, ".0"},   {std::nan(""), ".0"}};
    for (const Hours& h : hours)
        EXPECT_EQ(HoursText(h.value), QLatin1String(h.text)) << h.value;
    EXPECT_EQ(HoursPerDay(588, 294), 2.0);
    EXPECT_EQ(HoursPerDay(1000, 0), 0.0);

    struct Length { qint64 days; const char* text; };
    const Length lengths[] = {{294, "9 months, 24 days"}, {350, "11 months, 20 days"}, {450, "15 months"}, {30, "1 month"},
                              {31, "1 month, 1 day"},     {29, "29 days"},            {1, "1 day"},      {0, ""},
                              {250, "8 months, 10 days"}};
    for (const Length& l : lengths)
        EXPECT_EQ(LengthOfStudyText(l.days), QLatin1String(l.text)) << l.days;
}

} // namespace
