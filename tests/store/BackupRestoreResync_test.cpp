// Backups of the user data and their rotation, the restore from a backup, and the realignment
// of the user data with the question bank.

#include "store/StoreTestSupport.h"

#include "app/Module_Preferences.h"
#include "platform/Clock.h"
#include "store/StoreRecovery.h"

#include <array>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace StoreTest;

// Fixture under the backup, restore and resync tests. The tests steer the program from three
// sides: they edit rows through SQL, freeze the clock, and queue dialog answers. Then they compare
// messages, preferences and files on disk with what is expected. The clock matters because a
// backup's file name is its time stamp, so a test must set the time before the backup whose name
// it goes on to look for.
class StoresWithBackups : public StoreTest::StartedStoreTest {
protected:
    // Hands out the program's own preference store by reference, so a value set by a test is what
    // the code under test reads, and the reverse.
    Module_Preferences::Prefs& Prefs() { return Module_Preferences::Store(); }

    // Freezes the program's clock at `when` until the next call. The lambda captures the time by
    // value because it is kept and called after this function has returned.
    static void SetNow(const QDateTime& when)
    {
        Clock::SetNow([when] { return when; });
    }
    // Fixes the name of the backup made at this moment: 2019-12-21 15:51:44 becomes
    // UserData_20191221155144.db, the literal that the tests spell out.
    static QDateTime BackupTime() { return QDateTime(QDate(2019, 12, 21), QTime(15, 51, 44)); }

    // Lists hidden files too, so a stray dot file in the folder cannot go unnoticed. A folder that
    // does not exist gives an empty list, which lets tests that expect no backup call this without
    // checking for the folder first.
    QStringList BackupFiles() const
    {
        QStringList names = QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden);
        // Expected lists that mix upper and lower case have to be sorted the same way before they
        // are compared with this one.
        names.sort(Qt::CaseInsensitive);
        return names;
    }
};

// ---- Backups ----

using BackupTest = StoresWithBackups;

// Follows one backup from an absent folder to a finished file, then takes a second, unasked one.
// Contents, permissions, journal mode and the recorded date are checked apart, since each could go
// wrong while the others hold.
TEST_F(BackupTest, FirstBackupMakesTheFolderAndAPlainPrivateCopyOfEveryTable)
{
    ASSERT_FALSE(QFileInfo::exists(BackupFolder()));
    // A fresh change, which may still sit in the write-ahead log and not in the main file. A
    // backup that merely copied UserData.db could miss it; the check on LO 12 further down would
    // show that.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12"));
    SetNow(BackupTime());

    Module_Database::BackupUserData(true);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Backup successful")});
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    ASSERT_EQ(BackupFiles(), QStringList{QStringLiteral("UserData_20191221155144.db")});
    const QString backup = BackupFolder() + QStringLiteral("/UserData_20191221155144.db");

    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(backup).constData(), &info), 0);
    // The mask drops the file-type bits that stat() puts in the same field and leaves the
    // permissions: read and write for the owner alone here, and 0700 for the folder below.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(QFile::encodeName(BackupFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    auto copy = OpenPlain(backup);
    const QStringList tables = UserData().TableNames();
    EXPECT_EQ(copy->TableNames(), tables);
    // SQL promises no row order by itself, so both sides are sorted by their first column before
    // their dumps are compared. The table name is added to a failure, as the same check runs for
    // every table.
    for (const QString& table : tables) {
        const QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1");
        EXPECT_EQ(Dump(*copy, sql), Dump(UserData(), sql)) << table.toStdString();
    }
    EXPECT_EQ(Count(*copy, QStringLiteral("SELECT Completed FROM UserDataLO WHERE LO_ID = 12")), 1);
    // The store keeps a write-ahead log; the backup is one self-contained file all the same.
    EXPECT_EQ(Scalar(Main(), QStringLiteral("PRAGMA ud.journal_mode")).toString(), "wal");
    EXPECT_EQ(Scalar(*copy, QStringLiteral("PRAGMA journal_mode")).toString(), "delete");
    // Closes the reader first, so that the check for a -wal file is about what stays on disk and
    // not about a file belonging to an open connection.
    copy.reset();
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("-wal")));

    const QString latest = Prefs().Text(QStringLiteral("LatestBackup"));
    EXPECT_NE(latest, QStringLiteral("Never"));
    // Looks for minutes and seconds alone, which ties the text to BackupTime() and leaves the
    // layout of the date and hour free.
    EXPECT_TRUE(latest.contains(QStringLiteral("51:44"))) << latest.toStdString();
    EXPECT_TRUE(Module_Database::UserDataDatabaseIsOpen());

    // Without being asked, success is silent.
    SetNow(BackupTime().addSecs(60));
    Module_Database::BackupUserData(false);
    // The list was not cleared after the first backup, so a size of 1 means that the second one
    // added no message. Its clock is 60 seconds later, which gives it a name of its own and makes
    // two files.
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_EQ(BackupFiles().size(), 2);
}

// Fills the folder by hand with stamped names, runs one real backup, and compares the whole folder
// with a list worked out here.
TEST_F(BackupTest, RotationKeepsTheTenNewestBackupsAndIgnoresOtherNames)
{
    // Near misses of the backup name: another prefix, another extension, extra text before the
    // stamp, or a stamp that is too short. None may be deleted or counted towards the ten.
    const QStringList others = {QStringLiteral("userdata_old.DB"), QStringLiteral("notes.db"), QStringLiteral("UserData.txt"),
                                QStringLiteral("UserData_old_20200101120000.db"), QStringLiteral("UserData_2019.db")};
    const QString newest = QStringLiteral("UserData_20191221155144.db");
    // The new backup makes these 10, 11 and 15, so none, one and five old ones must go: the exact
    // limit, one past it, and a folder well over it.
    for (int present : {9, 10, 14}) {
        // Each round starts from an empty folder; otherwise the backup from the round before would
        // be counted as one of those present.
        ASSERT_TRUE(QDir(BackupFolder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(BackupFolder()));
        // The oldest is named in lower case: it still counts, and goes first.
        QStringList backups = {QStringLiteral("userdata_20180101000000.DB")};
        // Starts at 1 because the lower-case name already stands for the first. The number is
        // padded to two digits and fills the seconds of the stamp, so 3 gives
        // UserData_20190101120003.db, and the list runs from oldest to newest.
        for (int i = 1; i < present; ++i)
            backups << QStringLiteral("UserData_201901011200%1.db").arg(i, 2, 10, QLatin1Char('0'));
        for (const QString& name : backups + others)
            WriteFile(BackupFolder() + QLatin1Char('/') + name, "old");

        SetNow(BackupTime());
        Module_Database::BackupUserData(false);

        backups << newest;
        // The list is oldest first, so skipping the front drops the oldest. With 15 names it skips
        // 5, with 11 it skips 1, and with 10 it skips nothing.
        QStringList expected = backups.mid(std::max<qsizetype>(0, backups.size() - 10)) + others;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(BackupFiles(), expected) << present << " present";
    }
    // Checked after the loop, so it covers the three rounds together: neither a backup nor the
    // deletions it causes say anything when the user did not ask.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

// A clock set back names the new backup older than those already there; it is still the one
// the user just made.
TEST_F(BackupTest, ABackupTakenWithTheClockBehindIsKeptAndLeftoversOfInterruptedOnesGo)
{
    ASSERT_TRUE(QDir().mkpath(BackupFolder()));
    QStringList later;
    for (int i = 1; i <= 10; ++i)
        later << QStringLiteral("UserData_202001011200%1.db").arg(i, 2, 10, QLatin1Char('0'));
    // Unfinished files are recognised by a full stamped name followed by .partial, with or without
    // a journal suffix and in either case. The two names in the next list end in .partial as well
    // but lack that stamped name, so they must stay.
    const QStringList leftovers = {QStringLiteral("UserData_20191201000000.db.partial"),
                                   QStringLiteral("UserData_20191201000000.db.partial-journal"),
                                   QStringLiteral("userdata_20200101120011.DB.PARTIAL")};
    const QStringList others = {QStringLiteral("notes.db.partial"), QStringLiteral("UserData_2019.db.partial")};
    for (const QString& name : later + leftovers + others)
        WriteFile(BackupFolder() + QLatin1Char('/') + name, "old");

    SetNow(BackupTime());
    Module_Database::BackupUserData(true);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Backup successful")});
    // Ten present plus the new one makes eleven, so one has to go. It is
    // UserData_20200101120001.db, the lowest of the 2020 names, although the new 2019 name sorts
    // below it.
    QStringList expected = QStringList{QStringLiteral("UserData_20191221155144.db")} + later.mid(1) + others;
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(BackupFiles(), expected);
    // The planted files hold just the word "old", so reading five rows from this one shows that a
    // real copy was written under the name.
    EXPECT_EQ(Count(*OpenPlain(BackupFolder() + QStringLiteral("/UserData_20191221155144.db")),
                    QStringLiteral("SELECT count(*) FROM UserDataLO")),
              5);
}

TEST_F(BackupTest, UnreachableLocationWritesNothing)
{
    // A path that leads through an ordinary file cannot be created by any user, root included.
    // Taking permissions away from a folder would not stop a test run as root.
    WriteFile(HomePath() + QStringLiteral("/blocker"), "a file where a folder should be");
    Prefs().Set(QStringLiteral("AppResourcesFolderParent"), HomePath() + QStringLiteral("/blocker/inside"));
    Module_Database::BackupUserData(true);
    // The folder the file system refused, in plain words (no error report), then the backup's own message.
    EXPECT_EQ(dialogs->messageBoxes,
              (QStringList{QStringLiteral("Unable to create the folder ")
                               + QDir::toNativeSeparators(HomePath() + QStringLiteral("/blocker/inside/Tarnwick Resources")) + QLatin1Char('.'),
                           QStringLiteral("Failed to backup User Data as the backup location does not exist or could not be accessed")}));
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // "Never" is the value from before the first backup, so a failed attempt must not leave a date
    // that suggests a copy exists.
    EXPECT_EQ(Prefs().Text(QStringLiteral("LatestBackup")), QStringLiteral("Never"));
    EXPECT_FALSE(QFileInfo::exists(BackupFolder()));
}

TEST_F(BackupTest, UserDataThatWillNotOpenWritesNothing)
{
    // Bytes that are no database under any key, so the backup fails on opening its source and has
    // nothing to copy.
    WriteFile(UserDataPath(), QByteArray(8192, 'x'));
    Module_Database::BackupUserData(true);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Failed to backup User Data. Connection error.")});
    EXPECT_TRUE(BackupFiles().isEmpty());
    EXPECT_EQ(Prefs().Text(QStringLiteral("LatestBackup")), QStringLiteral("Never"));
}

TEST_F(BackupTest, AFailedCopyLeavesNoFileAndNoNewDate)
{
    // The window's pages have read the user data by the time a backup can run, so its log and
    // the log's index are there already.
    ASSERT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO")), 5);
    // A disk that fills up part-way through the copy.
    WithFileSizeLimit(2048, [] { Module_Database::BackupUserData(true); });

    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    const QString message = dialogs->messageBoxes.first();
    // The size limit can be met in database work or in plain file work, so either kind of
    // exception is accepted. The rest of the text depends on the system and is left out of the
    // comparison.
    EXPECT_TRUE(message.startsWith(QStringLiteral("User Data backup failed. DatabaseException: "))
                || message.startsWith(QStringLiteral("User Data backup failed. IOException: ")))
        << message.toStdString();
    // Hidden and partial files would be listed as well, so an empty list means the failed copy
    // cleaned up after itself.
    EXPECT_TRUE(BackupFiles().isEmpty()) << BackupFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Prefs().Text(QStringLiteral("LatestBackup")), QStringLiteral("Never"));
}

// Uses a real file system of 4 MiB mounted on the backup folder, so the error is the system's own
// "no space" and not a size limit on the process. Where mounting is not permitted the test is
// skipped, not failed.
TEST_F(BackupTest, AFullDiskIsToldAsSuchLeavesNoPartialFileAndTheNextBackupWorks)
{
    SmallFileSystem disk(BackupFolder(), 4 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString filler = BackupFolder() + QStringLiteral("/.filler");
    {
        // The inner block closes the filler before the backup runs, so its data is on the disk and
        // no handle is open when it is removed later.
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(16 * 1024, 'f');
        // A write may just land in the file's buffer and report success, so the flush is what
        // meets the full disk. Blocks of 16 KiB fill 4 MiB after at most 256 rounds, and the first
        // failure ends the loop.
        while (file.write(block) == block.size() && file.flush()) {
        }
    }
    Module_Database::BackupUserData(true);
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.first().startsWith(QStringLiteral("The disk is full: the backup was not saved.")))
        << dialogs->messageBoxes.first().toStdString();
    EXPECT_EQ(BackupFiles(), QStringList{QStringLiteral(".filler")});
    EXPECT_EQ(Prefs().Text(QStringLiteral("LatestBackup")), QStringLiteral("Never"));

    ASSERT_TRUE(QFile::remove(filler));
    dialogs->messageBoxes.clear();
    // The same call now succeeds with nothing but space freed in between, so the failed attempt
    // left no state behind that blocks later backups.
    EXPECT_TRUE(Module_Database::BackupUserData(true));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Backup successful")});
    EXPECT_EQ(BackupFiles().size(), 1);
}

TEST_F(BackupTest, AutomatedBackupSettingReadsOnInAnyCase)
{
    struct Case { const char* stored; bool on; };
    // The word "on" in any mix of case is the one thing that switches backups on. An empty value
    // or another affirmative word such as "yes" counts as off.
    const Case cases[] = {{"On", true}, {"on", true}, {"ON", true}, {"Off", false}, {"", false}, {"yes", false}};
    for (const Case& c : cases) {
        Prefs().Set(QStringLiteral("AutomatedBackup"), QString::fromLatin1(c.stored));
        EXPECT_EQ(Module_Database::AutomatedBackupOn(), c.on) << c.stored;
    }
    // Reading is lenient about case but writing is not: the setter stores exactly "On" or "Off".
    Module_Database::SetAutomatedBackupOn(true);
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("On"));
    Module_Database::SetAutomatedBackupOn(false);
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("Off"));
}

// ---- Restore ----

class RestoreTest : public StoresWithBackups {
protected:
    // A backup holding LO 11 ticked; afterwards the live data has LO 12 ticked instead.
    QString MakeBackup()
    {
        Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 11"));
        SetNow(BackupTime());
        Module_Database::BackupUserData(false);
        // From here the two data sets can be told apart by one row: a query for ticked rows gives
        // 11 for the backup and 12 for the live store. The restore tests rely on that to see which
        // one is in place.
        Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = NULL WHERE LO_ID = 11; "
                                      "UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12"));
        // Back to the fixed time, since the store set aside by a restore is named from the clock
        // and KeptPath() expects FixedStamp() in it. Clearing the messages next leaves just those
        // of the restore to be checked.
        SetNow(FixedNow());
        dialogs->messageBoxes.clear();
        return BackupFolder() + QStringLiteral("/UserData_20191221155144.db");
    }

    // Answers the confirmation with Proceed unless the test queued another answer.
    bool Restore()
    {
        if (dialogs->dialogAnswers.empty())
            dialogs->dialogAnswers.push_back(DialogButton::Action);
        // The command returns true after a cancel, a refusal and a success alike, so tests must
        // judge the outcome by the messages, the open stores and the files.
        return app().RestoreUserDataItem_Action();
    }

    // Counting through the main connection shows that the user data is still attached as `ud`, not
    // just marked as open. The two flags come first, so the query does not run on a closed store.
    bool StoresOpen()
    {
        return Module_Database::MainDatabaseIsOpen() && Module_Database::UserDataDatabaseIsOpen()
            && Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO")) == 5;
    }

    static QString Success() { return QStringLiteral("Restore completed sucessfully. The application will now quit. Please re-open Tarnwick"); }
    // Where a restore keeps the store it replaces. The name matches only if the clock stands at
    // FixedNow() during the restore, which MakeBackup() sees to.
    QString KeptPath() const { return ProgramFile(QStringLiteral("UserData_old_") + FixedStamp() + QStringLiteral(".db")); }
};

TEST_F(RestoreTest, CancellingTheConfirmationOrTheFileChoiceChangesNothing)
{
    MakeBackup();
    const QByteArray before = ReadFile(UserDataPath());

    dialogs->dialogAnswers = {DialogButton::Cancel};
    EXPECT_TRUE(Restore());
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    // This reference is used up before the second Restore() adds another dialog to the list,
    // because growing a container can move its elements.
    const MessageDialogSpec& confirmation = dialogs->messageDialogs.front();
    EXPECT_EQ(confirmation.actionCaption, QStringLiteral("Proceed"));
    EXPECT_EQ(confirmation.message, QStringLiteral("Restore your data from a backup"));
    EXPECT_EQ(confirmation.explanation, QStringLiteral("In the next step, choose your backup file, eg UserData_20191221155144.db"));
    EXPECT_FALSE(confirmation.cautionIcon);
    EXPECT_TRUE(confirmation.showCancel);
    EXPECT_FALSE(confirmation.showAlternate);
    EXPECT_TRUE(dialogs->fileDialogs.isEmpty());

    // Proceed, then no file chosen.
    EXPECT_TRUE(Restore());
    ASSERT_EQ(dialogs->fileDialogs.size(), 1);
    EXPECT_TRUE(dialogs->fileDialogFilters.first().contains(QStringLiteral("*.db")));
    // It opens where the backups are.
    EXPECT_EQ(QDir::fromNativeSeparators(dialogs->fileDialogStartFolders.first()), BackupFolder());

    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_TRUE(StoresOpen());
    EXPECT_EQ(ReadFile(UserDataPath()), before);
    // The pattern also matches copies set aside and half-written files such as
    // UserData.db.restoring, so a single name proves that no trace was left.
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
}

TEST_F(RestoreTest, AFileThatIsNotABackupChangesNothing)
{
    const QByteArray before = ReadFile(UserDataPath());
    const QString folder = HomePath() + QStringLiteral("/chosen");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case { const char* name; std::function<void(const QString&)> make; };
    // The cases run from no database at all to a close miss: other.db is a valid database and even
    // has a UserDataLO table, but one table is not enough to pass as a backup.
    const Case cases[] = {
        {"garbage.db", [](const QString& path) { WriteFile(path, QByteArray(8192, 'x')); }},
        {"empty.db", [](const QString& path) { WriteFile(path, QByteArray()); }},
        {"bank.db", [](const QString& path) { WriteQuestionBank(path); }},
        {"other.db",
         [](const QString& path) {
             // The connection is a temporary, closed at the end of this statement, so the file is
             // complete before the restore looks at it.
             Sqlite::Connection::Open(path, QByteArray(), true)->Execute(QStringLiteral("CREATE TABLE UserDataLO (LO_ID INTEGER)"));
         }},
        {"missing.db", [](const QString&) {}},
    };
    for (const Case& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        c.make(path);
        dialogs->messageBoxes.clear();
        dialogs->fileAnswers = {path};
        EXPECT_TRUE(Restore()) << c.name;
        EXPECT_EQ(dialogs->messageBoxes,
                  QStringList{QStringLiteral("The chosen file is not a backup of your data. Nothing has been changed.")})
            << c.name;
        EXPECT_TRUE(StoresOpen()) << c.name;
        EXPECT_EQ(ReadFile(UserDataPath()), before) << c.name;
        EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")}) << c.name;
    }
}

// Restoring the live store over itself would move away the very file that is to be copied, so it
// has to be recognised by which file it is and not by how its path is written.
TEST_F(RestoreTest, TheLiveStoreItselfIsRefusedByAnyName)
{
    MakeBackup();
    const QByteArray before = ReadFile(UserDataPath());
    const QString link = HomePath() + QStringLiteral("/linked.db");
    ASSERT_TRUE(QFile::link(UserDataPath(), link));
    // Three ways to the same file: the plain path, one that leaves the folder and comes back into
    // it, and a symbolic link with a different name in a different folder. Comparing the path
    // texts would catch the first alone.
    for (const QString& chosen : {UserDataPath(), ProgramFolder() + QStringLiteral("/../Tarnwick/UserData.db"), link}) {
        dialogs->messageBoxes.clear();
        dialogs->fileAnswers = {chosen};
        EXPECT_TRUE(Restore());
        EXPECT_EQ(dialogs->messageBoxes,
                  QStringList{QStringLiteral("The chosen file is your current data, UserData.db, not a backup. Nothing has been changed.")})
            << chosen.toStdString();
        EXPECT_TRUE(StoresOpen());
        EXPECT_EQ(ReadFile(UserDataPath()), before);
        EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
    }
}

TEST_F(RestoreTest, ACopyThatFailsPartWayChangesNothingAndTheProgramRunsOn)
{
    const QString backup = MakeBackup();
    const QByteArray before = ReadFile(UserDataPath());
    dialogs->fileAnswers = {backup};
    // A disk that fills up part-way through the copy.
    WithFileSizeLimit(4096, [&] { EXPECT_TRUE(Restore()); });

    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    const QString message = dialogs->messageBoxes.first();
    // The text between this opening and the closing sentence is the reason for the failure, which
    // can vary, so the two ends are checked separately.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error. Unable to copy UserData_20191221155144.db to UserData.db. ")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(" Nothing has been changed."))) << message.toStdString();
    EXPECT_TRUE(StoresOpen());
    // LO 12 is the tick made after the backup, so this shows the live data is still being served.
    // The byte comparison below adds that the file itself was not written to.
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO WHERE Completed = 1")), "12");
    EXPECT_EQ(ReadFile(UserDataPath()), before);
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
}

TEST_F(RestoreTest, ABackupDamagedInsideIsNotRestored)
{
    const QString backup = MakeBackup();
    DamagePage(backup, 3, false);
    // Its tables are all listed, so it passes for a backup until every page is read.
    ASSERT_TRUE(Module_Database::IsUserDataFile(backup));
    dialogs->fileAnswers = {backup};

    EXPECT_TRUE(Restore());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("The backup UserData_20191221155144.db is damaged or is not a copy "
                                                                "of your data, so it cannot be restored. Nothing has been changed.")});
    EXPECT_TRUE(StoresOpen());
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO WHERE Completed = 1")), "12");
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
}

// A restore killed at any point leaves either the old store or the new one in place, each
// whole: the copy is only ever written under another name.
TEST_F(RestoreTest, AKillDuringTheCopyLeavesTheStoreAsItWas)
{
    const QString backup = MakeBackup();
    // The program is closed before the leftover is planted, so it is the next start, and not the
    // running program, that finds it.
    Stop();
    // Imitates the kill without a real one: the first 6000 bytes of the backup under the temporary
    // name, beside a store that was never touched.
    WriteFile(UserDataPath() + QStringLiteral(".restoring"), ReadFile(backup).left(6000));

    ResetProgramState();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO WHERE Completed = 1")), "12");
    // The leftover would match this pattern, so the start must have removed it, and without asking
    // the user anything.
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
}

TEST_F(RestoreTest, ASwapThatCannotHappenLeavesTheStoreWhereItWas)
{
    MakeBackup();
    Stop();
    // Read after Stop(), because closing a store in write-ahead mode can move its log into the
    // main file and so change the bytes.
    const QByteArray before = ReadFile(UserDataPath());
    QString failure;
    // Calls the swap directly with a source that does not exist. If the current store had been
    // moved aside and not brought back, UserData.db would be gone and UserData_old_1.db would show
    // up in the list below.
    EXPECT_FALSE(StoreRecovery::SwapInUserData(ProgramFile(QStringLiteral("gone.db")), QStringLiteral("UserData_old_1.db"), failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Error. Unable to copy the backup to UserData.db. "))) << failure.toStdString();
    EXPECT_EQ(ReadFile(UserDataPath()), before);
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), QStringList{QStringLiteral("UserData.db")});
}

// Covers the whole path of a restore in two stages. The running program puts the plain backup in
// place byte for byte and closes its stores; the next start finds an unencrypted store and
// converts it.
TEST_F(RestoreTest, RestoreKeepsThePreviousStoreAndTheNextStartEncryptsTheBackup)
{
    const QString backup = MakeBackup();
    const QByteArray backupBytes = ReadFile(backup);
    dialogs->fileAnswers = {backup};

    EXPECT_TRUE(Restore());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{Success()});
    EXPECT_FALSE(Module_Database::MainDatabaseIsOpen());
    EXPECT_FALSE(Module_Database::UserDataDatabaseIsOpen());
    EXPECT_EQ(ReadFile(UserDataPath()), backupBytes);
    EXPECT_EQ(ReadFile(backup), backupBytes);
    ASSERT_EQ(ProgramFiles(QStringLiteral("UserData_old_*")), QStringList{QFileInfo(KeptPath()).fileName()});
    // The store set aside is still encrypted and still holds LO 12, so a user who picked the wrong
    // backup has not lost the newer data.
    EXPECT_EQ(Dump(*OpenEncrypted(KeptPath()), QStringLiteral("SELECT LO_ID FROM UserDataLO WHERE Completed = 1")), "12");
    EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));

    // The quit is only requested; the event loop and the next start are unharmed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO WHERE Completed = 1")), "11");
    // The conversion at the start keeps the plain file it began with under a name of its own, so
    // one such file is expected after one restart.
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData_*_unencrypted.db")).size(), 1);
    Stop();
    // Opening without a key must now fail, which shows that the backup's plain content was
    // encrypted. The store is stopped first so that the file is examined at rest.
    EXPECT_EQ(OpenCode(UserDataPath(), QByteArray()), Sqlite::NotADatabase);
}

TEST_F(RestoreTest, RestoreTurnsSynchronisationOffAndNamesTheOtherDevice)
{
    const QString backup = MakeBackup();
    Prefs().Set(QStringLiteral("Sync_Activated"), true);
    Prefs().Set(QStringLiteral("Sync_OtherDeviceName"), QStringLiteral("Laptop"));
    // Paired names are kept as one text with a line for each device. The message must name Laptop,
    // the current partner, and the whole list must be emptied.
    Prefs().Set(QStringLiteral("Sync_PairedDeviceNames"), QStringLiteral("Office\nLaptop"));
    dialogs->fileAnswers = {backup};

    EXPECT_TRUE(Restore());
    EXPECT_EQ(dialogs->messageBoxes,
              (QStringList{Success(), QStringLiteral("Synchronisation has been turned off. Please also turn it off on your other "
                                                     "device Laptop. The relationship must be set up again.")}));
    EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
    // The switch alone cannot turn it on again: the restored data is not the pairing's.
    EXPECT_EQ(Prefs().Text(QStringLiteral("Sync_PairedDeviceNames")), QString());
    // A restart reads the preferences afresh, so synchronisation staying off shows that the change
    // was saved and not just held in memory.
    ASSERT_TRUE(Restart());
    EXPECT_FALSE(Prefs().Boolean(QStringLiteral("Sync_Activated")));
}

// With no current store there is nothing to set aside, so the restore must not fail for want of
// it, and no UserData_old_ file may appear.
TEST_F(RestoreTest, WithoutACurrentStoreTheBackupIsCopiedInDirectly)
{
    const QString backup = MakeBackup();
    ASSERT_TRUE(QFile::remove(UserDataPath()));
    dialogs->fileAnswers = {backup};

    EXPECT_TRUE(Restore());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{Success()});
    EXPECT_EQ(ReadFile(UserDataPath()), ReadFile(backup));
    EXPECT_TRUE(ProgramFiles(QStringLiteral("UserData_old_*")).isEmpty());
}

TEST_F(RestoreTest, OnlyUserDataFilesPassTheCheck)
{
    const QString backup = MakeBackup();
    // The store is closed before it is copied below; a copy taken while it is open could lack
    // changes that are still in its log.
    Stop();
    const QString folder = HomePath() + QStringLiteral("/candidates");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString encrypted = folder + QStringLiteral("/encrypted.db");
    ASSERT_TRUE(QFile::copy(UserDataPath(), encrypted));
    const QString legacy = folder + QStringLiteral("/legacy.db");
    WriteLegacyUserData(legacy);
    const QString otherKey = folder + QStringLiteral("/otherkey.db");
    {
        // This file gets the right tables, copied from the legacy one, under a key that is not the
        // program's. The key is then the sole reason for refusing it. The block closes the
        // connection before the file is checked.
        auto db = Sqlite::Connection::Open(otherKey, QByteArray("0123456789ABCDEF0123456789ABCDEF"), true);
        OpenPlain(legacy)->BackupTo(*db);
    }
    struct Case { QString path; bool accepted; };
    // Accepted are a plain backup, a copy of the encrypted store and a store in the legacy form. A
    // folder and a missing path are included because the check must answer false for them and not
    // fail.
    const Case cases[] = {
        {backup, true}, {encrypted, true}, {legacy, true}, {otherKey, false}, {WorkingCopyPath(), false},
        {folder, false}, {folder + QStringLiteral("/missing.db"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Module_Database::IsUserDataFile(c.path), c.accepted) << c.path.toStdString();
}

// ---- Realignment ----

class ResyncTest : public StoresWithBackups {
protected:
    QString LogPath() const { return TempRoot() + QStringLiteral("/Tarnwick Resync User Data Log.txt"); }

    // Checked, inserted and deleted counts for the four pairs, in their fixed order.
    static QByteArray Log(const std::array<std::array<int, 3>, 4>& counts)
    {
        const char* tables[] = {"LearningObjectives", "ShortAnswerQuestions", "MultipleChoiceQuestions", "Concepts"};
        QByteArray text;
        // Builds the whole expected log, a name, three counts and an empty line for each pair. {6,
        // 1, 0} in first place reads as LearningObjectives with 6 checked, 1 inserted and 0
        // deleted.
        for (size_t i = 0; i < 4; ++i) {
            text += QByteArray(tables[i]) + '\n';
            text += "No of records checked: " + QByteArray::number(counts[i][0]) + '\n';
            text += "No of records that required insertion: " + QByteArray::number(counts[i][1]) + '\n';
            text += "No of records that required deletion: " + QByteArray::number(counts[i][2]) + '\n';
            text += '\n';
        }
        return text;
    }

    // Puts the progress of the four tables into one text, sorted by id, so that a single
    // comparison shows whether a resync altered anything. The separators keep rows of neighbouring
    // tables from running together.
    std::string AllProgress()
    {
        return Dump(Main(), QStringLiteral("SELECT LO_ID, Completed FROM ud.UserDataLO ORDER BY 1")) + "\n--\n"
            + Dump(Main(), QStringLiteral("SELECT SAQ_ID, Completed FROM ud.UserDataSAQ ORDER BY 1")) + "\n--\n"
            + Dump(Main(), QStringLiteral("SELECT MCQ_ID, Completed, SelectedAnswer FROM ud.UserDataMCQ ORDER BY 1")) + "\n--\n"
            + Dump(Main(), QStringLiteral("SELECT Concept_ID, Completed FROM ud.UserDataConcept ORDER BY 1"));
    }
};

TEST_F(ResyncTest, AlignedStoresStayAsTheyAreAndTheLogSaysSo)
{
    // Without some progress in the store, a resync that wiped and refilled the tables would pass
    // unnoticed, as empty rows look the same before and after.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataMCQ SET Completed = 1, SelectedAnswer = 'B' WHERE MCQ_ID = 32"));
    const std::string before = AllProgress();

    EXPECT_TRUE(Module_Database::ResyncUserData(false));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(LogPath()));
    EXPECT_TRUE(desktop->openedFiles.isEmpty());

    // Each run replaces the previous log.
    WriteFile(LogPath(), QByteArray(5000, 'z'));
    // The first run meets 5000 bytes of filler, longer than the log, so a write that did not cut
    // the file short would leave a tail. The second meets a real log, so appending would double
    // it.
    for (int run = 0; run < 2; ++run) {
        dialogs->messageBoxes.clear();
        EXPECT_TRUE(Module_Database::ResyncUserData(true));
        EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Resync user data completed successfully")});
        EXPECT_EQ(ReadFile(LogPath()), Log({{{5, 0, 0}, {3, 0, 0}, {4, 0, 0}, {2, 0, 0}}}));
    }
    EXPECT_EQ(desktop->openedFiles, (QStringList{LogPath(), LogPath()}));
    EXPECT_EQ(AllProgress(), before);
}

TEST_F(ResyncTest, NewBankItemsGetOneEmptyRowEach)
{
    // Two existing rows carry progress that must survive the insertions. The id 5000000035 is
    // above 4294967295, so it would come out changed if it passed through a 32-bit integer on the
    // way.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 11; "
                                  "UPDATE ud.UserDataMCQ SET Completed = 1, SelectedAnswer = 'A' WHERE MCQ_ID = 31; "
                                  "INSERT INTO LearningObjectives VALUES (16, 'PH4', 'f'); "
                                  "INSERT INTO MultipleChoiceQuestions VALUES (35, 's5', 'E'), (5000000035, 's6', 'A')"));
    EXPECT_TRUE(Module_Database::ResyncUserData(true));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID, Completed FROM ud.UserDataLO ORDER BY 1")),
              "11|1\n12|NULL\n13|NULL\n14|NULL\n15|NULL\n16|NULL");
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT MCQ_ID, Completed, SelectedAnswer FROM ud.UserDataMCQ ORDER BY 1")),
              "31|1|A\n32|NULL|NULL\n33|NULL|NULL\n34|NULL|NULL\n35|NULL|NULL\n5000000035|NULL|NULL");
    // The bank grew from 5 to 6 objectives and from 4 to 6 multiple-choice questions, hence 1 and
    // 2 insertions. The other two pairs have nothing to do but are still logged.
    EXPECT_EQ(ReadFile(LogPath()), Log({{{6, 1, 0}, {3, 0, 0}, {6, 2, 0}, {2, 0, 0}}}));
}

TEST_F(ResyncTest, RowsOfRemovedItemsGoAndComeBackEmpty)
{
    // The rows are ticked before their items are deleted, so the test covers rows that hold
    // progress and not just empty ones. Concept 41 is ticked too and stays in the bank, so its
    // tick has to survive.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 13; "
                                  "UPDATE ud.UserDataMCQ SET Completed = 1, SelectedAnswer = 'C' WHERE MCQ_ID = 33; "
                                  "UPDATE ud.UserDataConcept SET Completed = 1; "
                                  "DELETE FROM LearningObjectives WHERE LO_ID = 13; "
                                  "DELETE FROM MultipleChoiceQuestions WHERE MCQ_ID = 33; "
                                  "DELETE FROM Concepts WHERE Concept_ID = 5000000001"));
    EXPECT_TRUE(Module_Database::ResyncUserData(true));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID, Completed FROM ud.UserDataLO ORDER BY 1")),
              "11|NULL\n12|NULL\n14|NULL\n15|NULL");
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT MCQ_ID, Completed, SelectedAnswer FROM ud.UserDataMCQ ORDER BY 1")),
              "31|NULL|NULL\n32|NULL|NULL\n34|NULL|NULL");
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT Concept_ID, Completed FROM ud.UserDataConcept ORDER BY 1")), "41|1");
    // "Checked" counts the bank's items, not the user-data rows.
    EXPECT_EQ(ReadFile(LogPath()), Log({{{4, 0, 1}, {3, 0, 0}, {3, 0, 1}, {1, 0, 1}}}));

    // The same id returns to the bank. Its old tick went with the deleted row, so the new row
    // starts empty.
    Main().Execute(QStringLiteral("INSERT INTO LearningObjectives VALUES (13, 'PH3', 'c')"));
    EXPECT_TRUE(Module_Database::ResyncUserData(false));
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = 13")), "NULL");
}

TEST_F(ResyncTest, AnEmptyTableOnEitherSideIsFilledOrEmptied)
{
    // Tests both directions at once: an empty bank table must clear its user-data table, and an
    // empty user-data table must be refilled with one row for each of the three questions in the
    // bank.
    Main().Execute(QStringLiteral("DELETE FROM Concepts; DELETE FROM ud.UserDataSAQ"));
    EXPECT_TRUE(Module_Database::ResyncUserData(false));
    EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataConcept")), 0);
    EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT SAQ_ID, Completed FROM ud.UserDataSAQ ORDER BY 1")), "21|NULL\n22|NULL\n23|NULL");
}

TEST_F(ResyncTest, AnErrorInTheFourthPairUndoesTheFirstThree)
{
    // Gives the first two pairs real work, one insertion and one deletion, and then breaks the
    // last by dropping its table. Without that work there would be nothing to undo and the test
    // would prove nothing.
    Main().Execute(QStringLiteral("INSERT INTO LearningObjectives VALUES (16, 'PH4', 'f'); "
                                  "DELETE FROM ShortAnswerQuestions WHERE SAQ_ID = 22; "
                                  "DROP TABLE ud.UserDataConcept"));
    const std::string lo = Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO ORDER BY 1"));
    const std::string saq = Dump(Main(), QStringLiteral("SELECT SAQ_ID FROM ud.UserDataSAQ ORDER BY 1"));
    for (bool show : {false, true}) {
        dialogs->messageBoxes.clear();
        EXPECT_FALSE(Module_Database::ResyncUserData(show));
        EXPECT_EQ(dialogs->messageBoxes, show ? QStringList{QStringLiteral("An error occurred")} : QStringList()) << show;
        EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO ORDER BY 1")), lo) << show;
        EXPECT_EQ(Dump(Main(), QStringLiteral("SELECT SAQ_ID FROM ud.UserDataSAQ ORDER BY 1")), saq) << show;
        // SQLite returns zero here while a transaction is open. A failed resync that left one open
        // would make the next BEGIN on this connection fail and keep later changes uncommitted.
        EXPECT_NE(sqlite3_get_autocommit(Main().Handle()), 0) << show;
    }
    // Holds even for the round that shows its result: no log is written or opened for a resync
    // that was rolled back.
    EXPECT_FALSE(QFileInfo::exists(LogPath()));
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
}

// The menu command behaves like a resync asked to show its result, with a message and the log
// opened, so a user who chose it sees an outcome.
TEST_F(ResyncTest, TheMenuCommandShowsTheResult)
{
    EXPECT_TRUE(app().ResyncUserDataItem_Action());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Resync user data completed successfully")});
    EXPECT_EQ(desktop->openedFiles, QStringList{LogPath()});
}

} // namespace
