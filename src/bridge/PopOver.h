#pragma once
// Windows of the bridge that behave like a pop-over: once they have been the active window,
// losing the activation closes them.

#include <QEvent>
#include <QWidget>

// Call from changeEvent; `wasActive` is the window's own flag.
inline void CloseWhenDeactivated(QWidget& window, const QEvent* event, bool& wasActive)
{
    if (event->type() != QEvent::ActivationChange)
        return;
    if (window.isActiveWindow())
        wasActive = true;
    else if (wasActive)
        window.close();
}
