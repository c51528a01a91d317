/*
 * Reads the edition's values from a JSON file and keeps them for the rest of the run. The first
 * call of Settings loads the file from the bundle, unless SetSettings has supplied values before;
 * later calls return the same stored object. The two public LOBlog functions build their addresses
 * from it, so they too can trigger that first load and let its exceptions through.
 */
#include "app/EditionSettings.h"

#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {
// Filled on first use, or by a test; read-only afterwards.
std::optional<EditionSettings> gSettings;
}

namespace Edition {

// Strict about the file but lenient about its contents. An unreadable file throws IOError, and
// broken JSON or a top level that is not an object throws JSONError. A key that is missing or
// holds something other than text just leaves its field empty.
EditionSettings Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("Unable to read the edition settings %1: %2").arg(path, file.errorString()));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw JSONError(QStringLiteral("The edition settings %1 are not a JSON object").arg(path));
    const QJsonObject root = document.object();
    auto text = [&](const char* key) { return root.value(QLatin1String(key)).toString(); };

    EditionSettings settings;
    settings.makerName = text("MakerName");
    settings.longVersion = text("LongVersion");
    settings.supportEmail = text("SupportEmail");
    settings.website = text("Website");
    settings.serverHost = text("ServerHost");
    settings.phpPasskey = text("PHPPasskey");
    settings.encryptKey = text("EncryptKey");
    settings.gamesPasskey = text("GamesPasskey");
    settings.tidePublicKey = text("TidePublicKey");
    const QJsonArray resources = root.value(QLatin1String("LOResources")).toArray();
    // Both limits are needed: the target arrays hold three entries, and the file may list fewer. A
    // fourth entry is ignored; with two, the third stays empty.
    for (int i = 0; i < 3 && i < resources.size(); ++i) {
        const QJsonObject resource = resources.at(i).toObject();
        settings.loResourceName[i] = resource.value(QLatin1String("Name")).toString();
        settings.loResourceShortName[i] = resource.value(QLatin1String("ShortName")).toString();
    }
    const QJsonArray answers = root.value(QLatin1String("ModelAnswers")).toArray();
    for (int i = 0; i < 3 && i < answers.size(); ++i) {
        // An entry that is not an object reads as an empty one, so its three fields become empty
        // without an error.
        const QJsonObject source = answers.at(i).toObject();
        settings.modelAnswerName[i] = source.value(QLatin1String("Name")).toString();
        settings.modelAnswerShortName[i] = source.value(QLatin1String("ShortName")).toString();
        settings.modelAnswerURL[i] = source.value(QLatin1String("URL")).toString();
    }
    const QJsonObject blog = root.value(QLatin1String("LOBlog")).toObject();
    settings.loBlogName = blog.value(QLatin1String("Name")).toString();
    settings.loBlogSite = blog.value(QLatin1String("Site")).toString();
    return settings;
}

namespace {
// The site without the slash that a settings file may end it with.
QString LOBlogSite()
{
    // Works on a copy, so the stored setting keeps its slashes. The loop removes several in a row,
    // and an empty site ends it at once.
    QString site = Settings().loBlogSite;
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}
} // namespace

QString LOBlogHomePage() { return LOBlogSite() + QLatin1Char('/'); }

// The term is inserted unchanged, so it must already be encoded: a raw "a&b" would end the search
// text at "a" and start another parameter.
QString LOBlogSearch(const QString& encodedTerm) { return LOBlogSite() + QStringLiteral("/?s=") + encodedTerm; }

const EditionSettings& Settings()
{
    // If Load throws, nothing is stored, and the next call tries the file again.
    if (!gSettings)
        gSettings = Load(Paths::BundleResourcesFolder() + QStringLiteral("/Edition.json"));
    return *gSettings;
}

// References obtained earlier from Settings stay valid and show the new values, because a held
// object is assigned in place.
void SetSettings(const EditionSettings& settings) { gSettings = settings; }

} // namespace Edition
