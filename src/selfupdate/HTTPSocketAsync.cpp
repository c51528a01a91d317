/*
 * Wraps one HttpClient and turns its results into signals for the updater. Both Get overloads go
 * through Start, which cancels a running request, records the new one and sends it; Finished then
 * emits Error, FileReceived or ContentReceived, depending on the outcome and on whether a target
 * file was given.
 */
#include "selfupdate/HTTPSocketAsync.h"

#include "platform/HttpClient.h"
#include "selfupdate/Tide.h"

namespace Tide {

HTTPSocketAsync::HTTPSocketAsync(QObject* parent) : QObject(parent), mClient(new HttpClient(this))
{
    connect(mClient, &HttpClient::Finished, this, &HTTPSocketAsync::Finished);
    connect(mClient, &HttpClient::ReceivingProgressed, this, [this](qint64 received, qint64 total) {
        // Progress is passed on for downloads into a file only.
        if (!mTargetFile.isEmpty())
            emit ReceivingProgressed(received, total);
    });
}

HTTPSocketAsync::~HTTPSocketAsync() { Disconnect(); }

void HTTPSocketAsync::Get(const QString& url, bool allowRedirection) { Start(url, QString(), allowRedirection); }

void HTTPSocketAsync::Get(const QString& url, const QString& targetFile, bool allowRedirection)
{
    Start(url, targetFile, allowRedirection);
}

void HTTPSocketAsync::Start(const QString& url, const QString& targetFile, bool allowRedirection)
{
    mAllowRedirection = allowRedirection;
    Disconnect();
    const QByteArray sent = url.toUtf8();
    mRequestedURL = StripURLCredentials(QString::fromUtf8(sent));
    mTargetFile = targetFile;

    HttpRequest request;
    request.url = QUrl::fromEncoded(sent);
    request.headers = {{"Cache-Control", "private, no-cache, max-age=0"}, {"Pragma", "no-cache"}};
    request.followRedirects = FollowRedirects;
    request.inactivityTimeoutSeconds = TimeoutSeconds;
    request.destinationFile = targetFile;
    mClient->Send(request);
}

void HTTPSocketAsync::Disconnect()
{
    if (mClient && mClient->IsBusy())
        mClient->Cancel();
}

void HTTPSocketAsync::Finished(const HttpResult& result)
{
    // Returns before mReachedServer changes, so a cancelled request keeps the earlier value.
    if (result.outcome == HttpResult::Outcome::Cancelled)
        return;
    mReachedServer = result.connected;
    if (result.outcome != HttpResult::Outcome::Reply) {
        emit Error(result.errorCode, result.errorMessage);
        return;
    }
    const QString url = StripURLCredentials(QString::fromUtf8(result.url.toEncoded()));
    if (!mTargetFile.isEmpty()) {
        // Any status but 200 comes with an empty file name, so receivers must check the status.
        emit FileReceived(url, result.httpStatus, result.httpStatus == 200 ? mTargetFile : QString());
        return;
    }
    // Without redirection, a reply from another address than the one asked for is reported as 302
    // with an empty body, whatever its real status. Both addresses went through
    // StripURLCredentials before the comparison.
    if (!mAllowRedirection && url.compare(mRequestedURL, Qt::CaseInsensitive) != 0) {
        emit ContentReceived(url, 302, QByteArray());
        return;
    }
    emit ContentReceived(url, result.httpStatus, result.body);
}

} // namespace Tide
