#include "platform/HttpClient.h"

#include "platform/Reachability.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSslError>
#include <QThread>
#include <QTimer>

#include <zlib.h>

namespace {

// The requests a client has started; a Cancel names the one that ran when it was asked.
std::atomic<quint64> gNextGeneration{1};

// The most of a reply taken in one turn of the event loop, and about the most the network
// layer holds unread: a fast server's reply is taken a slice a turn, and waits at the server
// meanwhile, so the loop goes on serving the window.
constexpr qint64 kReadSlice = 1024 * 1024;

// Text packs ten to fifty times smaller, a document less: a body that unpacks to a hundred
// times its size beyond 16 MB is built to fill a disk.
constexpr qint64 kBombSize = 16 * 1024 * 1024;
constexpr qint64 kBombRatio = 100;

// A chain of redirects longer than this is a loop, or as good as one.
constexpr int kMaximumRedirects = 5;

bool MeansNoNetwork(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:   // the inactivity time-out aborts this way
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

QString NotConfiguredMessage(const QUrl& url)
{
    return QStringLiteral("Nothing was sent: %1 is a placeholder address, not configured in this edition.").arg(url.host());
}

// Content-Length as sent: one value, or the same value repeated. Empty when the reply has
// none; -1 when it holds anything else (two lengths, a negative one, a word).
qint64 SentLength(const QByteArray& header, bool* present)
{
    *present = !header.trimmed().isEmpty();
    if (!*present)
        return 0;
    qint64 length = -1;
    for (const QByteArray& part : header.split(',')) {
        bool ok = false;
        const QByteArray digits = part.trimmed();
        const qint64 value = digits.toLongLong(&ok);
        if (!ok || value < 0 || digits.startsWith('+') || (length >= 0 && value != length))
            return -1;
        length = value;
    }
    return length;
}

} // namespace

// A gzip body's unpacking, fed a slice at a time.
struct BodyDecoder {
    z_stream stream{};
    bool ended = false;    // the whole gzip member has come
    bool failed = false;
    QByteArray out = QByteArray(256 * 1024, Qt::Uninitialized);
    BodyDecoder() { failed = inflateInit2(&stream, 15 + 16) != Z_OK; }
    ~BodyDecoder() { inflateEnd(&stream); }
};

QByteArray HttpResult::Header(const QByteArray& name) const
{
    for (const auto& [key, value] : responseHeaders)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString NoNetworkMessage() { return QStringLiteral("The server could not be reached."); }
QString NoNetworkAdvice() { return QStringLiteral("Please check your internet connection and try again."); }
QString SilentServerMessage() { return QStringLiteral("The server stopped answering. Please try again later."); }

QByteArray FormEncode(const QList<QPair<QString, QString>>& fields)
{
    QByteArray form;
    for (const auto& [key, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

HttpClient::~HttpClient()
{
    if (mReply) {
        mReply->disconnect(this);
        mReply->abort();
        mReply->deleteLater();
    }
}

namespace {

// When this thread's manager last had a secure connection to each host answer: a request that
// goes over a connection kept from before shows no handshake of its own.
QHash<QString, qint64>& LastAnswerFrom()
{
    thread_local QHash<QString, qint64> hosts;
    return hosts;
}

QString HostKey(const QUrl& url) { return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(443)); }

qint64 Now() { return QDeadlineTimer::current().deadline(); }

// A little less than the time the network layer keeps an idle connection.
constexpr qint64 kKeptConnectionMs = 110 * 1000;

} // namespace

QNetworkAccessManager& HttpClient::ManagerForThisThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        static QPointer<QNetworkAccessManager> mainManager;
        if (!mainManager)
            mainManager = new QNetworkAccessManager(app);
        return *mainManager;
    }
    thread_local std::unique_ptr<QNetworkAccessManager> manager;
    if (!manager)
        manager = std::make_unique<QNetworkAccessManager>();
    return *manager;
}

void HttpClient::Send(const HttpRequest& request)
{
    if (mReply)
        CancelOnThisThread();
    mRequest = request;
    mResult = HttpResult();
    mReceived = 0;
    mKept = 0;
    mDecoder.reset();
    mRedirects = 0;
    mFileFailed = false;
    mCertificateOutOfDate = false;
    mConnected = false;
    mFile.reset();
    mGeneration = gNextGeneration++;

    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        FailBeforeSending(HttpResult::BadAddress, QStringLiteral("The address is not a web address."));
        return;
    }
    if (scheme == QLatin1String("http")) {
        FailBeforeSending(HttpResult::InsecureAddress,
                          QStringLiteral("Nothing was sent: the server's address begins with http:// instead of https://, "
                                         "and a connection that is not secure would carry the request in the clear."));
        return;
    }
    if (Reachability::IsPlaceholderHost(request.url.host())) {
        FailBeforeSending(HttpResult::NotConfigured, NotConfiguredMessage(request.url));
        return;
    }

    Start(request.url);
    if (request.wholeRequestLimitSeconds > 0) {
        if (!mLimitTimer) {
            mLimitTimer = new QTimer(this);
            mLimitTimer->setSingleShot(true);
            connect(mLimitTimer, &QTimer::timeout, this, [this] {
                Finish(HttpResult::Outcome::Error, HttpResult::NoNetwork,
                       QStringLiteral("The server did not answer in time."));
            });
        }
        mLimitTimer->start(request.wholeRequestLimitSeconds * 1000);
    }
}

void HttpClient::Start(const QUrl& url)
{
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(mRequest.inactivityTimeoutSeconds * 1000);
    // Redirects are followed here, not by Qt: its own following loses step with the server
    // after the first hop and ends with a made-up status.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!mRequest.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, mRequest.contentType);
    // Asked for here, so the network layer leaves a gzip body to this client, which unpacks it
    // within the reply's limits (the layer's own unpacking can hand on bytes it gave up on).
    networkRequest.setRawHeader("Accept-Encoding", "gzip");
    for (const auto& [name, value] : mRequest.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkAccessManager& manager = ManagerForThisThread();
    QNetworkReply* reply = manager.sendCustomRequest(networkRequest, mRequest.method.toUpper(), mRequest.body);
    mReply = reply;
    ++mReadTurn;
    mReadScheduled = false;
    mNetworkDone = false;
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (!mReadScheduled)
            ReadSlice();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        emit SendingProgressed(sent, total > 0 ? total : -1);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant status = mReply ? mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        if (!status.isValid())
            return;
        LastAnswerFrom().insert(HostKey(mReply->url()), Now());
        if (IsFollowedRedirect())
            return;
        // Only from here: set earlier, before the network layer has made its side of the
        // reply, the bound never reaches it and it reads on without any.
        mReply->setReadBufferSize(kReadSlice);
        if (const QString fault = HeaderFault(); !fault.isEmpty()) {
            Finish(HttpResult::Outcome::Error, HttpResult::UnreadableBody, fault);
            return;
        }
        const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
        const bool encoded = !mReply->rawHeader("Content-Encoding").trimmed().isEmpty();
        if (!mRequest.cutBodyAtMaximum && !encoded && length.isValid() && length.toLongLong() > SizeLimit(status.toInt())) {
            Finish(HttpResult::Outcome::Error, HttpResult::TooLarge, QStringLiteral("The server's reply is larger than expected."));
            return;
        }
        if (mResult.httpStatus == 0) {
            mResult.httpStatus = status.toInt();
            emit HeadersReceived(mReply->url(), mResult.httpStatus);
        }
    });
    // A secure connection made, the request sent, or a connection kept from a recent answer:
    // the server was reached.
    const auto lastAnswer = LastAnswerFrom().constFind(HostKey(url));
    mConnected = mConnected || (lastAnswer != LastAnswerFrom().constEnd() && Now() - *lastAnswer < kKeptConnectionMs);
    connect(reply, &QNetworkReply::encrypted, this, [this, url] {
        mConnected = true;
        LastAnswerFrom().insert(HostKey(url), Now());
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] { mConnected = true; });
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            if (error.error() == QSslError::CertificateExpired || error.error() == QSslError::CertificateNotYetValid)
                mCertificateOutOfDate = true;
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        mNetworkDone = true;
        if (FollowRedirect() || mReadScheduled)
            return;
        // What waits unread is taken first, a slice a turn; the last slice ends the request.
        ReadSlice();
    });
}

bool HttpClient::IsFollowedRedirect() const
{
    if (!mRequest.followRedirects || !mReply || mReply->error() != QNetworkReply::NoError)
        return false;
    const int status = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return redirect && !mReply->rawHeader("Location").isEmpty();
}

bool HttpClient::FollowRedirect()
{
    if (!IsFollowedRedirect())
        return false;
    const QUrl target = mReply->url().resolved(QUrl::fromEncoded(mReply->rawHeader("Location")));
    if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        Finish(HttpResult::Outcome::Error, HttpResult::RedirectRefused,
               QStringLiteral("The server sent the request on to an address that is not secure."));
        return true;
    }
    if (Reachability::IsPlaceholderHost(target.host())) {
        Finish(HttpResult::Outcome::Error, HttpResult::NotConfigured, NotConfiguredMessage(target));
        return true;
    }
    if (++mRedirects > kMaximumRedirects) {
        Finish(HttpResult::Outcome::Error, HttpResult::TooManyRedirects,
               QStringLiteral("The server kept sending the request on to other addresses (more than %1 times), "
                              "so it was given up.").arg(kMaximumRedirects));
        return true;
    }
    // The same request again, at the new address (only GETs ask to follow).
    QNetworkReply* previous = mReply;
    mReply = nullptr;
    previous->disconnect(this);
    previous->deleteLater();
    mResult.body.clear();
    mResult.httpStatus = 0;
    mReceived = 0;
    mKept = 0;
    mDecoder.reset();
    Start(target);
    return true;
}

void HttpClient::FailBeforeSending(int errorCode, const QString& errorMessage)
{
    HttpResult failed;
    failed.outcome = HttpResult::Outcome::Error;
    failed.errorCode = errorCode;
    failed.errorMessage = errorMessage;
    // Reported from the event loop, as every other outcome is.
    QMetaObject::invokeMethod(this, [this, failed] { emit Finished(failed); }, Qt::QueuedConnection);
}

qint64 HttpClient::SizeLimit(int httpStatus) const
{
    return !mRequest.destinationFile.isEmpty() && httpStatus == 200 ? mRequest.maximumFileBytes : mRequest.maximumBodyBytes;
}

void HttpClient::ReadSlice()
{
    mReadScheduled = false;
    if (!mReply)
        return;
    if (!mReply->isOpen()) {
        if (mNetworkDone)
            Finish();
        return;
    }
    if (IsFollowedRedirect()) {
        mReply->readAll();   // the body of a redirect that is followed is nobody's
        return;
    }
    if (mSlice.size() != kReadSlice)
        mSlice.resize(kReadSlice);   // one buffer for every slice: no fresh memory each turn
    const qint64 count = mReply->read(mSlice.data(), kReadSlice);
    if (count > 0) {
        if (!TakeSlice(QByteArrayView(mSlice.constData(), count)))
            return;
        // Reported from here rather than from the reply's own progress signal, which Qt holds
        // back when it comes soon after the previous one. A receiver may cancel.
        const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
        emit ReceivingProgressed(mReceived, length.isValid() && length.toLongLong() > 0 ? length.toLongLong() : -1);
        if (!mReply)
            return;
    }
    if (mReply->bytesAvailable() > 0) {
        mReadScheduled = true;
        QMetaObject::invokeMethod(this, [this, turn = mReadTurn] {
            if (turn == mReadTurn && mReadScheduled)
                ReadSlice();
        }, Qt::QueuedConnection);
    } else if (mNetworkDone) {
        Finish();
    }
}

QString HttpClient::HeaderFault() const
{
    bool present = false;
    if (SentLength(mReply->rawHeader("Content-Length"), &present) < 0 && present)
        return QStringLiteral("The server's reply gave its length in a way that cannot be trusted (\"%1\"), so it was not used.")
            .arg(QString::fromLatin1(mReply->rawHeader("Content-Length").left(80)));
    const QByteArray encoding = mReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "gzip" && encoding != "x-gzip" && encoding != "identity")
        return QStringLiteral("The server sent its reply packed in a form this program cannot unpack (%1), so it was not used.")
            .arg(QString::fromLatin1(encoding.left(80)));
    return {};
}

bool HttpClient::TakeSlice(QByteArrayView data)
{
    if (data.isEmpty())
        return false;
    mReceived += data.size();
    const QByteArray encoding = mReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding != "gzip" && encoding != "x-gzip")
        return KeepSlice(data);
    if (!mDecoder)
        mDecoder = std::make_unique<BodyDecoder>();
    BodyDecoder& decoder = *mDecoder;
    const auto unreadable = [this] {
        Finish(HttpResult::Outcome::Error, HttpResult::UnreadableBody,
               QStringLiteral("The server's reply could not be unpacked: it is damaged or not what it says it is."));
        return false;
    };
    // Bytes after the end of the packed body are not part of it.
    if (decoder.failed || decoder.ended)
        return unreadable();
    decoder.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    decoder.stream.avail_in = uInt(data.size());
    while (decoder.stream.avail_in > 0 && !decoder.ended) {
        decoder.stream.next_out = reinterpret_cast<Bytef*>(decoder.out.data());
        decoder.stream.avail_out = uInt(decoder.out.size());
        const int code = inflate(&decoder.stream, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END)
            return unreadable();
        decoder.ended = code == Z_STREAM_END;
        const qint64 produced = decoder.out.size() - qint64(decoder.stream.avail_out);
        // Each piece is kept, and the limits counted, as it unpacks. A body that unpacks past
        // kBombSize to more than kBombRatio times its packed size is no document, but a bomb
        // that would fill the disk up to the limit first.
        if (mKept + produced > kBombSize && mKept + produced > kBombRatio * mReceived) {
            Finish(HttpResult::Outcome::Error, HttpResult::TooLarge,
                   QStringLiteral("The server's reply unpacks to far more than it could hold, so it was refused."));
            return false;
        }
        if (produced > 0 && !KeepSlice(QByteArrayView(decoder.out.constData(), produced)))
            return false;
        if (produced == 0 && code == Z_OK && decoder.stream.avail_in > 0)
            return unreadable();
    }
    if (decoder.ended && decoder.stream.avail_in > 0)
        return unreadable();
    return true;
}

bool HttpClient::KeepSlice(QByteArrayView data)
{
    if (data.isEmpty())
        return true;
    mKept += data.size();
    const int status = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!mRequest.destinationFile.isEmpty() && status == 200) {
        if (mKept > mRequest.maximumFileBytes) {
            Finish(HttpResult::Outcome::Error, HttpResult::TooLarge,
                   mDecoder ? QStringLiteral("The file unpacks to far more than expected, so it was refused.")
                            : QStringLiteral("The file is larger than expected."));
            return false;
        }
        if (!mFile && !mFileFailed) {
            mFile = std::make_unique<QSaveFile>(mRequest.destinationFile);
            mFile->setDirectWriteFallback(false);
            if (!mFile->open(QIODevice::WriteOnly))
                mFileFailed = true;
        }
        if (!mFileFailed && mFile->write(data.data(), data.size()) != data.size())
            mFileFailed = true;
        if (mFileFailed) {
            Finish(HttpResult::Outcome::Error, HttpResult::FileNotWritten,
                   QStringLiteral("The file could not be written: %1").arg(mFile ? mFile->errorString() : QString()));
            return false;
        }
    } else if (mKept > mRequest.maximumBodyBytes && mRequest.cutBodyAtMaximum) {
        mResult.body += data.first(data.size() - (mKept - mRequest.maximumBodyBytes));
        Finish(HttpResult::Outcome::Reply);
        return false;
    } else if (mKept > mRequest.maximumBodyBytes) {
        Finish(HttpResult::Outcome::Error, HttpResult::TooLarge,
               mDecoder ? QStringLiteral("The server's reply unpacks to far more than expected, so it was refused.")
                        : QStringLiteral("The server's reply is larger than expected."));
        return false;
    } else {
        // A body that outgrows its room gets all it will need at once: grown step by step, it
        // is copied into fresh memory each time, which held the loop for 0.1 s at 32 MB.
        const qint64 needed = mResult.body.size() + data.size();
        if (needed > mResult.body.capacity()) {
            const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
            const qint64 room = length.isValid() && !mDecoder ? qMin(length.toLongLong(), mRequest.maximumBodyBytes)
                                                              : needed > kReadSlice ? mRequest.maximumBodyBytes : 0;
            if (room >= needed)
                mResult.body.reserve(room);
        }
        mResult.body += data;
    }
    return true;
}

void HttpClient::Finish(HttpResult::Outcome forced, int errorCode, const QString& errorMessage)
{
    if (!mReply)
        return;
    QNetworkReply* reply = mReply;
    mReply = nullptr;
    if (mLimitTimer)
        mLimitTimer->stop();
    reply->disconnect(this);

    HttpResult result = mResult;
    result.url = reply->url();
    result.connected = mConnected || mResult.httpStatus != 0 || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (forced == HttpResult::Outcome::None) {
        result.body = mResult.body;
    } else {
        reply->abort();
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const bool contentError = error >= QNetworkReply::ContentAccessDenied;   // 4xx and 5xx
    if (forced != HttpResult::Outcome::None) {
        result.outcome = forced;
        result.errorCode = errorCode;
        result.errorMessage = errorMessage;
    } else if (status.isValid() && (error == QNetworkReply::NoError || contentError)) {
        result.outcome = HttpResult::Outcome::Reply;
        result.httpStatus = status.toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && mReceived < length.toLongLong()) {
            result.outcome = HttpResult::Outcome::Error;
            result.errorCode = HttpResult::IncompleteBody;
            result.errorMessage = QStringLiteral("The connection closed before the reply was complete.");
        } else if (mDecoder && !mDecoder->ended) {
            result.outcome = HttpResult::Outcome::Error;
            result.errorCode = HttpResult::IncompleteBody;
            result.errorMessage = QStringLiteral("The server's reply ended before it could be unpacked whole.");
        }
    } else {
        result.outcome = HttpResult::Outcome::Error;
        result.errorCode = MeansNoNetwork(error) ? HttpResult::NoNetwork : int(error);
        result.errorMessage = error == QNetworkReply::OperationCanceledError
            ? QStringLiteral("The server did not answer in time.")
            : reply->errorString();
        if (error == QNetworkReply::SslHandshakeFailedError) {
            result.errorCode = HttpResult::CertificateRefused;
            // Most often this computer's clock is wrong, which the user can mend.
            if (mCertificateOutOfDate)
                result.errorMessage = QStringLiteral("The server's certificate has expired or is not yet valid. "
                                                     "Check that this computer's date and time are right, then try again.");
            // A manager that met a refused certificate keeps failing until its cache is cleared.
            ManagerForThisThread().clearConnectionCache();
        }
        else if (error == QNetworkReply::RemoteHostClosedError && status.isValid())
            result.errorCode = HttpResult::IncompleteBody;
    }
    if (result.outcome == HttpResult::Outcome::Reply)
        for (const auto& pair : reply->rawHeaderPairs())
            result.responseHeaders.append(pair);
    else
        result.httpStatus = 0, result.body.clear();

    if (mFile) {
        const bool keep = result.outcome == HttpResult::Outcome::Reply && result.httpStatus == 200;
        if (keep) {
            if (!mFile->commit()) {
                result.outcome = HttpResult::Outcome::Error;
                result.errorCode = HttpResult::FileNotWritten;
                result.errorMessage = QStringLiteral("The file could not be written: %1").arg(mFile->errorString());
            }
        } else {
            mFile->cancelWriting();
            mFile->commit();   // with writing cancelled, this removes the temporary file
        }
        mFile.reset();
    } else if (!mRequest.destinationFile.isEmpty() && result.IsReply(200)) {
        // An empty 200 body still makes its (empty) file.
        QSaveFile empty(mRequest.destinationFile);
        if (!empty.open(QIODevice::WriteOnly) || !empty.commit()) {
            result.outcome = HttpResult::Outcome::Error;
            result.errorCode = HttpResult::FileNotWritten;
            result.errorMessage = QStringLiteral("The file could not be written: %1").arg(empty.errorString());
        }
    }
    reply->deleteLater();
    mResult = HttpResult();
    emit Finished(result);
}

void HttpClient::Cancel()
{
    const quint64 generation = mGeneration.load();
    if (QThread::currentThread() == thread())
        CancelOnThisThread(generation);
    else
        QMetaObject::invokeMethod(this, [this, generation] { CancelOnThisThread(generation); },
                                  Qt::QueuedConnection);
}

void HttpClient::CancelOnThisThread(quint64 generation)
{
    if (generation == 0)
        generation = mGeneration.load();
    if (mReply && generation == mGeneration.load())
        Finish(HttpResult::Outcome::Cancelled);
}

HttpResult HttpClient::SendAndWait(const HttpRequest& request)
{
    if (mReply)
        CancelOnThisThread();
    HttpResult result;
    bool done = false;
    QEventLoop loop;
    const auto connection = connect(this, &HttpClient::Finished, &loop, [&](const HttpResult& outcome) {
        result = outcome;
        done = true;
        loop.quit();
    });
    Send(request);
    if (!done)
        loop.exec();
    disconnect(connection);
    return result;
}
