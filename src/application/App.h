#pragma once
// The application object, on top of everything else: start-up in a fixed order, the main
// window, the menu commands, the closing step, and the bug reporter as the hand-off for every
// exception escaping an event handler.

#include "app/BuildInfo.h"

#include <QApplication>
#include <QDateTime>
#include <exception>
#include <memory>

class TarnwickWindow;
namespace Tide { class UpdateInitiater; }

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // The one application object; null outside a run.
    static App* Instance();
    // Whether the web views are painted with the window's other controls, by Qt Quick's
    // software renderer, rather than composed into the window through GL: so where the engine
    // draws without the GPU (`engineFlags` as in QTWEBENGINE_CHROMIUM_FLAGS, or the command
    // line), its frames come as pictures in memory, and a pass through GL only adds to each
    // frame's cost; under software GL, tens of milliseconds a composition of the whole window
    // on the event-loop thread, where the engine's browser side waits behind it.
    static bool ViewsPaintedInSoftware(const QByteArray& engineFlags, const QStringList& arguments);
    // Before the application object is made: where the views will be painted in software
    // nothing draws through GL, so the X connection is made without its GL side, whose driver
    // took about a quarter second of the start and some 60 MiB of memory. A choice made in the
    // environment stays. Answers whether it was left out: the caller takes that back out of the
    // environment once the connection is made.
    static bool LeaveOutGL(const QStringList& arguments);

    // Whether the web engine will refuse to start the program: run as root with the engine's
    // sandbox on, that is without "--no-sandbox" in `engineFlags` (as QTWEBENGINE_CHROMIUM_FLAGS
    // holds them) or the arguments, and without QTWEBENGINE_DISABLE_SANDBOX set.
    static bool EngineRefusesToStart(bool root, const QByteArray& engineFlags, bool sandboxDisabled, const QStringList& arguments);

    // The whole entry sequence: file types, menu handlers, opening, main window, event loop,
    // closing. Answers the exit status.
    static int Main(int argc, char** argv);
    // The same on this application object: refuses to start without a home folder or where
    // the web engine would refuse to, then
    // opening, main window, event loop, closing. Non-zero when the start did not finish.
    int Run();

    static constexpr int MajorVersion = BuildInfo::MajorVersion;
    static constexpr int MinorVersion = BuildInfo::MinorVersion;
    static constexpr int BugVersion = BuildInfo::BugVersion;
    static constexpr int NonReleaseVersion = BuildInfo::NonReleaseVersion;
    static constexpr int StageCode = BuildInfo::StageCode;
    static QString ShortVersion();
    static QString PackageInfo();
    QString LongVersion() const;
    QString FullVersion() const;
    QString TidePublicKey() const;
    QDateTime BuildDateTime() const;

    // The open main window; null before it opens and once it has gone.
    TarnwickWindow* MainWindow() const;
    std::shared_ptr<Tide::UpdateInitiater> UpdateInitiater;
    QString AppDataFolder();

    // Answers false when start-up must end (the program then quits through Event_Closing).
    bool Event_Opening();
    // The opening step; an exception escaping it is shown and ends start-up.
    bool OpenGuarded();
    void Event_Closing();
    // Stops what reads the stores, then closes them.
    static void CloseStores();
    bool Event_UnhandledException(const std::exception& error);

    // Closes the windows (their closing steps run) and ends the event loop.
    void QuitProgram();
    // For a quit the system forces (a termination request, the session's end): a running test
    // is ended and stored without asking, as nobody may be there to answer.
    void StoreRunningTestUnasked();

    // Creates and shows the main window.
    void MakeDefaultView();

    bool notify(QObject* receiver, QEvent* event) override;

    // Start-up steps.
    void SetProgramSettings();
    void InitializePreferences();
    void SetDefaultPreferences();
    void CheckUserDataSchema();
    void CheckPostTideUpdate();
    // Binds each menu entry name to its handler below.
    void AddMenuHandlers();

    // Menu commands; each answers true when it ran to its end.
    bool AboutItem_Action();
    bool AccountSettingsItem_Action();
    bool DUZORThemeItem_Action();
    bool AutomatedBackupOffItem_Action();
    bool AutomatedBackupOnItem_Action();
    bool BlueberryThemeItem_Action();
    bool CalmThemeItem_Action();
    bool RARAThemeItem_Action();
    bool CinnamonThemeItem_Action();
    bool ClassicThemeItem_Action();
    bool ContemplationThemeItem_Action();
    bool DaydreamThemeItem_Action();
    bool DefaultMainWindowSizeItem_Action();
    bool ExportLayoutItem_Action();
    bool FAQItem_Action();
    bool FirewoodThemeItem_Action();
    bool FocusThemeItem_Action();
    bool FontSizeDefaultItem_Action(int index);
    bool FontSizeLargeItem_Action();
    bool FontSizeLargerItem_Action();
    bool FontSizeSmallItem_Action();
    bool OpenPDFsExternallyItem_Action();
    bool OpenPDFsInternallyItem_Action();
    bool RestoreUserDataItem_Action();
    bool ResyncUserDataItem_Action();
    bool SaveMainWindowSizeItem_Action();
    bool UpdateItem_Action();

private:
    bool SetThemeAction(int theme);
    bool SetFontSizeAction(const QString& sizeName);
    bool SetAutomatedBackupAction(bool on);

    QString mAppDataFolder;
    friend struct AppTestAccess;
};
