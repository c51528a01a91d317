#pragma once
// The main window: hosts one page at a time in its page panel (0 primary, 1 auxiliary,
// 2 tertiary, then temporary pages), switches and fills pages, opens and closes in order.

#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "bridge/TempLayouts.h"

#include <QMainWindow>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

class HTMLViewerContainer;
class PaperStatisticsWindow;
class QStackedWidget;
class QTimer;
class USModelAnswerContainer;
namespace Tide { class UpdateChecker; }

class TarnwickWindow : public QMainWindow, public PageNavigation::Window {
    Q_OBJECT
public:
    // Builds the window and runs its opening: size, selections and theme from the
    // preferences, then the dashboard.
    TarnwickWindow();
    ~TarnwickWindow() override;

    // The rest of the opening, once the window is on screen: the update checker, the daily
    // content check and the lookup builds.
    void StartOpeningServices();
    // The same, once the first page has drawn: when the dashboard's chart has its bars (or a
    // second after this call at the latest), or at a switch to another page or a command
    // before that.
    void StartOpeningServicesAfterFirstPage();
    // Moves the window down when its top lies above the first display's usable area.
    void KeepTopOnScreen();

    // Closing: the automated backup (never refuses), then the selections into the preferences
    // and every other window closed.
    bool Event_CancelClosing(bool appQuitting);
    void Event_Closing();
    // Before the test page goes (a switch, a quit): a running test is ended and stored as its
    // own end stores it. With `ask` the user may choose to go on with it instead (answers
    // false); a quit the system forces stores it without asking.
    bool EndRunningTest(bool ask);

    // Page switching. Pages closed by a switch are hidden at once and deleted later, so a page
    // may switch from inside its own handlers.
    void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters = {}) override;
    // Makes the page at its level; `show` false leaves it hidden until the caller shows it.
    void InitializeCCPrimaryLayout(Module_Navigation::PageEnum page, bool show = true);
    void InitializeCCAuxiliaryLayout(Module_Navigation::PageEnum page, bool show = true);
    void InitializeCCTertiaryLayout(Module_Navigation::PageEnum page, bool show = true);
    // Fills the page shown at its level; `newTopic` for a new page, category or topic.
    void Populate(Module_Navigation::PageEnum page, bool newTopic, const QVariantMap& parameters = {}) override;
    void RefreshCurrentLayoutPage() override;
    // "SAQ", "MCQ" or "Concept" (any case); anything else shows SAQs.
    void OpenTestStatistics(const QString& kind) override;
    // Searches the question bank; `goToLayout` shows the global search page first.
    void OpenGlobalSearch(const QString& term, bool goToLayout) override;
    void ExportLayoutToText() override;
    // Closes the page in the property (if any) and clears it.
    void CloseLayout(QPointer<QWidget>& layout) override;

    // Temporary pages over the page panel; callers pass the panel shown now.
    void InitializeTempLayout(int returnPageIndex) override;
    void InitializeTempLayoutUSModelAnswer(int returnPageIndex) override;
    void OpenUserSubmittedSAQAnswer(const QString& saqId) override;
    void OpenRelatedConcepts(const QString& loId) override;
    // Removes a temporary panel (later, it may hold the caller) and selects returnPageIndex.
    void RemoveTempPanel(QWidget* panel, int returnPageIndex) override;
    // Darkens the page panel while a modal window is open; closing the container removes it.
    void InitializeShadowWindow() override;
    void CloseShadowWindow() override;

    // Ticks and enables the menu items from the preferences, the theme in force and the page
    // shown. Runs before a menu opens, after each page switch (so a shortcut follows the page)
    // and again before a command runs.
    void Event_MenuBarSelected();

    void TideCheckForUpdate(bool interactive, std::function<void()> ifNothingOffered = {}) override;
    void Checker_ExecuteAsyncComplete(Tide::UpdateChecker* checker);
    void RefreshLoadResourcesThread() override;

    QStackedWidget* LayoutPanel() const override { return mLayoutPanel; }
    TempHeaderContainer* TempHeaderBar() const override;
    HTMLViewerContainer* TempHTMLViewerContainer() const override;
    Tide::UpdateChecker* Checker() const { return mChecker.get(); }
    QPointer<TempHeaderContainer> mTempHeaderBar;
    QPointer<HTMLViewerContainer> mTempHTMLViewer;
    QPointer<ShadowContainerControl> mShadowContainerControl;
    QPointer<USModelAnswerContainer> mTempUSAnswerContainer;
    // The paper statistics window opened last; one at a time.
    QPointer<PaperStatisticsWindow> mPaperStatisticsWindow;
    void OpenPaperStatistics() override;

    // Tests may stand their own page in for a page number; null makes the program's page.
    using PageMaker = std::function<QWidget*(Module_Navigation::PageEnum page)>;
    static void SetPageMakerForTests(PageMaker maker);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Event_Opening();
    void LayoutPanel_PanelChanged(int panel);
    void InitializeLayout(Module_Navigation::PageEnum page, int panelIndex, QPointer<QWidget>& property, bool show);
    // Shows a page made, in one paint of the window.
    void ShowPage(QWidget* page);
    QWidget* CreatePage(Module_Navigation::PageEnum page, QWidget* panel);
    // Adds a temporary panel with a fresh header; the caller adds the body.
    QWidget* AddTempPanel(int returnPageIndex);
    void RemoveTempPanels();
    void PopulatePage(Module_Navigation::PageEnum page, const QVariantMap& parameters);
    // Makes a spare viewer once the page shown has finished loading, unless that page has a
    // viewer of its own to hand on to the next page.
    void PrepareSpareViewer();
    // The viewers of the page shown: none, only small ones (the dashboard's chart), or one of
    // about the panel's size.
    enum class ViewerSizes { None, Small, Large };
    ViewerSizes ShownViewers() const;
    // Deletes the viewers retired so far (SpareViewer::DeleteRetired), noting that what they
    // held is to be given back once the switch has settled.
    void DeleteRetiredViewers();

    QStackedWidget* mLayoutPanel = nullptr;
    // The pages and bars left, hidden until they are deleted.
    QWidget* mDiscarded = nullptr;
    // A page made hidden, shown once it is filled.
    QPointer<QWidget> mPageToShow;
    QTimer* mSpareTimer = nullptr;
    // Gives back what a switch that let go of a viewer freed, once it has settled.
    QTimer* mFreedMemoryTimer = nullptr;
    bool mFreedMemoryDue = false;
    // While "End your test?" is up: a close of the window then waits for its answer.
    bool mAskingToEndTest = false;
    std::unique_ptr<Tide::UpdateChecker> mChecker;
    // The opening services wait for the first page (StartOpeningServicesAfterFirstPage).
    void StartDueOpeningServices();
    bool mServicesDue = false;
    QTimer* mServicesTimer = nullptr;
    std::function<void()> mIfNothingOffered;
};
