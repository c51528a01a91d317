// The study plan in the real main window on the shipped bank: a plan set from a preset with
// a start day picked in the month picker, topics reordered by dragging, an event typed in,
// and all of it on the calendar and in the user data. The same window renders the pictures
// tools/screenshots/studyplan.sh asks for.

#include "mainwindow/MainWindowTestSupport.h"
#include "planning/PlanningTestSupport.h"

#include "calendar/ui/CalendarContainerControl.h"
#include "calendar/ui/CalendarNavButton.h"
#include "calendar/ui/DatePickerNavButton.h"
#include "calendar/ui/win_DatePicker.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/ReorderEditableListBox.h"
#include "controls/RollbackTextField.h"
#include "platform/Clock.h"
#include "platform/Sqlite.h"
#include "studyplan/Module_StudyPlan.h"
#include "studyplan/ui/cc_StudyPlan.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace {

using Module_Navigation::PageEnum;

using PlanningTest::Click;
using PlanningTest::TypeIntoCell;

// Drags a row of the list onto another with the mouse's drag events.
void DragRow(ReorderEditableListBox& list, int from, int to)
{
    list.setCurrentCell(from, 0);
    std::unique_ptr<QMimeData> rows(list.model()->mimeData({list.model()->index(from, 0)}));
    const QPoint source = list.visualRect(list.model()->index(from, 0)).center();
    const QPoint target = list.visualRect(list.model()->index(to, 0)).center();
    QDragEnterEvent enter(source, Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(target, Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    QDropEvent drop(target, Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);
}

class StudyPlanEndToEndTest : public MainWindowTest::Fixture {
protected:
    void TearDown() override
    {
        Clock::SetNow({});
        MainWindowTest::Fixture::TearDown();
    }
    // The program open on the study-plan page, on Wednesday 8 January 2025.
    cc_StudyPlan& OpenStudyPlan()
    {
        Clock::SetNow([] { return QDateTime(QDate(2025, 1, 8), QTime(9, 30)); });
        OpenProgram();
        TarnwickWindow& window = Window();
        window.show();
        window.GoToPage(PageEnum::StudyPlan, true);
        MainWindowTest::DeleteLaterNow();
        auto* page = qobject_cast<cc_StudyPlan*>(Module_Navigation::mSelectedPrimaryLayout.data());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Picks a day in the start date's picker with its menus and the mouse.
    static void PickStartDay(cc_StudyPlan& page, const QDate& date)
    {
        CalendarNavButton* button = page.StudyPlanStartDateCalendarNavButton();
        Click(button, QPoint(5, 5));
        win_DatePicker* picker = button->DatePicker();
        ASSERT_NE(picker, nullptr);
        picker->YearPopup()->setCurrentIndex(picker->YearPopup()->findText(QString::number(date.year())));
        picker->MonthPopup()->setCurrentIndex(date.month() - 1);
        ASSERT_EQ(picker->SelectedMonth(), QDate(date.year(), date.month(), 1));
        const int day = date.day();
        for (int index = 0; index < win_DatePicker::CellCount; ++index) {
            DatePickerNavButton* cell = picker->CalendarDateButton(index);
            if (cell->isVisibleTo(picker) && cell->CaptionText == QString::number(day)) {
                Click(cell, QPoint(5, 5));
                break;
            }
        }
        MainWindowTest::DeleteLaterNow();
    }
    static QVariant Stored(const QString& sql, const QVariantList& values = {})
    {
        const auto rows = Module_Database::MainDatabase->Select(sql, values);
        return rows->EndOfFile() ? QVariant() : rows->Field(0);
    }
};

TEST_F(StudyPlanEndToEndTest, APlanFromAPresetReorderedWithAnEventShowsOnTheCalendar)
{
    cc_StudyPlan& page = OpenStudyPlan();
    ReorderEditableListBox& topics = *page.StudyPlanListBox();
    ASSERT_GE(topics.rowCount(), 10);
    EXPECT_FALSE(topics.isEnabled());

    page.StudyPlanAverageBevelButton()->click();
    PickStartDay(page, QDate(2025, 1, 13));   // a Monday
    EXPECT_EQ(page.StudyPlanStartDateTextField()->text(), QStringLiteral("Mon 13 Jan 2025"));
    page.SetStudyPlanPushButton()->click();
    ASSERT_TRUE(Module_StudyPlan::StudyPlanSet());
    ASSERT_TRUE(topics.isEnabled());

    // The third topic dragged to the top starts the plan.
    const QString third = topics.item(2, 0)->text();
    const QString first = topics.item(0, 0)->text();
    DragRow(topics, 2, 0);
    EXPECT_EQ(topics.item(0, 0)->text(), third);
    EXPECT_EQ(topics.item(1, 0)->text(), first);
    EXPECT_EQ(topics.item(0, 1)->text(), QStringLiteral("13 Jan 2025"));

    // A refresher course of three days in March.
    EditableListBox& events = *page.Event2Listbox();
    page.Event2AddPushButton()->click();
    TypeIntoCell(events, 0, 0, QStringLiteral("Refresher course"));
    TypeIntoCell(events, 0, 1, QStringLiteral("10/03/2025"));
    TypeIntoCell(events, 0, 2, QStringLiteral("3"));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();

    // The calendar starts on this week's Monday, 6 January; the plan on the 13th.
    const WeekRowList& calendar = *page.StudyPlanCalendarContainerControl()->CalendarListbox();
    ASSERT_EQ(calendar.RowCount(), 156);
    EXPECT_EQ(calendar.Week(0).days[0].date, QDate(2025, 1, 6));
    EXPECT_TRUE(calendar.Week(0).days[6].topic.isEmpty());
    EXPECT_EQ(calendar.Week(1).days[0].topic, third);
    EXPECT_EQ(calendar.Week(1).days[0].topicRun, CalendarRunCodes::First);
    // 10 March 2025 is the Monday of week 9.
    EXPECT_EQ(calendar.Week(9).days[0].event, QStringLiteral("Refresher course"));
    EXPECT_EQ(calendar.Week(9).days[2].eventRun, CalendarRunCodes::Last);
    EXPECT_TRUE(calendar.Week(9).days[3].event.isEmpty());

    // Stored: the order, the start days and the event.
    EXPECT_EQ(Stored(QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 ORDER BY SortIndex LIMIT 1")), third);
    EXPECT_EQ(Stored(QStringLiteral("SELECT MIN(StartDate_ID) FROM ud.UserDataEvent1")).toLongLong(),
              QDate(1904, 1, 1).daysTo(QDate(2025, 1, 13)));
    EXPECT_EQ(Stored(QStringLiteral("SELECT StartDate_ID FROM ud.UserDataEvent2")).toLongLong(),
              QDate(1904, 1, 1).daysTo(QDate(2025, 3, 10)));
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataEvent1 WHERE UUID IS NULL OR UUID = ''")).toInt(), 0);

    // Shown again, the page reads it all back.
    Window().GoToPage(PageEnum::Dashboard, true);
    MainWindowTest::DeleteLaterNow();
    Window().GoToPage(PageEnum::StudyPlan, true);
    MainWindowTest::DeleteLaterNow();
    auto* again = qobject_cast<cc_StudyPlan*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->StudyPlanListBox()->item(0, 0)->text(), third);
    EXPECT_EQ(again->Event2Listbox()->item(0, 1)->text(), QStringLiteral("10 Mar 2025"));
    EXPECT_EQ(again->StudyPlanTotalHoursTextField()->text(), QStringLiteral("1000"));
    EXPECT_FALSE(again->SetStudyPlanPushButton()->isEnabled());
}

// Runs everywhere; only with TARNWICK_SCREENSHOTS set does it keep the pictures.
TEST_F(StudyPlanEndToEndTest, ScreenshotsOfThePageAndThePickerInThreeThemes)
{
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    cc_StudyPlan& page = OpenStudyPlan();
    const char* const themes[] = {"Classic", "Calm", "Firewood"};
    const auto save = [&](QWidget& widget, const QString& name) {
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull()) << name.toStdString();
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shot.save(folder + QStringLiteral("/studyplan-") + name + QStringLiteral(".png"))) << name.toStdString();
        }
    };
    const auto picture = [&](const char* theme, const QString& kind) {
        Module_Themes::SetTheme(Module_Themes::ThemeByName(QString::fromLatin1(theme))->ThemeEnum);
        QCoreApplication::processEvents();
        save(Window(), kind + QLatin1Char('-') + QString::fromLatin1(theme).toLower());
    };
    // Before the plan is set: the settings open, the lists locked.
    page.StudyPlanAverageBevelButton()->click();
    EXPECT_FALSE(page.SetStudyPlanPushButton()->isHidden());
    for (const char* theme : themes)
        picture(theme, QStringLiteral("settings"));

    page.StudyPlanEfficientBevelButton()->click();
    PickStartDay(page, QDate(2025, 1, 6));
    page.SetStudyPlanPushButton()->click();
    page.Event2AddPushButton()->click();
    TypeIntoCell(*page.Event2Listbox(), 0, 0, QStringLiteral("Refresher course"));
    TypeIntoCell(*page.Event2Listbox(), 0, 1, QStringLiteral("20/01/2025"));
    TypeIntoCell(*page.Event2Listbox(), 0, 2, QStringLiteral("4"));
    Module_Database::MainDatabase->Execute(QStringLiteral("UPDATE ud.UserDataGlobal SET WrittenExamSQLDate = '2025-01-29'"));
    page.StudyPlanCalendarContainerControl()->PopulateCalendar();
    page.StudyPlanListBox()->selectRow(1);
    // The set plan holds the event, and the plan starts where it was picked.
    ASSERT_EQ(page.Event2Listbox()->rowCount(), 1);
    EXPECT_EQ(page.Event2Listbox()->item(0, 0)->text(), QStringLiteral("Refresher course"));
    EXPECT_EQ(Module_StudyPlan::StudyPlanStartDate().date(), QDate(2025, 1, 6));

    for (const char* theme : themes) {
        picture(theme, QStringLiteral("plan"));
        // The picker as it opens on the plan's start date; Cancel closes it.
        CalendarNavButton* button = page.StudyPlanStartDateCalendarNavButton();
        button->SetupDatePicker(Module_StudyPlan::StudyPlanStartDate());
        QCoreApplication::processEvents();
        ASSERT_NE(button->DatePicker(), nullptr);
        EXPECT_EQ(button->DatePicker()->ActiveDate(), QDate(2025, 1, 6));
        save(*button->DatePicker(), QStringLiteral("picker-") + QString::fromLatin1(theme).toLower());
        button->DatePicker()->CancelButton()->click();
        MainWindowTest::DeleteLaterNow();
        EXPECT_EQ(button->DatePicker(), nullptr);
    }
}

} // namespace
