#include "bridge/AutoFocusHTMLViewer.h"

#include "app/Module_ErrorHandling.h"
#include "platform/Desktop.h"

#include <QUrl>
#include <QWebEnginePage>

class AutoFocusHTMLViewerPage : public QWebEnginePage {
public:
    AutoFocusHTMLViewerPage(AutoFocusHTMLViewer* viewer) : QWebEnginePage(viewer), mViewer(viewer) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        return !mViewer->Event_CancelLoad(url.toString());
    }

private:
    AutoFocusHTMLViewer* mViewer;
};

AutoFocusHTMLViewer::AutoFocusHTMLViewer(QWidget* parent, const QString& name) : QWebEngineView(parent)
{
    setObjectName(name);
    setPage(new AutoFocusHTMLViewerPage(this));
    connect(this, &QWebEngineView::loadStarted, this, [this] { Event_DocumentBegin(page()->requestedUrl().toString()); });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            Event_DocumentComplete(url().toString());
        else
            Event_Error({-1, QStringLiteral("The page could not be loaded: ") + url().toString()});
    });
}

AutoFocusHTMLViewer::~AutoFocusHTMLViewer() = default;

void AutoFocusHTMLViewer::LoadNewPage(const QString& file)
{
    mCurrURL.clear();
    const QUrl url = file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(file) : QUrl::fromLocalFile(file);
    load(url);
}

void AutoFocusHTMLViewer::LoadNewURL(const QString& url)
{
    mCurrURL.clear();
    load(QUrl(url));
}

bool AutoFocusHTMLViewer::CurrentPage(const QString& name) const
{
    return mCurrURL.contains(name, Qt::CaseInsensitive);
}

void AutoFocusHTMLViewer::ExecuteJavaScript(const QString& script)
{
    page()->runJavaScript(script);
}

bool AutoFocusHTMLViewer::Event_CancelLoad(const QString& url)
{
    Module_ErrorHandling::LogDebugError(objectName() + QStringLiteral(" AutoFocusHTMLViewer.CancelLoad: ") + url);
    if (AllowWebpageDisplay || url.left(5).compare(QLatin1String("file:"), Qt::CaseInsensitive) == 0)
        return false;
    Module_ErrorHandling::LogDebugError(QStringLiteral("Cancelled load and opened in external web browser instead"));
    Platform::TheDesktop().OpenURL(url);
    return true;
}

void AutoFocusHTMLViewer::Event_DocumentBegin(const QString& url)
{
    DocumentCompletedLoading = false;
    mCurrURL = url;
    emit PostDocBegin(this, url);
}

void AutoFocusHTMLViewer::Event_DocumentComplete(const QString&)
{
    if (AutoFocusOn)
        setFocus();
    DocumentCompletedLoading = true;
    emit PostDocComplete(this);
}

void AutoFocusHTMLViewer::Event_Error(const HTMLViewerError& error)
{
    Module_ErrorHandling::LogDebugError(objectName() + QStringLiteral(" AutoFocusHTMLViewer.Error error: ") +
                                        QString::number(error.number) + QStringLiteral(". ") + error.message);
    emit PostError(this, error);
}
