#pragma once
// The daily question-bank update check, run when the main window opens.

namespace Module_Database {

// Once a calendar day: asks the server for new content, then checks for a newer program.
// The exchange comes with the content updates; until then it does nothing.
void CheckForUpdates();

} // namespace Module_Database
