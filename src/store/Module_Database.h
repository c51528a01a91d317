#pragma once
// The question bank and the user's data. This is the start-up surface of the stores; the
// SQLite layer behind it arrives with the data-store work, until then the stores are
// absent and every query reports a database error.

#include <QString>

namespace Module_Database {

// Whether the working copy of the question bank must be replaced from the bundle.
bool CheckForNewerMainDatabase();
bool OpenMainDatabase(bool overwrite);
bool OpenUserDataDatabase();
bool AttachUserDataDatabase();
void UpdateMainDatabaseProgramVersions();
bool ResyncUserData(bool showResult);
// Takes the automated backup when the user switched it on.
bool BackupUserData(bool showResult);
bool AutomatedBackupOn();

bool MainDatabaseIsOpen();
bool UserDataDatabaseIsOpen();
void CloseMainDatabase();
void CloseUserDataDatabase();

// First row's column as text; throws DatabaseError when the query cannot run.
QString SelectFirstText(const QString& sql, const QString& column);

} // namespace Module_Database
