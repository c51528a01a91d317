#pragma once
// One HTTP request while the user waits: a small modal window with a busy wheel, the caller's
// status line and Cancel. The outcome comes back as an HTTPContent; the window itself never
// tells the user anything.

#include <QDialog>
#include <QString>

class HttpClient;
class QLabel;
class QPushButton;
struct HttpResult;

struct HTTPContent {
    enum class Statuses : qint64 { None = 0, Received = 1, ConnectionError = 2, Cancelled = 3 };
    QString Content;          // the body as UTF-8 text, also for statuses other than 200
    qint64 ErrorCode = 0;
    QString ErrorMessage;
    qint64 HTTPStatus = 0;
    QString SourceURL;
    Statuses Status = Statuses::None;

    // The record of a request that came back with this outcome.
    static HTTPContent From(const HttpResult& result);
};

class ModalURLConnectionWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalURLConnectionWindow(QWidget* parent = nullptr);
    ~ModalURLConnectionWindow() override;

    // "GET" sends url + "?" + content; "POST" sends content as a form body; the method's case
    // does not matter. Any other method sends nothing (only Cancel ends the wait then).
    HTTPContent RequestData(const QString& method, const QString& content, const QString& url, const QString& status);
    // The body of a 200 reply, or an empty text for any other outcome.
    QString GetMessage(const QString& method, const QString& content, const QString& url, const QString& status);

    QLabel* StatusLabel() const { return mStatusLabel; }
    QPushButton* CancelPushButton() const { return mCancelButton; }
    HttpClient& ModalURLConnection() const { return *mConnection; }

    // How long the server may stay silent before the request ends as "no network".
    static inline int TimeoutSeconds = 60;
    // How long the whole request may take: a server that drips its reply a byte at a time
    // never stays silent for long, and would hold the window for good.
    static inline int WholeRequestLimitSeconds = 300;

    void reject() override;   // Escape and Cancel

private:
    void Perform(const QString& method, const QString& content, const QString& url, const QString& status);
    void ModalURLConnection_Finished(const HttpResult& result);

    QLabel* mStatusLabel = nullptr;
    QPushButton* mCancelButton = nullptr;
    HttpClient* mConnection = nullptr;
    HTTPContent ReturnContent;
    QString ReturnMessage;
};
