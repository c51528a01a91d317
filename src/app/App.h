#pragma once
// The application object: start-up in a fixed order, the closing step, and the guard that
// hands every exception escaping an event handler to the bug reporter.

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <exception>
#include <functional>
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

    // The whole entry sequence: file types, menu handlers, opening, main window, event loop,
    // closing. Answers the exit status.
    static int Main(int argc, char** argv);

    static constexpr int MajorVersion = 2;
    static constexpr int MinorVersion = 19;
    static constexpr int BugVersion = 0;
    static constexpr int NonReleaseVersion = 0;
    static constexpr int StageCode = 3;   // final release
    static QString ShortVersion();
    static QString PackageInfo();
    QString LongVersion() const;
    QString FullVersion() const;
    QString TidePublicKey() const;
    QDateTime BuildDateTime() const;

    QPointer<TarnwickWindow> MainWindow;
    std::shared_ptr<Tide::UpdateInitiater> UpdateInitiater;
    QString AppDataFolder();

    // Answers false when start-up must end (the program then quits through Event_Closing).
    bool Event_Opening();
    // The opening step; an exception escaping it is shown and ends start-up.
    bool OpenGuarded();
    void Event_Closing();
    bool Event_UnhandledException(const std::exception& error);

    // Closes the windows (their closing steps run) and ends the event loop.
    void QuitProgram();

    // Creates and shows the main window.
    void MakeDefaultView();

    // Runs a piece of event-handling code under the exception guard; for lambdas and slots
    // that Qt calls directly.
    void RunGuarded(const std::function<void()>& handler);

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
    // The end-of-program exceptions quit; every other one goes to the bug reporter.
    void HandleEscapedException(std::exception_ptr escaped);
    bool SetThemeAction(int theme);
    bool SetFontSizeAction(const QString& sizeName);
    bool SetAutomatedBackupAction(bool on);

    QString mAppDataFolder;
    friend struct AppTestAccess;
};
