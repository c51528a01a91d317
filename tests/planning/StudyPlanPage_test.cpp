// The study-plan page as a candidate uses it: the two states, the presets and the number
// fields, Set Plan and Reset, the topic list with its editor, and the other events, each
// checked in the page and in the user data.

#include "PlanningTestSupport.h"

#include "calendar/ui/CalendarContainerControl.h"
#include "calendar/ui/CalendarNavButton.h"
#include "calendar/ui/win_DatePicker.h"
#include "calendar/Module_Calendar.h"
#include "controls/EditableListBox.h"
#include "controls/ReorderEditableListBox.h"
#include "controls/RollbackTextField.h"
#include "controls/UpDownArrows.h"
#include "studyplan/Module_StudyPlan.h"
#include "studyplan/ui/cc_StudyPlan.h"
#include "sync/Module_Synchronisation.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <sqlite3.h>

namespace {

using namespace Module_StudyPlan;
using PlanningTest::TypeIntoCell;

// Gives each test a cc_StudyPlan of its own at the design size, shown but not yet filled: a test
// calls PopulateStudyPlan() itself, or SetPlan(), which begins with it. The tests then press the
// page's real controls or call its handlers, and compare the widgets with the rows in the attached
// user data.
class StudyPlanPageTest : public PlanningTest::Fixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the page and, in TearDown(), goes down after it, so the
        // page lives wholly inside the base fixture's set-up. Keep this nesting when adding steps
        // to either method.
        PlanningTest::Fixture::SetUp();
        page = std::make_unique<cc_StudyPlan>();
        page->resize(cc_StudyPlan::DesignWidth, cc_StudyPlan::DesignHeight);
        // Navigation gets a plain pointer; the fixture's unique_ptr stays the owner, and
        // TearDown() destroys the page through it.
        Module_Navigation::mSelectedPrimaryLayout = page.get();
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        PlanningTest::Fixture::TearDown();
    }
    // Cell text for comparisons. A cell without an item reads as an empty string, so checks for an
    // empty cell need not know whether the list made an item for it.
    static QString Text(const EditableListBox& list, int row, int column)
    {
        return list.item(row, column) ? list.item(row, column)->text() : QString();
    }
    // Sets a plan that starts on Monday 4 March 2024 with the efficient preset.
    void SetPlan()
    {
        // The order matters: the fill first, then the preset, which stores 588 hours and 294 days,
        // then the start date, and Set Plan last, because the button refuses while the start date
        // or the days are lacking. The ASSERT at the end leaves just this helper on failure; the
        // calling test still runs on.
        page->PopulateStudyPlan();
        page->StudyPlanEfficientBevelButton()->click();
        // The handler is called as the picker would call it, here with no button. The time of
        // 15:00 is there to be dropped: the stored start is midnight of that day.
        page->StudyPlanStartDateCalendarNavButton_ReceivedDate(nullptr, QDateTime(QDate(2024, 3, 4), QTime(15, 0)));
        page->SetStudyPlanPushButton()->click();
        ASSERT_TRUE(StudyPlanSet());
    }

    // Owned here and rebuilt for each test, so widget state such as a selection or a typed text
    // does not carry over from one test to the next.
    std::unique_ptr<cc_StudyPlan> page;
};

TEST_F(StudyPlanPageTest, AFreshPageBeforeItsFill)
{
    // A second page beside the fixture's own, because the checks concern the state the constructor
    // leaves, before PopulateStudyPlan() has run.
    cc_StudyPlan fresh;
    // Qt reports a child widget as not visible until its parents are shown. Without this call the
    // checks for hidden widgets would pass whatever the page did, and the check that btn_AddEvent1
    // is visible would fail.
    fresh.show();
    EXPECT_FALSE(fresh.Event2Listbox()->isEnabled());
    for (QWidget* hidden : std::initializer_list<QWidget*>{fresh.StudyPlanEvent2Label(), fresh.StudyPlanInstructionsLabel(),
                                                            fresh.Event2AddPushButton()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(fresh.btn_AddEvent1()->isVisible());
    EXPECT_TRUE(fresh.StudyPlanStartDateTextField()->isReadOnly());
    EXPECT_EQ(fresh.StudyPlanStartDateTextField()->placeholderText(), QStringLiteral("Not Set"));
    EXPECT_TRUE(fresh.StudyPlanSelectedEventStartDateTextField()->isReadOnly());
    // The notice comes from the edition's settings.
    EXPECT_TRUE(fresh.StudyPlanNoticeLabel()->text().startsWith(QStringLiteral("The general recommendation")));
    // At most four digits in the totals, no letters; hours per day takes any text.
    for (RollbackTextField* field : {fresh.StudyPlanTotalHoursTextField(), fresh.StudyPlanDaysOfStudyTextField()}) {
        // validate() takes both arguments by reference, so they have to be named variables.
        // Invalid, unlike Intermediate, means that the line edit refuses the keystroke, so a fifth
        // digit cannot be typed at all.
        QString text = QStringLiteral("12345");
        int position = 0;
        EXPECT_EQ(field->validator()->validate(text, position), QValidator::Invalid);
        text = QStringLiteral("12a");
        EXPECT_EQ(field->validator()->validate(text, position), QValidator::Invalid);
        text = QStringLiteral("9999");
        EXPECT_EQ(field->validator()->validate(text, position), QValidator::Acceptable);
    }
    // With no validator here, a bad text can be typed into this field. It is turned down when the
    // field loses focus, as PresetsAndTypedNumbers checks.
    EXPECT_EQ(fresh.StudyPlanHoursPerDayTextField()->validator(), nullptr);
}

TEST_F(StudyPlanPageTest, TheWidthRightOfTheTopicListIsSharedWithTheCalendar)
{
    // The expected numbers follow from the width: half is (width - 370) / 2 rounded down, the
    // calendar starts at 350 + half + 10, and the add button at 350 + half - 80. For 1180 that
    // gives 405, 765 and 675. The odd width 1401 gives 515.5, so it covers the rounding.
    struct Case { int width; int half; int calendarLeft; int addLeft; };
    const Case cases[] = {{1180, 405, 765, 675}, {1110, 370, 730, 640}, {1401, 515, 875, 785}};
    for (const Case& c : cases) {
        page->resize(c.width, 660);
        EXPECT_EQ(page->StudyPlanListBox()->x(), 350);
        EXPECT_EQ(page->StudyPlanListBox()->width(), c.half) << c.width;
        EXPECT_EQ(page->SelectedEvent1Canvas()->width(), c.half);
        EXPECT_EQ(page->StudyPlanCalendarContainerControl()->x(), c.calendarLeft);
        EXPECT_EQ(page->StudyPlanCalendarContainerControl()->width(), c.half);
        EXPECT_EQ(page->btn_AddEvent1()->x(), c.addLeft);
        // The duration group keeps to the editor's right edge.
        EXPECT_EQ(page->SelectedEvent1Canvas()->width() - page->StudyPlanSelectedEventDurationDaysLabel1()->geometry().right(),
                  445 - (786 - 350 - 1));
    }
    // The extra height goes to the list, and the add button moves down with the bottom edge: its
    // top is 30 less than the page height of 760.
    page->resize(1180, 760);
    EXPECT_EQ(page->StudyPlanListBox()->height(), 598);
    EXPECT_EQ(page->btn_AddEvent1()->y(), 730);
}

TEST_F(StudyPlanPageTest, TheFillShowsThePlanNotSet)
{
    // Written straight to the settings before the fill, so the texts below can come from nowhere
    // but the stored values.
    Run(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanTotalHours = 1000, StudyPlanDaysOfStudy = 350"));
    page->PopulateStudyPlan();
    EXPECT_TRUE(page->StudyPlanStartDateTextField()->text().isEmpty());
    EXPECT_EQ(page->StudyPlanTotalHoursTextField()->text(), QStringLiteral("1000"));
    EXPECT_EQ(page->StudyPlanDaysOfStudyTextField()->text(), QStringLiteral("350"));
    // 1000 / 350 is 2.857, shown as 2.9. The weekly figure is worked out from the unrounded value:
    // 2.857 x 7 gives 20.0, whereas 2.9 x 7 would give 20.3.
    EXPECT_EQ(page->StudyPlanHoursPerDayTextField()->text(), QStringLiteral("2.9"));
    EXPECT_EQ(page->HoursPerWeekLabel()->text(), QStringLiteral("20.0 hours per week"));
    // Months count as 30 days here: 350 is 11 x 30 + 20.
    EXPECT_EQ(page->WeeksOfStudyLabel()->text(), QStringLiteral("11 months, 20 days"));
    EXPECT_TRUE(page->SetStudyPlanPushButton()->isEnabled());
    EXPECT_FALSE(page->ResetStudyPlanPushButton()->isEnabled());
    // In the not-set state the list is filled but disabled, and the other events are hidden
    // altogether. Set Plan swaps this, as SetPlanExplainsWhatIsMissing checks.
    EXPECT_FALSE(page->StudyPlanListBox()->isEnabled());
    for (QWidget* hidden : std::initializer_list<QWidget*>{page->StudyPlanInstructionsLabel(), page->Event2Listbox(),
                                                            page->StudyPlanEvent2Label(), page->Event2AddPushButton(),
                                                            page->btn_AddEvent1()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // The durations follow the days; the list shows them without start dates.
    EXPECT_EQ(Column(QStringLiteral("SELECT Duration FROM ud.UserDataEvent1 ORDER BY Event1_ID")), (QVariantList{175, 87, 87, 0}));
    // The rows 175, 87, 87 and 0 are a half, a quarter, a quarter and nothing of 350 days, with
    // fractions dropped, so the parts can add up to less than the whole: here 349. The ASSERT
    // guards the cell reads that follow.
    ASSERT_EQ(page->StudyPlanListBox()->rowCount(), 4);
    // 175 days are exactly 25 weeks, and the zero days are still written out.
    EXPECT_EQ(Text(*page->StudyPlanListBox(), 0, 2), QStringLiteral("25wk 0d"));
    EXPECT_TRUE(Text(*page->StudyPlanListBox(), 0, 1).isEmpty());
    EXPECT_EQ(page->StudyPlanSelectedEventLabel()->text(), QStringLiteral("No Selection"));
    EXPECT_FALSE(page->StudyPlanSelectedEventDurationWeeksUpDownArrows()->isEnabled());
    // The calendar has its 156 rows even while no start date is stored.
    EXPECT_EQ(page->StudyPlanCalendarContainerControl()->CalendarListbox()->RowCount(), 156);

    // Filling again writes nothing that is already stored.
    Run(QStringLiteral("CREATE TEMP TABLE Writes (What TEXT)"));
    // SQLite lets a TEMP trigger watch a table in an attached database, which an ordinary trigger
    // of another database may not do. It fires for every row an UPDATE touches, even when the
    // value stays the same, so a count of 0 proves that no row was rewritten, not merely that
    // nothing changed.
    Run(QStringLiteral("CREATE TEMP TRIGGER CountSettings AFTER UPDATE ON ud.UserDataGlobal BEGIN INSERT INTO Writes VALUES ('g'); END"));
    Run(QStringLiteral("CREATE TEMP TRIGGER CountTopics AFTER UPDATE ON ud.UserDataEvent1 BEGIN INSERT INTO Writes VALUES ('t'); END"));
    page->PopulateStudyPlan();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Writes")).toInt(), 0);
}

TEST_F(StudyPlanPageTest, PresetsAndTypedNumbers)
{
    page->PopulateStudyPlan();
    // The expected texts for one preset. The days serve twice: as the text in the field and,
    // parsed to a number, as the stored setting.
    struct Preset { QPushButton* button; const char* hours; const char* days; const char* perDay; const char* perWeek; const char* length; };
    const Preset presets[] = {
        {page->StudyPlanEfficientBevelButton(), "588", "294", "2.0", "14.0 hours per week", "9 months, 24 days"},
        {page->StudyPlanAverageBevelButton(), "1000", "350", "2.9", "20.0 hours per week", "11 months, 20 days"},
        {page->StudyPlanMoreTimeBevelButton(), "1000", "450", "2.2", "15.6 hours per week", "15 months"},
    };
    // The weekly figure again tells whether rounding comes last: for 1000 hours in 450 days, 2.222
    // x 7 gives 15.6, while the displayed 2.2 would give 15.4. 450 days are exactly 15 months, so
    // the days part drops out of the text.
    for (const Preset& preset : presets) {
        preset.button->click();
        EXPECT_EQ(page->StudyPlanTotalHoursTextField()->text(), QLatin1String(preset.hours));
        EXPECT_EQ(page->StudyPlanDaysOfStudyTextField()->text(), QLatin1String(preset.days));
        EXPECT_EQ(page->StudyPlanHoursPerDayTextField()->text(), QLatin1String(preset.perDay));
        EXPECT_EQ(page->HoursPerWeekLabel()->text(), QLatin1String(preset.perWeek));
        EXPECT_EQ(page->WeeksOfStudyLabel()->text(), QLatin1String(preset.length));
        // The preset is stored by the click itself; Set Plan is not needed for it.
        EXPECT_EQ(StudyPlanDaysOfStudy(), QByteArray(preset.days).toLongLong());
    }

    // Typing 3, 5, 0 stores 3, 35 and 350, each shared out.
    RollbackTextField* days = page->StudyPlanDaysOfStudyTextField();
    // The last preset left 450 in the field. Clearing it first makes the following texts those of
    // someone typing into an empty field.
    days->clear();
    for (const char* typed : {"3", "35", "350"}) {
        days->setText(QLatin1String(typed));
        EXPECT_EQ(StudyPlanDaysOfStudy(), QByteArray(typed).toLongLong());
    }
    // The shares are those of 350 although 3 and 35 were shared out on the way, so each sharing
    // starts from the total and not from the previous durations.
    EXPECT_EQ(Column(QStringLiteral("SELECT Duration FROM ud.UserDataEvent1 ORDER BY Event1_ID")), (QVariantList{175, 87, 87, 0}));
    // Nothing typed stores 0, and 0 days give 0 hours per day rather than a division by zero.
    days->setText(QString());
    // The hours stay at 1000, so this is the case that would divide 1000 by 0. The daily figure
    // appears as \".0\", without a leading zero, and the length as an empty text.
    EXPECT_EQ(StudyPlanDaysOfStudy(), 0);
    EXPECT_EQ(page->StudyPlanHoursPerDayTextField()->text(), QStringLiteral(".0"));
    EXPECT_EQ(page->WeeksOfStudyLabel()->text(), QString());

    // Hours per day typed: 4 of 1000 hours make 250 days; leaving the field unchanged, or
    // with a number not above 0, changes nothing.
    RollbackTextField* perDay = page->StudyPlanHoursPerDayTextField();
    // Each refused text has to be replaced by the one from before the edit, with the stored days
    // still at 0. The empty string is among the refused ones, so emptying this field is undone,
    // while emptying the days field stores 0.
    for (const char* refused : {"0", "-3", "lots", ""}) {
        // No focus really changes in this test: it records the earlier text itself and calls the
        // focus-lost handler directly. The handler compares against PreviousValue, so this line
        // has to come before setText().
        perDay->PreviousValue = perDay->text();
        perDay->setText(QLatin1String(refused));
        page->StudyPlanHoursPerDayTextField_FocusLost();
        EXPECT_EQ(perDay->text(), perDay->PreviousValue) << refused;
        EXPECT_EQ(StudyPlanDaysOfStudy(), 0) << refused;
    }
    perDay->PreviousValue = perDay->text();
    perDay->setText(QStringLiteral("4"));
    page->StudyPlanHoursPerDayTextField_FocusLost();
    // This field works backwards: the hours stay at 1000 and the days give way, 1000 / 4 = 250.
    // The result then runs through the usual display, which turns the typed \"4\" into \"4.0\".
    EXPECT_EQ(StudyPlanDaysOfStudy(), 250);
    EXPECT_EQ(days->text(), QStringLiteral("250"));
    EXPECT_EQ(page->WeeksOfStudyLabel()->text(), QStringLiteral("8 months, 10 days"));
    EXPECT_EQ(perDay->text(), QStringLiteral("4.0"));

    // The preset leaves a rounded 2.9 on show for 350 days. Working back from it gives 1000 / 2.9
    // = 344.8, so merely passing through the field would shorten the plan if the handler did not
    // first compare the text with PreviousValue.
    page->StudyPlanAverageBevelButton()->click();
    perDay->PreviousValue = perDay->text();
    page->StudyPlanHoursPerDayTextField_FocusLost();
    EXPECT_EQ(StudyPlanDaysOfStudy(), 350) << "2.9 read back would have made 345 days";
}

TEST_F(StudyPlanPageTest, TheStartDateFromThePicker)
{
    page->PopulateStudyPlan();
    CalendarNavButton* button = page->StudyPlanStartDateCalendarNavButton();
    // The time of day is cut off, so the stored start is midnight; the field and the first topic's
    // start follow in the same call, without another fill.
    page->StudyPlanStartDateCalendarNavButton_ReceivedDate(button, QDateTime(QDate(2024, 3, 4), QTime(15, 0)));
    EXPECT_EQ(StudyPlanStartDate(), QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    EXPECT_EQ(page->StudyPlanStartDateTextField()->text(), QStringLiteral("Mon 4 Mar 2024"));
    EXPECT_EQ(Text(*page->StudyPlanListBox(), 0, 1), QStringLiteral("4 Mar 2024"));
    // Second 0 of the epoch is the picker's way of saying no date, and second 1 is already a real
    // date. The pair pins the test to that exact moment; a check on the calendar day would clear
    // both.
    page->StudyPlanStartDateCalendarNavButton_ReceivedDate(button, QDateTime::fromSecsSinceEpoch(1));
    EXPECT_TRUE(StudyPlanStartDate().isValid());
    page->StudyPlanStartDateCalendarNavButton_ReceivedDate(button, QDateTime::fromSecsSinceEpoch(0));
    EXPECT_FALSE(StudyPlanStartDate().isValid());
    EXPECT_TRUE(page->StudyPlanStartDateTextField()->text().isEmpty());

    // The button opens the picker on today when no date is stored.
    page->StudyPlanStartDateCalendarNavButton_PostClick(button);
    ASSERT_NE(button->DatePicker(), nullptr);
    // The expected day is fixed, so what the page takes as today cannot be the machine's own date.
    EXPECT_EQ(button->DatePicker()->ActiveDate(), QDate(2024, 3, 6));
    // Closes the picker that PostClick opened, before the page and its button go.
    button->DatePicker()->CancelButton()->click();
}

TEST_F(StudyPlanPageTest, SetPlanExplainsWhatIsMissing)
{
    page->PopulateStudyPlan();
    // The explanation is put together from parts, and the sentence about the start date brings its
    // own line break. That is why the third text ends in a line break although nothing follows it.
    struct Case { const char* start; int days; const char* explanation; };
    const Case cases[] = {
        {"", 0, "The study plan start date is not set\nYou are trying to finish studying in less than a day - idiot!"},
        {"2024-03-04", 0, "You are trying to finish studying in less than a day - idiot!"},
        {"", 10, "The study plan start date is not set\n"},
    };
    for (const Case& c : cases) {
        // The settings change behind the page and no fill follows, so Set Plan has to judge the
        // stored values, not the texts on screen.
        Run(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanStartSQLDate = ?, StudyPlanDaysOfStudy = ?"),
            {QString::fromLatin1(c.start), c.days});
        dialogs->messageDialogs.clear();
        // The answer has to be waiting before the click, because the dialog is asked and answered
        // while click() is still running.
        dialogs->dialogAnswers = {DialogButton::Action};   // "OK"
        page->SetStudyPlanPushButton()->click();
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("Could not set study plan"));
        EXPECT_EQ(dialogs->messageDialogs[0].explanation, QLatin1String(c.explanation));
        EXPECT_FALSE(dialogs->messageDialogs[0].showCancel);
        EXPECT_FALSE(StudyPlanSet());
    }
    // The refused attempts leave nothing behind that stops a good one: SetPlan() replaces the
    // stored days and start date and the button now succeeds.
    SetPlan();
    EXPECT_FALSE(page->SetStudyPlanPushButton()->isEnabled());
    EXPECT_TRUE(page->ResetStudyPlanPushButton()->isEnabled());
    EXPECT_TRUE(page->StudyPlanListBox()->isEnabled());
    EXPECT_TRUE(page->Event2Listbox()->isVisible());
    EXPECT_TRUE(page->btn_AddEvent1()->isVisible());
    EXPECT_FALSE(page->StudyPlanEfficientBevelButton()->isEnabled());
    EXPECT_FALSE(page->StudyPlanStartDateCalendarNavButton()->isEnabled());
    // The topics are laid out from 4 March: 147, 73, 73 and 0 days.
    EXPECT_EQ(Column(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent1 ORDER BY SortIndex")),
              (QVariantList{Key(2024, 3, 4), Key(2024, 7, 29), Key(2024, 10, 10), Key(2024, 12, 22)}));
    // Week 0 is the week of the start date and day 0 its Monday, 4 March, so the calendar was
    // refilled as the plan was set.
    EXPECT_EQ(page->StudyPlanCalendarContainerControl()->CalendarListbox()->Week(0).days[0].topic, QStringLiteral("Cardiovascular"));
}

TEST_F(StudyPlanPageTest, ResetStartsAgainFromTheTemplate)
{
    SetPlan();
    page->btn_AddEvent1_Pressed();
    // The event is more than something to delete: the trigger used below fires per row, so with an
    // empty table the reset's DELETE would touch nothing and would not fail.
    Run(QStringLiteral("INSERT INTO ud.UserDataEvent2 VALUES (1, 3, ?, 'Course', 'E-1')"), {Key(2024, 5, 1)});
    // An edited name and sort position make it visible whether the topics are the old rows or
    // fresh ones from the template.
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET StudyTopic = 'Renamed', SortIndex = 9 WHERE Event1_ID = 1"));

    // Cancelled: nothing changes.
    dialogs->dialogAnswers.push_back(DialogButton::Cancel);
    // The count of 5 is the four topics of the template and the one added above.
    page->ResetStudyPlanPushButton()->click();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent1")).toInt(), 5);
    EXPECT_TRUE(StudyPlanSet());
    EXPECT_EQ(dialogs->messageDialogs.back().message, QStringLiteral("Do you really want to reset your study plan?"));
    EXPECT_EQ(dialogs->messageDialogs.back().actionCaption, QStringLiteral("Reset"));

    // A failure half-way leaves everything as it was.
    Run(QStringLiteral("CREATE TEMP TRIGGER Refuse BEFORE DELETE ON ud.UserDataEvent2 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The reset replaces the topics before it deletes the events, so the trigger strikes when the
    // topics have already been exchanged. Finding five rows and the name \"Renamed\" afterwards
    // shows that the whole reset is one transaction.
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};   // "Reset", then the error prompt
    page->ResetStudyPlanPushButton()->click();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent1")).toInt(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE Event1_ID = 1")), QStringLiteral("Renamed"));
    EXPECT_TRUE(StudyPlanSet());
    EXPECT_EQ(dialogs->messageBoxes.back(), QStringLiteral("An error occurred."));
    // TEMP triggers last as long as the connection, so this one has to go before the reset that is
    // meant to succeed.
    Run(QStringLiteral("DROP TRIGGER Refuse"));

    dialogs->dialogAnswers.push_back(DialogButton::Action);
    page->ResetStudyPlanPushButton()->click();
    EXPECT_FALSE(StudyPlanSet());
    EXPECT_FALSE(StudyPlanStartDate().isValid());
    // The reset also brings the settings back, to the same 588 hours and 294 days as the efficient
    // preset, and shares the days out again as 147, 73, 73 and 0.
    EXPECT_EQ(StudyPlanTotalHours(), 588);
    EXPECT_EQ(StudyPlanDaysOfStudy(), 294);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent2")).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 ORDER BY SortIndex")),
              (QVariantList{QStringLiteral("Cardiovascular"), QStringLiteral("Respiratory"), QStringLiteral("Opioids"),
                            QStringLiteral("Revision")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT Duration FROM ud.UserDataEvent1 ORDER BY SortIndex")), (QVariantList{147, 73, 73, 0}));
    // Every topic has a new UUID of its own.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT UUID) FROM ud.UserDataEvent1 WHERE length(UUID) = 36")).toInt(), 4);
    // The topics the fixture starts with are keyed UUID-1 and so on. None may survive, since a
    // reset makes new topics rather than restoring the old ones.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent1 WHERE UUID LIKE 'UUID-%'")).toInt(), 0);
    EXPECT_TRUE(page->StudyPlanStartDateTextField()->text().isEmpty());
    EXPECT_TRUE(page->SetStudyPlanPushButton()->isEnabled());
    EXPECT_EQ(page->Event2Listbox()->rowCount(), 0);

    // A template without rows gives an empty plan.
    SetPlan();
    // Event1 without the ud prefix is the template table; the user's own topics are in
    // ud.UserDataEvent1.
    Run(QStringLiteral("DELETE FROM Event1"));
    // Called directly instead of through the button, with no answer queued for a question.
    page->ResetStudyPlan();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent1")).toInt(), 0);
    EXPECT_EQ(page->StudyPlanListBox()->rowCount(), 0);
}

TEST_F(StudyPlanPageTest, TopicsAreAddedRenamedDeletedAndReordered)
{
    SetPlan();
    ReorderEditableListBox& list = *page->StudyPlanListBox();
    // Stops the test here if the list is short, since the lines below read rows by number.
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(Text(list, 1, 1), QStringLiteral("29 Jul 2024"));
    // The 73 days of Respiratory are 10 x 7 + 3.
    EXPECT_EQ(Text(list, 1, 2), QStringLiteral("10wk 3d"));
    // Each topic row carries its UUID as the row tag, and its category number as the tag of the
    // first cell. The category gives the colour; 9 comes out black.
    EXPECT_EQ(list.RowTag(0).toString(), QStringLiteral("UUID-1"));
    EXPECT_EQ(cc_StudyPlan::CategoryColour(list.CellTag(2, 0).toLongLong()), QColor(0x3C, 0xB4, 0x4B));
    EXPECT_EQ(cc_StudyPlan::CategoryColour(9), QColor(0, 0, 0));

    // A new topic: one day, olive, starting the day after the last one ends.
    page->btn_AddEvent1()->click();
    ASSERT_EQ(list.rowCount(), 5);
    EXPECT_EQ(Text(list, 4, 0), QStringLiteral("NewTopic"));
    EXPECT_EQ(Text(list, 4, 2), QStringLiteral("1d"));
    // A topic starts on the day the one before it ends. Revision starts on 22 December and lasts 0
    // days, so the new topic starts on 22 December as well.
    EXPECT_EQ(Text(list, 4, 1), Text(list, 3, 1));   // Revision has no days
    EXPECT_EQ(cc_StudyPlan::CategoryColour(list.CellTag(4, 0).toLongLong()), QColor(0x80, 0x80, 0x00));
    // The row is looked up by UUID from here on, because row numbers shift when topics move or go.
    const QString newUuid = list.RowTag(4).toString();
    EXPECT_EQ(newUuid.size(), 36);
    EXPECT_EQ(Value(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent1 WHERE UUID = ?"), {newUuid}).toLongLong(),
              Key(2024, 12, 22));
    EXPECT_TRUE(Value(QStringLiteral("SELECT HoursRequired FROM ud.UserDataEvent1 WHERE UUID = ?"), {newUuid}).isNull());

    TypeIntoCell(list, 4, 0, QStringLiteral("Past papers"));
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {newUuid}), QStringLiteral("Past papers"));
    // An emptied name is accepted and stored; the earlier one does not come back.
    TypeIntoCell(list, 4, 0, QString());
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = ?"), {newUuid}), QString());

    // Dragging Opioids to the top: every topic renumbered, start days laid out again, the
    // moved row selected.
    list.selectRow(2);
    // The drag moves the selected row, which is why row 2 is selected first.
    ASSERT_TRUE(list.DragReorderRows(0, -1));
    EXPECT_EQ(Text(list, 0, 0), QStringLiteral("Opioids"));
    EXPECT_EQ(Text(list, 0, 1), QStringLiteral("4 Mar 2024"));
    EXPECT_EQ(page->StudyPlanSelectedEventLabel()->text(), QStringLiteral("Opioids"));
    // The days are laid end to end in the new order: Opioids 73 days from 4 March to 16 May,
    // Cardiovascular 147 to 10 October, Respiratory 73 to 22 December, and Revision with 0, so
    // that the new topic shares its date.
    EXPECT_EQ(Column(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent1 ORDER BY SortIndex")),
              (QVariantList{Key(2024, 3, 4), Key(2024, 5, 16), Key(2024, 10, 10), Key(2024, 12, 22), Key(2024, 12, 22)}));
    EXPECT_EQ(page->StudyPlanCalendarContainerControl()->CalendarListbox()->Week(0).days[0].topic, QStringLiteral("Opioids"));

    // The trash button deletes at once; the others keep their stored days until the next store.
    page->StudyPlanListBox_ButtonCellClicked(1, 3);
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent1 WHERE StudyTopic = 'Cardiovascular'")).toInt(), 0);
    // Column 3 holds the trash button; a click reported for column 2 must leave the rows alone.
    page->StudyPlanListBox_ButtonCellClicked(1, 2);
    EXPECT_EQ(list.rowCount(), 4);
}

TEST_F(StudyPlanPageTest, TheEditorStepsTheSelectedTopic)
{
    SetPlan();
    ReorderEditableListBox& list = *page->StudyPlanListBox();
    // The selection fills the editor: 73 days are split into 10 weeks and 3 days, and the arrows
    // become usable.
    list.selectRow(1);
    EXPECT_EQ(page->StudyPlanSelectedEventLabel()->text(), QStringLiteral("Respiratory"));
    EXPECT_TRUE(page->StudyPlanSelectedEventLabel()->font().bold());
    EXPECT_EQ(page->StudyPlanSelectedEventStartDateTextField()->text(), QStringLiteral("29 Jul 2024"));
    EXPECT_EQ(page->StudyPlanSelectedEventDurationWeeksTextField()->text(), QStringLiteral("10"));
    EXPECT_EQ(page->StudyPlanSelectedEventDurationDaysTextField()->text(), QStringLiteral("3"));
    EXPECT_TRUE(page->StudyPlanSelectedEventStartDateDaysUpDownArrows()->isEnabled());

    // The steps build on each other, so their order is part of the test. From 73 days: +7 gives
    // 80, -1 gives 79. The offset, in days after the previous topic's end, goes 0, 7, 6; then a
    // week back would give -1 and stops at 0, and one day more changes nothing.
    struct Step { UpDownArrows* arrows; bool up; qint64 duration; qint64 offset; const char* start; };
    const Step steps[] = {
        {page->StudyPlanSelectedEventDurationWeeksUpDownArrows(), true, 80, 0, "29 Jul 2024"},
        {page->StudyPlanSelectedEventDurationDayssUpDownArrows(), false, 79, 0, "29 Jul 2024"},
        {page->StudyPlanSelectedEventStartDateWeeksUpDownArrows(), true, 79, 7, "5 Aug 2024"},
        {page->StudyPlanSelectedEventStartDateDaysUpDownArrows(), false, 79, 6, "4 Aug 2024"},
        {page->StudyPlanSelectedEventStartDateWeeksUpDownArrows(), false, 79, 0, "29 Jul 2024"},
        {page->StudyPlanSelectedEventStartDateDaysUpDownArrows(), false, 79, 0, "29 Jul 2024"},
    };
    for (const Step& step : steps) {
        (step.up ? step.arrows->UpButton() : step.arrows->DownButton())->click();
        EXPECT_EQ(Value(QStringLiteral("SELECT Duration FROM ud.UserDataEvent1 WHERE UUID = 'UUID-2'")).toLongLong(), step.duration);
        EXPECT_EQ(Value(QStringLiteral("SELECT Offset FROM ud.UserDataEvent1 WHERE UUID = 'UUID-2'")).toLongLong(), step.offset);
        EXPECT_EQ(page->StudyPlanSelectedEventStartDateTextField()->text(), QLatin1String(step.start));
        // Each step lays the list out again, and the topic must still be selected afterwards, or
        // the next step would have nothing to act on.
        EXPECT_EQ(page->StudyPlanSelectedEventLabel()->text(), QStringLiteral("Respiratory"));
    }
    // The next topic follows: it starts where this one ends.
    EXPECT_EQ(Value(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent1 WHERE UUID = 'UUID-3'")).toLongLong(),
              Key(2024, 7, 29) + 79);
    // A week off four days stops at 0.
    Run(QStringLiteral("UPDATE ud.UserDataEvent1 SET Duration = 4 WHERE UUID = 'UUID-2'"));
    // The 4 days were written behind the page, whose editor still shows 79. Counting from the
    // screen would store 72; the change has to start from the stored value, 4 - 7, held at 0.
    page->StudyPlanSelectedEventDurationChange(-7);
    EXPECT_EQ(Value(QStringLiteral("SELECT Duration FROM ud.UserDataEvent1 WHERE UUID = 'UUID-2'")).toLongLong(), 0);
    EXPECT_EQ(page->StudyPlanSelectedEventDurationWeeksTextField()->text(), QStringLiteral("0"));

    list.clearSelection();
    EXPECT_EQ(page->StudyPlanSelectedEventLabel()->text(), QStringLiteral("No Selection"));
    EXPECT_FALSE(page->StudyPlanSelectedEventDurationDayssUpDownArrows()->isEnabled());
    // With no selection the change has no target. Had the page remembered the last topic, its
    // duration would now be 7.
    page->StudyPlanSelectedEventDurationChange(7);
    EXPECT_EQ(Value(QStringLiteral("SELECT Duration FROM ud.UserDataEvent1 WHERE UUID = 'UUID-2'")).toLongLong(), 0);
}

TEST_F(StudyPlanPageTest, OtherEventsAreAddedEditedAndNeverOverlap)
{
    SetPlan();
    EditableListBox& list = *page->Event2Listbox();
    page->Event2AddPushButton()->click();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(Text(list, 0, 2), QStringLiteral("1"));
    // Adding an event opens the editor of its name cell at once, so the test types into that
    // editor instead of opening one.
    QLineEdit* nameEditor = list.CellEditor(0, 0);
    ASSERT_NE(nameEditor, nullptr);
    EXPECT_EQ(nameEditor->placeholderText(), QStringLiteral("Event Name"));
    nameEditor->setText(QStringLiteral("Refresher course"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent() delivers the key before it returns, so the event can live on the stack.
    // processEvents() then runs whatever the commit left queued, before the database is read.
    QCoreApplication::sendEvent(nameEditor, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(Value(QStringLiteral("SELECT Event2Name FROM ud.UserDataEvent2")), QStringLiteral("Refresher course"));

    // Dates are read day first: 6/5 is 6 May, not 5 June.
    TypeIntoCell(list, 0, 1, QStringLiteral("6/5/2024"));
    EXPECT_EQ(Text(list, 0, 1), QStringLiteral("6 May 2024"));
    TypeIntoCell(list, 0, 2, QStringLiteral("5"));
    EXPECT_EQ(Value(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent2")).toLongLong(), Key(2024, 5, 6));
    EXPECT_EQ(Value(QStringLiteral("SELECT Duration FROM ud.UserDataEvent2")).toLongLong(), 5);
    // Taken by reference, so the check at the end of the test sees the calendar as it then stands.
    const WeekRowList& calendar = *page->StudyPlanCalendarContainerControl()->CalendarListbox();
    // Week 0 starts on 4 March, and 9 weeks, 63 days, later is Monday 6 May.
    EXPECT_EQ(calendar.Week(9).days[0].event, QStringLiteral("Refresher course"));

    // A second event may not share a day with the first (6-10 May); the day after is fine.
    page->Event2AddPushButton()->click();
    TypeIntoCell(list, 1, 0, QStringLiteral("Mock exam"));
    // 10 May is the fifth and last day of the first event, so this tries the inclusive end of the
    // range.
    TypeIntoCell(list, 1, 1, QStringLiteral("10/05/2024"));
    EXPECT_EQ(dialogs->messageBoxes.back(), QStringLiteral("Error. Date cannot overlap with other event Refresher course"));
    EXPECT_TRUE(Text(list, 1, 1).isEmpty());
    // IFNULL lets the check pass whether an undated event holds NULL or 0; what matters is that
    // the refused date was not stored.
    EXPECT_EQ(Value(QStringLiteral("SELECT IFNULL(StartDate_ID, 0) FROM ud.UserDataEvent2 WHERE Event2_ID = 2")).toLongLong(), 0);
    TypeIntoCell(list, 1, 1, QStringLiteral("11/05/2024"));
    EXPECT_EQ(Value(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent2 WHERE Event2_ID = 2")).toLongLong(), Key(2024, 5, 11));
    // Lengthening the first into the second is refused and the stored length comes back.
    TypeIntoCell(list, 0, 2, QStringLiteral("6"));
    // Six days from 6 May would reach 11 May, where the mock exam sits. Overlap is thus checked
    // when a length changes as well as when a date does.
    EXPECT_EQ(Text(list, 0, 2), QStringLiteral("5"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Duration FROM ud.UserDataEvent2 WHERE Event2_ID = 1")).toLongLong(), 5);
    // 0 or nothing means one day.
    TypeIntoCell(list, 1, 2, QStringLiteral("0"));
    EXPECT_EQ(Text(list, 1, 2), QStringLiteral("1"));
    // A date that is not one, or out of range: the message, and the cell as it was.
    const int messages = dialogs->messageBoxes.size();
    // The three texts fail in different ways: a day that month does not have, no date at all, and
    // a real date too far back.
    for (const char* bad : {"31/02/2024", "next week", "1/1/1850"}) {
        TypeIntoCell(list, 1, 1, QLatin1String(bad));
        EXPECT_EQ(dialogs->messageBoxes.back(), QStringLiteral("The entered date is invalid.")) << bad;
        EXPECT_EQ(Text(list, 1, 1), QStringLiteral("11 May 2024")) << bad;
    }
    // One message for each of the three, so a refused date is not reported twice.
    EXPECT_EQ(dialogs->messageBoxes.size(), messages + 3);
    // An event without a date blocks nobody.
    page->Event2AddPushButton()->click();
    // A length of 30 days with no start date covers no days, so moving the first event to 1 May
    // must go through.
    TypeIntoCell(list, 2, 2, QStringLiteral("30"));
    TypeIntoCell(list, 0, 1, QStringLiteral("1/5/2024"));
    EXPECT_EQ(Value(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent2 WHERE Event2_ID = 1")).toLongLong(), Key(2024, 5, 1));

    // The trash button deletes at once.
    page->Event2Listbox_ButtonCellClicked(0, 3);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent2 WHERE Event2_ID = 1")).toInt(), 0);
    // Week 8 starts on 29 April, so day 2 is 1 May, where the deleted event had just been moved.
    EXPECT_TRUE(calendar.Week(8).days[2].event.isEmpty());
}

// ---- The change log ----

// Every change the page makes reaches the change log inside the transaction that writes it, so
// that a crash keeps both or neither, and in an order the other computer can replay: a copy of
// the user data that only replays the log ends up equal to this one.
class StudyPlanChangeLogTest : public StudyPlanPageTest {
protected:
    // The replica and the callback are in place before the base SetUp() builds the page, so a
    // change logged during that set-up is checked too. The replica is made from the same two
    // scripts as the test's data and starts out equal to it.
    void SetUp() override
    {
        replica = Sqlite::Connection::OpenMemory();
        // Attached under the same name, ud, so that logged statements which name ud tables run
        // here unchanged.
        replica->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
        replica->Execute(QString::fromUtf8(PlanningTest::kTemplate));
        replica->Execute(QString::fromUtf8(PlanningTest::kUserData));
        changeLog.onChange = [this](const Module_Synchronisation::SyncChange& change) {
            // sqlite3_get_autocommit() returns 0 while a transaction is open. The callback runs at
            // the moment of logging, so it catches a change logged after its commit, which the
            // finished log could not show.
            EXPECT_EQ(sqlite3_get_autocommit(Bank().Handle()), 0) << "logged after its write committed: " << Describe(change).toStdString();
        };
        StudyPlanPageTest::SetUp();
    }
    void Replay()
    {
        // Goes on from where the last call stopped. Repeating an entry would not be harmless: an
        // INSERT run twice would add a second row or fail on its key.
        for (; replayed < changeLog.changes.size(); ++replayed) {
            const Module_Synchronisation::SyncChange& change = changeLog.changes[replayed];
            // A change is either a whole statement, run as it stands, or one column of one row.
            // For the second form the names go into the text, as SQL cannot bind names, while the
            // value and the key are bound.
            if (change.form == Module_Synchronisation::SyncChange::Form::Statement)
                replica->Execute(change.sqlStatement);
            else
                replica->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(change.table, change.column, change.keyColumn),
                                 {change.value, change.keyValue});
        }
    }
    // Replays what is new in the log and compares the two user data stores table by table.
    void ExpectReplicaEqual(const char* after)
    {
        // Replaying first makes this a running check: a difference shows up at the edit named in
        // \"after\", not at the end of the test.
        Replay();
        for (const char* table : {"ud.UserDataGlobal", "ud.UserDataEvent1", "ud.UserDataEvent2"}) {
            // Ordered by rowid, so the copies must agree in the order of their rows as well as in
            // content.
            const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table));
            EXPECT_EQ(Bank().Select(sql)->Rows(), replica->Select(sql)->Rows()) << table << " after " << after;
        }
    }
    static QString Describe(const Module_Synchronisation::SyncChange& change)
    {
        // The expected strings in the tests below are written in this format, so a change here
        // means changing them too.
        if (change.form == Module_Synchronisation::SyncChange::Form::Statement)
            return change.statementType + QStringLiteral(" ") + change.sqlStatement;
        return change.statementType + QStringLiteral(" ") + change.table + QStringLiteral(".") + change.column
               + QStringLiteral(" = ") + change.value.toString() + QStringLiteral(" where ") + change.keyColumn
               + QStringLiteral(" = ") + change.keyValue.toString();
    }
    // Callers keep the size of the log as a mark before an edit and pass it here to get just what
    // that edit logged.
    QStringList LoggedSince(size_t first) const
    {
        QStringList logged;
        for (size_t index = first; index < changeLog.changes.size(); ++index)
            logged << Describe(changeLog.changes[index]);
        return logged;
    }

    WatchedChangeLog changeLog;
    std::shared_ptr<Sqlite::Connection> replica;
    // How many log entries the replica has already run.
    size_t replayed = 0;
};

TEST_F(StudyPlanChangeLogTest, TopicAndEventEditsReplayOnTheOtherComputer)
{
    SetPlan();
    ExpectReplicaEqual("setting the plan");

    // A new topic: its insert comes before the start day that names it.
    ReorderEditableListBox& topics = *page->StudyPlanListBox();
    // The mark is taken after SetPlan(), so its own entries do not count among the two expected
    // below.
    size_t first = changeLog.changes.size();
    page->btn_AddEvent1()->click();
    const QString topicUuid = topics.RowTag(4).toString();
    const QStringList added = LoggedSince(first);
    ASSERT_EQ(added.size(), 2) << added.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(added[0].startsWith(QStringLiteral("insert INSERT INTO ud.UserDataEvent1")) && added[0].contains(topicUuid)) << added[0].toStdString();
    // An UPDATE that matches no row is no error in SQL. Replayed before the insert, this one would
    // do nothing silently and the new topic would have no start day on the replica.
    EXPECT_EQ(added[1], QStringLiteral("update ud.UserDataEvent1.StartDate_ID = %1 where UUID = %2").arg(Key(2024, 12, 22)).arg(topicUuid));
    ExpectReplicaEqual("adding a topic");

    TypeIntoCell(topics, 4, 0, QStringLiteral("Past papers"));
    ExpectReplicaEqual("renaming a topic");
    topics.selectRow(1);
    page->StudyPlanSelectedEventDurationWeeksUpDownArrows()->UpButton()->click();
    page->StudyPlanSelectedEventStartDateDaysUpDownArrows()->UpButton()->click();
    ExpectReplicaEqual("stepping a topic");
    // Row 4 goes to the top, so every topic gets another position, and the row deleted next,
    // number 2, is Respiratory.
    topics.selectRow(4);
    ASSERT_TRUE(topics.DragReorderRows(0, -1));
    ExpectReplicaEqual("reordering the topics");
    page->StudyPlanListBox_ButtonCellClicked(2, 3);
    ExpectReplicaEqual("deleting a topic");

    // A new event: its insert comes before its edits, which are keyed by its UUID.
    EditableListBox& events = *page->Event2Listbox();
    first = changeLog.changes.size();
    page->Event2AddPushButton()->click();
    TypeIntoCell(events, 0, 0, QStringLiteral("Refresher course"));
    TypeIntoCell(events, 0, 1, QStringLiteral("6/5/2024"));
    TypeIntoCell(events, 0, 2, QStringLiteral("5"));
    // Events keep their UUID as the tag of the first cell, unlike topics, which have it as the row
    // tag.
    const QString eventUuid = events.CellTag(0, 0).toString();
    EXPECT_EQ(LoggedSince(first),
              (QStringList{QStringLiteral("insert INSERT INTO ud.UserDataEvent2 (Duration, UUID) VALUES (1, '%1')").arg(eventUuid),
                           QStringLiteral("update ud.UserDataEvent2.Event2Name = Refresher course where UUID = %1").arg(eventUuid),
                           QStringLiteral("update ud.UserDataEvent2.StartDate_ID = %1 where UUID = %2").arg(Key(2024, 5, 6)).arg(eventUuid),
                           QStringLiteral("update ud.UserDataEvent2.Duration = 5 where UUID = %1").arg(eventUuid)}));
    // A refused overlap stores and logs nothing.
    page->Event2AddPushButton()->click();
    TypeIntoCell(events, 1, 0, QStringLiteral("Mock exam"));
    // Marked after the name is typed, so that what follows covers just the refused date; 8 May
    // lies inside the first event's 6 to 10 May.
    first = changeLog.changes.size();
    TypeIntoCell(events, 1, 1, QStringLiteral("8/5/2024"));
    EXPECT_EQ(LoggedSince(first), QStringList());
    ExpectReplicaEqual("adding and editing events");
    page->Event2Listbox_ButtonCellClicked(0, 3);
    ExpectReplicaEqual("deleting an event");
}

TEST_F(StudyPlanChangeLogTest, AResetReplaysInTheOrderItRan)
{
    SetPlan();
    // The extra topic and the event give both DELETEs of the reset rows to remove, on the replica
    // as well.
    page->btn_AddEvent1()->click();
    page->Event2AddPushButton()->click();
    ExpectReplicaEqual("setting the plan");

    const size_t first = changeLog.changes.size();
    page->ResetStudyPlan();
    const QStringList logged = LoggedSince(first);
    // The checks read up to index 6 and then need at least one setting, hence 8.
    ASSERT_GE(logged.size(), 8) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logged[0], QStringLiteral("executeSQL DELETE FROM ud.UserDataEvent1 WHERE TRUE"));
    EXPECT_TRUE(logged[1].startsWith(QStringLiteral("executeSQL INSERT INTO ud.UserDataEvent1"))) << logged[1].toStdString();
    // Read back after the reset, in the order of the ids, so that uuids[id - 1] belongs to topic
    // id.
    const QVariantList uuids = Column(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 ORDER BY Event1_ID"));
    ASSERT_EQ(uuids.size(), 4);
    // Entries 2 to 5. The new UUIDs differ from run to run, so the replica can get them only as
    // logged values. They are keyed by Event1_ID, because the UUID is the very thing being set.
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(logged[1 + id], QStringLiteral("update ud.UserDataEvent1.UUID = %1 where Event1_ID = %2").arg(uuids[id - 1].toString()).arg(id));
    EXPECT_EQ(logged[6], QStringLiteral("executeSQL DELETE FROM ud.UserDataEvent2 WHERE TRUE"));
    // Then the settings, each written and logged once.
    const QStringList settings = logged.mid(7);
    // filter() keeps the entries that contain the text, so a setting written twice during the
    // reset would count 2.
    EXPECT_EQ(settings.filter(QStringLiteral("UserDataGlobal.StudyPlanSet")).size(), 1) << settings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(settings.filter(QStringLiteral("UserDataGlobal.StudyPlanStartSQLDate")).size(), 1);
    ExpectReplicaEqual("the reset");
}

TEST_F(StudyPlanChangeLogTest, AFailedWriteLogsNothingAndASettingSetAgainIsLoggedAgain)
{
    SetPlan();
    // The event cases below need a row to act on, since an UPDATE or DELETE trigger fires per row.
    page->Event2AddPushButton()->click();
    ExpectReplicaEqual("setting the plan");
    EditableListBox& events = *page->Event2Listbox();
    ReorderEditableListBox& topics = *page->StudyPlanListBox();

    // The refusal is the middle part of a trigger definition, completed in the loop. All edits run
    // against the same page, which works because each one is refused and leaves the data as it
    // found it.
    struct Case { const char* what; const char* refusal; std::function<void()> edit; };
    const Case cases[] = {
        {"reset", "BEFORE DELETE ON ud.UserDataEvent2", [&] { page->ResetStudyPlan(); }},
        {"new topic", "BEFORE INSERT ON ud.UserDataEvent1", [&] { page->btn_AddEvent1()->click(); }},
        {"renamed topic", "BEFORE UPDATE ON ud.UserDataEvent1", [&] { TypeIntoCell(topics, 0, 0, QStringLiteral("Heart")); }},
        {"stepped topic", "BEFORE UPDATE ON ud.UserDataEvent1",
         [&] { topics.selectRow(0); page->StudyPlanSelectedEventDurationChange(7); }},
        {"reordered topics", "BEFORE UPDATE ON ud.UserDataEvent1", [&] { topics.selectRow(3); topics.DragReorderRows(0, -1); }},
        {"deleted topic", "BEFORE DELETE ON ud.UserDataEvent1", [&] { page->StudyPlanListBox_ButtonCellClicked(0, 3); }},
        {"new event", "BEFORE INSERT ON ud.UserDataEvent2", [&] { page->Event2AddPushButton()->click(); }},
        {"renamed event", "BEFORE UPDATE ON ud.UserDataEvent2", [&] { TypeIntoCell(events, 0, 0, QStringLiteral("Course")); }},
        {"dated event", "BEFORE UPDATE ON ud.UserDataEvent2", [&] { TypeIntoCell(events, 0, 1, QStringLiteral("6/5/2024")); }},
        {"deleted event", "BEFORE DELETE ON ud.UserDataEvent2", [&] { page->Event2Listbox_ButtonCellClicked(0, 3); }},
        {"setting", "BEFORE UPDATE ON ud.UserDataGlobal", [&] { SetStudyPlanTotalHours(700); }},
    };
    for (const Case& c : cases) {
        // RAISE(ABORT) undoes the statement it interrupts but leaves an open transaction standing,
        // so the rollback of the earlier steps is the page's own work.
        Run(QStringLiteral("CREATE TEMP TRIGGER Refuse %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END").arg(QLatin1String(c.refusal)));
        const size_t first = changeLog.changes.size();
        // A question first where the edit asks one, then the refused write's error prompt.
        dialogs->dialogAnswers.assign(2, DialogButton::Action);
        c.edit();
        // Not every edit uses both answers. One left over would answer a dialog of the next case.
        dialogs->dialogAnswers.clear();
        EXPECT_EQ(LoggedSince(first), QStringList()) << c.what;
        Run(QStringLiteral("DROP TRIGGER Refuse"));
        // Nothing was logged, so the replica has not moved since the last comparison. Equality
        // here therefore also shows that the refused edit left no trace in the user data.
        ExpectReplicaEqual(c.what);
    }
    // The lists show four topics and one event again, so refused adds and deletes did not stay on
    // screen either.
    EXPECT_EQ(topics.rowCount(), 4);
    EXPECT_EQ(events.rowCount(), 1);

    // A setting set to the value it holds is the user's choice all the same, and logged; start
    // dates laid out as they stand are not.
    size_t first = changeLog.changes.size();
    SetStudyPlanTotalHours(StudyPlanTotalHours());
    SetStudyPlanStartDate(StudyPlanStartDate());
    // The 588 also shows that the refused 700 from the last case did not linger as the current
    // setting.
    EXPECT_EQ(LoggedSince(first), (QStringList{QStringLiteral("update ud.UserDataGlobal.StudyPlanTotalHours = 588 where rowid = 1"),
                                               QStringLiteral("update ud.UserDataGlobal.StudyPlanStartSQLDate = 2024-03-04 where rowid = 1")}));
    first = changeLog.changes.size();
    // This lays out the start dates again, and since they come out the same, no row is written and
    // no entry made.
    page->RefreshStudyPlanListbox(true);
    EXPECT_EQ(LoggedSince(first), QStringList());

    // A log that cannot record the change keeps the write and says nothing to the user.
    changeLog.answer = false;
    const int messages = dialogs->messageBoxes.size();
    TypeIntoCell(topics, 0, 0, QStringLiteral("Cardiology"));
    EXPECT_EQ(Value(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE UUID = 'UUID-1'")), QStringLiteral("Cardiology"));
    // Counting the messages before and after shows that the rename passed without a prompt.
    EXPECT_EQ(dialogs->messageBoxes.size(), messages);
}

} // namespace
