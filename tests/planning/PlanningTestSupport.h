#pragma once
// The planning tests' fixture: an in-memory question bank holding the day table and a small
// study-plan template, an in-memory user data attached as "ud" with the template copied in
// (each topic with its UUID), the clock fixed on a known day, and helpers to read the plan.

#include "support/TarnwickTest.h"

#include "controls/EditableListBox.h"
#include "navigation/Module_Navigation.h"
#include "platform/Clock.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

namespace PlanningTest {

// The shipped bank's day table, 2010 to 2040, built as the bank builder builds it.
inline const char* const kCalendarTable = R"SQL(
CREATE TABLE Calendar (Date_ID INTEGER PRIMARY KEY, FirstDayOfWeek_ID INTEGER NOT NULL, SQLDate TEXT NOT NULL UNIQUE);
INSERT INTO Calendar (Date_ID, FirstDayOfWeek_ID, SQLDate)
WITH RECURSIVE Days(SQLDate) AS (
  SELECT '2010-01-01' UNION ALL SELECT date(SQLDate, '+1 day') FROM Days WHERE SQLDate < '2040-12-31'
), Keyed(SQLDate, Date_ID, Weekday) AS (
  SELECT SQLDate, CAST(julianday(SQLDate) - julianday('1904-01-01') AS INTEGER), CAST(strftime('%w', SQLDate) AS INTEGER) FROM Days
)
SELECT Date_ID, Date_ID - (Weekday + 6) % 7, SQLDate FROM Keyed;
)SQL";

// Four template topics: hours 40, 20, 20 and 0 (a revision block with no hours of its own).
inline const char* const kTemplate = R"SQL(
CREATE TABLE Event1 (Event1_ID INTEGER PRIMARY KEY, StudyTopic TEXT NOT NULL, Category INTEGER NOT NULL,
  Duration INTEGER NOT NULL, HoursRequired INTEGER NOT NULL, SortIndex INTEGER NOT NULL, Offset INTEGER NOT NULL DEFAULT 0,
  StartDate_ID INTEGER);
INSERT INTO Event1 VALUES (1, 'Cardiovascular', 1, 10, 40, 0, 0, NULL), (2, 'Respiratory', 1, 5, 20, 1, 0, NULL),
  (3, 'Opioids', 2, 5, 20, 2, 0, NULL), (4, 'Revision', 3, 7, 0, 3, 0, NULL);
)SQL";

inline const char* const kUserData = R"SQL(
CREATE TABLE ud.UserDataGlobal (WrittenExamSQLDate TEXT, StudyPlanStartSQLDate TEXT, StudyPlanTotalHours INTEGER,
  StudyPlanDaysOfStudy INTEGER, StudyPlanSet INTEGER);
INSERT INTO ud.UserDataGlobal VALUES ('', '', 0, 0, 0);
CREATE TABLE ud.UserDataEvent1 (Event1_ID INTEGER, StudyTopic TEXT, Category TEXT, Duration INTEGER, HoursRequired INTEGER,
  SortIndex INTEGER, Offset INTEGER, StartDate_ID INTEGER, UUID TEXT, PRIMARY KEY(Event1_ID));
INSERT INTO ud.UserDataEvent1 SELECT Event1_ID, StudyTopic, Category, Duration, HoursRequired, SortIndex, Offset, StartDate_ID,
  'UUID-' || Event1_ID FROM Event1;
CREATE TABLE ud.UserDataEvent2 (Event2_ID INTEGER, Duration INTEGER, StartDate_ID INTEGER, Event2Name TEXT, UUID TEXT,
  PRIMARY KEY(Event2_ID));
)SQL";

// Runs with the computer's zone set to `zone` (an Olson name), then puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : mOld(qgetenv("TZ")), mHadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (mHadOld)
            qputenv("TZ", mOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray mOld;
    bool mHadOld;
};

// A click of the left mouse button at a point of the widget.
inline void Click(QWidget* target, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
}

// Types into a list cell and presses Return, as the user finishes an edit.
inline void TypeIntoCell(EditableListBox& list, int row, int column, const QString& text)
{
    list.setCurrentCell(row, column);
    if (!list.CellEditor(row, column))
        list.editItem(list.item(row, column));
    QLineEdit* editor = list.CellEditor(row, column);
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    // The editor hands its text over in a queued call.
    QCoreApplication::processEvents();
}

class Fixture : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartThemedProgramState();
        auto bank = Sqlite::Connection::OpenMemory();
        bank->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
        bank->Execute(QString::fromUtf8(kCalendarTable));
        bank->Execute(QString::fromUtf8(kTemplate));
        bank->Execute(QString::fromUtf8(kUserData));
        Module_Database::MainDatabase = bank;
        SetToday(QDate(2024, 3, 6));
    }
    void TearDown() override
    {
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
        Module_Database::MainDatabase.reset();
        Clock::SetNow({});
        TarnwickTest::TearDown();
    }

    // The program's clock reads 10:00 local time on that day.
    static void SetToday(const QDate& day)
    {
        Clock::SetNow([day] { return QDateTime(day, QTime(10, 0)); });
    }
    static Sqlite::Connection& Bank() { return *Module_Database::MainDatabase; }
    static QVariant Value(const QString& sql, const QVariantList& values = {})
    {
        const auto rows = Bank().Select(sql, values);
        return rows->EndOfFile() ? QVariant() : rows->Field(0);
    }
    static QVariantList Column(const QString& sql, const QVariantList& values = {})
    {
        QVariantList column;
        const auto rows = Bank().Select(sql, values);
        for (const QVariantList& row : rows->Rows())
            column.append(row.at(0));
        return column;
    }
    static void Run(const QString& sql, const QVariantList& values = {}) { Bank().Execute(sql, values); }
    static qint64 Key(int year, int month, int day) { return QDate(1904, 1, 1).daysTo(QDate(year, month, day)); }
};

} // namespace PlanningTest
