#include "navigation/PageNavigation.h"

#include "app/Module_Global.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace PageNavigation {

namespace {

// Written and read on the event-loop thread.
QPointer<QWidget>& Registered()
{
    static QPointer<QWidget> window;
    return window;
}

// Runs the call on the main window once the current event has ended, if it still exists.
void Later(std::function<void(Window&)> call)
{
    QPointer<QWidget> widget = Registered();
    if (!MainWindow())
        return;
    QMetaObject::invokeMethod(
        widget.data(),
        [widget, call = std::move(call)] {
            if (Window* window = widget ? dynamic_cast<Window*>(widget.data()) : nullptr)
                call(*window);
        },
        Qt::QueuedConnection);
}

} // namespace

void SetMainWindow(QWidget* window)
{
    Registered() = window;
    Module_Global::SetMainWindowLookup(&MainWindowWidget);
}

Window* MainWindow()
{
    // A window part-way through its destruction no longer serves.
    return dynamic_cast<Window*>(Registered().data());
}

QWidget* MainWindowWidget() { return Registered().data(); }

void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters)
{
    Later([page, closeCurrent, parameters](Window& window) { window.GoToPage(page, closeCurrent, parameters); });
}

void RefillCurrentPage()
{
    if (Window* window = MainWindow())
        window->Populate(Module_Navigation::SelectedPage, false);
}

void OpenTestStatistics(const QString& kind)
{
    // The statistics page shows over the current page, which stays open beneath it.
    Later([kind](Window& window) { window.OpenTestStatistics(kind); });
}

void OpenWindowLater(std::function<void()> open)
{
    if (MainWindow())
        Later([open = std::move(open)](Window&) { open(); });
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(open), Qt::QueuedConnection);
}

void OpenPaperStatistics()
{
    if (Window* window = MainWindow())
        window->OpenPaperStatistics();
}

void InitializeShadowWindow()
{
    if (Window* window = MainWindow())
        window->InitializeShadowWindow();
}

void CloseShadowWindow()
{
    if (Window* window = MainWindow())
        window->CloseShadowWindow();
}

} // namespace PageNavigation
