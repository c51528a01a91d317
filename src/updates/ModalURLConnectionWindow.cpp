#include "updates/ModalURLConnectionWindow.h"

#include "app/App.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// A turning wheel of twelve spokes, the platform's busy indicator.
class BusyWheel : public QWidget {
public:
    explicit BusyWheel(QWidget* parent) : QWidget(parent)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            mStep = (mStep + 1) % 12;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        const double radius = qMin(width(), height()) / 2.0;
        for (int spoke = 0; spoke < 12; ++spoke) {
            const int age = (spoke - mStep + 12) % 12;
            QColor colour = palette().color(QPalette::WindowText);
            colour.setAlphaF(1.0 - age / 13.0);
            painter.setPen(QPen(colour, radius / 4.0, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
            painter.rotate(-30);
        }
    }

private:
    int mStep = 0;
};

} // namespace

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
    ReturnContent = HTTPContent();
    ReturnMessage.clear();
    mStatusLabel->setText(status);
    HttpRequest request;
    request.inactivityTimeoutSeconds = TimeoutSeconds;
    // The caller hands the content ready for the wire.
    if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0) {
        request.method = "GET";
        request.url = QUrl(url + QLatin1Char('?') + content);
        mConnection->Send(request);
    } else if (method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0) {
        request.method = "POST";
        request.url = QUrl(url);
        request.body = content.toUtf8();
        request.contentType = "application/x-www-form-urlencoded";
        mConnection->Send(request);
    }
    if (!parentWidget())
        if (App* app = App::Instance())
            if (QWidget* main = app->MainWindow())
                setParent(main, windowFlags());
    Platform::TheDialogs().ExecModal(*this);
    // Whatever comes after the window closed reaches nothing.
    mConnection->disconnect(this);
    mConnection->Cancel();
}

void ModalURLConnectionWindow::ModalURLConnection_Finished(const HttpResult& result)
{
    if (result.outcome == HttpResult::Outcome::Reply) {
        ReturnContent.Status = HTTPContent::Statuses::Received;
        ReturnContent.SourceURL = result.url.toString();
        ReturnContent.HTTPStatus = result.httpStatus;
        ReturnContent.Content = QString::fromUtf8(result.body);
        if (result.httpStatus == 200)
            ReturnMessage = ReturnContent.Content;
        accept();
    } else if (result.outcome == HttpResult::Outcome::Error) {
        ReturnContent.Status = HTTPContent::Statuses::ConnectionError;
        ReturnContent.ErrorCode = result.errorCode;
        ReturnContent.ErrorMessage = result.errorMessage;
        accept();
    }
}

void ModalURLConnectionWindow::reject()
{
    if (ReturnContent.Status == HTTPContent::Statuses::None) {
        ReturnContent.Status = HTTPContent::Statuses::Cancelled;
        ReturnMessage.clear();
    }
    QDialog::reject();
}
