// Painting the paper analysis grid on the shipped bank (argument 0) and the ten-times bank
// (argument 1, skipped when it has not been built), at the screen's pixel ratio (run with
// QT_SCALE_FACTOR=2 for a high-resolution screen). The new-data frame rebuilds the picture
// of the rows and draws header and rows, as after a refresh or a resize; the scrolled frame
// moves one row and draws what is in view. Target: under 16 ms a frame on the scaled bank.

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/EditionSettings.h"
#include "app/Module_Global.h"
#include "lookups/Module_Database_Lookups.h"
#include "papers/DBGroupsClass.h"
#include "papers/PaperAnalysisListboxCanvasContainer.h"
#include "papers/cc_PaperAnalysis.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

namespace Db = Module_Database;

// The bank read-only as the main connection with the program's settings and theme, the topic
// colours loaded and the analysis page filled at its design size; all dropped at the end.
struct GridBench {
    QTemporaryDir home;
    std::shared_ptr<Sqlite::Connection> bank;
    std::unique_ptr<cc_PaperAnalysis> page;

    explicit GridBench(benchmark::State& state)
    {
        const QString path = BenchBankOrSkip(state);
        if (path.isEmpty())
            return;
        StartBenchProgram(home);
        bank = Sqlite::Connection::Open(path, Db::EncryptKey(), false, true);
        Db::MainDatabase = bank;
        Db::ResetLookups();
        Db::CloneInMemory(*bank);
        Module_Global::LoadTopicColours();
        page = std::make_unique<cc_PaperAnalysis>();
        page->resize(1110, 660);
        page->show();
        page->RefreshPaperAnalysis();
        QCoreApplication::processEvents();
        PaperAnalysisListboxCanvasContainer& grid = *page->PaperAnalysisScrollContainer();
        state.counters["papers"] = grid.Cell().Rows();
        state.counters["topics"] = grid.Cell().Columns();
        state.counters["ratio"] = grid.devicePixelRatioF();
    }
    ~GridBench()
    {
        page.reset();
        Module_Global::DBGroups.reset();
        Db::ResetLookups();
        Db::MainDatabase.reset();
        ResetProgramState();
        Paths::SetOverrides({});
    }
};

void BM_PaperAnalysisGridNewDataFrame(benchmark::State& state)
{
    GridBench bench(state);
    if (!bench.page)
        return;
    PaperAnalysisListboxCanvasContainer& grid = *bench.page->PaperAnalysisScrollContainer();
    const CountTable cell = grid.Cell();
    for (auto _ : state) {
        grid.SetCell(cell);
        grid.PaperAnalysisHeaderCanvas()->repaint();
        grid.ScrollingCanvas()->repaint();
    }
}
BENCHMARK(BM_PaperAnalysisGridNewDataFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PaperAnalysisGridScrolledFrame(benchmark::State& state)
{
    GridBench bench(state);
    if (!bench.page)
        return;
    PaperAnalysisListboxCanvasContainer& grid = *bench.page->PaperAnalysisScrollContainer();
    QScrollBar& scrollBar = *grid.CanvasScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value + PaperAnalysisListboxCanvasContainer::RowHeight > scrollBar.maximum() ? 0 : value + PaperAnalysisListboxCanvasContainer::RowHeight;
        scrollBar.setValue(value);
        grid.ScrollingCanvas()->repaint();
    }
}
BENCHMARK(BM_PaperAnalysisGridScrolledFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
