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

} // namespace EncryptedVFS
