// The main window: opening and closing, page switching with its history and levels, the fill
// of each page, and switches made from inside a page's own handler.

#include "MainWindowTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "calendar/Module_Calendar.h"
#include "games/Module_Games.h"
#include "controls/ProgramPopupMenu.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "lookups/LoadResourcesThread.h"
#include "lookups/Module_Database_Lookups.h"
#include "navigation/Module_TutorsCorner.h"
#include "pages/studynotes/cc_StudyNotes.h"
#include "papers/PaperAnalysisListboxCanvasContainer.h"
#include "papers/cc_PaperAnalysis.h"
#include "platform/Errors.h"
#include "platform/NativeWindows.h"
#include "controls/SegmentedButton.h"
#include "practice/run/cc_TestStatistics.h"
#include "selfupdate/UpdateChecker.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

namespace {

using namespace MainWindowTest;
using Module_Navigation::CatEnum;
using Module_Navigation::PageEnum;

// The helpers here save each test from repeating how the shared program state is reached. A test
// opens the program through the fixture, drives the one TarnwickWindow, and reads the outcome from
// the Module_Navigation variables. Those are globals and not members of the window, so what one
// step or one loop pass selects is still there for the next unless the test resets it.
class MainWindowTest : public Fixture {
protected:
    Module_Preferences::Prefs& Prefs() { return Module_Preferences::Store(); }
    // Deletes the window without calling close(), so no close event is sent from here; a test that
    // needs what closing stores calls close() itself first. The deferred deletions run next, so
    // pages handed to deleteLater are gone before the next Window() call makes a fresh window. The
    // program itself stays open.
    void CloseWindow()
    {
        delete app().MainWindow();
        DeleteLaterNow();
    }
    // A page that is null gives an empty string, so a comparison with a class name fails as a test
    // result and does not crash.
    static QString ClassOf(const QPointer<QWidget>& page) { return page ? QString::fromLatin1(page->metaObject()->className()) : QString(); }
    // Checks the last three pages, newest first. Going from the dashboard to the SAQs and on to
    // the test statistics reads TestStatistics, SAQs, Dashboard.
    static void History(PageEnum selected, PageEnum previous, PageEnum second)
    {
        EXPECT_EQ(Module_Navigation::SelectedPage, selected);
        EXPECT_EQ(Module_Navigation::PreviousPage, previous);
        EXPECT_EQ(Module_Navigation::SecondPreviousPage, second);
    }
};

TEST_F(MainWindowTest, OpeningRestoresSizeSelectionsAndTheme)
{
    OpenProgram();
    // Each row pairs stored preferences with what the window must make of them. A stored 800 by
    // 500 comes up as 1110 by 660, while the two larger sizes are kept as they are. Category "7"
    // and an empty category both give NoCategory, and a theme name that is not known gives
    // Classic.
    struct Case {
        int width, height;
        const char* category;
        const char* theme;
        QSize size;
        CatEnum selected;
        const char* themeShown;
    } cases[] = {
        {800, 500, "3", "Firewood", {1110, 660}, CatEnum::Cat3, "Firewood"},
        {1400, 900, "7", "No Such Theme", {1400, 900}, CatEnum::NoCategory, "Classic"},
        {1180, 700, "", "Daydream", {1180, 700}, CatEnum::NoCategory, "Daydream"},
    };
    for (const Case& c : cases) {
        // The selection outlives the window, so it is cleared for each row. Without this, Cat3
        // from the first row would still stand in the second, where a category that is not
        // accepted must leave NoCategory.
        Module_Navigation::SelectedCategory = CatEnum::NoCategory;
        Prefs().Set(QStringLiteral("MainWindowWidth"), c.width);
        Prefs().Set(QStringLiteral("MainWindowHeight"), c.height);
        Prefs().Set(QStringLiteral("selectedCategory"), QString::fromLatin1(c.category));
        Prefs().Set(QStringLiteral("selectedTheme"), QString::fromLatin1(c.theme));
        Prefs().Set(QStringLiteral("selectedTopicCat2"), QStringLiteral("21"));
        Prefs().Set(QStringLiteral("selectedTutorsCornerTopic"), QStringLiteral("9"));
        Prefs().Set(QStringLiteral("selectedTutorsCornerRecordType"), QStringLiteral("3"));
        // This first call in the pass constructs the window, and the preferences are read as it
        // opens. All of them must therefore be set above this line.
        TarnwickWindow& window = Window();
        EXPECT_EQ(app().MainWindow(), &window);
        EXPECT_EQ(window.size(), c.size) << c.width;
        EXPECT_EQ(Module_Navigation::SelectedCategory, c.selected) << c.category;
        EXPECT_EQ(Module_Themes::CurrentTheme->Name, QString::fromLatin1(c.themeShown));
        // No preference for this one is set in the test. It is "2" in all three rows, whatever the
        // category, next to the stored "21" of the second topic.
        EXPECT_EQ(Module_Navigation::SelectedTopicCat1, QStringLiteral("2"));
        EXPECT_EQ(Module_Navigation::SelectedTopicCat2, QStringLiteral("21"));
        EXPECT_EQ(Module_TutorsCorner::SelectedTutorsCornerTopic, 9);
        EXPECT_EQ(Module_TutorsCorner::SelectedTutorsCornerRecordType, 3);
        // The dashboard on panel 0, under the edition's name.
        EXPECT_EQ(window.windowTitle(), Module_Global::App_().Name);
        EXPECT_EQ(ClassOf(Module_Navigation::mSelectedPrimaryLayout), QStringLiteral("cc_Dashboard"));
        // One panel for each level: index 0 holds the primary page, 1 the auxiliary and 2 the
        // tertiary.
        EXPECT_EQ(Panel().count(), 3);
        EXPECT_EQ(Panel().currentIndex(), 0);
        EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::Dashboard);
        EXPECT_FALSE(Module_Navigation::mNavigatingToNewTopic);
        CloseWindow();
    }
}

// Records the background colours asked of native windows, as the windowing system would take
// them: only once there is a native window.
class RecordingNativeWindows final : public NativeWindows {
public:
    void SetBackground(QWidget& window, const QColor& colour) override
    {
        // internalWinId() only reports a native window that exists, whereas winId() would create
        // one. Asking with winId() here would make the recorder bring about the very thing it is
        // meant to observe.
        if (window.internalWinId())
            colours.append(colour);
    }
    QList<QColor> colours;
};

TEST_F(MainWindowTest, TheNativeWindowShowsTheThemesBodyColourUntilItIsDrawnAndAfterEachThemeChange)
{
    OpenProgram();
    // Ownership passes to Platform on the next line, and the plain pointer is kept to read the
    // colours. It may be used only while the recorder is installed, which is until the end of this
    // test.
    auto* recorder = new RecordingNativeWindows;
    std::unique_ptr<NativeWindows> real = Platform::SetNativeWindows(std::unique_ptr<NativeWindows>(recorder));
    Prefs().Set(QStringLiteral("selectedTheme"), QStringLiteral("Firewood"));
    TarnwickWindow& window = Window();
    const QColor firewood = Module_Themes::BodyColor();
    EXPECT_EQ(firewood, QColor(0xFF, 0xFB, 0xF4));
    // The window is made and its theme is set, but it has no native window yet, so nothing has
    // been recorded. The winId() call below is what creates one.
    EXPECT_TRUE(recorder->colours.isEmpty());

    // The native window has the colour from the moment it exists, before it is first drawn.
    window.winId();
    // An assertion that stops the test, because last() on an empty list is not allowed.
    ASSERT_FALSE(recorder->colours.isEmpty());
    EXPECT_EQ(recorder->colours.last(), firewood);
    window.show();
    EXPECT_EQ(recorder->colours.last(), firewood);

    // Areas a later resize uncovers take the new theme's colour.
    Module_Themes::SetTheme(QStringLiteral("Classic"));
    EXPECT_EQ(recorder->colours.last(), QColor(0xF5, 0xF5, 0xF5));
    Module_Themes::SetTheme(QStringLiteral("Firewood"));
    EXPECT_EQ(recorder->colours.last(), firewood);
    CloseWindow();
    // The window is deleted before this, while the recorder is still installed. The implementation
    // in use before the test then goes back, so that later tests do not run on the recorder.
    Platform::SetNativeWindows(std::move(real));
}

TEST_F(MainWindowTest, WindowAboveTheScreenMovesDownKeepingItsSize)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    const int usableTop = QGuiApplication::screens().first()->availableGeometry().top();
    // The window starts 120 above the usable area, which leaves out space the system keeps for its
    // own bars. With a usable top of 25 it is placed at -95 and must end at 30, five below the
    // edge, with its left side and size unchanged. The second placement, at 85, is already low
    // enough and must stay.
    window.setGeometry(40, usableTop - 120, 1200, 700);
    window.KeepTopOnScreen();
    EXPECT_EQ(window.geometry(), QRect(40, usableTop + 5, 1200, 700));
    window.setGeometry(40, usableTop + 60, 1200, 700);
    window.KeepTopOnScreen();
    EXPECT_EQ(window.geometry().top(), usableTop + 60);
}

TEST_F(MainWindowTest, OpeningServicesMakeTheCheckerAndStartTheLookups)
{
    OpenProgram();
    // Clears the lookups the opening may have left, so that the loaded flags awaited below show a
    // load that finished after this point.
    Module_Database::ResetLookups();
    TarnwickWindow& window = Window();
    EXPECT_EQ(window.Checker(), nullptr);
    window.StartOpeningServices();
    ASSERT_NE(window.Checker(), nullptr);
    EXPECT_EQ(window.Checker()->PreferencesFile(), QDir(app().AppDataFolder()).filePath(QStringLiteral("Tide_Preferences")));
    EXPECT_TRUE(window.Checker()->DefaultUseTransparency);
    EXPECT_FALSE(window.Checker()->DefaultImage.isNull());
    // The resource thread builds the four lookups from the bank.
    using namespace Module_Database;
    // The lookups are built on another thread, so all four flags are awaited before one of the
    // lookups is read.
    EXPECT_TRUE(WaitFor([] { return LoadedRelatedSAQDict && LoadedDefinitionDict && LoadedDefinitionIdLookup && LoadedTopicDefinitionLookup; }));
    EXPECT_FALSE(TopicDefinitionLookup()->isEmpty());

    // An update check runs on the window's checker and reports its end.
    QList<Tide::UpdateChecker*> completed;
    // Connected before the check is asked for, so its end cannot be missed. The list also shows
    // how often the signal came: at the comparison below it must hold this checker exactly once.
    QObject::connect(window.Checker(), &Tide::UpdateChecker::ExecuteAsyncComplete, [&](Tide::UpdateChecker* checker) { completed << checker; });
    window.TideCheckForUpdate(false);
    EXPECT_TRUE(WaitFor([&] { return !completed.isEmpty(); }));
    EXPECT_EQ(completed, QList<Tide::UpdateChecker*>{window.Checker()});
}

TEST_F(MainWindowTest, OpeningServicesWaitForTheDashboardsBarsOrASwitch)
{
    {
        // An update check asked for at once finds its checker.
        OpenProgram();
        TarnwickWindow& window = Window();
        // Today is stored as the day of the last check, and the check asked for below must still
        // run to its end.
        Module_Preferences::SetLastUpdateCheckDateID(Module_Calendar::DateID(Module_Calendar::TodaysDate()));
        window.StartOpeningServicesAfterFirstPage();
        QList<Tide::UpdateChecker*> completed;
        // The services are only scheduled at this point, so this call has to make the checker
        // itself. The signal can be connected only after it, which works because the check reports
        // its end later and not within the call.
        window.TideCheckForUpdate(false);
        ASSERT_NE(window.Checker(), nullptr);
        QObject::connect(window.Checker(), &Tide::UpdateChecker::ExecuteAsyncComplete, [&](Tide::UpdateChecker* checker) { completed << checker; });
        EXPECT_TRUE(WaitFor([&] { return !completed.isEmpty(); }));
        CloseWindow();
    }
    // Two events can start the scheduled services. The first pass waits for the dashboard's bars,
    // and the second switches to another page before they are awaited.
    for (const bool switchFirst : {false, true}) {
        OpenProgram();
        // No lookups and no copy of the bank for them until the services make one.
        ASSERT_TRUE(WaitFor([] { return !LoadResourcesThread::Shared().isRunning(); }));
        // Reset only once the resource thread is idle, since a load still under way could fill the
        // lookups again after they were cleared.
        Module_Database::ResetLookups();
        TarnwickWindow& window = Window();
        window.show();
        auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
        ASSERT_NE(dashboard, nullptr);
        bool bars = false;
        // The window is the context object, so the connection ends with it. The flag the handler
        // writes to is local to this pass, and the window is deleted at the end of the pass.
        QObject::connect(dashboard->TimeToExamChartHTMLViewer(), &BarChartHTMLViewer::BarsShown, &window, [&] { bars = true; });
        window.StartOpeningServicesAfterFirstPage();
        // Scheduling alone makes no checker. Both passes rely on this, since a checker found later
        // must come from the bars or from the switch.
        EXPECT_EQ(window.Checker(), nullptr);
        if (switchFirst) {
            // The SAQ list reads the lookups: they are on their way before it is made (else it
            // meets an empty copy of the bank and reports an error).
            window.GoToPage(Module_Navigation::PageEnum::SAQs, true);
            EXPECT_NE(window.Checker(), nullptr);
            using namespace Module_Database;
            EXPECT_TRUE(WaitFor([] { return LoadedRelatedSAQDict && LoadedDefinitionDict && LoadedDefinitionIdLookup && LoadedTopicDefinitionLookup; }));
        } else {
            // Two waits, because the order is under test: when the bars have been reported there
            // is still no checker, and it comes only in a later turn of the event loop.
            ASSERT_TRUE(WaitFor([&] { return bars; }));
            EXPECT_EQ(window.Checker(), nullptr);
            EXPECT_TRUE(WaitFor([&] { return window.Checker() != nullptr; }));
        }
        // Started once: the checker made stays when the latest time for the start has passed.
        if (switchFirst) {
            Tide::UpdateChecker* checker = window.Checker();
            // The timer is found by its object name, so the name given to it in the window must
            // match this one.
            auto* latest = window.findChild<QTimer*>(QStringLiteral("OpeningServicesTimer"));
            ASSERT_NE(latest, nullptr);
            EXPECT_TRUE(WaitFor([latest] { return !latest->isActive(); }));
            EXPECT_EQ(window.Checker(), checker);
        }
        CloseWindow();
    }
}

TEST_F(MainWindowTest, ClosingStoresTheSetSelectionsAndTakesTheBackupWhenOn)
{
    OpenProgram();
    const QString backups = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Backups")});
    // An empty path would make QDir mean the current directory, and the count below would then be
    // of unrelated files.
    ASSERT_FALSE(backups.isEmpty());
    // Counts all files in the folder, so the expected numbers in the table are totals across both
    // rows, not new files for each row.
    auto backupCount = [&] { return QDir(backups).entryList(QDir::Files).size(); };

    // The rows mirror each other. The first sets the category and second topic but no tutor's
    // topic, with backups off; the second does the opposite. Each of these selections is thus
    // tried both set and unset.
    struct Case { const char* backup; CatEnum category; const char* topic2; const char* tutorTopic; int backupsAfter; } cases[] = {
        {"Off", CatEnum::Cat2, "24", "", 0},
        {"On", CatEnum::NoCategory, "", "12", 1},
    };
    for (const Case& c : cases) {
        // The stored values differ from those selected later, so the checks can tell a value that
        // was kept from one that was written: category "4" against 2, second topic "20" against
        // "24", record type "2" against 7.
        Prefs().Set(QStringLiteral("AutomatedBackup"), QString::fromLatin1(c.backup));
        Prefs().Set(QStringLiteral("selectedCategory"), QStringLiteral("4"));
        Prefs().Set(QStringLiteral("selectedTopicCat2"), QStringLiteral("20"));
        Prefs().Set(QStringLiteral("selectedTutorsCornerTopic"), QStringLiteral("5"));
        Prefs().Set(QStringLiteral("selectedTutorsCornerRecordType"), QStringLiteral("2"));
        TarnwickWindow& window = Window();
        window.show();
        // A second top-level window, to show that closing the main window closes the others too.
        QWidget other;
        other.show();
        // These assignments must follow Window(), because its opening loads the stored selections
        // into the same variables and would overwrite them.
        Module_Navigation::SelectedCategory = c.category;
        Module_Navigation::SelectedTopicCat2 = QString::fromLatin1(c.topic2);
        // An empty string converts to 0, which stands for no topic chosen.
        Module_TutorsCorner::SelectedTutorsCornerTopic = QString::fromLatin1(c.tutorTopic).toLongLong();
        Module_TutorsCorner::SelectedTutorsCornerRecordType = 7;

        // Closing is what stores the selections and takes the backup. The deletion at the end of
        // the pass would do neither, so close() is called on its own and checked first.
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(other.isVisible());
        EXPECT_EQ(backupCount(), c.backupsAfter) << c.backup;
        // Unset selections leave what was stored; the record type goes only with a topic.
        const bool categorySet = c.category != CatEnum::NoCategory;
        EXPECT_EQ(Prefs().Text(QStringLiteral("selectedCategory")), categorySet ? QStringLiteral("2") : QStringLiteral("4"));
        // The star reads the first character of the text, which is the terminating zero when the
        // text is empty. In the first row "24" replaces "20"; in the second, "20" stays.
        EXPECT_EQ(Prefs().Text(QStringLiteral("selectedTopicCat2")), *c.topic2 ? QString::fromLatin1(c.topic2) : QStringLiteral("20"));
        EXPECT_EQ(Prefs().Text(QStringLiteral("selectedTutorsCornerTopic")), *c.tutorTopic ? QString::fromLatin1(c.tutorTopic) : QStringLiteral("5"));
        // The type is 7 in both rows, but only the second has a topic. The first row therefore
        // keeps "2", and the second stores "7" beside "12".
        EXPECT_EQ(Prefs().Text(QStringLiteral("selectedTutorsCornerRecordType")), *c.tutorTopic ? QStringLiteral("7") : QStringLiteral("2"));
        CloseWindow();
    }
    // Neither close may bring up a message box. If one did, the texts are joined into the failure
    // message.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, EveryPageNumberMakesItsPageOnItsLevel)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    // The order of the rows matters. The primary pages come first and end with the dashboard, so
    // the two upper levels are then opened over a primary page that must survive. Global search is
    // last, so its page is still there for the final check. The numbers left out, 11, 17 and 20,
    // are tried after the loop.
    struct Case { int page; const char* className; int panel; } cases[] = {
        {1, "cc_LearningObjectives", 0}, {2, "cc_ShortAnswerQuestions", 0}, {3, "cc_MultipleChoiceQuestions", 0},
        {4, "cc_Vivas", 0}, {5, "cc_MyResources", 0}, {6, "cc_StudyNotes", 0}, {7, "cc_StudyPlan", 0},
        {8, "cc_Test", 0}, {10, "cc_SAQsByPassRate", 0}, {12, "cc_PaperAnalysis", 0}, {14, "cc_TutorsCorner", 0},
        {15, "cc_AccountSettings", 0}, {16, "cc_Games", 0}, {18, "cc_ExamPaper", 0}, {19, "cc_Matrix", 0},
        {0, "cc_Dashboard", 0}, {9, "cc_TestStatistics", 1}, {13, "cc_GlobalSearch", 2},
    };
    for (const Case& c : cases) {
        const auto page = static_cast<PageEnum>(c.page);
        const bool primary = c.panel == 0;
        // A QPointer turns null when its widget is deleted, which lets the end of the pass tell a
        // page that is really gone from one that was only replaced.
        QPointer<QWidget> before = Module_Navigation::mSelectedPrimaryLayout;
        const PageEnum shown = Module_Navigation::SelectedPage;
        QVariantMap params;
        if (page == PageEnum::ExamPaper)
            params.insert(QStringLiteral("Section"), QStringLiteral("saq"));
        window.GoToPage(page, primary, params);
        const QPointer<QWidget>& level = c.panel == 0 ? Module_Navigation::mSelectedPrimaryLayout
            : c.panel == 1                         ? Module_Navigation::mSelectedAuxiliaryLayout
                                                   : Module_Navigation::mSelectedTertiaryLayout;
        EXPECT_EQ(ClassOf(level), QString::fromLatin1(c.className)) << c.page;
        EXPECT_EQ(Panel().currentIndex(), c.panel) << c.page;
        EXPECT_EQ(level->parentWidget(), Panel().widget(c.panel));
        EXPECT_EQ(Module_Navigation::SelectedPage, page);
        EXPECT_EQ(Module_Navigation::PreviousPage, shown);
        // A primary switch replaces the page before (gone once the event has ended); the
        // others keep it beneath.
        EXPECT_EQ(Module_Navigation::mSelectedPrimaryLayout == before, !primary) << c.page;
        DeleteLaterNow();
        EXPECT_EQ(before.isNull(), primary) << c.page;
    }
    // Numbers without a page of their own change nothing.
    const PageEnum shown = Module_Navigation::SelectedPage;
    for (int page : {11, 17, 20})
        window.GoToPage(static_cast<PageEnum>(page), true);
    EXPECT_EQ(Module_Navigation::SelectedPage, shown);
    EXPECT_TRUE(Module_Navigation::mSelectedTertiaryLayout);
}

TEST_F(MainWindowTest, HistoryAndReturnsFollowTheLevels)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    // Dashboard, SAQs, test statistics, then back.
    window.GoToPage(PageEnum::SAQs, true);
    QPointer<QWidget> saqs = Module_Navigation::mSelectedPrimaryLayout;
    window.OpenTestStatistics(QStringLiteral("SAQ"));
    History(PageEnum::TestStatistics, PageEnum::SAQs, PageEnum::Dashboard);
    EXPECT_EQ(Panel().currentIndex(), 1);
    Module_Navigation::NavigateAuxiliaryToPreviousLayout();
    EXPECT_EQ(Panel().currentIndex(), 0);
    EXPECT_EQ(Module_Navigation::mSelectedPrimaryLayout, saqs);
    EXPECT_FALSE(Module_Navigation::mSelectedAuxiliaryLayout);
    // The return changes only the first of the three entries. It was TestStatistics, SAQs,
    // Dashboard before, so SAQs now stands twice.
    History(PageEnum::SAQs, PageEnum::SAQs, PageEnum::Dashboard);

    // SAQs, test statistics, global search, then leaving the search.
    window.OpenTestStatistics(QStringLiteral("MCQ"));
    QPointer<QWidget> statistics = Module_Navigation::mSelectedAuxiliaryLayout;
    window.OpenGlobalSearch(QStringLiteral("heart"), true);
    EXPECT_EQ(Panel().currentIndex(), 2);
    Module_Navigation::NavigateTertiaryToPreviousLayout();
    EXPECT_EQ(Panel().currentIndex(), 1);
    EXPECT_EQ(Module_Navigation::mSelectedAuxiliaryLayout, statistics);
    EXPECT_FALSE(Module_Navigation::mSelectedTertiaryLayout);
    // Leaving the search goes down one level, to the auxiliary page, not straight to the primary
    // one. The history moves back with it: TestStatistics was the previous page and is selected
    // again, and SAQs takes its place as previous.
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::TestStatistics);
    EXPECT_EQ(Module_Navigation::PreviousPage, PageEnum::SAQs);

    // A closing switch leaves the search page out of sight until it is replaced.
    window.OpenGlobalSearch(QStringLiteral("heart"), true);
    QPointer<QWidget> search = Module_Navigation::mSelectedTertiaryLayout;
    window.GoToPage(PageEnum::Vivas, true);
    DeleteLaterNow();
    // A primary switch deletes the auxiliary page but not the tertiary one. The search page stays
    // selected on its level until the next search replaces it.
    EXPECT_FALSE(statistics);
    EXPECT_EQ(Module_Navigation::mSelectedTertiaryLayout, search);
    window.OpenGlobalSearch(QStringLiteral("lung"), true);
    DeleteLaterNow();
    EXPECT_FALSE(search);

    // The page on show again: a new page, and the history moves.
    Module_Navigation::NavigateTertiaryToPreviousLayout();
    // There is no auxiliary page this time, so leaving the search returns directly to the primary
    // page.
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::Vivas);
    QPointer<QWidget> vivas = Module_Navigation::mSelectedPrimaryLayout;
    window.GoToPage(PageEnum::Vivas, true);
    // The old page is only waiting for its deletion here, so two live pages are compared and not a
    // new one with null.
    EXPECT_NE(Module_Navigation::mSelectedPrimaryLayout, vivas);
    EXPECT_EQ(Module_Navigation::PreviousPage, PageEnum::Vivas);

    // A return without its page fails before changing anything.
    const PageEnum selected = Module_Navigation::SelectedPage, previous = Module_Navigation::PreviousPage;
    // Both upper levels are empty: the search was left above, and the statistics went with the
    // switch to Vivas.
    EXPECT_THROW(Module_Navigation::NavigateTertiaryToPreviousLayout(), NilObjectError);
    EXPECT_THROW(Module_Navigation::NavigateAuxiliaryToPreviousLayout(), NilObjectError);
    EXPECT_EQ(Module_Navigation::SelectedPage, selected);
    EXPECT_EQ(Module_Navigation::PreviousPage, previous);
}

TEST_F(MainWindowTest, FillsTakeTheSwitchArguments)
{
    OpenProgram();
    TarnwickWindow& window = Window();

    window.GoToPage(PageEnum::StudyNotes, true, {{QStringLiteral("NavigateToConcept"), QStringLiteral("C412")}});
    EXPECT_EQ(qobject_cast<cc_StudyNotes*>(Module_Navigation::mSelectedPrimaryLayout)->NavigateToConcept, QStringLiteral("C412"));
    window.GoToPage(PageEnum::StudyNotes, true);
    // An argument belongs to its one switch. The second switch makes a new page without "C412"
    // from the first.
    EXPECT_TRUE(qobject_cast<cc_StudyNotes*>(Module_Navigation::mSelectedPrimaryLayout)->NavigateToConcept.isEmpty());

    // The paper pool follows the preference on a new switch, not on a refill.
    for (const auto& [pool, row] : {std::pair{"NewSyllabus", 1}, {"AllPapers", 0}, {"Nonsense", 0}}) {
        // "NewSyllabus" selects row 1 and "AllPapers" row 0. A value that is not known also gives
        // row 0.
        Prefs().Set(QStringLiteral("PaperPool"), QString::fromLatin1(pool));
        window.GoToPage(PageEnum::PaperAnalysis, true);
        auto* menu = qobject_cast<cc_PaperAnalysis*>(Module_Navigation::mSelectedPrimaryLayout)->PaperAnalysisScrollContainer()->PaperPoolPopupMenu();
        EXPECT_EQ(menu->currentIndex(), row) << pool;
    }
    auto* menu = qobject_cast<cc_PaperAnalysis*>(Module_Navigation::mSelectedPrimaryLayout)->PaperAnalysisScrollContainer()->PaperPoolPopupMenu();
    Prefs().Set(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"));
    // The preference now asks for row 1, but the menu stands on row 0 from the last pass. Passing
    // false marks a refill, which must leave the user's choice in the menu alone.
    window.Populate(PageEnum::PaperAnalysis, false);
    EXPECT_EQ(menu->currentIndex(), 0);

    // Test statistics on the kind asked for (any case); the page beneath stays.
    QPointer<QWidget> beneath = Module_Navigation::mSelectedPrimaryLayout;
    // The segments are 0 for SAQ, 1 for MCQ and 2 for concepts. "Viva" has no segment of its own
    // and falls to 0.
    for (const auto& [kind, segment] : {std::pair{"mcq", 1}, {"Concept", 2}, {"Viva", 0}, {"SAQ", 0}}) {
        window.OpenTestStatistics(QString::fromLatin1(kind));
        auto* statistics = qobject_cast<cc_TestStatistics*>(Module_Navigation::mSelectedAuxiliaryLayout);
        ASSERT_NE(statistics, nullptr);
        EXPECT_EQ(statistics->TestStatisticsSegmentedButton()->SelectedSegment(), segment) << kind;
        EXPECT_EQ(Module_Navigation::mSelectedPrimaryLayout, beneath);
    }

    // The game start notes the time, then shows the games page.
    Module_Games::GameStart();
    EXPECT_TRUE(WaitFor([] { return Module_Navigation::SelectedPage == PageEnum::Games; }));
    EXPECT_FALSE(Prefs().Text(QStringLiteral("LastGameSQLDateTime")).isEmpty());
}

TEST_F(MainWindowTest, NewTopicFlagHoldsForTheFillAndIsClearedWhenItFails)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    QPointer<RecordingListPage> list;
    std::function<void()> failure;
    // The page maker is set for the class and not for one window, and it refers to locals of this
    // test. The fixture's TearDown removes it. Returning null leaves the window to make its usual
    // page, as happens for the dashboard below.
    TarnwickWindow::SetPageMakerForTests([&](PageEnum page) -> QWidget* {
        if (page != PageEnum::MCQs)
            return nullptr;
        list = new RecordingListPage;
        // The failure is looked up at each fill through the reference. Setting it later therefore
        // affects the page already shown as well as pages made afterwards.
        list->onFill = [&failure] {
            if (failure)
                failure();
        };
        return list;
    });
    window.GoToPage(PageEnum::MCQs, true);
    ASSERT_TRUE(list);
    window.Populate(PageEnum::MCQs, false);
    window.RefreshCurrentLayoutPage();
    // Three fills of the same page object, in order: the switch with true, the refill with false,
    // and the refresh, which also counts as no new topic.
    EXPECT_EQ(list->fills, (QList<bool>{true, false, false}));
    EXPECT_FALSE(Module_Navigation::mNavigatingToNewTopic);

    failure = [] { throw IOError(QStringLiteral("page file not written")); };
    // The fill throws while the flag is set. The error must reach the caller and the flag must
    // still be cleared, or the next refill would pass for a new topic. The switch below goes
    // through the same with a newly made page.
    EXPECT_THROW(window.Populate(PageEnum::MCQs, true), IOError);
    EXPECT_FALSE(Module_Navigation::mNavigatingToNewTopic);
    EXPECT_THROW(window.GoToPage(PageEnum::MCQs, true), IOError);
    EXPECT_FALSE(Module_Navigation::mNavigatingToNewTopic);

    failure = nullptr;
    // Pages that keep their content on a refresh.
    window.GoToPage(PageEnum::Dashboard, true);
    QPointer<QWidget> dashboard = Module_Navigation::mSelectedPrimaryLayout;
    window.RefreshCurrentLayoutPage();
    EXPECT_EQ(Module_Navigation::mSelectedPrimaryLayout, dashboard);
}

TEST_F(MainWindowTest, APageMaySwitchFromInsideItsOwnHandler)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    QPointer<QPushButton> button;
    bool handlerEnded = false;
    TarnwickWindow::SetPageMakerForTests([&](PageEnum page) -> QWidget* {
        if (page != PageEnum::LearningObjectives)
            return nullptr;
        auto* list = new RecordingListPage;
        button = new QPushButton(QStringLiteral("Home"), list);
        QObject::connect(button, &QPushButton::clicked, list, [&window, list, &handlerEnded] {
            // This call replaces the page that owns the button whose click is still being handled.
            // Deleting the page at once would destroy the button and this handler's own page under
            // the running code, so the window has to put the deletion off.
            window.GoToPage(PageEnum::Dashboard, true);
            // The page is still whole while its handler runs on.
            list->setObjectName(QStringLiteral("left"));
            list->fills.append(true);
            handlerEnded = true;
        });
        return list;
    });
    window.GoToPage(PageEnum::LearningObjectives, true);
    QPointer<QWidget> page = Module_Navigation::mSelectedPrimaryLayout;
    ASSERT_TRUE(button);
    button->click();
    EXPECT_TRUE(handlerEnded);
    EXPECT_EQ(ClassOf(Module_Navigation::mSelectedPrimaryLayout), QStringLiteral("cc_Dashboard"));
    // click() runs the handler directly and no deferred deletion has been processed yet, so the
    // page must still exist, though hidden. It goes with the call below.
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isVisible());
    DeleteLaterNow();
    EXPECT_FALSE(page);
}

TEST_F(MainWindowTest, SearchRefillSearchesTheTextAsTyped)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    // Text of spaces only is no search: no page is opened and the dashboard stays selected.
    window.OpenGlobalSearch(QStringLiteral("   "), true);
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::Dashboard);
    window.OpenGlobalSearch(QStringLiteral("  Na<K> & \"ATPase\"  "), true);
    // The stored term is trimmed, put in lower case and escaped for HTML, so "Na<K>" becomes
    // "na&lt;k&gt;".
    const QString escaped = QStringLiteral("na&lt;k&gt; &amp; &quot;atpase&quot;");
    EXPECT_EQ(Module_Global::mGlobalSearchTerm, escaped);
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::GlobalSearch);
    QPointer<QWidget> search = Module_Navigation::mSelectedTertiaryLayout;
    window.RefreshCurrentLayoutPage();
    // The refresh must start from the text as typed. Searching the stored term again would escape
    // it twice and turn "&lt;" into "&amp;lt;". The page is refilled in place, so the widget is
    // the same one.
    EXPECT_EQ(Module_Global::mGlobalSearchTerm, escaped);
    EXPECT_EQ(Module_Navigation::mSelectedTertiaryLayout, search);
}

} // namespace
