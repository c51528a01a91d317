#pragma once
// The program's one way to talk HTTP: a small client over QNetworkAccessManager.
//
// - One manager per thread: a client made on a worker thread uses that thread's manager.
// - Only https: a plain http address is refused before anything is sent, as the program's
//   requests carry its passkeys and the user's work. Certificates are checked against the
//   system's trust store; nothing here widens trust.
// - Redirects are not followed unless the request asks, and then only to https addresses and
//   only five in a row: a longer chain ends as an error that says so.
// - Two limits: an inactivity time-out (no byte for that long) and a whole-request limit.
// - A reply is refused as soon as it is known to pass its size limit: at its headers when its
//   Content-Length says so, else at the byte that passes it. Replies are read in bounded
//   slices, so a huge or fast one never holds the event loop.
// - A gzip body is unpacked here, and the limits hold for what it unpacks to (a small body
//   that would unpack to gigabytes ends at the limit). A body that does not unpack whole, in
//   another encoding, shorter than its Content-Length, or with a Content-Length that is not
//   one number, is refused: no reply with the wrong bytes is ever given as complete.
// - Connection refused, host not found, a time-out or no network all end with
//   HttpResult::NoNetwork, the one error number callers act on; a certificate failure keeps
//   its own number.
// - An address on a placeholder host (Reachability::IsPlaceholderHost), asked for or
//   redirected to, is refused before any name lookup, as HttpResult::NotConfigured.
// - Nothing here logs a request's body or form values (the passkey travels there).
//
// A client carries one request at a time. `Send` starts it and `Finished` reports it on the
// client's thread; `SendAndWait` runs a local event loop until it ends (the worker's way).
// `Cancel` may be called from any thread.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

struct BodyDecoder;
class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QTimer;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool followRedirects = false;
    int inactivityTimeoutSeconds = 60;
    int wholeRequestLimitSeconds = 0;   // 0: no limit beyond the inactivity time-out
    // Replies kept in memory stop at this size (an error, not a cut body).
    qint64 maximumBodyBytes = 64 * 1024 * 1024;
    // Replies written into destinationFile stop at this size: far above any model answer,
    // supplement or program archive, far below what would fill a disk.
    qint64 maximumFileBytes = qint64(1024) * 1024 * 1024;
    // Instead: keep only the first maximumBodyBytes and end there as a reply (to read the head
    // of a page of any size).
    bool cutBodyAtMaximum = false;
    // When set, the body goes into this file instead of memory: written beside it under a
    // temporary name and renamed into place only after a complete 200 reply.
    QString destinationFile;
};

struct HttpResult {
    enum class Outcome { None, Reply, Error, Cancelled };
    // The error number of "the computer cannot reach the server": no network, connection
    // refused, host not found, time-out.
    static constexpr int NoNetwork = -1009;
    // Our own failures, beside the network layer's positive numbers.
    static constexpr int BadAddress = -1;
    static constexpr int TooLarge = -2;
    static constexpr int FileNotWritten = -3;
    static constexpr int RedirectRefused = -4;
    static constexpr int IncompleteBody = -5;
    static constexpr int CertificateRefused = -6;   // the server's certificate failed the checks
    static constexpr int InsecureAddress = -7;      // http://: nothing is sent in the clear
    static constexpr int TooManyRedirects = -8;
    static constexpr int UnreadableBody = -9;       // an encoding that does not unpack, or a bad length
    static constexpr int NotConfigured = -10;       // a placeholder host: nothing is sent, nothing looked up

    Outcome outcome = Outcome::None;
    int httpStatus = 0;
    QByteArray body;               // empty when the body went into a file
    QUrl url;                      // the address that answered
    QList<QPair<QByteArray, QByteArray>> responseHeaders;
    int errorCode = 0;
    QString errorMessage;
    // The request reached the server: a NoNetwork end after it is a server that went silent,
    // not a computer that is offline.
    bool connected = false;

    bool IsReply(int status) const { return outcome == Outcome::Reply && httpStatus == status; }
    QByteArray Header(const QByteArray& name) const;
};

// What a user is told when a request ended with HttpResult::NoNetwork, in plain words: what
// happened, and what to do about it.
QString NoNetworkMessage();
QString NoNetworkAdvice();
// What a user is told when the server took the connection and then stopped answering: the
// computer is online, so the internet connection is not what to check.
QString SilentServerMessage();

// "a=1&b=2" with every key and value percent-encoded as one URL component (RFC 3986).
QByteArray FormEncode(const QList<QPair<QString, QString>>& fields);

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Starts the request; a request still running is cancelled first.
    void Send(const HttpRequest& request);
    // Sends and waits, serving this thread's events meanwhile.
    HttpResult SendAndWait(const HttpRequest& request);
    // Ends the running request with Outcome::Cancelled; safe from any thread, and a no-op
    // when nothing runs.
    void Cancel();
    bool IsBusy() const { return mReply != nullptr; }

    // This thread's manager, made on first use and gone with the thread (or the program).
    static QNetworkAccessManager& ManagerForThisThread();

signals:
    void HeadersReceived(const QUrl& url, int httpStatus);
    // `total` is -1 when the server did not say.
    void ReceivingProgressed(qint64 received, qint64 total);
    void SendingProgressed(qint64 sent, qint64 total);
    void Finished(const HttpResult& result);

private:
    void Start(const QUrl& url);
    // A 3xx reply with a Location that this request follows.
    bool IsFollowedRedirect() const;
    // Sends the request on when the reply is a redirect to follow, or ends it when it may not
    // be followed; false when the reply is not one.
    bool FollowRedirect();
    // Takes one slice of what waits, and asks for another turn while more waits.
    void ReadSlice();
    // Keeps one slice of the body (unpacked first when it is encoded); false when it ended
    // the request.
    bool TakeSlice(QByteArrayView data);
    bool KeepSlice(QByteArrayView data);
    // Why the reply's headers make it unreadable, or empty.
    QString HeaderFault() const;
    void FailBeforeSending(int errorCode, const QString& errorMessage);
    // The size the reply may reach: a file's limit when its body goes into the file.
    qint64 SizeLimit(int httpStatus) const;
    void Finish(HttpResult::Outcome forced = HttpResult::Outcome::None, int errorCode = 0,
                const QString& errorMessage = {});
    void CancelOnThisThread(quint64 generation = 0);

    QNetworkReply* mReply = nullptr;   // the running request; deleted later when it ends
    HttpRequest mRequest;
    HttpResult mResult;
    std::unique_ptr<QSaveFile> mFile;
    std::unique_ptr<BodyDecoder> mDecoder;   // a gzip body's unpacking, from its first byte
    qint64 mKept = 0;                        // the body's bytes as kept, unpacked
    QTimer* mLimitTimer = nullptr;
    qint64 mReceived = 0;
    int mRedirects = 0;
    QByteArray mSlice;               // the buffer each slice is read into
    quint64 mReadTurn = 0;           // names the reply a queued slice belongs to
    bool mReadScheduled = false;     // a slice is due in a later turn
    bool mNetworkDone = false;       // the reply has come whole; what waits ends it
    bool mFileFailed = false;
    bool mCertificateOutOfDate = false;   // the refused certificate's dates did not cover now
    bool mConnected = false;              // the request has been sent to the server
    std::atomic<quint64> mGeneration{0};
};
