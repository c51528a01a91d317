#pragma once
// Keeping the user's data through damage: how a store file looks when every page is read,
// putting a backup in place of the user data without ever stranding the user, and what the
// opening does when the user data is damaged, empty or gone.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace StoreRecovery {

enum class StoreState {
    Missing,
    Empty,       // a file of no bytes
    Sound,       // opens with the key and every page reads back whole
    Plain,       // the same without a key (a legacy store or a backup)
    Damaged,     // too short for a store, not a database under either key, or a page that fails its check
    Unreadable,  // cannot be looked at now (permissions, a lock): not taken for damage
};

// Reads every page of the file through SQLite's quick check, or with `headerOnly` the header
// page and the schema; with `allowPlain` a file that is not encrypted is tried without the key
// as well.
StoreState InspectStore(const QString& path, const QByteArray& key, bool allowPlain, bool headerOnly = false);

// The backup folder (not created) and the backups in it, full paths, oldest first by the time
// each was written; when a backup was written.
QString BackupFolder();
QStringList BackupFiles();
QDateTime BackupTime(const QString& backup);

// Whether a path names the live user data itself, whatever link or spelling it goes by.
bool IsLiveUserData(const QString& path);

// Copies a backup beside the user data under a temporary name and checks the copy. Answers the
// copy's path, or an empty text with `failure` set (no copy left behind). The stores may be
// open meanwhile: nothing of the user data changes here.
QString StageUserDataCopy(const QString& backup, QString& failure);

// Puts a staged copy in place of "UserData.db" in one rename. The current store, if any, is
// kept first under `keptName` (with its log, should it have one). No connection may hold the
// user data open. On failure the current store stays where it was and the staged copy goes.
bool SwapInUserData(const QString& staged, const QString& keptName, QString& failure);

// A name in the data folder for a store kept aside: `prefix` + "_" + 14-digit time stamp + ".db",
// made unique when that second has one already.
QString KeptName(const QString& prefix);

// The opening's look at the user data before it is opened: every page after a run that did not
// end cleanly, the header alone after a clean close. A damaged or empty store, or a missing one
// while backups exist, is explained to the user, who restores the newest usable backup (or
// starts afresh when there is none) or quits. False when the start must end.
// A first start (no store, no backups) passes silently.
bool CheckUserDataAtOpening();

// ---- While the program runs ----

// The note of a clean close beside the user data: written at the close, taken away by the
// opening, so that only a run that did not end cleanly makes the next opening read every page.
QString CleanCloseMarker();
// Watches the opened user data: the first damaged page a read or a write meets calls
// `onDamage` once, on the event loop.
void WatchUserData(std::function<void()> onDamage);
// After the stores closed at the end of a run: notes the clean close, unless the user data was
// not opened or damage was met.
void NoteCleanClose();
// Whether an error is the user data's damage, met in this run and already put to the user.
bool IsDamageAlreadyShown(const std::exception& error);
// The opening's prompt for damage met while the program runs. `closeStores` closes every
// connection to the user data before a backup or new data takes its place; the program quits
// afterwards whatever the answer.
void ResolveDamageMetInUse(const std::function<void()>& closeStores);

} // namespace StoreRecovery
