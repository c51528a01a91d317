// The printed papers: the 150-page SAQ answer booklet laid out and saved as a PDF file, as the
// set-up window's "Answer Booklet" button writes it. Target: under 2 s.

#include "BenchStores.h"

#include "practice/papers/Module_PDFCreation.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

void BM_AnswerBooklet150Pages(benchmark::State& state)
{
    StartedStores stores;
    const QString file = stores.home.home.path() + QStringLiteral("/Answer Booklet.pdf");
    for (auto _ : state) {
        auto document = Module_PDFCreation::AnswerBookletDocument();
        document->Save(file);
        if (document->PageCount() != 150)
            state.SkipWithError("the booklet does not have 150 pages");
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_AnswerBooklet150Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
