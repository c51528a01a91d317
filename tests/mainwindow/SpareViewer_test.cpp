// The viewer made ahead of time: the next list page takes it warm and keeps the channel rules;
// a switch while a page still loads, a switch during a running test and a spare that fails to
// start each end with one page shown, its channel working, and no viewer left over.

#include "MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "practice/run/Module_Test.h"
#include "support/PageTestSupport.h"

#include <QApplication>
#include <QWebEnginePage>

namespace {

using namespace MainWindowTest;
using Module_Navigation::PageEnum;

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

    // Every viewer alive once the pages left are gone: the shown page's, and the spare, if
    // any, hidden in the window. The viewers of the pages left go in the idle time after the
    // switch.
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
        if (AutoFocusHTMLViewer* spare = SpareViewer::Current()) {
            expected << spare;
            EXPECT_FALSE(spare->isVisible());
            EXPECT_EQ(spare->parentWidget(), &Window());
        }
        std::sort(alive.begin(), alive.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(alive, expected);
    }
};

TEST_F(SpareViewerTest, TheNextPageTakesTheWarmSpareUnderTheSameChannelRules)
{
    TarnwickWindow& window = OpenWindow();
    window.GoToPage(PageEnum::MCQs, true);
    ExpectListShownWithItsChannel();
    ASSERT_TRUE(WaitFor([] { return SpareViewer::Ready(); }));
    QPointer<AutoFocusHTMLViewer> spare = SpareViewer::Current();
    EXPECT_FALSE(spare->isVisible());
    EXPECT_TRUE(spare->url().path().endsWith(QLatin1String("HTML/SpareViewer.html")));
    // It waits in the shown page's render process, so the page that takes it finds the
    // process warm.
    EXPECT_EQ(spare->page()->renderProcessPid(), ListViewer()->page()->renderProcessPid());

    window.GoToPage(PageEnum::SAQs, true);
    EXPECT_EQ(ListViewer(), spare.data());
    EXPECT_EQ(spare->objectName(), QStringLiteral("SAQHTMLViewer"));
    EXPECT_EQ(spare->parentWidget(), Module_Navigation::mSelectedPrimaryLayout.data());
    // Until its own page has loaded, scripts wait rather than run in the blank page.
    EXPECT_FALSE(spare->DocumentCompletedLoading);
    EXPECT_FALSE(spare->AllowWebpageDisplay);
    ExpectListShownWithItsChannel();
    ExpectNoOrphanViewer();

    // The next spare is a new viewer.
    ASSERT_TRUE(WaitFor([] { return SpareViewer::Ready(); }));
    EXPECT_NE(SpareViewer::Current(), spare.data());

    // The viewer taken still checks the channel at each navigation: a foreign file in it
    // gets no channel.
    const QString foreign = DocumentsRoot() + QStringLiteral("/foreign.html");
    WriteFile(foreign, "<html><body><p>mine</p></body></html>");
    ASSERT_TRUE(LoadAndWait(*spare, foreign));
    EXPECT_FALSE(spare->ChannelOffered());
    EXPECT_EQ(RunScript(*spare, QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"));
}

TEST_F(SpareViewerTest, ThePageLeftKeepsItsViewerCutOffFromTheProgramUntilTheNextSpareIsMade)
{
    TarnwickWindow& window = OpenWindow();
    window.GoToPage(PageEnum::MCQs, true);
    ExpectListShownWithItsChannel();
    QPointer<AutoFocusHTMLViewer> left = ListViewer();
    PageMessages seen;
    seen.Observe(left);
    int loads = 0;
    QObject::connect(left, &QWebEngineView::loadFinished, [&loads] { ++loads; });

    window.GoToPage(PageEnum::SAQs, true);
    DeleteLaterNow();
    ASSERT_TRUE(left);
    EXPECT_EQ(SpareViewer::Retired(), QList<AutoFocusHTMLViewer*>{left.data()});
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(left->parentWidget(), &window);
    EXPECT_TRUE(left->Retired());
    EXPECT_FALSE(left->ChannelOffered());
    // Its page may still run, but neither its messages nor its signals reach anybody.
    RunScript(*left, QStringLiteral("executeInZumra('probe', JSON.stringify({type: 'probe'})); true"));
    ExpectListShownWithItsChannel();
    EXPECT_TRUE(seen.messages.isEmpty());
    EXPECT_EQ(loads, 0);

    // It goes when the next spare is made, after the page it came from.
    ASSERT_TRUE(WaitFor([] { return SpareViewer::Ready(); }));
    DeleteLaterNow();
    DeleteLaterNow();
    EXPECT_FALSE(left);
    EXPECT_TRUE(SpareViewer::Retired().isEmpty());

    // Nor does a viewer go before its page, which still waits to be deleted: the page reaches
    // its viewer through a plain pointer.
    QPointer<QWidget> secondPage = Module_Navigation::mSelectedPrimaryLayout.data();
    QPointer<AutoFocusHTMLViewer> second = ListViewer();
    window.GoToPage(PageEnum::MCQs, true);
    SpareViewer::DeleteRetired();
    ASSERT_TRUE(secondPage);
    QCoreApplication::sendPostedEvents(second.data(), QEvent::DeferredDelete);
    EXPECT_TRUE(second);
    DeleteLaterNow();
    DeleteLaterNow();
    EXPECT_FALSE(secondPage);
    EXPECT_FALSE(second);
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
             ASSERT_TRUE(WaitFor([] { return SpareViewer::Ready(); }));
             window.GoToPage(PageEnum::SAQs, true);
             ASSERT_FALSE(ListViewer()->DocumentCompletedLoading);
             window.GoToPage(PageEnum::MCQs, true);
             window.GoToPage(PageEnum::SAQs, true);
         }},
        {"a switch during a running test, while the spare still warms",
         [](TarnwickWindow& window) {
             Module_Test::mTestType = Module_Test::TestEnum::MCQ;
             Module_Test::mTestID = 7;
             window.GoToPage(PageEnum::Test, true);
             SpareViewer::Discard();
             DeleteLaterNow();
             SpareViewer::Prepare(&window);
             ASSERT_TRUE(SpareViewer::Current() && !SpareViewer::Ready());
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
