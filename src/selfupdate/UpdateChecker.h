#pragma once
// Decides whether a newer version of the program is available: fetches the signed manifest,
// checks its signature, keeps the updates newer than the running program that have a binary
// for this platform and are not skipped, and hands them to the update window. The list of
// skipped versions lives in a preferences file of its own.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTimer;

namespace Tide {

class HTTPSocketAsync;
class UpdateInformation;

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    enum ResultType : qint64 {
        NotRun = -9999, WindowOpen = -100, Failed = -1, NothingOffered = 0, OnlySkipped = 1,
        UpdatesOffered = 2, RequiredUpdateOffered = 3, Requesting = 4, Redirected = 302, NotFound = 404
    };
    // Bits of AllowedInteraction.
    static constexpr quint32 ErrorDialog = 8;
    static constexpr quint32 UpdateWindow = 128;

    // Its own preferences are the file prefsFileName in prefsFolder.
    UpdateChecker(const QString& prefsFolder, const QString& prefsFileName, QObject* parent = nullptr);
    ~UpdateChecker() override;

    QString UpdateURL;
    // How long the manifest's request may go without a byte before it is given up.
    int TimeoutSeconds = 60;
    QString ServerPublicRSAKey;
    quint32 AllowedInteraction = 65535;
    qint64 AllowedStage = 0;
    bool AllowRedirection = false;
    bool HonorIgnored = true;
    QImage DefaultImage;
    bool DefaultUseTransparency = true;
    bool QuitOnCancelIfRequired = true;

    QString PreferencesFile() const { return mPrefsFile; }
    ResultType Result() const { return mResult; }
    static bool UpdateWindowIsOpen();
    QStringList IgnoredVersions() const { return mIgnoreVersionsPref; }

    // Starts a check and returns at once. Throws TideException when UpdateURL is blank.
    void ExecuteAsync();
    // Puts a version on the skipped list, which is saved at once.
    void IgnoreVersion(const QString& version);

    // The manifest's processing, for tests that feed it bytes: true when the request is to
    // be sent again.
    bool ProcessRaw(const QByteArray& content);

signals:
    void ExecuteAsyncComplete(UpdateChecker* checker);

private:
    bool Precheck();
    void FetchAsync(bool sendNow);
    void TeardownAsyncHTTP();
    void AsyncHTTP_ContentReceived(const QString& url, int httpStatus, const QByteArray& content);
    void AsyncHTTP_Error(int errorNumber, const QString& message);
    bool ProcessUpdateData(const QByteArray& body);
    // The error dialog: true when the user asked to try again.
    bool HandleError(const QString& explanation, const QString& message = QString());
    bool IsAllowed(quint32 bits) const;
    void LoadPrefs();
    void SavePrefs() const;

    QString mPrefsFile;
    QStringList mIgnoreVersionsPref;
    ResultType mResult = NotRun;
    HTTPSocketAsync* mAsyncHTTP = nullptr;
    QTimer* mFetchAsyncTimer = nullptr;
    // The offered records while the window is being filled; the window holds its own.
    std::vector<std::shared_ptr<UpdateInformation>> mOffered;
};

} // namespace Tide
