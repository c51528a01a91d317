// The main window on the dashboard and on a topic page: each page shows, the topic page's list
// loads, and nothing reaches past the right edge of the window or of the page. With
// TARNWICK_SCREENSHOTS set to a folder each is also kept there as a picture for review
// (tools/screenshots/mainwindow.sh).

#include "MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "dashboard/cc_Dashboard.h"
#include "support/PageTestSupport.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QImage>
#include <QStackedWidget>

namespace {

class MainWindowScreenshotsTest : public MainWindowTest::Fixture {};

TEST_F(MainWindowScreenshotsTest, DashboardAndTopicPage)
{
    OpenProgram();
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    TarnwickWindow& window = Window();
    window.show();
    const auto save = [&](const char* name) {
        if (folder.isEmpty())
            return;
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
        EXPECT_FALSE(QImage(path).isNull());
    };

    window.GoToPage(Module_Navigation::PageEnum::Dashboard, true);
    ::MainWindowTest::DeleteLaterNow();
    QWidget* dashboard = Module_Navigation::mSelectedPrimaryLayout.data();
    ASSERT_TRUE(qobject_cast<cc_Dashboard*>(dashboard));
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_EQ(WidgetsPastTheRightEdge(window), QStringList());
    save("mainwindow-dashboard.png");

    window.GoToPage(Module_Navigation::PageEnum::MCQs, true);
    ::MainWindowTest::DeleteLaterNow();
    auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_NE(list, nullptr);
    AutoFocusHTMLViewer* viewer = list->ListLayoutHTMLViewer();
    ASSERT_TRUE(WaitFor([viewer] { return viewer->DocumentCompletedLoading; }));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_GT(RunScript(*viewer, QStringLiteral("document.querySelectorAll(\"input[data-id^='MCQ-']\").length")).toInt(), 0);
    EXPECT_EQ(ElementsPastTheRightEdge(viewer->page()), QString());
    EXPECT_EQ(WidgetsPastTheRightEdge(window), QStringList());
    if (!folder.isEmpty())
        EXPECT_TRUE(WaitUntilPainted(viewer->page()));
    save("mainwindow-topic.png");
}

} // namespace
