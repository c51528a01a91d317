#include "app/Module_FileManagement.h"

#include "app/AppClass.h"
#include "app/FileTypes.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "platform/AtomicFile.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Module_FileManagement {

namespace {

QString Child(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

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
        if (targetInfo.isDir() && !targetInfo.isSymLink() ? !QDir(target).removeRecursively() : !QFile::remove(target))
            throw IOError(QStringLiteral("Unable to replace %1").arg(target));
    }
    // A link is copied as a link.
    const bool copied = sourceInfo.isSymLink() ? QFile::link(sourceInfo.symLinkTarget(), target)
                                               : QFile::copy(source, target);
    if (!copied)
        throw IOError(QStringLiteral("Unable to copy %1 to %2").arg(source, target));
    return true;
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
        return CopyItem(source, destinationFolder, overwrite, newName);
    } catch (const IOError& error) {
        Module_ErrorHandling::LogDebugError(error.Message(), false);
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogDebugError(error.Message(), false);
    }
    return false;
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

QString DocAppResourcesFolder()
{
    try {
        const QString parent = Module_Preferences::Store().Text(QStringLiteral("AppResourcesFolderParent"));
        if (parent.isEmpty())
            throw NilObjectError(QStringLiteral("AppResourcesFolderParent is empty"));
        const QString folder = Child(QDir::fromNativeSeparators(parent),
                                     Module_Global::App_().Name + QStringLiteral(" Resources"));
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw IOError(QStringLiteral("Unable to create the folder %1").arg(folder));
        return folder;
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogReport(error);
    } catch (const IOError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return {};
}

QString DocAppResourcesSubfolder(const QStringList& names)
{
    try {
        QString folder = DocAppResourcesFolder();
        for (const QString& name : names) {
            if (folder.isEmpty())
                throw NilObjectError(QStringLiteral("The resources folder is not available"));
            folder = Child(folder, name);
            if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
                throw IOError(QStringLiteral("Unable to create the folder %1").arg(folder));
        }
        return QFileInfo(folder).isDir() ? folder : QString();
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogReport(error);
    } catch (const IOError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return {};
}

void ExportTextToFile(const QString& text, const QString& file, const QString& suggestedName, bool openAfterwards)
{
    QString target = file;
    if (target.isEmpty()) {
        target = Platform::TheDialogs().SaveFile(QStringLiteral("Choose a location to save the exported file"),
                                                 suggestedName, FileTypes::DialogFilters({DocFileTypes::Text()}));
        if (target.isEmpty())
            return;
    }
    QString errorText;
    if (!Platform::WriteFileAtomically(target, text.toUtf8(), 0644, &errorText))
        throw IOError(errorText);
    if (openAfterwards && QFileInfo::exists(target))
        Platform::TheDesktop().OpenFile(target);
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
