#include "controls/PageNavButton.h"

#include "mainwindow/PageNavigation.h"

bool PageNavButton::HandlePostClick()
{
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->GoToPage(PageID, true);
    return true;
}
