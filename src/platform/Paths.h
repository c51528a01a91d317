#pragma once
// Where the program finds the system's special folders and its own bundle. Tests point
// these at a scratch folder; the program never reads environment variables itself beyond
// what Qt does to answer the standard locations.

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

} // namespace Paths
