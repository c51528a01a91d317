#pragma once
// File-system routines shared by the whole program. Paths are native path texts; an empty
// text stands for "no folder".

#include <QString>
#include <QStringList>

namespace Module_FileManagement {

// Copies a file (under newName when given) or a whole folder tree into the folder; without
// overwrite an existing file stays and counts as copied. A copy into or onto itself is
// refused, and a file is replaced only once its replacement has been written in full.
bool CopyFileOrFolder(const QString& source, const QString& destinationFolder, bool overwrite,
                      const QString& newName = QString());
// The name itself when the folder has no item of that name, else the first free one of
// "name (2).ext", "name (3).ext", ...
QString FreeChildName(const QString& folder, const QString& name);
// Whether two files hold the same bytes (read in pieces, so size costs no memory).
bool SameFileContent(const QString& first, const QString& second);
// Whether two paths lead to one file (the same device and inode), whatever link or spelling
// each goes by; false when either is missing.
bool IsSameFile(const QString& first, const QString& second);
bool CreateChildFolder(const QString& parent, const QString& name);
// Where a folder below the user's resources folder is, without making anything; empty when
// the resources folder's parent is not set.
QString DocAppResourcesPath(const QStringList& names);
// The user's resources folder, created when missing; empty after a reported error.
QString DocAppResourcesFolder();
// A folder below the resources folder, every missing level created; empty after an error,
// which the user has been told of (a folder the file system refuses in plain words).
QString DocAppResourcesSubfolder(const QStringList& names);
// Writes text to the file, or to one chosen in a save dialog when none is given.
void ExportTextToFile(const QString& text, const QString& file, const QString& suggestedName, bool openAfterwards);
QStringList GetFolderContents(const QString& folder);
void HiliteOnDesktop(const QString& item);
// Opens a file the program has just saved in its default application. When none opens it (a
// desktop without a PDF viewer), says where the file was saved and offers to show it in its
// folder, so the user is never left with nothing.
void OpenSavedFile(const QString& file);

// True when a name that came from outside (a link, a server, a message) is one plain path
// component: not empty, no separators, not "." or "..", no control characters.
bool IsSafeFileName(const QString& name);

} // namespace Module_FileManagement
