#pragma once
// File-system routines shared by the whole program. Paths are native path texts; an empty
// text stands for "no folder".

#include <QString>
#include <QStringList>

namespace Module_FileManagement {

bool CopyFileOrFolder(const QString& source, const QString& destinationFolder, bool overwrite,
                      const QString& newName = QString());
bool CreateChildFolder(const QString& parent, const QString& name);
// The user's resources folder, created when missing; empty after a reported error.
QString DocAppResourcesFolder();
// A folder below the resources folder, every missing level created; empty after an error.
QString DocAppResourcesSubfolder(const QStringList& names);
// Writes text to the file, or to one chosen in a save dialog when none is given.
void ExportTextToFile(const QString& text, const QString& file, const QString& suggestedName, bool openAfterwards);
QStringList GetFolderContents(const QString& folder);
void HiliteOnDesktop(const QString& item);

// True when a name that came from outside (a link, a server, a message) is one plain path
// component: not empty, no separators, not "." or "..", no control characters.
bool IsSafeFileName(const QString& name);

} // namespace Module_FileManagement
