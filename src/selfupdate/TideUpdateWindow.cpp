/*
 * Offers the available updates with their notes, then downloads, checks and unpacks the chosen one
 * so that it can replace the program at quitting. The work is a chain of events: ChooseUpdate
 * fills the list, StartInstallation starts the socket, the received file goes to the unpacker, and
 * the unpacked folder becomes an UpdateInitiater handed to the application. mCurrentStage ties the
 * steps together: it decides what the OK button does, which late signals are ignored, and whether
 * closing keeps the download folder. It must therefore be set before work is stopped or the window
 * closes.
 */
#include "selfupdate/TideUpdateWindow.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "selfupdate/HTTPSocketAsync.h"
#include "selfupdate/Tide.h"
#include "selfupdate/TideLocale.h"
#include "selfupdate/UpdateChecker.h"
#include "selfupdate/UpdateInformation.h"
#include "selfupdate/UpdateInitiater.h"
#include "selfupdate/ZipShell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

namespace Tide {

namespace {

// The window deletes itself when closed; the QPointer then turns null, so Shared() makes a new one
// instead of using a dead pointer.
QPointer<TideUpdateWindow> sharedWindow;

// An allow list: an address with another scheme, such as file: or mailto:, is not passed to the
// desktop.
bool OpensInBrowser(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A link of the notes that asks for a new window lands here: it goes to the system's
// browser (web addresses only) and this page loads nothing.
class NewWindowPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // The answer is false in both cases, so the page stays empty and can serve the next link as
    // well.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (OpensInBrowser(url))
            Platform::TheDesktop().OpenURL(url.toString());
        return false;
    }
};

// The notes: shown as given, no script, and after the notes themselves no navigation.
class NotesPage final : public QWebEnginePage {
public:
    // mNewWindow is a member that also has this page as its parent. Members are destroyed before
    // the QObject base deletes its children, so it has left the child list by then and is not
    // deleted twice.
    NotesPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent), mNewWindow(profile, this)
    {
        // Set on this page's own settings, so other pages that share the profile keep theirs.
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    }
    // A permit for one navigation: DisplayVersionInfo sets it just before setHtml, and the next
    // main-frame request uses it up.
    bool Loading = false;

protected:
    // setHtml itself arrives here as a navigation. It finds Loading true, passes and clears it, so
    // a link clicked later in the notes finds false and is refused. A frame inside the notes is
    // refused without using up the permit.
    bool acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false;
        const bool pass = Loading;
        Loading = false;
        return pass;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return &mNewWindow; }

private:
    NewWindowPage mNewWindow;
};

// Plain text matters because names and versions from the update data end up in these labels:
// markup in them is shown as typed, not interpreted. The text is black whatever the desktop's
// theme, as it may lie on a picture.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, bool bold, bool wrap)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    // The layout's buttons are 20 high on a platform whose buttons draw smaller than ours.
    button->setGeometry(geometry.adjusted(0, -4, 0, 4));
    return button;
}

} // namespace

// One decimal, with a point in every locale: 12.345678 gives "12.3".
QString FormatMegabytes(double megabytes)
{
    return QString::number(megabytes, 'f', 1);
}

// Creates the window on first use or after the former one was deleted, and brings it to the front
// on each call. Callers that must not open it use Existing() or IsOpen().
TideUpdateWindow& TideUpdateWindow::Shared()
{
    if (!sharedWindow)
        sharedWindow = new TideUpdateWindow();
    // Made while the main window is active, it would otherwise open behind it.
    sharedWindow->BringToFront();
    return *sharedWindow;
}

void TideUpdateWindow::BringToFront()
{
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// mClosing is tested too, because the window can still be visible while Event_Closing removes its
// files.
bool TideUpdateWindow::IsOpen() { return sharedWindow && sharedWindow->isVisible() && !sharedWindow->mClosing; }

// Null when there is no window; unlike Shared() it neither creates nor shows one.
TideUpdateWindow* TideUpdateWindow::Existing() { return sharedWindow.data(); }

TideUpdateWindow::TideUpdateWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TideUpdateWindow"));
    setWindowTitle(TideLocale::kWindowTitle());
    setFixedSize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    lblMain = MakeLabel(this, QStringLiteral("Untitled"), {209, 14, 571, 20}, true, false);
    lblSecondary = MakeLabel(this, QStringLiteral("Untitled"), {209, 39, 571, 25}, false, true);
    Label1 = MakeLabel(this, TideLocale::kReleaseNotesLabel(), {209, 64, 571, 20}, true, false);

    hvNotes = new QWebEngineView(this);
    hvNotes->setObjectName(QStringLiteral("hvNotes"));
    // DisplayVersionInfo casts this view's page to NotesPage without a check, so no other kind of
    // page may be set here.
    hvNotes->setPage(new NotesPage(AutoFocusHTMLViewer::Profile(), hvNotes));
    hvNotes->setGeometry(209, 84, 571, 445);
    hvNotes->setContextMenuPolicy(Qt::NoContextMenu);

    lblVersions = MakeLabel(this, TideLocale::kVersionsLabel(), {20, 64, 161, 20}, true, false);
    lblVersions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pumUpdates = new QComboBox(this);
    pumUpdates->setGeometry(20, 84, 161, 24);
    // A first item becomes the current one and emits a change; it is added before the connection
    // below, so no selection is handled while the window is half built.
    pumUpdates->addItem(QStringLiteral("updates"));
    connect(pumUpdates, &QComboBox::currentIndexChanged, this, [this] { pumUpdates_SelectionChanged(); });

    btnSkipVersion = MakeButton(this, TideLocale::kSkipVersionButton(), {209, 555, 130, 20});
    btnCancel = MakeButton(this, TideLocale::kRemindMeLaterButton(), {518, 555, 125, 20});
    btnOK = MakeButton(this, TideLocale::kInstallButton(), {655, 555, 125, 20});
    // ChooseUpdate moves this button when no installation is possible and needs the original place
    // to put it back.
    mCancelGeometry = btnCancel->geometry();
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { HandleOKButton(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(btnSkipVersion, &QPushButton::clicked, this, [this] { btnSkipVersion_Pressed(); });

    // Shares its place with the Skip Version button (both start at x 209), so that button is
    // hidden whenever this message is shown.
    lblInstallMessage = MakeLabel(this, TideLocale::kDownloadingMessage(), {209, 550, 294, 30}, false, true);
    lblInstallMessage->hide();
    pbProgress = new QProgressBar(this);
    pbProgress->setGeometry(20, 555, 161, 16);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    pbProgress->hide();
    lblProgress = MakeLabel(this, QString(), {20, 572, 161, 20}, false, false);
    lblProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = lblProgress->font();
    small.setPointSize(10);
    lblProgress->setFont(small);

    tmrTimeout = new QTimer(this);
    tmrTimeout->setSingleShot(true);
    // The limit is for 15 seconds without progress, not for the whole download: each progress
    // report starts the timer again.
    tmrTimeout->setInterval(15000);
    connect(tmrTimeout, &QTimer::timeout, this, [this] { tmrTimeout_Action(); });

    hsSocket = new HTTPSocketAsync(this);
    // StartInstallation checks the scheme of the first address only, so a redirect must not lead
    // the download elsewhere.
    hsSocket->FollowRedirects = false;
    connect(hsSocket, &HTTPSocketAsync::ReceivingProgressed, this, &TideUpdateWindow::hsSocket_ReceivingProgressed);
    connect(hsSocket, &HTTPSocketAsync::FileReceived, this, &TideUpdateWindow::hsSocket_FileReceived);
    connect(hsSocket, &HTTPSocketAsync::Error, this, &TideUpdateWindow::hsSocket_Error);

    shZipper = new ZipShell(this);
    connect(shZipper, &ZipShell::DecompressCompleted, this, &TideUpdateWindow::shZipper_DecompressCompleted);
    connect(shZipper, &ZipShell::Error, this, &TideUpdateWindow::shZipper_Error);

    setTabOrder(hvNotes, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnSkipVersion);
    setTabOrder(btnSkipVersion, pumUpdates);
}

TideUpdateWindow::~TideUpdateWindow()
{
    // Covers a window destroyed without being closed; mClosing keeps the clean-up from running
    // twice.
    if (!mClosing)
        Event_Closing();
}

// If a wait is already running, it starts over with the new length.
void TideUpdateWindow::SetTimeoutMilliseconds(int milliseconds) { tmrTimeout->setInterval(milliseconds); }

// An empty name is filled with the general wording, which then stays until SetAppName is called
// again.
QString TideUpdateWindow::AppName()
{
    if (mAppName.isEmpty())
        mAppName = TideLocale::kThisApplication();
    return mAppName;
}

// Can be called again on an open window: the button places, the label sizes and the list are all
// set anew. An empty list leaves the index at -1, and no update is displayed.
void TideUpdateWindow::ChooseUpdate(UpdateChecker* checker, std::vector<std::shared_ptr<UpdateInformation>> updates)
{
    mChecker = checker;
    mCurrentStage = Stage::ChoosingUpdate;
    // Decided before anything is offered: a build tree or a system install is never
    // replaced, so it gets the notes and where the new version comes from, but no install.
    mCanInstall = !BundleFolderOf(RunningExecutablePath()).isEmpty();
    btnOK->setVisible(mCanInstall);
    // The install button is hidden in that case, so the remaining button takes its place in the
    // corner.
    btnCancel->setGeometry(mCanInstall ? mCancelGeometry : btnOK->geometry());
    // The notice that says where the version comes from takes a second line from the notes.
    const int secondLine = mCanInstall ? 0 : 15;
    // With the extra 15 the notice is 40 high and ends where the heading starts, at 79. The notes
    // move to 99 and shrink to 430, so their lower edge stays at 529.
    lblSecondary->resize(571, 25 + secondLine);
    Label1->move(209, 64 + secondLine);
    hvNotes->setGeometry(209, 84 + secondLine, 571, 445 - secondLine);
    // Newest first; equal versions keep the manifest's order.
    std::stable_sort(updates.begin(), updates.end(), [](const auto& a, const auto& b) {
        return a->VersionAsDouble() > b->VersionAsDouble();
    });
    mUpdates = std::move(updates);

    // Clearing and filling would emit changes for half-filled lists. Signals stay blocked until
    // the index is -1, so that going to 0 is a real change and is handled once.
    QSignalBlocker blocker(pumUpdates);
    pumUpdates->clear();
    for (const auto& update : mUpdates)
        pumUpdates->addItem(update->Version);
    pumUpdates->setCurrentIndex(-1);
    blocker.unblock();
    pumUpdates->setCurrentIndex(0);
    // Displays the first update if the index change above did not already do so.
    if (pumUpdates->currentIndex() == 0 && !mCurrentUpdate)
        pumUpdates_SelectionChanged();

    const bool several = mUpdates.size() > 1;
    lblVersions->setVisible(several);
    pumUpdates->setVisible(several);
}

// Makes `update` the one whose late image or notes refresh the window; null just lets go of the
// former one. Without the disconnect, an update chosen earlier could still call in. The handlers
// compare the sender as well, and capture only `this`, so they do not keep the record alive.
void TideUpdateWindow::SetCurrentUpdate(const std::shared_ptr<UpdateInformation>& update)
{
    if (mCurrentUpdate)
        mCurrentUpdate->disconnect(this);
    mCurrentUpdate = update;
    if (!update)
        return;
    UpdateInformation* record = update.get();
    connect(record, &UpdateInformation::ImageReceived, this, [this](UpdateInformation* sender) {
        if (mCurrentUpdate && sender == mCurrentUpdate.get())
            ChangeBackgroudImage(*mCurrentUpdate);
    });
    connect(record, &UpdateInformation::ReleaseNotesReceived, this, [this](UpdateInformation* sender) {
        if (mCurrentUpdate && sender == mCurrentUpdate.get())
            DisplayVersionInfo(*mCurrentUpdate);
    });
}

void TideUpdateWindow::pumUpdates_SelectionChanged()
{
    SetCurrentUpdate(nullptr);
    const int row = pumUpdates->currentIndex();
    if (row >= 0 && row < int(mUpdates.size())) {
        const std::shared_ptr<UpdateInformation> update = mUpdates.at(row);
        // Displayed before it is connected, so a signal raised during the display cannot enter
        // DisplayVersionInfo a second time.
        DisplayVersionInfo(*update);
        SetCurrentUpdate(update);
        return;
    }
    // An index without an update goes back to the first row, which calls this method again. At row
    // 0 already, nothing changes and no signal follows, so this cannot loop.
    if (pumUpdates->count() > 0)
        pumUpdates->setCurrentIndex(0);
}

// Runs on selection and again when the release notes arrive, so it must be repeatable: all texts
// are built anew from the update.
void TideUpdateWindow::DisplayVersionInfo(UpdateInformation& update)
{
    // Must precede setHtml, or the page would refuse the notes.
    static_cast<NotesPage*>(hvNotes->page())->Loading = true;
    SetAppName(update.AppName);
    QString secondary;
    // One entry is named in the question; with several, the general wording is used and the list
    // shows the versions.
    if (pumUpdates->count() == 1)
        secondary = TideLocale::kSecondaryNoticeOne().replace(QLatin1String("<<NewVersion>>"), update.Version);
    else
        secondary = TideLocale::kSecondaryNoticeMultiple();
    // Replaces either wording above; <<ThisVersion>> is filled in further down for all three.
    if (!mCanInstall)
        secondary = TideLocale::kCannotInstallNotice()
                        .replace(QLatin1String("<<NewVersion>>"), update.Version)
                        .replace(QLatin1String("<<Website>>"), Module_Global::App_().Website);
    lblMain->setText(TideLocale::kMainNotice().replace(QLatin1String("<<AppName>>"), AppName()));
    lblSecondary->setText(secondary.replace(QLatin1String("<<ThisVersion>>"), AppVersionString()));
    ChangeBackgroudImage(update);
    // A few KB at most, and a long word breaks at the edge rather than widening the page.
    mShownNotes = Module_Global::ShortenedHTMLForDisplay(update.DisplayReleaseNotes());
    hvNotes->setHtml(QStringLiteral("<style>body { overflow-wrap: anywhere; }</style>") + mShownNotes);
}

// Uses the update's own picture, or else the checker's default with the default's own transparency
// setting. With neither, a null picture clears the background.
void TideUpdateWindow::ChangeBackgroudImage(UpdateInformation& update)
{
    bool faded = update.UseTransparency;
    QImage picture = update.Image();
    if (picture.isNull() && mChecker) {
        picture = mChecker->DefaultImage;
        faded = mChecker->DefaultUseTransparency;
    }
    if (!picture.isNull() && faded) {
        QImage copy(picture.size(), QImage::Format_ARGB32_Premultiplied);
        // Both images need the same ratio for the drawing to fill the copy: 1600x1200 pixels at
        // ratio 2 count as 800x600 in each.
        copy.setDevicePixelRatio(picture.devicePixelRatio());
        copy.fill(Qt::transparent);
        QPainter painter(&copy);
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, picture);
        // The painter must be finished before the copy is shared by the assignment below.
        painter.end();
        picture = copy;
    }
    SetBackgroundImage(picture);
}

void TideUpdateWindow::SetBackgroundImage(const QImage& picture)
{
    mBackgroundImage = picture;
    update();
}

// The picture is stretched to the window, whatever its proportions.
void TideUpdateWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!mBackgroundImage.isNull())
        painter.drawImage(rect(), mBackgroundImage);
    painter.setPen(QPen(Qt::black, 1));
    const QRect notes = hvNotes->geometry();
    // The frame lies one pixel outside the notes, which would cover it otherwise. Notes at 209,84
    // sized 571x445 give a rectangle from 208,83 to 780,529, as drawRect's outline reaches one
    // pixel beyond the given width and height.
    painter.drawRect(notes.left() - 1, notes.top() - 1, notes.width() + 1, notes.height() + 1);
}

void TideUpdateWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape is the cancel button's, as on a dialog.
    if (event->key() == Qt::Key_Escape && btnCancel->isVisible() && btnCancel->isEnabled()) {
        btnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TideUpdateWindow::closeEvent(QCloseEvent* event)
{
    // The window has no close box; closed by the program quitting (or the window manager)
    // before an update was ready, it stops its work as a cancel would, without quitting.
    if (!mClosing && mCurrentStage != Stage::ReadyToQuit && mCurrentStage != Stage::Cancelled) {
        // Set before StopWork, so that signals from the stopped work find the stage Cancelled.
        mCurrentStage = Stage::Cancelled;
        StopWork();
    }
    // Already done when the close came through CloseWindow.
    if (!mClosing)
        Event_Closing();
    event->accept();
}

// One button for two steps: it starts the installation while choosing and quits once the update is
// ready. In other stages a click does nothing.
void TideUpdateWindow::HandleOKButton()
{
    if (!mCanInstall)
        return;
    if (mCurrentStage == Stage::ChoosingUpdate)
        StartInstallation();
    else if (mCurrentStage == Stage::ReadyToQuit) {
        // The application holds the only reference from now on: its release at quitting
        // starts the replacement, whenever this window goes.
        StartUpdate(std::move(mInitiater));
        QuitApplication();
    }
}

// Any answer but the action button counts as a refusal.
bool TideUpdateWindow::UserConfirmsRequiredPayment(const UpdateInformation& update)
{
    if (!update.RequiresPayment)
        return true;
    MessageDialogSpec spec;
    spec.message = TideLocale::kPaymentRequiredMessage();
    spec.actionCaption = TideLocale::kProceedButton();
    spec.showCancel = true;
    return Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action;
}

// Nothing in the window changes until a binary is found and any payment is confirmed, so a refusal
// up to there leaves the choice open. After that, a failure ends in Cancel, which closes the
// window, or in ShowError, which keeps it open with the reason.
void TideUpdateWindow::StartInstallation()
{
    // Cleared first, so an attempt that stops early does not leave an earlier choice behind.
    SelectedUpdate.reset();
    mSelectedBinary = nullptr;
    const int row = pumUpdates->currentIndex();
    if (row < 0 || row >= int(mUpdates.size()))
        return;
    const std::shared_ptr<UpdateInformation> update = mUpdates.at(row);
    const BinaryInformation* binary = update->PlatformBinarySameBitness();
    if (!binary)
        return;
    if (!UserConfirmsRequiredPayment(*update))
        return;
    SelectedUpdate = update;
    mSelectedBinary = binary;

    btnOK->setEnabled(false);
    btnCancel->setText(TideLocale::kStopButton());
    btnSkipVersion->hide();
    pbProgress->show();
    lblInstallMessage->show();
    pumUpdates->setEnabled(false);
    mCurrentStage = Stage::InstallingUpdate;

    if (!XcopySupported()) {
        Cancel();
        return;
    }
    // Only an installed program folder that this account can write is ever replaced.
    QString refusal;
    // The parent folder must be writable too, since the old and new copies stand beside the bundle
    // during the swap: for /home/user/Tarnwick that is /home/user. TrueExecutableFile throws when
    // the program runs from no bundle, and its message becomes the refusal.
    try {
        const QString bundle = TrueExecutableFile();
        const QFileInfo parent(QFileInfo(bundle).absolutePath());
        if (!parent.isWritable() || !IsWriteableRecursive(bundle))
            refusal = QStringLiteral("Error. No write permission. To update, please open ") + Module_Global::App_().Name
                + QStringLiteral(" ") + QStringLiteral("with an account with Administrator rights and recheck for updates.");
    } catch (const TideException& error) {
        refusal = error.Message();
    }
    if (!refusal.isEmpty()) {
        qCInfo(tideLog) << "TideUpdateWindow.HandleOKButton";
        qCInfo(tideLog) << "IsWriteableRecursive false";
        Platform::TheDialogs().MessageBox(refusal);
        Cancel();
        return;
    }
    // The archive keeps the name its address gives, reduced to one safe file name.
    QString fileName = mSelectedBinary->FileName();
    if (!Module_FileManagement::IsSafeFileName(fileName))
        fileName = QStringLiteral("update.zip");

    lblInstallMessage->setText(TideLocale::kDownloadingMessage());
    try {
        const QString downloadFolder = GetTemporaryFolder();
        // Listed as soon as it exists, so a failure in a later step still gets the folder removed
        // at closing.
        mDeleteOnCancel.append(downloadFolder);
        // Held while this window uses the folder, so that a start of the program leaves it.
        mDownloadLock = std::make_unique<QLockFile>(QDir(downloadFolder).filePath(DownloadLockName()));
        mDownloadLock->tryLock(0);
        mDownloadFile = QDir(downloadFolder).filePath(fileName);
        // The archive has its own list because it goes at closing even when the unpacked update
        // stays.
        mDeleteOnClose.append(mDownloadFile);
    } catch (const std::exception& error) {
        ShowError(ErrorMessage(error));
        return;
    }
    const QUrl address(mSelectedBinary->URL);
    // ShowError leaves the stage at ShowingError, so the folder just made is removed when the
    // window closes.
    if (address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        ShowError(QStringLiteral("The update's address is not a secure (https) address."));
        return;
    }
    hsSocket->Get(mSelectedBinary->URL, mDownloadFile, true);
    tmrTimeout->start();
}

// Megabytes are decimal here. 2500000 of 10000000 bytes set the bar to 250 of 1000 and the text to
// "2.5MB of 10.0MB".
void TideUpdateWindow::hsSocket_ReceivingProgressed(qint64 bytesReceived, qint64 totalBytes)
{
    if (mCurrentStage == Stage::Cancelled)
        return;
    const double received = bytesReceived / 1000000.0;
    // The bar counts thousandths of the whole, so it moves with every report whatever the
    // archive's size (counted in whole megabytes it stood still below one and filled early);
    // without a total it shows as busy.
    pbProgress->setRange(0, totalBytes > 0 ? 1000 : 0);
    if (totalBytes > 0)
        pbProgress->setValue(int(std::min<qint64>(1000, bytesReceived * 1000 / totalBytes)));
    // Without a total from the server, the size so far says that the download moves.
    lblProgress->setText(totalBytes > 0 ? FormatMegabytes(received) + QStringLiteral("MB of ") +
                                              FormatMegabytes(totalBytes / 1000000.0) + QStringLiteral("MB")
                                        : TideLocale::kReceivedSoFarMessage().replace(QLatin1String("<<Received>>"),
                                                                                      FormatMegabytes(received)));
    tmrTimeout->start();
}

void TideUpdateWindow::hsSocket_FileReceived(const QString&, int httpStatus, const QString& file)
{
    if (mCurrentStage == Stage::Cancelled)
        return;
    // Busy display: checking and unpacking report no progress to this window.
    pbProgress->setRange(0, 0);
    tmrTimeout->stop();
    if (httpStatus != 200 || file.isEmpty()) {
        ShowError(QString());
        return;
    }
    // Letter case and surrounding spaces in the given hash do not matter. A file that cannot be
    // read hashes to the empty text, which does not match a 32-digit hash.
    if (HashOfFile(file).compare(mSelectedBinary->Hash.trimmed(), Qt::CaseInsensitive) != 0) {
        ShowError(TideLocale::kBadDownloadMessage());
        return;
    }
    lblInstallMessage->setText(TideLocale::kProcessingFileMessage());
    // Lies inside the download folder, which is listed for removal earlier. By its own turn it may
    // be gone already, and DeleteRecursive leaves a missing item alone.
    const QString unpackFolder = QFileInfo(file).absoluteDir().filePath(QStringLiteral("decompressed"));
    mDeleteOnCancel.append(unpackFolder);
    shZipper->Decompress(file, unpackFolder);
}

void TideUpdateWindow::shZipper_DecompressCompleted(const QString& zipFile, const QString& containingFolder)
{
    // Done before the stage is tested, so the archive goes even after a cancel.
    QFile::remove(zipFile);
    if (mCurrentStage == Stage::Cancelled)
        return;
    const QFileInfoList entries = QDir(containingFolder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    if (entries.isEmpty() || !SelectedUpdate) {
        ShowError(QString());
        return;
    }
    QString bundle;
    // Takes the first real folder in name order. From ".info", "_extra", "Tarnwick" and
    // "readme.txt" it picks "Tarnwick"; a link to a folder does not count.
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('_')))
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            bundle = entry.absoluteFilePath();
            break;
        }
    }
    if (bundle.isEmpty()) {
        ShowError(QStringLiteral("The downloaded update holds no program to install."));
        return;
    }
    // A folder that holds no program would leave the user with none after the swap.
    QString executable = mSelectedBinary->ExecutableName.trimmed();
    // Without a name in the update data, the new program is expected to be called like the running
    // one.
    if (executable.isEmpty())
        executable = QFileInfo(RunningExecutablePath()).fileName();
    const QFileInfo program(QDir(bundle).filePath(QStringLiteral("bin/") + executable));
    // The name is tested as well as the file, because it is joined to "bin/" and kept for the
    // replacement.
    if (!Module_FileManagement::IsSafeFileName(executable) || !program.isFile() || !program.isExecutable()
        || !QFileInfo(QDir(bundle).filePath(QStringLiteral("Resources"))).isDir()) {
        ShowError(QStringLiteral("The downloaded update holds no program to install."));
        return;
    }
    // Created only after all checks have passed, since releasing an initiater that was not
    // cancelled can start the replacement.
    mInitiater = std::make_shared<UpdateInitiater>();
    mInitiater->ReplacementAppFolder = bundle;
    mInitiater->ReplacementExecutableName = executable;
    GetReadyToQuit();
}

void TideUpdateWindow::shZipper_Error()
{
    if (mCurrentStage == Stage::Cancelled)
        return;
    // The unpack says why it refused the archive (an entry outside its folder, a link leading
    // out, far too large): the user is told that, not just that an error occurred.
    const QString reason = shZipper->LastFailure().trimmed();
    ShowError(reason.isEmpty() ? QString() : QStringLiteral("The downloaded update was not installed. ") + reason);
}

// The stage set at the end gives the OK button its second meaning and makes Event_Closing keep the
// unpacked folder.
void TideUpdateWindow::GetReadyToQuit()
{
    btnOK->setEnabled(true);
    btnOK->setText(TideLocale::kQuitButton());
    btnCancel->show();
    btnCancel->setText(TideLocale::kCancelButton());
    pbProgress->hide();
    lblInstallMessage->show();
    lblInstallMessage->setText(TideLocale::kReadyMessage());
    mCurrentStage = Stage::ReadyToQuit;
}

// Ends the attempt: the install button is disabled, and the remaining one, now Try Later, still
// runs Cancel. A blank message becomes the general one.
void TideUpdateWindow::ShowError(const QString& message)
{
    const QString text = message.trimmed().isEmpty() ? TideLocale::kGenericErrorMessage() : message;
    lblInstallMessage->show();
    lblInstallMessage->setText(text);
    // A reason of several lines takes the room down to the window's edge; the whole of one
    // longer still is in its tooltip.
    const int room = height() - lblInstallMessage->y() - 2;
    const int needed = lblInstallMessage->heightForWidth(lblInstallMessage->width());
    // The label starts at y 550 in a window 600 high, so the room is 48. A text needing 45 gets
    // 45; one needing 90 gets 48 and the tooltip. The label never shrinks below its present
    // height, and the upper bound of at least 30 keeps the clamp's limits in order.
    lblInstallMessage->resize(lblInstallMessage->width(), std::clamp(needed, lblInstallMessage->height(), std::max(room, 30)));
    lblInstallMessage->setToolTip(needed > room ? text : QString());
    pbProgress->hide();
    btnOK->setEnabled(false);
    btnCancel->setText(TideLocale::kTryLaterButton());
    btnSkipVersion->hide();
    mCurrentStage = Stage::ShowingError;
}

void TideUpdateWindow::hsSocket_Error(int errorNumber, const QString& message)
{
    // Otherwise the timeout could later replace this message with its own.
    tmrTimeout->stop();
    const QString text = message.isEmpty() ? TideLocale::kGenericErrorMessage() : message;
    // The number follows the text: "Host not found" with 3 reads "Host not found  (3)".
    ShowError(text + QStringLiteral("  (") + QString::number(errorNumber) + QLatin1Char(')'));
}

void TideUpdateWindow::tmrTimeout_Action()
{
    // The transfer is ended before the message appears, so that it does not go on behind an error
    // already shown.
    hsSocket->Disconnect();
    ShowError(TideLocale::kTimedOutMessage());
}

// Shared by Cancel and closeEvent, which both set the stage to Cancelled first. It neither closes
// the window nor removes files; Event_Closing does that.
void TideUpdateWindow::StopWork()
{
    SelectedUpdate.reset();
    if (mInitiater) {
        // Must come before the release: letting go of an initiater that is still active starts the
        // replacement.
        mInitiater->Cancel();
        mInitiater.reset();
    }
    CancelUpdate();
    hsSocket->Disconnect();
    if (shZipper->IsRunning())
        shZipper->Close();
    tmrTimeout->stop();
}

void TideUpdateWindow::Cancel()
{
    mCurrentStage = Stage::Cancelled;
    StopWork();
    // Declining a required update ends the program if the checker asks for that; otherwise just
    // this window closes.
    if (mChecker && mChecker->QuitOnCancelIfRequired && mChecker->Result() == UpdateChecker::RequiredUpdateOffered)
        QuitApplication();
    else
        CloseWindow();
}

void TideUpdateWindow::btnSkipVersion_Pressed()
{
    const int row = pumUpdates->currentIndex();
    if (row < 0 || row >= int(mUpdates.size()))
        return;
    const std::shared_ptr<UpdateInformation> update = mUpdates.at(row);
    // A running version below the update's minimum may not skip it: 2.19 with a minimum of 2.21
    // gets the message.
    if (!update->MinimumRequiredVersion.isEmpty()) {
        double running = 0, minimum = 0;
        try {
            running = VersionToDouble(AppVersionString());
            minimum = VersionToDouble(update->MinimumRequiredVersion);
        } catch (const TideException&) {
            // A version text that cannot be read sets no minimum: the comparison below is then
            // false and skipping is allowed.
            minimum = 0;
        }
        if (running < minimum) {
            Platform::TheDialogs().MessageBox(
                TideLocale::kCannotSkipVersionsMessage().replace(QLatin1String("<<Version>>"), update->MinimumRequiredVersion));
            return;
        }
    }
    if (mChecker)
        mChecker->IgnoreVersion(update->Version);
    // The last offer was skipped, so there is nothing left to show.
    if (pumUpdates->count() == 1) {
        SelectedUpdate.reset();
        CancelUpdate();
        CloseWindow();
        return;
    }
    // The list and the combo box must lose the same row, as the row number is the index into
    // mUpdates.
    mUpdates.erase(mUpdates.begin() + row);
    QSignalBlocker blocker(pumUpdates);
    pumUpdates->removeItem(row);
    // Going through -1 makes the step to 0 a change even if row 0 was the one removed, so the next
    // update is displayed.
    pumUpdates->setCurrentIndex(-1);
    blocker.unblock();
    pumUpdates->setCurrentIndex(0);
}

namespace {
// The way to end the program is supplied from outside. With neither function set, QuitApplication
// quits nothing.
std::function<void()> quitProgram;
std::function<void()> quitHandler;
}

void TideUpdateWindow::SetQuitProgram(std::function<void()> quit) { quitProgram = std::move(quit); }
void TideUpdateWindow::SetQuitHandlerForTests(std::function<void()> handler) { quitHandler = std::move(handler); }

void TideUpdateWindow::QuitApplication()
{
    // The program quits after this event, which closes this window in its present stage.
    if (mCurrentStage == Stage::Cancelled)
        CloseWindow();
    // The test handler takes the place of the real quit, so a test's process keeps running.
    if (quitHandler) {
        quitHandler();
        return;
    }
    if (quitProgram)
        quitProgram();
}

void TideUpdateWindow::CloseWindow()
{
    // Runs before close(), so closeEvent finds mClosing set and does not stop the work or clean up
    // again.
    if (!mClosing)
        Event_Closing();
    close();
}

// Runs once per window, from whichever comes first: CloseWindow, closeEvent or the destructor. The
// stage must be final by then, as it decides what is deleted.
void TideUpdateWindow::Event_Closing()
{
    mClosing = true;
    try {
        // Only an update ready to install keeps its folder: after an error it goes as well.
        if (mCurrentStage != Stage::ReadyToQuit) {
            // The lock file lies in the folder about to be removed, so it is let go first.
            mDownloadLock.reset();
            for (const QString& item : mDeleteOnCancel)
                DeleteRecursive(item);
        }
        for (const QString& item : mDeleteOnClose)
            DeleteRecursive(item);
    } catch (const std::exception& error) {
        qCWarning(tideLog) << "The update's temporary files were not all removed:" << ErrorMessage(error);
    }
    SetCurrentUpdate(nullptr);
}

} // namespace Tide
