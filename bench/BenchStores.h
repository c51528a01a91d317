#pragma once
// A started program in a scratch home: the real, encrypted stores opened as at start-up,
// optionally with `objectives` learning-objective rows (every second one ticked when asked),
// and closed again at the end.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include "app/EditionSettings.h"
#include "app/AppClass.h"
#include "app/BuildInfo.h"
#include "app/Module_Global.h"
#include "app/Module_Utilities.h"
#include "html/Module_Web.h"
#include "platform/Paths.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <stdexcept>

struct StartedStores {
    ScratchHome home;
    explicit StartedStores(int objectives = 0, bool alternateTicks = false)
    {
        ResetProgramState();
        if (!App::Instance()->OpenGuarded())
            throw std::runtime_error("start-up failed");
        if (objectives == 0)
            return;
        auto& main = *Module_Database::MainDatabase;
        main.Execute(QStringLiteral("DELETE FROM ud.UserDataLO"));
        main.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ud.UserDataLO (LO_ID, Completed) SELECT i, i % ? FROM n"),
                     {objectives, alternateTicks ? 2 : 1});
    }
    // Grows the user data to about `megabytes` with practice-test records, as years of tests
    // might, and closes the stores so the file holds it all.
    void GrowUserData(int megabytes)
    {
        auto& main = *Module_Database::MainDatabase;
        // About 125 bytes a row once stored.
        main.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ud.UserDataTestRecords (Test_fID, QuestionID, SelectedAnswer) "
                                    "SELECT i / 50, i, hex(randomblob(50)) FROM n"),
                     {megabytes * 8000});
        App::Instance()->Event_Closing();
    }
    ~StartedStores()
    {
        App::Instance()->Event_Closing();
        ResetProgramState();
    }
    StartedStores(const StartedStores&) = delete;
    StartedStores& operator=(const StartedStores&) = delete;
};

// A start of the program up to its main window on screen.
inline void StartToMainWindow(App& app)
{
    ResetProgramState();
    if (!app.OpenGuarded())
        throw std::runtime_error("start-up failed");
    app.MakeDefaultView();
    TarnwickWindow* window = app.MainWindow();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The shipped bank (argument 0) or the ten-times bank (argument 1); empty, with the benchmark
// skipped, when that bank has not been built.
inline QString BenchBankOrSkip(benchmark::State& state)
{
    const QString path = state.range(0) ? TestBundleFolder() + QStringLiteral("/../bench-data/encryptDUZORQB-x10.db")
                                        : TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db");
    if (QFileInfo::exists(path))
        return path;
    state.SkipWithError("bank not built");
    return {};
}

// With argument 1, the ten-times bank as the program's working copy of the bank in the home's
// data folder, stamped with this program's version as a start stamps the copy it makes, so
// that the start keeps it and opens it as it opens the shipped one; false, with the benchmark
// skipped, when that bank has not been built. Argument 0 leaves the shipped bank to the start.
inline bool PlaceBenchBank(benchmark::State& state)
{
    if (state.range(0) == 0)
        return true;
    const QString bank = BenchBankOrSkip(state);
    if (bank.isEmpty())
        return false;
    App::Instance()->SetProgramSettings();
    const QString folder = QDir(Paths::ApplicationDataFolder()).filePath(Module_Global::App_().Name);
    const QString copy = QDir(folder).filePath(Module_Global::App_().DatabaseFilename);
    QDir().mkpath(folder);
    QFile::remove(copy);
    if (!QFile::copy(bank, copy)) {
        state.SkipWithError("the bank was not copied");
        return false;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Sqlite::Connection::Open(copy, Module_Database::EncryptKey())
        ->Execute(QStringLiteral("UPDATE Globals SET ProgramMajorVersion = ?, ProgramMinorVersion = ?, ProgramBugVersion = ?"),
                  {BuildInfo::MajorVersion, BuildInfo::MinorVersion, BuildInfo::BugVersion});
    return true;
}

// The program's folders in a scratch home, with its settings, preferences and Classic theme.
inline void StartBenchProgram(const QTemporaryDir& home)
{
    for (const char* folder : {"/appdata", "/tmp", "/Documents"})
        QDir().mkpath(home.path() + QLatin1String(folder));
    Paths::SetOverrides({TestBundleFolder(), home.path() + QStringLiteral("/appdata"), home.path() + QStringLiteral("/tmp"),
                         home.path() + QStringLiteral("/Documents")});
    ResetProgramState();
    Edition::SetSettings(TestEdition());
    App::Instance()->SetProgramSettings();
    App::Instance()->InitializePreferences();
    Module_Themes::InitializeThemes();
    Module_Themes::SetTheme(Module_Themes::Themes::Classic);
}

// The shipped bank (argument 0) or the ten-times bank (argument 1; the benchmark is skipped when
// it has not been built) as the main connection, from a writable copy with an empty in-memory
// user data attached, with the program's settings, preferences, Classic theme and list-page
// templates, in a scratch home; all dropped at the end.
struct BankBench {
    QTemporaryDir home;
    std::shared_ptr<Sqlite::Connection> bank;

    // With `userDataFile`, the user data is an encrypted file with a write-ahead log, attached
    // as the program attaches it, so that other connections can read it too.
    explicit BankBench(benchmark::State& state, bool userDataFile = false)
    {
        const QString path = BenchBankOrSkip(state);
        if (path.isEmpty())
            return;
        StartBenchProgram(home);
        Module_Web::ListLayoutHTML = Module_Web::LoadPageTemplate(QStringLiteral("ListLayoutTemplate.html"));
        Module_Web::ListLayoutScript = Module_Web::LoadListLayoutScript();
        Module_Web::ListLayoutCSS = Module_Utilities::LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("ListLayout.css"));
        const QString copy = home.path() + QStringLiteral("/bank.db");
        QFile::copy(path, copy);
        bank = Sqlite::Connection::Open(copy, Module_Database::EncryptKey(), false, false);
        // The page cache the program's opening gives the bank, so repeated reads measure what
        // the program does rather than decrypting the file again each time.
        bank->Execute(QStringLiteral("PRAGMA cache_size = 20000"));
        if (userDataFile) {
            const QString userData = home.path() + QStringLiteral("/UserData.db");
            Sqlite::Connection::Open(userData, Module_Database::EncryptKey(), true).reset();
            bank->Attach(userData, QStringLiteral("ud"), Module_Database::EncryptKey());
            bank->Execute(QStringLiteral("PRAGMA ud.journal_mode = WAL"));
            bank->Execute(QStringLiteral("PRAGMA ud.synchronous = NORMAL"));
        } else {
            bank->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS ud"));
        }
        Module_Database::MainDatabase = bank;
    }
    ~BankBench()
    {
        Module_Database::MainDatabase.reset();
        bank.reset();
        ResetProgramState();
        Paths::SetOverrides({});
    }
    BankBench(const BankBench&) = delete;
    BankBench& operator=(const BankBench&) = delete;
};
