#include "updates/ContentUpdateCheck.h"

namespace Module_Database {

void CheckForUpdates() {}

} // namespace Module_Database
