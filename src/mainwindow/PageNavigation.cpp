#include "mainwindow/PageNavigation.h"

#include "app/App.h"
#include "mainwindow/TarnwickWindow.h"

#include <QPointer>
#include <functional>

namespace PageNavigation {

namespace {

TarnwickWindow* MainWindow()
{
    App* app = App::Instance();
    return app ? app->MainWindow.data() : nullptr;
}

// Runs the call on the main window once the current event has ended, if it still exists.
void Later(std::function<void(TarnwickWindow&)> call)
{
    QPointer<TarnwickWindow> window = MainWindow();
    if (!window)
        return;
    QMetaObject::invokeMethod(
        window.data(),
        [window, call = std::move(call)] {
            if (window)
                call(*window);
        },
        Qt::QueuedConnection);
}

} // namespace

void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters)
{
    Later([page, closeCurrent, parameters](TarnwickWindow& window) { window.GoToPage(page, closeCurrent, parameters); });
}

void RefillCurrentPage()
{
    if (TarnwickWindow* window = MainWindow())
        window->Populate(Module_Navigation::SelectedPage, false);
}

void OpenTestStatistics(const QString& kind)
{
    // The statistics page shows over the current page, which stays open beneath it.
    Later([kind](TarnwickWindow& window) { window.OpenTestStatistics(kind); });
}

QWidget* MainWindowWidget() { return MainWindow(); }

void InitializeShadowWindow()
{
    if (TarnwickWindow* window = MainWindow())
        window->InitializeShadowWindow();
}

void CloseShadowWindow()
{
    if (TarnwickWindow* window = MainWindow(); window && window->mShadowContainerControl)
        window->mShadowContainerControl->close();
}

} // namespace PageNavigation
