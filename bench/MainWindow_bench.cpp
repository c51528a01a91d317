// Switching between two list pages of the main window. The fill-only case closes one page,
// makes, embeds and fills the other; the painted case waits, as a user does, for the new
// page to be shown and its frame composited: a grab of the view shows the new page. The
// painted cases, the first visits, the work left after a switch and the memory run on the
// shipped bank (argument 0) and the ten-times bank (argument 1).

#include "BenchStores.h"
#include "support/TarnwickTest.h"

#include "app/Module_Preferences.h"
#include "application/App.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "lookups/Module_Database_Lookups.h"
#include "navigation/ListLayoutInterface.h"
#include "mainwindow/TarnwickWindow.h"
#include "store/Module_Database.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEnginePage>
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

using Module_Navigation::PageEnum;

// The program started with its main window on screen; closed at the end. With `bank`, on the
// bank the benchmark's argument names.
struct OpenWindow {
    ScratchHome home;
    TarnwickWindow* window = nullptr;
    explicit OpenWindow(benchmark::State& state, bool bank = false)
    {
        ResetProgramState();
        if (bank && !PlaceBenchBank(state))
            return;
        if (!App::Instance()->OpenGuarded()) {
            state.SkipWithError("start-up failed");
            return;
        }
        // A candidate's notices on first opening each list were read long ago.
        for (const char* notice : {"FirstOpenLO", "FirstOpenSAQ", "FirstOpenMCQ", "FirstOpenViva"})
            Module_Preferences::Store().Set(QLatin1String(notice), QStringLiteral("0"));
        // The in-memory copy the SAQ page's related groups are built from, as the window's
        // opening makes it.
        Module_Database::CloneInMemory(*Module_Database::MainDatabase);
        window = new TarnwickWindow();
        window->show();
    }
    ~OpenWindow()
    {
        if (window)
            window->close();
        App::Instance()->Event_Closing();
        ResetProgramState();
        Paths::SetOverrides({});
    }
};

void BM_SwitchBetweenTwoListPages(benchmark::State& state)
{
    OpenWindow open(state);
    if (!open.window)
        return;
    bool mcqs = false;
    for (auto _ : state) {
        mcqs = !mcqs;
        open.window->GoToPage(mcqs ? PageEnum::MCQs : PageEnum::SAQs, true);
        // The page left is deleted once the switch's event has ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchBetweenTwoListPages)->Unit(benchmark::kMicrosecond);

// This process and every process started below it (the engine's), by process id.
std::vector<int> ProcessTree()
{
    std::map<int, std::vector<int>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
        if (fields.size() > 2)
            children[fields.at(2).toInt()].push_back(pid);
    }
    std::vector<int> tree{int(QCoreApplication::applicationPid())};
    for (size_t next = 0; next < tree.size(); ++next)
        for (const int child : children[tree[next]])
            tree.push_back(child);
    return tree;
}

double TreeCPUMilliseconds()
{
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const int pid : ProcessTree()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name: state is field 3, utime and stime fields 14 and 15.
        const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
        if (fields.size() > 13)
            total += (fields.at(12).toDouble() + fields.at(13).toDouble()) * tick;
    }
    return total;
}

struct TreeMemory {
    double pssKb = 0;
    double ownAnonymousKb = 0;
};

TreeMemory TreeMemoryNow()
{
    const auto field = [](int pid, const QByteArray& name) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            return 0.0;
        for (const QByteArray& line : rollup.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ').first().toDouble();
        return 0.0;
    };
    TreeMemory memory;
    for (const int pid : ProcessTree())
        memory.pssKb += field(pid, "Pss:");
    memory.ownAnonymousKb = field(int(QCoreApplication::applicationPid()), "Pss_Anon:");
    return memory;
}

// Asks the page shown to say, two animation frames from now (the second begins only once the
// first was drawn), through its channel as its own scripts would, that it has drawn.
constexpr const char* PaintedType = "benchPainted";
void AskWhenDrawn(AutoFocusHTMLViewer* view)
{
    view->page()->runJavaScript(QStringLiteral(
        "requestAnimationFrame(function () { requestAnimationFrame(function () {"
        " if (typeof executeInZumra === 'function')"
        "  executeInZumra('benchPainted', JSON.stringify({type: 'benchPainted', page: location.pathname}));"
        " }); });"));
}

// Whether two grabs of the view show the same page: sizes alike and at most one pixel in 200
// different (a caret or a fading scroll bar may differ between two visits).
bool SameFrame(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            different += p[column] != q[column];
    }
    return different * 200 <= qint64(x.width()) * x.height();
}

QImage Grab(QWidget* view) { return view ? view->grab().toImage() : QImage(); }

// Waits until the view of the page shown (`viewer()`, asked again each time) has finished a
// page whose address ends with `file` (loaded, or its body replaced in place), that page has
// reported a frame drawn and, when `composited` is given, a grab of the view shows it; false
// after 20 s. `clock` gives the moments the page finished and the frame was seen.
template <typename ViewerOf>
bool WaitUntilPainted(const ViewerOf& viewer, const QString& file, const QElapsedTimer& clock, double& loadedMs,
                      const QImage& composited = {}, double* compositedMs = nullptr, double* compositedCPU = nullptr)
{
    AutoFocusHTMLViewer* view = viewer();
    if (!view)
        return false;
    QEventLoop loop;
    bool loaded = false, painted = false, shown = composited.isNull();
    const auto check = [&] {
        if (loaded && painted && shown)
            loop.quit();
    };
    QObject::connect(view, &AutoFocusHTMLViewer::DocumentFinished, &loop, [&](bool ok) {
        loaded = ok && view->url().path().endsWith(file);
        loadedMs = clock.nsecsElapsed() / 1e6;
        if (loaded)
            AskWhenDrawn(view);
        check();
    });
    QObject::connect(view, &AutoFocusHTMLViewer::PageMessage, &loop, [&](const QString& type, const QString& json) {
        if (loaded && type == QLatin1String(PaintedType) && json.contains(file))
            painted = true;
        check();
    });
    // The frame is looked for from the click on: after each frame the view renders, a grab.
    // (Grabbing on a timer instead would keep the event-loop thread, which also runs the
    // engine's browser side, from loading the page.)
    QPointer<QQuickWindow> rendering;
    if (auto* quick = qobject_cast<QQuickWidget*>(view->focusProxy()))
        rendering = quick->quickWindow();
    if (!shown && !rendering)
        return false;
    bool grabAsked = false;
    const auto look = [&] {
        grabAsked = false;
        if (shown || !SameFrame(Grab(viewer()), composited))
            return;
        shown = true;
        if (compositedMs)
            *compositedMs = clock.nsecsElapsed() / 1e6;
        if (compositedCPU)
            *compositedCPU = TreeCPUMilliseconds();
        check();
    };
    if (!shown) {
        QObject::connect(rendering, &QQuickWindow::afterRendering, &loop, [&] {
            if (!grabAsked) {
                grabAsked = true;
                QTimer::singleShot(0, &loop, look);
            }
        });
        // The frame may be on screen already.
        QTimer::singleShot(0, &loop, look);
    }
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return loaded && painted && shown;
}

// Runs the event loop for a while, as the time a user looks at a page before the next click.
void UserPause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The view of the list page shown, asked again each time.
AutoFocusHTMLViewer* ShownListViewer()
{
    auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
    return list ? list->ListLayoutHTMLViewer() : nullptr;
}
const QString ListFile = QStringLiteral("TempListLayout.html");

// Goes to the list page and waits until it is whole and has drawn; the milliseconds from the
// click, or a negative number (the benchmark skipped) when it was not drawn.
double ShowList(benchmark::State& state, TarnwickWindow& window, PageEnum page)
{
    QElapsedTimer clock;
    clock.start();
    double loadedMs = 0;
    window.GoToPage(page, true);
    if (WaitUntilPainted(ShownListViewer, ListFile, clock, loadedMs))
        return clock.nsecsElapsed() / 1e6;
    state.SkipWithError("the page was not drawn");
    return -1;
}

// From the click to the list page loaded, drawn and composited, on the bank of the argument: the
// other list after each list, or, `fromDashboard`, the SAQs after each visit of the dashboard
// (as a click on its tile), whose chart has drawn and whose spare has been decided.
void TimeListSwitches(benchmark::State& state, bool fromDashboard, bool workAfter = false)
{
    OpenWindow open(state, true);
    if (!open.window)
        return;
    const auto viewer = ShownListViewer;
    const QString& file = ListFile;
    // Each page twice, to learn what its settled frame looks like once its first-open notice
    // has gone.
    QImage frames[2];
    for (const bool mcqs : {true, false, true, false}) {
        if (ShowList(state, *open.window, mcqs ? PageEnum::MCQs : PageEnum::SAQs) < 0)
            return;
        UserPause(1000);
        frames[mcqs] = Grab(viewer());
    }
    std::vector<double> times, loadTimes, fillTimes, paintTimes, afterTimes;
    int viewersReused = 0, documentsKept = 0;
    bool mcqs = false;
    for (auto _ : state) {
        mcqs = fromDashboard ? false : !mcqs;
        if (fromDashboard) {
            state.PauseTiming();
            open.window->GoToPage(PageEnum::Dashboard, true);
            UserPause(1000);
            state.ResumeTiming();
        }
        const AutoFocusHTMLViewer* before = fromDashboard ? SpareViewer::Current() : viewer();
        // A document that stays in the view loads nothing: no load starts in it.
        bool loadStarted = false;
        QMetaObject::Connection started;
        if (before)
            started = QObject::connect(before, &QWebEngineView::loadStarted, [&] { loadStarted = true; });
        QElapsedTimer clock;
        clock.start();
        open.window->GoToPage(mcqs ? PageEnum::MCQs : PageEnum::SAQs, true);
        viewersReused += before && viewer() == before;
        fillTimes.push_back(clock.nsecsElapsed() / 1e6);
        double loadedMs = 0, compositedMs = 0, compositedCPU = 0;
        if (!WaitUntilPainted(viewer, file, clock, loadedMs, frames[mcqs], &compositedMs, workAfter ? &compositedCPU : nullptr)) {
            state.SkipWithError("the page was not drawn and composited");
            break;
        }
        paintTimes.push_back(clock.nsecsElapsed() / 1e6);
        times.push_back(compositedMs);
        loadTimes.push_back(loadedMs);
        QObject::disconnect(started);
        documentsKept += before && viewer() == before && !loadStarted;
        if (workAfter) {
            // What the program and its pages still do once the new page is in the window, for
            // a second while the user looks at it.
            UserPause(int(std::max(0.0, compositedMs + 1000 - clock.nsecsElapsed() / 1e6)));
            const double after = TreeCPUMilliseconds() - compositedCPU;
            afterTimes.push_back(after);
            state.SetIterationTime(after / 1000);
            continue;
        }
        state.PauseTiming();
        UserPause(1000);
        state.ResumeTiming();
    }
    if (times.empty())
        return;
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    // From the click to the first grab that shows the new page.
    state.counters["median_ms"] = median(times);
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    // When the page had reported its second animation frame and the frame was seen, whichever
    // came last.
    state.counters["painted_median_ms"] = median(paintTimes);
    // When the page finished (loaded or replaced), for telling loading from drawing.
    state.counters["loaded_median_ms"] = median(loadTimes);
    state.counters["filled_median_ms"] = median(fillTimes);
    // Switches whose page came into the view of the page left (from the dashboard: the spare),
    // and of those, the ones whose document stayed (its body replaced, no load).
    state.counters["viewers_reused"] = viewersReused;
    state.counters["documents_kept"] = documentsKept;
    if (!afterTimes.empty())
        state.counters["after_cpu_median_ms"] = median(afterTimes);
}

void BM_ListPageSwitchToPainted(benchmark::State& state) { TimeListSwitches(state, false); }
BENCHMARK(BM_ListPageSwitchToPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_DashboardTileToPaintedList(benchmark::State& state) { TimeListSwitches(state, true); }
BENCHMARK(BM_DashboardTileToPaintedList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The CPU time the program and its pages' processes take in the second after a list tab to
// list tab switch has reached the window (the time shown is that CPU time).
void BM_CPUAfterListSwitchPainted(benchmark::State& state) { TimeListSwitches(state, false, true); }
BENCHMARK(BM_CPUAfterListSwitchPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

// The first visit of the lists in a session: from the dashboard to the SAQ list (its tile),
// then to the MCQ, objectives and viva lists, each from the click until the page is whole and
// has drawn twice; the time shown is the MCQ list's, each iteration a start of the program.
void BM_FirstListVisitsToPainted(benchmark::State& state)
{
    std::vector<double> saq, mcq, lo, viva;
    for (auto _ : state) {
        OpenWindow open(state, true);
        if (!open.window)
            return;
        open.window->GoToPage(PageEnum::Dashboard, true);
        // The start's own work (the spare viewer, the lookups) is done by the time a user clicks.
        UserPause(2000);
        const std::pair<PageEnum, std::vector<double>*> visits[] = {
            {PageEnum::SAQs, &saq}, {PageEnum::MCQs, &mcq}, {PageEnum::LearningObjectives, &lo}, {PageEnum::Vivas, &viva}};
        for (const auto& [page, times] : visits) {
            const double shown = ShowList(state, *open.window, page);
            if (shown < 0)
                return;
            times->push_back(shown);
            UserPause(1000);
        }
        state.SetIterationTime(mcq.back() / 1000);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["saq_first_median_ms"] = median(saq);
    state.counters["mcq_first_median_ms"] = median(mcq);
    state.counters["lo_first_median_ms"] = median(lo);
    state.counters["viva_first_median_ms"] = median(viva);
}
BENCHMARK(BM_FirstListVisitsToPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The memory of the program's processes with a list page shown, each list page (objectives,
// SAQs, MCQs, vivas) and the dashboard shown once before: the sum of the processes'
// proportional set sizes, and the program's own anonymous memory (MiB, as counters).
void BM_MemoryWithListPageShown(benchmark::State& state)
{
    OpenWindow open(state, true);
    if (!open.window)
        return;
    for (auto _ : state) {
        for (const PageEnum page : {PageEnum::LearningObjectives, PageEnum::SAQs, PageEnum::MCQs, PageEnum::Vivas, PageEnum::SAQs}) {
            if (ShowList(state, *open.window, page) < 0)
                return;
            UserPause(1000);
        }
        UserPause(3000);
        const TreeMemory memory = TreeMemoryNow();
        state.counters["pss_sum_mib"] = memory.pssKb / 1024.0;
        state.counters["own_anonymous_mib"] = memory.ownAnonymousKb / 1024.0;
        state.SetIterationTime(1e-3);
    }
}
BENCHMARK(BM_MemoryWithListPageShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
