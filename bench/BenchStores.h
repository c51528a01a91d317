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
