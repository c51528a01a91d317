#pragma once
// Writing a file so that readers only ever see the old or the new content whole: the bytes
// go to a temporary file beside it, are flushed to disk, and the temporary file is renamed
// over the target.

#include <QByteArray>
#include <QString>

namespace Platform {

enum class Durability {
    // Flushed to disk before the rename, and the rename too: for anything the user keeps.
    Flushed,
    // Still whole or old to any reader, but left to the system's own write-back: for files
    // made again on every use, such as the pages a viewer loads, where a flush would only make
    // the user wait on the disk.
    Scratch,
};

// False on any failure (short write, full disk, rename refused); the target is untouched then.
// A new file gets `mode`; an existing one keeps its own permissions.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, int mode = 0644,
                         QString* errorText = nullptr, Durability durability = Durability::Flushed);

}
