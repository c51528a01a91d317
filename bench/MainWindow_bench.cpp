// Switching between two list pages of the main window: closing one page, making, embedding
// and filling the other.

#include "support/TarnwickTest.h"

#include "app/App.h"
#include "lookups/Module_Database_Lookups.h"
#include "mainwindow/TarnwickWindow.h"
#include "store/Module_Database.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_SwitchBetweenTwoListPages(benchmark::State& state)
{
    ScratchHome home;
    App& app = *App::Instance();
    ResetProgramState();
    if (!app.OpenGuarded()) {
        state.SkipWithError("start-up failed");
        return;
    }
    // The in-memory copy the SAQ page's related groups are built from, as the window's
    // opening makes it.
    Module_Database::CloneInMemory(*Module_Database::MainDatabase);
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
