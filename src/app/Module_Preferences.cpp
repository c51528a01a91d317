/*
 * Keeps the user's settings as one JSON object, with typed reads that convert whatever JSON type
 * was stored and fall back on DefaultPrefs. Start-up runs Initialize, fills DefaultPrefs and calls
 * Load; when that returns false, the caller seeds the store through LoadDefaultPrefs. Set changes
 * memory and then calls the watchers of the key, while the settings reach their file through Save,
 * which SetNow and SaveNow use. The store and the watcher list have separate mutexes, and Set
 * calls the watchers with neither held.
 */
#include "app/Module_Preferences.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

#include <vector>

namespace Module_Preferences {

// Both written only by App::InitializePreferences (and the settings page's reset).
std::unique_ptr<Prefs> Preferences;
// Get reads this for a missing key and the typed reads for a value they cannot convert, so it must
// be filled before the first read.
QJsonObject DefaultPrefs;

PreferenceNotFoundException::PreferenceNotFoundException(const QString& key, std::source_location where)
    : TarnwickError(QStringLiteral("Preference value '") + key + QStringLiteral("' does not exist."), 0, where)
{
}

namespace {

// The owner pointer turns null by itself when the object is destroyed, which is how WatchersOf
// finds entries to drop; nobody has to unregister.
struct Watcher {
    QPointer<QObject> owner;
    QString key;
    std::function<void(const QJsonValue&)> changed;
};
std::mutex gWatchersAccess;
std::vector<Watcher> gWatchers;   // under gWatchersAccess

// The calls due for a change of the key; watchers whose owner has gone are dropped.
std::vector<std::function<void(const QJsonValue&)>> WatchersOf(const QString& key)
{
    const std::lock_guard lock(gWatchersAccess);
    // Sweeps the entries of every key, not just the one asked for, so the list does not grow with
    // pages that have closed.
    std::erase_if(gWatchers, [](const Watcher& watcher) { return !watcher.owner; });
    std::vector<std::function<void(const QJsonValue&)>> due;
    for (const Watcher& watcher : gWatchers)
        if (watcher.key == key)
            due.push_back(watcher.changed);
    // These are copies, so Set can run them after this lock is released and a callback may itself
    // call Watch or Set without deadlock.
    return due;
}

} // namespace

// Registering does not call `changed` with the present value, and registering the same key twice
// gives two calls for each Set.
void Watch(QObject* owner, const QString& key, std::function<void(const QJsonValue& value)> changed)
{
    const std::lock_guard lock(gWatchersAccess);
    gWatchers.push_back({owner, key, std::move(changed)});
}

Prefs::Prefs(QString appName) : mAppName(std::move(appName)) {}

QJsonValue Prefs::Get(const QString& key)
{
    const std::lock_guard lock(mAccess);
    auto found = mPreferences.constFind(key);
    if (found != mPreferences.constEnd())
        return *found;
    auto fallback = DefaultPrefs.constFind(key);
    if (fallback == DefaultPrefs.constEnd())
        throw PreferenceNotFoundException(key);
    // The inserted default goes out with the next save, so a later change to DefaultPrefs no
    // longer reaches this key.
    mPreferences.insert(key, *fallback);
    return *fallback;
}

void Prefs::Set(const QString& key, const QJsonValue& value)
{
    {
        const std::lock_guard lock(mAccess);
        mPreferences.insert(key, value);
    }
    // Outside the lock: a watcher may read the preferences again.
    for (const auto& changed : WatchersOf(key))
        changed(value);
}

// Equality includes the JSON type: the text "1" over the number 1 counts as a change and is
// written. The lock ends before Set is called, because Set takes the same non-recursive mutex.
bool Prefs::SetNow(const QString& key, const QJsonValue& value)
{
    {
        const std::lock_guard lock(mAccess);
        const auto found = mPreferences.constFind(key);
        if (found != mPreferences.constEnd() && *found == value)
            return true;
    }
    Set(key, value);
    return SaveNow(key);
}

bool Prefs::SaveNow(const QString& what)
{
    if (Save())
        return true;
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Preferences: the preferences could not be saved (") + what + QLatin1Char(')'));
    return false;
}

bool Prefs::Load()
{
    const QString folder = Paths::ApplicationDataFolder() + QLatin1Char('/') + mAppName;
    if (!QDir().mkpath(folder))
        throw IOError(QStringLiteral("Unable to create the folder %1").arg(folder));
    // Set before the file is looked for, so that a first start, which returns false below, still
    // has a path for Save to create.
    mPreferencesFile = folder + QLatin1Char('/') + mAppName + QStringLiteral(".pref");

    QFile file(mPreferencesFile);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("Unable to read %1: %2").arg(mPreferencesFile, file.errorString()));
    const QByteArray content = file.readAll();
    file.close();
    // Only the parsed text is trimmed; `content` keeps the exact bytes for the copy set aside
    // below. A blank file counts as an empty object, so Load returns true and each key takes its
    // default when first read.
    QByteArray text = content.trimmed();
    if (text.isEmpty())
        text = "{}";

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        mPreferences = document.object();
        return true;
    }
    // The file is the user's settings all the same: it is kept beside under a dated name before
    // the defaults can be saved over it, and when it cannot be kept nothing is saved over it.
    mFoundUnreadable = true;
    const QString stamp = folder + QLatin1Char('/') + mAppName + QStringLiteral("_unreadable_")
        + Clock::Now().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString kept = stamp + QStringLiteral(".pref");
    // Two unreadable files within one second would share a stamp, so the second gets "_2" before
    // the extension, the next "_3", and no earlier copy is overwritten.
    for (int count = 2; QFileInfo::exists(kept); ++count)
        kept = stamp + QLatin1Char('_') + QString::number(count) + QStringLiteral(".pref");
    if (Platform::WriteFileAtomically(kept, content, 0600))
        mKeptUnreadableFile = kept;
    else
        mPreferencesFile.clear();
    return false;
}

// The text is parsed and checked before the store is assigned, so a throw leaves the previous
// values in place.
void Prefs::LoadDefaultPrefs(const QString& json)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw JSONError(QStringLiteral("Preferences text is not a JSON object: %1").arg(parseError.errorString()));
    mPreferences = document.object();
}

bool Prefs::Save()
{
    if (mPreferencesFile.isEmpty())
        return false;
    // Copied under the lock and written after it, so reads and changes on other threads do not
    // wait for the disk.
    QJsonObject preferences;
    {
        const std::lock_guard lock(mAccess);
        preferences = mPreferences;
    }
    // Written beside the old file and renamed over it, so an interrupted save leaves the
    // previous preferences intact.
    return Platform::WriteFileAtomically(mPreferencesFile, ExpandedJSON(preferences).toUtf8(), 0600);
}

namespace {

std::optional<double> NumberFromText(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Whole numbers come out without a decimal point or exponent, so 1180 gives "1180"; others get 17
// significant digits, enough to read the same double back. Null, arrays, objects and undefined set
// `ok` to false.
QString TextOf(const QJsonValue& value, bool* ok)
{
    *ok = true;
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number)))
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 17);
    }
    default:
        *ok = false;
        return {};
    }
}

// Fractions are cut towards zero: 12.7 and the text " 12.7 " both give 12. A boolean is not
// converted, so the caller goes on to the default.
std::optional<qint64> IntegerOf(const QJsonValue& value)
{
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    if (value.isString())
        if (auto number = NumberFromText(value.toString()))
            return static_cast<qint64>(*number);
    return std::nullopt;
}

// Accepts a JSON boolean or the words True and False in either case, as older text values hold
// them. Numbers and the text "1" give no result.
std::optional<bool> BooleanOf(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

} // namespace

QString Prefs::Text(const QString& key)
{
    bool ok = false;
    const QString text = TextOf(Get(key), &ok);
    if (ok)
        return text;
    // The default is converted by the same rules; if it is absent or not convertible either, the
    // result is an empty string. A key with neither value nor default has already thrown in Get.
    return TextOf(DefaultPrefs.value(key), &ok);
}

qint64 Prefs::Integer(const QString& key)
{
    if (auto number = IntegerOf(Get(key)))
        return *number;
    return IntegerOf(DefaultPrefs.value(key)).value_or(0);
}

bool Prefs::Boolean(const QString& key)
{
    if (auto flag = BooleanOf(Get(key)))
        return *flag;
    return BooleanOf(DefaultPrefs.value(key)).value_or(false);
}

void Initialize(const QString& name) { Preferences = std::make_unique<Prefs>(name); }

Prefs& Store() { return *RequireObject(Preferences.get(), "Module_Preferences.Preferences"); }

qint64 LastUpdateCheckDateID()
{
    return Module_Global::LeadingInteger(Store().Text(QStringLiteral("LastUpdateCheckDateID")));
}

void SetLastUpdateCheckDateID(qint64 dayKey)
{
    Store().Set(QStringLiteral("LastUpdateCheckDateID"), QString::number(dayKey));
}

QString ExpandedJSON(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace Module_Preferences
