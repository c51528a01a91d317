// Start-up and shutdown: the opening step's effects and order, the closing step, and the
// exception guard.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "games/Module_Games.h"
#include "html/Module_Web.h"
#include "menus/MainMenuBar.h"
#include "mainwindow/TarnwickWindow.h"
#include "papers/DBGroupsClass.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "selfupdate/Tide.h"
#include "themes/Module_Themes.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QQuickWindow>
#include <QTimer>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Most tests here run Event_Opening, check the globals, folders and pages it leaves behind, then
// run Event_Closing and read the saved file. ResetProgramState between two openings stands for a
// new run on the same folders. Message boxes and dialogs are recorded in the dialogs object and
// answered from lists filled beforehand, so a test has to queue its answers before the step that
// asks.
class StartupTest : public TarnwickTest {
protected:
    App& app() { return *App::Instance(); }
    QString ProgramFolder() const { return AppDataRoot() + QStringLiteral("/Tarnwick"); }
    QString PrefsFile() const { return ProgramFolder() + QStringLiteral("/Tarnwick.pref"); }

    // This parses the file on disk, not the store in memory, so it shows what the next start would
    // read. A missing or broken file gives an empty object, which makes the comparisons fail
    // instead of stopping the test.
    QJsonObject SavedPrefs()
    {
        return QJsonDocument::fromJson(ReadFile(PrefsFile())).object();
    }
};

TEST_F(StartupTest, FirstStartBuildsEverythingThePagesNeed)
{
    ASSERT_TRUE(app().Event_Opening());

    // The recorded texts are joined into the failure output, so a failing start names its own
    // cause.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo(ProgramFolder()).isDir());
    EXPECT_TRUE(QFileInfo(TempRoot() + QStringLiteral("/Tarnwick")).isDir());
    // This has to be an ASSERT, because the next line goes through the pointer.
    ASSERT_TRUE(Module_Global::ActiveApp);
    EXPECT_EQ(Module_Global::ActiveApp->Name, QStringLiteral("Tarnwick"));
    // QJsonObject returns its keys sorted, so the two lists can be compared without regard to the
    // order of insertion.
    EXPECT_EQ(Module_Preferences::Store().Values().keys(), Module_Preferences::DefaultPrefs.keys());

    for (const QString* page : {&Module_Web::ListLayoutCSS, &Module_Web::StudyNoteCSS, &Module_Web::ListLayoutHTML,
                                &Module_Web::StudyNoteHTML, &Module_Web::ModalBoxHTML, &Module_Web::TimeToExamChartHTML,
                                &Module_Web::MessageTemplateHTML})
        EXPECT_FALSE(page->isEmpty());
    // The default "Default" for CSSFontSize comes out as 1em. The trailing CSS comment marks the
    // one rule that is scaled, so other font sizes in the sheet cannot satisfy the check.
    EXPECT_TRUE(Module_Web::ListLayoutCSS.contains(QStringLiteral("font-size: 1em; /*body font-size*/")));

    for (const char* folder : {"HTML", "CSS", "Javascript", "Images", "fonts"})
        EXPECT_TRUE(QFileInfo(ProgramFolder() + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/HTML/ListLayoutTemplate.html")));

    // The dictionary holds ten themes, while the theme menu shows nine; SettingsAdaptTheMenuBar
    // checks that side.
    EXPECT_EQ(Module_Themes::ThemeDict.size(), 10u);
    EXPECT_TRUE(Module_Global::DBGroups);
    ASSERT_EQ(Module_Games::Games.size(), 1u);
    EXPECT_TRUE(Module_Games::myGameHanderURL.endsWith(QStringLiteral("/my-php-stuff/games/zumra.game-handler.php")));

    // No file exists until the closing step writes it, with every key.
    EXPECT_FALSE(QFileInfo::exists(PrefsFile()));
    app().Event_Closing();
    const QJsonObject saved = SavedPrefs();
    EXPECT_EQ(saved.keys(), Module_Preferences::DefaultPrefs.keys());
    EXPECT_EQ(saved.value(QStringLiteral("AppResourcesFolderParent")).toString(), QDir::toNativeSeparators(DocumentsRoot()));
    EXPECT_EQ(saved.value(QStringLiteral("MainWindowWidth")).toInt(), 1180);
    // The type is checked rather than the value, since toBool would also answer false for text or
    // for a missing key.
    EXPECT_EQ(saved.value(QStringLiteral("Sync_Activated")).type(), QJsonValue::Bool);
}

TEST_F(StartupTest, SecondStartOnlyAddsMissingResourceFiles)
{
    ASSERT_TRUE(app().Event_Opening());
    app().Event_Closing();

    const QString script = ProgramFolder() + QStringLiteral("/Javascript/ListLayout.js");
    const QString style = ProgramFolder() + QStringLiteral("/CSS/ListLayout.css");
    // One file is removed and another is changed, so a single second start shows both outcomes.
    ASSERT_TRUE(QFile::remove(script));
    WriteFile(style, "/* edited by hand */");

    ResetProgramState();
    ASSERT_TRUE(app().Event_Opening());
    EXPECT_TRUE(QFileInfo::exists(script));
    // The edited sheet keeps its content although its neighbour was copied again. The choice is
    // made for each file by whether it exists, not by comparing it with the bundle.
    EXPECT_EQ(ReadFile(style), QByteArray("/* edited by hand */"));
    app().Event_Closing();
}

TEST_F(StartupTest, StoredFontSizeScalesBothStyleSheets)
{
    struct Case { const char* size; const char* expected; };
    // "Standard" gives the same 1em that the first-start test finds for "Default". The others
    // scale it, for example "Large" to 1.2em.
    const Case cases[] = {{"Large", "font-size: 1.2em; /*body font-size*/"},
                          {"Largest", "font-size: 1.6em; /*body font-size*/"},
                          {"Small", "font-size: 0.8em; /*body font-size*/"},
                          {"Standard", "font-size: 1em; /*body font-size*/"}};
    for (const Case& c : cases) {
        ResetProgramState();
        // The file holds this one key, so the other settings needed by the start have to come from
        // the defaults. It is written anew each round because the closing step saves over it.
        WriteFile(PrefsFile(), QByteArray("{\"CSSFontSize\": \"") + c.size + "\"}");
        ASSERT_TRUE(app().Event_Opening());
        EXPECT_TRUE(Module_Web::StudyNoteCSS.contains(QLatin1String(c.expected))) << c.size;
        EXPECT_TRUE(Module_Web::ListLayoutCSS.contains(QLatin1String(c.expected))) << c.size;
        app().Event_Closing();
    }
}

TEST_F(StartupTest, BundleWithoutFontsCopiesTheRestThenQuits)
{
    // The test damages a copy, so the bundle used by the other tests stays whole.
    const QString bundle = CopyBundle();
    ASSERT_TRUE(QDir(bundle + QStringLiteral("/fonts")).removeRecursively());

    // A missing folder in the bundle ends start-up, but only after the other folders have been
    // copied, as the loop below shows.
    EXPECT_FALSE(app().Event_Opening());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Failed to copy resources to AppData folder")});
    for (const char* folder : {"HTML", "CSS", "Javascript", "Images"})
        EXPECT_TRUE(QFileInfo(ProgramFolder() + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;
    // Later steps never ran.
    EXPECT_TRUE(Module_Themes::ThemeDict.empty());
    EXPECT_FALSE(Module_Global::DBGroups);

    // The quit still runs the closing step, which saves the preferences.
    app().Event_Closing();
    // The full set of keys can be saved because the preferences were loaded before the copy step
    // failed.
    EXPECT_EQ(SavedPrefs().keys(), Module_Preferences::DefaultPrefs.keys());
}

TEST_F(StartupTest, UnreadableTemplateStaysEmptyAndStartUpGoesOn)
{
    const QString bundle = CopyBundle();
    // A single missing template is not fatal, unlike the missing fonts folder in the test above:
    // its page stays empty, the others load and no message appears.
    ASSERT_TRUE(QFile::remove(bundle + QStringLiteral("/HTML/ModalBox.html")));
    EXPECT_TRUE(app().Event_Opening());
    EXPECT_TRUE(Module_Web::ModalBoxHTML.isEmpty());
    EXPECT_FALSE(Module_Web::ListLayoutHTML.isEmpty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    app().Event_Closing();
}

TEST_F(StartupTest, ExceptionInTheOpeningStepIsShownAndEndsStartUp)
{
    // A file where the program's data folder should be: the folder step reports and goes on,
    // then the preferences cannot be read and start-up must stop rather than run without them.
    WriteFile(ProgramFolder(), "not a folder");
    EXPECT_FALSE(app().OpenGuarded());
    // The count is asserted first because at() must not be called past the end of the list.
    ASSERT_EQ(dialogs->messageBoxes.size(), 2);
    EXPECT_EQ(dialogs->messageBoxes.at(0), QStringLiteral("An error occurred. Unable to to access Application Data folder"));
    // The guard ends its message with the name of the step that failed on a line of its own. The
    // closing step below does the same with "App.Closing".
    EXPECT_TRUE(dialogs->messageBoxes.at(1).endsWith(QStringLiteral("\nApp.Opening")));
    // The templates are read after the preferences, so this page is still empty when start-up
    // stops.
    EXPECT_TRUE(Module_Web::ListLayoutHTML.isEmpty());

    app().Event_Closing();
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("Could not save preferences.\nApp.Closing"));
}

TEST_F(StartupTest, UnreadablePreferencesAreKeptAsideAndTheUserToldOnce)
{
    // The text breaks off inside a string, so it cannot be parsed, although the theme before the
    // break is still legible.
    const QByteArray unreadable = "{\"selectedTheme\": \"Focus\", \"UserNickname\": \"Zo";
    WriteFile(PrefsFile(), unreadable);
    // The kept file's name carries the time, so the clock is fixed: 31 January 2024, 17:45:02
    // becomes 20240131174502.
    Clock::SetNow([] { return QDateTime(QDate(2024, 1, 31), QTime(17, 45, 2)); });
    const QString kept = ProgramFolder() + QStringLiteral("/Tarnwick_unreadable_20240131174502.pref");

    ASSERT_TRUE(app().Event_Opening());
    // "Focus" is not rescued from the broken text. One parse error sends every setting back to its
    // default.
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("selectedTheme")), QStringLiteral("Classic"));
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_EQ(dialogs->messageBoxes.first(),
              QStringLiteral("Your settings could not be read, so Tarnwick has started with its standard settings (your study "
                             "data is not affected). The unreadable settings file has been kept as "
                             "Tarnwick_unreadable_20240131174502.pref in ")
                  + QDir::toNativeSeparators(ProgramFolder()) + QLatin1Char('.'));
    EXPECT_EQ(ReadFile(kept), unreadable);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(kept).constData(), &info), 0);
    // The mask drops the file-type bits from st_mode and leaves the permissions. 0600 lets only
    // the owner read and write the copy, which may hold personal settings.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Readable settings are in place at once, so a crash cannot bring the notice back.
    EXPECT_EQ(SavedPrefs().keys(), Module_Preferences::DefaultPrefs.keys());
    app().Event_Closing();

    ResetProgramState();
    dialogs->messageBoxes.clear();
    ASSERT_TRUE(app().Event_Opening());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    // Exactly two files may be there, so the second start has not made another copy.
    EXPECT_EQ(QDir(ProgramFolder()).entryList({QStringLiteral("*.pref")}, QDir::Files),
              (QStringList{QStringLiteral("Tarnwick.pref"), QStringLiteral("Tarnwick_unreadable_20240131174502.pref")}));
    app().Event_Closing();
}

TEST_F(StartupTest, UnreadablePreferencesThatCannotBeKeptAreNeverSavedOver)
{
    const QByteArray unreadable = "selectedTheme=Focus";
    WriteFile(PrefsFile(), unreadable);
    // A full disk: the copy cannot be written.
    WithFileSizeLimit(0, [&] { StartProgramState(); });
    // The size limit covers only the start, so the failed copy and its message belong to that
    // step.
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.first().endsWith(
        QStringLiteral("The unreadable settings file could not be kept aside, so it is left as it is and changes to your "
                       "settings will not be saved.")));
    // There is room on the disk again by now, yet saving is still refused. The store remembers
    // that the file was not kept, because a save would destroy its only copy.
    app().Event_Closing();
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("Could not save preferences.\nApp.Closing"));
    EXPECT_EQ(ReadFile(PrefsFile()), unreadable);
    // The wider pattern and the Hidden flag also catch leftovers of the failed copy, such as a
    // temporary name that begins with Tarnwick.pref.
    EXPECT_EQ(QDir(ProgramFolder()).entryList({QStringLiteral("*.pref*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Tarnwick.pref")});
}

TEST_F(StartupTest, WithoutAHomeFolderTheProgramRefusesToStart)
{
    // The value is put back at the end, since the environment belongs to the whole test process
    // and later tests need a home folder.
    const QByteArray home = qgetenv("HOME");
    // An unset HOME and an empty one are different states to the system, but both must lead to the
    // same refusal.
    for (bool unset : {true, false}) {
        if (unset)
            qunsetenv("HOME");
        else
            qputenv("HOME", "");
        // Clearing the list each round lets the count of one below apply to this round alone.
        dialogs->messageBoxes.clear();
        EXPECT_EQ(app().Run(), 1);
        ASSERT_EQ(dialogs->messageBoxes.size(), 1);
        EXPECT_EQ(dialogs->messageBoxes.first(),
                  QStringLiteral("Tarnwick cannot start because this account has no home folder (HOME is not set), so there is "
                                 "no place to keep your study data. Start it from your desktop session, or set HOME."));
        // Nothing was made anywhere.
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
        // The pointer is still null, so the check for a home folder comes before the preferences
        // are set up.
        EXPECT_FALSE(Module_Preferences::Preferences);
    }
    qputenv("HOME", home);
}

TEST_F(StartupTest, AsRootWithTheEnginesSandboxOnTheProgramSaysWhyItCannotStart)
{
    const QStringList program{QStringLiteral("tarnwick")};
    // Start-up is refused only for root with the sandbox still on. It can be switched off by the
    // engine flags, by the environment variable or by a program argument. The flag has to match as
    // a whole word, so "--no-sandbox-x" leaves the sandbox on and the start is refused.
    const struct {
        bool root;
        QByteArray engineFlags;
        bool sandboxDisabled;
        QStringList arguments;
        bool refused;
    } cases[] = {
        {true, "", false, program, true},
        {true, "--disable-gpu --process-per-site", false, program, true},
        {true, "--no-sandbox-x", false, program, true},
        {true, "--disable-gpu --no-sandbox", false, program, false},
        {true, "", true, program, false},
        {true, "", false, program + QStringList{QStringLiteral("--no-sandbox")}, false},
        {false, "", false, program, false},
    };
    // The function judges only the values passed to it, so the root cases can be checked from an
    // ordinary account too.
    for (const auto& each : cases)
        EXPECT_EQ(App::EngineRefusesToStart(each.root, each.engineFlags, each.sandboxDisabled, each.arguments), each.refused)
            << each.root << " / " << each.engineFlags.constData() << " / " << each.sandboxDisabled << " / "
            << each.arguments.join(QLatin1Char(' ')).toStdString();

    // This machine's tests run as root with the sandbox off; with it on, the start ends before
    // anything is made, and says why.
    if (geteuid() != 0)
        return;
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // qgetenv returns an empty value both for an unset variable and for an empty one, so whether
    // it was set is recorded separately.
    const bool disabled = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray disabledValue = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_EQ(app().Run(), 1);
    // The environment is restored before the assertions, because a failing ASSERT leaves the
    // function at once and would pass the changed settings on to later tests.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (disabled)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", disabledValue);
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.first().startsWith(
        QStringLiteral("Tarnwick cannot start as the root user: the web engine that shows its pages does not run as root")));
    // The message has to name the setting that lets root start the program, not just refuse.
    EXPECT_TRUE(dialogs->messageBoxes.first().contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1 ")));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
    EXPECT_FALSE(Module_Preferences::Preferences);
}

TEST_F(StartupTest, WebViewsArePaintedInSoftwareWhereTheEngineDrawsWithoutTheGpu)
{
    const QStringList program{QStringLiteral("tarnwick")};
    // The flag may stand in the environment or among the arguments, and a tab separates words as
    // well as a space. Longer names such as "--disable-gpu-rasterization" are other flags and must
    // not match.
    const struct {
        QByteArray engineFlags;
        QStringList arguments;
        bool software;
    } cases[] = {
        {"--no-sandbox --disable-gpu", program, true},
        {"--disable-gpu\t--no-sandbox", program, true},
        {"", program + QStringList{QStringLiteral("--disable-gpu")}, true},
        {"", program, false},
        {"--no-sandbox", program, false},
        {"--disable-gpu-rasterization --disable-gpu-compositing-x", program, false},
        {"", program + QStringList{QStringLiteral("--disable-gpu-rasterization")}, false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(App::ViewsPaintedInSoftware(each.engineFlags, each.arguments), each.software)
            << each.engineFlags.constData() << " / " << each.arguments.join(QLatin1Char(' ')).toStdString();
    // The harness runs the engine without the GPU: the application object chose the software
    // renderer as it was made, before any view.
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
}

TEST_F(StartupTest, WhereViewsArePaintedInSoftwareTheXConnectionLeavesOutGL)
{
    // The first variable is the input. The other three are graphics choices that may already be
    // made, and QT_XCB_GL_INTEGRATION is also where the result is written.
    const char* const names[] = {"QTWEBENGINE_CHROMIUM_FLAGS", "QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND"};
    // An empty optional stands for a variable that was not set, so the last loop can unset it
    // again instead of leaving it empty.
    QList<std::optional<QByteArray>> saved;
    for (const char* name : names)
        saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    const QStringList program{QStringLiteral("tarnwick")};
    // GL is left out only if the GPU is off and none of the three choices has been made. With
    // "--disable-gpu" alone the integration becomes "none"; with "glx" chosen beforehand it stays
    // "glx".
    const struct {
        QByteArray engineFlags;
        const char* chosen;   // set to "glx" or "opengl" beforehand
        bool leftOut;
        QByteArray integrationAfter;
    } cases[] = {
        {"--no-sandbox --disable-gpu", nullptr, true, "none"},
        {"--no-sandbox", nullptr, false, ""},
        {"--disable-gpu-rasterization", nullptr, false, ""},
        {"--disable-gpu", "QT_XCB_GL_INTEGRATION", false, "glx"},
        {"--disable-gpu", "QT_QUICK_BACKEND", false, ""},
        {"--disable-gpu", "QSG_RHI_BACKEND", false, ""},
    };
    for (const auto& each : cases) {
        // All four are cleared first, so neither the harness's own settings nor the previous case
        // can affect the result.
        for (const char* name : names)
            qunsetenv(name);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", each.engineFlags);
        // The integration variable takes "glx" and the two renderer variables take "opengl", so
        // each gets a value that suits it.
        if (each.chosen)
            qputenv(each.chosen, QByteArray(each.chosen) == "QT_XCB_GL_INTEGRATION" ? "glx" : "opengl");
        EXPECT_EQ(App::LeaveOutGL(program), each.leftOut) << each.engineFlags.constData() << " / " << (each.chosen ? each.chosen : "");
        // An unset variable also reads as empty, so "" in the table means that nothing was
        // written.
        EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), each.integrationAfter) << each.engineFlags.constData();
    }
    for (qsizetype index = 0; index < saved.size(); ++index)
        saved.at(index) ? qputenv(names[index], *saved.at(index)) : qunsetenv(names[index]);
}

TEST_F(StartupTest, SettingsAdaptTheMenuBar)
{
    StartProgramState();
    QMenu* themes = ThemeSubmenu();
    QStringList names;
    for (QAction* action : themes->actions())
        names << action->objectName();
    // The hidden theme is absent both from the submenu and from the lookup by name below, so code
    // asking for that entry gets a null pointer.
    EXPECT_EQ(names.size(), 9);
    EXPECT_FALSE(names.contains(QStringLiteral("RARAThemeItem")));
    EXPECT_EQ(names.first(), QStringLiteral("ClassicThemeItem"));
    EXPECT_EQ(names.at(1), QStringLiteral("DUZORThemeItem"));
    EXPECT_EQ(AboutItem()->text(), QStringLiteral("About Tarnwick"));
    EXPECT_EQ(TheMainMenuBar()->Entry(QStringLiteral("RARAThemeItem")), nullptr);
}

TEST_F(StartupTest, AppDataFolderIsCachedForTheRun)
{
    StartProgramState();
    const QString first = app().AppDataFolder();
    EXPECT_EQ(first, ProgramFolder());
    // With the folder gone, the second call can agree only if its answer does not depend on the
    // folder still being there.
    ASSERT_TRUE(QDir(first).removeRecursively());
    EXPECT_EQ(app().AppDataFolder(), first);
}

TEST_F(StartupTest, MainWindowTakesItsSizeAndStoresTheSelectionsAtClose)
{
    WriteFile(PrefsFile(), "{\"MainWindowWidth\": 1300, \"MainWindowHeight\": 760, \"selectedCategory\": 3}");
    ASSERT_TRUE(app().Event_Opening());
    // The opening step prepares the data, and this separate call makes the window, so it has to
    // come before MainWindow() is used.
    app().MakeDefaultView();
    ASSERT_TRUE(app().MainWindow());
    EXPECT_EQ(app().MainWindow()->size(), QSize(1300, 760));
    EXPECT_EQ(Module_Navigation::SelectedCategory, Module_Navigation::CatEnum::Cat3);

    // Only the global selection changes here, not the stored preference. Closing has to carry it
    // over to the store and then to the file.
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat2;
    app().MainWindow()->close();
    app().Event_Closing();
    // toInt gives 0 for text, so this also shows that the category is saved as a number and not as
    // "2".
    EXPECT_EQ(SavedPrefs().value(QStringLiteral("selectedCategory")).toInt(), 2);
}

TEST_F(StartupTest, PostUpdateNotices)
{
    // The answer is queued first because the notice asks for it during the call.
    dialogs->dialogAnswers = {DialogButton::Action};   // "Cool!"
    Tide::CheckPostTideUpdate({QStringLiteral("tarnwick"), QStringLiteral("--tide-success"), QStringLiteral("2.18.3")});
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs.front().message, QStringLiteral("You have successfully updated from version 2.18.3."));
    EXPECT_EQ(dialogs->messageDialogs.front().actionCaption, QStringLiteral("Cool!"));

    // Success is told in a dialog with a button of its own, failure in a plain message box, so
    // each is recorded in a different list.
    Tide::CheckPostTideUpdate({QStringLiteral("tarnwick"), QStringLiteral("--tide-fail")});
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("The last update failed. Please try again.")});

    // Without either flag nothing may be shown, so both counts stay at one.
    Tide::CheckPostTideUpdate({QStringLiteral("tarnwick")});
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);
}

// ---- The exception guard ----

class ThrowingObject : public QObject {
public:
    int events = 0;
    bool event(QEvent* event) override
    {
        // Other events keep their normal handling, so the exception comes only from the events the
        // test posts.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counting before the throw records the delivery even though the handler never finishes.
        ++events;
        throw IOError(QStringLiteral("disk on fire"));
    }
};

TEST_F(StartupTest, ExceptionInAnEventHandlerReachesTheBugReporterAndTheProgramRunsOn)
{
    StartProgramState();
    ThrowingObject target;
    // Each of the two events leads to one prompt, and each prompt takes one answer.
    dialogs->dialogAnswers.assign(2, DialogButton::Action);   // "OK" to both prompts
    // Both events are queued before any is handled. The second arrives only if the first exception
    // was caught around its own delivery and did not end the processing.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();

    EXPECT_EQ(target.events, 2);
    ASSERT_EQ(dialogs->messageDialogs.size(), 2u);
    EXPECT_EQ(dialogs->messageDialogs.front().message, QStringLiteral("An Error Occurred"));
    EXPECT_EQ(dialogs->messageDialogs.front().alternateCaption, QStringLiteral("Report Error"));
    EXPECT_FALSE(dialogs->messageDialogs.front().showCancel);
}

TEST_F(StartupTest, ExceptionInAMenuCommandIsReportedAndTheMenuWorksAgain)
{
    StartProgramState();
    // The alternate button is "Report Error", as the test above shows, so this answer opens the
    // bug reporter.
    dialogs->dialogAnswers = {DialogButton::Alternate};
    const QString path = TempRoot() + QStringLiteral("/report.txt");
    dialogs->fileAnswers = {path};
    // The responder acts as the user once the reporter's window is open. It has to be queued
    // before the trigger, because a modal window holds up the caller until it closes.
    dialogs->modalResponders.push_back([](QDialog& window) {
        window.findChild<QPlainTextEdit*>(QStringLiteral("userDescription"))->setPlainText(QStringLiteral("Saved the size"));
        EXPECT_TRUE(PressButton(window, QStringLiteral("Save Text File")));
    });
    // Without a main window the command fails on use.
    TheMainMenuBar()->Entry(QStringLiteral("SaveMainWindowSizeItem"))->trigger();
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    ASSERT_EQ(dialogs->modalWindows, QStringList{QStringLiteral("BR_winBugReporter")});
    const QString report = QString::fromUtf8(ReadFile(path));
    EXPECT_TRUE(report.contains(QStringLiteral("RuntimeException: NilObjectError")));
    // The report has to carry both the kind of exception and its message, so that the cause can be
    // found from the saved text alone.
    EXPECT_TRUE(report.contains(QStringLiteral("App.MainWindow is Nil")));

    // A second command shows that the exception left the menu usable. The setting changes, and the
    // dialog count below stays at one.
    TheMainMenuBar()->Entry(QStringLiteral("AutomatedBackupOnItem"))->trigger();
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("On"));
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
}

TEST_F(StartupTest, EndOfProgramExceptionPassesTheGuardSilently)
{
    StartProgramState();
    // Only the guard's quit ends the loop with 0; the safety net ends a loop it left running
    // with another code instead of hanging the test.
    QTimer::singleShot(0, &app(), [] { throw EndException(QStringLiteral("quit")); });
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    QObject::connect(&safetyNet, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    safetyNet.start(60000);
    // The throw happens inside the event loop, so the guard has to catch it there and turn it into
    // a normal quit. The safety net's code 2 would mean that the loop was still running after
    // 60000 ms, one minute.
    EXPECT_EQ(app().exec(), 0);
    // Other exceptions open the error prompt, but this type is a request to quit, so neither a
    // prompt nor a reporter may appear.
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

} // namespace
