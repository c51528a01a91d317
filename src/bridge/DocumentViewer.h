#pragma once
// The view that shows the user's own files inside the program: a plain web view on the
// program's profile with scripts off and no channel, so a document from outside the program
// can neither run code nor reach the program. PDFs show in the engine's built-in viewer.
// Links to anything but local files go to the system's browser; new windows never open.

#include <QString>
#include <QUrl>
#include <QWebEngineView>

class DocumentViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit DocumentViewer(QWidget* parent = nullptr, const QString& name = {});

    // Loads the local file (a path or a file: URL).
    void LoadNewPage(const QString& file);
    // Stops the load under way.
    void CancelLoad();

signals:
    // The document asked for last began to load.
    void PostDocBegin(const QString& url);
    // The load asked for last failed or was refused: the engine's error number (an HTTP
    // status for HTTP errors, -1 when the engine gave none). Raised once per load; not raised
    // for CancelLoad.
    void PostError(int number);

private:
    void Began(const QUrl& url);
    void Failed(int number);

    QUrl mRequested;
    bool mCancelled = false;
    bool mFailed = false;
};
