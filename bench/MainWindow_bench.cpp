// Switching between two list pages of the main window. The fill-only case closes one page,
// makes, embeds and fills the other; the painted case waits, as a user does, for the new
// page to be shown and its frame composited: a grab of the view shows the new page.

#include "support/TarnwickTest.h"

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

#include <algorithm>
#include <vector>

namespace {

using Module_Navigation::PageEnum;

// The program started on the shipped bank with its main window on screen; closed at the end.
struct OpenWindow {
    ScratchHome home;
    TarnwickWindow* window = nullptr;
    explicit OpenWindow(benchmark::State& state)
    {
        ResetProgramState();
        if (!App::Instance()->OpenGuarded()) {
            state.SkipWithError("start-up failed");
            return;
        }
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
                      const QImage& composited = {}, double* compositedMs = nullptr)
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

// From the click to the list page loaded, drawn and composited, on the shipped bank: the
// other list after each list, or, `fromDashboard`, the SAQs after each visit of the dashboard
// (as a click on its tile), whose chart has drawn and whose spare has been decided.
void TimeListSwitches(benchmark::State& state, bool fromDashboard)
{
    OpenWindow open(state);
    if (!open.window)
        return;
    const QString file = QStringLiteral("TempListLayout.html");
    const auto viewer = [] {
        auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
        return list ? list->ListLayoutHTMLViewer() : nullptr;
    };
    // Each page twice, to learn what its settled frame looks like once its first-open notice
    // has gone.
    QImage frames[2];
    for (const bool mcqs : {true, false, true, false}) {
        QElapsedTimer clock;
        clock.start();
        double loadedMs = 0;
        open.window->GoToPage(mcqs ? PageEnum::MCQs : PageEnum::SAQs, true);
        if (!WaitUntilPainted(viewer, file, clock, loadedMs)) {
            state.SkipWithError("the page was not drawn");
            return;
        }
        UserPause(1000);
        frames[mcqs] = Grab(viewer());
    }
    std::vector<double> times, loadTimes, fillTimes, paintTimes;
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
        double loadedMs = 0, compositedMs = 0;
        if (!WaitUntilPainted(viewer, file, clock, loadedMs, frames[mcqs], &compositedMs)) {
            state.SkipWithError("the page was not drawn and composited");
            break;
        }
        paintTimes.push_back(clock.nsecsElapsed() / 1e6);
        times.push_back(compositedMs);
        loadTimes.push_back(loadedMs);
        QObject::disconnect(started);
        documentsKept += before && viewer() == before && !loadStarted;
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
}

void BM_ListPageSwitchToPainted(benchmark::State& state) { TimeListSwitches(state, false); }
BENCHMARK(BM_ListPageSwitchToPainted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_DashboardTileToPaintedList(benchmark::State& state) { TimeListSwitches(state, true); }
BENCHMARK(BM_DashboardTileToPaintedList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
