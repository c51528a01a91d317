// Filling the study-plan page from a set plan on the shipped bank: settings, the topic and
// event lists and the week-row calendar of 1,092 days (target: under 100 ms); and the
// calendar's fill alone, as the dashboard repeats it.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "calendar/ui/CalendarContainerControl.h"
#include "calendar/Module_Calendar.h"
#include "navigation/Module_Navigation.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "studyplan/Module_StudyPlan.h"
#include "studyplan/ui/cc_StudyPlan.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// The program opened on the shipped bank with a set plan and a few other events.
bool OpenWithSetPlan(benchmark::State& state)
{
    ResetProgramState();
    if (!App::Instance()->OpenGuarded()) {
        state.SkipWithError("start-up failed");
        return false;
    }
    Module_StudyPlan::SetStudyPlanTotalHours(1000);
    Module_StudyPlan::SetStudyPlanDaysOfStudy(350);
    Module_StudyPlan::SetStudyPlanStartDate(Module_Calendar::TodaysDate().addDays(-30));
    Module_StudyPlan::SetEvent1StartDates();
    Module_StudyPlan::SetStudyPlanSet(true);
    const qint64 today = Module_Calendar::DateID(Module_Calendar::TodaysDate());
    for (int event = 0; event < 5; ++event)
        Module_Database::MainDatabase->Execute(
            QStringLiteral("INSERT INTO ud.UserDataEvent2 (Duration, StartDate_ID, Event2Name, UUID) VALUES (3, ?, ?, ?)"),
            {today + 40 * event, QStringLiteral("Course %1").arg(event), QStringLiteral("E-%1").arg(event)});
    return true;
}

void Close()
{
    Module_Navigation::mSelectedPrimaryLayout = nullptr;
    App::Instance()->Event_Closing();
    ResetProgramState();
    Paths::SetOverrides({});
}

void BM_FillStudyPlanPage(benchmark::State& state)
{
    ScratchHome home;
    if (!OpenWithSetPlan(state))
        return;
    auto page = std::make_unique<cc_StudyPlan>();
    page->resize(1180, 660);
    page->show();
    Module_Navigation::mSelectedPrimaryLayout = page.get();
    for (auto _ : state) {
        page->PopulateStudyPlan();
        // The page is drawn as the window shows it.
        page->repaint();
    }
    page.reset();
    Close();
}
BENCHMARK(BM_FillStudyPlanPage)->Unit(benchmark::kMillisecond);

void BM_FillWeekRowCalendar(benchmark::State& state)
{
    ScratchHome home;
    if (!OpenWithSetPlan(state))
        return;
    CalendarContainerControl calendar;
    calendar.resize(280, 536);
    calendar.show();
    for (auto _ : state) {
        calendar.PopulateCalendar();
        calendar.repaint();
    }
    state.counters["weeks"] = calendar.CalendarListbox()->RowCount();
    Close();
}
BENCHMARK(BM_FillWeekRowCalendar)->Unit(benchmark::kMillisecond);

} // namespace
