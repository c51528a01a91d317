// The tasks window: every task in the order it was made, ticks, names and due dates stored
// as they are changed, a new task due in a week, the trash button, the two clears (the
// first asking), each stored change recorded for the other computer under the task's UUID
// and no record for a write the store refused.

#include "PlanningTestSupport.h"

#include "calendar/Module_Calendar.h"
#include "dashboard/ui/TasksWindow.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

using Form = Module_Synchronisation::SyncChange::Form;

// Tests drive the real window and then compare three views of the same tasks as plain text: the
// rows on screen, the rows in the database and the changes recorded for the other computer.
class TasksWindowTest : public PlanningTest::Fixture {
protected:
    void SetUp() override
    {
        PlanningTest::Fixture::SetUp();
        // Task_ID is an INTEGER primary key, so SQLite numbers a row inserted without one,
        // normally one above the highest. The column order matters too: AddTask gives its values
        // and Stored reads its cells in that order.
        Run(QStringLiteral("CREATE TABLE ud.UserDataTasks (Task_ID INTEGER, TaskName TEXT, DueDate_ID INTEGER, Completed INTEGER, "
                           "UUID TEXT, PRIMARY KEY(Task_ID))"));
        // Has to be the same day as the fixture's clock, because the window works out a new task's
        // due date for itself and the tests compare it with this key.
        today = Key(2024, 3, 6);
    }

    // The name and the tick are QVariants so that a test can store NULL in them.
    static void AddTask(qint64 id, const QVariant& name, qint64 due, const QVariant& completed, const QString& uuid)
    {
        Run(QStringLiteral("INSERT INTO ud.UserDataTasks VALUES (?, ?, ?, ?, ?)"), {id, name, due, completed, uuid});
    }
    // Each row as "tick|name|due date".
    static QStringList Shown(const TasksWindow& window)
    {
        QStringList rows;
        const EditableListBox& list = *window.TasksListbox();
        for (int row = 0; row < list.rowCount(); ++row) {
            // A cell without an item reads as empty text, so a missing item shows up as a
            // difference in the row and not as a crash.
            auto text = [&](int column) { return list.item(row, column) ? list.item(row, column)->text() : QString(); };
            const bool ticked = list.item(row, 0) && list.item(row, 0)->checkState() == Qt::Checked;
            rows << (ticked ? QStringLiteral("x|") : QStringLiteral(" |")) + text(1) + QLatin1Char('|') + text(2);
        }
        return rows;
    }
    // Each stored task as "id|name|due|completed|uuid", NULL shown as "-".
    static QStringList Stored()
    {
        QStringList rows;
        const auto records = Bank().Select(QStringLiteral("SELECT * FROM ud.UserDataTasks ORDER BY Task_ID"));
        for (const QVariantList& row : records->Rows()) {
            QStringList cells;
            // NULL gets a sign of its own because an empty name is a stored value: a task never
            // named reads "2|-|" and one whose name was emptied "2||".
            for (const QVariant& cell : row)
                cells << (cell.isNull() ? QStringLiteral("-") : cell.toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Each change recorded, as "statement" or "type column=value @key".
    static QStringList Recorded(const WatchedChangeLog& log)
    {
        QStringList changes;
        for (const auto& change : log.changes) {
            EXPECT_EQ(change.table, QStringLiteral("ud.UserDataTasks"));
            // A statement record carries its whole SQL text, as the inserts and deletes do. The
            // other form carries one column, its new value and the key that finds the row, as the
            // updates do.
            if (change.form == Form::Statement)
                changes << change.statementType + QStringLiteral(": ") + change.sqlStatement;
            else
                changes << change.statementType + QLatin1Char(' ') + change.column + QLatin1Char('=') + change.value.toString()
                               + QStringLiteral(" @") + change.keyColumn + QLatin1Char('=') + change.keyValue.toString();
        }
        return changes;
    }
    // Changes the item directly, without the mouse. That reaches the window's handling of a
    // changed tick but does not test where the box is drawn, which the new-task test does with a
    // real click.
    static void Tick(TasksWindow& window, int row, bool ticked)
    {
        window.TasksListbox()->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    qint64 today = 0;
};

// The rows are inserted as 3, 1, 2, 4 and must show by Task_ID. They also cover the odd values: a
// NULL name shows as empty, and only a Completed of exactly 1 ticks the box, so NULL, 0 and 2 stay
// clear.
TEST_F(TasksWindowTest, EveryTaskShowsInTheOrderItWasMadeWithItsTickNameAndDueDate)
{
    AddTask(3, QStringLiteral("Renal MCQs"), Key(2024, 9, 5), 1, QStringLiteral("U3"));
    AddTask(1, QStringLiteral("Read Guyton ch. 4"), Key(2024, 3, 6), QVariant(), QStringLiteral("U1"));
    AddTask(2, QVariant(), Key(2025, 1, 31), 0, QString());
    AddTask(4, QStringLiteral("Odd tick"), Key(2024, 2, 29), 2, QStringLiteral("U4"));
    TasksWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tasks"));
    EXPECT_EQ(Shown(window), (QStringList{QStringLiteral(" |Read Guyton ch. 4|6 Mar 2024"), QStringLiteral(" ||31 Jan 2025"),
                                          QStringLiteral("x|Renal MCQs|5 Sept 2024"), QStringLiteral(" |Odd tick|29 Feb 2024")}));
    const EditableListBox& list = *window.TasksListbox();
    // Row 2 is task 3. The row's tag holds the task's number, the tick cell's tag its UUID and the
    // date cell's tag the day key, so the window can find the stored row without reading the shown
    // text.
    EXPECT_EQ(list.RowTag(2).toLongLong(), 3);
    EXPECT_EQ(list.CellTag(2, 0).toString(), QStringLiteral("U3"));
    EXPECT_EQ(list.CellTag(2, 2).toLongLong(), Key(2024, 9, 5));
    // The headings do not sort the rows.
    EXPECT_FALSE(list.horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(list.isSortingEnabled());
}

TEST_F(TasksWindowTest, ANewTaskIsDueInAWeekAndEveryChangeToItIsRecordedUnderItsUUID)
{
    AddTask(1, QStringLiteral("Old"), today, 0, QStringLiteral("U1"));
    TasksWindow window;
    window.show();
    EditableListBox& list = *window.TasksListbox();
    // Set up after the old task and the window, so it holds only the changes made from here on.
    WatchedChangeLog log;

    window.NewTaskPushButton()->click();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(Shown(window).at(1), QStringLiteral(" ||13 Mar 2024"));
    // The name cell is open for typing at once.
    ASSERT_NE(list.CellEditor(1, 1), nullptr);
    const QString uuid = list.CellTag(1, 0).toString();
    // The usual text form without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(uuid.size(), 36);
    // The row is stored on the click, before a name is typed: name and tick are still NULL, and
    // the due date is 6 March plus 7 days, the 13 March shown above.
    EXPECT_EQ(Stored().at(1), QStringLiteral("2|-|%1|-|%2").arg(today + 7).arg(uuid));
    // The blanks around the name are there on purpose: they must come back unchanged on screen, in
    // the table and in the record.
    PlanningTest::TypeIntoCell(list, 1, 1, QStringLiteral("  Pharmacology viva "));
    // The box ticks where it is drawn.
    PlanningTest::Click(list.viewport(), list.visualItemRect(list.item(1, 0)).center());
    // Read with the day first: 5 September, not 9 May.
    PlanningTest::TypeIntoCell(list, 1, 2, QStringLiteral("5/9/2024"));
    EXPECT_EQ(Shown(window).at(1), QStringLiteral("x|  Pharmacology viva |5 Sept 2024"));
    Tick(window, 1, false);
    // A name left empty is a name.
    PlanningTest::TypeIntoCell(list, 1, 1, QString());

    // Unticking stores 0 and does not go back to NULL, and the emptied name is stored as empty
    // text. The first task must come through untouched.
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("1|Old|%1|0|U1").arg(today),
                                     QStringLiteral("2||%1|0|%2").arg(Key(2024, 9, 5)).arg(uuid)}));
    const QString key = QStringLiteral(" @UUID=") + uuid;
    // The insert has to come first, since the updates find their row by the UUID it carries. It
    // does not contain the Task_ID, so the records do not depend on the number this database gave
    // the task. Each edit adds one update for its one column.
    EXPECT_EQ(Recorded(log), (QStringList{
                                 QStringLiteral("insert: INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (%1, '%2')").arg(today + 7).arg(uuid),
                                 QStringLiteral("update TaskName=  Pharmacology viva ") + key,
                                 QStringLiteral("update Completed=1") + key,
                                 QStringLiteral("update DueDate_ID=%1").arg(Key(2024, 9, 5)) + key,
                                 QStringLiteral("update Completed=0") + key,
                                 QStringLiteral("update TaskName=") + key,
                             }));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

// Accepted forms replace both the text and the stored day; refused ones change only the text.
TEST_F(TasksWindowTest, ATypedDueDateIsReadInTheUsualFormsAndShownInTheWindowsOwn)
{
    AddTask(1, QStringLiteral("Task"), today, 0, QStringLiteral("U1"));
    TasksWindow window;
    window.show();
    EditableListBox& list = *window.TasksListbox();
    // Slashes, hyphens and dots are all read with the day first, a year of 24 means 2024, and the
    // month may be a full or a short name. The last date stays stored and is what the refused
    // entries below must leave alone.
    const std::vector<std::pair<QString, QDate>> cases = {
        {QStringLiteral("5/9/2024"), QDate(2024, 9, 5)},      {QStringLiteral("05-09-24"), QDate(2024, 9, 5)},
        {QStringLiteral("1.1.2025"), QDate(2025, 1, 1)},      {QStringLiteral("12 June 2024"), QDate(2024, 6, 12)},
        {QStringLiteral("28 Feb 2023"), QDate(2023, 2, 28)},
    };
    for (const auto& [typed, date] : cases) {
        PlanningTest::TypeIntoCell(list, 0, 2, typed);
        EXPECT_EQ(list.item(0, 2)->text(), Module_Calendar::CustomShortDate(date)) << typed.toStdString();
        // The table holds a single task, so the query needs no condition.
        EXPECT_EQ(Value(QStringLiteral("SELECT DueDate_ID FROM ud.UserDataTasks")).toLongLong(), Module_Calendar::DateID(date));
    }

    // No date: the cell empties and says so; what is stored, the cell's key and the log stay.
    const qint64 stored = Module_Calendar::DateID(cases.back().second);
    // Created only now, because the accepted dates above were recorded too and the log must be
    // empty at the end.
    WatchedChangeLog log;
    // Three ways to be no date: words, a day that is not in the calendar although its form is
    // right, and nothing at all.
    for (const QString& typed : {QStringLiteral("next week"), QStringLiteral("31/2/2024"), QString()}) {
        dialogs->messageBoxes.clear();
        PlanningTest::TypeIntoCell(list, 0, 2, typed);
        EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("The entered date is invalid.")}) << typed.toStdString();
        EXPECT_EQ(list.item(0, 2)->text(), QString());
        // The text is gone but the key behind the cell still matches the database, so the two do
        // not drift apart after a mistyped date.
        EXPECT_EQ(list.CellTag(0, 2).toLongLong(), stored);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT DueDate_ID FROM ud.UserDataTasks")).toLongLong(), stored);
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(TasksWindowTest, TheTrashButtonDeletesItsTaskAtOnceAndNothingElseDeletes)
{
    for (qint64 id : {1, 2, 3})
        AddTask(id, QStringLiteral("T%1").arg(id), today, 0, QStringLiteral("U%1").arg(id));
    TasksWindow window;
    // The clicks go to points inside the list, so the window needs enough room for the trash
    // column and the first rows to be visible.
    window.resize(600, 400);
    window.show();
    EditableListBox& list = *window.TasksListbox();
    WatchedChangeLog log;

    // A click on a name, or a press on one trash button released over another, deletes nothing.
    PlanningTest::Click(list.viewport(), list.visualItemRect(list.item(1, 1)).center());
    const QPoint trash0 = list.visualItemRect(list.item(0, 3)).center(), trash1 = list.visualItemRect(list.item(1, 3)).center();
    // The press and the release are sent by hand because they must land on different cells. On the
    // release the left button is named as the cause but is no longer among the buttons held down.
    QMouseEvent press(QEvent::MouseButtonPress, trash0, list.viewport()->mapToGlobal(trash0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, trash1, list.viewport()->mapToGlobal(trash1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &release);
    EXPECT_EQ(Stored().size(), 3);

    // The point was taken before anything was deleted and still belongs to the second row, T2,
    // since the clicks so far removed nothing.
    PlanningTest::Click(list.viewport(), trash1);
    EXPECT_EQ(Shown(window), (QStringList{QStringLiteral(" |T1|6 Mar 2024"), QStringLiteral(" |T3|6 Mar 2024")}));
    EXPECT_EQ(Stored().size(), 2);
    // One record, for the deleted task alone, which also shows that the earlier clicks recorded
    // nothing.
    EXPECT_EQ(Recorded(log), QStringList{QStringLiteral("delete: DELETE FROM ud.UserDataTasks WHERE UUID = 'U2'")});
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(TasksWindowTest, ClearAllAsksFirstAndClearCompletedDoesNotAndEachTaskThatGoesIsRecorded)
{
    // 500 tasks, every other one done; one done task without a UUID was never shared.
    Bank().Execute(QStringLiteral("BEGIN"));
    for (qint64 id = 1; id <= 500; ++id)
        AddTask(id, QStringLiteral("Task %1").arg(id), today + id % 30, id % 2 == 0 ? 1 : 0,
                id == 500 ? QString() : QStringLiteral("U%1").arg(id));
    Bank().Execute(QStringLiteral("COMMIT"));
    TasksWindow window;
    ASSERT_EQ(window.TasksListbox()->rowCount(), 500);
    WatchedChangeLog log;

    // This is the button that clears completed tasks; the one without the 1 clears everything. The
    // names are easy to mix up.
    window.ClearAllPushButton1()->click();
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_EQ(window.TasksListbox()->rowCount(), 250);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTasks WHERE Completed = 1")).toInt(), 0);
    // The 250 even numbers are done and go, but number 500 has no UUID to be found by elsewhere,
    // so it is deleted without a record and 249 remain.
    ASSERT_EQ(log.changes.size(), 249u);
    EXPECT_EQ(Recorded(log).first(), QStringLiteral("delete: DELETE FROM ud.UserDataTasks WHERE UUID = 'U2'"));
    // The records follow the task numbers, so the last one is 498, the highest done task with a
    // UUID.
    EXPECT_EQ(Recorded(log).last(), QStringLiteral("delete: DELETE FROM ud.UserDataTasks WHERE UUID = 'U498'"));

    // Clear All asks; Cancel keeps everything.
    log.changes.clear();
    dialogs->dialogAnswers = {DialogButton::Cancel};
    window.ClearAllPushButton()->click();
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("Are you sure you want to delete all tasks?"));
    EXPECT_TRUE(dialogs->messageDialogs[0].cautionIcon);
    EXPECT_EQ(window.TasksListbox()->rowCount(), 250);
    EXPECT_TRUE(log.changes.empty());

    // The same button again, this time with the answer that goes ahead. The tasks left are the 250
    // odd numbers, which all have a UUID, so here the records match the rows one for one.
    dialogs->dialogAnswers = {DialogButton::Action};
    window.ClearAllPushButton()->click();
    EXPECT_EQ(window.TasksListbox()->rowCount(), 0);
    EXPECT_TRUE(Stored().isEmpty());
    EXPECT_EQ(log.changes.size(), 250u);

    // With nothing left both clears do nothing, without asking.
    dialogs->messageDialogs.clear();
    log.changes.clear();
    window.ClearAllPushButton()->click();
    window.ClearAllPushButton1()->click();
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(TasksWindowTest, AWriteTheStoreRefusesIsSaidLeavesTheStoredValueShownAndIsNotRecorded)
{
    // Both tasks are done, so clearing the completed ones has something to delete and really meets
    // the refusal.
    AddTask(1, QStringLiteral("Keep"), today, 1, QStringLiteral("U1"));
    AddTask(2, QStringLiteral("Done"), today, 1, QStringLiteral("U2"));
    TasksWindow window;
    window.show();
    EditableListBox& list = *window.TasksListbox();
    const QStringList before = Stored();
    // The triggers come after the tasks are added, or they would refuse those inserts too.
    // RAISE(ABORT) makes the statement fail and undoes what it changed, and both places marked %1
    // take the name of the event.
    for (const char* event : {"UPDATE", "INSERT", "DELETE"})
        Run(QStringLiteral("CREATE TEMP TRIGGER refuse%1 BEFORE %1 ON ud.UserDataTasks BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(QLatin1String(event)));
    WatchedChangeLog log;
    // Shared by the three edits in a cell. It names the table and the place in the window, and the
    // test compares it word for word.
    const QString updateFailed = QStringLiteral("Unable to update ud.UserDataTasks\nTasksWindow.TasksListbox.CellAction");

    struct Case {
        const char* what;
        std::function<void()> act;
        QString message;
    };
    // The actions run one after another on the same window. This works because each must leave the
    // rows as they were: the trash case, for one, looks up row 0 only when it runs.
    const std::vector<Case> cases = {
        {"tick", [&] { Tick(window, 0, false); }, updateFailed},
        {"rename", [&] { PlanningTest::TypeIntoCell(list, 0, 1, QStringLiteral("Lost")); }, updateFailed},
        {"re-date", [&] { PlanningTest::TypeIntoCell(list, 0, 2, QStringLiteral("1/1/2030")); }, updateFailed},
        {"new", [&] { window.NewTaskPushButton()->click(); }, QStringLiteral("Error. Could not add new record.")},
        {"trash", [&] { PlanningTest::Click(list.viewport(), list.visualItemRect(list.item(0, 3)).center()); },
         QStringLiteral("Error. Unable to delete task.")},
        {"clear completed", [&] { window.ClearAllPushButton1()->click(); }, QStringLiteral("Error. Unable to delete task.")},
        {"clear all", [&] { window.ClearAllPushButton()->click(); },
         QStringLiteral("Error. Unable to delete task.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messageBoxes.clear();
        // "Clear All" asks first; a failed add or delete is also reported as an error.
        dialogs->dialogAnswers.assign(2, DialogButton::Action);
        c.act();
        // Answers that were not asked for are dropped, so they cannot answer a question in the
        // next case.
        dialogs->dialogAnswers.clear();
        // Only the last box is compared, so an action may show others before it.
        EXPECT_EQ(dialogs->messageBoxes.last(), c.message);
        EXPECT_EQ(Stored(), before);
        // The screen has to return to what is stored: the tick comes back, the typed name and date
        // give way to the old ones, and the refused new task leaves no row behind.
        EXPECT_EQ(Shown(window), (QStringList{QStringLiteral("x|Keep|6 Mar 2024"), QStringLiteral("x|Done|6 Mar 2024")}));
        EXPECT_TRUE(log.changes.empty());
    }
}

// Done outranks the date: a completed task is grey and not bold even when it was due yesterday.
// For open tasks the limit is exact: yesterday is red, today is black and bold, tomorrow is plain.
TEST_F(TasksWindowTest, NamesAndDatesAreGreyWhenDoneBoldOnTheDayAndBoldRedWhenOverdue)
{
    const QColor grey(0x99, 0x99, 0x99), black(0, 0, 0), red(0xFF, 0, 0);
    struct Case {
        bool completed;
        qint64 due;
        // The expected colour, then whether the text is bold.
        TasksWindow::TextStyle style;
    };
    const std::vector<Case> cases = {
        {false, today, {black, true}},      {false, today - 1, {red, true}}, {false, today - 400, {red, true}},
        {false, today + 1, {black, false}}, {true, today, {grey, false}},    {true, today - 1, {grey, false}},
        {true, today + 1, {grey, false}},
    };
    // The day is passed in, so the style can be tested without a window, a stored task or a clock.
    for (const Case& c : cases)
        EXPECT_EQ(TasksWindow::TaskTextStyle(c.completed, c.due, today), c.style) << c.completed << " " << c.due - today;
}

} // namespace
