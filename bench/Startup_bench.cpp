// Start-up to the main window on screen: first start (empty application-data folder) and a
// later start (resources already copied).

#include "BenchStores.h"
#include "support/TarnwickTest.h"
#include "support/NetGuard.h"

#include "application/App.h"
#include "app/EditionSettings.h"
#include "app/FileTypes.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Paths.h"

#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

struct BenchHome {
    ScratchHome home;
    BenchHome()
    {
    }
};

void StartOnce(App& app) { StartToMainWindow(app); }

void StopOnce(App& app)
{
    app.MainWindow()->close();
    app.Event_Closing();
    ResetProgramState();
}

void BM_FirstStartToMainWindow(benchmark::State& state)
{
    App& app = *App::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        BenchHome home;
        state.ResumeTiming();
        StartOnce(app);
        state.PauseTiming();
        StopOnce(app);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStartToMainWindow)->Unit(benchmark::kMillisecond);

// Starts after a first one, in the home in force.
void TimeLaterStarts(benchmark::State& state)
{
    App& app = *App::Instance();
    StartOnce(app);
    StopOnce(app);
    for (auto _ : state) {
        StartOnce(app);
        state.PauseTiming();
        StopOnce(app);
        state.ResumeTiming();
    }
}

void BM_LaterStartToMainWindow(benchmark::State& state)
{
    BenchHome home;
    TimeLaterStarts(state);
}
BENCHMARK(BM_LaterStartToMainWindow)->Unit(benchmark::kMillisecond);

// The same with a user data store of about 30 MB, which the opening checks page by page.
void BM_LaterStartToMainWindow30MBUserData(benchmark::State& state)
{
    StartedStores stores;
    stores.GrowUserData(30);
    ResetProgramState();
    TimeLaterStarts(state);
}
BENCHMARK(BM_LaterStartToMainWindow30MBUserData)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    NetGuard::RunGuarded(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    FileTypes::InitFileTypes();
    App app(argc, argv);
    app.AddMenuHandlers();
    Platform::SetDialogs(std::make_unique<FakeDialogs>());
    Edition::SetSettings(TestEdition());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return NetGuard::Finish(0);
}
