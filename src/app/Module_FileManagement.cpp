#include "app/Module_FileManagement.h"

#include "app/AppClass.h"
#include "app/FileTypes.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "platform/AtomicFile.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

namespace Module_FileManagement {

namespace {

QString Child(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// Whether a file (existing or about to be made) lies in the program's data folder, whatever
// link or spelling leads there, or is another name of the user data itself.
bool InDataFolder(const QString& file)
{
    // Without the program's own settings there is no data folder to keep.
    if (!Module_Global::ActiveApp)
        return false;
    const QFileInfo info(file);
    const QString canonical = info.exists() ? info.canonicalFilePath()
                                            : Child(info.absoluteDir().canonicalPath(), info.fileName());
    const QString root = QFileInfo(Module_Utilities::AppDataFolder()).canonicalFilePath();
    return (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')))
        || IsSameFile(file, QDir(Module_Utilities::AppDataFolder()).filePath(QStringLiteral("UserData.db")));
}

// A file copied beside its target under a temporary name, then renamed over it: the target is
// replaced only once its replacement is whole, and a failed copy leaves no half file behind.
void CopyFileReplacing(const QString& source, const QString& target)
{
    const QString staging = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName()
                            + QStringLiteral(".copying");
    QFile::remove(staging);
    if (!QFile::copy(source, staging)) {
        QFile::remove(staging);
        throw IOError(QStringLiteral("Unable to copy %1 to %2").arg(source, target));
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir() && !targetInfo.isSymLink() && !QDir(target).removeRecursively()) {
        QFile::remove(staging);
        throw IOError(QStringLiteral("Unable to replace %1").arg(target));
    }
    // rename(2) replaces a file in one step.
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(staging);
        throw IOError(QStringLiteral("Unable to replace %1").arg(target));
    }
}

bool CopyItem(const QString& source, const QString& destinationFolder, bool overwrite, const QString& newName)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() && !sourceInfo.isSymLink())
        throw IOError(QStringLiteral("%1 does not exist").arg(source));

    if (sourceInfo.isDir() && !sourceInfo.isSymLink()) {
        // A folder always lands under its own name; the new name is for files only.
        const QString target = Child(destinationFolder, sourceInfo.fileName());
        const QFileInfo targetInfo(target);
        if (!targetInfo.exists())
            QDir().mkdir(target);
        if (!QFileInfo(target).isDir())
            return false;
        const QDir folder(source);
        const QStringList children = folder.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& child : children)
            if (!CopyItem(folder.filePath(child), target, overwrite, QString()))
                return false;
        return true;
    }

    const QString target = Child(destinationFolder, newName.isEmpty() ? sourceInfo.fileName() : newName);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        if (!overwrite)
            return true;
        if (sourceInfo.isSymLink()) {
            if (targetInfo.isDir() && !targetInfo.isSymLink() ? !QDir(target).removeRecursively() : !QFile::remove(target))
                throw IOError(QStringLiteral("Unable to replace %1").arg(target));
        } else {
            CopyFileReplacing(source, target);
            return true;
        }
    }
    // A link is copied as a link.
    const bool copied = sourceInfo.isSymLink() ? QFile::link(sourceInfo.symLinkTarget(), target)
                                               : QFile::copy(source, target);
    if (!copied) {
        // QFile::copy leaves nothing behind when it fails; a link that failed left nothing.
        throw IOError(QStringLiteral("Unable to copy %1 to %2").arg(source, target));
    }
    return true;
}

// Whether copying source into destinationFolder would copy the item into itself or onto
// itself: the folder is the item or lies inside it, or the target is the source file.
bool CopiesIntoItself(const QString& source, const QString& destinationFolder, const QString& newName)
{
    const QFileInfo sourceInfo(source);
    const QString sourcePath = sourceInfo.canonicalFilePath();
    const QString destination = QFileInfo(destinationFolder).canonicalFilePath();
    if (sourcePath.isEmpty() || destination.isEmpty())
        return false;
    if (sourceInfo.isDir() && !sourceInfo.isSymLink())
        return destination == sourcePath || destination.startsWith(sourcePath + QLatin1Char('/'));
    const QString target = QFileInfo(Child(destination, newName.isEmpty() ? sourceInfo.fileName() : newName)).canonicalFilePath();
    return !target.isEmpty() && target == sourcePath;
}

bool MakeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        throw IOError(QStringLiteral("%1 exists and is not a folder").arg(path));
    if (!QDir().mkdir(path))
        throw IOError(QStringLiteral("Unable to create the folder %1").arg(path));
    return true;
}

} // namespace

bool CopyFileOrFolder(const QString& source, const QString& destinationFolder, bool overwrite, const QString& newName)
{
    try {
        if (source.isEmpty() || destinationFolder.isEmpty())
            throw NilObjectError(QStringLiteral("No file to copy"));
        if (CopiesIntoItself(source, destinationFolder, newName))
            throw IOError(QStringLiteral("Refused to copy %1 into itself").arg(source));
        return CopyItem(source, destinationFolder, overwrite, newName);
    } catch (const IOError& error) {
        Module_ErrorHandling::LogDebugError(error.Message(), false);
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogDebugError(error.Message(), false);
    }
    return false;
}

QString FreeChildName(const QString& folder, const QString& name)
{
    const auto taken = [&](const QString& candidate) {
        const QFileInfo info(Child(folder, candidate));
        return info.exists() || info.isSymLink();
    };
    if (!taken(name))
        return name;
    // "notes.tar.gz" becomes "notes (2).tar.gz"; a leading dot is part of the base.
    const int dot = name.indexOf(QLatin1Char('.'), 1);
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int number = 2;; ++number) {
        const QString candidate = base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + extension;
        if (!taken(candidate))
            return candidate;
    }
}

bool IsSameFile(const QString& first, const QString& second)
{
    struct stat a {}, b {};
    if (stat(QFile::encodeName(first).constData(), &a) != 0 || stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameFileContent(const QString& first, const QString& second)
{
    const QFileInfo a(first), b(second);
    if (!a.isFile() || !b.isFile() || a.size() != b.size())
        return false;
    if (a.canonicalFilePath() == b.canonicalFilePath())
        return true;
    QFile one(first), two(second);
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 piece = 1 << 20;
    while (!one.atEnd()) {
        if (one.read(piece) != two.read(piece))
            return false;
    }
    return true;
}

bool CreateChildFolder(const QString& parent, const QString& name)
{
    try {
        if (parent.isEmpty())
            throw NilObjectError(QStringLiteral("No parent folder"));
        // A file in the folder's place is a failure, not a folder.
        return MakeFolder(Child(parent, name));
    } catch (const IOError& error) {
        Module_ErrorHandling::LogDebugError(error.Message(), false);
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogDebugError(error.Message(), false);
    }
    return false;
}

QString DocAppResourcesPath(const QStringList& names)
{
    const QString parent = Module_Preferences::Store().Text(QStringLiteral("AppResourcesFolderParent"));
    if (parent.isEmpty())
        return {};
    QString folder = Child(QDir::fromNativeSeparators(parent), Module_Global::App_().Name + QStringLiteral(" Resources"));
    for (const QString& name : names)
        folder = Child(folder, name);
    return folder;
}

namespace {

// Folders told of since the program last went back to waiting for the user: a window that
// counts many files below one refused folder tells it once, not once a file.
QSet<QString>& ToldFolders()
{
    static QSet<QString> told;
    return told;
}

void TellFolderRefused(const QString& folder)
{
    if (ToldFolders().contains(folder))
        return;
    QString why;
    if (QFileInfo::exists(folder))
        why = QStringLiteral(" A file of that name is in its place; move or rename that file, then try again.");
    else if (QFileInfo(QFileInfo(folder).absolutePath()).isDir() && !QFileInfo(QFileInfo(folder).absolutePath()).isWritable())
        why = QStringLiteral(" Its folder cannot be written to.");
    // Held while the message is up too: its own event loop may ask for the folder again.
    ToldFolders().insert(folder);
    Platform::TheDialogs().MessageBox(QStringLiteral("Unable to create the folder ") + QDir::toNativeSeparators(folder)
                                      + QLatin1Char('.') + why);
    QTimer::singleShot(0, qApp, [folder] { ToldFolders().remove(folder); });
}

// Makes the folder with every missing level. A folder the file system refuses (a file of its
// name in the way, no right to write) is the user's to put right, not a fault of the program:
// they are told which folder and why, and false comes back.
bool MakeFolderOrSay(const QString& folder)
{
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    // Messages are shown by the event-loop thread only.
    if (QThread::currentThread() == qApp->thread())
        TellFolderRefused(folder);
    else
        QMetaObject::invokeMethod(qApp, [folder] { TellFolderRefused(folder); }, Qt::QueuedConnection);
    return false;
}

} // namespace

QString DocAppResourcesFolder()
{
    try {
        const QString folder = DocAppResourcesPath({});
        if (folder.isEmpty())
            throw NilObjectError(QStringLiteral("AppResourcesFolderParent is empty"));
        return MakeFolderOrSay(folder) ? folder : QString();
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return {};
}

QString DocAppResourcesSubfolder(const QStringList& names)
{
    try {
        QString folder = DocAppResourcesPath({});
        if (folder.isEmpty())
            throw NilObjectError(QStringLiteral("The resources folder is not available"));
        if (!MakeFolderOrSay(folder))
            return {};
        for (const QString& name : names) {
            folder = Child(folder, name);
            if (!MakeFolderOrSay(folder))
                return {};
        }
        return QFileInfo(folder).isDir() ? folder : QString();
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return {};
}

void ExportTextToFile(const QString& text, const QString& file, const QString& suggestedName, bool openAfterwards)
{
    QString target = file;
    if (target.isEmpty()) {
        // The export is a text file: the type's long list of extensions means nothing to a user.
        target = Platform::TheDialogs().SaveFile(QStringLiteral("Choose a location to save the exported file"),
                                                 suggestedName, {QStringLiteral("Text files (*.txt)")});
        if (target.isEmpty())
            return;
        // A text written over the study data, or beside it, would leave the program unable to start.
        if (InDataFolder(target)) {
            Platform::TheDialogs().MessageBox(QStringLiteral("The exported file cannot be saved in ")
                                              + QDir::toNativeSeparators(Module_Utilities::AppDataFolder())
                                              + QStringLiteral(", the folder that holds your study data. Nothing has been saved; "
                                                               "export again and choose another folder."));
            return;
        }
    }
    QString errorText;
    if (!Platform::WriteFileAtomically(target, text.toUtf8(), 0644, &errorText))
        throw IOError(errorText);
    // Where no program opens it, the user learns where it went.
    if (openAfterwards && QFileInfo::exists(target))
        OpenSavedFile(target);
}

QStringList GetFolderContents(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return {};
    // QDir's default filter already leaves out hidden items; links are followed.
    return QDir(folder).entryList(QDir::Files, QDir::Unsorted);
}

void HiliteOnDesktop(const QString& item)
{
    if (!Platform::TheDesktop().RevealInFileManager(item))
        Platform::TheDesktop().OpenFile(QFileInfo(item).absolutePath());
}

void OpenSavedFile(const QString& file)
{
    if (Platform::TheDesktop().OpenFile(file))
        return;
    MessageDialogSpec spec;
    spec.message = QStringLiteral("%1 was saved, but no program opened it").arg(QFileInfo(file).fileName());
    spec.explanation = QStringLiteral("It is in ") + QDir::toNativeSeparators(QFileInfo(file).absolutePath())
        + QStringLiteral(". To read it, open it with a program that shows this kind of file.");
    spec.actionCaption = QStringLiteral("Show in Folder");
    spec.cancelCaption = QStringLiteral("OK");
    if (Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action)
        HiliteOnDesktop(file);
}

bool IsSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace Module_FileManagement
