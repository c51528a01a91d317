#pragma once
// The user's preferences: one JSON object held in memory for the whole run, read at
// start-up and written once, at quit.

#include "platform/Errors.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace Module_Preferences {

class PreferenceNotFoundException : public TarnwickError {
public:
    explicit PreferenceNotFoundException(const QString& key,
                                         std::source_location where = std::source_location::current());
};

class Prefs {
public:
    explicit Prefs(QString appName);

    // The stored value; a missing key takes its default, which is copied into the store.
    // Throws PreferenceNotFoundException for a key with neither.
    QJsonValue Get(const QString& key);
    void Set(const QString& key, const QJsonValue& value);
    // Sets the key and, when that changed it, writes the store at once: for state that later
    // work depends on (the pairing, the sync switch), which a crash before the quit must not
    // lose. False when the store could not be written.
    bool SetNow(const QString& key, const QJsonValue& value);
    // False when there is no file or it cannot be read as settings; an unreadable one is kept
    // beside it under a dated name (see KeptUnreadableFile).
    bool Load();
    // Replaces the whole store with the object in the text; throws JSONError when it is not one.
    void LoadDefaultPrefs(const QString& json);
    bool Save();
    // Save, with a failure passed to the diagnostic hook under `what`.
    bool SaveNow(const QString& what);

    // Typed reads. Values keep the JSON type their last writer gave them, so each converts;
    // a value that cannot be converted reads as the key's default.
    QString Text(const QString& key);
    qint64 Integer(const QString& key);
    bool Boolean(const QString& key);

    // Subscript form: prefs[key] reads, prefs[key] = value writes.
    class Entry {
    public:
        Entry(Prefs& prefs, QString key) : mPrefs(prefs), mKey(std::move(key)) {}
        operator QJsonValue() const { return mPrefs.Get(mKey); }
        Entry& operator=(const QJsonValue& value) { mPrefs.Set(mKey, value); return *this; }
        QString toString() const { return mPrefs.Text(mKey); }
    private:
        Prefs& mPrefs;
        QString mKey;
    };
    Entry operator[](const QString& key) { return Entry(*this, key); }

    const QJsonObject& Values() const { return mPreferences; }
    QString PreferencesFile() const { return mPreferencesFile; }
    // Whether Load met a file it could not read, and where that file was kept (empty when it
    // could not be kept; the store is then never saved over it).
    bool FoundUnreadable() const { return mFoundUnreadable; }
    QString KeptUnreadableFile() const { return mKeptUnreadableFile; }

private:
    QString mAppName;
    // Get and Set take it: a search writes its rows, which read preferences, on two threads, and
    // a first read stores the key's default.
    std::mutex mAccess;
    QJsonObject mPreferences;
    QString mPreferencesFile;
    bool mFoundUnreadable = false;
    QString mKeptUnreadableFile;
};

// The one store of the run; empty until Initialize.
extern std::unique_ptr<Prefs> Preferences;
// Every key the program reads, with its default; built at every start-up.
extern QJsonObject DefaultPrefs;

void Initialize(const QString& name);

// Day key of the last daily content-update check, kept as decimal text.
qint64 LastUpdateCheckDateID();
void SetLastUpdateCheckDateID(qint64 dayKey);

// The store in force; throws NilObjectError before Initialize.
Prefs& Store();

// A page that shows a preference follows its changes made elsewhere (a menu command, a backup):
// it watches the key for as long as `owner` exists. Every Set of the key then calls `changed`
// with the new value, once the value is stored, on the thread that set it (the watched keys
// are set on the event-loop thread).
void Watch(QObject* owner, const QString& key, std::function<void(const QJsonValue& value)> changed);

// JSON text of an object in expanded form.
QString ExpandedJSON(const QJsonObject& object);

} // namespace Module_Preferences
