#include "application/App.h"

#include "app/AppClass.h"
#include "app/BuildInfo.h"
#include "app/EditionSettings.h"
#include "app/FileTypes.h"
#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "app/Pictures.h"
#include "about/win_About.h"
#include "bridge/ProgramScheme.h"
#include "bugreport/BR_clsBugReporter.h"
#include "games/Module_Games.h"
#include "html/Module_Web.h"
#include "lookups/LoadResourcesThread.h"
#include "lookups/LookupThreads.h"
#include "navigation/PageNavigation.h"
#include "mainwindow/TarnwickWindow.h"
#include "updates/ContentUpdateCheck.h"
#include "menus/MainMenuBar.h"
#include "menus/MenuHandlers.h"
#include "papers/DBGroupsClass.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"
#include "platform/Sqlite.h"
#include "platform/Termination.h"
#include "selfupdate/Tide.h"
#include "selfupdate/TideUpdateWindow.h"
#include "settings/cc_AccountSettings.h"
#include "settings/cc_ResourcesFolder.h"
#include "store/Module_Database.h"
#include "store/StoreRecovery.h"
#include "submissions/UserSubmittedWindowParts.h"
#include "sync/Module_Synchronisation.h"
#include "themes/Module_Themes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QQuickWindow>
#include <QSessionManager>
#include <QTimer>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <unistd.h>

namespace {

// Whether `flags`, as QTWEBENGINE_CHROMIUM_FLAGS holds them (split at any white space), hold `flag`.
bool HasEngineFlag(const QByteArray& flags, const QByteArray& flag) { return flags.simplified().split(' ').contains(flag); }

// Every page the program shows is one of its own files, so one render process serves them
// all: a page switched to finds the process running, with its fonts, glyphs and compiled
// scripts warm, where each viewer would otherwise start a cold one. Read when the first web
// view is made.
void ShareOneRenderProcess()
{
    const char* name = "QTWEBENGINE_CHROMIUM_FLAGS";
    const QByteArray flag("--process-per-site");
    const QByteArray flags = qgetenv(name);
    if (!HasEngineFlag(flags, flag))
        qputenv(name, flags.isEmpty() ? flag : flags + ' ' + flag);
}

// A renderer chosen in the environment stays.
bool SoftwareRendererChosen(const QStringList& arguments)
{
    return !qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND")
        && App::ViewsPaintedInSoftware(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), arguments);
}

// The reporter of errors a part of the program reports itself: it names this edition, which
// must have been built, and damage of the user data is left to its own prompt, shown once.
void ReportWithEdition(const std::exception* error, const QString& type, const QString& location, const QString& message)
{
    if (error && StoreRecovery::IsDamageAlreadyShown(*error))
        return;
    const AppClass& app = *RequireObject(Module_Global::ActiveApp.get(), "Module_Global.ActiveApp");
    BR_clsBugReporter reporter;
    reporter.sCompanyName = Edition::Settings().makerName;
    reporter.sProductName = app.Name;
    reporter.sEmailAddress = app.SupportEmail;
    reporter.dtOccurred = Clock::Now();
    if (error)
        reporter.Report(*error, QString(), QString());
    else
        reporter.Report(type, location, message);
}

} // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    ShareOneRenderProcess();
    // Known to the engine before its first object is made.
    ProgramScheme::Register();
    // Read when the first web view is made.
    if (SoftwareRendererChosen(arguments()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    setApplicationName(PackageInfo());
    setApplicationVersion(ShortVersion());
    setOrganizationName(QStringLiteral("Tarnwick"));
    // The shared menu bar exists from the start; the main window installs it.
    TheMainMenuBar();
    GuardedCall::SetUnhandledExceptionHandler([this](const std::exception& error) { return Event_UnhandledException(error); });
    Module_ErrorHandling::SetBugReporter(ReportWithEdition);
    for (const auto& [table, schema] : Module_Synchronisation::StoreTables())
        Module_Database::AddUserDataTable(schema);
    Module_Database::SetUserDataUpgrade([this] { CheckUserDataSchema(); });
    // The page messages of the subsystems above the page bridge.
    Module_Games::RegisterPageMessages();
    UserSubmittedWindow::RegisterPageMessages();
    Tide::SetPendingUpdateHolder(&UpdateInitiater);
    Tide::TideUpdateWindow::SetQuitProgram([this] { QTimer::singleShot(0, this, [this] { QuitProgram(); }); });
}

bool App::ViewsPaintedInSoftware(const QByteArray& engineFlags, const QStringList& arguments)
{
    const QByteArray flag("--disable-gpu");
    return HasEngineFlag(engineFlags, flag) || arguments.contains(QString::fromLatin1(flag));
}

bool App::EngineRefusesToStart(bool root, const QByteArray& engineFlags, bool sandboxDisabled, const QStringList& arguments)
{
    const QByteArray flag("--no-sandbox");
    return root && !sandboxDisabled && !HasEngineFlag(engineFlags, flag) && !arguments.contains(QString::fromLatin1(flag));
}

bool App::LeaveOutGL(const QStringList& arguments)
{
    if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") || !SoftwareRendererChosen(arguments))
        return false;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return true;
}

App::~App()
{
    Module_Database::SetUserDataUpgrade({});
    Tide::TideUpdateWindow::SetQuitProgram({});
    Tide::SetPendingUpdateHolder(nullptr);
    Module_ErrorHandling::SetBugReporter({});
    GuardedCall::SetUnhandledExceptionHandler({});
}

App* App::Instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

TarnwickWindow* App::MainWindow() const { return qobject_cast<TarnwickWindow*>(PageNavigation::MainWindowWidget()); }

QString App::ShortVersion() { return QStringLiteral("2.19.0"); }
QString App::PackageInfo() { return QStringLiteral("Tarnwick"); }
QString App::LongVersion() const { return Edition::Settings().longVersion; }
QString App::TidePublicKey() const { return Edition::Settings().tidePublicKey; }

QString App::FullVersion() const
{
    return QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

QDateTime App::BuildDateTime() const
{
    return QDateTime::fromSecsSinceEpoch(BuildInfo::BuildEpochSeconds(), QTimeZone::systemTimeZone());
}

int App::Main(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const bool withoutGL = LeaveOutGL(arguments);
    // Pages share one GL context between their views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    FileTypes::InitFileTypes();
    App app(argc, argv);
    // Programs the user opens from here choose their own.
    if (withoutGL)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    app.AddMenuHandlers();
    return app.Run();
}

int App::Run()
{
    // A termination request from the session or a terminal closes the windows and quits
    // through the closing step, so the preferences and the backup are not lost. One that comes
    // while a prompt of the opening shows ends that prompt, and the opening stops.
    // quit() is ignored until the main loop runs; exit() ends a prompt's loop as well.
    Termination::Install(*this, [this] {
        StoreRunningTestUnasked();
        closeAllWindows();
        exit(0);
    });
#ifndef QT_NO_SESSIONMANAGER
    // A session ending through the session manager stores a running test the same way.
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { StoreRunningTestUnasked(); });
#endif
    if (!Paths::HomeFolderIsSet()) {
        const QString message = PackageInfo()
            + QStringLiteral(" cannot start because this account has no home folder (HOME is not set), so there is no "
                             "place to keep your study data. Start it from your desktop session, or set HOME.");
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        Platform::TheDialogs().MessageBox(message);
        return 1;
    }
    // The engine ends the process at its first page, before any window shows, with a line that
    // only a terminal would show.
    if (EngineRefusesToStart(geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                             qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), arguments())) {
        const QString message = PackageInfo()
            + QStringLiteral(" cannot start as the root user: the web engine that shows its pages does not run as root with "
                             "its sandbox on. Start it from your own user account or, where root is the only account (a "
                             "container), with the sandbox off: QTWEBENGINE_DISABLE_SANDBOX=1 ")
            + QFileInfo(applicationFilePath()).fileName();
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        Platform::TheDialogs().MessageBox(message);
        return 1;
    }

    // A start that did not finish, by a failure, the user's choice or a termination request,
    // ends with a failure status.
    const bool opened = OpenGuarded() && !Termination::Requested();
    int status = opened ? 0 : 1;
    if (opened) {
        RunGuardedCall([&] { MakeDefaultView(); });
        if (Termination::Requested())
            closeAllWindows();
        else if (MainWindow())
            status = exec();
    }
    Event_Closing();
    return status;
}

void App::StoreRunningTestUnasked()
{
    TarnwickWindow* window = MainWindow();
    if (!window)
        return;
    try {
        window->EndRunningTest(false);
    } catch (const std::exception&) {
        // The program is being ended: there is nobody to tell, and the quit goes on.
    }
}

bool App::OpenGuarded()
{
    try {
        return Event_Opening();
    } catch (const std::exception& error) {
        // Nothing after a failed opening can work: say what happened and quit.
        Platform::TheDialogs().MessageBox(ErrorMessage(error) + QStringLiteral("\nApp.Opening"));
    }
    return false;
}

void App::MakeDefaultView()
{
    auto* window = new TarnwickWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The update checker, the daily content check and the lookup builds, once the window is up
    // and its first page has drawn.
    window->StartOpeningServicesAfterFirstPage();
}

QString App::AppDataFolder()
{
    if (!mAppDataFolder.isEmpty())
        return mAppDataFolder;
    mAppDataFolder = QDir(Paths::ApplicationDataFolder()).filePath(Module_Global::App_().Name);
    if (!QFileInfo(mAppDataFolder).isDir() && !QDir().mkpath(mAppDataFolder)) {
        const int number = errno;
        Platform::TheDialogs().MessageBox(QStringLiteral("IOException. Unable to create ") + QDir::toNativeSeparators(mAppDataFolder)
                                          + QStringLiteral(" folder. ") + QString::number(number) + QStringLiteral(" - ")
                                          + QString::fromLocal8Bit(std::strerror(number)));
    } else {
        // The user's data is theirs alone.
        Paths::RestrictToOwner(mAppDataFolder, 0700);
    }
    return mAppDataFolder;
}

bool App::Event_Opening()
{
    setQuitOnLastWindowClosed(true);
    SetProgramSettings();

    const QString name = Module_Global::App_().Name;
    if (!Module_FileManagement::CreateChildFolder(Paths::ApplicationDataFolder(), name))
        Platform::TheDialogs().MessageBox(QStringLiteral("An error occurred. Unable to to access Application Data folder"));
    else
        Paths::RestrictToOwner(QDir(Paths::ApplicationDataFolder()).filePath(name), 0700);
    if (!Module_FileManagement::CreateChildFolder(Paths::TemporaryFolder(), name))
        Platform::TheDialogs().MessageBox(QStringLiteral("An error occurred. Unable to to access Temporary folder"));

    CheckPostTideUpdate();
    InitializePreferences();
    // A termination request while one of the notices above showed ends the start here.
    if (Termination::Requested())
        return false;

    const bool replaced = Module_Database::CheckForNewerMainDatabase();
    // The bundle's pages, styles and pictures are copied while the stores open (a first start
    // copies them all, some 12 ms). All six are copied before any result is looked at; a start
    // that ends early waits for the copy as it returns.
    std::future<bool> resourcesCopied = std::async(std::launch::async, [replaced] {
        bool copied = true;
        for (const char* folder : {"HTML", "CSS", "Javascript", "Images", "fonts", "Games"})
            copied = Module_Utilities::CopyResourceToAppData(QString(), QString::fromLatin1(folder), replaced) && copied;
        return copied;
    });
    if (!Module_Database::OpenMainDatabase(replaced)) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Unable to open MainDatabase\nApp.Opening"));
        return false;
    }
    // Damaged, empty or missing user data is put to the user before anything opens it.
    if (!StoreRecovery::CheckUserDataAtOpening() || Termination::Requested())
        return false;
    if (!Module_Database::OpenUserDataDatabase()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Failed to open UserData.db\nApp.Opening"));
        return false;
    }
    // A damaged page that a read or a write meets later brings the same prompt, once.
    StoreRecovery::WatchUserData([this] {
        StoreRecovery::ResolveDamageMetInUse([] { CloseStores(); });
        QuitProgram();
    });
    CheckUserDataSchema();
    if (!Module_Database::AttachUserDataDatabase())
        return false;
    // Changes the last run kept while the sync folder could not be written.
    Module_Synchronisation::AppendPendingChanges();
    if (replaced) {
        Module_Database::UpdateMainDatabaseProgramVersions();
        // User data made from this copy a moment ago holds its rows already; reading every key
        // of the bank again would only fill the cache before the window.
        if (!Module_Database::UserDataMadeFromOpenBank())
            Module_Database::ResyncUserData(false);
    }

    using Module_Utilities::LoadStringFromResources;
    Module_Web::ListLayoutCSS = LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("ListLayout.css"));
    Module_Web::StudyNoteCSS = LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("StudyNote.css"));
    Module_Web::ListLayoutHTML = Module_Web::LoadPageTemplate(QStringLiteral("ListLayoutTemplate.html"));
    Module_Web::ListLayoutScript = Module_Web::LoadListLayoutScript();
    Module_Web::StudyNoteHTML = Module_Web::LoadPageTemplate(QStringLiteral("StudyNoteTemplate.html"));
    Module_Web::ModalBoxHTML = LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("ModalBox.html"));
    Module_Web::TimeToExamChartHTML = LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("TimeToExamChart.html"));
    Module_Web::MessageTemplateHTML = Module_Web::LoadPageTemplate(QStringLiteral("MessageTemplate.html"));

    const QString fontSize = Module_Preferences::Store().Text(QStringLiteral("CSSFontSize"));
    Module_Web::StudyNoteCSS = Module_Web::AddBodyFontSize(fontSize, Module_Web::StudyNoteCSS, false);
    Module_Web::ListLayoutCSS = Module_Web::AddBodyFontSize(fontSize, Module_Web::ListLayoutCSS, false);

    if (!resourcesCopied.get()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Failed to copy resources to AppData folder"));
        return false;
    }

    Module_Themes::InitializeThemes();
    Module_Global::LoadTopicColours();
    Module_Games::LoadGames();
    return true;
}

void App::Event_Closing()
{
    if (Module_Preferences::Preferences && !Module_Preferences::Preferences->Save()) {
        const int failure = errno;
        if (failure == ENOSPC || failure == EDQUOT)
            Module_ErrorHandling::TellDiskFull(QStringLiteral("the settings file"));
        else
            Platform::TheDialogs().MessageBox(QStringLiteral("Could not save preferences.\nApp.Closing"));
    }
    // Releasing the last reference starts a pending self-update.
    UpdateInitiater.reset();
    CloseStores();
    StoreRecovery::NoteCleanClose();
}

void App::CloseStores()
{
    // The lookup threads read the stores' copy; they end before the stores close.
    Lookups::StopLookupThreads();
    Module_Database::StopUpdatesAndDownloads();
    if (Module_Database::MainDatabaseIsOpen())
        Module_Database::CloseMainDatabase();
    if (Module_Database::UserDataDatabaseIsOpen())
        Module_Database::CloseUserDataDatabase();
}

bool App::Event_UnhandledException(const std::exception& error)
{
    // Damage of the user data has its own prompt, shown once.
    if (StoreRecovery::IsDamageAlreadyShown(error))
        return true;
    // A full disk is the user's situation, not a fault of ours.
    if (IsDiskFull(error)) {
        Module_ErrorHandling::TellDiskFull(QStringLiteral("your last change"));
        return true;
    }
    BR_clsBugReporter reporter;
    reporter.sCompanyName = Edition::Settings().makerName;
    reporter.sProductName = Module_Global::ActiveApp ? Module_Global::ActiveApp->Name : PackageInfo();
    reporter.sEmailAddress = Module_Global::ActiveApp ? Module_Global::ActiveApp->SupportEmail : QString();
    reporter.dtOccurred = Clock::Now();
    reporter.Report(error, QString(), QString());
    return true;
}

bool App::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        GuardedCall::HandleEscaped(std::current_exception());
    }
    return false;
}

void App::SetProgramSettings()
{
    const EditionSettings& edition = Edition::Settings();
    Module_Global::ActiveApp = std::make_unique<AppClass>(
        QStringLiteral("Tarnwick"), Module_Global::AppEnum::DUZOR, edition.supportEmail, QStringLiteral("encryptDUZORQB.db"),
        Module_Themes::Themes::DUZOR, QStringLiteral("DUZOR"), QStringLiteral("2013A"), edition.website);
    AppClass& app = *Module_Global::ActiveApp;

    const QString modelAnswers[12] = {edition.modelAnswerName[0], edition.modelAnswerShortName[0], edition.modelAnswerURL[0],
                                      edition.modelAnswerName[1], edition.modelAnswerShortName[1], edition.modelAnswerURL[1],
                                      edition.modelAnswerName[2], edition.modelAnswerShortName[2], edition.modelAnswerURL[2],
                                      QString(), QString(), QString()};
    app.LoadModelAnswers(modelAnswers);
    app.LoadCategoryIcons(iconphysiology2(), iconpharmacology(), iconother(), nullptr);
    app.LoadStudyPlan(QStringLiteral("The general recommendation is that 1000hrs of study is required to adequately prepare.\n"
                                     "500-800hrs may be enough IF you study efficiently and effectively."),
                      588, 294, 1000, 350, 1000, 450);
    const QString host = edition.serverHost;
    app.Set(AppClass::URL::TideVersions, host + QStringLiteral("/downloads/zumra/TarnwickTideVersions.html"));
    app.Set(AppClass::URL::QuestionSupplements, host + QStringLiteral("/questionsupplements/"));
    app.LoadDefaultSelections(QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("33"), QStringLiteral("0"),
                              QStringLiteral("1"), QString());
    app.LOResource1Name = edition.loResourceName[0];
    app.LOResource1ShortName = edition.loResourceShortName[0];
    app.LOResource2Name = edition.loResourceName[1];
    app.LOResource2ShortName = edition.loResourceShortName[1];
    app.LOResource3Name = edition.loResourceName[2];
    app.LOResource3ShortName = edition.loResourceShortName[2];
    app.Set(AppClass::URL::SendUpdate, host + QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php"));
    app.Set(AppClass::URL::ModelAnswerLinkSubmit, host + QStringLiteral("/US/brevlo.us-modelanswerlink-submit.php"));
    app.Set(AppClass::URL::ModelAnswerUpload, host + QStringLiteral("/US/brevlo.us-modelanswer-upload.php"));
    app.Set(AppClass::URL::MCQUpdateSubmit, host + QStringLiteral("/US/brevlo.us-mcqupdate-submit.php"));
    app.PHPPasskey = edition.phpPasskey;

    // This edition does not offer the second college's theme.
    QMenu* themes = RequireObject(ThemeSubmenu(), "ThemeSubmenu");
    const QList<QAction*> items = themes->actions();
    for (qsizetype index = items.size() - 1; index >= 0; --index) {
        if (items.at(index)->objectName().compare(QLatin1String("RARAThemeItem"), Qt::CaseInsensitive) == 0) {
            themes->removeAction(items.at(index));
            delete items.at(index);
            break;
        }
    }
    RequireObject(AboutItem(), "AboutItem")->setText(QStringLiteral("About ") + app.Name);
    app.LoadCategoryIcons(Module_Themes::Themes::Daydream, iconteddybear(), iconunicorn(), icondog(), nullptr);
    Module_Games::myGameHanderURL = host + QStringLiteral("/my-php-stuff/games/zumra.game-handler.php");
}

void App::InitializePreferences()
{
    Module_Preferences::Initialize(Module_Global::App_().Name);
    SetDefaultPreferences();
    Module_Preferences::Prefs& prefs = *Module_Preferences::Preferences;
    if (prefs.Load())
        return;
    prefs.LoadDefaultPrefs(Module_Preferences::ExpandedJSON(Module_Preferences::DefaultPrefs));
    const QString kept = prefs.KeptUnreadableFile();
    if (kept.isEmpty() && !prefs.FoundUnreadable())
        return;
    const QString appName = Module_Global::App_().Name;
    QString message = QStringLiteral("Your settings could not be read, so ") + appName
        + QStringLiteral(" has started with its standard settings (your study data is not affected). ");
    if (!kept.isEmpty()) {
        // Saved at once, so the next start finds settings it can read and says nothing more.
        prefs.Save();
        message += QStringLiteral("The unreadable settings file has been kept as ") + QFileInfo(kept).fileName()
            + QStringLiteral(" in ") + QDir::toNativeSeparators(QFileInfo(kept).absolutePath()) + QLatin1Char('.');
    } else {
        message += QStringLiteral("The unreadable settings file could not be kept aside, so it is left as it is and changes "
                                  "to your settings will not be saved.");
    }
    Platform::TheDialogs().MessageBox(message);
}

void App::SetDefaultPreferences()
{
    const auto& selections = Module_Global::App_().DefaultSelections;
    auto selection = [&](const char* key) { return selections.at(QString::fromLatin1(key)); };
    QJsonObject defaults;
    defaults[QStringLiteral("selectedTopicCat1")] = selection("DefaultTopicCat1");
    defaults[QStringLiteral("selectedTopicCat2")] = selection("DefaultTopicCat2");
    defaults[QStringLiteral("selectedTopicCat3")] = selection("DefaultTopicCat3");
    defaults[QStringLiteral("selectedTopicCat4")] = selection("DefaultTopicCat4");
    defaults[QStringLiteral("selectedCategory")] = selection("DefaultCategory");
    defaults[QStringLiteral("selectedTutorsCornerTopic")] = selection("DefaultTutorsCornerTopic");
    defaults[QStringLiteral("selectedTutorsCornerRecordType")] = QStringLiteral("1");
    defaults[QStringLiteral("selectedTutorsCornerCollectionType")] = QStringLiteral("all");
    defaults[QStringLiteral("selectedTheme")] = QStringLiteral("Classic");
    defaults[QStringLiteral("FirstOpenLO")] = QStringLiteral("1");
    defaults[QStringLiteral("FirstOpenSAQ")] = QStringLiteral("1");
    defaults[QStringLiteral("FirstOpenMCQ")] = QStringLiteral("1");
    defaults[QStringLiteral("FirstOpenViva")] = QStringLiteral("1");
    defaults[QStringLiteral("FirstOpenSN")] = QStringLiteral("1");
    defaults[QStringLiteral("LOPool")] = QStringLiteral("All");
    defaults[QStringLiteral("SAQOrder")] = QStringLiteral("Subtopic");
    defaults[QStringLiteral("PaperPool")] = QStringLiteral("AllPapers");
    defaults[QStringLiteral("SAQQuestionPool")] = QStringLiteral("AllQuestions");
    defaults[QStringLiteral("MCQAnswerPool")] = QStringLiteral("All");
    defaults[QStringLiteral("MCQQuestionPool")] = QStringLiteral("AllQuestions");
    defaults[QStringLiteral("OpenPDFsExternal")] = QStringLiteral("False");
    defaults[QStringLiteral("UserNickname")] = QStringLiteral("anonymous");
    defaults[QStringLiteral("LastUpdateCheckDateID")] = QStringLiteral("0");
    defaults[QStringLiteral("AutomatedBackup")] = QStringLiteral("Off");
    defaults[QStringLiteral("QuestionGroups")] = QStringLiteral("Expand");
    defaults[QStringLiteral("SN_linknewwindow")] = true;
    defaults[QStringLiteral("BackupLocation")] = QString();
    defaults[QStringLiteral("LatestBackup")] = QStringLiteral("Never");
    defaults[QStringLiteral("Games")] = QStringLiteral("{}");
    defaults[QStringLiteral("TopicChartType")] = QStringLiteral("0");
    defaults[QStringLiteral("ProgressChartType")] = QStringLiteral("0");
    defaults[QStringLiteral("LastGameSQLDateTime")] = QStringLiteral("2000-01-01 00:00:00");
    defaults[QStringLiteral("MainWindowWidth")] = 1180;
    defaults[QStringLiteral("MainWindowHeight")] = 700;
    defaults[QStringLiteral("Sync_FolderPath")] = QString();
    defaults[QStringLiteral("Sync_LastChangeLogID")] = 0;
    defaults[QStringLiteral("Sync_ThisDeviceName")] = QString();
    defaults[QStringLiteral("Sync_OtherDeviceName")] = QString();
    defaults[QStringLiteral("Sync_ThisDeviceRole")] = QStringLiteral("PrimaryDevice");
    defaults[QStringLiteral("Sync_Activated")] = false;
    defaults[QStringLiteral("Sync_PairedDeviceNames")] = QString();
    defaults[QStringLiteral("MCQEmoji")] = QStringLiteral("Hi5-Facepalm");
    defaults[QStringLiteral("AppResourcesFolderParent")] = QDir::toNativeSeparators(Paths::DocumentsFolder());
    defaults[QStringLiteral("CrypticClues")] = QString();
    defaults[QStringLiteral("CSSFontSize")] = QStringLiteral("Default");
    // Round-tripped through text so the store only ever receives copies.
    Module_Preferences::DefaultPrefs = QJsonDocument::fromJson(QJsonDocument(defaults).toJson()).object();
}

void App::CheckUserDataSchema()
{
    Sqlite::Connection& userData = *RequireObject(Module_Database::UserDataDatabase.get(), "Module_Database.UserDataDatabase");
    struct Upgrade { const char* table; const char* keyColumn; const char* failure; };
    static const Upgrade upgrades[] = {{"UserDataEvent2", "Event2_ID", "failed to add UUID to UserDataEvent2"},
                                       {"UserDataTasks", "Task_ID", "failed to add UUID to UserDataTasks"},
                                       {"UserDataEvent1", "Event1_ID", "failed to add UUID to UserDataEvent1"}};
    for (const Upgrade& upgrade : upgrades) {
        const QString table = QString::fromLatin1(upgrade.table);
        if (Module_Database::HasColumn(userData, table, QStringLiteral("UUID")))
            continue;
        if (!Module_Synchronisation::AddUUIDColumn(userData, table, QString::fromLatin1(upgrade.keyColumn), false))
            Platform::TheDialogs().MessageBox(QString::fromLatin1(upgrade.failure));
    }
    // Stores made before an index was.
    for (const char* index : Module_Database::UserDataIndexes()) {
        try {
            userData.Execute(QString::fromLatin1(index));
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("App.CheckUserDataSchema\n") + error.Message());
        }
    }
    // Stores made before the replay kept its position, and our changes, with the data.
    for (const auto& [table, schema] : Module_Synchronisation::StoreTables()) {
        if (userData.HasTable(QLatin1String(table)))
            continue;
        try {
            userData.Execute(QString::fromLatin1(schema));
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("App.CheckUserDataSchema\n") + error.Message());
        }
    }
    // The synchronisation's indexes, once the columns and tables they index are there.
    for (const char* index : Module_Synchronisation::StoreIndexes()) {
        try {
            userData.Execute(QString::fromLatin1(index));
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("App.CheckUserDataSchema\n") + error.Message());
        }
    }
}

void App::CheckPostTideUpdate() { Tide::CheckPostTideUpdate(arguments()); }

// ---- Menu commands ----

void App::AddMenuHandlers()
{
    using Handler = bool (App::*)();
    static const std::pair<const char*, Handler> bindings[] = {
        {"AboutItem", &App::AboutItem_Action},
        {"AccountSettingsItem", &App::AccountSettingsItem_Action},
        {"DUZORThemeItem", &App::DUZORThemeItem_Action},
        {"AutomatedBackupOffItem", &App::AutomatedBackupOffItem_Action},
        {"AutomatedBackupOnItem", &App::AutomatedBackupOnItem_Action},
        {"BlueberryThemeItem", &App::BlueberryThemeItem_Action},
        {"CalmThemeItem", &App::CalmThemeItem_Action},
        {"RARAThemeItem", &App::RARAThemeItem_Action},
        {"CinnamonThemeItem", &App::CinnamonThemeItem_Action},
        {"ClassicThemeItem", &App::ClassicThemeItem_Action},
        {"ContemplationThemeItem", &App::ContemplationThemeItem_Action},
        {"DaydreamThemeItem", &App::DaydreamThemeItem_Action},
        {"DefaultMainWindowSizeItem", &App::DefaultMainWindowSizeItem_Action},
        {"ExportLayoutItem", &App::ExportLayoutItem_Action},
        {"FAQItem", &App::FAQItem_Action},
        {"FirewoodThemeItem", &App::FirewoodThemeItem_Action},
        {"FocusThemeItem", &App::FocusThemeItem_Action},
        {"FontSizeLargeItem", &App::FontSizeLargeItem_Action},
        {"FontSizeLargerItem", &App::FontSizeLargerItem_Action},
        {"FontSizeSmallItem", &App::FontSizeSmallItem_Action},
        {"OpenPDFsExternallyItem", &App::OpenPDFsExternallyItem_Action},
        {"OpenPDFsInternallyItem", &App::OpenPDFsInternallyItem_Action},
        {"RestoreUserDataItem", &App::RestoreUserDataItem_Action},
        {"ResyncUserDataItem", &App::ResyncUserDataItem_Action},
        {"SaveMainWindowSizeItem", &App::SaveMainWindowSizeItem_Action},
        {"UpdateItem", &App::UpdateItem_Action},
    };
    MainMenuBar* bar = TheMainMenuBar();
    // Every command goes one way: its state is checked again (a shortcut may come long after
    // the menu last opened), then the shown pages bound to the item are asked, then the
    // application's handler runs unless a page took the command.
    const auto route = [this, bar](const QString& name, const std::function<void()>& command) {
        QAction* entry = RequireObject(bar->Entry(name), name.toLatin1().constData());
        connect(entry, &QAction::triggered, this, [this, entry, name, command] {
            RunGuardedCall([&] {
                if (TarnwickWindow* window = MainWindow())
                    window->Event_MenuBarSelected();
                if (!entry->isEnabled())
                    return;
                if (!MenuHandlers::Dispatch(name))
                    command();
            });
        });
    };
    for (const auto& [name, handler] : bindings)
        route(QString::fromLatin1(name), [this, handler = handler] { (this->*handler)(); });
    QAction* fontDefault = RequireObject(bar->Entry(QStringLiteral("FontSizeDefaultItem")), "FontSizeDefaultItem");
    route(QStringLiteral("FontSizeDefaultItem"), [this, fontDefault] { FontSizeDefaultItem_Action(fontDefault->data().toInt()); });
    // The Edit items act on the focused control: a page viewer through its binding, else the
    // focused text field.
    for (const char* name : {"EditUndo", "EditClear", "EditCopy", "EditCut", "EditPaste", "EditSelectAll"})
        route(QString::fromLatin1(name), [name = QString::fromLatin1(name)] { MenuHandlers::EditFocusedField(name); });
    route(QStringLiteral("FileQuit"), [this] { QuitProgram(); });
}

bool App::SetThemeAction(int theme)
{
    if (Module_Themes::ThemeDictByValue.empty())
        Module_Themes::InitializeThemes();
    Module_Themes::SetTheme(Module_Themes::ThemeDictByValue.at(theme)->Name);
    return true;
}

bool App::SetFontSizeAction(const QString& sizeName)
{
    Module_Web::SetCSSFontSize(sizeName);
    return true;
}

bool App::SetAutomatedBackupAction(bool on)
{
    Module_Database::SetAutomatedBackupOn(on);
    // The switch of the resources-folder settings tab follows when that tab is on show.
    if (auto* tab = cc_AccountSettings::ShownSection<cc_ResourcesFolder>())
        tab->ToggleAutomatedBackup(on);
    return true;
}

bool App::ClassicThemeItem_Action() { return SetThemeAction(0); }
bool App::DUZORThemeItem_Action() { return SetThemeAction(1); }
bool App::CalmThemeItem_Action() { return SetThemeAction(2); }
bool App::RARAThemeItem_Action() { return SetThemeAction(3); }
bool App::ContemplationThemeItem_Action() { return SetThemeAction(4); }
bool App::DaydreamThemeItem_Action() { return SetThemeAction(5); }
bool App::FocusThemeItem_Action() { return SetThemeAction(6); }
bool App::BlueberryThemeItem_Action() { return SetThemeAction(7); }
bool App::CinnamonThemeItem_Action() { return SetThemeAction(8); }
bool App::FirewoodThemeItem_Action() { return SetThemeAction(9); }

bool App::FontSizeSmallItem_Action() { return SetFontSizeAction(QStringLiteral("Small")); }
bool App::FontSizeDefaultItem_Action(int) { return SetFontSizeAction(QStringLiteral("Default")); }
bool App::FontSizeLargeItem_Action() { return SetFontSizeAction(QStringLiteral("Large")); }
bool App::FontSizeLargerItem_Action() { return SetFontSizeAction(QStringLiteral("Larger")); }

bool App::OpenPDFsInternallyItem_Action()
{
    Module_Global::SetOpenPDFsExternal(false);
    return true;
}

bool App::OpenPDFsExternallyItem_Action()
{
    Module_Global::SetOpenPDFsExternal(true);
    return true;
}

bool App::AutomatedBackupOnItem_Action() { return SetAutomatedBackupAction(true); }
bool App::AutomatedBackupOffItem_Action() { return SetAutomatedBackupAction(false); }

bool App::SaveMainWindowSizeItem_Action()
{
    TarnwickWindow* window = RequireObject(MainWindow(), "App.MainWindow");
    auto& prefs = Module_Preferences::Store();
    prefs.Set(QStringLiteral("MainWindowWidth"), window->width());
    prefs.Set(QStringLiteral("MainWindowHeight"), window->height());
    Platform::TheDialogs().MessageBox(QStringLiteral("Your current window size %1 x %2 has been saved")
                                          .arg(window->width()).arg(window->height()));
    return true;
}

bool App::DefaultMainWindowSizeItem_Action()
{
    auto& prefs = Module_Preferences::Store();
    prefs.Set(QStringLiteral("MainWindowWidth"), Module_Preferences::DefaultPrefs.value(QStringLiteral("MainWindowWidth")));
    prefs.Set(QStringLiteral("MainWindowHeight"), Module_Preferences::DefaultPrefs.value(QStringLiteral("MainWindowHeight")));
    TarnwickWindow* window = RequireObject(MainWindow(), "App.MainWindow");
    window->resize(static_cast<int>(prefs.Integer(QStringLiteral("MainWindowWidth"))),
                   static_cast<int>(prefs.Integer(QStringLiteral("MainWindowHeight"))));
    return true;
}

bool App::FAQItem_Action()
{
    const QString website = Module_Global::App_().Website;
    // The shipped edition's web site is a placeholder: no browser is sent to a page that is not there.
    if (const QString host = QUrl(website).host(); Reachability::IsPlaceholderHost(host)) {
        Platform::TheDialogs().MessageBox(QStringLiteral("The FAQ is not configured in this edition: its web site, ") + host +
                                          QStringLiteral(", is a placeholder address."));
        return true;
    }
    Module_Global::OpenAddressOrShowIt(website + QStringLiteral("/FAQ"));
    return true;
}

bool App::AccountSettingsItem_Action()
{
    RequireObject(MainWindow(), "App.MainWindow")->GoToPage(Module_Navigation::PageEnum::AccountSettings, true);
    return true;
}

bool App::ExportLayoutItem_Action()
{
    RequireObject(MainWindow(), "App.MainWindow")->ExportLayoutToText();
    return true;
}

bool App::AboutItem_Action()
{
    win_About::Instance().CentreOver(MainWindow());
    return true;
}

bool App::ResyncUserDataItem_Action()
{
    Module_Database::ResyncUserData(true);
    return true;
}

bool App::RestoreUserDataItem_Action()
{
    if (!Module_Global::ShowCustomDialog(QStringLiteral("Proceed"), QStringLiteral("Restore your data from a backup"),
                                         QStringLiteral("In the next step, choose your backup file, eg UserData_20191221155144.db"),
                                         false, false, QString()))
        return true;
    // The backups are kept in the resources folder's Backups; the dialog starts there.
    const QString backups = Module_FileManagement::DocAppResourcesPath({QStringLiteral("Backups")});
    const QString chosen = Platform::TheDialogs().OpenFile(
        QString(), {QStringLiteral("database/sqlite (*.db)")}, QFileInfo(backups).isDir() ? QDir::toNativeSeparators(backups) : QString());
    if (chosen.isEmpty())
        return true;
    auto tell = [](const QString& text) { Platform::TheDialogs().MessageBox(text); };
    if (StoreRecovery::IsLiveUserData(chosen)) {
        tell(QStringLiteral("The chosen file is your current data, UserData.db, not a backup. Nothing has been changed."));
        return true;
    }
    // Nothing is replaced by a file that cannot stand in for the user data.
    if (!Module_Database::IsUserDataFile(chosen)) {
        tell(QStringLiteral("The chosen file is not a backup of your data. Nothing has been changed."));
        return true;
    }
    // The copy is made and checked while the current store is still in use, so a copy that
    // fails changes nothing at all.
    QString failure;
    const QString staged = StoreRecovery::StageUserDataCopy(chosen, failure);
    if (staged.isEmpty()) {
        tell(failure + QStringLiteral(" Nothing has been changed."));
        return true;
    }
    // The backup's changes still waiting for the change log, and how far it had replayed the
    // other computer's, belong to a pairing that the restore ends: none of them may be sent or
    // trusted again.
    if (!Module_Synchronisation::ForgetSyncState(staged)) {
        QFile::remove(staged);
        QFile::remove(staged + QStringLiteral("-journal"));
        Module_Database::RemoveWriteAheadLog(staged);
        tell(QStringLiteral("The backup ") + QFileInfo(chosen).fileName()
             + QStringLiteral(" could not be prepared for use, so it cannot be restored. Nothing has been changed."));
        return true;
    }

    Module_Database::CloseUserDataDatabase();
    Module_Database::CloseMainDatabase();
    const QString kept = StoreRecovery::KeptName(QStringLiteral("UserData_old"));
    if (!StoreRecovery::SwapInUserData(staged, kept, failure)) {
        tell(failure + QStringLiteral(" Your data has not been changed. The application will now quit."));
        QuitProgram();
        return true;
    }
    tell(QStringLiteral("Restore completed sucessfully. The application will now quit. Please re-open ") + Module_Global::App_().Name);
    auto& prefs = Module_Preferences::Store();
    // The restored data is no longer the pairing's: only a new pairing turns sync on again.
    prefs.Set(QStringLiteral("Sync_PairedDeviceNames"), QString());
    prefs.Set(QStringLiteral("Sync_LastChangeLogID"), 0);
    const bool wasSyncing = prefs.Boolean(QStringLiteral("Sync_Activated"));
    prefs.Set(QStringLiteral("Sync_Activated"), false);
    // Saved at once: should the program end before its quit, it must not sync the restored data.
    prefs.SaveNow(QStringLiteral("App.RestoreUserDataItem_Action"));
    if (wasSyncing)
        tell(QStringLiteral("Synchronisation has been turned off. Please also turn it off on your other device ")
             + prefs.Text(QStringLiteral("Sync_OtherDeviceName")) + QStringLiteral(". The relationship must be set up again."));
    QuitProgram();
    return true;
}

void App::QuitProgram()
{
    // A running test is asked about before any window closes, not from inside the main
    // window's close: there a close box pressed with the question up went through unasked
    // and took the window away. Continue keeps the program running.
    const QPointer<TarnwickWindow> window = MainWindow();
    if (window && !window->EndRunningTest(true))
        return;
    closeAllWindows();
    if (window && window->isVisible())
        return;
    quit();
}

bool App::UpdateItem_Action()
{
    // The program check follows the content check whatever it came to, and one click gives
    // one answer: after a failure already told, or a Cancel, the program check shows only a
    // newer program, never an error of its own; "No new updates available" waits until the
    // program check found none too.
    using Module_Database::UpdateAnswer;
    UpdateAnswer answer = UpdateAnswer::NothingNew;
    if (Module_Database::MainDatabaseIsOpen())
        answer = Module_Database::MainDatabaseGetUpdates(Module_Database::UpdateEnum::globalupdate, true, true);
    const bool answered = answer == UpdateAnswer::ServerFailed || answer == UpdateAnswer::Cancelled;
    std::function<void()> ifNothingOffered;
    if (answer == UpdateAnswer::NothingNew)
        ifNothingOffered = Module_Database::TellNoNewUpdates;
    if (TarnwickWindow* window = MainWindow())
        window->TideCheckForUpdate(!answered, std::move(ifNothingOffered));
    else if (ifNothingOffered)
        ifNothingOffered();
    return true;
}
