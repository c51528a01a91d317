// The home page in the real main window on the shipped bank: the program opens on a filled
// dashboard, every tile reaches its page, an exam date and tasks set here are still there
// when the dashboard is built again. The same window renders the pictures
// tools/screenshots/dashboard.sh asks for.

#include "mainwindow/MainWindowTestSupport.h"
#include "planning/PlanningTestSupport.h"

#include "calendar/ui/CalendarContainerControl.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/EditableListBox.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "support/PageTestSupport.h"
#include "controls/GraphCanvas.h"
#include "controls/IconCaptionNavButton.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "platform/Clock.h"
#include "menus/MainMenuBar.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

using Module_Navigation::PageEnum;

class DashboardEndToEndTest : public MainWindowTest::Fixture {
protected:
    void TearDown() override
    {
        Clock::SetNow({});
        MainWindowTest::Fixture::TearDown();
    }
    // The program open on its first page, on Wednesday 8 January 2025.
    cc_Dashboard& OpenDashboard()
    {
        Clock::SetNow([] { return QDateTime(QDate(2025, 1, 8), QTime(9, 30)); });
        OpenProgram();
        TarnwickWindow& window = Window();
        window.resize(1180, 700 + window.height() - window.LayoutPanel()->height());
        window.show();
        return GoHome();
    }
    cc_Dashboard& GoHome()
    {
        Window().GoToPage(PageEnum::Dashboard, true);
        MainWindowTest::DeleteLaterNow();
        auto* page = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Waits until the time-to-exam chart has loaded and been sent its bars; the bar's shown
    // value, read from the page.
    static QString ShownBar(cc_Dashboard& page, const char* bar)
    {
        BarChartHTMLViewer& chart = *page.TimeToExamChartHTMLViewer();
        if (!WaitFor([&] { return chart.BarsSent(); }))
            return QStringLiteral("no bars");
        return RunScript(*chart.View(), QStringLiteral("document.querySelector('%1 .value').textContent")
                                                     .arg(QLatin1String(bar)))
            .toString();
    }
    // Closes the program and opens it again in the same home, on the same day.
    cc_Dashboard& Restart()
    {
        CloseProgram();
        return OpenDashboard();
    }
    // Runs the queued page switch a click asked for.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        MainWindowTest::DeleteLaterNow();
    }
};

TEST_F(DashboardEndToEndTest, TheProgramOpensOnAFilledDashboardWhoseTilesReachEveryPage)
{
    cc_Dashboard* page = &OpenDashboard();
    EXPECT_FALSE(page->ProgressChartCanvas()->Topics.isEmpty());
    EXPECT_FALSE(page->TopicChartCanvas()->Topics.isEmpty());
    EXPECT_GT(page->DashboardCalendarContainerControl()->CalendarListbox()->RowCount(), 100);
    EXPECT_FALSE(page->SelectedQuote.isEmpty());
    EXPECT_EQ(dialogs->messageBoxes, QStringList());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // The chart's bars stand for the fresh user data: nothing ticked yet. They came with its
    // page, which starts them growing as it first draws.
    EXPECT_EQ(ShownBar(*page, "#lo"), QStringLiteral("0%"));
    EXPECT_EQ(RunScript(*page->TimeToExamChartHTMLViewer()->View(), QStringLiteral("document.querySelectorAll('.fill.grow').length")).toInt(), 4);

    for (int tile = 0; tile < cc_Dashboard::TileCount; ++tile) {
        PlanningTest::Click(page->DashboardIconCaptionCanvasButton(tile), QPoint(20, 10));
        Settle();
        EXPECT_EQ(static_cast<int>(Module_Navigation::SelectedPage), cc_Dashboard::TilePage(tile)) << tile;
        EXPECT_NE(Module_Navigation::mSelectedPrimaryLayout.data(), nullptr) << tile;
        page = &GoHome();
    }

    // An exam date picked, a task added and named, another added and ticked.
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
    EXPECT_EQ(page->DaysToExamLabel()->text(), QStringLiteral("8 weeks to exam"));
    // 56 days to go: (365 - 56) / 365 of the year before the exam is used.
    EXPECT_EQ(ShownBar(*page, "#time"), QStringLiteral("84%"));
    // As the bars start growing, every bar with a value shows its colour (its round end) and
    // an empty one shows none.
    EXPECT_EQ(RunScript(*page->TimeToExamChartHTMLViewer()->View(),
                        QStringLiteral("['#lo', '#time'].map(function (bar) {"
                                       "  var fill = document.querySelector(bar + ' .fill');"
                                       "  fill.classList.remove('grow'); void fill.offsetWidth; fill.classList.add('grow');"
                                       "  var growing = fill.getAnimations()[0]; growing.pause(); growing.currentTime = 0;"
                                       "  return getComputedStyle(fill).width; }).join(' ')"))
                  .toString(),
              QStringLiteral("0px 16px"));
    page->TaskAddNavButton_PostClick();
    PlanningTest::TypeIntoCell(*page->TasksListbox(), 0, 1, QStringLiteral("Renal past papers"));
    page->TaskAddNavButton_PostClick();
    PlanningTest::TypeIntoCell(*page->TasksListbox(), 1, 1, QStringLiteral("Buy a calculator"));
    page->TasksListbox()->item(1, 0)->setCheckState(Qt::Checked);

    // After a restart the page shows them.
    page = &Restart();
    EXPECT_EQ(page->WrittenExamDateTextField()->text(), QStringLiteral("Wed 5 Mar 2025"));
    ASSERT_EQ(page->TasksListbox()->rowCount(), 1);
    EXPECT_EQ(page->TasksListbox()->item(0, 1)->text(), QStringLiteral("Renal past papers"));
    const WeekRowList& weeks = *page->DashboardCalendarContainerControl()->CalendarListbox();
    EXPECT_EQ(weeks.Week(8).days[2].event, QStringLiteral("Written"));
}

// Runs everywhere; only with TARNWICK_SCREENSHOTS set does it keep the pictures.
TEST_F(DashboardEndToEndTest, ScreenshotsInThreeThemesAtTwoSizes)
{
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    cc_Dashboard* page = &OpenDashboard();
    page->ExamDateCalendarNavButton_ReceivedDate(QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    for (const char* name : {"Revise renal clearance", "Book the exam hall hotel", "Past paper 2019"}) {
        page->TaskAddNavButton_PostClick();
        PlanningTest::TypeIntoCell(*page->TasksListbox(), page->TasksListbox()->rowCount() - 1, 1, QLatin1String(name));
    }
    page = &GoHome();
    // The page built again shows what was set.
    EXPECT_EQ(page->TasksListbox()->rowCount(), 3);
    EXPECT_EQ(page->DaysToExamLabel()->text(), QStringLiteral("8 weeks to exam"));
    EXPECT_EQ(ShownBar(*page, "#time"), QStringLiteral("84%"));
    const int chrome = Window().height() - Window().LayoutPanel()->height();
    const auto picture = [&](const QString& name) {
        // The time-to-exam chart loads its page after the dashboard shows; its bars grow
        // into place.
        ShownBar(*page, "#lo");
        AutoFocusHTMLViewer& chart = *page->TimeToExamChartHTMLViewer()->View();
        EXPECT_TRUE(WaitForScript(chart, QStringLiteral("document.getAnimations().length === 0")));
        // The page fills the window at every size.
        EXPECT_EQ(page->size(), Window().LayoutPanel()->size()) << name.toStdString();
        if (folder.isEmpty())
            return;
        EXPECT_TRUE(WaitUntilPainted(chart.page()));
        const QString path = folder + QStringLiteral("/dashboard-%1.png").arg(name);
        EXPECT_TRUE(Window().grab().save(path)) << path.toStdString();
    };
    for (const QSize size : {QSize(1180, 700), QSize(1440, 860)}) {
        Window().resize(size.width(), size.height() + chrome);
        for (const char* theme : {"Classic", "Calm", "Firewood"}) {
            Module_Themes::SetTheme(Module_Themes::ThemeByName(QString::fromLatin1(theme))->ThemeEnum);
            picture(QStringLiteral("%1-%2").arg(size.width()).arg(QString::fromLatin1(theme).toLower()));
        }
    }
    Window().resize(1180, 700 + chrome);
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargerItem"))->trigger();
    for (const char* theme : {"Classic", "Calm", "Firewood"}) {
        Module_Themes::SetTheme(Module_Themes::ThemeByName(QString::fromLatin1(theme))->ThemeEnum);
        picture(QStringLiteral("larger-%1").arg(QString::fromLatin1(theme).toLower()));
    }
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeDefaultItem"))->trigger();
}

} // namespace
