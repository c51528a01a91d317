#pragma once
// An SQLite VFS that encrypts the pages of the files it has a key for. It wraps the system's
// default VFS: files without a registered key pass through unchanged, so plain backups and
// change logs can be opened through it too.

#include <QByteArray>
#include <QString>

namespace EncryptedVFS {

// The name to pass to sqlite3_open_v2 (and used by ATTACH on such a connection).
inline constexpr const char* Name = "tarnwick-aes";

// Registers the VFS with SQLite once; safe to call from any thread, any number of times.
void Register();

// The key for a database file, by its absolute path. Journals and other files that belong to
// that database use the same key. The passphrase is the store key text; it is never logged.
void SetKey(const QString& databasePath, const QByteArray& passphrase);
void ClearKey(const QString& databasePath);
bool HasKey(const QString& databasePath);

// Told the path (absolute, links resolved) of an encrypted database when a page of it fails its
// check on a read or a write after the file opened with its key: damage met while in use, not
// a wrong key. Called on the thread that met it, inside SQLite, so it only takes note.
void SetDamageListener(void (*listener)(const char* databasePath));

} // namespace EncryptedVFS
