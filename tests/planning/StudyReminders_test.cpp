// The title logo's spoken reminders: which lines are on offer for an hour, a topic and the
// days left, how a reminder is put together, today's topic from the plan, and how a click's
// draw is shared out.

#include "PlanningTestSupport.h"

#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "calendar/Module_Calendar.h"
#include "dashboard/Module_Dashboard.h"

#include "dashboard/StudyReminders.h"
#include "platform/Clock.h"

#include <map>
#include <optional>
#include <set>

namespace {

using StudyReminders::Diversion;

// The other lists in these tests are built on top of this one, and the comparison is of whole
// lists, so the order of the three counts as much as their wording.
const QStringList AlwaysOnOffer = {
    QStringLiteral("Is this the most efficient use of your time?"),
    QStringLiteral("Don't you have more important things that you should be doing?"),
    QStringLiteral("I don't think button pressing is part of the syllabus."),
};
const QString MidnightOil = QStringLiteral(
    "I see you are burning the midnight oil, but maybe it's time to hit the sack. Don't worry, I'll watch over you.");
const QString EarlyBird = QStringLiteral("It's good to see that you are up bright and early to study \u2013 so get back to it!");

// One call of ReminderLines and what it should add. An empty topic stands for a day without one,
// and days without a value for an exam date that is not set, which differs from 0, the day of the
// exam itself.
struct LinesCase {
    int hour;
    QString topic;
    std::optional<qint64> days;
    QStringList added;   // after the three lines always on offer
};

// The hours sit on both sides of each limit: 4 is still midnight oil, 5 to 8 is early, and 9 and
// 23 add nothing. The days do the same: 2 and more are counted out, 1 is tomorrow, 0 is the exam
// day, and below 0 one line serves for -1 and -300 alike.
TEST(StudyRemindersTest, TheLinesOnOfferFollowTheHourTheTopicAndTheDaysLeft)
{
    const std::vector<LinesCase> cases = {
        {0, {}, std::nullopt, {MidnightOil}},
        {4, {}, std::nullopt, {MidnightOil}},
        {5, {}, std::nullopt, {EarlyBird}},
        {8, {}, std::nullopt, {EarlyBird}},
        {9, {}, std::nullopt, {}},
        {23, {}, std::nullopt, {}},
        {14, QStringLiteral("Renal physiology"), std::nullopt,
         {QStringLiteral("You're supposed to be studying Renal physiology today. Stop procrastinating and get back to work!")}},
        // A topic stored without a name is not offered.
        {14, QStringLiteral("  "), std::nullopt, {}},
        {14, {}, 27,
         {QStringLiteral("There are only 27 days left before the written exam. Are you sure this is how you want to be using your time?")}},
        {14, {}, 400,
         {QStringLiteral("There are only 400 days left before the written exam. Are you sure this is how you want to be using your time?")}},
        {14, {}, 2,
         {QStringLiteral("There are only 2 days left before the written exam. Are you sure this is how you want to be using your time?")}},
        {14, {}, 1, {QStringLiteral("The exam is tomorrow. You should be mentally preparing yourself, not studying at this stage!")}},
        {14, {}, 0, {QStringLiteral("Stop your last minute fussing and just go to the exam!")}},
        {14, {}, -1, {QStringLiteral("You're on the home stretch now. Just stay motivated for a little longer!")}},
        {14, {}, -300, {QStringLiteral("You're on the home stretch now. Just stay motivated for a little longer!")}},
        // All three at once: six lines, in this order.
        {3, QStringLiteral("Pharmacokinetics"), 0,
         {MidnightOil,
          QStringLiteral("You're supposed to be studying Pharmacokinetics today. Stop procrastinating and get back to work!"),
          QStringLiteral("Stop your last minute fussing and just go to the exam!")}},
    };
    for (const LinesCase& c : cases) {
        // Names the failing row of the table. The days are optional, so they are read only when
        // there is a value.
        SCOPED_TRACE(testing::Message() << "hour " << c.hour << ", topic '" << c.topic.toStdString() << "', days "
                                        << (c.days ? std::to_string(*c.days) : std::string("none")));
        // Whole lists are compared, so a line too many, a missing one or a changed order fails as
        // well as a wrong text.
        EXPECT_EQ(StudyReminders::ReminderLines(c.hour, c.topic, c.days), AlwaysOnOffer + c.added);
    }
}

// The limits are tested from both sides: 4 and 5, 11 and 12, 17 and 18. Unlike the reminder lines,
// the greeting has no gap: hour 23 still gives an evening greeting.
TEST(StudyRemindersTest, TheLastGreetingIsTheOneForTheHour)
{
    const std::vector<std::pair<int, QString>> cases = {
        {0, QStringLiteral("Wow, it's late")},  {4, QStringLiteral("Wow, it's late")},
        {5, QStringLiteral("Good morning")},    {11, QStringLiteral("Good morning")},
        {12, QStringLiteral("Good afternoon")}, {17, QStringLiteral("Good afternoon")},
        {18, QStringLiteral("Good evening")},   {23, QStringLiteral("Good evening")},
    };
    // These ten are offered whatever the hour. With the one for the hour there are eleven, the
    // number the draw test below expects to meet.
    const QStringList fixed = {QStringLiteral("Hi"),        QStringLiteral("Hello"),          QStringLiteral("Hey"),
                               QStringLiteral("Oi"),        QStringLiteral("Greetings"),      QStringLiteral("Salutations"),
                               QStringLiteral("How's it going"), QStringLiteral("Aloha"),     QStringLiteral("Knee how ma"),
                               QStringLiteral("Ola")};
    for (const auto& [hour, greeting] : cases)
        EXPECT_EQ(StudyReminders::Greetings(hour), fixed + QStringList{greeting}) << "hour " << hour;
}

TEST(StudyRemindersTest, TheEerieLinesKeepTheirTypographicApostrophes)
{
    const QStringList& lines = StudyReminders::EerieLines();
    // Stops here on a wrong count, because the at() calls below need indexes 0, 4 and 7 to exist.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.at(0), QStringLiteral("You smell different when you\u2019re awake."));
    EXPECT_EQ(lines.at(4), QStringLiteral("I\u2019m going to miss you when you\u2019re gone."));
    // Only those two lines use the typographic form.
    EXPECT_EQ(lines.at(7), QStringLiteral("Can you help me? I'm trapped."));
    EXPECT_EQ(lines.filter(QChar(0x2019)).size(), 2);
}

// Each text is taken apart again and matched against the lists it was put together from, so both
// its form and the spread of the draws are checked.
TEST(StudyRemindersTest, AboutHalfOfTheRemindersOpenWithAGreetingAndAName)
{
    // A fixed seed makes the draws repeat from run to run, so the limits on the shares below
    // cannot fail by chance on one run and pass on the next.
    Clock::SetRandomSeed(17);
    const int hour = 6;
    const QString topic = QStringLiteral("Cardiac output");
    // Hour 6, a topic and 30 days each add one line to the three on offer at any hour, which makes
    // the six asserted below.
    const QStringList lines = StudyReminders::ReminderLines(hour, topic, 30);
    const QStringList greetings = StudyReminders::Greetings(hour);
    const QStringList names = StudyReminders::Names(QStringLiteral("anonymous"));
    ASSERT_EQ(lines.size(), 6);

    std::map<QString, int> linesSeen, greetingsSeen, namesSeen;
    int greeted = 0;
    const int draws = 3000;
    for (int draw = 0; draw < draws; ++draw) {
        const QString text = StudyReminders::ComposeStudyMessage(hour, topic, 30, QStringLiteral("anonymous"));
        // A text that is exactly one of the lines was spoken without a greeting. It counts towards
        // the lines heard but not towards the greeted share.
        if (lines.contains(text)) {
            ++linesSeen[text];
            continue;
        }
        // Otherwise: a greeting, one blank, a name, a comma and a blank, then the line.
        bool matched = false;
        // Tries each pair of greeting and name, since the text does not tell which were drawn.
        // What follows the prefix must be a whole line, so a missing comma or a doubled blank
        // leaves the text unmatched.
        for (const QString& greeting : greetings) {
            for (const QString& name : names) {
                const QString prefix = greeting + QLatin1Char(' ') + name + QStringLiteral(", ");
                if (text.startsWith(prefix) && lines.contains(text.mid(prefix.size()))) {
                    matched = true;
                    ++greetingsSeen[greeting];
                    ++namesSeen[name];
                    ++linesSeen[text.mid(prefix.size())];
                }
            }
        }
        ASSERT_TRUE(matched) << text.toStdString();
        ++greeted;
    }
    // With 3000 draws the greeted ones must lie strictly between 1350 and 1650. An even chance
    // gives about 1500 with a usual spread of some 27, so the limits leave ample room.
    EXPECT_GT(greeted, draws * 45 / 100);
    EXPECT_LT(greeted, draws * 55 / 100);
    // Every line, greeting and name gets its turn.
    EXPECT_EQ(linesSeen.size(), 6u);
    // The ten fixed greetings and the one for hour 6, "Good morning".
    EXPECT_EQ(greetingsSeen.size(), 11u);
    EXPECT_EQ(namesSeen.size(), 4u);
    // The size is checked before this, because looking a name up with [] would add it with a count
    // of 0 and raise the size.
    EXPECT_GT(namesSeen[QStringLiteral("anonymous")], 0);
}

// The shares 1, 9, 7 and 13 add up to the 30 numbers of the draw. The test checks which number
// leads to which outcome rather than counting outcomes, so a limit that is off by one shows at
// once.
TEST(StudyRemindersTest, AClickIsSharedOutOneAnimationNineWhipsSevenEerieLinesThirteenReminders)
{
    // Nothing without an exam date; a reminder always while fewer than 28 days are left.
    for (int draw = 0; draw < 50; ++draw) {
        EXPECT_EQ(StudyReminders::DrawDiversion(std::nullopt), Diversion::Nothing);
        // 27 is the largest number of days that skips the draw. The negative values show that an
        // exam already past still gives reminders.
        for (qint64 days : {27, 1, 0, -1, -400})
            EXPECT_EQ(StudyReminders::DrawDiversion(days), Diversion::StudyMessage) << days;
    }

    // From 28 days the draw of 1 to 30 decides. The same seed gives the same numbers, so each
    // outcome is checked against the number behind it.
    const int draws = 3000;
    // The numbers are first drawn directly and kept. Seeding again with the same value then starts
    // the sequence over, so number i is the one behind outcome i. This holds only while
    // DrawDiversion takes exactly one number from 1 to 30 per call: a second draw would shift the
    // pairs.
    Clock::SetRandomSeed(5);
    std::vector<qint64> numbers;
    for (int draw = 0; draw < draws; ++draw)
        numbers.push_back(Clock::RandomBetween(1, 30));
    Clock::SetRandomSeed(5);
    std::map<Diversion, std::set<qint64>> numbersOf;
    // Odd draws use 28 days and even ones 900, so the nearest day that draws and a far one must
    // share the same limits.
    for (int draw = 0; draw < draws; ++draw)
        numbersOf[StudyReminders::DrawDiversion(draw % 2 ? 28 : 900)].insert(numbers[draw]);
    // Builds the set of whole numbers from first to last, both included, to compare with the
    // numbers collected for an outcome.
    auto range = [](qint64 first, qint64 last) {
        std::set<qint64> numbers;
        for (qint64 number = first; number <= last; ++number)
            numbers.insert(number);
        return numbers;
    };
    // Equal sets prove two things: no number outside the range led to this outcome, and each
    // number inside it came up and did.
    EXPECT_EQ(numbersOf[Diversion::Animation], range(1, 1));
    EXPECT_EQ(numbersOf[Diversion::WhipCrack], range(2, 10));
    EXPECT_EQ(numbersOf[Diversion::EerieLine], range(11, 17));
    EXPECT_EQ(numbersOf[Diversion::StudyMessage], range(18, 30));
    EXPECT_EQ(numbersOf.count(Diversion::Nothing), 0u);
}

// Starts without topics, so the topic of a day depends only on the rows a test adds. The base
// SetUp runs first because the delete needs its database.
class StudyTopicTest : public PlanningTest::Fixture {
protected:
    void SetUp() override
    {
        PlanningTest::Fixture::SetUp();
        Run(QStringLiteral("DELETE FROM ud.UserDataEvent1"));
    }
    // The start is a QVariant so that a topic without a start day can be stored as NULL.
    static void AddTopic(qint64 id, const QString& name, const QVariant& start, qint64 duration)
    {
        Run(QStringLiteral("INSERT INTO ud.UserDataEvent1 (Event1_ID, StudyTopic, StartDate_ID, Duration) VALUES (?, ?, ?, ?)"),
            {id, name, start, duration});
    }
    // The exam that many days after the fixture's today (6 March 2024).
    static void SetExamIn(qint64 days)
    {
        Module_Dashboard::SetWrittenExamDate(Module_Calendar::LocalMidnight(QDate(2024, 3, 6).addDays(days)));
    }
    // Gives -1 when the whip's sound is not a FakeSound, which keeps that case apart from a fake
    // that has not been played yet.
    int WhipCracks()
    {
        const auto whip = std::dynamic_pointer_cast<FakeSound>(WhipCrack());
        return whip ? whip->plays : -1;
    }
};

// The last day is start plus duration minus 1: 1000 with 3 days ends on 1002, so a topic starting
// on 1003 follows without a gap or an overlap. By the same sum a duration of 0 covers not even its
// own start day.
TEST_F(StudyTopicTest, ATopicCoversItsStartDayAndTheDaysOfItsDurationAfterIt)
{
    AddTopic(1, QStringLiteral("Cell physiology"), 1000, 3);   // 1000 to 1002
    AddTopic(2, QStringLiteral("Haemostasis"), 1003, 1);        // 1003 only
    AddTopic(3, QStringLiteral("Unplanned"), QVariant(), 5);    // no start yet
    AddTopic(4, QStringLiteral("Skipped"), 1004, 0);            // no day at all
    const std::vector<std::pair<qint64, QString>> cases = {
        {999, {}},
        {1000, QStringLiteral("Cell physiology")},
        {1002, QStringLiteral("Cell physiology")},
        {1003, QStringLiteral("Haemostasis")},
        {1004, {}},
        {1005, {}},
    };
    for (const auto& [day, topic] : cases)
        EXPECT_EQ(StudyReminders::StudyTopicOn(day), topic) << day;

    // Two topics over one day: one of them is named.
    AddTopic(5, QStringLiteral("Overlap"), 1001, 2);
    // Which of the two is named is left open, so a change in the order of the rows does not break
    // the test.
    EXPECT_TRUE(QStringList({QStringLiteral("Cell physiology"), QStringLiteral("Overlap")}).contains(StudyReminders::StudyTopicOn(1001)));
}

// Without the table the query itself fails. An empty name in its place would look the same as a
// day without a topic and hide the error.
TEST_F(StudyTopicTest, AFailingTopicQueryIsThrownNotSpokenAbout)
{
    Run(QStringLiteral("DROP TABLE ud.UserDataEvent1"));
    EXPECT_THROW(StudyReminders::StudyTopicOn(1000), DatabaseError);
}

TEST_F(StudyTopicTest, WithoutAnExamDateAClickDoesNothingAtAll)
{
    // A topic covers today, so the silence below comes from the missing exam date and not from a
    // lack of things to say.
    AddTopic(1, QStringLiteral("Cell physiology"), Key(2024, 3, 6), 3);
    for (int click = 0; click < 40; ++click)
        EXPECT_EQ(StudyReminders::PlayRandomPhrase(), Diversion::Nothing);
    EXPECT_TRUE(speech->spoken.isEmpty());
    EXPECT_TRUE(sounds->opened.isEmpty());
}

TEST_F(StudyTopicTest, InTheLastFourWeeksEveryClickSpeaksAReminderFromTodaysLines)
{
    // Starts the day before the fixture's today and lasts 3 days, 5 to 7 March, so today is its
    // middle day.
    AddTopic(1, QStringLiteral("Cell physiology"), Key(2024, 3, 5), 3);
    Module_Preferences::Preferences->Set(QStringLiteral("UserNickname"), QStringLiteral("Sam"));
    struct Case {
        qint64 days;
        QString daysLine;
    };
    const std::vector<Case> cases = {
        {27, QStringLiteral("There are only 27 days left before the written exam. Are you sure this is how you want to be using your time?")},
        {1, QStringLiteral("The exam is tomorrow. You should be mentally preparing yourself, not studying at this stage!")},
        {0, QStringLiteral("Stop your last minute fussing and just go to the exam!")},
        {-2, QStringLiteral("You're on the home stretch now. Just stay motivated for a little longer!")},
    };
    Clock::SetRandomSeed(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        SetExamIn(c.days);
        // 10:00 on the fixture's day: no line for the hour.
        const QStringList lines = AlwaysOnOffer + QStringList{
            QStringLiteral("You're supposed to be studying Cell physiology today. Stop procrastinating and get back to work!"), c.daysLine};
        // Emptied for each case, so the 200 texts checked below belong to this exam date alone.
        speech->spoken.clear();
        for (int click = 0; click < 200; ++click)
            EXPECT_EQ(StudyReminders::PlayRandomPhrase(), Diversion::StudyMessage);
        ASSERT_EQ(speech->spoken.size(), 200);
        std::set<QString> heard;
        for (const QString& text : speech->spoken) {
            QString said;
            // A text is either the bare line or ends in the line after a comma and a blank, which
            // is how a greeting and a name come before it.
            for (const QString& line : lines)
                if (text == line || text.endsWith(QStringLiteral(", ") + line))
                    said = line;
            ASSERT_FALSE(said.isEmpty()) << text.toStdString();
            heard.insert(said);
        }
        // Three lines for any hour, the topic's and the one for the days left. With 200 clicks a
        // line that is on offer is practically certain to be heard.
        EXPECT_EQ(heard.size(), 5u);
    }
    // The list now holds the texts of the last case only. The blank before the nickname and the
    // comma after it show that it was used as the name after a greeting.
    EXPECT_FALSE(speech->spoken.filter(QStringLiteral(" Sam, ")).isEmpty());
    EXPECT_TRUE(sounds->opened.isEmpty());
}

TEST_F(StudyTopicTest, FromFourWeeksOnAClickSpeaksCracksTheWhipOrAsksForTheAnimation)
{
    SetExamIn(28);
    Clock::SetRandomSeed(9);
    std::map<Diversion, int> outcomes;
    int spokenBefore = 0;
    for (int click = 0; click < 600; ++click) {
        // The -1 of WhipCracks counts as 0 here, so a first crack is seen as a step from 0 to 1
        // and not from -1.
        const int cracksBefore = std::max(WhipCracks(), 0);
        const Diversion diversion = StudyReminders::PlayRandomPhrase();
        ++outcomes[diversion];
        // The spoken list grows through the whole test, so the part added by this click is the
        // difference from the size before it.
        const int spoken = speech->spoken.size() - spokenBefore;
        spokenBefore = speech->spoken.size();
        EXPECT_EQ(spoken, diversion == Diversion::StudyMessage || diversion == Diversion::EerieLine ? 1 : 0);
        // An animation shows up in neither count: the click only returns it, and the test sees no
        // speech and no crack.
        EXPECT_EQ(std::max(WhipCracks(), 0) - cracksBefore, diversion == Diversion::WhipCrack ? 1 : 0);
        // Eerie lines are spoken as they stand, without a greeting.
        if (diversion == Diversion::EerieLine) {
            EXPECT_TRUE(StudyReminders::EerieLines().contains(speech->spoken.last())) << speech->spoken.last().toStdString();
        }
    }
    EXPECT_EQ(outcomes.count(Diversion::Nothing), 0u);
    for (Diversion diversion : {Diversion::Animation, Diversion::WhipCrack, Diversion::EerieLine, Diversion::StudyMessage})
        EXPECT_GT(outcomes[diversion], 0);
    // 9, 7 and 13 in 30.
    EXPECT_NEAR(outcomes[Diversion::WhipCrack], 180, 45);
    // In 600 clicks 7 of 30 gives 140, as 9 of 30 gives 180 and 13 of 30 gives 260. The margins
    // are about four times the usual spread. The animation would come only about 20 times, so it
    // is merely required to occur.
    EXPECT_NEAR(outcomes[Diversion::EerieLine], 140, 40);
    EXPECT_NEAR(outcomes[Diversion::StudyMessage], 260, 50);
}

} // namespace
