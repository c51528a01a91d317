#pragma once
// The window that offers newer versions of the program: the versions found, their notes
// and picture, and the flow from "Install Update" through the download, its digest check
// and unpacking to "Quit && Install". One shared window at a time.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLockFile;
class QProgressBar;
class QPushButton;
class QTimer;
class QWebEngineView;

namespace Tide {

class BinaryInformation;
class HTTPSocketAsync;
class UpdateChecker;
class UpdateInformation;
class UpdateInitiater;
class ZipShell;

class TideUpdateWindow : public QWidget {
    Q_OBJECT
public:
    enum class Stage { ChoosingUpdate = 0, InstallingUpdate = 1, ReadyToQuit = 2, ShowingError = 3, Cancelled = 4 };

    // The open window, made and shown when there is none, in front and active either way.
    static TideUpdateWindow& Shared();
    static bool IsOpen();
    static TideUpdateWindow* Existing();

    ~TideUpdateWindow() override;

    void ChooseUpdate(UpdateChecker* checker, std::vector<std::shared_ptr<UpdateInformation>> updates);
    void Cancel();
    // Shows the window in front of the others and makes it the active one.
    void BringToFront();

    QString AppName();
    void SetAppName(const QString& name) { mAppName = name; }
    std::shared_ptr<UpdateInformation> SelectedUpdate;

    // For tests and pictures.
    Stage CurrentStage() const { return mCurrentStage; }
    QImage BackgroundImage() const { return mBackgroundImage; }
    std::shared_ptr<UpdateInitiater> Initiater() const { return mInitiater; }
    QString DownloadFile() const { return mDownloadFile; }
    void SetTimeoutMilliseconds(int milliseconds);
    QString ShownNotes() const { return mShownNotes; }
    // How the program quits once the user chose to install: the application sets it as it
    // starts (it stands above this window). Tests stand in for it with their own handler.
    static void SetQuitProgram(std::function<void()> quit);
    static void SetQuitHandlerForTests(std::function<void()> handler);

    QLabel* lblMain = nullptr;
    QLabel* lblSecondary = nullptr;
    QLabel* Label1 = nullptr;
    QWebEngineView* hvNotes = nullptr;
    QLabel* lblVersions = nullptr;
    QComboBox* pumUpdates = nullptr;
    QPushButton* btnSkipVersion = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;
    QLabel* lblInstallMessage = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lblProgress = nullptr;
    QTimer* tmrTimeout = nullptr;
    HTTPSocketAsync* hsSocket = nullptr;
    ZipShell* shZipper = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TideUpdateWindow();

    void SetCurrentUpdate(const std::shared_ptr<UpdateInformation>& update);
    void pumUpdates_SelectionChanged();
    void DisplayVersionInfo(UpdateInformation& update);
    void ChangeBackgroudImage(UpdateInformation& update);
    void SetBackgroundImage(const QImage& picture);

    void HandleOKButton();
    void StartInstallation();
    bool UserConfirmsRequiredPayment(const UpdateInformation& update);
    void btnSkipVersion_Pressed();
    void hsSocket_ReceivingProgressed(qint64 bytesReceived, qint64 totalBytes);
    void hsSocket_FileReceived(const QString& url, int httpStatus, const QString& file);
    void hsSocket_Error(int errorNumber, const QString& message);
    void shZipper_DecompressCompleted(const QString& zipFile, const QString& containingFolder);
    void shZipper_Error();
    void tmrTimeout_Action();
    void GetReadyToQuit();
    void ShowError(const QString& message);
    void QuitApplication();
    void StopWork();
    void CloseWindow();
    void Event_Closing();

    UpdateChecker* mChecker = nullptr;
    std::vector<std::shared_ptr<UpdateInformation>> mUpdates;
    Stage mCurrentStage = Stage::ChoosingUpdate;
    std::shared_ptr<UpdateInformation> mCurrentUpdate;
    const BinaryInformation* mSelectedBinary = nullptr;
    QString mAppName;
    QImage mBackgroundImage;
    QStringList mDeleteOnCancel;
    QStringList mDeleteOnClose;
    QString mDownloadFile;
    std::unique_ptr<QLockFile> mDownloadLock;
    std::shared_ptr<UpdateInitiater> mInitiater;
    QString mShownNotes;
    bool mClosing = false;
    bool mCanInstall = true;   // this copy runs from an installed program folder
    QRect mCancelGeometry;
};

// "####0.0": at least one digit before the point and exactly one after, whatever the locale.
QString FormatMegabytes(double megabytes);

} // namespace Tide
