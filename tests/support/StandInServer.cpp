/*
 * Runs a helper script as a child process that plays a web server, and lets tests steer it and see
 * what reached it. Started() makes the shared instance, whose constructor launches the script,
 * reads four ports from its first line and adds the test certificate authority to this process's
 * default TLS settings. From then on orders go to the child's standard input as single lines, and
 * each gets one line back on its standard output, so orders and answers must stay strictly paired.
 */
#include "support/StandInServer.h"

#include "support/TarnwickTest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>

#include <stdexcept>

namespace {

StandInServer* gServer = nullptr;

// Runs as a post routine when the application object is destroyed, so the child is ended before
// static objects go. The pointer is cleared so that a later Started() would begin a new server
// instead of returning a deleted one.
void StopServer()
{
    delete gServer;
    gServer = nullptr;
}

// Waits for a whole line, since the child's output may arrive in pieces. When the wait times out
// or the child is gone, the exception carries what the child wrote to its error output.
QByteArray ReadLine(QProcess& process)
{
    // Certificates are made before the first line: allow for a loaded machine.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(60000))
            throw std::runtime_error("the stand-in server did not answer: " +
                                     process.readAllStandardError().toStdString());
    return process.readLine().trimmed();
}

} // namespace

// The first header of that name wins, in any letter case. An absent header and one with an empty
// value both give an empty result.
QByteArray StandInRequest::Header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QList<QPair<QString, QString>> StandInRequest::FormFields() const
{
    QList<QPair<QString, QString>> fields;
    // Plus signs become spaces before the percent decoding, so an encoded plus survives: "a+b%2Bc"
    // gives "a b+c".
    const auto decode = [](QByteArray text) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
    };
    for (const QByteArray& pair : body.split('&')) {
        // An empty body splits into one empty piece, and "a=1&&b=2" has one in the middle; neither
        // makes a field.
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        fields.append({decode(pair.left(equals)), equals < 0 ? QString() : decode(pair.mid(equals + 1))});
    }
    return fields;
}

// Parses the body anew on each call and takes the first exact match. Where absent and empty must
// be told apart, look through FormFields() instead.
QString StandInRequest::Field(const QString& name) const
{
    for (const auto& [key, value] : FormFields())
        if (key == name)
            return value;
    return {};
}

StandInServer& StandInServer::Started()
{
    if (!gServer) {
        gServer = new StandInServer();
        qAddPostRoutine(StopServer);
    }
    return *gServer;
}

StandInServer::StandInServer() : mProcess(std::make_unique<QProcess>())
{
    const QString script = TestSourceFolder() + QStringLiteral("/tests/support/standin_server.py");
    // Keeps error output apart, so a warning from the script is never read as an answer.
    mProcess->setProcessChannelMode(QProcess::SeparateChannels);
    mProcess->start(QStringLiteral("/usr/bin/python3"),
                    {script, QStringLiteral("--cert-dir"), mFolder.path()});
    if (!mProcess->waitForStarted(30000))
        throw std::runtime_error("the stand-in server could not be started");
    const QList<QByteArray> words = ReadLine(*mProcess).split(' ');
    // Labels and numbers alternate, so the eight words hold the four ports at positions 1, 3, 5
    // and 7. Of the labels only the first is checked.
    if (words.size() != 8 || words[0] != "port")
        throw std::runtime_error("the stand-in server did not say its port");
    mPort = quint16(words[1].toUInt());
    mUntrustedPort = quint16(words[3].toUInt());
    mExpiredPort = quint16(words[5].toUInt());
    mPlainPort = quint16(words[7].toUInt());

    // Done only after the first line was read, because the authority's file exists from then on.
    // The default is a copy that must be set back, and it serves connections configured
    // afterwards.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(CertificateAuthorityFile()));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// Ends the child before the members go: the temporary folder with its certificates is declared
// before the process and so is removed after it.
StandInServer::~StandInServer()
{
    // The server ends when its standard input closes.
    mProcess->closeWriteChannel();
    if (!mProcess->waitForFinished(10000))
        mProcess->kill(), mProcess->waitForFinished(5000);
}

QUrl StandInServer::Url(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(mPort).arg(path));
}

QUrl StandInServer::UntrustedUrl(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(mUntrustedPort).arg(path));
}

QUrl StandInServer::ExpiredUrl(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(mExpiredPort).arg(path));
}

QUrl StandInServer::PlainUrl(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(mPlainPort).arg(path));
}

QUrl StandInServer::ClosedPortUrl(const QString& path)
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port, which is noted before the listener closes again.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path));
}

QString StandInServer::CertificateAuthorityFile() const
{
    return mFolder.path() + QStringLiteral("/ca.pem");
}

QByteArray StandInServer::Command(const QByteArray& line)
{
    mProcess->write(line + '\n');
    // No event loop need be running here, so the bytes are pushed out explicitly before the answer
    // is awaited. The order itself must hold no line break, as that would end it early.
    mProcess->waitForBytesWritten(10000);
    return ReadLine(*mProcess);
}

void StandInServer::SetReply(const QString& path, const StandInReply& reply)
{
    QJsonObject headers;
    // Goes in before the listed headers, so a "Content-Type" among them replaces it. The object
    // keeps one value for each name: of two equal names the last one counts.
    if (!reply.contentType.isEmpty())
        headers.insert(QStringLiteral("Content-Type"), QString::fromLatin1(reply.contentType));
    for (const auto& [name, value] : reply.headers)
        headers.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    // The body travels as base64 because JSON text cannot carry arbitrary bytes.
    QJsonObject json{{QStringLiteral("status"), reply.status},
                     {QStringLiteral("headers"), headers},
                     {QStringLiteral("body_b64"), QString::fromLatin1(reply.body.toBase64())}};
    if (!reply.location.isEmpty())
        json.insert(QStringLiteral("location"), reply.location);
    // Zero is a real value here, meaning no body bytes at all; only a negative number leaves the
    // order out. The same holds for stallAfter and hugeBytes below.
    if (reply.cutAfter >= 0)
        json.insert(QStringLiteral("cut"), reply.cutAfter);
    // A stall before the headers takes precedence over one inside the body, as both share one key.
    if (reply.stallBeforeHeaders)
        json.insert(QStringLiteral("stall"), QStringLiteral("before_headers"));
    else if (reply.stallAfter >= 0)
        json.insert(QStringLiteral("stall"), reply.stallAfter);
    if (reply.resume)
        json.insert(QStringLiteral("resume"), true);
    if (reply.dripChunk > 0) {
        json.insert(QStringLiteral("drip_chunk"), reply.dripChunk);
        json.insert(QStringLiteral("drip_ms"), reply.dripMilliseconds);
    }
    if (reply.hugeBytes >= 0)
        json.insert(QStringLiteral("huge"), reply.hugeBytes);
    if (reply.noLength)
        json.insert(QStringLiteral("no_length"), true);
    const QJsonObject order{{QStringLiteral("cmd"), QStringLiteral("reply")},
                            {QStringLiteral("path"), path},
                            {QStringLiteral("reply"), json}};
    // The compact form has no line breaks, which the protocol of one line for each order relies
    // on.
    if (Command(QJsonDocument(order).toJson(QJsonDocument::Compact)) != "ok")
        throw std::runtime_error("the stand-in server refused a reply");
}

void StandInServer::Reset()
{
    if (Command(R"({"cmd": "reset"})") != "ok")
        throw std::runtime_error("the stand-in server did not reset");
}

void StandInServer::ReleaseStalls()
{
    if (Command(R"({"cmd": "release"})") != "ok")
        throw std::runtime_error("the stand-in server did not release its stalls");
}

QList<StandInRequest> StandInServer::Requests()
{
    QList<StandInRequest> requests;
    const QJsonArray list = QJsonDocument::fromJson(Command(R"({"cmd": "requests"})")).array();
    for (const QJsonValue& value : list) {
        const QJsonObject object = value.toObject();
        StandInRequest request;
        request.method = object.value(QStringLiteral("method")).toString().toLatin1();
        request.path = object.value(QStringLiteral("path")).toString();
        // Headers come as pairs in a list rather than as an object, so repeated names and their
        // order are kept.
        for (const QJsonValue& header : object.value(QStringLiteral("headers")).toArray())
            request.headers.append({header[0].toString().toLatin1(), header[1].toString().toUtf8()});
        request.body = QByteArray::fromBase64(object.value(QStringLiteral("body_b64")).toString().toLatin1());
        request.listener = object.value(QStringLiteral("listener")).toString();
        request.untrusted = request.listener == QLatin1String("untrusted");
        requests.append(request);
    }
    return requests;
}
