#pragma once
// The self-updater's HTTP connection: GET into memory or into a file, caching off and
// certificates checked, one request at a time. The address it reports never carries a user
// name or password.

#include <QByteArray>
#include <QObject>
#include <QString>

class HttpClient;
struct HttpResult;

namespace Tide {

class HTTPSocketAsync : public QObject {
    Q_OBJECT
public:
    explicit HTTPSocketAsync(QObject* parent = nullptr);
    ~HTTPSocketAsync() override;

    // Whether the connection follows a server's redirect at all (a request into memory that
    // does not allow redirection still reports one as status 302).
    bool FollowRedirects = true;
    // Seconds without a byte before the request fails.
    int TimeoutSeconds = 60;

    bool AllowRedirection() const { return mAllowRedirection; }
    QString RequestedURL() const { return mRequestedURL; }

    // Into memory: ContentReceived or Error.
    void Get(const QString& url, bool allowRedirection);
    // Into a file: FileReceived or Error, with ReceivingProgressed meanwhile. The file
    // appears only after a complete 200 reply.
    void Get(const QString& url, const QString& targetFile, bool allowRedirection);
    // Ends the running request; nothing more is reported for it.
    void Disconnect();
    // The last request that ended reached the server before it failed.
    bool ReachedServer() const { return mReachedServer; }

signals:
    void ContentReceived(const QString& url, int httpStatus, const QByteArray& content);
    void FileReceived(const QString& url, int httpStatus, const QString& file);
    void ReceivingProgressed(qint64 bytesReceived, qint64 totalBytes);
    void Error(int errorNumber, const QString& message);

private:
    void Start(const QString& url, const QString& targetFile, bool allowRedirection);
    void Finished(const HttpResult& result);

    HttpClient* mClient = nullptr;
    bool mAllowRedirection = false;
    QString mRequestedURL;
    QString mTargetFile;
    bool mReachedServer = false;
};

} // namespace Tide
