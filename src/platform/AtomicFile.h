#pragma once
// Writing a file so that readers only ever see the old or the new content whole: the bytes
// go to a temporary file beside it, are flushed to disk, and the temporary file is renamed
// over the target.

#include <QByteArray>
#include <QString>

namespace Platform {

// False on any failure (short write, full disk, rename refused); the target is untouched then.
// A new file gets `mode`; an existing one keeps its own permissions.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, int mode = 0644,
                         QString* errorText = nullptr);

}
