#pragma once
// The viewer of every content page: a web view that keeps non-file addresses out when asked
// to, remembers the document it shows, can take the focus when a page completes, and passes
// page messages to the dispatcher.

#include <QString>
#include <QWebEngineView>

class QWebEnginePage;

// A load failure as the host sees it.
struct HTMLViewerError {
    int number = 0;
    QString message;
};

class AutoFocusHTMLViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit AutoFocusHTMLViewer(QWidget* parent = nullptr, const QString& name = {});
    ~AutoFocusHTMLViewer() override;

    // False: only "file:" addresses load; others go to the system browser.
    bool AllowWebpageDisplay = true;
    // Take the keyboard focus each time a document completes.
    bool AutoFocusOn = false;
    // False from a document's begin until it completes.
    bool DocumentCompletedLoading = false;

    // Forget the recorded address, then load the local file (a path or a file: URL).
    void LoadNewPage(const QString& file);
    // Forget the recorded address, then load the address.
    void LoadNewURL(const QString& url);
    // Whether the address of the document shown contains name, ignoring case.
    bool CurrentPage(const QString& name) const;
    // Runs script in the page shown; ignored while no page is there.
    void ExecuteJavaScript(const QString& script);

    QString CurrentURL() const { return mCurrURL; }

signals:
    void PostDocBegin(AutoFocusHTMLViewer* viewer, const QString& url);
    void PostDocComplete(AutoFocusHTMLViewer* viewer);
    void PostError(AutoFocusHTMLViewer* viewer, const HTMLViewerError& error);

protected:
    // Handlers of the engine's events.
    bool Event_CancelLoad(const QString& url);
    void Event_DocumentBegin(const QString& url);
    void Event_DocumentComplete(const QString& url);
    void Event_Error(const HTMLViewerError& error);

private:
    friend class AutoFocusHTMLViewerPage;
    QString mCurrURL;
};
