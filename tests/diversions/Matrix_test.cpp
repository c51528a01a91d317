// The hidden animation page: its switch-off frames, the whole sequence ending on the dashboard,
// and a page left early that stops at once.

#include "mainwindow/MainWindowTestSupport.h"

#include "app/Module_Preferences.h"
#include "calendar/Module_Calendar.h"
#include "dashboard/Module_Dashboard.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "games/cc_Matrix.h"
#include "platform/Clock.h"

#include <QPointer>

namespace {

using Module_Navigation::PageEnum;

// The share of the picture's pixels of that colour, and the box they fill.
std::pair<int, QRect> PixelsOf(const QImage& picture, QRgb colour)
{
    // Only the lower 24 bits are compared, so the alpha byte plays no part.
    int count = 0;
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++count;
                // Joining a rectangle to an empty one gives that rectangle, so the first matching
                // pixel starts the box and later ones widen it.
                box |= QRect(x, y, 1, 1);
            }
    return {count, box};
}

TEST(MatrixFramesTest, TheScreenCollapsesToALineAndTheLineToNothing)
{
    const QImage screenshot = [] {
        QImage white(300, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }();
    // One picture serves all the calls, so each must overwrite it in full. White left from frame 0
    // would otherwise be counted in the frames after it.
    QImage frame(300, 200, QImage::Format_RGB32);
    cc_Matrix::CRTShutdownFrame(frame, screenshot, 0, 10);
    EXPECT_EQ(PixelsOf(frame, qRgb(255, 255, 255)).first, 300 * 200);
    cc_Matrix::CRTShutdownFrame(frame, screenshot, 5, 10);
    // Half of the 10 collapsing frames have passed, so half of the 200 rows are left, centred: 100
    // rows from row 50.
    EXPECT_EQ(PixelsOf(frame, qRgb(255, 255, 255)).second, QRect(0, 50, 300, 100));
    cc_Matrix::CRTShutdownFrame(frame, screenshot, 10, 10);
    EXPECT_EQ(PixelsOf(frame, qRgb(255, 255, 255)).first, 0);
    // Frame 11: a centred line two pixels high and 4/15 of the width long.
    cc_Matrix::CRTShutdownFrame(frame, screenshot, 11, 10);
    // 300 * 4 / 15 is 80, and (300 - 80) / 2 puts the left end at 110; rows 99 and 100 are the
    // middle two of 200.
    EXPECT_EQ(PixelsOf(frame, qRgb(255, 255, 255)).second, QRect(110, 99, 80, 2));
    cc_Matrix::CRTShutdownFrame(frame, screenshot, 15, 10);
    EXPECT_EQ(PixelsOf(frame, qRgb(255, 255, 255)).first, 0);
}

class MatrixTest : public MainWindowTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Runs the animation in a fiftieth of its time. The scale is static, so TearDown sets it
        // back to 1.0.
        cc_Matrix::SetTimeScaleForTests(0.02);
    }
    void TearDown() override
    {
        cc_Matrix::SetTimeScaleForTests(1.0);
        Fixture::TearDown();
    }
    static cc_Matrix* Matrix() { return qobject_cast<cc_Matrix*>(Module_Navigation::mSelectedPrimaryLayout.data()); }
};

TEST_F(MatrixTest, TheLogoDiversionsAnimationPlaysThroughAndEndsOnTheDashboard)
{
    OpenProgram();
    Window().resize(1180, 760);
    Window().show();
    // The dashboard's logo diversion, far from the exam, with a draw that picks the animation.
    Module_Dashboard::SetWrittenExamDate(Module_Calendar::LocalMidnight(Clock::Today().addDays(400)));
    Window().GoToPage(PageEnum::Dashboard, true);
    auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_TRUE(dashboard);
    quint32 seed = 0;
    // Looks for a seed whose first draw between 1 and 30 is 1, the draw that picks the animation.
    for (;; ++seed) {
        Clock::SetRandomSeed(seed);
        if (Clock::RandomBetween(1, 30) == 1)
            break;
    }
    // Seeds again because the search has already used up that draw; the click must be the one to
    // get it.
    Clock::SetRandomSeed(seed);
    dashboard->TitleLogoButton_PostClick();
    ASSERT_TRUE(WaitFor([] { return Matrix() != nullptr; }));
    // Becomes null by itself when the page is deleted, so the wait below can outlive the page.
    QPointer<cc_Matrix> page = Matrix();
    EXPECT_EQ(page->Phase(), QStringLiteral("crt"));
    QStringList phases{page->Phase()};
    // The condition also keeps a record: each look adds the phase if it differs from the last one
    // noted. When the page is gone, only the arrival on the dashboard is still checked.
    ASSERT_TRUE(WaitFor([&] {
        if (page && phases.last() != page->Phase() && !page->Phase().isEmpty())
            phases << page->Phase();
        return Module_Navigation::SelectedPage == PageEnum::Dashboard;
    }));
    // Every phase came, in order, with the pauses between them.
    phases.removeAll(QStringLiteral("pause"));
    EXPECT_EQ(phases, (QStringList{"crt", "rain", "line1", "line2"}));
    // The page is deleted later and not at once. Sending those events here lets the next line
    // check that it is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

TEST_F(MatrixTest, APageLeftEarlyStopsAndNeverTakesTheUserAway)
{
    OpenProgram();
    Window().resize(1180, 760);
    Window().show();
    Window().GoToPage(PageEnum::Animation, true);
    QPointer<cc_Matrix> page = Matrix();
    ASSERT_TRUE(WaitFor([&] { return page && page->Phase() == QLatin1String("rain"); }));
    // One column for each full 20 pixels and one more for the rest: a page 1180 wide has 60.
    EXPECT_EQ(page->ColumnCount(), page->width() / 20 + 1);
    Window().GoToPage(PageEnum::StudyPlan, true);
    // Hidden as it was replaced, it has nothing left to run.
    EXPECT_TRUE(page.isNull() || !page->Running());
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::StudyPlan);
}

TEST_F(MatrixTest, ScreenshotMidAnimation)
{
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TARNWICK_SCREENSHOTS to a folder to render the animation";
    // Pictures need the real speed; at a fiftieth the wanted moment would be over too soon.
    cc_Matrix::SetTimeScaleForTests(1.0);
    OpenProgram();
    Window().resize(1180, 760);
    Window().show();
    Window().GoToPage(PageEnum::Animation, true);
    cc_Matrix* page = Matrix();
    ASSERT_TRUE(WaitFor([&] { return page->Phase() == QLatin1String("rain") && page->TimerCounter() >= 80; }));
    QDir().mkpath(folder);
    EXPECT_TRUE(Window().grab().save(folder + QStringLiteral("/matrix-rain.png")));
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral("Ana"));
    ASSERT_TRUE(WaitFor([&] { return page->Phase() == QLatin1String("line2"); }));
    // There are earlier pauses too, so only one reached after line2 shows that line written out.
    ASSERT_TRUE(WaitFor([&] { return page->Phase() == QLatin1String("pause"); }));
    EXPECT_TRUE(Window().grab().save(folder + QStringLiteral("/matrix-line.png")));
}

} // namespace
