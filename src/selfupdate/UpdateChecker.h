#pragma once
// The program-update checker the main window holds for the whole run. The check itself comes
// with the self-update; until then a check ends at once with nothing found.

#include <QImage>
#include <QObject>
#include <QString>

namespace Tide {

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // Its own preferences are the file prefsFileName in prefsFolder.
    UpdateChecker(const QString& prefsFolder, const QString& prefsFileName, QObject* parent = nullptr);

    QString PreferencesFile() const { return mPrefsFile; }
    QImage DefaultImage;
    bool DefaultUseTransparency = false;

    void ExecuteAsync();

signals:
    void ExecuteAsyncComplete(UpdateChecker* checker);

private:
    QString mPrefsFile;
};

} // namespace Tide
