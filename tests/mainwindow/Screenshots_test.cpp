// Renders the main window on the dashboard and on a topic page to PNG files for review (no
// pixel assertions). tools/screenshots/mainwindow.sh runs it with TARNWICK_SCREENSHOTS set to
// keep the pictures.

#include "MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QImage>

namespace {

class MainWindowScreenshotsTest : public MainWindowTest::Fixture {};

TEST_F(MainWindowScreenshotsTest, DashboardAndTopicPage)
{
    OpenProgram();
    const QString kept = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    const QString folder = kept.isEmpty() ? TempRoot() + QStringLiteral("/screenshots") : kept;
    QDir().mkpath(folder);
    TarnwickWindow& window = Window();
    window.show();
    const std::pair<Module_Navigation::PageEnum, const char*> pages[] = {
        {Module_Navigation::PageEnum::Dashboard, "mainwindow-dashboard.png"},
        {Module_Navigation::PageEnum::MCQs, "mainwindow-topic.png"}};
    for (const auto& [page, name] : pages) {
        window.GoToPage(page, true);
        MainWindowTest::DeleteLaterNow();
        // A list page is pictured once its page has loaded and been painted.
        if (auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data())) {
            EXPECT_TRUE(WaitFor([list] { return list->ListLayoutHTMLViewer()->DocumentCompletedLoading; }));
            WaitFor([] { return false; }, 300);
        }
        QCoreApplication::processEvents();
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
        EXPECT_FALSE(QImage(path).isNull());
    }
}

} // namespace
