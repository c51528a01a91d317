#pragma once
// Where the program finds the system's special folders and its own bundle. Tests point
// these at a scratch folder; the program reads no environment variable itself beyond HOME
// (to refuse a start without one) and what Qt does to answer the standard locations.

#include <QString>

namespace Paths {

// The application bundle's read-only resource folder ("Resources").
QString BundleResourcesFolder();
// The user's application-data special folder; the program keeps its own child in it.
QString ApplicationDataFolder();
// The user's temporary special folder: private to this user (mode 0700, owned by us).
QString TemporaryFolder();
// The user's Documents folder.
QString DocumentsFolder();
// The folder holding the running executable.
QString ExecutableFolder();

struct Overrides {
    QString bundleResources;
    QString applicationData;
    QString temporary;
    QString documents;
};
// Empty fields fall back to the system's answer.
void SetOverrides(const Overrides& overrides);

// Makes `path` a folder private to this user: created with mode 0700 when missing; an
// existing one must be owned by us and is narrowed to 0700. False when it cannot be had.
bool EnsurePrivateFolder(const QString& path);

// Narrows a file or folder we own to `mode` (0600 for the user's files, 0700 for their
// folder); links are followed, since the user may keep the data elsewhere. False when it is
// missing or cannot be narrowed.
bool RestrictToOwner(const QString& path, unsigned mode);

// Whether the account has a home folder to keep the user's data in: without HOME, Qt would
// answer "/" and the data would land somewhere no one looks.
bool HomeFolderIsSet();

} // namespace Paths
