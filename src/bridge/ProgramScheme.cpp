#include "bridge/ProgramScheme.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Utilities.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace ProgramScheme {

namespace {

const QByteArray kScheme = QByteArrayLiteral("tarnwick");
const QString kHost = QStringLiteral("pages");

// What a page may fetch from the program's folders, by the file's extension: the folders also
// hold the stores and the preferences, which no page gets.
QByteArray ContentType(const QString& file)
{
    static const std::pair<const char*, const char*> kinds[] = {
        {"html", "text/html"},   {"htm", "text/html"},         {"css", "text/css"},        {"js", "text/javascript"},
        {"png", "image/png"},    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
        {"svg", "image/svg+xml"}, {"webp", "image/webp"},      {"ico", "image/x-icon"},    {"woff", "font/woff"},
        {"woff2", "font/woff2"}, {"ttf", "font/ttf"},          {"otf", "font/otf"},        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},    {"ogg", "audio/ogg"},
    };
    const QString suffix = QFileInfo(file).suffix();
    for (const auto& [extension, type] : kinds)
        if (suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            return QByteArray(type);
    return {};
}

bool Inside(const QString& canonicalPath, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/'));
}

// The program file at `path`, its folder's links resolved; empty when the path names none. A
// page about to be written may not exist yet: its folder decides.
QString ProgramFile(const QString& path)
{
    if (path.isEmpty() || ContentType(path).isEmpty())
        return {};
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || info.isDir() || info.fileName().isEmpty())
        return {};
    const QString file = info.exists() ? info.canonicalFilePath() : folder + QLatin1Char('/') + info.fileName();
    QString appData;
    QString resources;
    try {
        appData = Module_Utilities::AppDataFolder();
        // The user's own files (downloads among them) are never the program's, wherever the user
        // put their folder.
        resources = Module_FileManagement::DocAppResourcesPath({});
    } catch (const std::exception&) {
        // Before the edition and the preferences exist only the bundle serves.
    }
    if (Inside(file, resources))
        return {};
    return Inside(file, appData) || Inside(file, Paths::BundleResourcesFolder()) ? file : QString();
}

class Handler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // Called from the engine's frames: nothing may unwind into them.
        try {
            Answer(job);
        } catch (const std::exception& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("The program's page request failed: ") + QString::fromUtf8(error.what()));
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
        }
    }

private:
    static void Answer(QWebEngineUrlRequestJob* job)
    {
        const QUrl address = job->requestUrl();
        // The program asks for its pages itself, and its pages for what they need; a page from
        // elsewhere gets none of them.
        const QUrl initiator = job->initiator();
        if (job->requestMethod() != QByteArrayLiteral("GET") ||
            (!initiator.isEmpty() && (initiator.scheme() != QLatin1String(kScheme) || initiator.host() != kHost))) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Refused %1 to %2").arg(address.toString(), initiator.toString()));
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString file = FileOf(address);
        QFile source(file);
        if (file.isEmpty() || !source.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* content = new QBuffer(job);
        content->setData(source.readAll());
        content->open(QIODevice::ReadOnly);
        job->reply(ContentType(file), content);
    }
};

} // namespace

void Register()
{
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    // A host of its own gives the pages one origin of their own, as their folder did.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void Install(QWebEngineProfile* profile)
{
    if (!profile->urlSchemeHandler(kScheme))
        profile->installUrlSchemeHandler(kScheme, new Handler(profile));
}

QUrl AddressOf(const QString& fileOrAddress)
{
    QUrl address = fileOrAddress.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(fileOrAddress)
                                                                                         : QUrl::fromLocalFile(fileOrAddress);
    const QString file = ProgramFile(QFileInfo(address.toLocalFile()).absoluteFilePath());
    if (file.isEmpty())
        return address;
    // The path as the program named it: a folder reached through a link keeps its name.
    address.setScheme(QString::fromLatin1(kScheme));
    address.setHost(kHost);
    return address;
}

QString FileOf(const QUrl& address)
{
    if (address.scheme() != QLatin1String(kScheme) || address.host() != kHost || !address.userInfo().isEmpty() ||
        address.port() != -1)
        return {};
    const QString file = ProgramFile(address.path(QUrl::FullyDecoded));
    return QFileInfo(file).isFile() ? file : QString();
}

} // namespace ProgramScheme
