// The program from the keyboard: Tab shows where the focus is on the dashboard's tiles,
// Escape closes the small windows whatever has the focus in them, and the Tasks window stays
// with the main window.

#include "MainWindowTestSupport.h"

#include "about/win_About.h"
#include "bridge/win_PopupViewer.h"
#include "controls/EditableListBox.h"
#include "controls/IconCaptionNavButton.h"
#include "controls/IconNavButton.h"
#include "dashboard/ui/TasksWindow.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "papers/PaperStatisticsWindow.h"
#include "platform/Sqlite.h"
#include "support/PageTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using namespace MainWindowTest;
using Module_Navigation::PageEnum;

class KeyboardTest : public Fixture {
protected:
    // The program opened with its main window active on screen, as for key presses.
    TarnwickWindow& OpenActive()
    {
        OpenProgram();
        Window().show();
        EXPECT_TRUE(GiveFocus(Window()));
        return Window();
    }
    static QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // With TARNWICK_SCREENSHOTS set to a folder, the widget's picture is saved there.
    static void Picture(QWidget& widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    // A key as the window system delivers it to the active window.
    static void Press(QWidget& window, Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }
};

TEST_F(KeyboardTest, TabShowsWhichDashboardTileHasTheFocusAndAClickDoesNot)
{
    TarnwickWindow& window = OpenActive();
    auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_NE(dashboard, nullptr);
    IconCaptionNavButton& first = *dashboard->DashboardIconCaptionCanvasButton(0);
    IconCaptionNavButton& second = *dashboard->DashboardIconCaptionCanvasButton(1);
    const QImage unfocused = Grab(first);

    // Tab until the first tile has the focus, as a user does from wherever it was.
    for (int press = 0; press < 40 && !first.hasFocus(); ++press)
        Press(window, Qt::Key_Tab);
    ASSERT_TRUE(first.hasFocus());
    const QImage focused = Grab(first);
    Picture(window, QStringLiteral("keyboard-dashboard-tile-focus"));
    EXPECT_NE(focused, unfocused);
    // A ring of the highlight colour inside the tile's edge, at mid height on the left.
    const QColor ring = first.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor probe = focused.pixelColor(2, focused.height() / 2);
    EXPECT_LE(std::abs(probe.red() - ring.red()) + std::abs(probe.green() - ring.green()) + std::abs(probe.blue() - ring.blue()), 60)
        << probe.name().toStdString() << " for " << ring.name().toStdString();

    // The next Tab moves the ring to the next tile.
    Press(window, Qt::Key_Tab);
    EXPECT_TRUE(second.hasFocus());
    EXPECT_EQ(Grab(first), unfocused);
    EXPECT_NE(Grab(second), Grab(*dashboard->DashboardIconCaptionCanvasButton(2)));

    // A tile focused by a click shows no ring.
    second.clearFocus();
    first.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Grab(first), unfocused);
}

TEST_F(KeyboardTest, EscapeClosesTheSmallWindowsWhateverHasTheFocusInThem)
{
    TarnwickWindow& window = OpenActive();
    auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_NE(dashboard, nullptr);
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {
        {"About", [&]() -> QWidget* {
             win_About::Instance().CentreOver(&window);
             return &win_About::Instance();
         }},
        {"Tasks", [&]() -> QWidget* {
             ClickWidget(*dashboard->TaskExpandNavButton());
             return window.findChild<TasksWindow*>();
         }},
        {"Paper Statistics", [&]() -> QWidget* {
             window.OpenPaperStatistics();
             return window.mPaperStatisticsWindow.data();
         }},
        {"a concept's definition card", [&]() -> QWidget* {
             QPointer<win_PopupViewer> card = new win_PopupViewer();
             card->PopulateConcept(Module_Database::MainDatabase->Select(QStringLiteral("SELECT MIN(Concept_ID) FROM Concepts"))
                                       ->Field(0)
                                       .toLongLong());
             card->show();
             EXPECT_TRUE(WaitFor([card] { return card && card->hv_Popup()->DocumentCompletedLoading; }));
             return card.data();
         }},
        {"an SAQ keyword's card", [&]() -> QWidget* {
             QPointer<win_PopupViewer> card = new win_PopupViewer();
             card->PopulateSAQKeyword(QStringLiteral("compare"));
             card->show();
             EXPECT_TRUE(WaitFor([card] { return card && card->hv_Popup()->DocumentCompletedLoading; }));
             return card.data();
         }},
    };
    for (const auto& each : windows) {
        SCOPED_TRACE(each.name);
        QPointer<QWidget> shown = each.open();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->isVisible());
        shown->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        // A card's picture once its page shows its text.
        if (auto* card = qobject_cast<win_PopupViewer*>(shown.data()); card && !qEnvironmentVariableIsEmpty("TARNWICK_SCREENSHOTS"))
            EXPECT_TRUE(WaitUntilPainted(card->hv_Popup()->page()));
        Picture(*shown, QStringLiteral("keyboard-") + QString::fromLatin1(each.name).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char('\'')));
        // The focus in the page of a card, or on the window's first control.
        if (auto* card = qobject_cast<win_PopupViewer*>(shown.data())) {
            EXPECT_NE(card->findChild<QToolButton*>(QStringLiteral("ClosePopupButton")), nullptr);
            card->hv_Popup()->setFocus();
        }
        Press(*shown, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !shown || !shown->isVisible(); }));
        DeleteLaterNow();
        EXPECT_FALSE(shown);
    }
}

TEST_F(KeyboardTest, EscapeInATaskBeingEditedEndsTheEditNotTheTasksWindow)
{
    TarnwickWindow& window = OpenActive();
    auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_NE(dashboard, nullptr);
    ClickWidget(*dashboard->TaskExpandNavButton());
    QPointer<TasksWindow> tasks = window.findChild<TasksWindow*>();
    ASSERT_TRUE(tasks);
    // It belongs to the main window and stays above it when the main window is clicked.
    EXPECT_EQ(tasks->windowType(), Qt::Tool);
    EXPECT_EQ(tasks->windowHandle()->transientParent(), window.windowHandle());
    tasks->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tasks));

    tasks->NewTaskPushButton()->click();
    ASSERT_TRUE(WaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    Press(*tasks, Qt::Key_Escape);
    EXPECT_TRUE(tasks && tasks->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    Press(*tasks, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !tasks || !tasks->isVisible(); }));
}

} // namespace
