#pragma once
// The window that copies linked model answers, user-submitted answers and question
// supplements into the resources folder, so they open without a network. Not modal: the
// files arrive on a worker task while the program stays usable.

#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class BusyWheel;
class HttpClient;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class ResourceClass;
class Task;
class cc_Download;

class DownloadWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownloadWindow(QWidget* parent = nullptr);
    ~DownloadWindow() override;

    // Opens the one download window, unless one is open already.
    static void OpenDownloadWindow();

    // Builds the sources and their rows; false when the question bank could not be read.
    bool InitializeWindow();
    bool SetupResourceDownload();
    void AddDownload(std::unique_ptr<ResourceClass> source);

    void DownloadAllPushButton_Pressed();
    void QueueSingleDownload(cc_Download* row);
    void CancelPushButton_Pressed();
    void UpdateDownloadStatus(int rowIndex);
    void ToggleControls(bool show);
    void DownloadFinishedToggleControls();
    void SetControlVisibility();
    // Ends a run under way (its request too) before a new one starts.
    void ResetUITask();

    // Drops web pages and folder addresses: what follows the last "." is htm or html, or the
    // address ends with "/".
    static QStringList FilterOutHTMLFiles(const QStringList& addresses);
    // Where the log of failed downloads is written.
    static QString ErrorLogFile();

    const std::vector<cc_Download*>& Downloaders() const { return mDownloaders; }
    QLabel* IntroLabel() const { return mIntroLabel; }
    QLabel* FileStatusLabel() const { return mFileStatusLabel; }
    QProgressBar* FileProgressBar() const { return mFileProgressBar; }
    QPushButton* DownloadAllPushButton() const { return mDownloadAllButton; }
    QPushButton* CancelPushButton() const { return mCancelButton; }
    QScrollBar* DownloadScroller() const { return mScroller; }
    QWidget* DownloadScrollView() const { return mScrollView; }
    Task& UITask() const { return *mUITask; }
    QString ErrorMessage() const;
    // Items that could not be fetched in the latest run, in all rows or in one.
    int FailedCount() const;
    int FailedCount(int rowIndex) const;

signals:
    // A run has ended and told the user how it went.
    void RunCompleted();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void UITask_Run(Task& task);
    void UITask_UpdateUI(const QVariantMap& args);
    void DownloadResource(Task& task, int rowIndex, int itemIndex);
    void Log(const QString& entry);
    // An item of the row that could not be fetched: counted, and logged unless `entry` is
    // empty (a failure the run's end tells once for many items).
    void ItemFailed(Task& task, int rowIndex, const QString& entry);
    // The lines that stand for many failed items of the run: offline, placeholder hosts.
    void LogRunSummary();
    // Every row has all its files.
    bool AllDownloaded() const;
    void StartRun();
    void TellRunEnd();

    QLabel* mIntroLabel = nullptr;
    QWidget* mScrollView = nullptr;
    QScrollBar* mScroller = nullptr;
    QProgressBar* mFileProgressBar = nullptr;
    BusyWheel* mFileProgressWheel = nullptr;
    QLabel* mFileStatusLabel = nullptr;
    QPushButton* mCancelButton = nullptr;
    QPushButton* mDownloadAllButton = nullptr;
    std::unique_ptr<Task> mUITask;

    std::vector<cc_Download*> mDownloaders;
    std::vector<QString> mFolders;   // each row's folder, made on the event-loop thread
    bool mDownloadAll = false;
    QString mAppName;
    QString mCurrentFileStatus;   // "Downloading: " and the file in hand

    // Shared with the worker.
    mutable QMutex mShared;              // guards the queue, the log, the failures and mClient
    std::vector<int> mDownloadQueue;     // row indexes, each once, in the order queued
    QString mErrorMessage;
    std::vector<int> mFailed;            // per row, the items the latest run could not fetch
    int mOfflineItems = 0;               // items the latest run left once the computer was offline
    QList<QPair<QString, int>> mPlaceholderItems;   // per placeholder host, the items it left
    HttpClient* mClient = nullptr;       // the worker's request under way
    std::atomic<bool> mAbortDownload{false};
};

namespace Module_Global {
// The open download window, if any (held weakly; event-loop thread).
extern QPointer<DownloadWindow> mDownloadWindow;
}
