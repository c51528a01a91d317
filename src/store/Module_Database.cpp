#include "store/Module_Database.h"

#include "app/Module_Preferences.h"
#include "platform/Errors.h"

#include <sqlite3.h>

namespace Module_Database {

namespace {
// Which stores the opening step has opened; cleared by the closing step.
bool gMainOpen = false;
bool gUserDataOpen = false;
}

bool CheckForNewerMainDatabase() { return false; }

bool OpenMainDatabase(bool)
{
    gMainOpen = true;
    return true;
}

bool OpenUserDataDatabase()
{
    gUserDataOpen = true;
    return true;
}

bool AttachUserDataDatabase() { return gMainOpen && gUserDataOpen; }
void UpdateMainDatabaseProgramVersions() {}
bool ResyncUserData(bool) { return true; }
bool BackupUserData(bool) { return false; }

bool AutomatedBackupOn()
{
    return Module_Preferences::Store().Text(QStringLiteral("AutomatedBackup")).compare(QLatin1String("On"), Qt::CaseInsensitive) == 0;
}

bool MainDatabaseIsOpen() { return gMainOpen; }
bool UserDataDatabaseIsOpen() { return gUserDataOpen; }
void CloseMainDatabase() { gMainOpen = false; }
void CloseUserDataDatabase() { gUserDataOpen = false; }

QString SelectFirstText(const QString& sql, const QString&)
{
    throw DatabaseError(QStringLiteral("No question database is open for: ") + sql, SQLITE_ERROR);
}

} // namespace Module_Database
