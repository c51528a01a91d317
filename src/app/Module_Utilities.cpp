/*
 * Copies items of the bundle into the edition's folder under the application data or temporary
 * folder, reads bundle texts, and decides whether old PDF plug-ins force a PDF to open outside the
 * program. Both copy functions go through CopyResourceTo, which finds its source with BundleItem,
 * as LoadStringFromResources does. The folder name comes from the active edition, so that must be
 * set up before anything is copied. The plug-in check reads and may change the OpenPDFsExternal
 * preference, so it needs the preference store as well.
 */
#include "app/Module_Utilities.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace Module_Utilities {

namespace {

// The empty subfolder is handled apart because joining it would give "/name", an absolute path
// that QDir::filePath returns unchanged, outside the bundle.
QString BundleItem(const QString& subfolder, const QString& name)
{
    const QDir bundle(Paths::BundleResourcesFolder());
    return subfolder.isEmpty() ? bundle.filePath(name) : bundle.filePath(subfolder + QLatin1Char('/') + name);
}

// The name may be a file or a whole folder, such as "HTML" at start-up. False covers a missing
// source, a folder that could not be created and a failed copy alike; a NilObjectError is logged
// and also gives false.
bool CopyResourceTo(const QString& root, const QString& subfolder, const QString& name, bool overwrite)
{
    try {
        const QString source = BundleItem(subfolder, name);
        if (!QFileInfo::exists(source))
            return false;
        const QString appName = Module_Global::App_().Name;
        if (!Module_FileManagement::CreateChildFolder(root, appName))
            return false;
        // The target is the edition's folder itself; the subfolder only locates the source and is
        // not added to the destination.
        return Module_FileManagement::CopyFileOrFolder(source, QDir(root).filePath(appName), overwrite);
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return false;
}

} // namespace

bool CopyResourceToAppData(const QString& subfolder, const QString& name, bool overwrite)
{
    return CopyResourceTo(Paths::ApplicationDataFolder(), subfolder, name, overwrite);
}

bool CopyResourceToTempFolder(const QString& subfolder, const QString& name, bool overwrite)
{
    return CopyResourceTo(Paths::TemporaryFolder(), subfolder, name, overwrite);
}

// Checks syntax only: an array passes as well as an object, and empty text fails.
bool IsValidJSON(const QString& text)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

// A missing or unreadable file is logged and gives an empty string, so a caller cannot tell it
// from an empty file by the result.
QString LoadStringFromResources(const QString& subfolder, const QString& fileName)
{
    const QString diagnostic = subfolder.isEmpty()
        ? QStringLiteral("Unable to open file 'Resources/") + fileName
        : QStringLiteral("Unable to open file 'Resources/") + subfolder + QLatin1Char('/') + fileName;
    QFile file(BundleItem(subfolder, fileName));
    if (!file.exists()) {
        Module_ErrorHandling::LogDebugError(diagnostic, false);
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Module_ErrorHandling::LogDebugError(diagnostic + QStringLiteral("\nError: ") + file.errorString(), false);
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Builds the path and creates nothing; the folder may not exist yet.
QString AppDataFolder() { return QDir(Paths::ApplicationDataFolder()).filePath(Module_Global::App_().Name); }
QString TempFolder() { return QDir(Paths::TemporaryFolder()).filePath(Module_Global::App_().Name); }

} // namespace Module_Utilities

namespace Module_Utilities {

namespace {
// Old browser PDF plug-ins lived in the system's internet plug-in folder; Linux has none,
// so only a test sets this.
QString gPluginFolder;
}

void SetPluginFolderForTests(const QString& folder) { gPluginFolder = folder; }

// True means the PDF must open outside the program. The cheap checks come first, so without a
// plug-in folder neither the preference nor a dialog is touched.
bool MacAdobePluginsInstalled()
{
    try {
        if (gPluginFolder.isEmpty() || !QFileInfo(gPluginFolder).isDir())
            return false;
        const QDir folder(gPluginFolder);
        const QString plugins[] = {QStringLiteral("AdobePDFViewer.plugin"), QStringLiteral("AdobePDFViewerNPAPI.plugin")};
        if (!QFileInfo::exists(folder.filePath(plugins[0])) && !QFileInfo::exists(folder.filePath(plugins[1])))
            return false;
        // The question is put only while the preference says False, in either case of letters;
        // once the user has chosen to open PDFs externally it is not asked again.
        if (Module_Preferences::Store().Text(QStringLiteral("OpenPDFsExternal")).compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
            return false;

        MessageDialogSpec spec;
        spec.cautionIcon = true;
        spec.message = QStringLiteral("You have Adobe PDF Viewer plugins installed on your computer");
        spec.explanation = QStringLiteral("These plugins are no longer supported by Apple and will cause ")
            + Module_Global::App_().Name + QStringLiteral(" ")
            + QStringLiteral("to crash when opening PDF files. You can either open PDFs externally or remove the plugins, ")
            + QStringLiteral("which will make Preview your default PDF viewer.");
        spec.actionCaption = QStringLiteral("Open PDFs externally");
        spec.showCancel = false;
        spec.showAlternate = true;
        spec.alternateCaption = QStringLiteral("Remove Adobe plugins");
        switch (Platform::TheDialogs().MessageDialog(spec)) {
        case DialogButton::Action:
            // Stored as text, like its default, and it stops the question on later calls.
            Module_Preferences::Store().Set(QStringLiteral("OpenPDFsExternal"), QStringLiteral("True"));
            return true;
        case DialogButton::Alternate:
            for (const QString& plugin : plugins) {
                const QString path = folder.filePath(plugin);
                const QFileInfo info(path);
                if (!info.exists())
                    continue;
                // A plug-in may be a folder or a single file, and each needs its own way of
                // deletion.
                const bool removed = info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
                if (!removed) {
                    Platform::TheDialogs().MessageBox(QStringLiteral("Error occurred. Unable to delete ") + plugin);
                    // The first failure ends the loop: a plug-in already removed stays removed,
                    // later ones are not tried, and this PDF opens outside because a plug-in is
                    // still there.
                    return true;
                }
            }
            // Each plug-in that was found is gone, so the PDF can open inside the program.
            return false;
        case DialogButton::Cancel:
            return false;
        }
    } catch (const NilObjectError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return false;
}

} // namespace Module_Utilities
