// The viewer the next page takes: the page left hands its viewer on (one living view per
// switch, under the same channel rules, cut off from the page it came from; from list to list
// its document stays, and across a dashboard visit too, whose chart keeps a view of its own);
// a spare is made only where the page shown has no viewer; a view whose render process ended
// is never taken again; a switch while a page still loads, a switch during a running test and
// a spare that fails to start each end with one page shown, its channel working, and no
// viewer left over.

#include "MainWindowTestSupport.h"

#include "app/Module_Utilities.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "html/Module_Web.h"
#include "practice/Module_Test.h"
#include "platform/Sqlite.h"
#include "support/PageTestSupport.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <QApplication>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QResizeEvent>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>

#include <csignal>

namespace {

using namespace MainWindowTest;
using Module_Navigation::PageEnum;

// What reaches a viewer's drawing surfaces (the Qt Quick widgets the engine draws through) of
// their visibility and window, and the windows the viewer passes through.
struct SurfaceEvents : QObject {
    explicit SurfaceEvents(AutoFocusHTMLViewer& viewer) : mViewer(viewer)
    {
        const QList<QQuickWidget*> surfaces = viewer.findChildren<QQuickWidget*>();
        EXPECT_FALSE(surfaces.isEmpty());
        for (QQuickWidget* surface : surfaces)
            surface->installEventFilter(this);
        viewer.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &mViewer) {
            if (event->type() == QEvent::ParentChange)
                windows.append(mViewer.window());
        } else if (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                   event->type() == QEvent::WindowChangeInternal) {
            seen.append(event->type());
        }
        return false;
    }
    AutoFocusHTMLViewer& mViewer;
    QList<int> seen;
    QList<QWidget*> windows;
};

// What a switch does that the user sees: the paints of one widget of the next page, found by
// its name, and the sizes a viewer is given.
struct SwitchWatch : QObject {
    SwitchWatch(const QString& drawn, AutoFocusHTMLViewer& viewer) : mDrawn(drawn), mViewer(&viewer)
    {
        qApp->installEventFilter(this);
    }
    ~SwitchWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == mDrawn)
            ++paints;
        else if (event->type() == QEvent::Resize && watched == mViewer)
            sizes.append(static_cast<QResizeEvent*>(event)->size());
        return false;
    }
    QString mDrawn;
    QPointer<AutoFocusHTMLViewer> mViewer;
    int paints = 0;
    QList<QSize> sizes;
};

class SpareViewerTest : public Fixture {
protected:
    TarnwickWindow& OpenWindow()
    {
        OpenProgram();
        TarnwickWindow& window = Window();
        window.show();
        return window;
    }
    void TearDown() override
    {
        Module_Test::TestReset();
        Fixture::TearDown();
    }

    static AutoFocusHTMLViewer* ListViewer()
    {
        auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
        return list ? list->ListLayoutHTMLViewer() : nullptr;
    }

    // The list page shown has loaded its own document, and a message its script sends through
    // the channel reaches the program.
    static void ExpectListShownWithItsChannel()
    {
        ASSERT_TRUE(WaitFor([] {
            AutoFocusHTMLViewer* viewer = ListViewer();
            return viewer && viewer->DocumentCompletedLoading && !viewer->Loading()
                && viewer->url().fileName() == QLatin1String("TempListLayout.html");
        }));
        AutoFocusHTMLViewer* viewer = ListViewer();
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_TRUE(viewer->ChannelOffered());
        PageMessages seen;
        seen.Observe(viewer);
        RunScript(*viewer, QStringLiteral("executeInZumra('probe', JSON.stringify({type: 'probe'})); true"));
        EXPECT_TRUE(WaitFor([&] { return !seen.messages.isEmpty(); }));
    }

    // Counts, at each frame the engine draws of the viewer's document (kept across lists taking
    // their body in place), the frames drawn blanked, those of an SAQ list without its keyword
    // notes, and those of an MCQ list showing a completed question (the test asks for new
    // questions only).
    static void WatchFrames(AutoFocusHTMLViewer& viewer)
    {
        RunScript(viewer, QStringLiteral("window.drawn = {frames: 0, blank: 0, bareSAQs: 0, doneMCQs: 0};"
                                         "(function look() {"
                                         "  drawn.frames += 1;"
                                         "  if (document.documentElement.style.visibility === 'hidden') drawn.blank += 1;"
                                         "  if (document.querySelector('.layoutSAQ .SAQ label') && !document.querySelector('.saqkeyword'))"
                                         "    drawn.bareSAQs += 1;"
                                         "  if (document.querySelector(\".layoutMCQ input[type=checkbox][id^='MCQ-']:checked\")"
                                         "      && !document.querySelector('.layoutMCQ .ll-done-hidden'))"
                                         "    drawn.doneMCQs += 1;"
                                         "  requestAnimationFrame(look);"
                                         "})(); true"));
    }
    // Once a few more frames have been drawn, none was blank or bare.
    static void ExpectEveryFrameWhole(AutoFocusHTMLViewer& viewer)
    {
        const int frames = RunScript(viewer, QStringLiteral("drawn.frames")).toInt();
        ASSERT_TRUE(WaitFor([&] { return RunScript(viewer, QStringLiteral("drawn.frames")).toInt() >= frames + 3; }));
        EXPECT_EQ(RunScript(viewer, QStringLiteral("'blank ' + drawn.blank + ', bare ' + drawn.bareSAQs + ', done ' + drawn.doneMCQs"))
                      .toString(),
                  QStringLiteral("blank 0, bare 0, done 0"));
    }

    // Nobody sees a spare nor reaches it with the keyboard: it is hidden, or shown just outside
    // the window and disabled.
    static bool OutOfSight(const AutoFocusHTMLViewer& spare)
    {
        return !spare.isVisible() ||
               (!spare.isEnabled() && !spare.geometry().intersects(spare.parentWidget()->rect()));
    }

    // The test page becomes a page of two viewers, a large one taking the spare and a small one
    // (standing in for the test page, filled by nothing without a test).
    static void MakeTestPageOfTwoViewers(QPointer<AutoFocusHTMLViewer>& large, QPointer<AutoFocusHTMLViewer>& small)
    {
        TarnwickWindow::SetPageMakerForTests([&large, &small](PageEnum page) -> QWidget* {
            if (page != PageEnum::Test)
                return nullptr;
            auto* made = new QWidget;
            large = SpareViewer::TakeOrMake(made, QStringLiteral("LargeViewer"));
            large->setGeometry(0, 0, 1000, 600);
            small = new AutoFocusHTMLViewer(made, QStringLiteral("SmallViewer"));
            small->setGeometry(1000, 0, 100, 100);
            large->LoadNewPage(SpareViewer::WarmPagePath());
            small->LoadNewPage(SpareViewer::WarmPagePath());
            return made;
        });
    }

    // The dashboard shown has sent its chart's bars.
    static bool WaitForChart()
    {
        return WaitFor([] {
            auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
            return dashboard && dashboard->TimeToExamChartHTMLViewer()->BarsSent();
        });
    }

    // Whether the window has decided on a spare after the last switch: every viewer of the
    // page shown has loaded and the window's wait for the idle time has run out. (A viewer
    // still loading as the wait runs out starts it again once it has loaded.)
    static bool WaitForSpareDecided(TarnwickWindow& window)
    {
        auto* timer = window.findChild<QTimer*>(QStringLiteral("SpareViewerTimer"));
        return timer && WaitFor([&window, timer] {
                   if (timer->isActive())
                       return false;
                   QWidget* shown = window.LayoutPanel()->currentWidget();
                   const QList<AutoFocusHTMLViewer*> viewers =
                       shown ? shown->findChildren<AutoFocusHTMLViewer*>() : QList<AutoFocusHTMLViewer*>();
                   return std::none_of(viewers.begin(), viewers.end(),
                                       [](const AutoFocusHTMLViewer* viewer) { return viewer->Loading(); });
               });
    }

    // Every viewer alive once the pages left are gone: the shown page's, the spare, if any, and
    // the viewers kept for their pages' next visits, in the window where nobody sees them. The
    // viewers of the pages left go in the idle time after the switch.
    void ExpectNoOrphanViewer()
    {
        ASSERT_TRUE(WaitFor([] { return SpareViewer::Retired().isEmpty(); }));
        // The pages left go, and then the viewers they had.
        DeleteLaterNow();
        DeleteLaterNow();
        QList<AutoFocusHTMLViewer*> alive;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* viewer = qobject_cast<AutoFocusHTMLViewer*>(widget))
                alive << viewer;
        QList<AutoFocusHTMLViewer*> expected{ListViewer()};
        QList<AutoFocusHTMLViewer*> parked = SpareViewer::Owned();
        if (AutoFocusHTMLViewer* spare = SpareViewer::Current())
            parked << spare;
        for (AutoFocusHTMLViewer* kept : parked) {
            expected << kept;
            EXPECT_TRUE(OutOfSight(*kept));
            EXPECT_EQ(kept->parentWidget(), &Window());
        }
        std::sort(alive.begin(), alive.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(alive, expected);
    }
};

TEST_F(SpareViewerTest, TheNextPageLoadsIntoTheViewerOfThePageLeftUnderTheSameChannelRules)
{
    TarnwickWindow& window = OpenWindow();
    ASSERT_TRUE(WaitForChart());
    window.GoToPage(PageEnum::MCQs, true);
    ExpectListShownWithItsChannel();
    // A question done, and only new ones asked for: whenever the list comes back, it comes
    // without it.
    Module_Preferences::Store().Set(QStringLiteral("MCQQuestionPool"), QStringLiteral("NewQuestions"));
    RunScript(*ListViewer(), QStringLiteral("document.querySelector(\"input[type=checkbox][id^='MCQ-']\").click(); true"));
    // The page left waits for none of its messages: the tick is stored before the switch.
    ASSERT_TRUE(WaitFor([] {
        auto rows = Module_Database::MainDatabase->Select(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMCQ WHERE Completed = 1"));
        return rows && !rows->EndOfFile() && rows->Field(0).toInt() == 1;
    }));
    // The list page hands its viewer on at the next switch: no second view waits beside it.
    ASSERT_TRUE(WaitForSpareDecided(window));
    EXPECT_EQ(SpareViewer::Current(), nullptr);
    QPointer<AutoFocusHTMLViewer> viewer = ListViewer();
    QPointer<QWidget> left = Module_Navigation::mSelectedPrimaryLayout.data();
    // A handler of the page left, which is deleted only once the switch's event has ended.
    int leftPageSaw = 0;
    QObject::connect(viewer, &AutoFocusHTMLViewer::PostDocComplete, left, [&leftPageSaw] { ++leftPageSaw; });

    window.GoToPage(PageEnum::SAQs, true);
    EXPECT_EQ(ListViewer(), viewer.data());
    EXPECT_EQ(viewer->objectName(), QStringLiteral("SAQHTMLViewer"));
    EXPECT_EQ(viewer->parentWidget(), Module_Navigation::mSelectedPrimaryLayout.data());
    // Until its own page has loaded, scripts wait rather than run in the page left.
    EXPECT_FALSE(viewer->DocumentCompletedLoading);
    EXPECT_FALSE(viewer->AllowWebpageDisplay);
    ASSERT_TRUE(left);
    ExpectListShownWithItsChannel();
    EXPECT_EQ(leftPageSaw, 0);
    ExpectNoOrphanViewer();
    ASSERT_TRUE(WaitForSpareDecided(window));
    EXPECT_EQ(SpareViewer::Current(), nullptr);

    // A list shown with its first-open notice loads whole, and so does the next list; from then
    // on the lists go into the document in place.
    window.GoToPage(PageEnum::MCQs, true);
    ExpectListShownWithItsChannel();
    window.GoToPage(PageEnum::SAQs, true);
    ExpectListShownWithItsChannel();
    ASSERT_EQ(ListViewer(), viewer.data());

    // The dashboard's chart has a view of its own, made at the first visit (the window opened
    // on the dashboard) and taken back at each visit: the chart is written over the document it
    // shows, with no load, and gets no channel; its bars come with it and grow from its first
    // frame. The list's viewer waits meanwhile as the spare, shown where nobody sees it, so
    // the engine goes on drawing it; the next list page takes it and fills it in place, and the
    // chart's view waits in the same way for the next visit.
    ASSERT_EQ(SpareViewer::Owned().size(), 1);
    QPointer<AutoFocusHTMLViewer> chartView = SpareViewer::Owned().first();
    EXPECT_TRUE(chartView->isVisible());
    EXPECT_TRUE(OutOfSight(*chartView));
    // The chart begins once, as the dashboard is made, before the page is placed and filled:
    // its page draws in the render process while the rest of the page is built.
    int chartLoads = 0;
    QList<bool> chartBegunUnplaced;
    const auto chartCounting = QObject::connect(chartView, &QWebEngineView::loadStarted, [&chartLoads] { ++chartLoads; });
    const auto chartBegun = QObject::connect(chartView, &AutoFocusHTMLViewer::PostDocBegin, [&chartBegunUnplaced] {
        chartBegunUnplaced.append(Module_Navigation::mSelectedPrimaryLayout.isNull());
    });
    // The page says how it stood as it was read: at the chart's own size from its first frame.
    const QString chartPage = Module_Web::TimeToExamChartHTML;
    Module_Web::TimeToExamChartHTML.replace(
        QStringLiteral("</body>"),
        QStringLiteral("<script>var chart = document.querySelector('.chart').getBoundingClientRect();"
                       "window.chartAsRead = chart.width + 'x' + chart.height;</script></body>"));
    SurfaceEvents parked(*viewer);
    window.GoToPage(PageEnum::Dashboard, true);
    Module_Web::TimeToExamChartHTML = chartPage;
    auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(SpareViewer::Current(), viewer.data());
    EXPECT_TRUE(SpareViewer::Owned().isEmpty());
    ASSERT_TRUE(WaitFor([&] { return dashboard->TimeToExamChartHTMLViewer()->BarsSent(); }));
    EXPECT_EQ(dashboard->TimeToExamChartHTMLViewer()->View(), chartView.data());
    const QSize chartSize = dashboard->TimeToExamChartHTMLViewer()->size();
    EXPECT_EQ(RunScript(*chartView, QStringLiteral("window.chartAsRead")).toString(),
              QStringLiteral("%1x%2").arg(chartSize.width()).arg(chartSize.height()));
    EXPECT_TRUE(WaitForScript(*chartView, QStringLiteral("!document.body.getAttribute('style')")));
    EXPECT_EQ(chartLoads, 0);
    EXPECT_EQ(chartBegunUnplaced, QList<bool>{true});
    QObject::disconnect(chartCounting);
    QObject::disconnect(chartBegun);
    EXPECT_FALSE(chartView->ChannelOffered());
    EXPECT_EQ(RunScript(*chartView, QStringLiteral("[document.querySelectorAll('.fill.grow').length, !document.getElementById('data-area')].join('|')"))
                  .toString(),
              QStringLiteral("4|true"));
    // The list's viewer stays the spare once the dashboard has settled, in sight of the engine
    // all along: its surface is never hidden.
    ASSERT_TRUE(WaitForSpareDecided(window));
    EXPECT_EQ(SpareViewer::Current(), viewer.data());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(OutOfSight(*viewer));
    EXPECT_TRUE(viewer->page()->isVisible());
    EXPECT_EQ(parked.seen, QList<int>{});
    int spareLoads = 0;
    const auto spareCounting = QObject::connect(viewer, &QWebEngineView::loadStarted, [&spareLoads] { ++spareLoads; });
    window.GoToPage(PageEnum::SAQs, true);
    EXPECT_EQ(ListViewer(), viewer.data());
    EXPECT_TRUE(viewer->isEnabled());
    ExpectListShownWithItsChannel();
    EXPECT_EQ(parked.seen, QList<int>{});
    EXPECT_EQ(spareLoads, 0);
    QObject::disconnect(spareCounting);
    EXPECT_EQ(SpareViewer::Owned(), QList<AutoFocusHTMLViewer*>{chartView.data()});
    EXPECT_FALSE(chartView->Retired());
    ExpectNoOrphanViewer();

    // From list to list the document stays: the next list comes into it without a load. The
    // view, hidden and shown again in the switch, is drawn all along: the engine never hears
    // of the hide, and its drawing surface keeps what it rendered, never hidden nor moved to
    // another window.
    int loadsStarted = 0, visibilityChanges = 0;
    const auto counting = QObject::connect(viewer, &QWebEngineView::loadStarted, [&loadsStarted] { ++loadsStarted; });
    const auto watching =
        QObject::connect(viewer->page(), &QWebEnginePage::visibleChanged, [&visibilityChanges] { ++visibilityChanges; });
    RunScript(*viewer, QStringLiteral("window.sameDocument = true; true"));
    ASSERT_TRUE(viewer->page()->isVisible());
    SurfaceEvents surface(*viewer);
    WatchFrames(*viewer);
    window.GoToPage(PageEnum::MCQs, true);
    // It never leaves the window.
    EXPECT_FALSE(surface.windows.isEmpty());
    EXPECT_EQ(surface.windows, QList<QWidget*>(surface.windows.size(), &window));
    EXPECT_EQ(ListViewer(), viewer.data());
    EXPECT_EQ(viewer->objectName(), QStringLiteral("MCQHTMLViewer"));
    ExpectListShownWithItsChannel();
    EXPECT_EQ(loadsStarted, 0);
    EXPECT_TRUE(RunScript(*viewer, QStringLiteral("window.sameDocument === true && !!document.querySelector('#data-area.layoutMCQ')"
                                                  " && !document.querySelector('.layoutSAQ')"))
                    .toBool());
    EXPECT_EQ(visibilityChanges, 0);
    EXPECT_EQ(surface.seen, QList<int>{});
    EXPECT_TRUE(viewer->page()->isVisible());
    // Nor does the engine draw the document blanked between the two lists.
    ExpectEveryFrameWhole(*viewer);
    // Back to the SAQs: the list comes with its keyword notes in its first frame.
    window.GoToPage(PageEnum::SAQs, true);
    ExpectListShownWithItsChannel();
    EXPECT_EQ(loadsStarted, 0);
    EXPECT_TRUE(RunScript(*viewer, QStringLiteral("!!document.querySelector('.layoutSAQ .saqkeyword')")).toBool());
    ExpectEveryFrameWhole(*viewer);
    QObject::disconnect(counting);
    QObject::disconnect(watching);

    // It still checks the channel at each navigation: a page from elsewhere in it gets no
    // channel, and a foreign file is not shown in it at all.
    const QString foreign = DocumentsRoot() + QStringLiteral("/foreign.html");
    WriteFile(foreign, "<html><body><p>mine</p></body></html>");
    EXPECT_FALSE(LoadAndWait(*viewer, foreign));
    // Taken, as the temporary pages' viewer is, by a page that shows web pages.
    viewer->AllowWebpageDisplay = true;
    bool remoteLoaded = false;
    const auto remote = QObject::connect(viewer.data(), &QWebEngineView::loadFinished, [&](bool ok) { remoteLoaded = ok; });
    viewer->setHtml(QStringLiteral("<html><body><p>remote</p></body></html>"), RemoteOrigin());
    ASSERT_TRUE(WaitFor([&] { return remoteLoaded; }));
    QObject::disconnect(remote);
    EXPECT_FALSE(viewer->ChannelOffered());
    EXPECT_EQ(RunScript(*viewer, QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"));
}

TEST_F(SpareViewerTest, WithoutTheGpuAViewerIsPaintedWithTheWindowsControlsNotComposedThroughGL)
{
    // The harness runs the engine without the GPU, as a machine without one does.
    TarnwickWindow& window = OpenWindow();
    AutoFocusHTMLViewer* viewer = ShowListPage(PageEnum::SAQs);
    ASSERT_TRUE(viewer);
    auto* surface = viewer->findChild<QQuickWidget*>();
    ASSERT_TRUE(surface && surface->quickWindow());
    // The list is drawn, and reaches the window's own paint.
    const auto drawn = [&] {
        const QImage picture = window.grab(QRect(viewer->mapTo(&window, QPoint(0, 0)), viewer->size())).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height() && colours.size() < 3; y += 4)
            for (int x = 0; x < picture.width() && colours.size() < 3; x += 4)
                colours.insert(picture.pixel(x, y));
        return colours.size() >= 3;
    };
    ASSERT_TRUE(WaitFor(drawn));
    // Qt Quick's software renderer draws the views.
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    ASSERT_TRUE(surface->quickWindow()->rendererInterface());
    EXPECT_EQ(surface->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    // No GL surface was made for the window to compose the views' frames through.
    ASSERT_TRUE(window.windowHandle());
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
}

TEST_F(SpareViewerTest, AViewsSurfaceRendersAFrameOnceTheEventLoopIsIdleNotAfterQtQuicksWait)
{
    // A Qt Quick widget asked to draw waits 5 ms for more requests before it renders. The
    // surfaces of the views render as soon as the event loop has nothing else to do: a list
    // page's and the dashboard chart's, a view made anew.
    OpenWindow();
    ASSERT_TRUE(WaitForChart());
    const auto waiting = [](QQuickWidget* surface) {
        for (const QAbstractEventDispatcher::TimerInfo& timer : QAbstractEventDispatcher::instance()->registeredTimers(surface))
            if (timer.interval == 5 && timer.timerType == Qt::PreciseTimer)
                return true;
        return false;
    };
    for (const PageEnum page : {PageEnum::Dashboard, PageEnum::SAQs}) {
        SCOPED_TRACE(int(page));
        AutoFocusHTMLViewer* viewer = nullptr;
        if (page == PageEnum::SAQs) {
            viewer = ShowListPage(page);
        } else if (auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data())) {
            viewer = dashboard->TimeToExamChartHTMLViewer()->View();
        }
        ASSERT_TRUE(viewer);
        auto* surface = viewer->findChild<QQuickWidget*>();
        ASSERT_TRUE(surface && surface->isVisible());
        ASSERT_TRUE(WaitFor([&] { return !waiting(surface); }));
        int rendered = 0;
        const QMetaObject::Connection counting =
            QObject::connect(surface->quickWindow(), &QQuickWindow::afterRendering, [&rendered] { ++rendered; });
        surface->quickWindow()->update();
        // Qt Quick's own wait has begun.
        ASSERT_TRUE(waiting(surface));
        ASSERT_EQ(rendered, 0);
        // The loop is about to wait for more events: the frame is rendered with what is posted.
        emit QAbstractEventDispatcher::instance()->aboutToBlock();
        QCoreApplication::sendPostedEvents(surface, QEvent::Timer);
        EXPECT_EQ(rendered, 1);
        EXPECT_FALSE(waiting(surface));
        QObject::disconnect(counting);
    }
}

TEST_F(SpareViewerTest, TheChartsBoxShowsItsBackgroundUntilTheEngineDrawsTheChartInTheViewTakenBack)
{
    // The chart's view, taken back at the next visit, holds the last frame it drew (blanked
    // when it was parked, or the chart of the last visit) until the engine draws the chart
    // anew: what the window first paints of the box is the view's background, and then the
    // chart.
    TarnwickWindow& window = OpenWindow();
    ASSERT_TRUE(WaitForChart());
    const auto colours = [&window](const QWidget& widget) {
        const QImage picture = window.grab(QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size())).toImage();
        QSet<QRgb> seen;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                seen.insert(picture.pixel(x, y) | 0xff000000u);
        return seen;
    };
    const QRgb timeBar = qRgb(0x8e, 0x6c, 0xc4);
    const auto chartOf = [] {
        auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
        return dashboard ? dashboard->TimeToExamChartHTMLViewer() : nullptr;
    };
    ASSERT_TRUE(WaitFor([&] { return colours(*chartOf()).contains(timeBar); }));
    QPointer<AutoFocusHTMLViewer> chartView = chartOf()->View();
    // Left at once, with the chart's frame still in its view, and after the view was parked a
    // while.
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "parked a while" : "left at once");
        QPointer<AutoFocusHTMLViewer> viewer = ShowListPage(PageEnum::SAQs);
        ASSERT_TRUE(viewer);
        if (settled) {
            ASSERT_TRUE(WaitFor([&] { return colours(*viewer).size() >= 3; }));
            ASSERT_TRUE(WaitForSpareDecided(window));
        }
        window.GoToPage(PageEnum::Dashboard, true);
        BarChartHTMLViewer* chart = chartOf();
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->View(), chartView.data());
        EXPECT_EQ(colours(*chart), QSet<QRgb>{chartView->page()->backgroundColor().rgb()});
        // The time bar's colour is in every frame of the chart from its first.
        EXPECT_TRUE(WaitFor([&] { return colours(*chart).contains(timeBar); }));
    }
}

TEST_F(SpareViewerTest, AViewWhoseRenderProcessEndedIsNeverTakenAgain)
{
    // Killed while the dashboard shows: the list's viewer waiting as the spare goes at once,
    // the chart's view shown is let go of when the dashboard is left, and the pages that
    // follow make new views, which load. (The engine's channel does not come back to the
    // program's pages after its render process was killed, so the list is not asked for
    // messages here.)
    TarnwickWindow& window = OpenWindow();
    ASSERT_TRUE(WaitForChart());
    const auto chartView = [] {
        auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
        return dashboard ? dashboard->TimeToExamChartHTMLViewer()->View() : nullptr;
    };
    // The first-open notices behind, so that the list's viewer is one the next list fills.
    QPointer<AutoFocusHTMLViewer> list;
    for (PageEnum page : {PageEnum::SAQs, PageEnum::MCQs, PageEnum::SAQs})
        list = ShowListPage(page);
    ASSERT_TRUE(list);
    window.GoToPage(PageEnum::Dashboard, true);
    ASSERT_TRUE(WaitForChart());
    ASSERT_TRUE(WaitForSpareDecided(window));
    ASSERT_EQ(SpareViewer::Current(), list.data());
    QPointer<AutoFocusHTMLViewer> chart = chartView();
    ASSERT_TRUE(chart);

    QSet<qint64> pids;
    int ended = 0;
    for (AutoFocusHTMLViewer* view : {list.data(), chart.data()}) {
        ASSERT_GT(view->page()->renderProcessPid(), 0);
        pids.insert(view->page()->renderProcessPid());
        QObject::connect(view->page(), &QWebEnginePage::renderProcessTerminated, [&ended] { ++ended; });
    }
    for (qint64 pid : pids)
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return ended == 2; }));
    DeleteLaterNow();
    EXPECT_FALSE(list);
    EXPECT_EQ(SpareViewer::Current(), nullptr);

    window.GoToPage(PageEnum::SAQs, true);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->Retired());
    EXPECT_TRUE(SpareViewer::Owned().isEmpty());
    ASSERT_TRUE(ListViewer());
    EXPECT_TRUE(WaitFor([] { return ListViewer()->DocumentCompletedLoading; }));
    window.GoToPage(PageEnum::Dashboard, true);
    ASSERT_TRUE(WaitForChart());
    EXPECT_NE(chartView(), chart.data());
    EXPECT_TRUE(WaitForScript(*chartView(), QStringLiteral("document.querySelectorAll('.fill.grow').length === 4")));
    ASSERT_TRUE(WaitFor([] { return SpareViewer::Retired().isEmpty(); }));
    DeleteLaterNow();
    DeleteLaterNow();
    EXPECT_FALSE(chart);
}

TEST_F(SpareViewerTest, AListGoesToItsViewerBeforeItsPageIsShownAndEachSwitchDrawsThePageOnce)
{
    TarnwickWindow& window = OpenWindow();
    // Each list once, so that their first-open notices are behind.
    for (PageEnum list : {PageEnum::SAQs, PageEnum::MCQs}) {
        window.GoToPage(list, true);
        ExpectListShownWithItsChannel();
    }
    // The lists came with their notices into the list page's document, which the next list
    // takes in place too: the dashboard keeps the list's viewer as its spare.
    QPointer<AutoFocusHTMLViewer> left = ListViewer();
    window.GoToPage(PageEnum::Dashboard, true);
    ASSERT_TRUE(WaitForSpareDecided(window));
    ASSERT_TRUE(WaitFor([] {
        return SpareViewer::Ready() && SpareViewer::Current()->url().fileName() == QLatin1String("TempListLayout.html");
    }));
    QPointer<AutoFocusHTMLViewer> viewer = SpareViewer::Current();
    EXPECT_EQ(viewer.data(), left.data());
    EXPECT_TRUE(left && !left->Retired());
    // The dashboard's spare is made at the size the list's viewer gets, and keeps it: the list
    // is laid out once, at the size it is shown at.
    const QSize spareSize = viewer->size();
    // Whether the page was shown at each document begun in the viewer.
    QList<bool> shownAtBegin;
    QObject::connect(viewer, &AutoFocusHTMLViewer::PostDocBegin, [&shownAtBegin] {
        shownAtBegin << (Module_Navigation::mSelectedPrimaryLayout && Module_Navigation::mSelectedPrimaryLayout->isVisible());
    });
    const auto expectSwitchDrawnOnce = [&](PageEnum list, const QString& bottomBar) {
        shownAtBegin.clear();
        SwitchWatch watch(bottomBar, *viewer);
        // The click that switches has asked for a paint of its button already: the window's
        // next paint comes before what the switch itself posts.
        QCoreApplication::postEvent(&window, new QEvent(QEvent::UpdateRequest));
        window.GoToPage(list, true);
        ASSERT_EQ(ListViewer(), viewer.data());
        // The list went into the viewer's document before the page was shown; the page is
        // shown now.
        EXPECT_EQ(shownAtBegin, QList<bool>{false});
        EXPECT_TRUE(Module_Navigation::mSelectedPrimaryLayout->isVisible());
        ExpectListShownWithItsChannel();
        EXPECT_EQ(viewer->size(), spareSize);
        EXPECT_EQ(watch.sizes, QList<QSize>(watch.sizes.size(), spareSize));
        // Once the switch has settled (the page left gone), the page was drawn once.
        ASSERT_TRUE(WaitForSpareDecided(window));
        ASSERT_TRUE(WaitFor([&watch] { return watch.paints > 0; }));
        DeleteLaterNow();
        QCoreApplication::processEvents();
        EXPECT_EQ(watch.paints, 1);
    };
    expectSwitchDrawnOnce(PageEnum::SAQs, QStringLiteral("SAQBottomNavigationContainer"));
    // From list to list, the same; the list left has let go of what lay below its window by the
    // time the next list comes.
    const int elements = RunScript(*viewer, QStringLiteral("document.getElementsByTagName('*').length")).toInt();
    RunScript(*viewer, QStringLiteral("var replace = LL_replaceBody; window.LL_replaceBody = function () {"
                                      " window.leftWith = document.getElementsByTagName('*').length;"
                                      " return replace.apply(this, arguments); }; true"));
    expectSwitchDrawnOnce(PageEnum::MCQs, QStringLiteral("MCQBottomNavigationContainer"));
    EXPECT_LT(RunScript(*viewer, QStringLiteral("window.leftWith")).toInt(), elements / 2);
}

TEST_F(SpareViewerTest, WhatAViewerLetGoOfHeldIsGivenBackOnceTheSwitchHasSettledAndOnlyThen)
{
    // A page with a second, small viewer, which is let go of when the page is left.
    QPointer<AutoFocusHTMLViewer> large, small;
    MakeTestPageOfTwoViewers(large, small);
    TarnwickWindow& window = OpenWindow();
    auto* freed = window.findChild<QTimer*>(QStringLiteral("FreedMemoryTimer"));
    ASSERT_TRUE(freed);
    // The window's state each time it gives memory back.
    struct Moment {
        bool listLoading;
        bool viewerOfAPageLeftWaiting;
    };
    QList<Moment> moments;
    QObject::connect(freed, &QTimer::timeout, [&] {
        AutoFocusHTMLViewer* list = ListViewer();
        moments.append({!list || list->Loading(), !SpareViewer::Retired().isEmpty()});
    });
    const auto smallViewerShown = [&] {
        window.GoToPage(PageEnum::Test, true);
        return WaitFor([&] { return small && small->DocumentCompletedLoading; });
    };
    ASSERT_TRUE(WaitForChart());
    ASSERT_TRUE(WaitForSpareDecided(window));
    // Opening lets go of no viewer, nor does the dashboard left: its chart's view waits for its
    // next visit. (The first-open notices go behind too: a list left with one is let go of at
    // the dashboard.)
    for (PageEnum list : {PageEnum::SAQs, PageEnum::MCQs, PageEnum::SAQs})
        ASSERT_TRUE(ShowListPage(list));
    ASSERT_TRUE(smallViewerShown());
    EXPECT_EQ(SpareViewer::Owned().size(), 1);
    EXPECT_TRUE(SpareViewer::Retired().isEmpty());
    EXPECT_TRUE(moments.isEmpty());

    // The small viewer is retired at the switch to a list; what it held goes back once it has
    // been let go of, and the switch itself is never held up by it.
    QPointer<AutoFocusHTMLViewer> retired = small.data();
    window.GoToPage(PageEnum::SAQs, true);
    EXPECT_FALSE(freed->isActive());
    ExpectListShownWithItsChannel();
    ASSERT_TRUE(WaitFor([&] { return !moments.isEmpty(); }));
    EXPECT_FALSE(moments.first().listLoading);
    EXPECT_FALSE(moments.first().viewerOfAPageLeftWaiting);
    // The page left goes, and then its viewer.
    DeleteLaterNow();
    DeleteLaterNow();
    EXPECT_FALSE(retired);

    // From list to list the viewer stays, and from list to dashboard and back the list's and
    // the chart's: nothing is given back, so the next switch finds the memory it needs where
    // the last one left it.
    window.GoToPage(PageEnum::MCQs, true);
    ExpectListShownWithItsChannel();
    window.GoToPage(PageEnum::Dashboard, true);
    ASSERT_TRUE(WaitForChart());
    ASSERT_TRUE(WaitForSpareDecided(window));
    window.GoToPage(PageEnum::SAQs, true);
    ExpectListShownWithItsChannel();
    ASSERT_TRUE(WaitForSpareDecided(window));
    EXPECT_FALSE(freed->isActive());
    EXPECT_EQ(moments.size(), 1);

    // A switch while it waits puts it off until that switch has settled too.
    ASSERT_TRUE(smallViewerShown());
    window.GoToPage(PageEnum::SAQs, true);
    ASSERT_TRUE(WaitFor([&] { return freed->isActive(); }));
    window.GoToPage(PageEnum::LearningObjectives, true);
    EXPECT_FALSE(freed->isActive());
    ExpectListShownWithItsChannel();
    ASSERT_TRUE(WaitFor([&] { return moments.size() == 2; }));
    EXPECT_FALSE(moments.last().listLoading);
    EXPECT_FALSE(moments.last().viewerOfAPageLeftWaiting);
}

TEST_F(SpareViewerTest, APageWithoutAViewerGetsASpareAndAPageLeftKeepsOnlyItsLargestViewer)
{
    QPointer<AutoFocusHTMLViewer> large, small;
    MakeTestPageOfTwoViewers(large, small);
    TarnwickWindow& window = OpenWindow();
    window.GoToPage(PageEnum::Test, true);
    ASSERT_TRUE(WaitFor([&] { return large && small && large->DocumentCompletedLoading && small->DocumentCompletedLoading; }));
    PageMessages seen;
    seen.Observe(small);

    window.GoToPage(PageEnum::SAQs, true);
    EXPECT_EQ(ListViewer(), large.data());
    ASSERT_TRUE(small);
    EXPECT_EQ(SpareViewer::Retired(), QList<AutoFocusHTMLViewer*>{small.data()});
    EXPECT_FALSE(small->isVisible());
    EXPECT_TRUE(small->Retired());
    EXPECT_FALSE(small->ChannelOffered());
    // Its page may still run, but its messages reach nobody; it goes after the page it was on.
    RunScript(*small, QStringLiteral("executeInZumra('probe', JSON.stringify({type: 'probe'})); true"));
    ExpectListShownWithItsChannel();
    EXPECT_TRUE(seen.messages.isEmpty());
    ExpectNoOrphanViewer();
    EXPECT_FALSE(small);

    // A page without a viewer: the list's viewer waits hidden in the window as the spare, and
    // the next list page takes it.
    QPointer<AutoFocusHTMLViewer> kept = large.data();
    SurfaceEvents surface(*kept);
    window.GoToPage(PageEnum::StudyPlan, true);
    EXPECT_EQ(SpareViewer::Current(), kept.data());
    EXPECT_TRUE(SpareViewer::Ready());
    EXPECT_FALSE(kept->isVisible());
    EXPECT_EQ(kept->parentWidget(), &window);
    // Once the switch is over, the engine stops drawing it, and its surface lets go.
    EXPECT_TRUE(WaitFor([&] { return !kept->page()->isVisible(); }));
    EXPECT_EQ(surface.seen, QList<int>{QEvent::Hide});
    ASSERT_TRUE(WaitForSpareDecided(window));
    EXPECT_EQ(SpareViewer::Current(), kept.data());
    window.GoToPage(PageEnum::MCQs, true);
    EXPECT_EQ(ListViewer(), kept.data());
    ExpectListShownWithItsChannel();

    // Without a viewer to hand on, the window makes a spare while the user reads the page.
    window.GoToPage(PageEnum::StudyPlan, true);
    EXPECT_EQ(SpareViewer::Current(), kept.data());
    SpareViewer::Discard();
    DeleteLaterNow();
    EXPECT_FALSE(kept);
    ASSERT_TRUE(WaitFor([] { return SpareViewer::Ready(); }));
    EXPECT_TRUE(SpareViewer::Current()->url().path().endsWith(QLatin1String("HTML/SpareViewer.html")));
    window.GoToPage(PageEnum::SAQs, true);
    ExpectListShownWithItsChannel();
    ExpectNoOrphanViewer();
}

TEST_F(SpareViewerTest, APageRetiredWhileItsMessagesAreOnTheirWayEndsQuietly)
{
    OpenProgram();
    // A program page that has not used its channel yet: its first message is the one that
    // asks the engine for the channel's host.
    const QString quiet = Module_Utilities::AppDataFolder() + QStringLiteral("/Quiet.html");
    WriteFile(quiet, "<html><body><p>quiet</p></body></html>");
    AutoFocusHTMLViewer viewer(nullptr, QStringLiteral("TempHTMLViewer"));
    ASSERT_TRUE(LoadAndWait(viewer, quiet));
    ASSERT_TRUE(viewer.ChannelOffered());
    PageMessages seen;
    seen.Observe(&viewer);
    // The page sends before it learns it was cut off: the engine meets that message, and
    // later ones, without reaching the program.
    viewer.page()->runJavaScript(QStringLiteral("qt.webChannelTransport.send(JSON.stringify({type: 3, id: 1}));"));
    viewer.Retire();
    EXPECT_FALSE(viewer.ChannelOffered());
    EXPECT_TRUE(RunScript(viewer, QStringLiteral("true")).toBool());
    RunScript(viewer, QStringLiteral("window.qt && qt.webChannelTransport && qt.webChannelTransport.send('{}'); true"));
    EXPECT_TRUE(RunScript(viewer, QStringLiteral("true")).toBool());
    EXPECT_TRUE(seen.messages.isEmpty());
}

TEST_F(SpareViewerTest, EveryBadSwitchEndsWithOnePageShownAndNoViewerLeftOver)
{
    struct Case {
        const char* name;
        std::function<void(TarnwickWindow&)> act;
    };
    const Case cases[] = {
        {"a switch while the previous switch's page still loads",
         [](TarnwickWindow& window) {
             window.GoToPage(PageEnum::SAQs, true);
             ASSERT_FALSE(ListViewer()->DocumentCompletedLoading);
             window.GoToPage(PageEnum::MCQs, true);
             window.GoToPage(PageEnum::SAQs, true);
         }},
        {"a switch during a running test, while the spare still warms",
         [this](TarnwickWindow& window) {
             Module_Test::mTestType = Module_Test::TestEnum::MCQ;
             Module_Test::mTestID = 7;
             window.GoToPage(PageEnum::Test, true);
             SpareViewer::Discard();
             DeleteLaterNow();
             SpareViewer::Prepare(&window);
             ASSERT_TRUE(SpareViewer::Current() && !SpareViewer::Ready());
             dialogs->dialogAnswers = {DialogButton::Action};   // "End" the test
             window.GoToPage(PageEnum::SAQs, true);
         }},
        {"a spare that fails to start",
         [](TarnwickWindow& window) {
             SpareViewer::Discard();
             DeleteLaterNow();
             ASSERT_TRUE(QFile::remove(SpareViewer::WarmPagePath()));
             SpareViewer::Prepare(&window);
             ASSERT_TRUE(WaitFor([] { return !SpareViewer::Current(); }));
             window.GoToPage(PageEnum::SAQs, true);
         }},
    };
    // The last case removes a page from the bundle: a copy of it.
    CopyBundle();
    TarnwickWindow& window = OpenWindow();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        window.GoToPage(PageEnum::MCQs, true);
        ExpectListShownWithItsChannel();
        test.act(window);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::SAQs);
        ExpectListShownWithItsChannel();
        ExpectNoOrphanViewer();
        Module_Test::TestReset();
    }
}

} // namespace
