#pragma once
// The fixture of the main-window tests: the program opened on the sample question bank, a
// main window made on demand, and the stand-in pages a test can put in for a page number.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "lookups/LoadResourcesThread.h"
#include "lookups/Module_Database_Lookups.h"
#include "store/Module_Database.h"
#include "navigation/ListLayoutInterface.h"
#include "navigation/Module_Navigation.h"
#include "mainwindow/TarnwickWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStackedWidget>
#include <functional>

namespace MainWindowTest {

// Deletes what was handed to deleteLater.
inline void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A list page that records how it was filled and can be told to fail or to switch pages
// from inside its fill.
class RecordingListPage : public QWidget, public ListLayoutInterface {
public:
    AutoFocusHTMLViewer* ListLayoutHTMLViewer() override { return nullptr; }
    void PopulateListLayout() override
    {
        fills.append(Module_Navigation::mNavigatingToNewTopic);
        if (onFill)
            onFill();
    }
    QList<bool> fills;   // mNavigatingToNewTopic at each fill
    std::function<void()> onFill;
};

class Fixture : public TarnwickTest {
protected:
    void TearDown() override
    {
        TarnwickWindow::SetPageMakerForTests(nullptr);
        LoadResourcesThread::Shared().Stop();
        TarnwickTest::TearDown();
    }

    App& app() { return *App::Instance(); }
    // The program's opening step: edition, preferences, stores, templates, resources; and the
    // in-memory copy the lookups build from, as the window's opening makes it.
    void OpenProgram()
    {
        ASSERT_TRUE(app().Event_Opening());
        Module_Database::CloneInMemory(*Module_Database::MainDatabase);
    }
    // Closes the program as a quit does and clears what it left in memory, so that
    // OpenProgram() starts it again in the same home.
    void CloseProgram()
    {
        if (app().MainWindow()) {
            app().MainWindow()->close();
            delete app().MainWindow();
        }
        DeleteLaterNow();
        app().Event_Closing();
        ResetProgramState();
    }
    // A main window as the program makes it (owned by the application object).
    TarnwickWindow& Window()
    {
        if (!app().MainWindow())
            new TarnwickWindow();
        return *app().MainWindow();
    }
    QStackedWidget& Panel() { return *Window().LayoutPanel(); }
    // Goes to a list page and waits for its viewer to load; null when it is no list page.
    AutoFocusHTMLViewer* ShowListPage(Module_Navigation::PageEnum page)
    {
        Window().GoToPage(page, true);
        DeleteLaterNow();
        auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        AutoFocusHTMLViewer* viewer = list->ListLayoutHTMLViewer();
        EXPECT_TRUE(WaitFor([viewer] { return viewer->DocumentCompletedLoading; }));
        return viewer;
    }
};

} // namespace MainWindowTest
