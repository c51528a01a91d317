/*
 * Runs one HTTP request behind a modal dialog and hands the outcome back as a return value.
 * RequestData and GetMessage both go through Perform, which blanks the two result fields, sends
 * the request and then waits in ExecModal. The wait ends through accept() when a reply or an error
 * arrives, or through reject() when the user cancels. Both paths settle the result fields before
 * the dialog closes, so the two callers read them only after Perform has returned.
 */
#include "updates/ModalURLConnectionWindow.h"

#include "navigation/PageNavigation.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "updates/BusyWheel.h"

#include <QLabel>
#include <QPushButton>


ModalURLConnectionWindow::ModalURLConnectionWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ModalURLConnectionWindow"));
    setWindowTitle(QString());
    setFixedSize(400, 100);
    auto* wheel = new BusyWheel(this);
    wheel->setObjectName(QStringLiteral("URLConnectionProgressWheel"));
    wheel->setGeometry(20, 20, 16, 16);
    mStatusLabel = new QLabel(QStringLiteral("StatusLabel"), this);
    mStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    mStatusLabel->setGeometry(46, 16, 336, 20);
    mCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("CancelPushButton"));
    mCancelButton->setGeometry(300, 60, 80, 24);
    // Buttons in a QDialog are auto-default, so without this Enter would press Cancel.
    mCancelButton->setAutoDefault(false);
    connect(mCancelButton, &QPushButton::clicked, this, &ModalURLConnectionWindow::reject);
    mConnection = new HttpClient(this);
    connect(mConnection, &HttpClient::Finished, this, &ModalURLConnectionWindow::ModalURLConnection_Finished);
}

ModalURLConnectionWindow::~ModalURLConnectionWindow() = default;

HTTPContent ModalURLConnectionWindow::RequestData(const QString& method, const QString& content,
                                                  const QString& url, const QString& status)
{
    Perform(method, content, url, status);
    return ReturnContent;
}

QString ModalURLConnectionWindow::GetMessage(const QString& method, const QString& content,
                                             const QString& url, const QString& status)
{
    Perform(method, content, url, status);
    return ReturnMessage;
}

void ModalURLConnectionWindow::Perform(const QString& method, const QString& content, const QString& url,
                                       const QString& status)
{
    // reject() recognises a cancelled wait by Status still being None, so the record has to be
    // blank before the wait starts.
    ReturnContent = HTTPContent();
    ReturnMessage.clear();
    mStatusLabel->setText(status);
    HttpRequest request;
    request.inactivityTimeoutSeconds = TimeoutSeconds;
    request.wholeRequestLimitSeconds = WholeRequestLimitSeconds;
    // The caller hands the content ready for the wire.
    if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0) {
        request.method = "GET";
        // The "?" is added even when content is empty: "a/b" with "x=1" gives "a/b?x=1", with
        // nothing it gives "a/b?".
        request.url = QUrl(url + QLatin1Char('?') + content);
        mConnection->Send(request);
    } else if (method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0) {
        request.method = "POST";
        request.url = QUrl(url);
        request.body = content.toUtf8();
        request.contentType = "application/x-www-form-urlencoded";
        mConnection->Send(request);
    }
    // The flags are passed along because setParent with a parent alone drops the window type,
    // which would turn the dialog into a child widget embedded in the main window.
    if (!parentWidget())
        if (QWidget* main = PageNavigation::MainWindowWidget())
            setParent(main, windowFlags());
    Platform::TheDialogs().ExecModal(*this);
    // Whatever comes after the window closed reaches nothing.
    mConnection->disconnect(this);
    mConnection->Cancel();
}

// Received means that a reply came, not that it succeeded: a 404 keeps its body and has HTTPStatus
// 404. Outcomes other than Reply and Error leave the defaults, so Status stays None.
HTTPContent HTTPContent::From(const HttpResult& result)
{
    HTTPContent content;
    if (result.outcome == HttpResult::Outcome::Reply) {
        content.Status = Statuses::Received;
        content.SourceURL = result.url.toString();
        content.HTTPStatus = result.httpStatus;
        content.Content = QString::fromUtf8(result.body);
    } else if (result.outcome == HttpResult::Outcome::Error) {
        content.Status = Statuses::ConnectionError;
        content.ErrorCode = result.errorCode;
        content.ErrorMessage = result.errorMessage;
    }
    return content;
}

void ModalURLConnectionWindow::ModalURLConnection_Finished(const HttpResult& result)
{
    // Any other outcome keeps the window open and the result fields untouched.
    if (result.outcome != HttpResult::Outcome::Reply && result.outcome != HttpResult::Outcome::Error)
        return;
    ReturnContent = HTTPContent::From(result);
    if (result.IsReply(200))
        ReturnMessage = ReturnContent.Content;
    accept();
}

void ModalURLConnectionWindow::reject()
{
    // A result stored before the window closes is kept; only a wait without one becomes Cancelled.
    if (ReturnContent.Status == HTTPContent::Statuses::None) {
        ReturnContent.Status = HTTPContent::Statuses::Cancelled;
        ReturnMessage.clear();
    }
    QDialog::reject();
}
