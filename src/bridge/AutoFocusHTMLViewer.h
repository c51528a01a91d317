#pragma once
// The viewer of every content page: a web view that keeps non-file addresses out when asked
// to, remembers the document it shows, can take the focus when a page completes, and passes
// page messages to the dispatcher.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineView>
#include <functional>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class AutoFocusHTMLViewer;

// The object a program page reaches as "zumra" on its web channel.
class ZumraBridge : public QObject {
    Q_OBJECT
public:
    explicit ZumraBridge(AutoFocusHTMLViewer* viewer);
public slots:
    // A page message: its type (not read) and its JSON text. Dispatched only while the viewer
    // shows one of the program's own pages.
    void receive(const QString& type, const QString& json);

private:
    AutoFocusHTMLViewer* mViewer;
};

// A load failure as the host sees it.
struct HTMLViewerError {
    int number = 0;
    QString message;
};

class AutoFocusHTMLViewer : public QWebEngineView {
    Q_OBJECT
    friend class ZumraBridge;
public:
    explicit AutoFocusHTMLViewer(QWidget* parent = nullptr, const QString& name = {});
    ~AutoFocusHTMLViewer() override;

    // False: only "file:" addresses load; others go to the system browser.
    bool AllowWebpageDisplay = true;
    // Take the keyboard focus each time a document completes.
    bool AutoFocusOn = false;
    // False from a document's begin until it completes.
    bool DocumentCompletedLoading = false;

    // Forget the recorded address, then load the local file (a path or a file: URL): a page
    // of the program at the program's scheme; of other files only a PDF, shown by the engine's
    // own viewer (any other fails, as a load that fails).
    void LoadNewPage(const QString& file);
    // The same for a page built on `shell` (the page less its body's content, as
    // Module_Web::HTMLListLayoutShell gives it): once loaded, the next page on that shell can
    // take its place without a new document (ReplaceBody).
    void LoadNewPage(const QString& file, const QString& shell);
    // Forget the recorded address, then load the address (a local file as LoadNewPage does).
    void LoadNewURL(const QString& url);
    // Shows the page of `file` built on `shell` with `body`, when the document shown is that
    // file on that shell and has finished loading: the list page's script (LL_replaceBody)
    // takes the new body, so no document is made, though begin and complete come as for a
    // load. Scripts asked for at the begin run with the body, in the same step. `box` (a
    // notice, with a script of its own) stands after the body's first part, in the same frame.
    // False, with nothing done, when the document shown is another.
    bool ReplaceBody(const QString& file, const QString& shell, const QString& body, const QString& box = {});
    // Shows `html` as the document of `file` (its relative links lead where the file's would)
    // in place of the program page shown, which has finished loading: written over it, so no
    // navigation is made, though begin and complete come as for a load, complete once it is
    // written (a sheet it links may still be on its way, and scripts after that sheet wait for
    // it). The written document is offered no channel. False, with nothing done, when no
    // program page is shown.
    bool ReplaceDocument(const QString& file, const QString& html);
    // Whether the address of the document shown contains name, ignoring case.
    bool CurrentPage(const QString& name) const;
    // Runs script in the page once its load has finished; scripts asked for while a page
    // loads wait for it, and a new load drops them.
    void ExecuteJavaScript(const QString& script);

    // The program's one web profile, shared by every page.
    static QWebEngineProfile* Profile();
    // Whether the channel is offered to the page now shown.
    bool ChannelOffered() const;
    // The script bridge: hands the first parameter to the dispatcher; answers empty text.
    QString Event_JavaScriptRequest(const QString& method, const QStringList& parameters);

    QString CurrentURL() const { return mCurrURL; }
    // True from the moment a load is asked for until it finishes, well or not (a body
    // replaced in place counts as a load).
    bool Loading() const { return mLoading || mReplacingDocument != 0; }
    // Counts the documents asked for or begun in this viewer: a later number is another
    // document, even when it comes from the same file.
    quint64 DocumentNumber() const { return mDocumentNumber; }

    // A viewer made ahead of time becomes a page's viewer: moved into parent, named, and
    // back to a new viewer's state (enabled). Its channel stays; the next navigation checks it
    // again.
    void HandOver(QWidget* parent, const QString& name);
    // The viewer of a page being left waits, hidden in holder, for the next page: no longer the
    // page's (a new viewer's state), though its document stays until the next one loads. The
    // engine goes on drawing it, and its surface keeps what it rendered, while the event lasts,
    // in which the next page most often takes it; still hidden after it, it is hidden for them
    // too.
    void Park(QWidget* holder);
    // A parked viewer taken only at a later switch stays shown instead, just outside its holder
    // and out of the keyboard's reach: the engine goes on drawing it and its surface keeps what
    // it rendered, which a view shown again would have to start anew.
    void KeepInSight();
    // Whether it shows `file` loaded or filled on `shell`, so that ReplaceBody can fill it.
    bool ShowsPageOfShell(const QString& file, const QString& shell) const;
    // The viewer of a page being left, kept a while before it is deleted: hidden, it refuses
    // navigations and its page's messages, runs none of the program's scripts and emits nothing.
    void Retire();
    bool Retired() const { return mRetired; }

signals:
    void PostDocBegin(AutoFocusHTMLViewer* viewer, const QString& url);
    void PostDocComplete(AutoFocusHTMLViewer* viewer);
    void PostError(AutoFocusHTMLViewer* viewer, const HTMLViewerError& error);
    // An accepted page message, just before it is dispatched.
    void PageMessage(const QString& method, const QString& json);
    // A document finished, well or not, after its PostDocComplete or PostError: a load's
    // loadFinished, also given by a body replaced in place.
    void DocumentFinished(bool ok);

protected:
    bool event(QEvent* event) override;
    // Handlers of the engine's events.
    bool Event_CancelLoad(const QString& url);
    void Event_DocumentBegin(const QString& url);
    void Event_DocumentComplete(const QString& url);
    void Event_Error(const HTMLViewerError& error);

private:
    friend class AutoFocusHTMLViewerPage;
    // Offers the channel to program pages only, before the document is created.
    void PrepareChannelFor(const QUrl& url);
    // Loads the address as the program asks for it: a program file at the program's scheme,
    // a local file only when the viewer may show it (a PDF), else the load fails.
    void Navigate(const QUrl& address);
    // Whether the local file is the one the program asked this viewer to show last.
    bool LocalFileAsked(const QUrl& address) const;
    // Back to a new viewer's state, for the next page that takes it.
    void ResetForNextPage();
    // Runs `script` (made for the number of the document begun and the scripts asked for as it
    // began), which puts new content into
    // the document shown and answers true, as a load of `address` (begin, complete,
    // DocumentFinished); `failed` runs when it answers otherwise. With `following`, `script` is
    // one expression, the scripts asked for at the begin run right after it, in the same step,
    // and it may answer "later": complete comes when the page tells that the content is whole.
    void ReplaceInPlace(const QUrl& address, const std::function<QString(quint64 document, const QStringList& asked)>& script,
                        const std::function<void()>& failed, bool following = false);
    // The page says the body it took in parts for `document` is whole.
    void BodyWhole(quint64 document);
    // The page says how far the first part of that body reached down the window: `characters`
    // of its text took `pixels`. Kept, by the kind of list, to cut the next list of the kind.
    void KeepFirstPartReach(quint64 document, qint64 characters, qint64 pixels);
    // The opening of a list body, which names its kind.
    static QString ListKind(const QString& body);
    // Characters of a first part per pixel it reached, by kind of list and window width.
    static QHash<QString, double>& FirstPartReach();
    // The heights list pages had when their body was whole, by rows, scripts and width: a list
    // shown again holds its height from its first frame on, when it comes in parts.
    static QHash<QString, int>& ListHeights();
    static void KeepListHeight(const QString& key, int height);
    void FinishReplacement();
    // The script that blanks the document of a viewer parked, once: empty when it is not due.
    QString TakeBlanking();
    void BlankIfDue();
    // A page and the shell it was built on: the one asked for, then the one shown once loaded.
    struct BuiltPage {
        QUrl url;
        QString shell;
    };
    BuiltPage mRequestedPage;
    BuiltPage mShownPage;
    QString mCurrURL;
    QUrl mAskedLocalFile;
    QWebChannel* mChannel = nullptr;
    ZumraBridge* mBridge = nullptr;
    QStringList mPendingScripts;
    bool mLoading = false;
    // The document whose body is being replaced in place, 0 when none; of those, the one whose
    // page answered that the rest of its body follows, and the one the page said is whole.
    quint64 mReplacingDocument = 0;
    quint64 mAwaitedDocument = 0;
    // The kind of list whose body is being replaced in place, with the window's width.
    QString mFirstPartKind;
    // The names of the list bodies the document holds, the newest last (see ReplaceBody).
    QStringList mHeldBodies;
    quint64 mWholeDocument = 0;
    bool mRetired = false;
    // A document written in place is shown, or is being left: its scripts may still run (as
    // the next page loads, for one) and nothing they send is taken.
    bool mWrittenDocument = false;
    // Parked, its document is to be blanked before the next page's own draws.
    bool mBlankingDue = false;
    quint64 mDocumentNumber = 0;
    Qt::FocusPolicy mNewFocusPolicy = Qt::NoFocus;
};
