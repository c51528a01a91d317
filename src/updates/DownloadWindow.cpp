/*
 * Collects the addresses of study files from the question bank, shows them as rows grouped by
 * source, and fetches those not yet on disk to their folders. A button press puts row indexes into
 * mDownloadQueue and StartRun starts the worker, which walks the queue row by row and item by
 * item. The worker changes no widget itself: it sends small maps of named values, which
 * UITask_UpdateUI applies on the event-loop thread. The queue, failure counts, log and current
 * request are shared by both threads under mShared, while mAbortDownload asks the worker to end
 * early.
 */
#include "updates/DownloadWindow.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "updates/BusyWheel.h"
#include "updates/ResourceClass.h"
#include "updates/Task.h"
#include "updates/UpdateMessageWindow.h"
#include "updates/cc_Download.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <numeric>

namespace Module_Global {
// Becomes null by itself when the window is deleted, which is what lets OpenDownloadWindow make a
// new one after a close.
QPointer<DownloadWindow> mDownloadWindow;
}

namespace {
// Six rows take 6 * 55 = 330 pixels and fit the view of 347; a seventh would need scrolling.
constexpr int RowHeight = 55;
constexpr int ViewHeight = 347;

QString Files(int count) { return count == 1 ? QStringLiteral("1 file") : QString::number(count) + QStringLiteral(" files"); }

// One line of the log for an item that could not be fetched, in plain words.
QString NotDownloaded(const QString& address, const QString& why)
{
    return QStringLiteral("Could not download ") + address + QStringLiteral(": ") + why;
}

// Fits a message behind "Could not download <address>: " by lowering its first letter and closing
// it with a full stop: "Connection refused" becomes "connection refused." An empty text comes back
// as a lone full stop.
QString Sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

// Why a request brought no file, as the user can act on it.
QString WhyNotDownloaded(const HttpResult& result)
{
    // A reply gets here when its status is not 200, since DownloadResource takes nothing else as a
    // file. The known groups are tested first; what is left, such as 204 or 400, falls through to
    // the plain status line.
    if (result.outcome == HttpResult::Outcome::Reply) {
        const QString status = QStringLiteral(" (HTTP status %1).").arg(result.httpStatus);
        if (result.httpStatus == 404 || result.httpStatus == 410)
            return QStringLiteral("the server has no such file") + status;
        if (result.httpStatus == 401 || result.httpStatus == 403)
            return QStringLiteral("the server refused access to it") + status;
        if (result.httpStatus >= 300 && result.httpStatus < 400)
            return QStringLiteral("the server sent it on to another address, which is not followed") + status;
        if (result.httpStatus >= 500)
            return QStringLiteral("the server had a problem") + status;
        return QStringLiteral("the server answered with HTTP status %1.").arg(result.httpStatus);
    }
    switch (result.errorCode) {
    case HttpResult::NoNetwork:
        // Told apart by the exact wording of the message, because a timeout shares the NoNetwork
        // code with other failures. If that wording changes where it is produced, this test stops
        // matching and the general sentences below are used.
        if (result.errorMessage == QLatin1String("The server did not answer in time."))
            return Sentence(result.errorMessage);
        // Whether a connection had been made separates a server that fell silent midway from one
        // that was not reached at all.
        return result.connected ? QStringLiteral("the server stopped answering.") : QStringLiteral("the server could not be reached.");
    case HttpResult::IncompleteBody:
        return QStringLiteral("the connection closed before the whole file had come.");
    case HttpResult::CertificateRefused:
        // Matched by the start of the text: a message that already speaks of the server's
        // certificate is more exact than the general sentence below, so it is passed on.
        if (result.errorMessage.startsWith(QLatin1String("The server's certificate")))
            return Sentence(result.errorMessage);
        return QStringLiteral("the server's certificate could not be trusted, so nothing was taken from it.");
    default:
        // Our own refusals say what happened in a sentence; the network layer's in its terms.
        if (result.errorCode < 0)
            return Sentence(result.errorMessage);
        return QStringLiteral("the connection failed (") + result.errorMessage + QStringLiteral(").");
    }
}
}

// Lays out the fixed-size window and connects buttons, scroll bar and worker. No rows exist yet
// and nothing is fetched: InitializeWindow adds the rows, and a button press starts the first run.
DownloadWindow::DownloadWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("DownloadWindow"));
    // The window owns itself: close() also deletes it, and the destructor then waits for the
    // worker.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("File Download"));
    setFixedSize(600, 476);
    mAppName = Module_Global::App_().Name;

    mIntroLabel = new QLabel(QStringLiteral("You can continue to use ") + mAppName + QStringLiteral(" while files are downloading"), this);
    mIntroLabel->setObjectName(QStringLiteral("IntroLabel"));
    mIntroLabel->setGeometry(20, 10, 560, 20);
    mScrollView = new QWidget(this);
    mScrollView->setObjectName(QStringLiteral("DownloadScrollView"));
    mScrollView->setGeometry(20, 42, 560, ViewHeight);
    mScrollView->setFocusPolicy(Qt::NoFocus);
    mScroller = new QScrollBar(Qt::Vertical, this);
    mScroller->setObjectName(QStringLiteral("DownloadScroller"));
    mScroller->setGeometry(585, 42, 15, ViewHeight);
    mScroller->setRange(0, 0);
    mScroller->setSingleStep(110);
    mScroller->setPageStep(110);
    // Rows are children of mScrollView placed by hand, so scrolling means moving each one. With
    // the bar at 20, row 2 goes to 2 * 55 - 20 = 90.
    connect(mScroller, &QScrollBar::valueChanged, this, [this](int value) {
        // A larger value moves the rows up.
        for (size_t index = 0; index < mDownloaders.size(); ++index)
            mDownloaders[index]->move(0, int(index) * RowHeight - value);
    });
    mFileProgressBar = new QProgressBar(this);
    mFileProgressBar->setObjectName(QStringLiteral("FileProgressBar"));
    mFileProgressBar->setGeometry(20, 394, 460, 20);
    mFileProgressBar->setRange(0, 100);
    mFileProgressBar->setTextVisible(false);
    mFileProgressBar->hide();
    mFileProgressWheel = new BusyWheel(this);
    mFileProgressWheel->setObjectName(QStringLiteral("FileProgressWheel"));
    mFileProgressWheel->setGeometry(20, 416, 16, 16);
    mFileProgressWheel->hide();
    mFileStatusLabel = new QLabel(this);
    mFileStatusLabel->setObjectName(QStringLiteral("FileStatusLabel"));
    QFont small = font();
    small.setPointSize(10);
    mFileStatusLabel->setFont(small);
    mFileStatusLabel->setGeometry(41, 416, 539, 16);
    mFileStatusLabel->hide();
    mCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("CancelPushButton"));
    mCancelButton->setGeometry(380, 436, 90, 26);
    mCancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    mDownloadAllButton = new QPushButton(QStringLiteral("Download All"), this);
    mDownloadAllButton->setObjectName(QStringLiteral("DownloadAllPushButton"));
    mDownloadAllButton->setGeometry(476, 436, 104, 26);
    mDownloadAllButton->setDefault(true);
    connect(mCancelButton, &QPushButton::clicked, this, &DownloadWindow::CancelPushButton_Pressed);
    connect(mDownloadAllButton, &QPushButton::clicked, this, &DownloadWindow::DownloadAllPushButton_Pressed);

    // Run is the worker's body. What it passes to UpdateUI arrives at UITask_UpdateUI as a map, so
    // both ends must use the same key names.
    mUITask = std::make_unique<Task>();
    mUITask->Run = [this](Task& task) { UITask_Run(task); };
    connect(mUITask.get(), &Task::UpdateUIEvent, this, &DownloadWindow::UITask_UpdateUI);
    connect(mUITask.get(), &Task::Failed, this, [this](const QString& message) {
        // The worker ended on an error of its own: the user hears of it instead of waiting.
        Log(QStringLiteral("The download stopped: ") + message);
        // Goes through the same ending as a normal run, so the controls are restored. The entry
        // was logged first, so TellRunEnd finds a log that is not empty and reports errors.
        UITask_UpdateUI({{QStringLiteral("DownloadStatus"), QStringLiteral("completed")}});
    });
}

DownloadWindow::~DownloadWindow()
{
    // The worker reads this window's rows and sources: it ends before they go.
    mAbortDownload = true;
    mUITask->Stop();
    {
        // mClient points to an object on the worker's stack, which the worker unpublishes under
        // this lock before the object goes. Holding the lock keeps it alive for the length of
        // Cancel().
        QMutexLocker locker(&mShared);
        if (mClient)
            mClient->Cancel();
    }
    // The request is cancelled before this wait, which could otherwise last as long as the
    // request's own time limits allow.
    mUITask->wait();
}

void DownloadWindow::OpenDownloadWindow()
{
    // One window at a time: a second call leaves the open one and its run as they are.
    if (Module_Global::mDownloadWindow)
        return;
    // Made without a parent, so nothing but its own close deletes it; that is why the failure path
    // below closes it too, though it was not shown.
    auto* window = new DownloadWindow();
    Module_Global::mDownloadWindow = window;
    if (!window->InitializeWindow()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("There was an error setting up the download"));
        window->close();
        return;
    }
    Module_Global::CentreOverMainWindow(*window);
    window->show();
}

// The one place that builds this path: TellRunEnd writes the log there, opens it and names it to
// the user.
QString DownloadWindow::ErrorLogFile()
{
    return Paths::TemporaryFolder() + QLatin1Char('/') + Module_Global::App_().Name + QStringLiteral(" Error Log.txt");
}

// Hands out a copy made under the lock, because the worker may be appending to the log at the same
// moment.
QString DownloadWindow::ErrorMessage() const
{
    QMutexLocker locker(&mShared);
    return mErrorMessage;
}

// Adds up the rows' failures in the present counts; StartRun sets a queued row's count back to
// zero before its next run.
int DownloadWindow::FailedCount() const
{
    QMutexLocker locker(&mShared);
    return std::accumulate(mFailed.begin(), mFailed.end(), 0);
}

// An index outside the rows counts as no failures.
int DownloadWindow::FailedCount(int rowIndex) const
{
    QMutexLocker locker(&mShared);
    return rowIndex >= 0 && rowIndex < int(mFailed.size()) ? mFailed[rowIndex] : 0;
}

bool DownloadWindow::InitializeWindow() { return SetupResourceDownload(); }

// Leaves out web pages, judged by the text after the last dot in any letter case, and addresses
// ending in a slash. "a/notes.HTML" is dropped and "a/notes.pdf" kept; "a/page.html?x=1" is kept
// as well, since its ending reads "html?x=1".
QStringList DownloadWindow::FilterOutHTMLFiles(const QStringList& addresses)
{
    QStringList kept;
    for (const QString& address : addresses) {
        const QString extension = address.mid(address.lastIndexOf(QLatin1Char('.')) + 1);
        if (extension.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0 ||
            extension.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 || address.endsWith(QLatin1Char('/')))
            continue;
        kept << address;
    }
    return kept;
}

// Builds six sources and six address lists that belong together by position: 0 to 3 for the named
// model answers, 4 for user submissions, 5 for supplements. Returns false as soon as a query
// fails, before any row is added, and OpenDownloadWindow then reports it.
bool DownloadWindow::SetupResourceDownload()
{
    AppClass& app = Module_Global::App_();
    using Types = ResourceClass::ResourceTypes;
    std::vector<std::unique_ptr<ResourceClass>> sources;
    for (int k = 1; k <= 4; ++k)
        sources.push_back(std::make_unique<ResourceClass>(app.ModelAnswers[QStringLiteral("ModelAnswer%1Name").arg(k)], Types::ModelAnswers));
    sources.push_back(std::make_unique<ResourceClass>(QStringLiteral("User Submitted"), Types::ModelAnswers));
    sources.push_back(std::make_unique<ResourceClass>(QStringLiteral("SAQ Supplements"), Types::Supplements));
    std::vector<QStringList> lists(6);

    std::unique_ptr<Sqlite::RecordSet> records;
    // The loop below reads these columns by number: 0 to 3 are the links for lists 0 to 3, and 4
    // is the supplement. A change in the column order has to be made in both places.
    if (!Module_Database::MainDatabaseSelect(records, QStringLiteral("SELECT LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, LinkModelAnswer4, QuestionSupplement ") +
                                                          QStringLiteral("FROM ShortAnswerQuestions ") + QStringLiteral("WHERE TRUE ORDER BY SAQ_ID")))
        return false;
    const QString supplements = app.Get(AppClass::URL::QuestionSupplements);
    for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext()) {
        for (int k = 0; k < 4; ++k) {
            const QString link = records->Field(k).toString().trimmed();
            if (!link.isEmpty())
                lists[k] << link;
        }
        // The links above are taken as they stand, while a supplement is stored as a name that
        // needs its base address put in front.
        const QString supplement = records->Field(4).toString().trimmed();
        if (!supplement.isEmpty())
            lists[5] << supplements + Module_Web::URLify(supplement);
    }
    if (!Module_Database::MainDatabaseSelect(records, QStringLiteral("SELECT PDFName, TopicFolder FROM USModelAnswers ") +
                                                          QStringLiteral("WHERE TRUE ORDER BY US_ID")))
        return false;
    for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext())
        lists[4] << app.Website + QStringLiteral("/US/uploads/") + records->Field(1).toString() + QLatin1Char('/') +
                        Module_Web::URLify(records->Field(0).toString());

    for (size_t i = 0; i < sources.size(); ++i) {
        QStringList items = Module_Global::RemoveDuplicates(lists[i]);
        // The supplements in list 5 skip this filter, so a supplement that is a web page stays in
        // the list.
        if (i < 5)
            items = FilterOutHTMLFiles(items);
        sources[i]->ItemURLs = items;
    }
    // A source without a name gets no row, so from here on a row index may differ from the
    // position in sources. With the second name empty, the third source becomes row 1.
    for (auto& source : sources)
        if (!source->SourceName.isEmpty())
            AddDownload(std::move(source));
    UpdateDownloadStatus(-1);
    SetControlVisibility();
    return true;
}

// Adds one entry each to mDownloaders, mFolders and mFailed, which are all read with the same row
// index and so must grow together.
void DownloadWindow::AddDownload(std::unique_ptr<ResourceClass> source)
{
    auto* row = new cc_Download(mScrollView);
    const int index = int(mDownloaders.size());
    mDownloaders.push_back(row);
    mFolders.push_back(source->Folder());
    {
        QMutexLocker locker(&mShared);
        mFailed.push_back(0);
    }
    // Read before the source is moved into the row, because the pointer is empty after that.
    const QString type = source->TypeString();
    row->SetResourceSource(std::move(source));
    connect(row, &cc_Download::SingleResourceDownload, this, &DownloadWindow::QueueSingleDownload);
    // The type heads the first row of a group and the rows after it get an empty title. This
    // relies on sources of one type being added one after another.
    const bool firstOfType = index == 0 || mDownloaders[index - 1]->ResourceSource()->TypeString() != type;
    row->lbl_SectionTitle()->setText(firstOfType ? type : QString());
    row->move(0, index * RowHeight - mScroller->value());
    row->show();
    // The part of the rows that does not fit the view. Six rows give 330 - 347 = -17, held at 0,
    // so there is nothing to scroll; seven would give 38.
    mScroller->setMaximum(qMax(0, index * RowHeight + RowHeight - ViewHeight));
}

// A common wheel notch reports 120, so 120 * 55 / 120 moves the bar by 55; a finer step of 30
// gives 13 in whole numbers. The bar keeps the value within its range and its valueChanged moves
// the rows.
void DownloadWindow::wheelEvent(QWheelEvent* event)
{
    // A notch moves the rows by one row.
    mScroller->setValue(mScroller->value() - event->angleDelta().y() * RowHeight / 120);
    event->accept();
}

void DownloadWindow::ToggleControls(bool show)
{
    mFileProgressBar->setVisible(show);
    mFileProgressWheel->setVisible(show);
    mFileStatusLabel->setVisible(show);
}

// Puts the window in its finished state, where the remaining button reads Close. UITask_UpdateUI
// may enable Download All again afterwards if items are still outstanding.
void DownloadWindow::DownloadFinishedToggleControls()
{
    mDownloadAllButton->setEnabled(false);
    mFileProgressWheel->hide();
    mFileProgressBar->hide();
    // Never "all downloaded" beside a run's failures.
    const int failed = FailedCount();
    mFileStatusLabel->setText(failed == 0 ? QStringLiteral("All available files downloaded")
                              : failed == 1 ? QStringLiteral("1 file could not be fetched")
                                            : QString::number(failed) + QStringLiteral(" files could not be fetched"));
    mIntroLabel->hide();
    mCancelButton->setText(QStringLiteral("Close"));
}

void DownloadWindow::SetControlVisibility()
{
    if (mDownloaders.empty())
        mDownloadAllButton->setEnabled(false);
}

// Refreshes one row, or all of them for a negative index; an index past the last row is ignored.
// The failure count is handed over before UpdateStatus so that the row shows both together.
void DownloadWindow::UpdateDownloadStatus(int rowIndex)
{
    const auto refresh = [this](int index) {
        mDownloaders[index]->SetFailedCount(FailedCount(index));
        mDownloaders[index]->UpdateStatus();
    };
    if (rowIndex < 0) {
        for (int index = 0; index < int(mDownloaders.size()); ++index)
            refresh(index);
    } else if (rowIndex < int(mDownloaders.size())) {
        refresh(rowIndex);
    }
    if (AllDownloaded())
        DownloadFinishedToggleControls();
}

// Compares counts and does not look at the disk. A row without items counts as complete, and so
// does a window without rows.
bool DownloadWindow::AllDownloaded() const
{
    for (cc_Download* row : mDownloaders)
        if (row->ResourceSource()->DownloadCount < row->ResourceSource()->ItemURLs.size())
            return false;
    return true;
}

// Ends a run that is still going and returns once the worker has stopped, so the caller can then
// change what the worker uses. The flag is set before mClient is looked at: a worker that has not
// yet published its request sees the flag instead.
void DownloadWindow::ResetUITask()
{
    mAbortDownload = true;
    {
        // The file in hand is fetched again by the next run; no one waits for a slow server.
        QMutexLocker locker(&mShared);
        if (mClient)
            mClient->Cancel();
    }
    mUITask->wait();
}

// Starts the worker afresh at the head of the queue. Rows stay queued after a run, so earlier ones
// are gone through again, and their files already on disk are skipped.
void DownloadWindow::StartRun()
{
    ResetUITask();
    // Each run tries the failed items again and counts its own failures.
    std::vector<int> queued;
    {
        QMutexLocker locker(&mShared);
        // Copied so that the rows can be refreshed after the lock is released:
        // UpdateDownloadStatus takes mShared itself through FailedCount.
        queued = mDownloadQueue;
        for (int index : queued)
            mFailed[index] = 0;
        mOfflineItems = 0;
        mPlaceholderItems.clear();
    }
    for (int index : queued)
        UpdateDownloadStatus(index);
    // Cleared only after ResetUITask has waited; any sooner, and the old worker could miss the
    // request to stop and carry on.
    mAbortDownload = false;
    mUITask->start();
}

// Appends the rows not yet queued and keeps earlier ones in front: with row 3 queued alone, six
// rows end up as 3, 0, 1, 2, 4, 5.
void DownloadWindow::DownloadAllPushButton_Pressed()
{
    ToggleControls(true);
    mDownloadAllButton->setEnabled(false);
    mDownloadAll = true;
    {
        QMutexLocker locker(&mShared);
        for (int index = 0; index < int(mDownloaders.size()); ++index)
            if (std::find(mDownloadQueue.begin(), mDownloadQueue.end(), index) == mDownloadQueue.end())
                mDownloadQueue.push_back(index);
    }
    StartRun();
}

// Pressed during a run, this interrupts the file in hand and starts again with the new row at the
// end of the queue. A row already queued is not added twice, but the run still restarts.
void DownloadWindow::QueueSingleDownload(cc_Download* row)
{
    ToggleControls(true);
    const int index = int(std::find(mDownloaders.begin(), mDownloaders.end(), row) - mDownloaders.begin());
    if (index >= int(mDownloaders.size()))
        return;
    {
        QMutexLocker locker(&mShared);
        if (std::find(mDownloadQueue.begin(), mDownloadQueue.end(), index) == mDownloadQueue.end())
            mDownloadQueue.push_back(index);
    }
    StartRun();
}

// Serves as both Cancel and Close. The worker is told to stop before close(), since deleting the
// window waits for it.
void DownloadWindow::CancelPushButton_Pressed()
{
    mAbortDownload = true;
    mUITask->Stop();
    {
        QMutexLocker locker(&mShared);
        if (mClient)
            mClient->Cancel();
    }
    close();
}

// Called from both threads. It takes mShared itself, so callers release the lock first.
void DownloadWindow::Log(const QString& entry)
{
    // Each entry says when it happened: a log read days later still dates every failure.
    const QString stamped = Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(": ") + entry;
    QMutexLocker locker(&mShared);
    mErrorMessage += stamped + QLatin1Char('\n');
}

// Counts a failure against its row and has the row refreshed. An empty entry counts without a log
// line, for items that LogRunSummary reports together at the end.
void DownloadWindow::ItemFailed(Task& task, int rowIndex, const QString& entry)
{
    if (!entry.isEmpty())
        Log(entry);
    {
        QMutexLocker locker(&mShared);
        ++mFailed[rowIndex];
    }
    task.UpdateUI({{QStringLiteral("UpdateDownloadStatus"), rowIndex}});
}

// ---- On the worker ----

void DownloadWindow::UITask_Run(Task& task)
{
    for (size_t position = 0;; ++position) {
        int rowIndex;
        {
            // The event-loop thread may append to the queue meanwhile, which can move its storage,
            // so the size and the entry are read under one hold of the lock.
            QMutexLocker locker(&mShared);
            if (position >= mDownloadQueue.size())
                break;
            rowIndex = mDownloadQueue[position];
        }
        const int items = int(mDownloaders[rowIndex]->ResourceSource()->ItemURLs.size());
        for (int item = 0; item < items; ++item) {
            DownloadResource(task, rowIndex, item);
            // An aborted run leaves without a summary or the "completed" message, so a run that
            // was replaced or closed shows no closing dialog.
            if (mAbortDownload)
                return;
            task.Yield();
        }
        task.Yield();
    }
    // Has to come before "completed", because TellRunEnd reads the log when that message arrives.
    LogRunSummary();
    task.UpdateUI({{QStringLiteral("DownloadStatus"), QStringLiteral("completed")}});
}

void DownloadWindow::LogRunSummary()
{
    int offline;
    QList<QPair<QString, int>> placeholders;
    {
        // The figures are copied out first because Log takes the same lock.
        QMutexLocker locker(&mShared);
        offline = mOfflineItems;
        placeholders = mPlaceholderItems;
    }
    if (offline > 0)
        Log(QStringLiteral("This computer is offline: ") + Files(offline) +
            QStringLiteral(" not downloaded. Connect it to the internet, then download again."));
    for (const auto& [host, items] : placeholders)
        Log(Files(items) + QStringLiteral(" from ") + host +
            QStringLiteral(" not downloaded: its address is a placeholder, not configured in this edition."));
}

// Handles one item, with the cheap checks before any request: file name, folder, file already
// there, https, placeholder host, offline. A return without ItemFailed leaves the failure count
// alone, as for a file already there or a cancelled request.
void DownloadWindow::DownloadResource(Task& task, int rowIndex, int itemIndex)
{
    ResourceClass& source = *mDownloaders[rowIndex]->ResourceSource();
    const QString address = source.ItemURLs[itemIndex];
    // Reduced to one safe path component, or empty.
    const QString fileName = Module_Global::FileNameFromURL(address);
    if (fileName.isEmpty()) {
        ItemFailed(task, rowIndex, NotDownloaded(address, QStringLiteral("the address names no file.")));
        return;
    }
    const QString folder = mFolders[rowIndex];
    if (folder.isEmpty()) {
        ItemFailed(task, rowIndex, QStringLiteral("Unable to access Documents/") + mAppName + QStringLiteral(" Resources/Model Answers/") +
                                       source.SourceName + QLatin1Char('/'));
        return;
    }
    const QString destination = QDir(folder).filePath(fileName);
    // Presence is enough, because a download is written to this name only from a complete reply.
    // The check stands before those on the address, so a file already there is no failure even if
    // its address is a plain http one.
    if (QFileInfo::exists(destination))
        return;
    const QUrl url(address);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        ItemFailed(task, rowIndex, NotDownloaded(address, QStringLiteral("only secure (https) addresses are downloaded.")));
        return;
    }
    // Told once a host, and once for being offline, at the run's end: no request for either.
    if (Reachability::IsPlaceholderHost(url.host())) {
        {
            QMutexLocker locker(&mShared);
            // One entry per host with a count, so twenty items on one host make a single line in
            // the log.
            const auto known = std::find_if(mPlaceholderItems.begin(), mPlaceholderItems.end(),
                                            [&](const auto& entry) { return entry.first == url.host(); });
            if (known == mPlaceholderItems.end())
                mPlaceholderItems.append({url.host(), 1});
            else
                ++known->second;
        }
        ItemFailed(task, rowIndex, QString());
        return;
    }
    // Adds to the total for the closing summary and to the row's failures, without a log line for
    // the item.
    const auto offline = [&] {
        {
            QMutexLocker locker(&mShared);
            ++mOfflineItems;
        }
        ItemFailed(task, rowIndex, QString());
    };
    // After the first item found offline, the rest of the run is counted without a request. With
    // 40 files to fetch, one is tried and 39 are passed over, and the summary says 40 files.
    // StartRun resets the total, so the next run tries the network again.
    bool wasOffline;
    {
        QMutexLocker locker(&mShared);
        wasOffline = mOfflineItems > 0;
    }
    if (wasOffline) {
        offline();
        return;
    }
    task.UpdateUI({{QStringLiteral("FileStatusLabel"), QStringLiteral("Downloading: ") + fileName}});

    HttpClient client;   // on this thread, with this thread's manager
    QObject::connect(&client, &HttpClient::ReceivingProgressed, [&task](qint64 received, qint64 total) {
        // Without a total from the server there is no percentage: the size so far shows instead.
        if (total > 0)
            task.UpdateUI({{QStringLiteral("FileProgressBar"), int(double(received) / double(total) * 100.0)}});
        else
            task.UpdateUI({{QStringLiteral("FileBytes"), received}});
    });
    {
        // Published before mAbortDownload is read below. A stop that came too early to find this
        // client has already set the flag, and the request is then not sent.
        QMutexLocker locker(&mShared);
        mClient = &client;
    }
    HttpRequest request;
    request.url = url;
    request.destinationFile = destination;   // written only from a complete 200 reply
    request.inactivityTimeoutSeconds = 10;
    request.wholeRequestLimitSeconds = 600;
    const HttpResult result = mAbortDownload ? HttpResult{} : client.SendAndWait(request);
    {
        // Withdrawn under the lock before the client goes out of scope, so the other thread cannot
        // call Cancel() on a destroyed object.
        QMutexLocker locker(&mShared);
        mClient = nullptr;
    }
    switch (result.outcome) {
    // A stopped request is no failure: nothing is logged or counted, and UITask_Run checks the
    // flag next.
    case HttpResult::Outcome::None:
    case HttpResult::Outcome::Cancelled:
        return;
    case HttpResult::Outcome::Error:
        // All three must hold before the computer itself is called offline. If it is online and
        // just this server is out of reach, the item gets its own log line and the run goes on to
        // the next.
        if (result.errorCode == HttpResult::NoNetwork && !result.connected && Reachability::ComputerIsOffline())
            offline();
        else
            ItemFailed(task, rowIndex, NotDownloaded(address, WhyNotDownloaded(result)));
        return;
    case HttpResult::Outcome::Reply:
        break;
    }
    task.UpdateUI({{QStringLiteral("FileProgressBar"), 100}});
    if (result.httpStatus != 200) {
        ItemFailed(task, rowIndex, NotDownloaded(address, WhyNotDownloaded(result)));
        return;
    }
    // Raised before the message is sent, because handling it compares this count with the number
    // of items to see whether everything has come.
    ++source.DownloadCount;
    task.UpdateUI({{QStringLiteral("UpdateDownloadStatus"), rowIndex}});
}

// ---- Back on the event-loop thread ----

void DownloadWindow::UITask_UpdateUI(const QVariantMap& args)
{
    // A map carries just the keys that changed, and each is looked for on its own. A new file's
    // name is handled first, so its reset of the bar comes before any value in the same map.
    if (args.contains(QStringLiteral("FileStatusLabel"))) {
        // A new file begins: its bar starts empty.
        mCurrentFileStatus = args.value(QStringLiteral("FileStatusLabel")).toString();
        mFileStatusLabel->setText(mCurrentFileStatus);
        mFileProgressBar->setRange(0, 100);
        mFileProgressBar->setValue(0);
    }
    if (args.contains(QStringLiteral("UpdateDownloadStatus")))
        UpdateDownloadStatus(args.value(QStringLiteral("UpdateDownloadStatus")).toInt());
    if (args.contains(QStringLiteral("FileProgressBar"))) {
        // Brings back the percentage scale in case a size without a total had switched the bar to
        // busy.
        mFileProgressBar->setRange(0, 100);
        mFileProgressBar->setValue(args.value(QStringLiteral("FileProgressBar")).toInt());
    }
    if (args.contains(QStringLiteral("FileBytes"))) {
        mFileProgressBar->setRange(0, 0);   // busy: the end is unknown
        // The size goes behind the remembered "Downloading: name" text and not the label's present
        // one, so that sizes do not pile up. 2,500,000 bytes show as 2.5MB.
        mFileStatusLabel->setText(mCurrentFileStatus + QStringLiteral(" (") +
                                  Module_Global::FormatNumber(args.value(QStringLiteral("FileBytes")).toLongLong() / 1000000.0,
                                                              QStringLiteral("####0.0")) +
                                  QStringLiteral("MB so far)"));
    }
    // A map without this key yields an empty text, so ordinary progress messages end here and the
    // rest runs at the end of a run.
    if (args.value(QStringLiteral("DownloadStatus")).toString().compare(QLatin1String("completed"), Qt::CaseInsensitive) != 0)
        return;
    if (mDownloadAll)
        DownloadFinishedToggleControls();
    else
        ToggleControls(false);
    // What a run left behind is tried again with one press, not row by row.
    if (!AllDownloaded())
        mDownloadAllButton->setEnabled(true);
    TellRunEnd();
    emit RunCompleted();
}

void DownloadWindow::TellRunEnd()
{
    const QString log = ErrorMessage();
    // The log holds every run of this window: a clean run after failed ones is not told as a
    // success while their failures stand in it.
    if (log.isEmpty()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Downloads completed successfully"));
        return;
    }
    // The whole log is written to its file, which opens in the desktop's text viewer; where
    // there is none, the program shows it.
    Module_FileManagement::ExportTextToFile(log, ErrorLogFile(), QString(), false);
    Platform::TheDialogs().MessageBox(QStringLiteral("Downloads completed with some errors"));
    // A true result means the desktop took the file, and nothing more is shown; otherwise the same
    // text appears in a window of the program, with the place of the file.
    if (Platform::TheDesktop().OpenFile(ErrorLogFile()))
        return;
    UpdateMessageWindow window(this);
    window.ShowText(QStringLiteral("Download Log"),
                    QStringLiteral("The log is kept in ") + QDir::toNativeSeparators(ErrorLogFile()) + QLatin1Char('.'), log);
}
