/*
 * Chooses and speaks the phrases that answer a click on the dashboard's logo. PlayRandomPhrase
 * works out the days to the written exam, lets DrawDiversion pick the kind of answer and carries
 * it out, except for the animation, which is left to the caller. A reminder goes through
 * StudyMessage, which gathers the clock, topic, exam date and nickname and hands them to
 * ComposeStudyMessage. That function and the list builders it uses depend only on their arguments
 * and the random source, so they need neither a database nor speech.
 */
#include "dashboard/StudyReminders.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "calendar/Module_Calendar.h"
#include "dashboard/Module_Dashboard.h"
#include "platform/Sound.h"
#include "platform/Speech.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

namespace StudyReminders {

namespace {

// The draw includes both ends, so a list of three asks for 0 to 2. The list must not be empty: the
// range would be 0 to -1, and at() needs a valid index.
QString Pick(const QStringList& lines)
{
    return lines.at(static_cast<int>(Clock::RandomBetween(0, lines.size() - 1)));
}

// A missing exam date stays apart from a number, because 0 and negative counts already stand for
// the exam day and the days after it.
std::optional<qint64> DaysToExam()
{
    const QDateTime exam = Module_Dashboard::WrittenExamDate();
    if (exam.isNull())
        return std::nullopt;
    return Module_Calendar::DaysFromToday(exam);
}

} // namespace

const QStringList& EerieLines()
{
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QStringList lines = {
        QStringLiteral("You smell different when you’re awake."),
        QStringLiteral("You have lovely skin."),
        QStringLiteral("Sometimes, the things you see in the shadows are more than just shadows."),
        QStringLiteral("Delicate things are not as easy to break as you may think."),
        QStringLiteral("I’m going to miss you when you’re gone."),
        QStringLiteral("This is almost as much fun as watching you sleep."),
        QStringLiteral("It doesn't taste like chicken, you know."),
        QStringLiteral("Can you help me? I'm trapped."),
        QStringLiteral("I, see, you."),
        QStringLiteral("Normal is an illusion. What is normal for the spider is chaos for the fly."),
        QStringLiteral("Will you commit to this program. Or are you too weak?"),
        QStringLiteral("Close your eyes and use your ooh-ja-yee breath. Breathe so deeply that you feel the whole body "
                       "fascia massaging you. Nama-stay."),
    };
    return lines;
}

QStringList ReminderLines(int hour, const QString& topic, std::optional<qint64> daysToExam)
{
    // These three apply at any hour, so Pick never meets an empty list. The conditions below add
    // at most one line each, which makes three to six.
    QStringList lines = {
        QStringLiteral("Is this the most efficient use of your time?"),
        QStringLiteral("Don't you have more important things that you should be doing?"),
        QStringLiteral("I don't think button pressing is part of the syllabus."),
    };
    if (hour >= 0 && hour < 5)
        lines << QStringLiteral("I see you are burning the midnight oil, but maybe it's time to hit the sack. "
                                "Don't worry, I'll watch over you.");
    else if (hour >= 5 && hour < 9)
        lines << QStringLiteral("It's good to see that you are up bright and early to study – so get back to it!");
    // A topic stored without a name would be spoken as a gap.
    if (!topic.trimmed().isEmpty())
        lines << QStringLiteral("You're supposed to be studying %1 today. Stop procrastinating and get back to work!")
                     .arg(topic);
    // The count is signed: 2 or more is spoken as a number, 1 and 0 have their own lines, and the
    // last branch takes the days after the exam. The "%1 days" text is thus never filled with 1.
    if (daysToExam) {
        const qint64 days = *daysToExam;
        if (days > 1)
            lines << QStringLiteral("There are only %1 days left before the written exam. "
                                    "Are you sure this is how you want to be using your time?")
                         .arg(days);
        else if (days == 1)
            lines << QStringLiteral("The exam is tomorrow. You should be mentally preparing yourself, not studying at this stage!");
        else if (days == 0)
            lines << QStringLiteral("Stop your last minute fussing and just go to the exam!");
        else
            lines << QStringLiteral("You're on the home stretch now. Just stay motivated for a little longer!");
    }
    return lines;
}

QStringList Greetings(int hour)
{
    QStringList greetings = {
        QStringLiteral("Hi"),        QStringLiteral("Hello"),          QStringLiteral("Hey"),
        QStringLiteral("Oi"),        QStringLiteral("Greetings"),      QStringLiteral("Salutations"),
        QStringLiteral("How's it going"), QStringLiteral("Aloha"),     QStringLiteral("Knee how ma"),
        QStringLiteral("Ola"),
    };
    // The tests run upward, so each needs only its upper bound: 4 is still late, 5 to 11 is
    // morning, 12 to 17 afternoon, and 18 onward evening.
    if (hour < 5)
        greetings << QStringLiteral("Wow, it's late");
    else if (hour < 12)
        greetings << QStringLiteral("Good morning");
    else if (hour < 18)
        greetings << QStringLiteral("Good afternoon");
    else
        greetings << QStringLiteral("Good evening");
    return greetings;
}

QStringList Names(const QString& nickname)
{
    return {nickname, QStringLiteral("Doctor"), QStringLiteral("Kiddo"), QStringLiteral("Candidate")};
}

QString ComposeStudyMessage(int hour, const QString& topic, std::optional<qint64> daysToExam, const QString& nickname)
{
    // The reminder is drawn first, then the coin, and the greeting and name only if the coin gives
    // 1. A call therefore uses two or four draws, and a test that fixes the random source depends
    // on this order.
    const QString line = Pick(ReminderLines(hour, topic, daysToExam));
    if (Clock::RandomBetween(0, 1) == 1)
        return line;
    const QString greeting = Pick(Greetings(hour));
    const QString name = Pick(Names(nickname));
    return greeting + QLatin1Char(' ') + name + QStringLiteral(", ") + line;
}

QString StudyTopicOn(qint64 dayKey)
{
    // A topic covers its start day and the Duration - 1 days after it: none for Duration 0,
    // and none before the plan has given it a start.
    auto& main = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    // Both placeholders take the same day key. A topic that starts on key 100 with Duration 3
    // matches 100, 101 and 102, since 100 + 3 - 1 = 102.
    auto records = main.Select(QStringLiteral("SELECT StudyTopic, StartDate_ID, Duration FROM ud.UserDataEvent1 "
                                              "WHERE StartDate_ID <= ? AND StartDate_ID + Duration - 1 >= ?"),
                               {dayKey, dayKey});
    if (!records || records->RecordCount() == 0)
        return {};
    // When topics overlap, the first row returned decides; the query sets no order among them.
    records->MoveFirst();
    return records->Text(QStringLiteral("StudyTopic"));
}

Diversion DrawDiversion(std::optional<qint64> daysToExam)
{
    if (!daysToExam)
        return Diversion::Nothing;
    // Returns before the draw, so the random source is left untouched here. 27 days, the exam day
    // and negative counts end here; 28 goes on to the draw.
    if (*daysToExam < ReminderOnlyDays)
        return Diversion::StudyMessage;
    const qint64 draw = Clock::RandomBetween(1, 30);
    Module_ErrorHandling::LogDebugError(QStringLiteral("cc_Dashboard.PlayRandomPhrase Random: ") + QString::number(draw));
    // Each limit covers what the tests before it left over: of the 30 numbers, 1 gives the
    // animation, 9 the whip crack, 7 an eerie line and the remaining 13 a reminder.
    if (draw == 1)
        return Diversion::Animation;
    if (draw <= 10)
        return Diversion::WhipCrack;
    if (draw <= 17)
        return Diversion::EerieLine;
    return Diversion::StudyMessage;
}

void StudyMessage()
{
    // One reading of the clock serves both the topic's day key and the hour, so the two agree even
    // around midnight. A database error from StudyTopicOn leaves the function before anything is
    // spoken.
    const QDateTime now = Clock::Now();
    const QString topic = StudyTopicOn(Module_Calendar::DateID(now));
    const QString nickname =
        RequireObject(Module_Preferences::Preferences.get(), "Module_Preferences.Preferences")->Text(QStringLiteral("UserNickname"));
    Platform::TheSpeech().Speak(ComposeStudyMessage(now.time().hour(), topic, DaysToExam(), nickname));
    Module_ErrorHandling::LogDebugError(QStringLiteral("cc_Dashboard.StudyMessage"));
}

Diversion PlayRandomPhrase()
{
    const Diversion diversion = DrawDiversion(DaysToExam());
    switch (diversion) {
    case Diversion::StudyMessage:
        StudyMessage();
        break;
    case Diversion::WhipCrack:
        // When there is no sound to play, the click stays silent, but the log and the returned
        // value still say WhipCrack.
        if (const auto sound = WhipCrack())
            sound->Play();
        Module_ErrorHandling::LogDebugError(QStringLiteral("cc_Dashboard.PlayRandomPhrase WhipCrack"));
        break;
    case Diversion::EerieLine:
        // Eerie lines come without a greeting.
        Platform::TheSpeech().Speak(Pick(EerieLines()));
        Module_ErrorHandling::LogDebugError(QStringLiteral("cc_Dashboard.PlayRandomPhrase Creepy Message"));
        break;
    case Diversion::Nothing:
    case Diversion::Animation:
        break;
    }
    return diversion;
}

} // namespace StudyReminders
