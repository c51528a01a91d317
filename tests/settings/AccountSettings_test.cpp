// The Account Settings page and its tabs on the opened program: the segments and the tab each
// embeds, the nickname, moving the resources folder (and every way it is refused or fails),
// the automated-backup switch and Backup Now, the model-answer text and PDF choice, and the
// resets of progress and preferences with their failures.

#include "mainwindow/MainWindowTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/HomeNavButton.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "games/cc_Procrastinate.h"
#include "html/Module_Web.h"
#include "controls/SegmentedButton.h"
#include "platform/Clock.h"
#include "platform/Sqlite.h"
#include "settings/cc_Account.h"
#include "settings/cc_AccountSettings.h"
#include "settings/cc_ModelAnswers.h"
#include "settings/cc_ResourcesFolder.h"
#include "settings/cc_Reset.h"
#include "sync/ui/cc_Synchronisation.h"
#include "themes/Module_Themes.h"
#include "themes/ui/cc_Themes.h"
#include "updates/DownloadWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

using Module_Navigation::PageEnum;

// Opens the program for each test and gives it a page of its own. A test calls Open with a tab's
// index, takes the embedded tab through Shown, works its controls and then reads the preferences,
// the files or the recorded dialogs. The page, the navigation's primary layout and the theme
// outlive a single call, so TearDown has to let go of them in order.
class AccountSettingsTest : public MainWindowTest::Fixture {
protected:
    void SetUp() override
    {
        MainWindowTest::Fixture::SetUp();
        OpenProgram();
        Module_Themes::InitializeThemes();
        // The theme in force is global state. Each test starts from Classic, so one that switches
        // to Firewood can tell a real change back from a theme left over.
        Module_Themes::SetTheme(Module_Themes::Themes::Classic);
    }
    void TearDown() override
    {
        // The primary layout is a global pointer to the page owned here. It is cleared before the
        // page is destroyed, so that nothing run during the destruction finds the dying page
        // through it.
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
        page.reset();
        // Tabs replaced during the test may still be waiting for their deferred deletion. They are
        // deleted here, while the program the base fixture opened still stands.
        MainWindowTest::DeleteLaterNow();
        MainWindowTest::Fixture::TearDown();
    }
    // The page as the main window shows it: the primary page, filled on a tab.
    cc_AccountSettings& Open(int tab)
    {
        // Assigning the new page destroys the one from an earlier Open, and its tabs with it.
        // References taken through Shown before a second Open must not be used after it.
        page = std::make_unique<cc_AccountSettings>();
        // The geometry the tests expect is worked out from this size: the footer is 35 high and so
        // starts at 660 - 35 = 625, and a segment row 1000 wide starts at (1110 - 1000) / 2 = 55.
        page->resize(1110, 660);
        page->show();
        Module_Navigation::mSelectedPrimaryLayout = page.get();
        page->PopulateAccountSettings(tab);
        return *page;
    }
    // Gives the embedded tab as the type the test expects; the cast yields null when a tab of
    // another kind is shown, and the expectation reports it. The reference is good only until the
    // next segment press or Open, since each of them puts a new tab in place of the old.
    template <typename Tab>
    Tab& Shown()
    {
        Tab* tab = qobject_cast<Tab*>(page->mSelectedSection());
        EXPECT_NE(tab, nullptr);
        return *tab;
    }
    Module_Preferences::Prefs& Prefs() { return Module_Preferences::Store(); }
    Sqlite::Connection& Main() { return *Module_Database::MainDatabase; }
    // The query has to name its single result column n, as in "SELECT COUNT(*) AS n", because the
    // value is read by that name.
    qint64 Count(const QString& sql) { return Main().Select(sql)->Integer(QStringLiteral("n")); }
    // The path is worked out anew at each call and follows the AppResourcesFolderParent
    // preference. A test that moves the folder therefore keeps the old path in a variable before
    // the move.
    QString ResourcesFolder() { return Module_FileManagement::DocAppResourcesPath({}); }
    QString Name() { return Module_Global::App_().Name; }

    // Null until a test calls Open. The fixture is the sole owner; the navigation only points at
    // it.
    std::unique_ptr<cc_AccountSettings> page;
};

// ---- The page ----

TEST_F(AccountSettingsTest, EachSegmentEmbedsANewTabBetweenTheSegmentsAndTheFooter)
{
    cc_AccountSettings& settings = Open(0);
    SegmentedButton& segments = *settings.sb_Selection();
    ASSERT_EQ(segments.SegmentCount(), 7);
    const QStringList captions = {"Account", "Appearance", "Resources Folder", "Model Answers", "Reset", "Synchronisation"};
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(segments.SegmentCaption(index), captions[index]);
    // The last caption is checked by its size and its first character. U+1F645 lies outside the
    // range of a single QChar, so the string is turned into UCS-4 before the first code point is
    // compared; in UTF-8 that character takes 4 of the 42 bytes.
    EXPECT_EQ(segments.SegmentCaption(6).toUtf8().size(), 42);
    EXPECT_EQ(segments.SegmentCaption(6).toUcs4().first(), 0x1F645u);
    // The row's lower edge, 57 + 24 = 81, is where the tab has to begin.
    EXPECT_EQ(segments.geometry(), QRect(55, 57, 1000, 24));
    EXPECT_EQ(settings.AccountSettingsHeaderCanvas()->Title, QStringLiteral("Account Settings"));
    EXPECT_EQ(settings.AccountSettingsHomeNavButton()->parentWidget(), settings.AccountSettingsHeaderCanvas());
    EXPECT_EQ(settings.AccountSettingsFooterCanvas()->geometry(), QRect(0, 625, 1110, 35));

    const char* const classes[] = {"cc_Account", "cc_Themes", "cc_ResourcesFolder", "cc_ModelAnswers", "cc_Reset",
                                   "cc_Synchronisation", "cc_Procrastinate"};
    for (int index = 0; index < 7; ++index) {
        // A QPointer turns null when its widget is deleted, so the same variable can show first
        // that the tab was replaced and later that the old one is really gone. In the first round
        // it holds the tab Open made, so pressing segment 0 replaces a tab by another of its own
        // kind.
        QPointer<QWidget> before = settings.mSelectedSection();
        // Emitting the signal stands in for a click. The page's handler runs within the emit, so
        // the new tab can be read on the next line without turning the event loop.
        emit segments.Pressed(index);
        QWidget* tab = settings.mSelectedSection();
        ASSERT_NE(tab, nullptr);
        EXPECT_STREQ(tab->metaObject()->className(), classes[index]);
        EXPECT_EQ(segments.SelectedSegment(), index);
        EXPECT_NE(tab, before.data());
        // From the lower edge of the segments (81) down to the footer (625).
        EXPECT_EQ(QRect(tab->mapTo(&settings, QPoint(0, 0)), tab->size()), QRect(0, 81, 1110, 544)) << index;
        // Runs the deferred deletions by hand. Only after this may the old tab be expected to be
        // null and the canvas to have exactly one direct child.
        MainWindowTest::DeleteLaterNow();
        EXPECT_TRUE(before.isNull());
        EXPECT_EQ(settings.ParentCanvas()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }
    // The segment already shown makes a fresh tab too.
    QPointer<QWidget> shown = settings.mSelectedSection();
    emit segments.Pressed(6);
    EXPECT_NE(settings.mSelectedSection(), shown.data());
}

// The row keeps its width of 1000 and is centred by whole-number division, while the tab stretches
// with the page. A page narrower than the row gives a negative left edge, so the row is cut
// equally on both sides.
TEST_F(AccountSettingsTest, TheSegmentRowStaysCentredAndTheTabFollowsTheSize)
{
    cc_AccountSettings& settings = Open(2);
    // Each left edge is (width - 1000) / 2 cut toward zero: 1210 gives 105, 1111 gives 55 from
    // 55.5, and 901 gives -49 from -49.5, where rounding down would give -50.
    struct Case { int width; int left; } cases[] = {{1210, 105}, {1111, 55}, {900, -50}, {901, -49}, {1110, 55}};
    for (const Case& c : cases) {
        settings.resize(c.width, 760);
        EXPECT_EQ(settings.sb_Selection()->x(), c.left) << c.width;
        QWidget* tab = settings.mSelectedSection();
        // The tab still reaches from the segments to the footer.
        EXPECT_EQ(QRect(tab->mapTo(&settings, QPoint(0, 0)), tab->size()), QRect(0, 81, c.width, 760 - 35 - 81)) << c.width;
    }
    // A tab made after the resizing must take the size the page has now. The last case left it
    // 1110 wide and 760 high, so the tab is 760 - 35 - 81 = 644 high.
    settings.PopulateAccountSettings(4);
    EXPECT_EQ(settings.mSelectedSection()->size(), QSize(1110, 760 - 35 - 81));
}

// The 21 presses follow each other without the event loop running, so replaced tabs may still be
// children of the canvas waiting for deletion. They may exist, but they must not be visible.
TEST_F(AccountSettingsTest, PressingEverySegmentInARowLeavesOneTabShown)
{
    cc_AccountSettings& settings = Open(0);
    for (int round = 0; round < 3; ++round)
        for (int index = 0; index < 7; ++index)
            emit settings.sb_Selection()->Pressed(index);
    int shown = 0;
    // Counts the children not explicitly hidden, since the number of children alone would also
    // include tabs still waiting to be deleted.
    for (QWidget* tab : settings.ParentCanvas()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        shown += tab->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(qobject_cast<cc_Procrastinate*>(settings.mSelectedSection()));
    // An index no segment has shows the first tab.
    settings.PopulateAccountSettings(9);
    EXPECT_TRUE(qobject_cast<cc_Account*>(settings.mSelectedSection()));
}

// ---- Account ----

TEST_F(AccountSettingsTest, TheNicknameIsStoredTrimmedAndBoundedAsItIsTyped)
{
    Open(0);
    QLineEdit& field = *Shown<cc_Account>().AccountSettingsNicknameTextField();
    // The name a new store holds before the user has typed one.
    EXPECT_EQ(field.text(), QStringLiteral("anonymous"));
    // QLineEdit sends textChanged, but not textEdited, when its text is set or cleared from code.
    // The store has to follow textChanged for this test to see each value without any focus change
    // or Return key.
    field.clear();
    EXPECT_EQ(Prefs().Text(QStringLiteral("UserNickname")), QString());
    // The stored value is collected after each step, so a tab that stored the name only when
    // editing ended would not give all three.
    QStringList stored;
    for (const QString& typed : {QStringLiteral("A"), QStringLiteral("An"), QStringLiteral("Ann")}) {
        field.setText(typed);
        stored << Prefs().Text(QStringLiteral("UserNickname"));
    }
    EXPECT_EQ(stored, (QStringList{"A", "An", "Ann"}));
    // Spaces at the ends are cut, markup is kept letter for letter, and 10000 letters are cut to
    // NicknameLimit. The name is stored unescaped, so a place that shows it as HTML has to escape
    // it there.
    struct Case { QString typed; QString kept; } cases[] = {
        {QStringLiteral("  Ann Lee "), QStringLiteral("Ann Lee")},
        {QStringLiteral("<b>Ann</b> & <script>x()</script>"), QStringLiteral("<b>Ann</b> & <script>x()</script>")},
        {QString(10000, QLatin1Char('n')), QString(cc_Account::NicknameLimit, QLatin1Char('n'))},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        field.setText(c.typed);
        EXPECT_EQ(Prefs().Text(QStringLiteral("UserNickname")), c.kept) << c.typed.left(40).toStdString();
    }
    // Cleared, it stays empty at the next opening rather than "anonymous".
    Open(0);
    // An empty nickname is a stored value and not a missing one, so the default must not be put
    // back in its place.
    EXPECT_EQ(Shown<cc_Account>().AccountSettingsNicknameTextField()->text(), QString());
    Prefs().Set(QStringLiteral("UserNickname"), QStringLiteral("Set elsewhere"));
    emit page->sb_Selection()->Pressed(0);
    // The field reads the preference when its tab is made. Pressing the segment already shown
    // makes a new tab, and that is how the change made elsewhere comes into view.
    EXPECT_EQ(Shown<cc_Account>().AccountSettingsNicknameTextField()->text(), QStringLiteral("Set elsewhere"));
}

// ---- Resources folder and backups ----

TEST_F(AccountSettingsTest, TheResourcesTabShowsThePreferencesAndItsSwitchStoresWhatItShows)
{
    // Stored in lower case before the tab is made, to show that the reading ignores case and that
    // opening the tab writes the value back in its standard spelling, "On".
    Prefs().Set(QStringLiteral("AutomatedBackup"), QStringLiteral("on"));
    Open(2);
    auto& tab = Shown<cc_ResourcesFolder>();
    EXPECT_EQ(tab.lbl_Title()->text(), Name() + QStringLiteral(" Resources Folder"));
    EXPECT_TRUE(tab.lbl_Explanation()->text().contains(QStringLiteral("saved in the ") + Name() + QStringLiteral(" Resources folder")));
    EXPECT_EQ(tab.ta_AppResourcesFolderParent()->toPlainText(), QDir::toNativeSeparators(DocumentsRoot()));
    // The path is there to be read only; it changes through the Choose button, which can check the
    // place first.
    EXPECT_FALSE(tab.ta_AppResourcesFolderParent()->isEnabled());
    EXPECT_EQ(tab.lbl_BackupDate()->text(), QStringLiteral("Latest backup: Never"));
    IconNavButton& toggle = *tab.btn_BackupIcon();
    EXPECT_EQ(toggle.IconMask, icontoggleon());
    EXPECT_EQ(toggle.NormalColor, QColor(0x00, 0x00, 0xFF));
    // Nothing has been clicked yet: making the tab alone has turned "on" into "On", so the
    // preference and the switch agree from the start.
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("On"));
    ClickWidget(toggle);
    EXPECT_EQ(toggle.IconMask, icontoggleoff());
    EXPECT_EQ(toggle.NormalColor, QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("Off"));
    ClickWidget(toggle);
    EXPECT_EQ(toggle.IconMask, icontoggleon());
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("On"));
    // Anything but "on" opens off and is stored back as "Off".
    Prefs().Set(QStringLiteral("AutomatedBackup"), QStringLiteral("yes"));
    Open(2);
    EXPECT_EQ(Shown<cc_ResourcesFolder>().btn_BackupIcon()->IconMask, icontoggleoff());
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("Off"));
}

// One tab stays open through three states of the disk: the folder in place, the folder deleted,
// and a file blocking the Backups folder. The button therefore has to look at the disk at each
// click and cannot rely on what was there when the tab was made.
TEST_F(AccountSettingsTest, BackupNowShowsTheNewDateAndAVanishedBackupFolderIsMadeAgainOrReported)
{
    Open(2);
    auto& tab = Shown<cc_ResourcesFolder>();
    tab.btn_BackupNow()->click();
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Backup successful"});
    // The date comes from the running clock, so the label is compared with the preference. The
    // next check makes sure that the preference itself has moved on from "Never", or the two could
    // agree without a backup.
    EXPECT_EQ(tab.lbl_BackupDate()->text(), QStringLiteral("Latest backup: ") + Prefs().Text(QStringLiteral("LatestBackup")));
    EXPECT_NE(Prefs().Text(QStringLiteral("LatestBackup")), QStringLiteral("Never"));
    EXPECT_EQ(QDir(ResourcesFolder() + QStringLiteral("/Backups")).entryList({"UserData_*.db"}).size(), 1);

    // The whole resources folder gone: it is made again and the backup lands there.
    ASSERT_TRUE(QDir(ResourcesFolder()).removeRecursively());
    dialogs->messageBoxes.clear();
    tab.btn_BackupNow()->click();
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Backup successful"});
    EXPECT_EQ(QDir(ResourcesFolder() + QStringLiteral("/Backups")).entryList({"UserData_*.db"}).size(), 1);

    // A file where the backups folder should be: the failure is said and the date stays.
    ASSERT_TRUE(QDir(ResourcesFolder() + QStringLiteral("/Backups")).removeRecursively());
    WriteFile(ResourcesFolder() + QStringLiteral("/Backups"), "not a folder");
    // A text no backup would write. If the failed backup touched the label at all, even with the
    // earlier date, the last check would show it.
    tab.lbl_BackupDate()->setText(QStringLiteral("Latest backup: before"));
    dialogs->messageBoxes.clear();
    dialogs->dialogAnswers = {DialogButton::Action};   // the error is also reported
    tab.btn_BackupNow()->click();
    // How many messages a failure brings is left open here; what matters is that there is one and
    // that the last is not the success message.
    ASSERT_FALSE(dialogs->messageBoxes.isEmpty());
    EXPECT_NE(dialogs->messageBoxes.last(), QStringLiteral("Backup successful"));
    EXPECT_EQ(tab.lbl_BackupDate()->text(), QStringLiteral("Latest backup: before"));
}

TEST_F(AccountSettingsTest, MovingTheResourcesFolderCopiesEverythingAndLeavesTheOldFolderWhole)
{
    // Kept before the move, because ResourcesFolder() gives the new place as soon as the
    // preference changes.
    const QString old = ResourcesFolder();
    WriteFile(old + QStringLiteral("/My Resources/Cardiology/ECG notes.txt"), "P wave, QRS, T wave");
    WriteFile(old + QStringLiteral("/Backups/UserData_20250101120000.db"), "backup bytes");
    // A hidden file is left out of a QDir listing unless hidden entries are asked for, so a copy
    // made from a plain listing would lose it without a word.
    WriteFile(old + QStringLiteral("/.hidden settings"), "hidden");
    // The new place already holds a resources folder: same names are replaced, others kept.
    const QString cloud = HomePath() + QStringLiteral("/Cloud Drive");
    WriteFile(cloud + QLatin1Char('/') + Name() + QStringLiteral(" Resources/My Resources/Cardiology/ECG notes.txt"), "stale");
    WriteFile(cloud + QLatin1Char('/') + Name() + QStringLiteral(" Resources/Kept there.txt"), "theirs");

    Open(2);
    auto& tab = Shown<cc_ResourcesFolder>();
    // One answer for one dialog. The second click on Choose, further down, finds no answer queued
    // and so counts as cancelled.
    dialogs->fileAnswers = {cloud};
    tab.btn_Choose()->click();
    EXPECT_EQ(dialogs->fileDialogs, QStringList{"Select a Folder"});
    // The messages come in the order of the work: the folder first, the files after it. The first
    // is given here although a resources folder was already at the new place.
    EXPECT_EQ(dialogs->messageBoxes,
              (QStringList{QStringLiteral("Successfully created ") + Name() + QStringLiteral(" Resources folder at ") + cloud,
                           QStringLiteral("Files have been successfully copied to new location")}));
    EXPECT_EQ(Prefs().Text(QStringLiteral("AppResourcesFolderParent")), cloud);
    EXPECT_EQ(tab.ta_AppResourcesFolderParent()->toPlainText(), cloud);
    const QString moved = cloud + QLatin1Char('/') + Name() + QStringLiteral(" Resources");
    // The program's own path has followed the preference at once, without a restart.
    EXPECT_EQ(ResourcesFolder(), moved);
    EXPECT_EQ(ReadFile(moved + QStringLiteral("/My Resources/Cardiology/ECG notes.txt")), "P wave, QRS, T wave");
    EXPECT_EQ(ReadFile(moved + QStringLiteral("/Backups/UserData_20250101120000.db")), "backup bytes");
    EXPECT_EQ(ReadFile(moved + QStringLiteral("/.hidden settings")), "hidden");
    EXPECT_EQ(ReadFile(moved + QStringLiteral("/Kept there.txt")), "theirs");
    // The old folder keeps everything.
    EXPECT_EQ(ReadFile(old + QStringLiteral("/My Resources/Cardiology/ECG notes.txt")), "P wave, QRS, T wave");
    EXPECT_EQ(ReadFile(old + QStringLiteral("/Backups/UserData_20250101120000.db")), "backup bytes");

    // A cancelled dialog changes nothing and says nothing.
    dialogs->messageBoxes.clear();
    tab.btn_Choose()->click();
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(Prefs().Text(QStringLiteral("AppResourcesFolderParent")), cloud);
}

// Each case picks a folder that must be turned down with one message giving its reason, and the
// preference, the text shown and the user's files must stay as they were.
TEST_F(AccountSettingsTest, AMoveToAPlaceThatCannotTakeTheFolderIsRefusedAndChangesNothing)
{
    const QString documents = QDir::toNativeSeparators(DocumentsRoot());
    const QString old = ResourcesFolder();
    WriteFile(old + QStringLiteral("/My Resources/notes.txt"), "notes");
    const QString plainFile = HomePath() + QStringLiteral("/a file.txt");
    WriteFile(plainFile, "text");
    const QString holdsAFile = HomePath() + QStringLiteral("/Taken");
    // A file has the very name the resources folder would get inside "Taken", so the chosen folder
    // is fine in itself but the new folder cannot be made in it.
    WriteFile(holdsAFile + QLatin1Char('/') + Name() + QStringLiteral(" Resources"), "a file in the folder's place");
    // The fragment identifies which check refused the folder. Several places could fail more than
    // one check, so the wording also fixes which reason the user is given.
    struct Case { QString chosen; const char* reason; } cases[] = {
        {documents, "is already at"},
        {old, "inside the present resources folder"},
        {old + QStringLiteral("/My Resources"), "inside the present resources folder"},
        {AppDataRoot() + QLatin1Char('/') + Name(), "holds your study data"},
        {TestBundleFolder(), "part of the program"},
        {plainFile, "not a folder"},
        {holdsAFile, "is already there"},
        {HomePath(), "holds the present resources folder"},
        // Not even the administrator may make a folder here.
        {QStringLiteral("/proc"), "cannot be written to"},
    };
    Open(2);
    auto& tab = Shown<cc_ResourcesFolder>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Choosing the home folder is wrong only if the present folder lies deeper in the folder
        // to be made. With the parent set to "<home>/<Name> Resources/inner", the target
        // "<home>/<Name> Resources" would hold the present one, and the copy would run into
        // itself.
        if (c.chosen == HomePath())
            Prefs().Set(QStringLiteral("AppResourcesFolderParent"),
                        QDir::toNativeSeparators(HomePath() + QLatin1Char('/') + Name() + QStringLiteral(" Resources/inner")));
        // Cleared for each case, so that the count of one and the message read below belong to
        // this choice alone.
        dialogs->messageBoxes.clear();
        dialogs->fileAnswers = {c.chosen};
        // Read after the home-folder case has changed the preference, so the comparison is with
        // the value in force when the button was clicked.
        const QString before = Prefs().Text(QStringLiteral("AppResourcesFolderParent"));
        tab.btn_Choose()->click();
        ASSERT_EQ(dialogs->messageBoxes.size(), 1);
        EXPECT_TRUE(dialogs->messageBoxes[0].contains(QLatin1String(c.reason))) << dialogs->messageBoxes[0].toStdString();
        EXPECT_EQ(Prefs().Text(QStringLiteral("AppResourcesFolderParent")), before);
        // The tab shows the documents folder even in the home-folder case, as the preference was
        // changed behind its back and a refused move does not refresh the text.
        EXPECT_EQ(tab.ta_AppResourcesFolderParent()->toPlainText(), documents);
        // Puts back the starting place after the home-folder case, so the next choice is judged
        // against the same present folder as the others.
        Prefs().Set(QStringLiteral("AppResourcesFolderParent"), documents);
    }
    // A refusal must come before anything is created, so no resources folder may be left inside
    // the old one or in the study data.
    EXPECT_FALSE(QFileInfo::exists(old + QLatin1Char('/') + Name() + QStringLiteral(" Resources")));
    EXPECT_FALSE(QFileInfo::exists(AppDataRoot() + QLatin1Char('/') + Name() + QLatin1Char('/') + Name() + QStringLiteral(" Resources")));
    EXPECT_TRUE(QFileInfo(plainFile).isFile());
    EXPECT_EQ(ReadFile(old + QStringLiteral("/My Resources/notes.txt")), "notes");
}

TEST_F(AccountSettingsTest, AMoveOntoAFullDiskKeepsTheOldFolderInUseAndLeavesNoHalfCopy)
{
    const QString old = ResourcesFolder();
    WriteFile(old + QStringLiteral("/My Resources/small.txt"), "small");
    // Four times the limit set below, while small.txt is well under it. The copy can therefore
    // succeed for one file and fail for the other, which is how a half copy comes about.
    WriteFile(old + QStringLiteral("/My Resources/large lecture.pdf"), QByteArray(256 * 1024, 'x'));
    const QString cloud = HomePath() + QStringLiteral("/Full Drive");
    ASSERT_TRUE(QDir().mkpath(cloud));
    Open(2);
    auto& tab = Shown<cc_ResourcesFolder>();
    dialogs->fileAnswers = {cloud};
    // A limit of 64 KiB on the size of a file stands in for the full disk: writing the large file
    // fails part of the way. The limit holds only while the click is handled, so the checks
    // afterwards work normally.
    WithFileSizeLimit(64 * 1024, [&] { tab.btn_Choose()->click(); });
    // The first message says that the folder was created, since that step still succeeds; the
    // second reports the failed copy.
    ASSERT_EQ(dialogs->messageBoxes.size(), 2);
    EXPECT_TRUE(dialogs->messageBoxes[1].startsWith(QStringLiteral("There was an error copying files to new location")));
    EXPECT_TRUE(dialogs->messageBoxes[1].contains(QStringLiteral("nothing has been moved")));
    EXPECT_EQ(Prefs().Text(QStringLiteral("AppResourcesFolderParent")), QDir::toNativeSeparators(DocumentsRoot()));
    EXPECT_EQ(tab.ta_AppResourcesFolderParent()->toPlainText(), QDir::toNativeSeparators(DocumentsRoot()));
    EXPECT_EQ(ResourcesFolder(), old);
    // The folder made for the move is taken away again with whatever had been copied into it.
    // Otherwise a later move would find a partial folder there.
    EXPECT_FALSE(QFileInfo::exists(cloud + QLatin1Char('/') + Name() + QStringLiteral(" Resources")));
    EXPECT_EQ(ReadFile(old + QStringLiteral("/My Resources/small.txt")), "small");
    EXPECT_EQ(QFileInfo(old + QStringLiteral("/My Resources/large lecture.pdf")).size(), 256 * 1024);
}

// TreeCopied asks one question only: is each file of the source in the copy, with the same size?
// It looks from the source to the copy, so extra files in the copy do no harm, as when a move
// lands in a folder already in use.
TEST_F(AccountSettingsTest, ACopyIsCheckedFileByFileAndSize)
{
    const QString source = HomePath() + QStringLiteral("/source");
    const QString copy = HomePath() + QStringLiteral("/copy");
    WriteFile(source + QStringLiteral("/a/b.txt"), "12345");
    WriteFile(source + QStringLiteral("/c.txt"), "1");
    WriteFile(copy + QStringLiteral("/a/b.txt"), "12345");
    WriteFile(copy + QStringLiteral("/c.txt"), "1");
    WriteFile(copy + QStringLiteral("/extra.txt"), "more in the copy is fine");
    EXPECT_TRUE(cc_ResourcesFolder::TreeCopied(source, copy));
    // One byte shorter, 4 against 5, as a cut-off write would leave it. The file is there under
    // its name, so only the size can give it away.
    WriteFile(copy + QStringLiteral("/a/b.txt"), "1234");
    EXPECT_FALSE(cc_ResourcesFolder::TreeCopied(source, copy));
    // The first file is made whole again, so that the missing c.txt is the only difference left
    // for the last check.
    WriteFile(copy + QStringLiteral("/a/b.txt"), "12345");
    QFile::remove(copy + QStringLiteral("/c.txt"));
    EXPECT_FALSE(cc_ResourcesFolder::TreeCopied(source, copy));
}

// ---- Model answers ----

TEST_F(AccountSettingsTest, TheModelAnswerTextNamesTheSourcesThereAre)
{
    // The function takes four places, and an empty one is left out of the sentence along with its
    // comma: three names give "A, B, C" and a single one gives just "A".
    const QString both[4] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QString()};
    const QString text = cc_ModelAnswers::ModelAnswerText(both, QStringLiteral("Prog"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("The A, B, C model answers are links to the respective websites.\n\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("hosted on the Prog website.")));
    EXPECT_TRUE(text.contains(QStringLiteral(" which will be saved into the Prog Resources folder, so that")));
    const QString one[4] = {QStringLiteral("A"), QString(), QString(), QString()};
    EXPECT_TRUE(cc_ModelAnswers::ModelAnswerText(one, QStringLiteral("Prog"))
                    .startsWith(QStringLiteral("The A model answers are links to the respective websites.")));

    Open(3);
    auto& tab = Shown<cc_ModelAnswers>();
    EXPECT_FALSE(tab.AccountSettingsModelAnswerLabel()->text().contains(QLatin1Char('[')));
    EXPECT_EQ(tab.AccountSettingsModelAnswerTitleLabel()->text(), QStringLiteral("Model Answers & Question Supplements"));
}

TEST_F(AccountSettingsTest, ThePDFChoiceShowsWhatIsStoredStoresAChoiceAndFollowsTheMenu)
{
    // Row 1 opens PDFs externally and row 0 internally. Only "true", in capitals or not, gives row
    // 1; any other text gives row 0. The null entry stands for a store holding just the defaults,
    // which also gives row 0.
    struct Case { const char* stored; int row; } cases[] = {{"true", 1}, {"TRUE", 1}, {"False", 0}, {"yes", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        if (c.stored)
            Prefs().Set(QStringLiteral("OpenPDFsExternal"), QString::fromLatin1(c.stored));
        else
            Prefs().LoadDefaultPrefs(QString::fromUtf8(QJsonDocument(Module_Preferences::DefaultPrefs).toJson()));
        Open(3);
        ProgramPopupMenu& menu = *Shown<cc_ModelAnswers>().AccountSettingsPDFPopupMenu();
        EXPECT_EQ(menu.count(), 2);
        EXPECT_EQ(menu.currentIndex(), c.row) << (c.stored ? c.stored : "none");
        // Opening reads the choice without writing it.
        if (c.stored) {
            // "TRUE" and "yes" must come back exactly as stored. This differs from the backup
            // switch, where opening the tab writes the value back as "On" or "Off".
            EXPECT_EQ(Prefs().Text(QStringLiteral("OpenPDFsExternal")), QString::fromLatin1(c.stored));
        }
    }
    // Taken anew, because each round of the loop replaced the page and its menu. This one belongs
    // to the last case, so it starts on row 0 and the change to row 1 is a real one.
    ProgramPopupMenu& menu = *Shown<cc_ModelAnswers>().AccountSettingsPDFPopupMenu();
    menu.setCurrentIndex(1);
    EXPECT_EQ(Prefs().Text(QStringLiteral("OpenPDFsExternal")), QStringLiteral("True"));
    menu.setCurrentIndex(0);
    EXPECT_EQ(Prefs().Text(QStringLiteral("OpenPDFsExternal")), QStringLiteral("False"));
    // A change made elsewhere moves the menu without being taken for the user's choice.
    int changes = 0;
    // Counts the signal that marks a choice by the user. If the change from outside sent it, the
    // menu would store the preference a second time in answer to its own update.
    QObject::connect(&menu, &ProgramPopupMenu::ChangeTriggered, [&changes] { ++changes; });
    Module_Global::SetOpenPDFsExternal(true);
    EXPECT_EQ(menu.currentIndex(), 1);
    EXPECT_EQ(changes, 0);
    // With another tab shown, only the preference changes.
    emit page->sb_Selection()->Pressed(0);
    // The tab with the menu has been replaced by now, so the setter has to manage without one. The
    // menu reference above must not be used from here on.
    Module_Global::SetOpenPDFsExternal(false);
    EXPECT_EQ(Prefs().Text(QStringLiteral("OpenPDFsExternal")), QStringLiteral("False"));
}

TEST_F(AccountSettingsTest, DownloadOpensOneWindowAtATime)
{
    Open(3);
    auto& tab = Shown<cc_ModelAnswers>();
    tab.AccountSettingsModelAnswerPushButton()->click();
    // Follows the window itself: it turns null once the window is deleted, which the wait below
    // relies on.
    QPointer<DownloadWindow> first = Module_Global::mDownloadWindow.data();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    tab.AccountSettingsModelAnswerPushButton()->click();
    // The second click must keep to the window already open, since the global pointer still names
    // it.
    EXPECT_EQ(Module_Global::mDownloadWindow.data(), first.data());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    first->close();
    MainWindowTest::DeleteLaterNow();
    // Closing a window does not mean that it has been deleted yet. A new window is asked for only
    // when the old one is gone, so the test waits for that.
    ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
    tab.AccountSettingsModelAnswerPushButton()->click();
    ASSERT_FALSE(Module_Global::mDownloadWindow.isNull());
    EXPECT_NE(Module_Global::mDownloadWindow.data(), first.data());
    // The window is held by a global pointer, so it is closed here rather than left open for
    // whatever runs next.
    Module_Global::mDownloadWindow->close();
    MainWindowTest::DeleteLaterNow();
}

// ---- Reset ----

class ResetTest : public AccountSettingsTest {
protected:
    // Ticks all rows of the four kinds and answers all MCQs, so that a reset which clears too much
    // or too little shows up in StillTicked. The base set-up runs first because it opens the
    // program whose database is filled here.
    void SetUp() override
    {
        AccountSettingsTest::SetUp();
        for (const char* table : {"LO", "SAQ", "MCQ", "Concept"})
            Main().Execute(QStringLiteral("UPDATE ud.UserData%1 SET Completed = 1 WHERE TRUE").arg(QLatin1String(table)));
        Main().Execute(QStringLiteral("UPDATE ud.UserDataMCQ SET SelectedAnswer = 'B' WHERE TRUE"));
        // The updates would succeed on an empty table as well, and a reset could then seem to work
        // with nothing to clear. These checks stop the test in that case.
        ASSERT_GT(Ticked("LO"), 0);
        ASSERT_GT(Ticked("Concept"), 0);
    }
    void TearDown() override
    {
        // Press fixes the clock for the whole process, so the fixed time is taken away before the
        // base fixture closes down.
        Clock::SetNow({});
        AccountSettingsTest::TearDown();
    }
    qint64 Ticked(const char* table)
    {
        return Count(QStringLiteral("SELECT COUNT(*) AS n FROM ud.UserData%1 WHERE Completed <> 0").arg(QLatin1String(table)));
    }
    // An unanswered MCQ holds NULL. The answers are counted apart from the ticks because they are
    // cleared by a statement of their own.
    qint64 Answered() { return Count(QStringLiteral("SELECT COUNT(*) AS n FROM ud.UserDataMCQ WHERE SelectedAnswer IS NOT NULL")); }
    // Which kinds still have ticks: LO, SAQ, MCQ, Concept, then MCQ answers.
    std::vector<bool> StillTicked()
    {
        // The expected lists in the tests below follow this order, so a new kind has to be added
        // here and in each of them together.
        return {Ticked("LO") > 0, Ticked("SAQ") > 0, Ticked("MCQ") > 0, Ticked("Concept") > 0, Answered() > 0};
    }
    // A Backups folder that is missing, or is really a file, lists no entries and so counts as 0.
    int Backups() { return QDir(ResourcesFolder() + QStringLiteral("/Backups")).entryList({"UserData_*.db"}).size(); }
    // Each press a second after the last, so each backup gets a name of its own; the question
    // is answered Proceed unless the test queued another answer.
    void Press(int index)
    {
        // The counter goes up before it is used, so the first press is at 10:00:01 and the second
        // at 10:00:02. The lambda keeps its own copy of the time, and the clock stands still while
        // the reset runs.
        const QDateTime at = QDateTime(QDate(2025, 5, 10), QTime(10, 0)).addSecs(++presses);
        Clock::SetNow([at] { return at; });
        if (dialogs->dialogAnswers.empty())
            dialogs->dialogAnswers.push_back(DialogButton::Action);
        ClickWidget(*Shown<cc_Reset>().AccountSettingsResetProgressButton(index));
    }
    // Counted over the whole test and never set back, as two presses at the same time would give
    // two backups the same name.
    int presses = 0;
};

// The four resets run one after another on the same data, so each expected list also carries what
// the earlier ones cleared. After the second it is false, false, true, true, true: LO and SAQ
// gone, MCQ ticks, Concept ticks and MCQ answers left. Changing the order of the cases means
// changing their lists.
TEST_F(ResetTest, EachResetAsksBacksUpClearsItsKindAndLogsItsStatements)
{
    struct Case {
        int index;
        const char* message;
        std::vector<bool> left;
        QStringList logged;
    } cases[] = {
        {0, "Reset Learning Objective Progress", {false, true, true, true, true}, {"ud.UserDataLO"}},
        {1, "Reset Short Answer Question Progress", {false, false, true, true, true}, {"ud.UserDataSAQ"}},
        {2, "Reset Multiple Choice Question Progress", {false, false, false, true, false}, {"ud.UserDataMCQ", "ud.UserDataMCQ"}},
        {3, "Reset Concept Progress", {false, false, false, false, false}, {"ud.UserDataConcept"}},
    };
    Open(4);
    auto& tab = Shown<cc_Reset>();
    EXPECT_EQ(tab.AccountSettingsResetProgressButton(0)->IconMask, iconundo());
    EXPECT_EQ(tab.AccountSettingsResetProgressButton(4)->toolTip(), QStringLiteral("Reset all progress"));
    EXPECT_EQ(tab.AccountSettingsResetProgressButton(4)->y() - tab.AccountSettingsResetProgressButton(3)->y(), 32);
    int backups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Made anew for each case, so it holds only the statements of this reset.
        WatchedChangeLog log;
        dialogs->messageDialogs.clear();
        dialogs->messageBoxes.clear();
        Press(c.index);
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        EXPECT_EQ(dialogs->messageDialogs[0].message, QString::fromLatin1(c.message));
        EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("Do you really want to reset your progress?"));
        EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Proceed"));
        EXPECT_EQ(dialogs->messageBoxes, QStringList{"Reset successful"});
        EXPECT_EQ(StillTicked(), c.left);
        // One more backup for each reset, even when a single kind is cleared.
        EXPECT_EQ(Backups(), ++backups);
        QStringList tables;
        for (const auto& change : log.changes) {
            EXPECT_EQ(change.statementType, QStringLiteral("executeSQL"));
            tables << change.table;
        }
        EXPECT_EQ(tables, c.logged);
        if (c.index == 2) {
            // The MCQ reset is logged as two statements, the ticks before the answers. Both are
            // needed, or a place replaying the log would keep the selected answers.
            EXPECT_EQ(log.changes[0].sqlStatement, QStringLiteral("UPDATE ud.UserDataMCQ SET Completed = 0 WHERE TRUE"));
            EXPECT_EQ(log.changes[1].sqlStatement, QStringLiteral("UPDATE ud.UserDataMCQ SET SelectedAnswer = NULL WHERE TRUE"));
        }
    }
}

TEST_F(ResetTest, ARowLabelActsAsTheIconBesideIt)
{
    Open(4);
    auto& tab = Shown<cc_Reset>();
    // The position in this list is the index of the button in the same row, so both have to keep
    // the same order.
    const std::pair<QLabel*, const char*> rows[] = {
        {tab.AccountSettingsResetProgressLOLabel(), "Reset Learning Objective Progress"},
        {tab.AccountSettingsResetProgressSAQLabel(), "Reset Short Answer Question Progress"},
        {tab.AccountSettingsResetProgressMCQLabel(), "Reset Multiple Choice Question Progress"},
        {tab.AccountSettingsResetProgressConceptLabel(), "Reset Concept Progress"},
        {tab.AccountSettingsResetProgressAllLabel(), "Reset All Progress"},
    };
    for (int index = 0; index < cc_Reset::ResetButtonCount; ++index) {
        const auto& [label, message] = rows[index];
        SCOPED_TRACE(message);
        // The pointer over the label lights the icon as over the icon itself.
        QEvent enter(QEvent::Enter);
        // The event is sent straight to the label, so the result does not depend on where the real
        // pointer is.
        QCoreApplication::sendEvent(label, &enter);
        EXPECT_EQ(tab.AccountSettingsResetProgressButton(index)->ButtonState, Module_Navigation::ButtonStates::MouseOver);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(label, &leave);
        EXPECT_EQ(tab.AccountSettingsResetProgressButton(index)->ButtonState, Module_Navigation::ButtonStates::Normal);

        // Cancelled each time, so that all five rows can be tried on the same untouched progress.
        dialogs->dialogAnswers = {DialogButton::Cancel};
        ClickWidget(*label);
        // The recorded dialogs are not cleared between the rows, so after row 0 there is one and
        // after row 4 there are five.
        ASSERT_EQ(dialogs->messageDialogs.size(), size_t(index + 1));
        EXPECT_EQ(dialogs->messageDialogs.back().message, QString::fromLatin1(message));
    }
    EXPECT_EQ(StillTicked(), (std::vector<bool>(5, true)));
    // Proceeding from the label resets that row's kind.
    dialogs->dialogAnswers = {DialogButton::Action};
    ClickWidget(*tab.AccountSettingsResetProgressSAQLabel());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Reset successful"});
    EXPECT_EQ(StillTicked(), (std::vector<bool>{true, false, true, true, true}));
}

TEST_F(ResetTest, ResetAllClearsEveryKindAndLogsFiveStatementsInOrder)
{
    Open(4);
    WatchedChangeLog log;
    // A failed log is only noted: the reset still counts.
    log.answer = false;
    Press(4);
    EXPECT_EQ(dialogs->messageDialogs.at(0).message, QStringLiteral("Reset All Progress"));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Reset successful"});
    EXPECT_EQ(StillTicked(), (std::vector<bool>(5, false)));
    QStringList tables;
    for (const auto& change : log.changes)
        tables << change.table;
    // Clearing the MCQ answers comes last here, after the concepts, and not right behind the MCQ
    // ticks as in the single reset. The failure test below depends on this order.
    EXPECT_EQ(tables, (QStringList{"ud.UserDataLO", "ud.UserDataSAQ", "ud.UserDataMCQ", "ud.UserDataConcept", "ud.UserDataMCQ"}));
}

TEST_F(ResetTest, ACancelledOrFailedResetChangesNothingAndSaysSo)
{
    Open(4);
    // One log watches all three attempts, so a statement noted by any of them would be found by
    // the checks for an empty log.
    WatchedChangeLog log;
    dialogs->dialogAnswers = {DialogButton::Cancel};
    // Press adds its "Proceed" only when no answer is queued, so the Cancel above is the one used.
    Press(4);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(StillTicked(), (std::vector<bool>(5, true)));
    // The question comes before the backup: a cancelled reset leaves no backup file behind.
    EXPECT_EQ(Backups(), 0);

    // The last statement of all fails: the four before it are undone, none is logged.
    Main().Execute(QStringLiteral("CREATE TEMP TRIGGER refuseAnswers BEFORE UPDATE OF SelectedAnswer ON ud.UserDataMCQ "
                                  "BEGIN SELECT RAISE(ABORT, 'answers are locked'); END"));
    // The trigger refuses any change to SelectedAnswer, so LO, SAQ, MCQ and Concept ticks are
    // cleared before the fifth statement fails. RAISE(ABORT) undoes only the statement it stops;
    // the four earlier ones come back only if the whole reset is one transaction that is rolled
    // back.
    Press(4);
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_EQ(dialogs->messageBoxes[0], QStringLiteral("There was a problem\nanswers are locked\nNothing has been reset."));
    EXPECT_EQ(StillTicked(), (std::vector<bool>(5, true)));
    EXPECT_TRUE(log.changes.empty());
    // The backup taken first is there all the same.
    EXPECT_EQ(Backups(), 1);
    // Removed so that the next attempt can fail for one reason only, the missing backup.
    Main().Execute(QStringLiteral("DROP TRIGGER temp.refuseAnswers"));

    // Without a backup nothing is cleared.
    dialogs->messageBoxes.clear();
    ASSERT_TRUE(QDir(ResourcesFolder() + QStringLiteral("/Backups")).removeRecursively());
    WriteFile(ResourcesFolder() + QStringLiteral("/Backups"), "not a folder");
    dialogs->dialogAnswers = {DialogButton::Action};   // "Proceed"
    Press(0);
    // The folder in the way, the backup's failure, and what it means for the reset.
    ASSERT_EQ(dialogs->messageBoxes.size(), 3);
    EXPECT_TRUE(dialogs->messageBoxes[0].startsWith(QStringLiteral("Unable to create the folder ")));
    EXPECT_EQ(dialogs->messageBoxes[2], QStringLiteral("Your progress has not been reset, as a backup of it could not be taken first."));
    // No statement may run before the backup is known to have succeeded, so the ticks are all
    // still there.
    EXPECT_EQ(StillTicked(), (std::vector<bool>(5, true)));
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(ResetTest, ThePreferencesResetKeepsTheResourcesFolderAndTouchesNoProgress)
{
    const QString cloud = QDir::toNativeSeparators(HomePath() + QStringLiteral("/Cloud"));
    Prefs().Set(QStringLiteral("AppResourcesFolderParent"), cloud);
    // This and the settings around it are moved away from their defaults first, as a reset could
    // not be seen on a value that was already the default.
    Prefs().Set(QStringLiteral("AutomatedBackup"), QStringLiteral("On"));
    Prefs().Set(QStringLiteral("Sync_Activated"), true);
    Prefs().Set(QStringLiteral("Sync_FolderPath"), HomePath());
    Prefs().Set(QStringLiteral("UserNickname"), QStringLiteral("Ann"));
    // The theme and the text size are put in force and not merely stored, so that the checks at
    // the end can tell whether the reset applies the defaults too.
    Module_Themes::SetTheme(Module_Themes::Themes::Firewood);
    Module_Web::SetCSSFontSize(QStringLiteral("Larger"));
    Open(4);
    auto& tab = Shown<cc_Reset>();
    dialogs->dialogAnswers = {DialogButton::Cancel};
    tab.btn_ResetPrefs()->click();
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(Prefs().Text(QStringLiteral("UserNickname")), QStringLiteral("Ann"));
    EXPECT_EQ(Module_Themes::SelectedTheme, Module_Themes::Themes::Firewood);

    dialogs->dialogAnswers = {DialogButton::Action};   // "Reset"
    tab.btn_ResetPrefs()->click();
    // The cancelled question is still in the list, so the one answered with "Reset" is the second,
    // at index 1.
    ASSERT_EQ(dialogs->messageDialogs.size(), 2u);
    const MessageDialogSpec& asked = dialogs->messageDialogs[1];
    EXPECT_EQ(asked.message, QStringLiteral("Reset all preferences to default?"));
    EXPECT_EQ(asked.actionCaption, QStringLiteral("Reset"));
    EXPECT_TRUE(asked.cautionIcon);
    EXPECT_TRUE(asked.showCancel);
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes[0].startsWith(QStringLiteral("Preferences reset!")));
    // The folder is the one setting checked here that survives, and the message names it so that
    // the user knows where the files still are.
    EXPECT_TRUE(dialogs->messageBoxes[0].contains(cloud));
    EXPECT_EQ(Prefs().Text(QStringLiteral("AppResourcesFolderParent")), cloud);
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("Off"));
    EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_EQ(Prefs().Text(QStringLiteral("Sync_FolderPath")), QString());
    EXPECT_EQ(Prefs().Text(QStringLiteral("UserNickname")), QStringLiteral("anonymous"));
    // The set-up ticked and answered everything, so five times true means that the preferences
    // reset has left the study data alone.
    EXPECT_EQ(StillTicked(), (std::vector<bool>(5, true)));
    // The default theme and text size are in force at once, not at the next start.
    EXPECT_EQ(Module_Themes::SelectedTheme, Module_Themes::Themes::Classic);
    EXPECT_EQ(Module_Themes::CurrentTheme->Name, QStringLiteral("Classic"));
    EXPECT_EQ(Prefs().Text(QStringLiteral("CSSFontSize")), QStringLiteral("Default"));
    // The style sheet itself is read, since the stored word "Default" would not show that the
    // pages are really built with the default size.
    EXPECT_TRUE(Module_Web::ListLayoutCSS.contains(QStringLiteral("font-size: 1em; /*body font-size*/")));
    // The defaults themselves are a separate copy.
    Prefs().Set(QStringLiteral("UserNickname"), QStringLiteral("Bea"));
    // The store was just filled from these defaults. If it shared their data, setting a name would
    // change the default as well, and the next reset would bring back "Bea".
    EXPECT_EQ(Module_Preferences::DefaultPrefs.value(QStringLiteral("UserNickname")).toString(), QStringLiteral("anonymous"));
}

} // namespace
