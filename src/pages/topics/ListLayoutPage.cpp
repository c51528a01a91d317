/*
 * Passes the calls a list page receives from outside on to its frame, where the viewer and the top
 * bar live.
 */
#include "pages/topics/ListLayoutPage.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/TopNavigationContainer.h"
#include "pages/topics/ListPageFrame.h"

AutoFocusHTMLViewer* ListLayoutPage::ListLayoutHTMLViewer() { return mFrame->Viewer(); }

void ListLayoutPage::UpdateCategoryIcons()
{
    // The cast gives null for another kind of bar, and the call then does nothing.
    if (auto* bar = qobject_cast<TopNavigationContainer*>(mFrame->TopBar()))
        bar->UpdateCategoryIcons();
}

// Only the body script is run; the second argument is ignored.
void ListLayoutPage::SetHTMLColor(const QString& bodyScript, const QString&) { mFrame->Viewer()->ExecuteJavaScript(bodyScript); }

void ListLayoutPage::ChangeFontSize(const QString& size)
{
    mFrame->Viewer()->ExecuteJavaScript(ListPageFrame::FontSizeScript(size));
}
