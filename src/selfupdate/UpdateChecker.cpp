#include "selfupdate/UpdateChecker.h"

#include <QDir>

namespace Tide {

UpdateChecker::UpdateChecker(const QString& prefsFolder, const QString& prefsFileName, QObject* parent)
    : QObject(parent), mPrefsFile(QDir(prefsFolder).filePath(prefsFileName))
{
}

void UpdateChecker::ExecuteAsync() { emit ExecuteAsyncComplete(this); }

} // namespace Tide
