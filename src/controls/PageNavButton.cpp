/*
 * Opens the button's own page in the main window, if there is one.
 */
#include "controls/PageNavButton.h"

#include "navigation/PageNavigation.h"

bool PageNavButton::HandlePostClick()
{
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->GoToPage(PageID, true);
    return true;
}
