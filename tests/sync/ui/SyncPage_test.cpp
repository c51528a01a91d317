// The Synchronisation page, offscreen: what it shows from the preferences, the folder and
// name controls, the file status lines, the switch, and pairing as primary and as secondary.
// With TARNWICK_SCREENSHOTS set to a folder, each state is also kept there as a picture.

#include "sync/SyncTestSupport.h"

#include "app/Module_ErrorHandling.h"
#include "app/Pictures.h"
#include "bridge/Module_Web_Bridge.h"
#include "controls/IconNavButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace SyncTest;

// Drives a live cc_Synchronisation page in a plain host and checks its widgets against the
// preferences, the files in sharedFolder and the messages the fixture's dialogs record. Use(a) or
// Use(b) picks the computer a test acts as, and must come before the page is opened, since the
// page takes its names, role and folder from that computer's preferences. Answers to dialogs are
// queued before the click that opens them.
class SyncPageTest : public Fixture {
protected:
    // Asked for afresh at the point of use, not held, because tests change computers with Use half
    // way through. The reference lets a Set reach the store itself.
    static auto& Prefs() { return Module_Preferences::Store(); }
    // A page as the Account Settings page shows it: embedded in a host of its size.
    std::unique_ptr<QWidget> Host()
    {
        // The caller owns the host, and a page opened in it is its child, so letting the host go
        // out of scope ends the page as well.
        auto host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("host"));
        host->resize(1070, 540);
        // The host is filled with white so that the pictures taken by Keep show the page on a
        // plain ground.
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, Qt::white);
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        return host;
    }
    // The returned pointer is owned by the host and must not be deleted or used after it. No
    // layout joins the two, so the page is given the host's size by hand. The page reads the
    // preferences as it opens: set them first, or call DisplayChangelogFileStatus afterwards, to
    // see them in its status lines.
    cc_Synchronisation* Open(QWidget& host)
    {
        auto* page = new cc_Synchronisation(&host);
        page->resize(host.size());
        host.show();
        return page;
    }
    // Does nothing unless the environment names a folder, so an ordinary run writes no pictures.
    static void Keep(QWidget& host, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // Lets pending layout and paint events run first, or the picture could show the page
        // before its last change.
        QApplication::processEvents();
        host.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Types the text into the widget key by key, as a keyboard does.
    static void Type(QWidget* widget, const QString& text)
    {
        // A line edit inserts the text a key event carries, so the key code can stay 0. Going
        // through events matters: setText would put the characters in without the filtering that
        // typing meets.
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(widget, &release);
        }
    }
    static void Press(QWidget* widget, int key)
    {
        // Sends the press alone, without text or release, which is enough for a line edit to act
        // on Return.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }
    // Asks whether the switch itself was hidden, not whether it can be seen on screen, so the
    // answer does not hang on the state of the host window.
    static bool SwitchShows(cc_Synchronisation& page) { return !page.Sync_ActivatedIconNavButton()->isHidden(); }
    // Reads the picture the switch wears, not the preference behind it. Tests check Sync_Activated
    // separately, so a switch that disagrees with the stored state is caught.
    static bool SwitchOn(cc_Synchronisation& page) { return page.Sync_ActivatedIconNavButton()->IconMask == icontoggleon(); }
};

TEST_F(SyncPageTest, WithNothingStoredThePageShowsItsDefaultsAndEveryTextInPlace)
{
    Use(a);
    // Use leaves this computer with names and a folder already set, as the pairing tests rely on,
    // so all three are emptied to reach the page's defaults.
    Prefs().Set(QStringLiteral("Sync_ThisDeviceName"), QString());
    Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QString());
    Prefs().Set(QStringLiteral("Sync_FolderPath"), QString());
    auto host = Host();
    cc_Synchronisation* page = Open(*host);
    Keep(*host, QStringLiteral("sync-defaults"));
    EXPECT_TRUE(page->Sync_tf_DeviceName(0)->text().isEmpty());
    EXPECT_EQ(page->Sync_tf_DeviceName(0)->placeholderText(), QStringLiteral("MyDeviceName"));
    EXPECT_EQ(page->Sync_tf_DeviceName(1)->placeholderText(), QStringLiteral("MyOtherDeviceName"));
    // A name field stays locked until its Edit button is pressed, even when it is empty.
    EXPECT_FALSE(page->Sync_tf_DeviceName(0)->isEnabled());
    EXPECT_TRUE(page->btn_OpenSyncFolder()->isHidden());
    EXPECT_TRUE(page->rg_DeviceRoleChoice(0)->isChecked());
    EXPECT_FALSE(SwitchShows(*page));
    EXPECT_TRUE(page->Sync_Label(7)->isHidden());
    for (QLabel* label : {page->lbl_PrimaryDevice(), page->lbl_PrimaryDeviceStatus(), page->lbl_SecondaryDevice(),
                          page->lbl_SecondaryDeviceStatus(), page->lbl_SetupStatus()})
        EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    const QString instructions = page->ta_Instructions()->toPlainText();
    // The line count holds the whole text in place. The two checks after it show that the
    // [ActiveApp] placeholder has given way to the program's name, which stands in the text four
    // times.
    EXPECT_EQ(instructions.split(QLatin1Char('\n')).size(), 36);
    EXPECT_FALSE(instructions.contains(QStringLiteral("[ActiveApp]")));
    EXPECT_EQ(instructions.count(QStringLiteral("Tarnwick")), 4);
    EXPECT_TRUE(WidgetsPastTheRightEdge(*host).isEmpty()) << WidgetsPastTheRightEdge(*host).join(QLatin1Char(' ')).toStdString();
}

TEST_F(SyncPageTest, TheRoleIsReadWithoutRegardToCaseAndStoredOnChange)
{
    Use(a);
    auto host = Host();
    // A stored role is matched whatever its case, so "secondarydevice" selects the second button.
    Prefs().Set(QStringLiteral("Sync_ThisDeviceRole"), QStringLiteral("secondarydevice"));
    EXPECT_TRUE(Open(*host)->rg_DeviceRoleChoice(1)->isChecked());
    // A role that matches neither button shows as the primary, but opening the page does not write
    // that guess back: "Laptop" stays stored until a button is clicked. ActivateSync can therefore
    // still refuse a role nobody has chosen.
    Prefs().Set(QStringLiteral("Sync_ThisDeviceRole"), QStringLiteral("Laptop"));
    cc_Synchronisation* page = Open(*host);
    EXPECT_TRUE(page->rg_DeviceRoleChoice(0)->isChecked());
    EXPECT_EQ(Prefs().Text(QStringLiteral("Sync_ThisDeviceRole")), QStringLiteral("Laptop"));
    // A click stores the role in its full spelling, "SecondaryDevice", whatever was stored before.
    page->rg_DeviceRoleChoice(1)->click();
    EXPECT_EQ(Prefs().Text(QStringLiteral("Sync_ThisDeviceRole")), QStringLiteral("SecondaryDevice"));
}

TEST_F(SyncPageTest, DeviceNamesAreEditedSavedOnSaveOrReturnAndOnlyLettersAndDigitsGoIn)
{
    Use(a);
    auto host = Host();
    cc_Synchronisation* page = Open(*host);
    QLineEdit* field = page->Sync_tf_DeviceName(0);
    page->btn_DeviceName(0)->click();
    EXPECT_EQ(page->btn_DeviceName(0)->text(), QStringLiteral("Save"));
    EXPECT_TRUE(field->isEnabled());
    field->clear();
    // The space and the hyphen are dropped as they are typed, so nine keys leave the seven
    // characters "Laptop1". The name becomes part of a file name, which is why the field is this
    // strict.
    Type(field, QStringLiteral("Lap top-1"));
    EXPECT_EQ(field->text(), QStringLiteral("Laptop1"));
    // Seven characters are in the field already, so forty more would make 47; typing stops taking
    // effect at 30.
    Type(field, QString(40, QLatin1Char('x')));
    EXPECT_EQ(field->text().size(), 30);
    // Replaces the overlong text directly, so that the value saved next is a known one.
    field->setText(QStringLiteral("Laptop"));
    page->btn_DeviceName(0)->click();
    EXPECT_EQ(page->btn_DeviceName(0)->text(), QStringLiteral("Edit"));
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(Prefs().Text(QStringLiteral("Sync_ThisDeviceName")), QStringLiteral("Laptop"));

    page->btn_DeviceName(1)->click();
    page->Sync_tf_DeviceName(1)->setText(QStringLiteral("Desk"));
    // Return must do all that the Save button does: store the name, bring back the Edit caption
    // and lock the field.
    Press(page->Sync_tf_DeviceName(1), Qt::Key_Return);
    EXPECT_EQ(Prefs().Text(QStringLiteral("Sync_OtherDeviceName")), QStringLiteral("Desk"));
    EXPECT_EQ(page->btn_DeviceName(1)->text(), QStringLiteral("Edit"));
    EXPECT_FALSE(page->Sync_tf_DeviceName(1)->isEnabled());
}

TEST_F(SyncPageTest, TheFolderIsChosenClearedAndRevealedAndTheStatusLinesFollowIt)
{
    Use(a);
    auto host = Host();
    cc_Synchronisation* page = Open(*host);
    // Only the primary's file in the folder.
    WriteFile(LogPath(a), QByteArray());
    // The queued answer is what the folder dialog gives back when the button is clicked. The file
    // written before it is empty, which shows that the status lines ask only whether a file
    // exists, not what it holds.
    dialogs->fileAnswers.push_back(sharedFolder);
    page->btn_SyncFolderChoose()->click();
    EXPECT_EQ(page->tf_SyncFolder()->text(), QDir::toNativeSeparators(sharedFolder));
    EXPECT_EQ(page->lbl_PrimaryDeviceStatus()->text(), QStringLiteral("\u2705"));
    EXPECT_EQ(page->lbl_PrimaryDeviceStatus()->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));
    EXPECT_EQ(page->lbl_PrimaryDevice()->text(), QDir::toNativeSeparators(LogPath(a)) + QStringLiteral(" exists"));
    EXPECT_EQ(page->lbl_SecondaryDeviceStatus()->text(), QStringLiteral("\u274C"));
    EXPECT_EQ(page->lbl_SecondaryDeviceStatus()->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    EXPECT_EQ(page->lbl_SecondaryDevice()->text(), QDir::toNativeSeparators(LogPath(b)) + QStringLiteral(" does not exist"));
    EXPECT_FALSE(SwitchShows(*page));
    Keep(*host, QStringLiteral("sync-primary-file-only"));

    page->btn_OpenSyncFolder()->click();
    EXPECT_EQ(desktop->revealed, QStringList{sharedFolder});

    // A cancelled dialog keeps the folder and refreshes the lines.
    QFile::remove(LogPath(a));
    // No answer is queued, so the dialog counts as cancelled. The primary's file was removed just
    // before, so its line can turn to a cross only if the files are looked at again even though
    // the folder did not change.
    page->btn_SyncFolderChoose()->click();
    EXPECT_EQ(Prefs().Text(QStringLiteral("Sync_FolderPath")), QDir::toNativeSeparators(sharedFolder));
    EXPECT_EQ(page->lbl_PrimaryDeviceStatus()->text(), QStringLiteral("\u274C"));

    page->btn_SyncFolderClear()->click();
    EXPECT_TRUE(page->tf_SyncFolder()->text().isEmpty());
    EXPECT_TRUE(page->lbl_PrimaryDevice()->text().isEmpty());
    EXPECT_TRUE(page->lbl_SecondaryDeviceStatus()->text().isEmpty());
    // With no folder set the button is hidden, so its handler is called directly to reach the
    // check it makes for itself.
    page->btn_OpenSyncFolder_Pressed();
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("The sync folder has not been set"));
    // Stored without telling the page, so the message shows that the handler reads the preference
    // when it is pressed and does not rely on what the page last displayed. ValidateSyncFolder
    // then hides the button for a folder that is not there.
    Prefs().Set(QStringLiteral("Sync_FolderPath"), sharedFolder + QStringLiteral("/gone"));
    page->btn_OpenSyncFolder_Pressed();
    EXPECT_EQ(dialogs->messageBoxes.last(),
              QStringLiteral("The sync folder ") + QDir::toNativeSeparators(sharedFolder + QStringLiteral("/gone")) + QStringLiteral(" does not exist"));
    EXPECT_FALSE(page->ValidateSyncFolder());
    EXPECT_TRUE(page->btn_OpenSyncFolder()->isHidden());
}

TEST_F(SyncPageTest, ANameThatCannotFormAFileNameShowsAsInvalid)
{
    Use(a);
    // Set straight in the preferences, since the name fields would not let dots or slashes in. A
    // name such as "../../etc" would otherwise make a path that leads out of the sync folder.
    Prefs().Set(QStringLiteral("Sync_ThisDeviceName"), QStringLiteral("../../etc"));
    Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QStringLiteral("a/b"));
    auto host = Host();
    cc_Synchronisation* page = Open(*host);
    EXPECT_EQ(page->lbl_PrimaryDevice()->text(), QStringLiteral("Invalid primary device name"));
    EXPECT_EQ(page->lbl_SecondaryDevice()->text(), QStringLiteral("invalid secondary device name"));
    EXPECT_EQ(page->lbl_PrimaryDeviceStatus()->text(), QStringLiteral("\u274C"));
    // Activation must refuse such names as well, not only the display, and so leaves no file in
    // the folder.
    page->ActivateSync();
    EXPECT_TRUE(QDir(sharedFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(SyncPageTest, PairingAsPrimaryThenSecondaryThenPrimaryTurnsSyncOnBothSides)
{
    Use(a);
    {
        auto host = Host();
        cc_Synchronisation* page = Open(*host);
        page->btn_Activate()->click();
        EXPECT_EQ(page->lbl_SetupStatus()->text(),
                  QStringLiteral("Primary device setup complete. Complete setup on secondary device then re-activate."));
        // The primary's own file is only the first half of a pairing. Sync stays off until the
        // other computer's file is there too and Activate is pressed here once more.
        EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
        Keep(*host, QStringLiteral("sync-primary-set-up"));
    }
    // The primary's file holds its eight tables, an empty log, its writer's rule and how far
    // into both logs the copy reaches (nowhere yet), nothing private.
    {
        // The braces close this connection before the second computer is taken up.
        auto file = Sqlite::Connection::Open(LogPath(a), QByteArray(), false, true);
        QStringList tables = file->TableNames();
        tables.sort();
        QStringList expected = Module_Synchronisation::SynchronisedTables();
        expected << QStringLiteral("ChangeLog") << QStringLiteral("ChangeLogWriter") << QStringLiteral("SyncCopy");
        expected.sort();
        EXPECT_EQ(tables, expected);
        EXPECT_EQ(file->Select(QStringLiteral("SELECT count(*) FROM ChangeLog"))->Field(0).toInt(), 0);
        // PartnerLogFirstRow is NULL while no partner log has been read, and joining NULL with ||
        // makes the whole result NULL; ifnull keeps the other two numbers readable.
        EXPECT_EQ(file->Select(QStringLiteral("SELECT LastChangeLogID || '|' || PartnerLastChangeLogID || '|' || "
                                              "ifnull(PartnerLogFirstRow, 'none') FROM SyncCopy"))->Field(0).toString(),
                  QStringLiteral("0|0|none"));
    }

    Use(b);
    {
        auto host = Host();
        cc_Synchronisation* page = Open(*host);
        // Cancelled: nothing imported, sync stays off.
        dialogs->dialogAnswers.push_back(DialogButton::Cancel);
        page->btn_Activate()->click();
        // Stops the test here if the count is wrong, because the next lines index the first
        // dialog.
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("Ready to import data from primary device Office"));
        EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("This will overwrite any existing data on this device"));
        EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Continue"));
        EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
        dialogs->dialogAnswers.push_back(DialogButton::Action);
        page->btn_Activate()->click();
        EXPECT_TRUE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
        EXPECT_EQ(page->lbl_SetupStatus()->text(), QStringLiteral("Secondary device setup complete. Sync is turned on."));
        EXPECT_EQ(dialogs->messageBoxes.last(),
                  QStringLiteral("Data imported successfully. Return to primary device and re-activate sync to complete setup"));
        EXPECT_TRUE(SwitchShows(*page));
        EXPECT_TRUE(SwitchOn(*page));
        Keep(*host, QStringLiteral("sync-secondary-on"));
    }
    // The import kept a backup of what it overwrote.
    EXPECT_EQ(QDir(b.home + QStringLiteral("/Documents/Tarnwick Resources/Backups")).entryList({QStringLiteral("UserData_*.db")}).size(), 1);

    Use(a);
    auto host = Host();
    cc_Synchronisation* page = Open(*host);
    // Both files exist now, so this second press on the primary asks nothing and completes the
    // pairing.
    page->btn_Activate()->click();
    EXPECT_EQ(page->lbl_SetupStatus()->text(), QStringLiteral("Setup complete on both devices. Sync is turned on."));
    EXPECT_TRUE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_TRUE(SwitchOn(*page));
    Keep(*host, QStringLiteral("sync-both-on"));

    // Off with the switch, and on again.
    ClickWidget(*page->Sync_ActivatedIconNavButton());
    EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_FALSE(SwitchOn(*page));
    EXPECT_TRUE(SwitchShows(*page));
    Keep(*host, QStringLiteral("sync-switched-off"));
    ClickWidget(*page->Sync_ActivatedIconNavButton());
    EXPECT_TRUE(Prefs().Boolean(QStringLiteral("Sync_Activated")));

    // A file gone for a while: sync stays on, the page says so, and the switch can turn it off.
    QFile::rename(LogPath(b), LogPath(b) + QStringLiteral(".away"));
    // Renaming the file does not tell the page anything; it has to be asked to look again.
    page->DisplayChangelogFileStatus();
    EXPECT_TRUE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_TRUE(SwitchShows(*page));
    EXPECT_TRUE(SwitchOn(*page));
    EXPECT_FALSE(page->lbl_SetupStatus()->text().isEmpty());
    Keep(*host, QStringLiteral("sync-file-missing"));
    ClickWidget(*page->Sync_ActivatedIconNavButton());
    EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
    page->DisplayChangelogFileStatus();
    // The switch is shown while sync is on, so that it can be turned off, or while the paired
    // files are both in place, so that it can be turned on. Here sync is off and one file is away,
    // so neither holds.
    EXPECT_FALSE(SwitchShows(*page));
    // Back again: the switch is offered to turn it on without pairing anew.
    QFile::rename(LogPath(b) + QStringLiteral(".away"), LogPath(b));
    page->DisplayChangelogFileStatus();
    EXPECT_TRUE(SwitchShows(*page));
    ClickWidget(*page->Sync_ActivatedIconNavButton());
    EXPECT_TRUE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
}

TEST_F(SyncPageTest, ActivationChecksComeFirstAndCreateNothing)
{
    Use(a);
    auto host = Host();
    cc_Synchronisation* page = Open(*host);
    // A row breaks a single condition and leaves the others met, so the message it expects can
    // come only from that check. "Laptop" against "laptop" shows that names are compared without
    // case, and "relative/path" that a folder must be given by its full path.
    struct Case { const char* thisName; const char* otherName; QString folder; const char* role; const char* message; };
    const Case cases[] = {
        {"", "Home", sharedFolder, "PrimaryDevice", "The name for this device has not been set"},
        {"Office", "", sharedFolder, "PrimaryDevice", "The name for the other device has not been set"},
        {"Laptop", "laptop", sharedFolder, "PrimaryDevice", "The names of the two devices must be unique"},
        {"Office", "Home", QString(), "PrimaryDevice", "The sync folder has not been set or is invalid"},
        {"Office", "Home", sharedFolder + QStringLiteral("/gone"), "PrimaryDevice", "The sync folder has not been set or is invalid"},
        {"Office", "Home", QStringLiteral("relative/path"), "PrimaryDevice", "The sync folder has not been set or is invalid"},
        {"Office", "Home", sharedFolder, "Tablet", "The roles of each computer has not been defined"},
    };
    for (const Case& c : cases) {
        Prefs().Set(QStringLiteral("Sync_ThisDeviceName"), QString::fromUtf8(c.thisName));
        Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QString::fromUtf8(c.otherName));
        Prefs().Set(QStringLiteral("Sync_FolderPath"), c.folder);
        Prefs().Set(QStringLiteral("Sync_ThisDeviceRole"), QString::fromUtf8(c.role));
        // The page was opened before these values were stored, so activation is seen to read the
        // preferences and not its own fields.
        page->ActivateSync();
        EXPECT_EQ(dialogs->messageBoxes.last(), QString::fromUtf8(c.message));
        // Checked within the loop because the folder is not emptied between rows: a file made by a
        // refused activation is caught at the row that made it.
        EXPECT_TRUE(QDir(sharedFolder).entryList(QDir::Files).isEmpty());
    }
    // A secondary whose primary's file has not arrived yet: its own file is made, nothing imported.
    Prefs().Set(QStringLiteral("Sync_ThisDeviceName"), QStringLiteral("Home"));
    Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QStringLiteral("Office"));
    Prefs().Set(QStringLiteral("Sync_FolderPath"), sharedFolder);
    Prefs().Set(QStringLiteral("Sync_ThisDeviceRole"), QStringLiteral("SecondaryDevice"));
    page->ActivateSync();
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("The primary device changelog file ")
                                                + QDir::toNativeSeparators(sharedFolder + QStringLiteral("/Tarnwick_Changelog-Office.db"))
                                                + QStringLiteral(" does not exist"));
    // The secondary makes its own file before it looks for the primary's, so this file alone does
    // not prove that an import took place.
    EXPECT_TRUE(QFileInfo::exists(sharedFolder + QStringLiteral("/Tarnwick_Changelog-Home.db")));
    EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
}

TEST_F(SyncPageTest, AFailedImportChangesNothingSaysSoAndLeavesThePairingIncomplete)
{
    Use(a);
    // A page without a host is enough here, since activation works from the preferences. The
    // temporary is gone at the end of the statement.
    cc_Synchronisation(nullptr).ActivateSync();
    Use(b);
    // Taken before the attempt, so that the comparison at the end shows a failed import left this
    // computer's data as it was.
    const QStringList before = Everything();
    // A primary's file without its tables.
    {
        // The primary's finished file is replaced by one with the change log's schema but none of
        // the synchronised tables. The import therefore gets past the check that the file exists,
        // and past the confirmation, before it fails.
        QFile::remove(LogPath(a));
        auto file = Sqlite::Connection::Open(LogPath(a), QByteArray(), true);
        Module_Synchronisation::AddChangelogSchema(*file);
    }
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("Error occurred while importing data"));
    EXPECT_FALSE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_EQ(Everything(), before);
    // The primary does not take the pairing as complete.
    EXPECT_FALSE(QFileInfo::exists(LogPath(b)));
}

TEST_F(SyncPageTest, AnImportThatFailsPartWayKeepsEveryTableAsItWasAndLogsTheFailedStatement)
{
    // The primary has a task, an event, a topic renamed and a tick for B to take.
    Use(a);
    // These four changes are made before the primary is activated, so they reach the other
    // computer through the copy of its tables and not through its change log, which starts empty.
    Main().Execute(QStringLiteral("INSERT INTO ud.UserDataEvent2 (Duration, UUID) VALUES (1, ?)"), {Module_Synchronisation::NewUUID()});
    Main().Execute(QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (45000, ?)"), {Module_Synchronisation::NewUUID()});
    Main().Execute(QStringLiteral("UPDATE ud.UserDataEvent1 SET StudyTopic = 'from A' WHERE Event1_ID = (SELECT min(Event1_ID) FROM ud.UserDataEvent1)"));
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = (SELECT min(LO_ID) FROM ud.UserDataLO)"));
    cc_Synchronisation(nullptr).ActivateSync();
    // B's store takes the first six tables and refuses the seventh's rows.
    Use(b);
    // A task only this computer has: it must survive the failed import and be gone after the
    // successful one.
    Main().Execute(QStringLiteral("INSERT INTO ud.UserDataTasks (DueDate_ID, UUID) VALUES (45001, ?)"), {Module_Synchronisation::NewUUID()});
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open transaction
    // with its earlier work. The tables taken before this one go back only if the import itself
    // rolls back, which is what the comparison with the earlier state tests.
    Main().Execute(QStringLiteral("CREATE TRIGGER ud.RefuseEvents BEFORE INSERT ON UserDataEvent2 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = Everything();
    QStringList debugLines;
    // The watcher holds a reference to a local list, so the previous one is put back as soon as
    // the activation returns; left in place, it would write to a list that no longer exists.
    const auto hook = Module_ErrorHandling::SetDebugWatcher([&debugLines](const QString& text) { debugLines << text; });
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    Module_ErrorHandling::SetDebugWatcher(hook);
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("Error occurred while importing data"));
    EXPECT_FALSE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_EQ(Everything(), before);
    EXPECT_FALSE(QFileInfo::exists(LogPath(b)));
    // The procedure's name with the line break after it picks out the entry reported by the import
    // itself. Exactly one is expected, and it must carry the trigger's own text.
    const QStringList import = debugLines.filter(QStringLiteral("Module_Synchronisation.ImportFromPrimaryDevice\n"));
    ASSERT_EQ(import.size(), 1) << debugLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(import[0].contains(QStringLiteral("refused"))) << import[0].toStdString();
    // Once the store takes them, the import goes through whole.
    Main().Execute(QStringLiteral("DROP TRIGGER ud.RefuseEvents"));
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    EXPECT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    // Task 45000 has come from the primary and 45001, known only here, is gone: the import
    // replaces the tables and does not merge them.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE DueDate_ID = 45000")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE DueDate_ID = 45001")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1 WHERE StudyTopic = 'from A'")), 1);
}

TEST_F(SyncPageTest, TheSwitchTurnsOnOnlyThePairingActivateCompletedHereUnderItsNames)
{
    const auto activated = [] { return Prefs().Boolean(QStringLiteral("Sync_Activated")); };
    Use(a);
    cc_Synchronisation(nullptr).ActivateSync();
    // The secondary's import cancelled: both files are in place, but none of the primary's
    // data is here.
    Use(b);
    {
        auto host = Host();
        cc_Synchronisation* page = Open(*host);
        dialogs->dialogAnswers.push_back(DialogButton::Cancel);
        page->btn_Activate()->click();
        EXPECT_FALSE(SwitchShows(*page));
        // The switch is hidden, but its handler must refuse too. Both files exist at this point,
        // so their presence alone cannot be what allows sync to be turned on.
        page->Sync_ActivatedIconNavButton_PostClick();
        EXPECT_FALSE(activated());
    }
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    Use(a);
    cc_Synchronisation(nullptr).ActivateSync();
    ASSERT_TRUE(activated());

    // Names changed while both files stay in place: under them this computer would write into
    // the other's log, or replay its own.
    auto host = Host();
    cc_Synchronisation* page = Open(*host);
    struct Case { const char* thisName; const char* otherName; };
    // The pairing here is Office with Home. Swapped, this computer would write to Home's log; with
    // Office on both sides, in either case, its own log would also be the partner's; with Home on
    // both sides, neither log is its own.
    const Case cases[] = {{"Home", "Office"}, {"Office", "Office"}, {"Office", "office"}, {"Home", "Home"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.thisName) + "/" + c.otherName);
        Prefs().Set(QStringLiteral("Sync_ThisDeviceName"), QString::fromLatin1(c.thisName));
        Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QString::fromLatin1(c.otherName));
        // As saving a name does.
        page->DisplayChangelogFileStatus();
        EXPECT_FALSE(activated());
        EXPECT_FALSE(SwitchShows(*page));
        EXPECT_FALSE(page->lbl_SetupStatus()->text().isEmpty());
        Keep(*host, QStringLiteral("sync-names-not-paired"));
        // Sync has just been turned off by the refresh, so a switch that merely toggled would turn
        // it on again under the wrong names.
        page->Sync_ActivatedIconNavButton_PostClick();
        EXPECT_FALSE(activated());
        // Back under the pairing's names, for the next case.
        Prefs().Set(QStringLiteral("Sync_ThisDeviceName"), QStringLiteral("Office"));
        Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QStringLiteral("Home"));
        // Going back to the paired names brings the switch back but leaves sync off; the press
        // after it turns sync on, with no new pairing.
        page->DisplayChangelogFileStatus();
        EXPECT_TRUE(SwitchShows(*page));
        page->Sync_ActivatedIconNavButton_PostClick();
        EXPECT_TRUE(activated());
    }
}

TEST_F(SyncPageTest, WhileTheOtherComputerWritesByAnotherVersionsRuleThePageSaysWhichToUpdate)
{
    const QString older = QStringLiteral("Home is running an older version of Tarnwick, which keeps your changes in step by an older "
                                         "rule. Please update Tarnwick on Home, so that both computers keep the same progress.");
    const QString newer = QStringLiteral("Home is running a newer version of Tarnwick. Please update Tarnwick on this computer, so that "
                                         "both computers keep the same progress.");
    // Picks the first item not yet ticked, so a later round ticks a different item and gives
    // Home's log a new change to carry.
    const auto tick = [] {
        Module_Web::ParseHTMLViewerOutput(
            QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})")
                .arg(Count(QStringLiteral("SELECT LO_ID FROM ud.UserDataLO WHERE ifnull(Completed, 0) = 0 ORDER BY LO_ID LIMIT 1"))));
    };
    Pair();
    // How Home's log comes to name its rule: written by the version before the mark, marked by
    // a newer version, or written by this one again once Home is updated.
    struct Case { const char* what; bool olderWriter; int ruleAfter; QString expected; };
    // A ruleAfter of 0 leaves the log as Home wrote it; another value is put over its mark
    // afterwards. The rounds share one pairing, so their order counts: "updated" shows the notice
    // going away, and "older again" shows it coming back.
    const Case cases[] = {
        {"older", true, 0, older},
        {"newer", false, Module_Synchronisation::WriterRule + 1, newer},
        {"updated", false, 0, QString()},
        {"older again", true, 0, older},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.olderWriter = c.olderWriter;
        Use(b);
        tick();
        ASSERT_TRUE(Replay());
        // Home is left before its log is altered, so the changed mark is what Office finds and
        // Home does not write over it in between.
        Leave();
        if (c.ruleAfter != 0)
            Sqlite::Connection::Open(LogPath(b), QByteArray())
                ->Execute(QStringLiteral("UPDATE ChangeLogWriter SET WriterRule = ? WHERE Writer_ID = 1"), {c.ruleAfter});
        Use(a);
        // Not once a run, as the message after a replay: every time the page is shown.
        for (int shown = 0; shown < 2; ++shown) {
            ASSERT_TRUE(Replay());
            auto host = Host();
            cc_Synchronisation* page = Open(*host);
            EXPECT_EQ(page->lbl_SetupStatus()->text(), c.expected) << "shown " << shown;
            // The notice only informs: sync stays on while the two versions differ.
            EXPECT_TRUE(SwitchOn(*page));
            if (shown == 0 && c.olderWriter) {
                Keep(*host, QStringLiteral("sync-partner-older-page"));
                // Also under a name as long as the field takes, the notice shows whole.
                QLabel* status = page->lbl_SetupStatus();
                // The name put in has 30 characters, the most the field takes. The label's needed
                // height at its present width is then compared with the height it has, which would
                // show a last line being cut off.
                status->setText(QString(c.expected).replace(QStringLiteral("Home"), QStringLiteral("TheStudyLaptopInTheLibrary2026")));
                EXPECT_LE(status->heightForWidth(status->width()), status->height());
                EXPECT_LE(status->geometry().bottom(), page->height());
            }
            if (shown == 0 && c.ruleAfter != 0)
                Keep(*host, QStringLiteral("sync-partner-newer-page"));
        }
    }
    // With Home's file away, the page says that instead.
    const QString held = LogPath(b) + QStringLiteral(".held");
    // The last round left Home on the older rule, so the update notice would be due here. The
    // missing file takes its place in the one status label.
    ASSERT_TRUE(QFile::rename(LogPath(b), held));
    auto host = Host();
    EXPECT_TRUE(Open(*host)->lbl_SetupStatus()->text().startsWith(QStringLiteral("Sync is on, but")));
    ASSERT_TRUE(QFile::rename(held, LogPath(b)));
}

TEST_F(SyncPageTest, OpeningThePageWhileAFileOrTheFolderIsAwayKeepsSyncOnAndEveryChange)
{
    const auto activated = [] { return Prefs().Boolean(QStringLiteral("Sync_Activated")); };
    Pair();
    Use(a);
    const qint64 lo = Main().Select(QStringLiteral("SELECT LO_ID FROM ud.UserDataLO ORDER BY LO_ID LIMIT 1"))->Field(0).toLongLong();
    const auto tick = [lo](bool on) {
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"%2"})")
                                              .arg(lo)
                                              .arg(on ? QStringLiteral("t") : QStringLiteral("f")));
    };
    // The cloud service holds the other computer's file back, then the whole folder.
    const QString held = LogPath(b) + QStringLiteral(".held");
    ASSERT_TRUE(QFile::rename(LogPath(b), held));
    {
        auto host = Host();
        cc_Synchronisation* page = Open(*host);
        Keep(*host, QStringLiteral("sync-file-away"));
        EXPECT_TRUE(activated());
        EXPECT_TRUE(SwitchShows(*page));
        EXPECT_TRUE(SwitchOn(*page));
        EXPECT_TRUE(page->lbl_SetupStatus()->text().startsWith(QStringLiteral("Sync is on, but"))) << page->lbl_SetupStatus()->text().toStdString();
    }
    // Only the other computer's file is away, so this change can still go into this computer's own
    // log.
    tick(true);
    // Now this computer's own log is out of reach as well, and the two ticks that follow have to
    // wait on this side until the folder is back.
    ASSERT_TRUE(QDir().rename(sharedFolder, sharedFolder + QStringLiteral("-away")));
    {
        auto host = Host();
        Open(*host);
        // Unlike a change of names, a folder that is away must not turn sync off, or the changes
        // made in the meantime would not be kept for the other computer.
        EXPECT_TRUE(activated());
    }
    tick(false);
    tick(true);
    // The program ends without a quit; both come back.
    Crash();
    ASSERT_TRUE(QDir().rename(sharedFolder + QStringLiteral("-away"), sharedFolder));
    ASSERT_TRUE(QFile::rename(held, LogPath(b)));
    Use(a);
    EXPECT_TRUE(activated());
    // The waiting changes must have outlived the crash, and they are written to the log here,
    // before the other computer reads it.
    EXPECT_TRUE(Module_Synchronisation::AppendPendingChanges());
    Use(b);
    ASSERT_TRUE(Module_Synchronisation::CheckChangeLog());
    EXPECT_EQ(Main().Select(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo})->Field(0).toInt(), 1);
    // The tick alone proves little, since the first change already set it to 1. Three entries, on,
    // off and on again, show that the two made while the folder was away were neither lost, merged
    // nor written twice.
    EXPECT_EQ(LogCount(LogPath(a)), 3);
}

} // namespace
