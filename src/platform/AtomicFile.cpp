/*
 * Replaces a file in one step by writing a temporary neighbour and renaming it over the target. A
 * failure up to and including the rename removes the temporary file and reports the system's error
 * text.
 */
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Reads errno, so the failing call's value must still be in it on entry.
bool Fail(QString* errorText, const QString& what)
{
    if (errorText)
        *errorText = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, int mode, QString* errorText, Durability durability)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    // Keeps the permission bits, including set-id and sticky, and drops the file type.
    if (stat(target.constData(), &existing) == 0)
        mode = existing.st_mode & 07777;

    // The temporary file shares the target's folder because rename can't cross file systems.
    QByteArray temporary = target + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return Fail(errorText, QStringLiteral("Unable to create a file beside ") + path);
    auto abandon = [&](const QString& what) {
        // close and unlink may overwrite errno, which Fail still needs.
        const int saved = errno;
        close(descriptor);
        unlink(temporary.constData());
        errno = saved;
        return Fail(errorText, what);
    };

    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again. A short write likewise continues from the new offset.
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return abandon(QStringLiteral("Unable to write ") + path);
        written += result;
    }
    // mkstemp creates the file readable and writable by its owner only, so the wanted mode is set
    // before the rename shows it to readers.
    if (fchmod(descriptor, static_cast<mode_t>(mode)) != 0)
        return abandon(QStringLiteral("Unable to set the permissions of ") + path);
    if (durability == Durability::Flushed && fsync(descriptor) != 0)
        return abandon(QStringLiteral("Unable to flush ") + path);
    if (close(descriptor) != 0) {
        unlink(temporary.constData());
        return Fail(errorText, QStringLiteral("Unable to close ") + path);
    }
    if (rename(temporary.constData(), target.constData()) != 0) {
        const int saved = errno;
        unlink(temporary.constData());
        errno = saved;
        return Fail(errorText, QStringLiteral("Unable to replace ") + path);
    }
    if (durability == Durability::Scratch)
        return true;
    // Make the rename itself durable.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int folderDescriptor = open(folder.constData(), O_RDONLY | O_DIRECTORY);
    // The new content is already in place, so failing to open or flush the folder doesn't change
    // the result.
    if (folderDescriptor >= 0) {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    return true;
}

} // namespace Platform
