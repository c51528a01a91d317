// The Account Settings page in the real main window: reached from the dashboard tile, every
// tab clicked and the home button back; a nickname typed there heard in the dashboard's
// spoken reminder; the automated-backup menu items moving the tab's switch; and the resources
// folder moved, with the user's files found in the new place after a restart. The same
// window renders the pictures tools/screenshots/settings.sh asks for.

#include "mainwindow/MainWindowTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/HomeNavButton.h"
#include "controls/IconCaptionNavButton.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/TitleNavButton.h"
#include "dashboard/Module_Dashboard.h"
#include "dashboard/StudyReminders.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "calendar/Module_Calendar.h"
#include "games/cc_Procrastinate.h"
#include "menus/MainMenuBar.h"
#include "controls/SegmentedButton.h"
#include "platform/Clock.h"
#include "settings/cc_Account.h"
#include "settings/cc_AccountSettings.h"
#include "settings/cc_ModelAnswers.h"
#include "settings/cc_ResourcesFolder.h"
#include "support/PageTestSupport.h"
#include "themes/Module_Themes.h"
#include "themes/ui/cc_Themes.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>

namespace {

using Module_Navigation::PageEnum;

class AccountSettingsEndToEndTest : public MainWindowTest::Fixture {
protected:
    void TearDown() override
    {
        Clock::SetNow({});
        MainWindowTest::Fixture::TearDown();
    }
    // The program open at 1180 x 700 on Wednesday 8 January 2025.
    void Open()
    {
        Clock::SetNow([] { return QDateTime(QDate(2025, 1, 8), QTime(9, 30)); });
        OpenProgram();
        TarnwickWindow& window = Window();
        window.show();
        QCoreApplication::processEvents();
        window.resize(1180, 700 + window.height() - window.LayoutPanel()->height());
        Window().GoToPage(PageEnum::Dashboard, true);
        Settle();
    }
    void Restart()
    {
        CloseProgram();
        Open();
    }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        MainWindowTest::DeleteLaterNow();
    }
    template <typename Page>
    static Page* Shown()
    {
        return qobject_cast<Page*>(Module_Navigation::mSelectedPrimaryLayout.data());
    }
    template <typename Tab>
    static Tab* ShownTab()
    {
        return cc_AccountSettings::ShownSection<Tab>();
    }
    static QToolButton* Segment(int index)
    {
        const auto segments = Shown<cc_AccountSettings>()->sb_Selection()->findChildren<QToolButton*>();
        return segments.value(index);
    }
    static void ClickSegment(int index)
    {
        ClickWidget(*Segment(index));
        Settle();
    }
    void OpenFromTheTile()
    {
        ClickWidget(*Shown<cc_Dashboard>()->DashboardIconCaptionCanvasButton(9));
        Settle();
        ASSERT_NE(Shown<cc_AccountSettings>(), nullptr);
    }
    // Opened and closed, as the user does before choosing an item: its ticks are set then.
    static void OpenSettingsMenu()
    {
        QMenu* menu = TheMainMenuBar()->Submenu(QStringLiteral("SettingsMenu"));
        menu->popup(QPoint(0, 0));
        menu->hide();
    }
    Module_Preferences::Prefs& Prefs() { return Module_Preferences::Store(); }
    QString Name() { return Module_Global::App_().Name; }
};

TEST_F(AccountSettingsEndToEndTest, FromTheDashboardTileThroughEveryTabAndHome)
{
    Open();
    OpenFromTheTile();
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::AccountSettings);
    EXPECT_NE(ShownTab<cc_Account>(), nullptr);
    EXPECT_EQ(Shown<cc_AccountSettings>()->sb_Selection()->SelectedSegment(), 0);
    const char* const classes[] = {"cc_Account", "cc_Themes", "cc_ResourcesFolder", "cc_ModelAnswers", "cc_Reset",
                                   "cc_Synchronisation", "cc_Procrastinate"};
    for (int index = 0; index < 7; ++index) {
        ClickSegment(index);
        QWidget* tab = Shown<cc_AccountSettings>()->mSelectedSection();
        ASSERT_NE(tab, nullptr);
        EXPECT_STREQ(tab->metaObject()->className(), classes[index]);
        EXPECT_TRUE(tab->isVisible());
        EXPECT_EQ(WidgetsPastTheRightEdge(Window()), QStringList()) << index;
    }
    ClickWidget(*Shown<cc_AccountSettings>()->AccountSettingsHomeNavButton());
    Settle();
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::Dashboard);
    ASSERT_NE(Shown<cc_Dashboard>(), nullptr);

    // Back through the menu: the first tab again, whatever was shown before.
    TheMainMenuBar()->Entry(QStringLiteral("AccountSettingsItem"))->trigger();
    Settle();
    ASSERT_NE(Shown<cc_AccountSettings>(), nullptr);
    EXPECT_NE(ShownTab<cc_Account>(), nullptr);
    // The end of a game opens the seventh tab.
    Window().GoToPage(PageEnum::AccountSettings, true, {{QStringLiteral("SectionIndex"), 6}});
    Settle();
    EXPECT_NE(ShownTab<cc_Procrastinate>(), nullptr);
    EXPECT_EQ(Shown<cc_AccountSettings>()->sb_Selection()->SelectedSegment(), 6);
}

TEST_F(AccountSettingsEndToEndTest, ANicknameTypedInTheAccountTabIsHeardInTheReminder)
{
    Open();
    // Four weeks and less before the exam, the logo always speaks the study message.
    Module_Dashboard::SetWrittenExamDate(QDateTime(QDate(2025, 1, 20), QTime(12, 0)));
    OpenFromTheTile();
    QLineEdit& field = *ShownTab<cc_Account>()->AccountSettingsNicknameTextField();
    // Keys go to the field as the window system delivers them to the focused one.
    field.selectAll();
    for (QChar letter : QStringLiteral("Dr Ann <b>")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(&field, &press);
    }
    EXPECT_EQ(Prefs().Text(QStringLiteral("UserNickname")), QStringLiteral("Dr Ann <b>"));
    ClickWidget(*Shown<cc_AccountSettings>()->AccountSettingsHomeNavButton());
    Settle();
    ASSERT_NE(Shown<cc_Dashboard>(), nullptr);
    // A draw whose message greets the user by the name stored.
    const QString nickname = Prefs().Text(QStringLiteral("UserNickname"));
    quint32 seed = 0;
    for (;; ++seed) {
        Clock::SetRandomSeed(seed);
        if (StudyReminders::ComposeStudyMessage(9, StudyReminders::StudyTopicOn(Module_Calendar::DateID(Clock::Now())),
                                                Module_Calendar::DaysFromToday(Module_Dashboard::WrittenExamDate()), nickname)
                .contains(nickname))
            break;
    }
    Clock::SetRandomSeed(seed);
    speech->spoken.clear();
    ClickWidget(*Shown<cc_Dashboard>()->TitleLogoButton());
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_TRUE(speech->spoken[0].contains(QStringLiteral("Dr Ann <b>"))) << speech->spoken[0].toStdString();
}

TEST_F(AccountSettingsEndToEndTest, TheAutomatedBackupAndPDFMenuItemsMoveTheTabShown)
{
    Open();
    OpenFromTheTile();
    ClickSegment(2);
    IconNavButton& toggle = *ShownTab<cc_ResourcesFolder>()->btn_BackupIcon();
    EXPECT_EQ(toggle.IconMask, icontoggleoff());
    QAction& on = *TheMainMenuBar()->Entry(QStringLiteral("AutomatedBackupOnItem"));
    QAction& off = *TheMainMenuBar()->Entry(QStringLiteral("AutomatedBackupOffItem"));
    on.trigger();
    EXPECT_EQ(toggle.IconMask, icontoggleon());
    EXPECT_EQ(toggle.NormalColor, QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("On"));
    // The menu ticks what the switch shows, also after a click on the switch.
    OpenSettingsMenu();
    EXPECT_TRUE(on.isChecked());
    EXPECT_FALSE(off.isChecked());
    ClickWidget(toggle);
    EXPECT_EQ(toggle.IconMask, icontoggleoff());
    OpenSettingsMenu();
    EXPECT_FALSE(on.isChecked());
    EXPECT_TRUE(off.isChecked());
    on.trigger();
    off.trigger();
    EXPECT_EQ(toggle.IconMask, icontoggleoff());
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("Off"));

    // With another tab shown only the preference changes; the tab made next shows it.
    ClickSegment(0);
    on.trigger();
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("On"));
    ClickSegment(2);
    EXPECT_EQ(ShownTab<cc_ResourcesFolder>()->btn_BackupIcon()->IconMask, icontoggleon());

    // The PDF items move the choice of the model-answers tab the same way.
    ClickSegment(3);
    ProgramPopupMenu& pdfs = *ShownTab<cc_ModelAnswers>()->AccountSettingsPDFPopupMenu();
    int changes = 0;
    QObject::connect(&pdfs, &ProgramPopupMenu::ChangeTriggered, [&changes] { ++changes; });
    TheMainMenuBar()->Entry(QStringLiteral("OpenPDFsExternallyItem"))->trigger();
    EXPECT_EQ(pdfs.currentText(), QStringLiteral("Externally"));
    TheMainMenuBar()->Entry(QStringLiteral("OpenPDFsInternallyItem"))->trigger();
    EXPECT_EQ(pdfs.currentText(), QStringLiteral("Internally"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Prefs().Text(QStringLiteral("OpenPDFsExternal")), QStringLiteral("False"));
}

TEST_F(AccountSettingsEndToEndTest, AMovedResourcesFolderIsWhereTheProgramFindsTheUsersFilesAfterARestart)
{
    Open();
    const QString old = Module_FileManagement::DocAppResourcesFolder();
    WriteFile(old + QStringLiteral("/My Resources/Renal handout.txt"), "glomerular filtration");
    WriteFile(old + QStringLiteral("/Mock Papers/Paper 1.pdf"), "%PDF-1.4");
    OpenFromTheTile();
    ClickSegment(2);
    ClickWidget(*ShownTab<cc_ResourcesFolder>()->btn_BackupIcon());
    const QString cloud = HomePath() + QStringLiteral("/Dropbox");
    ASSERT_TRUE(QDir().mkpath(cloud));
    dialogs->fileAnswers = {cloud};
    ClickWidget(*ShownTab<cc_ResourcesFolder>()->btn_Choose());
    EXPECT_EQ(dialogs->messageBoxes.value(1), QStringLiteral("Files have been successfully copied to new location"));

    Restart();
    const QString moved = cloud + QLatin1Char('/') + Name() + QStringLiteral(" Resources");
    EXPECT_EQ(Module_FileManagement::DocAppResourcesFolder(), moved);
    EXPECT_EQ(ReadFile(moved + QStringLiteral("/My Resources/Renal handout.txt")), "glomerular filtration");
    EXPECT_EQ(ReadFile(moved + QStringLiteral("/Mock Papers/Paper 1.pdf")), "%PDF-1.4");
    // The backup taken as the program closed went to the new place.
    EXPECT_EQ(QDir(moved + QStringLiteral("/Backups")).entryList({QStringLiteral("UserData_*.db")}).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("/Backups")));
    OpenFromTheTile();
    ClickSegment(2);
    EXPECT_EQ(ShownTab<cc_ResourcesFolder>()->ta_AppResourcesFolderParent()->toPlainText(), cloud);
    EXPECT_EQ(ShownTab<cc_ResourcesFolder>()->btn_BackupIcon()->IconMask, icontoggleon());
}

// Runs everywhere; only with TARNWICK_SCREENSHOTS set does it keep the pictures.
TEST_F(AccountSettingsEndToEndTest, EveryTabInTwoThemes)
{
    Open();
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const char* const names[] = {"account", "appearance", "resources", "modelanswers", "reset", "sync", "procrastinate"};
    for (const char* theme : {"Classic", "Firewood"}) {
        Module_Themes::SetTheme(Module_Themes::ThemeByName(QString::fromLatin1(theme))->ThemeEnum);
        Window().GoToPage(PageEnum::AccountSettings, true);
        Settle();
        for (int index = 0; index < 7; ++index) {
            ClickSegment(index);
            QWidget* tab = Shown<cc_AccountSettings>()->mSelectedSection();
            EXPECT_EQ(WidgetsPastTheRightEdge(Window()), QStringList()) << theme << index;
            if (folder.isEmpty())
                continue;
            for (AutoFocusHTMLViewer* viewer : tab->findChildren<AutoFocusHTMLViewer*>()) {
                ASSERT_TRUE(WaitFor([viewer] { return viewer->DocumentCompletedLoading; }));
                EXPECT_TRUE(WaitUntilPainted(viewer->page()));
                // The frame being out is not yet the window's picture of it: the picture itself shows it.
                EXPECT_TRUE(WaitFor([viewer] {
                    const QImage shown = viewer->grab().toImage();
                    for (int y = 0; y < shown.height(); y += 4)
                        for (int x = 0; x < shown.width(); x += 4)
                            if (shown.pixelColor(x, y).lightness() < 128)
                                return true;
                    return false;
                }));
            }
            const QString path = QStringLiteral("%1/settings-%2-%3.png").arg(folder, QLatin1String(names[index]),
                                                                             QString::fromLatin1(theme).toLower());
            EXPECT_TRUE(Window().grab().save(path)) << path.toStdString();
        }
    }

    // The Reset tab with the pointer on a row's label: its icon lights as under the pointer.
    // Then the preferences reset: the default theme is in force at once.
    ClickSegment(4);
    QWidget* reset = Shown<cc_AccountSettings>()->mSelectedSection();
    auto* label = reset->findChild<QLabel*>(QStringLiteral("AccountSettingsResetProgressMCQLabel"));
    ASSERT_NE(label, nullptr);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(label, &enter);
    if (!folder.isEmpty()) {
        EXPECT_TRUE(Window().grab().save(folder + QStringLiteral("/settings-reset-label-pointed-firewood.png")));
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    dialogs->dialogAnswers = {DialogButton::Action};
    reset->findChild<QPushButton*>(QStringLiteral("btn_ResetPrefs"))->click();
    EXPECT_EQ(Module_Themes::SelectedTheme, Module_Themes::Themes::Classic);
    if (!folder.isEmpty()) {
        EXPECT_TRUE(Window().grab().save(folder + QStringLiteral("/settings-reset-preferences-done.png")));
    }
}

} // namespace
