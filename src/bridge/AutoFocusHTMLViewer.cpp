#include "bridge/AutoFocusHTMLViewer.h"

#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "bridge/Module_Web_Bridge.h"
#include "bridge/ProgramScheme.h"
#include "bridge/QuietDialogsPage.h"
#include "bridge/win_HiddenHTMLViewer.h"
#include "html/Module_Web.h"
#include "platform/Reachability.h"

#include <QAbstractEventDispatcher>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHideEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QShowEvent>
#include <QStringBuilder>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// Removing the channel from a page is asynchronous, and a document that starts meanwhile
// could still see the transport. This script runs first in every document and frame and
// takes the transport away from anything but the program's own pages, which only ever come
// from the program's scheme.
QWebEngineScript ChannelGuardScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("tarnwick-channel-guard"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(
        QStringLiteral("(function () { \"use strict\"; var own = location.protocol === \"tarnwick:\" && location.host === \"pages\";"
                       " if (!own && window.qt) { try { delete window.qt; } catch (e) {} if (window.qt) { window.qt = undefined; } } }());"));
    return script;
}

// Qt's channel library, given to every program page that has the channel's transport before
// any of its scripts runs. Pages used to fetch it from Qt's resource scheme, whose requests are
// answered on this program's event-loop thread: a page switch, which keeps that thread busy,
// held the page's parser waiting for it.
QWebEngineScript ChannelLibraryScript()
{
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QWebEngineScript script;
    if (!library.open(QIODevice::ReadOnly)) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Qt's web channel library is missing"));
        return script;
    }
    script.setName(QStringLiteral("tarnwick-channel-library"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral("(function () { if (location.protocol !== \"tarnwick:\" || !window.qt || !window.qt.webChannelTransport) return;\n") +
                         QString::fromUtf8(library.readAll()) +
                         QStringLiteral("\nwindow.QWebChannel = QWebChannel; }());"));
    return script;
}

// Frames of program pages load only program pages, or web pages, which stay cross-origin: a
// local document from elsewhere never runs inside one, whatever the engine's own rules for
// local files. The guard sees every request of the profile: frames, object and embed
// elements, and a frame that navigates itself. Nothing at all is asked of a placeholder host
// (the shipped edition's and bank's addresses): not even its name is looked up.
class FrameGuard final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (Reachability::IsPlaceholderHost(info.requestUrl().host())) {
            info.block(true);
            return;
        }
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
            return;
        const QUrl& frame = info.requestUrl();
        if (!frame.isLocalFile() || Module_Web::IsProgramPage(frame) || !Module_Web::IsProgramPage(info.firstPartyUrl()))
            return;
        Module_ErrorHandling::LogDebugError(QStringLiteral("Refused a foreign frame in a program page: ") + frame.toString());
        info.block(true);
    }
};

// A viewer passing from the page left to the next one is hidden and shown again within one
// event. Told of the hide, the engine stops drawing the page and its drawing surface (a Qt Quick
// widget) drops what it had rendered; the next page then waits for both to start again, about as
// long as loading a page. The hide and show are held back from the view and its surface until
// the event ends; a viewer still hidden then is hidden for them too. A surface moved to another
// window meanwhile has been made anew and is shown as such.
class HideHeldBack final : public QObject {
public:
    static void Start(QWidget* view)
    {
        if (!view->isVisible() || view->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly))
            return;
        new HideHeldBack(view);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            return true;
        case QEvent::WindowChangeInternal:
            if (auto* surface = qobject_cast<QQuickWidget*>(watched); surface && !mMoved.contains(surface))
                mMoved.append(surface);
            return false;
        default:
            return false;
        }
    }

private:
    static QString Name() { return QStringLiteral("tarnwick-hide-held-back"); }
    explicit HideHeldBack(QWidget* view) : QObject(view), mView(view)
    {
        setObjectName(Name());
        mView->installEventFilter(this);
        for (QQuickWidget* surface : mView->findChildren<QQuickWidget*>()) {
            mSurfaces.append(surface);
            surface->installEventFilter(this);
        }
        QTimer::singleShot(0, this, [this] { End(); });
    }
    void End()
    {
        mView->removeEventFilter(this);
        for (const QPointer<QQuickWidget>& surface : std::as_const(mSurfaces))
            if (surface)
                surface->removeEventFilter(this);
        if (!mView->isVisible()) {
            QHideEvent hide;
            QCoreApplication::sendEvent(mView, &hide);
            for (const QPointer<QQuickWidget>& surface : std::as_const(mSurfaces))
                if (surface && !mMoved.contains(surface)) {
                    QHideEvent surfaceHide;
                    QCoreApplication::sendEvent(surface, &surfaceHide);
                }
        } else {
            for (const QPointer<QQuickWidget>& surface : std::as_const(mMoved))
                if (surface && surface->isVisible()) {
                    QShowEvent show;
                    QCoreApplication::sendEvent(surface, &show);
                }
        }
        deleteLater();
    }
    QWidget* mView;
    QList<QPointer<QQuickWidget>> mSurfaces;
    QList<QPointer<QQuickWidget>> mMoved;
};

// A Qt Quick widget asked to draw waits 5 ms for more requests before it renders. The
// engine's frames come whole, at most once a display frame, and the new page of a switch
// waited those 5 ms on its way to the window: the surfaces of the views (of any view, made
// whenever the engine makes one) render as soon as the event loop has nothing else to do.
void RenderFramesPromptly(QQuickWidget* surface)
{
    static const char* const kWatched = "tarnwick-renders-promptly";
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(surface->thread());
    if (!dispatcher || surface->property(kWatched).toBool())
        return;
    surface->setProperty(kWatched, true);
    static QList<QPointer<QQuickWidget>> surfaces;
    static const QMetaObject::Connection idle =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [dispatcher] {
            surfaces.removeIf([](const QPointer<QQuickWidget>& one) { return one.isNull(); });
            for (const QPointer<QQuickWidget>& one : std::as_const(surfaces)) {
                if (!one->isVisible())
                    continue;
                // Its wait's timer (Qt's own): the widget takes the event as the wait's end.
                for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(one))
                    if (timer.interval == 5 && timer.timerType == Qt::PreciseTimer) {
                        QCoreApplication::postEvent(one, new QTimerEvent(timer.timerId));
                        break;
                    }
            }
        });
    surfaces.append(surface);
}

// A channel that offers the page nothing. Taking the channel off a page whose document may
// still be starting its transport lets the engine meet that transport's request with no host
// and crash; a page that must no longer reach the program is switched to this one instead.
QWebChannel* ClosedChannel(QObject* owner)
{
    const QString name = QStringLiteral("ClosedChannel");
    if (auto* channel = owner->findChild<QWebChannel*>(name, Qt::FindDirectChildrenOnly))
        return channel;
    auto* channel = new QWebChannel(owner);
    channel->setObjectName(name);
    return channel;
}

// The schemes a viewer shows itself; the engine hands any other address a user follows to the
// system, as it stands.
bool ShownScheme(const QUrl& url)
{
    static const QStringList shown = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                      QStringLiteral("tarnwick"), QStringLiteral("data"), QStringLiteral("about"),
                                      QStringLiteral("blob"), QStringLiteral("qrc")};
    return shown.contains(url.scheme().toLower());
}

// Run before a document is written over a page: the page's way to the program goes, so that
// no script of the written document reaches it, through the page's globals or otherwise. The
// transport's own sending is replaced, on it and on its kind, for any reference kept to it.
QString DropChannelScript()
{
    return QStringLiteral(
        "(function () { \"use strict\"; var dead = function () {};"
        " var kill = function (o) { if (!o) return; try { Object.defineProperty(o, 'send', {value: dead, writable: false, configurable: false}); } catch (e) {}"
        "  try { o.send = dead; } catch (e) {} };"
        " var t = window.qt && window.qt.webChannelTransport;"
        " if (t) { kill(t); try { kill(Object.getPrototypeOf(t)); } catch (e) {} try { t.onmessage = null; } catch (e) {} }"
        " window.executeInZumra = dead;"
        " try { delete window.QWebChannel; } catch (e) {} window.QWebChannel = undefined;"
        " try { delete window.qt; } catch (e) {} if (window.qt) { window.qt = undefined; } }());\n");
}

} // namespace

class AutoFocusHTMLViewerPage : public QuietDialogsPage {
public:
    AutoFocusHTMLViewerPage(AutoFocusHTMLViewer* viewer) : QuietDialogsPage(AutoFocusHTMLViewer::Profile(), viewer), mViewer(viewer) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (mViewer->Retired())
            return false;
        // Frames are the profile's FrameGuard's to check.
        if (!isMainFrame)
            return true;
        // A local file the program did not ask for opens outside, as a web link does: a
        // document from elsewhere never runs in a viewer of the program.
        if (url.isLocalFile() && !mViewer->LocalFileAsked(url)) {
            Module_ErrorHandling::LogDebugError(mViewer->objectName() + QStringLiteral(" sent a local link outside: ") + url.toString());
            Module_Web::OpenExternalAddress(url.toString());
            return false;
        }
        // An address the engine does not show itself (a mail link, for one) would go to the
        // system as it stands: it goes through the program's gate, whatever the viewer shows.
        if (!ShownScheme(url)) {
            Module_Web::OpenExternalAddress(url.toString(QUrl::FullyEncoded));
            return false;
        }
        if (mViewer->Event_CancelLoad(url.toString()))
            return false;
        mViewer->PrepareChannelFor(url);
        return true;
    }

    // What a page's console reports as an error (its script's, or a load the engine refused it)
    // goes to the diagnostic hook as well.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        if (level == ErrorMessageLevel)
            Module_ErrorHandling::LogDebugError(mViewer->objectName() + QStringLiteral(" page error: ") + message +
                                                QStringLiteral(" (") + source + QLatin1Char(':') + QString::number(line) +
                                                QLatin1Char(')'));
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

    // New windows never open inside the program: the catcher hands them to the browser.
    QWebEnginePage* createWindow(WebWindowType) override
    {
        Module_ErrorHandling::LogDebugError(mViewer->objectName() + QStringLiteral(" AutoFocusHTMLViewer.NewWindow: ") +
                                            url().toString());
        return win_HiddenHTMLViewer::Shared()->NewWinViewer()->page();
    }

private:
    AutoFocusHTMLViewer* mViewer;
};

ZumraBridge::ZumraBridge(AutoFocusHTMLViewer* viewer) : QObject(viewer), mViewer(viewer) {}

void ZumraBridge::receive(const QString& type, const QString& json)
{
    // Exceptions must not unwind into the channel's frames.
    try {
        if (!mViewer->ChannelOffered()) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Refused a page message from ") + mViewer->url().toString());
            return;
        }
        // A list page telling that the body it took in parts is whole is the viewer's own news.
        if (type == QLatin1String("LL_bodyshown")) {
            const QJsonObject told = QJsonDocument::fromJson(json.toUtf8()).object();
            const quint64 document = told.value(QLatin1String("document")).toInteger();
            const QJsonArray firstPart = told.value(QLatin1String("firstpart")).toArray();
            if (firstPart.size() == 2)
                mViewer->KeepFirstPartReach(document, firstPart.at(0).toInteger(), firstPart.at(1).toInteger());
            mViewer->BodyWhole(document);
            return;
        }
        if (type == QLatin1String("LL_bodyheight")) {
            const QJsonObject told = QJsonDocument::fromJson(json.toUtf8()).object();
            AutoFocusHTMLViewer::KeepListHeight(told.value(QLatin1String("key")).toString(),
                                                told.value(QLatin1String("height")).toInt());
            return;
        }
        emit mViewer->PageMessage(type, json);
        mViewer->Event_JavaScriptRequest(type, {json});
    } catch (const std::exception& error) {
        if (GuardedCall::HandlerInstalled())
            GuardedCall::ReportUnhandled(error);
        else
            Module_ErrorHandling::ReportBug(error);
    }
}

AutoFocusHTMLViewer::AutoFocusHTMLViewer(QWidget* parent, const QString& name) : QWebEngineView(parent)
{
    setObjectName(name);
    auto* viewerPage = new AutoFocusHTMLViewerPage(this);
    viewerPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    viewerPage->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    viewerPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    setPage(viewerPage);
    mChannel = new QWebChannel(this);
    mBridge = new ZumraBridge(this);
    mChannel->registerObject(QStringLiteral("zumra"), mBridge);
    mNewFocusPolicy = focusPolicy();
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        mLoading = true;
        mReplacingDocument = 0;
        mShownPage = {};
        mHeldBodies.clear();
        Event_DocumentBegin(page()->requestedUrl().toString());
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        mLoading = false;
        // The document loaded is no written one, and the written one's scripts have ended.
        mWrittenDocument = false;
        if (ok && !mRequestedPage.url.isEmpty() && url() == mRequestedPage.url)
            mShownPage = std::exchange(mRequestedPage, {});
        if (ok)
            Event_DocumentComplete(url().toString());
        else
            Event_Error({-1, QStringLiteral("The page could not be loaded: ") + url().toString()});
        emit DocumentFinished(ok);
    });
}

bool AutoFocusHTMLViewer::event(QEvent* event)
{
    if (event->type() == QEvent::ChildPolished)
        if (auto* surface = qobject_cast<QQuickWidget*>(static_cast<QChildEvent*>(event)->child()))
            RenderFramesPromptly(surface);
    return QWebEngineView::event(event);
}

AutoFocusHTMLViewer::~AutoFocusHTMLViewer()
{
    // A content replacement still waiting for its answer gets it, empty, as the page goes
    // below: it must not then load the page whole into the viewer being deleted.
    mReplacingDocument = 0;
    // The page goes before the channel it points at.
    if (QWebEnginePage* current = page())
        current->setWebChannel(nullptr);
}

void AutoFocusHTMLViewer::HandOver(QWidget* parent, const QString& name)
{
    // A spare shown where nobody sees it keeps drawing as it moves to the page.
    HideHeldBack::Start(this);
    setParent(parent);
    setObjectName(name);
    setEnabled(true);
    ResetForNextPage();
    // It shows with its parent.
    show();
}

void AutoFocusHTMLViewer::Park(QWidget* holder)
{
    // The next page most often takes it in the same event.
    HideHeldBack::Start(this);
    setParent(holder);
    hide();
    setObjectName(QStringLiteral("SpareHTMLViewer"));
    ResetForNextPage();
    // The next page shows the view before its own document has drawn: blank, as a new view
    // is, rather than the page left squeezed or stretched to another page's place. A list
    // taking its next body in place blanks it in the same step, so no blank frame is drawn in
    // between; a load blanks it first; any other page once this event is over.
    mBlankingDue = true;
    QTimer::singleShot(0, this, [this] { BlankIfDue(); });
    // A list taking its next body in place takes the old one apart first: the rows below the
    // window go now, while the next page is made, and the window still shows the same.
    if (!mRetired && !mLoading && Module_Web::IsProgramPage(page()->url()))
        page()->runJavaScript(QStringLiteral("typeof LL_leave === 'function' && LL_leave();"));
}

void AutoFocusHTMLViewer::KeepInSight()
{
    setEnabled(false);
    move(-width(), 0);
    show();
}

void AutoFocusHTMLViewer::BlankIfDue()
{
    if (const QString blanking = TakeBlanking(); !blanking.isEmpty())
        page()->runJavaScript(blanking);
}

QString AutoFocusHTMLViewer::TakeBlanking()
{
    if (!std::exchange(mBlankingDue, false) || mRetired)
        return {};
    return QStringLiteral("document.documentElement && (document.documentElement.style.visibility = 'hidden');");
}

void AutoFocusHTMLViewer::ResetForNextPage()
{
    AllowWebpageDisplay = true;
    AutoFocusOn = false;
    setFocusPolicy(mNewFocusPolicy);
    // The document it shows now is nobody's: scripts wait for the next page's own, and work
    // the page left had put off for it finds another document.
    DocumentCompletedLoading = false;
    ++mDocumentNumber;
    mReplacingDocument = 0;
    mAwaitedDocument = 0;
    mWholeDocument = 0;
    mCurrURL.clear();
    mPendingScripts.clear();
}

QWebEngineProfile* AutoFocusHTMLViewer::Profile()
{
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    static const bool guarded = [profile] {
        profile->setUrlRequestInterceptor(new FrameGuard(profile));
        // No view reads local files: the program's pages get theirs from its scheme.
        profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        ProgramScheme::Install(profile);
        return true;
    }();
    Q_UNUSED(guarded);
    // The guard is the profile's, not each page's: the engine can run a closed page's scripts in
    // a document of a new page made meanwhile. It stays first.
    const QWebEngineScript guard = ChannelGuardScript();
    const QList<QWebEngineScript> installed = profile->scripts()->find(guard.name());
    if (installed.size() != 1 || installed.first().sourceCode() != guard.sourceCode()) {
        const QWebEngineScript library = ChannelLibraryScript();
        for (const QString& name : {guard.name(), library.name()})
            for (const QWebEngineScript& old : profile->scripts()->find(name))
                profile->scripts()->remove(old);
        profile->scripts()->insert(guard);
        if (!library.sourceCode().isEmpty())
            profile->scripts()->insert(library);
    }
    return profile;
}

void AutoFocusHTMLViewer::PrepareChannelFor(const QUrl& url)
{
    if (Module_Web::IsProgramPage(url))
        page()->setWebChannel(mChannel);
    else if (page()->webChannel())
        page()->setWebChannel(ClosedChannel(this));
}

bool AutoFocusHTMLViewer::ChannelOffered() const
{
    return !mRetired && !mWrittenDocument && page()->webChannel() == mChannel && Module_Web::IsProgramPage(page()->url());
}

void AutoFocusHTMLViewer::Retire()
{
    mRetired = true;
    mShownPage = {};
    mHeldBodies.clear();
    // Its page may still be running scripts: whatever it sends is refused.
    if (page()->webChannel())
        page()->setWebChannel(ClosedChannel(this));
    mPendingScripts.clear();
    blockSignals(true);
    hide();
}

QString AutoFocusHTMLViewer::Event_JavaScriptRequest(const QString&, const QStringList& parameters)
{
    if (parameters.isEmpty())
        return {};
    Module_ErrorHandling::LogDebugError(QStringLiteral("AutoFocusHTMLViewer.JavaScriptRequest: ") + parameters.first());
    Module_Web::ParseHTMLViewerOutput(parameters.first(), this);
    return {};
}

namespace {
QUrl FileURL(const QString& file) { return ProgramScheme::AddressOf(file); }

// Of the local files that are not the program's, the viewer shows only PDFs: the engine shows
// a file by its name's extension, and a PDF's viewer runs none of the file's scripts.
bool ShowableLocalFile(const QUrl& address)
{
    return address.isLocalFile() && address.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// The script literal and the cuts of the last two list bodies handed over: going back and
// forth between two lists hands over the same bodies again, and writing a long body as a
// literal and finding where it may be cut each read all of it. The cuts are found again for
// another first part's length. Main thread only.
struct HandedBody {
    bool made = false;
    QString body;
    QString literal;
    // What the page knows the body by, should it hold it: its hash and length.
    QString name;
    qsizetype headLength = 0;
    QString cuts;
};

const HandedBody& Handed(const QString& body, qsizetype headLength, const std::function<QString()>& cutsOf)
{
    static HandedBody handed[2];
    static int next = 0;
    for (HandedBody& one : handed)
        if (one.made && one.body == body) {
            if (one.headLength != headLength) {
                one.headLength = headLength;
                one.cuts = cutsOf();
            }
            return one;
        }
    HandedBody& made = handed[next];
    next = 1 - next;
    made = {true, body, Module_Web::ScriptLiteral(body),
            QString::number(qHash(body), 36) + QLatin1Char('-') + QString::number(body.size(), 36), headLength, cutsOf()};
    return made;
}
} // namespace

void AutoFocusHTMLViewer::Navigate(const QUrl& address)
{
    ++mDocumentNumber;
    mReplacingDocument = 0;
    mHeldBodies.clear();
    mCurrURL.clear();
    mPendingScripts.clear();
    mRequestedPage = {};
    mAskedLocalFile.clear();
    BlankIfDue();
    if (address.isLocalFile()) {
        if (!ShowableLocalFile(address)) {
            // A page or any other document from elsewhere could run its scripts here.
            Module_ErrorHandling::LogDebugError(objectName() + QStringLiteral(" refused to show ") + address.toString());
            QTimer::singleShot(0, this, [this, document = mDocumentNumber, address] {
                if (mRetired || document != mDocumentNumber)
                    return;
                Event_Error({-1, QStringLiteral("The file cannot be shown here: ") + address.toString()});
                emit DocumentFinished(false);
            });
            return;
        }
        mAskedLocalFile = address;
    }
    // Loading from now: the engine may start the load only once this thread is free again.
    mLoading = true;
    load(address);
}

void AutoFocusHTMLViewer::LoadNewPage(const QString& file) { Navigate(FileURL(file)); }

void AutoFocusHTMLViewer::LoadNewPage(const QString& file, const QString& shell)
{
    LoadNewPage(file);
    if (!shell.isEmpty())
        mRequestedPage = {FileURL(file), shell};
}

void AutoFocusHTMLViewer::LoadNewURL(const QString& url)
{
    const QUrl address(url);
    Navigate(address.isLocalFile() ? FileURL(url) : address);
}

bool AutoFocusHTMLViewer::LocalFileAsked(const QUrl& address) const
{
    return ShowableLocalFile(address) && mAskedLocalFile.isLocalFile() &&
           QFileInfo(address.toLocalFile()).absoluteFilePath() == QFileInfo(mAskedLocalFile.toLocalFile()).absoluteFilePath();
}

bool AutoFocusHTMLViewer::ShowsPageOfShell(const QString& file, const QString& shell) const
{
    const QUrl address = FileURL(file);
    return !mRetired && !mLoading && !shell.isEmpty() && !file.isEmpty() && mShownPage.url == address &&
           page()->url() == address && mShownPage.shell == shell;
}

bool AutoFocusHTMLViewer::ReplaceBody(const QString& file, const QString& shell, const QString& body, const QString& box)
{
    if (!ShowsPageOfShell(file, shell))
        return false;
    const QUrl address = FileURL(file);
    // A long body comes in parts: the first fills the window with any kind's rows (19
    // characters per pixel of its height; about a window and a fifth of short-answer rows),
    // the rest follows once that has been drawn. The page tells through its channel when it
    // is whole, and how far the first part's text reached: where that shows a kind taking
    // more height for its text (multiple-choice questions, an option to a line, filled more
    // than one and a half windows) or less (rows with much markup, or rows hidden), the next
    // list of the kind at the same width is cut to fill the window and a fifth of it again.
    // The page takes more parts, each with the page's scripts run again, while the window and
    // a twentieth of it are not full. Every row more in the first part is read, styled and
    // laid out before the switch's first frame.
    const QString kind = ListKind(body) + QLatin1Char('.') + QString::number(width());
    // At most four times the usual: a list whose rows were nearly all hidden measures far more.
    const double perPixel = std::min(64.0, FirstPartReach().value(kind, 16.0));
    const bool inParts = ChannelOffered();
    // No cuts (0) where the page could not take the parts.
    const qsizetype headLength = inParts ? std::max<qsizetype>(4096, qsizetype(perPixel * 1.2 * std::max(height(), 1))) : 0;
    const HandedBody& handed = Handed(body, headLength, [&body, headLength] {
        QString cuts = QStringLiteral("null");
        if (headLength > 0 && body.size() > headLength + headLength / 2) {
            const Module_Web::BodyCuts parts = Module_Web::CutBody(body, headLength, headLength / 2);
            if (!parts.parts.empty()) {
                cuts = QStringLiteral("[") + QString::number(parts.headEnd);
                for (const Module_Web::BodyPart& part : parts.parts)
                    cuts += QStringLiteral(",[%1,%2,%3,%4]").arg(part.end).arg(part.depth).arg(int(part.closes)).arg(int(part.breaks));
                cuts += QLatin1Char(']');
            }
        }
        return cuts;
    });
    const int width = this->width();
    mFirstPartKind = kind;
    // The page holds the last two bodies it was sent, as this viewer does their names: one of
    // them is named rather than sent again. Sending a long body took longer than all else
    // the program does for a switch (a megabyte's literal, which the page's engine then reads).
    const QString& name = handed.name;
    const bool held = mHeldBodies.contains(name);
    mHeldBodies.removeAll(name);
    mHeldBodies.append(name);
    while (mHeldBodies.size() > 2)
        mHeldBodies.removeFirst();
    const QString html = held ? QString(u"LL_heldBody('" % name % u"')")
                              : QString(u"LL_holdBody('" % name % u"', " % handed.literal % u')');
    ReplaceInPlace(
        address,
        [name, html, cuts = handed.cuts, width,
         boxLiteral = box.isEmpty() ? QStringLiteral("''") : Module_Web::ScriptLiteral(box)](quint64 document, const QStringList& asked) {
            // The page's height depends on its rows, the scripts run on them and its width.
            const QString key = QStringLiteral("%1.%2.%3").arg(name).arg(qHash(asked.join(QChar::Null)), 0, 36).arg(width);
            // Built in one piece: the body is most of the script, and each step of a chain of
            // additions copied it again.
            return QString(u"typeof LL_replaceBody === 'function' && LL_replaceBody(" % html % u',' % cuts % u", '" %
                           key % u"', " % QString::number(ListHeights().value(key)) % u", " % QString::number(document) %
                           u", following, " % boxLiteral % u')');
        },
        [this, file, shell] {
            // The page could not take it: the page loads whole.
            mShownPage = {};
            LoadNewPage(file, shell);
        },
        true);
    return true;
}

bool AutoFocusHTMLViewer::ReplaceDocument(const QString& file, const QString& html)
{
    if (mRetired || mLoading || !Module_Web::IsProgramPage(page()->url()))
        return false;
    mShownPage = {};
    mHeldBodies.clear();
    // The written document never talks to the program: the page's transport is dropped and
    // made dead before it is written (the written document keeps the page's global object),
    // and whatever reaches the program from it is refused until the next document has loaded.
    mWrittenDocument = true;
    if (page()->webChannel())
        page()->setWebChannel(ClosedChannel(this));
    const QUrl address = FileURL(file);
    // Its relative links lead where they would from the file.
    QString document = html;
    const QString base = QStringLiteral("<base href=\"%1\">").arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped());
    const qsizetype head = document.indexOf(QLatin1String("<head>"), 0, Qt::CaseInsensitive);
    if (head >= 0)
        document.insert(head + 6, base);
    else
        document.prepend(base);
    const QString script = DropChannelScript() + QStringLiteral("document.open(); document.write(") +
                           Module_Web::ScriptLiteral(document) + QStringLiteral("); document.close(); true");
    ReplaceInPlace(
        address, [script](quint64, const QStringList&) { return script; },
        [this, file] {
            // The page could not take it: the file loads.
            LoadNewPage(file);
        });
    return true;
}

void AutoFocusHTMLViewer::ReplaceInPlace(const QUrl& address,
                                         const std::function<QString(quint64, const QStringList&)>& script,
                                         const std::function<void()>& failed, bool following)
{
    mPendingScripts.clear();
    mRequestedPage = {};
    Event_DocumentBegin(address.toString());
    const quint64 document = mDocumentNumber;
    mReplacingDocument = document;
    QPointer<AutoFocusHTMLViewer> self(this);
    // A viewer handed on is blanked in the same step, so no blank frame comes before the content.
    QString run = TakeBlanking();
    // With `following`, what the page asked for as the document began goes with the new
    // content, so the engine draws the two together rather than the bare content first; each
    // runs as a script of its own would, and one that fails stops neither the others nor the
    // replacement. The content's script sees them as `following`, to run them again on content
    // that comes later. It answers true, or "later" for content whose end the page will tell.
    if (following) {
        const QStringList asked = std::exchange(mPendingScripts, {});
        run += QStringLiteral("(function () { var following = function () {\n");
        for (const QString& one : asked)
            run += QStringLiteral("try { (0, eval)(") + Module_Web::ScriptLiteral(one) +
                   QStringLiteral("); } catch (e) { setTimeout(function () { throw e; }); }\n");
        run += u"};\nvar shown = (" % script(document, asked) %
               u");\nif (shown !== true && shown !== 'later') return false;\nfollowing();\nreturn shown; })()";
    } else {
        run += script(document, {});
    }
    // Scripts run in the order asked: one asked for after this sees the new content.
    page()->runJavaScript(run, [self, document, failed](const QVariant& replaced) {
        // A later load or replacement has taken over, or the viewer has gone.
        if (!self || self->mReplacingDocument != document || self->mRetired)
            return;
        const bool later = replaced.toString() == QLatin1String("later");
        if (later && self->mWholeDocument != document) {
            // The page says when the rest is in.
            self->mAwaitedDocument = document;
            return;
        }
        if (!later && !replaced.toBool()) {
            self->mReplacingDocument = 0;
            failed();
            return;
        }
        self->FinishReplacement();
    });
}

QHash<QString, int>& AutoFocusHTMLViewer::ListHeights()
{
    static QHash<QString, int> heights;
    return heights;
}

void AutoFocusHTMLViewer::KeepListHeight(const QString& key, int height)
{
    // The lists of a while of use: a few dozen numbers.
    QHash<QString, int>& heights = ListHeights();
    if (key.isEmpty() || key.size() > 64 || height <= 0)
        return;
    if (heights.size() >= 200 && !heights.contains(key))
        heights.clear();
    heights.insert(key, height);
}

QString AutoFocusHTMLViewer::ListKind(const QString& body)
{
    // A list body opens with its list area, whose classes name the kind of its rows.
    const qsizetype end = body.indexOf(QLatin1Char('>'));
    return end < 0 ? QString() : body.left(std::min<qsizetype>(end, 120));
}

QHash<QString, double>& AutoFocusHTMLViewer::FirstPartReach()
{
    static QHash<QString, double> charactersPerPixel;
    return charactersPerPixel;
}

void AutoFocusHTMLViewer::KeepFirstPartReach(quint64 document, qint64 characters, qint64 pixels)
{
    // Only for the body this viewer is taking, and only a measure a list can have.
    if (mRetired || document == 0 || document != mReplacingDocument || pixels <= 0 || characters <= 0)
        return;
    const double perPixel = double(characters) / double(pixels);
    if (perPixel < 1 || perPixel > 200)
        return;
    // A first part that filled the window and at most about half another keeps the measure it
    // was cut by: rows of uneven height would otherwise move each next cut back and forth, and
    // a body cut anew is read whole again.
    const int window = std::max(height(), 1);
    if (pixels >= 1.05 * window && pixels <= 1.6 * window)
        return;
    QHash<QString, double>& reach = FirstPartReach();
    if (reach.size() >= 64 && !reach.contains(mFirstPartKind))
        reach.clear();
    reach.insert(mFirstPartKind, perPixel);
}

void AutoFocusHTMLViewer::BodyWhole(quint64 document)
{
    if (mRetired || document == 0 || mReplacingDocument != document)
        return;
    // The answer to the replacement may still be on its way.
    if (mAwaitedDocument != document) {
        mWholeDocument = document;
        return;
    }
    FinishReplacement();
}

void AutoFocusHTMLViewer::FinishReplacement()
{
    mReplacingDocument = 0;
    mAwaitedDocument = 0;
    mWholeDocument = 0;
    Event_DocumentComplete(mCurrURL);
    emit DocumentFinished(true);
}

bool AutoFocusHTMLViewer::CurrentPage(const QString& name) const
{
    return mCurrURL.contains(name, Qt::CaseInsensitive);
}

void AutoFocusHTMLViewer::ExecuteJavaScript(const QString& script)
{
    // Nobody sees a retired page, and the page shown shares its render process.
    if (mRetired)
        return;
    if (!DocumentCompletedLoading) {
        mPendingScripts.append(script);
        return;
    }
    page()->runJavaScript(script);
}

bool AutoFocusHTMLViewer::Event_CancelLoad(const QString& url)
{
    Module_ErrorHandling::LogDebugError(objectName() + QStringLiteral(" AutoFocusHTMLViewer.CancelLoad: ") + url);
    // The program's own pages come at its scheme; a local file reaching here was asked for.
    if (AllowWebpageDisplay || url.left(5).compare(QLatin1String("file:"), Qt::CaseInsensitive) == 0 ||
        !ProgramScheme::FileOf(QUrl(url)).isEmpty())
        return false;
    Module_ErrorHandling::LogDebugError(QStringLiteral("Cancelled load and opened in external web browser instead"));
    Module_Web::OpenExternalAddress(url);
    return true;
}

void AutoFocusHTMLViewer::Event_DocumentBegin(const QString& url)
{
    DocumentCompletedLoading = false;
    ++mDocumentNumber;
    mCurrURL = url;
    emit PostDocBegin(this, url);
}

void AutoFocusHTMLViewer::Event_DocumentComplete(const QString&)
{
    if (AutoFocusOn)
        setFocus();
    DocumentCompletedLoading = true;
    const QStringList pending = std::exchange(mPendingScripts, {});
    for (const QString& script : pending)
        page()->runJavaScript(script);
    emit PostDocComplete(this);
}

void AutoFocusHTMLViewer::Event_Error(const HTMLViewerError& error)
{
    // Scripts were meant for the page that failed.
    mPendingScripts.clear();
    Module_ErrorHandling::LogDebugError(objectName() + QStringLiteral(" AutoFocusHTMLViewer.Error error: ") +
                                        QString::number(error.number) + QStringLiteral(". ") + error.message);
    emit PostError(this, error);
}
