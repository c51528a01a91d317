// Switching between two list pages of the main window: closing one page, making, embedding
// and filling the other.

#include "support/TarnwickTest.h"

#include "app/App.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_SwitchBetweenTwoListPages(benchmark::State& state)
{
    QTemporaryDir home;
    for (const char* folder : {"/appdata", "/tmp", "/Documents"})
        QDir().mkpath(home.path() + QLatin1String(folder));
    Paths::SetOverrides({QStringLiteral(TARNWICK_TEST_BUNDLE), home.path() + QStringLiteral("/appdata"),
                         home.path() + QStringLiteral("/tmp"), home.path() + QStringLiteral("/Documents")});
    App& app = *App::Instance();
    ResetProgramState();
    if (!app.OpenGuarded()) {
        state.SkipWithError("start-up failed");
        return;
    }
    auto* window = new TarnwickWindow();
    window->show();
    bool mcqs = false;
    for (auto _ : state) {
        mcqs = !mcqs;
        window->GoToPage(mcqs ? Module_Navigation::PageEnum::MCQs : Module_Navigation::PageEnum::SAQs, true);
        // The page left is deleted once the switch's event has ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    window->close();
    app.Event_Closing();
    ResetProgramState();
    Paths::SetOverrides({});
}
BENCHMARK(BM_SwitchBetweenTwoListPages)->Unit(benchmark::kMicrosecond);

} // namespace
