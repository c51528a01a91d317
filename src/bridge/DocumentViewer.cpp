#include "bridge/DocumentViewer.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/ProgramScheme.h"
#include "platform/Desktop.h"

#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

class DocumentViewerPage : public QWebEnginePage {
public:
    explicit DocumentViewerPage(QObject* parent) : QWebEnginePage(AutoFocusHTMLViewer::Profile(), parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (url.isLocalFile() || url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about") ||
            !ProgramScheme::FileOf(url).isEmpty())
            return true;
        // A link the user follows out of a document opens in the browser; nothing else leaves.
        if (isMainFrame && type == NavigationTypeLinkClicked)
            Platform::TheDesktop().OpenURL(url.toString());
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

DocumentViewer::DocumentViewer(QWidget* parent, const QString& name) : QWebEngineView(parent)
{
    setObjectName(name);
    auto* viewerPage = new DocumentViewerPage(this);
    QWebEngineSettings* settings = viewerPage->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    setPage(viewerPage);
    // The engine reports no start for a load asked for while another one is under way; a
    // document has begun whenever one of these says so.
    // Only the load asked for last counts: the one it replaced can still report its start or
    // its end afterwards.
    connect(viewerPage, &QWebEnginePage::loadStarted, this, [this] { Began(page()->requestedUrl()); });
    connect(viewerPage, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { Began(url); });
    connect(viewerPage, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            Began(info.url());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A file the engine will not show (it would become a download) ends stopped here.
            if (info.url() == mRequested)
                Failed(info.errorCode() != 0 ? info.errorCode() : -1);
            break;
        default:
            break;
        }
    });
    // Sometimes the engine turns such a file into a download without any end for its load.
    connect(viewerPage->profile(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        if (download->page() != page() || download->url() != mRequested)
            return;
        download->cancel();
        Failed(-1);
    });
}

void DocumentViewer::Began(const QUrl& url)
{
    if (!url.isEmpty() && url == mRequested)
        emit PostDocBegin(url.toString());
}

void DocumentViewer::Failed(int number)
{
    if (mCancelled || mFailed)
        return;
    mFailed = true;
    emit PostError(number);
}

void DocumentViewer::LoadNewPage(const QString& file)
{
    // The program's own message pages come at its scheme, with their style sheet.
    mRequested = ProgramScheme::AddressOf(file);
    mCancelled = false;
    mFailed = false;
    load(mRequested);
}

void DocumentViewer::CancelLoad()
{
    mCancelled = true;
    page()->triggerAction(QWebEnginePage::Stop);
}
