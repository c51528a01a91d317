// User data that is damaged, empty or gone when the program starts: the user is told what
// happened and where the backups are, the file is never lost, and the start goes on only with
// a store the user chose (the newest usable backup, or new data when there is none).

#include "store/StoreTestSupport.h"

#include "app/Module_Preferences.h"
#include "bridge/Module_Web_Bridge.h"
#include "platform/Clock.h"

#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <csignal>

namespace {

using namespace StoreTest;

struct Damage {
    const char* name;
    std::function<void(const QString&)> make;
    QString message;
};

const QString DamagedMessage = QStringLiteral("Your study data is damaged and cannot be opened");
const QString EmptyMessage = QStringLiteral("Your study data file is empty");
const QString MissingMessage = QStringLiteral("Your study data is missing");
// The note a clean close leaves beside the user data.
const QString CleanCloseMarkerName = QStringLiteral(".UserData-closed");

// What a run that did not end cleanly leaves: no note of a clean close, so the next opening
// reads every page.
void EndRunUncleanly(const QString& userData)
{
    QFile::remove(QFileInfo(userData).dir().filePath(CleanCloseMarkerName));
}

const std::vector<Damage> Damages = {
    {"damaged header", [](const QString& path) { DamagePage(path, 1); }, DamagedMessage},
    {"damaged inner page after a run that did not end cleanly",
     [](const QString& path) {
         DamagePage(path, 3);
         EndRunUncleanly(path);
     },
     DamagedMessage},
    {"another key",
     [](const QString& path) {
         QFile::remove(path);
         auto db = Sqlite::Connection::Open(path, QByteArray("0123456789ABCDEF0123456789ABCDEF"), true);
         db->Execute(QStringLiteral("CREATE TABLE UserDataLO (LO_ID INTEGER, Completed INTEGER, PRIMARY KEY(LO_ID))"));
     },
     DamagedMessage},
    {"zero-length", [](const QString& path) { QFile file(path); ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)); },
     EmptyMessage},
    // Cut inside the encryption's own header (salt and first seal), then inside SQLite's.
    {"one byte", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 1)); }, DamagedMessage},
    {"44 bytes", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 44)); }, DamagedMessage},
    {"99 bytes", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 99)); }, DamagedMessage},
};

class DamagedUserDataTest : public StoreTest::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        UseBank();
    }

    static void SetNow(const QDateTime& when) { Clock::SetNow([when] { return when; }); }
    static QString OlderBackupName() { return QStringLiteral("UserData_20231105080000.db"); }
    static QString NewerBackupName() { return QStringLiteral("UserData_20231201080000.db"); }
    QString KeptName() const { return QStringLiteral("UserData_damaged_") + FixedStamp() + QStringLiteral(".db"); }

    // A store whose newest state (LO 12 ticked) is in no backup; with backups, the older holds
    // LO 11 ticked and the newer LO 13.
    void MakeStore(bool withBackups)
    {
        ASSERT_TRUE(Start());
        if (withBackups) {
            Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 11"));
            SetNow(QDateTime(QDate(2023, 11, 5), QTime(8, 0)));
            Module_Database::BackupUserData(false);
            Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = NULL; UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 13"));
            SetNow(QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
            Module_Database::BackupUserData(false);
        }
        Main().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = NULL; UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = 12"));
        Stop();
        ResetProgramState();
        Clock::SetNow([] { return FixedNow(); });
        ASSERT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    }

    // A fresh store (see MakeStore) with the damage done; answers the damaged file's bytes.
    QByteArray MakeDamagedStore(const Damage& damage, bool withBackups)
    {
        EXPECT_TRUE(QDir(ProgramFolder()).removeRecursively());
        EXPECT_TRUE(QDir(BackupFolder()).removeRecursively());
        MakeStore(withBackups);
        damage.make(UserDataPath());
        return ReadFile(UserDataPath());
    }

    // A later start whose prompt is answered with `answer`.
    bool StartAnswering(DialogButton answer)
    {
        Stop();
        ResetProgramState();
        Clock::SetNow([] { return FixedNow(); });
        dialogs->messageDialogs.clear();
        dialogs->dialogAnswers = {answer};
        return Start();
    }

    std::string Ticked() { return Dump(Main(), QStringLiteral("SELECT LO_ID FROM ud.UserDataLO WHERE Completed = 1 ORDER BY 1")); }

    void ExpectPrompt(const QString& message, const QString& action, const QString& backupShown, const char* name)
    {
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u) << name;
        const MessageDialogSpec& prompt = dialogs->messageDialogs.front();
        EXPECT_EQ(prompt.message, message) << name;
        EXPECT_EQ(prompt.actionCaption, action) << name;
        EXPECT_EQ(prompt.cancelCaption, QStringLiteral("Quit")) << name;
        EXPECT_TRUE(prompt.showCancel) << name;
        EXPECT_FALSE(prompt.showAlternate) << name;
        // The user learns where the backups are, and which one would come back.
        EXPECT_TRUE(prompt.explanation.contains(QDir::toNativeSeparators(BackupFolder()))) << name << ": " << prompt.explanation.toStdString();
        if (!backupShown.isEmpty()) {
            EXPECT_TRUE(prompt.explanation.contains(backupShown)) << name << ": " << prompt.explanation.toStdString();
        }
        if (message != MissingMessage) {
            EXPECT_TRUE(prompt.explanation.contains(KeptName())) << name << ": " << prompt.explanation.toStdString();
        }
    }
};

TEST_F(DamagedUserDataTest, WithoutBackupsTheUserChoosesBetweenNewDataAndQuitting)
{
    for (const Damage& damage : Damages) {
        const QByteArray damaged = MakeDamagedStore(damage, false);

        // Quit: nothing is touched, and the start fails.
        EXPECT_FALSE(StartAnswering(DialogButton::Cancel)) << damage.name;
        ExpectPrompt(damage.message, QStringLiteral("Start With New Data"), QString(), damage.name);
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << damage.name;
        EXPECT_FALSE(Module_Database::UserDataDatabaseIsOpen()) << damage.name;
        EXPECT_EQ(ReadFile(UserDataPath()), damaged) << damage.name;
        // Not even an empty log is left beside it.
        EXPECT_EQ(QDir(ProgramFolder()).entryList({QStringLiteral("UserData*")}, QDir::Files), QStringList{QStringLiteral("UserData.db")})
            << damage.name;

        // New data: the damaged file is kept as it was, beside a new empty store.
        ASSERT_TRUE(StartAnswering(DialogButton::Action)) << damage.name;
        EXPECT_EQ(dialogs->messageDialogs.size(), 1u) << damage.name;
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << damage.name;
        EXPECT_EQ(Ticked(), "") << damage.name;
        EXPECT_EQ(Count(Main(), QStringLiteral("SELECT count(*) FROM ud.UserDataLO")), 5) << damage.name;
        EXPECT_EQ(ProgramFiles(QStringLiteral("UserData*")), (QStringList{QStringLiteral("UserData.db"), KeptName()})) << damage.name;
        EXPECT_EQ(ReadFile(ProgramFile(KeptName())), damaged) << damage.name;
        Stop();
        ResetProgramState();
    }
}

TEST_F(DamagedUserDataTest, WithBackupsTheNewestIsOfferedAndRestoredInPlace)
{
    std::vector<Damage> cases = Damages;
    cases.push_back({"missing", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, MissingMessage});
    for (const Damage& damage : cases) {
        const QByteArray damaged = MakeDamagedStore(damage, true);

        EXPECT_FALSE(StartAnswering(DialogButton::Cancel)) << damage.name;
        ExpectPrompt(damage.message, QStringLiteral("Restore Newest Backup"), NewerBackupName(), damage.name);
        EXPECT_EQ(ReadFile(UserDataPath()), damaged) << damage.name;
        EXPECT_EQ(QFileInfo::exists(UserDataPath()), damage.message != MissingMessage) << damage.name;

        ASSERT_TRUE(StartAnswering(DialogButton::Action)) << damage.name << ": " << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << damage.name;
        EXPECT_EQ(Ticked(), "13") << damage.name;
        // The backup itself stays where it was; a damaged file stays beside the restored store.
        EXPECT_TRUE(QFileInfo::exists(BackupFolder() + QLatin1Char('/') + NewerBackupName())) << damage.name;
        if (damage.message == MissingMessage) {
            EXPECT_TRUE(ProgramFiles(QStringLiteral("UserData_damaged_*")).isEmpty()) << damage.name;
        } else {
            EXPECT_EQ(ProgramFiles(QStringLiteral("UserData_damaged_*")), QStringList{KeptName()}) << damage.name;
            EXPECT_EQ(ReadFile(ProgramFile(KeptName())), damaged) << damage.name;
        }
        Stop();
        // The restored store is encrypted like any other.
        EXPECT_EQ(OpenCode(UserDataPath(), QByteArray()), Sqlite::NotADatabase) << damage.name;
        ResetProgramState();
    }
}

TEST_F(DamagedUserDataTest, ANewestBackupThatFailsItsCheckGivesWayToTheOneBefore)
{
    MakeStore(true);
    DamagePage(UserDataPath(), 3);
    EndRunUncleanly(UserDataPath());
    const QString newest = BackupFolder() + QLatin1Char('/') + NewerBackupName();
    DamagePage(newest, 3, false);
    const QByteArray newestBytes = ReadFile(newest);

    // Restore the newest backup; when it fails its check, the one before.
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};
    ASSERT_TRUE(Start());
    ASSERT_EQ(dialogs->messageDialogs.size(), 2u);
    EXPECT_TRUE(dialogs->messageDialogs.at(0).explanation.contains(NewerBackupName()));
    EXPECT_TRUE(dialogs->messageDialogs.at(1).explanation.contains(OlderBackupName()));
    EXPECT_EQ(dialogs->messageBoxes,
              QStringList{QStringLiteral("The backup ") + NewerBackupName()
                          + QStringLiteral(" is damaged or is not a copy of your data, so it cannot be restored.")});
    EXPECT_EQ(Ticked(), "11");
    EXPECT_EQ(ReadFile(newest), newestBytes);
    EXPECT_TRUE(ProgramFiles(QStringLiteral("UserData.db.*")).isEmpty());
}

TEST_F(DamagedUserDataTest, TheNewestBackupIsTheOneWrittenLastWhateverItsNameSaysAndItsDateIsShown)
{
    MakeStore(true);
    DamagePage(UserDataPath(), 3);
    EndRunUncleanly(UserDataPath());
    // The clock ran ahead while the backup named 1 December was written: the one named
    // 5 November was in fact written after it.
    const auto setWritten = [this](const QString& name, const QDateTime& when) {
        QFile file(BackupFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QDateTime olderWritten(QDate(2023, 10, 2), QTime(9, 30)), newerWritten(QDate(2023, 10, 3), QTime(18, 45));
    setWritten(NewerBackupName(), olderWritten);
    setWritten(OlderBackupName(), newerWritten);

    ASSERT_TRUE(StartAnswering(DialogButton::Action));
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    const QString explanation = dialogs->messageDialogs.front().explanation;
    EXPECT_TRUE(explanation.contains(OlderBackupName())) << explanation.toStdString();
    EXPECT_FALSE(explanation.contains(NewerBackupName())) << explanation.toStdString();
    const QLocale locale;
    EXPECT_TRUE(explanation.contains(locale.toString(newerWritten.date(), QLocale::LongFormat) + QStringLiteral(" at ")
                                     + locale.toString(newerWritten.time(), QLocale::ShortFormat)))
        << explanation.toStdString();
    EXPECT_EQ(Ticked(), "11");
}

TEST_F(DamagedUserDataTest, WhenNoBackupCanBeUsedTheUserMayStillStartAfresh)
{
    MakeStore(true);
    DamagePage(UserDataPath(), 1);
    for (const QString& name : {OlderBackupName(), NewerBackupName()})
        WriteFile(BackupFolder() + QLatin1Char('/') + name, QByteArray(8192, 'x'));

    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action, DialogButton::Action};
    ASSERT_TRUE(Start());
    ASSERT_EQ(dialogs->messageDialogs.size(), 3u);
    EXPECT_EQ(dialogs->messageDialogs.back().actionCaption, QStringLiteral("Start With New Data"));
    EXPECT_TRUE(dialogs->messageDialogs.back().explanation.contains(QStringLiteral("No usable backup was found")));
    EXPECT_EQ(dialogs->messageBoxes.size(), 2);
    EXPECT_EQ(Ticked(), "");
    EXPECT_EQ(ProgramFiles(QStringLiteral("UserData_damaged_*")), QStringList{KeptName()});
}

// ---- Damage met while the program runs ----

class DamageMetInUseTest : public DamagedUserDataTest {
protected:
    // A store closed cleanly (with backups) whose page of learning-objective ticks is damaged
    // since: the opening reads the header only, so the start goes on without a prompt.
    QByteArray StartOverDamagedTicks()
    {
        MakeStore(true);
        EXPECT_TRUE(QFileInfo::exists(ProgramFile(CleanCloseMarkerName)));
        qint64 ticksPage = 0;
        {
            auto store = OpenEncrypted(UserDataPath());
            ticksPage = Count(*store, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'UserDataLO'"));
        }
        DamagePage(UserDataPath(), static_cast<int>(ticksPage));
        const QByteArray damaged = ReadFile(UserDataPath());
        EXPECT_TRUE(Start());
        EXPECT_TRUE(dialogs->messageDialogs.empty());
        EXPECT_FALSE(QFileInfo::exists(ProgramFile(CleanCloseMarkerName)));
        return damaged;
    }

    // Ticks through the page channel, each meeting the damaged page, then what they queued.
    void TickFiveTimes()
    {
        for (int i = 0; i < 5; ++i)
            Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"t"})").arg(11 + i));
        QCoreApplication::processEvents();
    }
};

TEST_F(DamageMetInUseTest, QuittingAtThePromptLeavesTheFileForTheNextOpeningToCheckInFull)
{
    const QByteArray damaged = StartOverDamagedTicks();
    dialogs->dialogAnswers = {DialogButton::Cancel};
    TickFiveTimes();
    // One prompt for five failed ticks, and no error prompt for any of them.
    ExpectPrompt(DamagedMessage, QStringLiteral("Restore Newest Backup"), NewerBackupName(), "in use");
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    Stop();
    EXPECT_EQ(ReadFile(UserDataPath()), damaged);
    EXPECT_FALSE(QFileInfo::exists(ProgramFile(CleanCloseMarkerName)));

    // The next opening reads every page, so the same prompt comes before anything opens.
    ASSERT_TRUE(StartAnswering(DialogButton::Action));
    ExpectPrompt(DamagedMessage, QStringLiteral("Restore Newest Backup"), NewerBackupName(), "next opening");
    EXPECT_EQ(Ticked(), "13");
    EXPECT_EQ(ReadFile(ProgramFile(KeptName())), damaged);
}

TEST_F(DamageMetInUseTest, RestoringAtThePromptPutsTheNewestBackupInPlaceAndQuits)
{
    const QByteArray damaged = StartOverDamagedTicks();
    dialogs->dialogAnswers = {DialogButton::Action};
    TickFiveTimes();
    ExpectPrompt(DamagedMessage, QStringLiteral("Restore Newest Backup"), NewerBackupName(), "in use");
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.front().contains(QStringLiteral("will now quit"))) << dialogs->messageBoxes.front().toStdString();
    EXPECT_FALSE(Module_Database::UserDataDatabaseIsOpen());
    EXPECT_EQ(ReadFile(ProgramFile(KeptName())), damaged);

    Stop();
    ResetProgramState();
    dialogs->messageDialogs.clear();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_EQ(Ticked(), "13");
}

// ---- How a start that stops ends ----

TEST_F(DamagedUserDataTest, QuittingAtThePromptEndsTheStartWithAFailureStatusThroughTheClosingStep)
{
    MakeStore(true);
    DamagePage(UserDataPath(), 3);
    EndRunUncleanly(UserDataPath());
    dialogs->dialogAnswers = {DialogButton::Cancel};

    EXPECT_EQ(app().Run(), 1);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_TRUE(app().MainWindow() == nullptr);
    EXPECT_FALSE(Module_Database::MainDatabaseIsOpen());
    // The closing step saved the preferences.
    EXPECT_TRUE(QFileInfo::exists(ProgramFile(QStringLiteral("Tarnwick.pref"))));
}

TEST_F(DamagedUserDataTest, ATerminationRequestWhileThePromptShowsEndsTheStartThroughTheClosingStep)
{
    MakeStore(false);
    DamagePage(UserDataPath(), 3);
    EndRunUncleanly(UserDataPath());
    const QByteArray damaged = ReadFile(UserDataPath());
    int prompts = 0;
    int promptEnd = -1;
    dialogs->onMessageDialog = [&](const MessageDialogSpec&) {
        ++prompts;
        std::raise(SIGTERM);
        // What the real prompt does meanwhile: its own event loop runs until something ends it
        // (here at the latest after a long while, to fail rather than hang).
        QEventLoop promptLoop;
        QTimer::singleShot(20000, &promptLoop, [&] { promptLoop.exit(99); });
        promptEnd = promptLoop.exec();
    };
    // A prompt whose loop is ended answers as if closed.
    dialogs->dialogAnswers = {DialogButton::Cancel};

    EXPECT_EQ(app().Run(), 1);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(promptEnd, 0);
    EXPECT_TRUE(app().MainWindow() == nullptr);
    EXPECT_FALSE(Module_Database::MainDatabaseIsOpen());
    EXPECT_TRUE(QFileInfo::exists(ProgramFile(QStringLiteral("Tarnwick.pref"))));
    EXPECT_EQ(ReadFile(UserDataPath()), damaged);

    // A later request is answered as well: it ends the event loop it finds.
    dialogs->onMessageDialog = nullptr;
    QTimer::singleShot(20000, &app(), [] { QCoreApplication::exit(99); });
    std::raise(SIGTERM);
    EXPECT_EQ(app().exec(), 0);
}

} // namespace
