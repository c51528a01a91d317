#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Written by tests only, before any path is asked for.
Paths::Overrides gOverrides;
}

namespace Paths {

void SetOverrides(const Overrides& overrides) { gOverrides = overrides; }

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString BundleResourcesFolder()
{
    if (!gOverrides.bundleResources.isEmpty())
        return gOverrides.bundleResources;
    const QDir exe(ExecutableFolder());
    // Build tree: bin/tarnwick beside Resources. Installed: bin/tarnwick, share/tarnwick/Resources.
    for (const QString& candidate : {QStringLiteral("../Resources"), QStringLiteral("../share/tarnwick/Resources")}) {
        const QString path = QDir::cleanPath(exe.absoluteFilePath(candidate));
        if (QFileInfo(path).isDir())
            return path;
    }
    return QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../Resources")));
}

QString ApplicationDataFolder()
{
    if (!gOverrides.applicationData.isEmpty())
        return gOverrides.applicationData;
    // A fresh account may not have the folder yet; the system's special folder always exists.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(folder);
    return folder;
}

QString DocumentsFolder()
{
    if (!gOverrides.documents.isEmpty())
        return gOverrides.documents;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool EnsurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (lstat(native.constData(), &info) != 0) {
        if (mkdir(native.constData(), 0700) != 0)
            return false;
        if (lstat(native.constData(), &info) != 0)
            return false;
    }
    // A link or someone else's folder could let another user read or plant our files.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 0777) != 0700 && chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool RestrictToOwner(const QString& path, unsigned mode)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (stat(native.constData(), &info) != 0 || info.st_uid != geteuid())
        return false;
    return (info.st_mode & 07777) == mode || chmod(native.constData(), static_cast<mode_t>(mode)) == 0;
}

bool HomeFolderIsSet()
{
    return !qEnvironmentVariableIsEmpty("HOME");
}

QString TemporaryFolder()
{
    if (!gOverrides.temporary.isEmpty())
        return gOverrides.temporary;
    // The shared /tmp is not private; each user gets a folder of their own below it.
    const QString base = QDir::tempPath();
    const QString mine = base + QStringLiteral("/tarnwick-") + QString::number(geteuid());
    if (EnsurePrivateFolder(mine))
        return mine;
    // Somebody else took the name: fall back to a fresh private folder for this run.
    static QString fallback;
    if (fallback.isEmpty()) {
        QByteArray pattern = QFile::encodeName(mine + QStringLiteral("-XXXXXX"));
        if (mkdtemp(pattern.data()))
            fallback = QFile::decodeName(pattern);
    }
    return fallback;
}

} // namespace Paths
