// What the dashboard opens beside itself: the tasks window from the task-expand button (one
// at a time, centred over the main window, the page's list reloaded when it closes), and the
// animation page a second after a logo click whose draw asks for it.

#include "PlanningTestSupport.h"

#include "calendar/Module_Calendar.h"
#include "controls/EditableListBox.h"
#include "dashboard/Module_Dashboard.h"
#include "dashboard/ui/TasksWindow.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "navigation/PageNavigation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

namespace {

// A main window that only records the page switches asked of it.
class RecordingMainWindow : public QWidget, public PageNavigation::Window {
public:
    // Records the request instead of changing any page, so a test can check both the target and
    // the close flag; the parameter map is dropped.
    void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap&) override
    {
        pages.append({page, closeCurrent});
    }
    // The overrides from here on are empty or return null. They only make the class concrete, and
    // calls to them leave no trace in pages.
    void Populate(Module_Navigation::PageEnum, bool, const QVariantMap&) override {}
    void OpenTestStatistics(const QString&) override {}
    void OpenPaperStatistics() override {}
    void OpenGlobalSearch(const QString&, bool) override {}
    void ExportLayoutToText() override {}
    void CloseLayout(QPointer<QWidget>&) override {}
    QStackedWidget* LayoutPanel() const override { return nullptr; }
    void InitializeTempLayout(int) override {}
    void InitializeTempLayoutUSModelAnswer(int) override {}
    void OpenUserSubmittedSAQAnswer(const QString&) override {}
    void OpenRelatedConcepts(const QString&) override {}
    void RemoveTempPanel(QWidget*, int) override {}
    TempHeaderContainer* TempHeaderBar() const override { return nullptr; }
    HTMLViewerContainer* TempHTMLViewerContainer() const override { return nullptr; }
    void InitializeShadowWindow() override {}
    void CloseShadowWindow() override {}
    void RefreshCurrentLayoutPage() override {}
    void RefreshLoadResourcesThread() override {}
    void TideCheckForUpdate(bool, std::function<void()>) override {}

    // Requests in call order, each as target page and closeCurrent.
    QList<std::pair<Module_Navigation::PageEnum, bool>> pages;
};

class DashboardDiversionsTest : public PlanningTest::Fixture {
protected:
    void SetUp() override
    {
        PlanningTest::Fixture::SetUp();
        Run(QStringLiteral("CREATE TABLE ud.UserDataTasks (Task_ID INTEGER PRIMARY KEY, TaskName TEXT, DueDate_ID INTEGER, "
                           "Completed INTEGER, UUID TEXT)"));
        // One open and one done task tell the two lists apart: the page shows 1 row, the tasks
        // window 2.
        Run(QStringLiteral("INSERT INTO ud.UserDataTasks VALUES (1, 'Open task', ?, 0, 'U1'), (2, 'Done task', ?, 1, 'U2')"),
            {Key(2024, 3, 8), Key(2024, 3, 1)});
        mainWindow = std::make_unique<RecordingMainWindow>();
        // The expected position of the tasks window is worked out from these numbers.
        mainWindow->setGeometry(100, 80, 1180, 700);
        mainWindow->show();
        PageNavigation::SetMainWindow(mainWindow.get());
        page = std::make_unique<cc_Dashboard>(mainWindow.get());
        // Marks the dashboard as the page being shown; the tasks window reloads it on closing only
        // while this is set.
        Module_Navigation::mSelectedPrimaryLayout = page.get();
    }
    void TearDown() override
    {
        // The page goes before its parent window, which would otherwise delete it as a child while
        // the unique_ptr still owned it.
        page.reset();
        // findChildren returns its own list, so deleting windows does not disturb the loop.
        for (TasksWindow* window : mainWindow->findChildren<TasksWindow*>())
            delete window;
        // Cleared before the window is destroyed, so navigation is not left with a dangling
        // pointer.
        PageNavigation::SetMainWindow(nullptr);
        mainWindow.reset();
        PlanningTest::Fixture::TearDown();
    }
    // Counts visible windows only, because a closed one may still be a child of the main window.
    QList<TasksWindow*> OpenTasksWindows() const
    {
        QList<TasksWindow*> open;
        for (TasksWindow* window : mainWindow->findChildren<TasksWindow*>())
            if (window->isVisible())
                open.append(window);
        return open;
    }

    // Declared before page, so that by default the page is destroyed first.
    std::unique_ptr<RecordingMainWindow> mainWindow;
    std::unique_ptr<cc_Dashboard> page;
};

TEST_F(DashboardDiversionsTest, TheExpandButtonOpensOneTasksWindowOverTheMainWindowAndItsClosingReloadsThePage)
{
    page->TaskExpandNavButton_PostClick();
    // The second click must not add a second window.
    page->TaskExpandNavButton_PostClick();
    ASSERT_EQ(OpenTasksWindows().size(), 1);
    TasksWindow& window = *OpenTasksWindows().first();
    EXPECT_FALSE(window.isModal());
    // For a 600 by 400 window this gives x = 100 + 290 = 390 and y = 80 + 150 = 230.
    EXPECT_EQ(window.pos(), QPoint(100 + (1180 - 600) / 2, 80 + (700 - 400) / 2));
    // Every task, done ones too.
    EXPECT_EQ(window.TasksListbox()->rowCount(), 2);

    window.NewTaskPushButton()->click();
    // Rows count from 0, so row 2 is the task just added below the two stored ones; column 1 holds
    // the name.
    PlanningTest::TypeIntoCell(*window.TasksListbox(), 2, 1, QStringLiteral("Added in the window"));
    EditableListBox* pageList = page->findChild<EditableListBox*>(QStringLiteral("TasksListbox"));
    ASSERT_NE(pageList, nullptr);
    // The page still lists only the open task, as nothing reloads it until the window closes.
    EXPECT_EQ(pageList->rowCount(), 1);
    window.ClosePushButton()->click();
    ASSERT_EQ(pageList->rowCount(), 2);
    EXPECT_EQ(pageList->item(1, 1)->text(), QStringLiteral("Added in the window"));
    EXPECT_TRUE(OpenTasksWindows().isEmpty());

    // Closed while another page is shown, the window leaves the dashboard alone.
    page->TaskExpandNavButton_PostClick();
    OpenTasksWindows().first()->NewTaskPushButton()->click();
    // With no selected layout the dashboard no longer counts as the shown page, so its list must
    // stay at two rows.
    Module_Navigation::mSelectedPrimaryLayout = nullptr;
    OpenTasksWindows().first()->close();
    EXPECT_EQ(pageList->rowCount(), 2);
}

TEST_F(DashboardDiversionsTest, ALogoClickThatDrawsTheAnimationSwitchesToItASecondLater)
{
    Module_Dashboard::SetWrittenExamDate(Module_Calendar::LocalMidnight(QDate(2025, 3, 6)));
    // A seed whose first draw from 1 to 30 is 1.
    quint32 seed = 0;
    // Tries seeds upwards from 0 until one gives 1 as its first draw.
    for (;; ++seed) {
        Clock::SetRandomSeed(seed);
        if (Clock::RandomBetween(1, 30) == 1)
            break;
    }
    // The check above used up that first draw, so seeding again makes the click's own draw the 1.
    Clock::SetRandomSeed(seed);
    QElapsedTimer clock;
    // Started before the click, so the measured time cannot be shorter than the delay itself.
    clock.start();
    page->TitleLogoButton_PostClick();
    QCoreApplication::processEvents();
    // Handling the pending events straight after the click must not switch the page yet.
    EXPECT_TRUE(mainWindow->pages.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !mainWindow->pages.isEmpty(); }));
    EXPECT_GE(clock.elapsed(), 1000);
    // Exactly one switch, asking for the current page to be closed.
    EXPECT_EQ(mainWindow->pages, (QList<std::pair<Module_Navigation::PageEnum, bool>>{{Module_Navigation::PageEnum::Animation, true}}));
    EXPECT_TRUE(speech->spoken.isEmpty());
}

} // namespace
