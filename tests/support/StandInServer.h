#pragma once
// The local HTTPS stand-in of the maker's server, for every network test.
//
// How to use it:
//   StandInServer& server = StandInServer::Started();   // once per executable, on first use
//   server.Reset();                                      // in SetUp: no replies, no requests
//   StandInReply reply;
//   reply.body = R"({"ok": true})";
//   server.SetReply("/US/script.php", reply);            // every request to that path
//   ...point the code at server.Url("/US/script.php") and run it...
//   QList<StandInRequest> seen = server.Requests();      // what the server received
//
// The server (tests/support/standin_server.py, Debian's /usr/bin/python3, standard library
// only) listens on 127.0.0.1 with a leaf certificate signed by a test CA made with openssl in
// a private temporary folder; that CA is trusted by this test process only (added to the
// default QSslConfiguration), never by the program's own code. UntrustedUrl() reaches a
// second listener whose certificate no one trusts, ExpiredUrl() a third whose certificate
// expired, PlainUrl() a fourth that speaks plain HTTP (it records what reaches it in the
// clear); ClosedPortUrl() an address where nothing listens ("no network"). A path without a
// reply answers 404 with an HTML page. Replies can redirect, cut the body short, stall, drip
// slowly or be huge (see StandInReply); a stall ends at the next Reset(). The server stops when the test executable ends.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QProcess;

struct StandInReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QString location;            // a Location header, for 3xx replies
    qint64 cutAfter = -1;        // send only this many body bytes, then close the connection
    bool stallBeforeHeaders = false;   // answer nothing until the next Reset()
    qint64 stallAfter = -1;      // send the headers and this many body bytes, then stall
    bool resume = false;         // after a stall ended by ReleaseStalls(), send the rest
    qint64 dripChunk = 0;        // send the body in chunks of this size...
    int dripMilliseconds = 0;    // ...with this pause between them
    qint64 hugeBytes = -1;       // a generated body of this many bytes instead of `body`
    bool noLength = false;       // no Content-Length: the body ends when the connection closes
};

struct StandInRequest {
    QByteArray method;
    QString path;                // with the query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool untrusted = false;      // came to the untrusted listener
    QString listener;            // "trusted", "untrusted", "expired" or "plain"

    QByteArray Header(const QByteArray& name) const;
    // The body's "a=1&b=2" fields, decoded, in order.
    QList<QPair<QString, QString>> FormFields() const;
    QString Field(const QString& name) const;
};

class StandInServer {
public:
    // Starts the server on first use and trusts its CA in this process.
    static StandInServer& Started();

    quint16 Port() const { return mPort; }
    QUrl Url(const QString& path) const;
    QUrl UntrustedUrl(const QString& path) const;
    // A listener whose leaf the test CA signed, expired long ago.
    QUrl ExpiredUrl(const QString& path) const;
    // An http:// address of a listener without TLS.
    QUrl PlainUrl(const QString& path) const;
    // An address on 127.0.0.1 where nothing listens.
    static QUrl ClosedPortUrl(const QString& path);
    // The test CA's certificate (PEM), for a program run that must trust it.
    QString CertificateAuthorityFile() const;

    void SetReply(const QString& path, const StandInReply& reply);
    // Forgets replies and recorded requests, and ends every stall.
    void Reset();
    QList<StandInRequest> Requests();
    // Ends every stall; replies with `resume` then send the rest of their body. Returns once
    // each stalled reply has closed its connection or sent its rest.
    void ReleaseStalls();

    ~StandInServer();

private:
    StandInServer();
    QByteArray Command(const QByteArray& line);

    QTemporaryDir mFolder;
    std::unique_ptr<QProcess> mProcess;
    quint16 mPort = 0;
    quint16 mUntrustedPort = 0;
    quint16 mExpiredPort = 0;
    quint16 mPlainPort = 0;
};
