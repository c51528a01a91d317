#pragma once
// What the dashboard's title logo says when clicked: a spoken study reminder made of the
// time of day, today's study topic and the days left to the written exam, or, while the
// exam is still four weeks or more away, one of a few diversions drawn at random.
// Every draw goes through the program's random source, so tests can fix it.

#include <QString>
#include <QStringList>
#include <optional>

namespace StudyReminders {

// While fewer days than this are left (the exam day and every day after it included), every
// click speaks a reminder.
inline constexpr qint64 ReminderOnlyDays = 28;

// The twelve eerie lines, in their fixed order.
const QStringList& EerieLines();

// The lines one reminder is picked from: three always, one by the hour (before 09:00), one
// naming today's topic (when there is one) and one about the days left (when an exam date
// is set).
QStringList ReminderLines(int hour, const QString& topic, std::optional<qint64> daysToExam);
// The ten fixed greetings followed by the one for the hour.
QStringList Greetings(int hour);
// The nickname followed by the three fixed names.
QStringList Names(const QString& nickname);

// One reminder drawn from those lines; about half of them open with a greeting and a name
// ("Hey Kiddo, ...").
QString ComposeStudyMessage(int hour, const QString& topic, std::optional<qint64> daysToExam, const QString& nickname);

// The name of a study topic of the plan that covers the day; empty when none does.
// A database error is thrown.
QString StudyTopicOn(qint64 dayKey);

enum class Diversion { Nothing, StudyMessage, WhipCrack, EerieLine, Animation };

// What a click does: nothing without an exam date, a reminder in the last four weeks,
// otherwise a draw from 1 to 30 (1 the animation page, 2-10 the whip crack, 11-17 an eerie
// line, 18-30 a reminder).
Diversion DrawDiversion(std::optional<qint64> daysToExam);

// One click on the dashboard's logo, with the exam date, the clock, the study plan and the
// nickname read afresh: speaks a reminder or an eerie line, or plays the whip crack, and
// answers what the draw gave. On Animation the caller switches to the animation page.
Diversion PlayRandomPhrase();
// Speaks one study reminder.
void StudyMessage();

} // namespace StudyReminders
