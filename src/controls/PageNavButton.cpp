#include "controls/PageNavButton.h"

#include "app/App.h"
#include "mainwindow/TarnwickWindow.h"

bool PageNavButton::HandlePostClick()
{
    if (App* app = App::Instance(); app && app->MainWindow)
        app->MainWindow->GoToPage(PageID, true);
    return true;
}
