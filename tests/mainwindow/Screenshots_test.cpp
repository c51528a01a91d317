// The main window on the dashboard, on a topic page and on a model answer whose address is a
// placeholder: each page shows, the topic page's list loads, and nothing reaches past the right
// edge of the window or of the page. With
// TARNWICK_SCREENSHOTS set to a folder each is also kept there as a picture for review
// (tools/screenshots/mainwindow.sh).

#include "MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/HTMLViewerContainer.h"
#include "bridge/Module_Web_Bridge.h"
#include "app/Module_Preferences.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "navigation/ListLayoutInterface.h"
#include "menus/MainMenuBar.h"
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
    if (!folder.isEmpty()) {
        // The time-to-exam chart fills in after the dashboard shows (its viewer may be swapped for
        // the spare meanwhile): the picture waits for its bars.
        BarChartHTMLViewer* chart = qobject_cast<cc_Dashboard*>(dashboard)->TimeToExamChartHTMLViewer();
        EXPECT_TRUE(WaitFor([&] { return chart->View() && chart->View()->DocumentCompletedLoading; }));
        EXPECT_TRUE(WaitForScript(*chart->View(), QStringLiteral("document.getAnimations().length === 0")));
        EXPECT_TRUE(WaitUntilPainted(chart->View()->page()));
    }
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
    if (!folder.isEmpty()) {
        EXPECT_TRUE(WaitUntilPainted(viewer->page()));
    }
    save("mainwindow-topic.png");

    // A model answer of the shipped bank, whose hosts are placeholders: its page says so.
    Module_Web::OpenSAQModelAnswer(QStringLiteral("MA1"), QStringLiteral("https://primarynotes.example/saq/renal.pdf"));
    ASSERT_TRUE(window.TempHTMLViewerContainer());
    AutoFocusHTMLViewer* answer = window.TempHTMLViewerContainer()->TempHTMLViewer();
    EXPECT_TRUE(WaitForScript(*answer, QStringLiteral("document.body && document.body.innerText.indexOf('not configured') >= 0")));
    EXPECT_EQ(WidgetsPastTheRightEdge(window), QStringList());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(WaitUntilPainted(answer->page()));
    }
    save("mainwindow-model-answer-not-configured.png");
}

// The topic pages at 1180 x 700 in three themes and two font sizes, the SAQ list with its
// first-visit notice: the tab bars, the list and the notice's button all show whole.
TEST_F(MainWindowScreenshotsTest, TopicPagesInThreeThemesAndTwoFontSizes)
{
    OpenProgram();
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    TarnwickWindow& window = Window();
    window.show();
    QCoreApplication::processEvents();
    window.resize(1180, 700 + window.height() - window.LayoutPanel()->height());
    for (const char* size : {"Default", "Larger"}) {
        TheMainMenuBar()->Entry(QStringLiteral("FontSize%1Item").arg(QLatin1String(size)))->trigger();
        for (const char* theme : {"Classic", "Calm", "Firewood"}) {
            Module_Themes::SetTheme(Module_Themes::ThemeByName(QString::fromLatin1(theme))->ThemeEnum);
            for (const auto page : {Module_Navigation::PageEnum::MCQs, Module_Navigation::PageEnum::SAQs}) {
                const bool saqs = page == Module_Navigation::PageEnum::SAQs;
                const QString name = QStringLiteral("topics-%1-%2-%3.png")
                                         .arg(saqs ? QStringLiteral("saqs") : QStringLiteral("mcqs"), QString::fromLatin1(theme).toLower(),
                                              QString::fromLatin1(size).toLower());
                SCOPED_TRACE(name.toStdString());
                if (saqs)
                    Module_Preferences::Store().Set(QStringLiteral("FirstOpenSAQ"), QStringLiteral("1"));
                window.GoToPage(Module_Navigation::PageEnum::Dashboard, true);
                ::MainWindowTest::DeleteLaterNow();
                window.GoToPage(page, true);
                ::MainWindowTest::DeleteLaterNow();
                auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
                ASSERT_NE(list, nullptr);
                AutoFocusHTMLViewer* viewer = list->ListLayoutHTMLViewer();
                ASSERT_TRUE(WaitFor([viewer] { return viewer->DocumentCompletedLoading; }));
                EXPECT_EQ(ElementsPastTheRightEdge(viewer->page()), QString());
                EXPECT_EQ(WidgetsPastTheRightEdge(window), QStringList());
                if (saqs) {
                    const QString whole = QStringLiteral("(function () { var ok = document.querySelector('.tw-modal-ok');"
                                                         " if (!ok) return false; var r = ok.getBoundingClientRect();"
                                                         " return r.height > 10 && r.top >= 0 && r.bottom <= window.innerHeight; })()");
                    EXPECT_TRUE(WaitForScript(viewer->page(), whole)) << "the notice's button is cut off";
                }
                if (folder.isEmpty())
                    continue;
                EXPECT_TRUE(WaitUntilPainted(viewer->page()));
                const QString path = folder + QLatin1Char('/') + name;
                EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
            }
        }
    }
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeDefaultItem"))->trigger();
}

} // namespace
