#pragma once
// The main window as the controls, themes, pages and bridge below it see it. The window
// registers itself as it opens; nothing below it includes the window or the application
// object. Navigations that replace the page from inside a page's handler go through the
// deferred shorthands at the end, so a page never goes while its handler runs (requests from
// a page's own viewer included).

#include "navigation/Module_Navigation.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class HTMLViewerContainer;
class QStackedWidget;
class QWidget;
class TempHeaderContainer;

namespace PageNavigation {

// What the main window serves; each call acts at once.
class Window {
public:
    virtual void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters = {}) = 0;
    // Fills the page shown at its level; `newTopic` for a new page, category or topic.
    virtual void Populate(Module_Navigation::PageEnum page, bool newTopic, const QVariantMap& parameters = {}) = 0;
    virtual void OpenTestStatistics(const QString& kind) = 0;
    // Closes the paper statistics window shown, if any, and opens a new one over the window.
    virtual void OpenPaperStatistics() = 0;
    virtual void OpenGlobalSearch(const QString& term, bool goToLayout) = 0;
    virtual void ExportLayoutToText() = 0;
    // Closes the page in the property (if any) and clears it.
    virtual void CloseLayout(QPointer<QWidget>& layout) = 0;
    virtual QStackedWidget* LayoutPanel() const = 0;

    // Temporary pages over the page panel; callers pass the panel shown now.
    virtual void InitializeTempLayout(int returnPageIndex) = 0;
    virtual void InitializeTempLayoutUSModelAnswer(int returnPageIndex) = 0;
    virtual void OpenUserSubmittedSAQAnswer(const QString& saqId) = 0;
    virtual void OpenRelatedConcepts(const QString& loId) = 0;
    // Removes a temporary panel (later, it may hold the caller) and selects returnPageIndex.
    virtual void RemoveTempPanel(QWidget* panel, int returnPageIndex) = 0;
    // The shown temporary page's header and viewer; null when none is shown.
    virtual TempHeaderContainer* TempHeaderBar() const = 0;
    virtual HTMLViewerContainer* TempHTMLViewerContainer() const = 0;
    // Darkens the page panel while a modal window is open; closing the shadow removes it.
    virtual void InitializeShadowWindow() = 0;
    virtual void CloseShadowWindow() = 0;

    // After new content: the page shown is filled afresh, the resource lookups are rebuilt.
    virtual void RefreshCurrentLayoutPage() = 0;
    virtual void RefreshLoadResourcesThread() = 0;
    // Checks for a newer program; `ifNothingOffered` runs when the check ends with no update
    // to offer (the answer of a content check that found nothing new waits for it).
    virtual void TideCheckForUpdate(bool interactive, std::function<void()> ifNothingOffered = {}) = 0;

protected:
    ~Window() = default;
};

// Called by the main window as it opens; it is forgotten when it goes.
void SetMainWindow(QWidget* window);
// The open main window; null before it opens and once it has gone.
Window* MainWindow();
// The same window as a widget: the parent of the program's modal windows, to paint or to
// place other windows over.
QWidget* MainWindowWidget();

// Shorthands for the pages. GoToPage and OpenTestStatistics run once the current event has
// ended, so the page that asks may be the one replaced.
void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters = {});
// Fills the page shown again (the same page object) with the new-topic flag clear.
void RefillCurrentPage();
void OpenTestStatistics(const QString& kind);
// Runs `open` once the current event has ended, so a modal window asked for by a page's
// handler runs its loop outside that handler. With a main window it runs only while that
// window still exists.
void OpenWindowLater(std::function<void()> open);
// A new paper statistics window over the main window, in place of the one open; nothing
// without a main window.
void OpenPaperStatistics();

// The shadow over the page panel while a modal window of a page is open, and its removal;
// nothing without a main window.
void InitializeShadowWindow();
void CloseShadowWindow();

} // namespace PageNavigation
