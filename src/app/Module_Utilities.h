#pragma once
// Copies of the bundle's resources into the program's folders, bundle texts, and small checks.

#include <QString>

namespace Module_Utilities {

bool CopyResourceToAppData(const QString& subfolder, const QString& name, bool overwrite);
bool CopyResourceToTempFolder(const QString& subfolder, const QString& name, bool overwrite);
bool IsValidJSON(const QString& text);
QString LoadStringFromResources(const QString& subfolder, const QString& fileName);

// Whether a PDF about to open inside the program must open outside it instead, because old
// browser PDF plug-ins are installed; asks the user what to do about them.
bool MacAdobePluginsInstalled();
// Where those plug-ins would be; tests point it at a scratch folder.
void SetPluginFolderForTests(const QString& folder);

// The program's own folders: <special folder>/<edition name>.
QString AppDataFolder();
QString TempFolder();

} // namespace Module_Utilities
