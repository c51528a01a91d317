/*
 * Hands the address that a page wants to open in a new window to Module_Web and refuses to load it
 * here. CatcherPage passes the address to NewWinViewer_CancelLoad, which also starts the timer
 * that leads to DelayClose. One static guarded pointer holds the current window: Shared fills it,
 * IsOpen reads it and DelayClose clears it.
 */
#include "bridge/win_HiddenHTMLViewer.h"

#include "app/Module_ErrorHandling.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "bridge/QuietDialogsPage.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class CatcherPage : public QuietDialogsPage {
public:
    CatcherPage(win_HiddenHTMLViewer* window, QObject* parent)
        : QuietDialogsPage(AutoFocusHTMLViewer::Profile(), parent), mWindow(window)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        // The guarded pointer reads null once the window is gone; the load is then refused without
        // a call.
        if (!mWindow)
            return false;
        return !mWindow->NewWinViewer_CancelLoad(url.toString());
    }

private:
    QPointer<win_HiddenHTMLViewer> mWindow;
};

} // namespace

QPointer<win_HiddenHTMLViewer> win_HiddenHTMLViewer::sInstance;

win_HiddenHTMLViewer::win_HiddenHTMLViewer() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("win_HiddenHTMLViewer"));
    setWindowTitle(QStringLiteral("Hidden Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(200, 200);
    Module_ErrorHandling::LogDebugError(QStringLiteral("win_HiddenHTMLViewer.Opening"));
    mViewer = new QWebEngineView(this);
    mViewer->setObjectName(QStringLiteral("NewWinViewer"));
    mViewer->setGeometry(20, 20, 160, 160);
    mViewer->setPage(new CatcherPage(this, mViewer));
    Module_ErrorHandling::LogDebugError(QStringLiteral("win_HiddenHTMLViewer.NewWinViewer.Opening"));
}

win_HiddenHTMLViewer* win_HiddenHTMLViewer::Shared()
{
    if (!sInstance)
        sInstance = new win_HiddenHTMLViewer();
    return sInstance;
}

bool win_HiddenHTMLViewer::IsOpen()
{
    return !sInstance.isNull();
}

bool win_HiddenHTMLViewer::NewWinViewer_CancelLoad(const QString& address)
{
    // Chromium may offer the blank start document of the new window first.
    if (address != QLatin1String("about:blank"))
        Module_Web::OpenExternalAddress(address);
    Module_ErrorHandling::LogDebugError(QStringLiteral("win_HiddenHTMLViewer.NewWinViewer.CancelLoad: ") + address);
    // The window can be gone before the second is up. Two addresses within that time start two
    // timers, and the later one may find null here.
    QPointer<win_HiddenHTMLViewer> self(this);
    QTimer::singleShot(1000, [self] {
        if (self)
            self->DelayClose();
    });
    return true;
}

void win_HiddenHTMLViewer::DelayClose()
{
    Module_ErrorHandling::LogDebugError(QStringLiteral("win_HiddenHTMLViewer.Closing"));
    // Cleared before the deferred deletion, so a call to Shared from here on makes a new window
    // instead of returning the closing one.
    if (sInstance == this)
        sInstance = nullptr;
    close();
    deleteLater();
}
