// The dashboard at start-up: a later start until the main window is on screen, next to the
// same start until the dashboard is filled (its time-to-exam chart page loaded and its bars
// sent); and building and filling the dashboard again in an open window.

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "navigation/Module_Navigation.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

using Module_Navigation::PageEnum;

cc_Dashboard* ShownDashboard() { return qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data()); }

// Runs the event loop until the dashboard's chart has sent its bars; false after 20 s.
bool WaitForBars(cc_Dashboard* page)
{
    if (!page)
        return false;
    QEventLoop loop;
    bool shown = false;
    QObject::connect(page->TimeToExamChartHTMLViewer(), &BarChartHTMLViewer::BarsShown, &loop, [&] {
        shown = true;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return shown;
}

void WaitForWindow(TarnwickWindow* window)
{
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Stop(App& app)
{
    app.MainWindow()->close();
    app.Event_Closing();
    ResetProgramState();
}

// Starts the program with its window on screen; false after a failed start.
bool Start(App& app)
{
    ResetProgramState();
    if (!app.OpenGuarded())
        return false;
    app.MakeDefaultView();
    WaitForWindow(app.MainWindow());
    return true;
}

// One start, timed until the window is on screen and, with `filled`, until the dashboard has
// sent its bars (the times are added to windowMs and filledMs), then stopped untimed; what
// went wrong, or nullptr.
const char* TimeOneStart(benchmark::State& state, App& app, bool filled, double& windowMs, double& filledMs)
{
    QElapsedTimer clock;
    clock.start();
    ResetProgramState();
    if (!app.OpenGuarded())
        return "start-up failed";
    app.MakeDefaultView();
    // The chart's page may finish loading while the window is being exposed.
    cc_Dashboard* page = ShownDashboard();
    bool bars = false;
    QMetaObject::Connection watch;
    if (page)
        watch = QObject::connect(page->TimeToExamChartHTMLViewer(), &BarChartHTMLViewer::BarsShown, [&] { bars = true; });
    WaitForWindow(app.MainWindow());
    windowMs += clock.nsecsElapsed() / 1e6;
    if (filled && !bars && !WaitForBars(page))
        return "the dashboard's chart never showed its bars";
    QObject::disconnect(watch);
    filledMs += clock.nsecsElapsed() / 1e6;
    state.PauseTiming();
    Stop(app);
    state.ResumeTiming();
    return nullptr;
}

// Later starts (resources copied by a first one) on the shipped bank (argument 0) or the
// ten-times bank (argument 1); `filled` waits for the dashboard's bars as well. Counters: the
// mean time to the window on screen and to the filled dashboard.
void TimeStarts(benchmark::State& state, bool filled)
{
    ScratchHome home;
    if (!PlaceBenchBank(state))
        return;
    App& app = *App::Instance();
    if (!Start(app))
        return state.SkipWithError("start-up failed");
    // The working copy as a later start finds it: made at an earlier start, not moments ago.
    {
        QFile copy(QDir(Module_Utilities::AppDataFolder()).filePath(Module_Global::App_().DatabaseFilename));
        if (!copy.open(QIODevice::ReadWrite) ||
            !copy.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime))
            return state.SkipWithError("the working copy was not found");
    }
    Stop(app);
    double windowMs = 0, filledMs = 0;
    for (auto _ : state)
        if (const char* failure = TimeOneStart(state, app, filled, windowMs, filledMs))
            return state.SkipWithError(failure);
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowMs / n;
    if (filled)
        state.counters["filled_ms"] = filledMs / n;
}

void BM_LaterStartToWindow(benchmark::State& state) { TimeStarts(state, false); }
BENCHMARK(BM_LaterStartToWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_LaterStartToFilledDashboard(benchmark::State& state) { TimeStarts(state, true); }
BENCHMARK(BM_LaterStartToFilledDashboard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

// A bundle in `folder` whose question bank is `bank`, its other folders and files the test
// bundle's own; false when it could not be made.
bool MakeBundleWithBank(const QString& folder, const QString& bank)
{
    const QDir source(TestBundleFolder());
    QDir().mkpath(folder + QStringLiteral("/Database"));
    bool made = true;
    for (const QString& name : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != QLatin1String("Database"))
            made = QFile::link(source.filePath(name), QDir(folder).filePath(name)) && made;
    const QDir database(source.filePath(QStringLiteral("Database")));
    for (const QString& name : database.entryList(QDir::Files))
        made = QFile::link(name == QLatin1String("encryptDUZORQB.db") ? bank : database.filePath(name),
                           QDir(folder).filePath(QStringLiteral("Database/") + name)) && made;
    return made;
}

// First starts (a fresh home, so the bank is copied and the user data made) on the shipped
// bank (argument 0) or the ten-times bank (argument 1): until the window is on screen and
// until the dashboard's bars are sent. Counters: the mean times. The engine has started in
// this process before the first of them.
void BM_FirstStartToFilledDashboard(benchmark::State& state)
{
    const QString bank = BenchBankOrSkip(state);
    if (bank.isEmpty())
        return;
    App& app = *App::Instance();
    double windowMs = 0, filledMs = 0;
    // Each start's home goes while the next is made, untimed.
    std::optional<ScratchHome> home;
    for (auto _ : state) {
        state.PauseTiming();
        home.reset();
        home.emplace();
        const QString root = home->home.path();
        const QString bundle = root + QStringLiteral("/bundle");
        if (!MakeBundleWithBank(bundle, bank))
            return state.SkipWithError("the bundle was not made");
        Paths::SetOverrides({bundle, root + QStringLiteral("/appdata"), root + QStringLiteral("/tmp"), root + QStringLiteral("/Documents")});
        state.ResumeTiming();
        if (const char* failure = TimeOneStart(state, app, true, windowMs, filledMs))
            return state.SkipWithError(failure);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowMs / n;
    state.counters["filled_ms"] = filledMs / n;
}
BENCHMARK(BM_FirstStartToFilledDashboard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

// Going home in an open window: the dashboard made, embedded and filled (its chart page
// loads later, from the event loop).
void BM_DashboardBuildAndFill(benchmark::State& state)
{
    ScratchHome home;
    App& app = *App::Instance();
    if (!Start(app))
        return state.SkipWithError("start-up failed");
    TarnwickWindow* window = app.MainWindow();
    for (auto _ : state) {
        window->GoToPage(PageEnum::Dashboard, true);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Stop(app);
}
BENCHMARK(BM_DashboardBuildAndFill)->Unit(benchmark::kMillisecond);

} // namespace
