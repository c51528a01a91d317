// The replace-and-relaunch script, run for real on fake installed program folders whose
// program records the arguments it was started with.

#include "network/TideTestSupport.h"
#include "selfupdate/Tide.h"
#include "selfupdate/UpdateInitiater.h"
#include "support/TarnwickTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

using namespace TideTest;

namespace {

class TideScriptTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        installed = HomePath() + QStringLiteral("/apps/Tarnwick");
        MakeInstall(installed, "old");
        Tide::SetRunningExecutableForTests(installed + QStringLiteral("/bin/tarnwick"));
        // The script waits for a process that has already ended, and only briefly.
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"), QStringList());
        ended.waitForFinished();
        Tide::UpdateInitiater::SetWaitedProcessForTests(ended.processId() > 0 ? ended.processId() : 999999);
        Tide::UpdateInitiater::SetScriptWaitsForTests(3, 3, 1);
    }
    void TearDown() override
    {
        Tide::SetRunningExecutableForTests(QString());
        Tide::UpdateInitiater::SetWaitedProcessForTests(0);
        Tide::UpdateInitiater::SetScriptWaitsForTests(10, 60, 3);
        TarnwickTest::TearDown();
    }

    // A new program folder as an unpack would leave it, under another name.
    QString Unpacked(const QByteArray& note, int status = 0)
    {
        const QString folder = Tide::GetTemporaryFolder() + QStringLiteral("/decompressed/Tarnwick-2.20");
        MakeInstall(folder, note, status);
        return folder;
    }

    // Releases the initiater, which starts the script.
    static void Release(const QString& newFolder)
    {
        auto initiater = std::make_unique<Tide::UpdateInitiater>();
        initiater->ReplacementAppFolder = newFolder;
        initiater->ReplacementExecutableName = QStringLiteral("tarnwick");
        initiater.reset();
    }

    static QString Arguments(const QString& folder) { return QString::fromUtf8(ReadFile(folder + QStringLiteral("/arguments"))); }
    // Every script's log so far.
    QString ScriptLogs() const
    {
        QString logs;
        for (const QFileInfo& folder : QDir(TempRoot()).entryInfoList({QStringLiteral("tide-*")}, QDir::Dirs))
            logs += QString::fromUtf8(ReadFile(folder.absoluteFilePath() + QStringLiteral("/tide_updater.log")));
        return logs;
    }
    QStringList Folders() const { return QDir(HomePath() + QStringLiteral("/apps")).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    QString installed;
};

TEST_F(TideScriptTest, TheNewFolderReplacesTheOldOneAndStartsWithTheOldVersion)
{
    Release(Unpacked("new"));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(installed + QStringLiteral("/arguments")); }, 30000));
    EXPECT_EQ(Arguments(installed), QStringLiteral("--tide-success\n2.19_64-bit\n"));
    EXPECT_EQ(ReadFile(installed + QStringLiteral("/Resources/note.txt")), QByteArray("new"));
    // The old folder goes once the new program has started.
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{QStringLiteral("Tarnwick")}; }, 30000)) << Folders().join(' ').toStdString();
}

TEST_F(TideScriptTest, ANewProgramThatFailsAtOnceGivesWayToTheOldOne)
{
    Release(Unpacked("new", 3));
    ASSERT_TRUE(WaitFor([&] { return Arguments(installed) == QStringLiteral("--tide-fail\n"); }, 30000)) << Arguments(installed).toStdString();
    EXPECT_EQ(ReadFile(installed + QStringLiteral("/Resources/note.txt")), QByteArray("old"));
    EXPECT_EQ(Folders(), QStringList{QStringLiteral("Tarnwick")});
}

TEST_F(TideScriptTest, AFailedMoveBringsTheOldFolderBack)
{
    const QString newFolder = Unpacked("new");
    // The new folder is gone by the time the script moves it in.
    auto initiater = std::make_unique<Tide::UpdateInitiater>();
    initiater->ReplacementAppFolder = newFolder;
    QProcess holder;
    holder.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    Tide::UpdateInitiater::SetWaitedProcessForTests(holder.processId());
    initiater.reset();
    Tide::DeleteRecursive(QFileInfo(QFileInfo(newFolder).absolutePath()).absoluteFilePath());
    holder.kill();
    holder.waitForFinished();
    ASSERT_TRUE(WaitFor([&] { return Arguments(installed) == QStringLiteral("--tide-fail\n"); }, 30000)) << Arguments(installed).toStdString();
    EXPECT_EQ(ReadFile(installed + QStringLiteral("/Resources/note.txt")), QByteArray("old"));
    EXPECT_EQ(Folders(), QStringList{QStringLiteral("Tarnwick")});
}

TEST_F(TideScriptTest, NothingMovesWhenTheProgramNeverQuitsOrItsFolderCannotBeRenamed)
{
    // A program that never ends: the script gives up and leaves everything as it was.
    QProcess holder;
    holder.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    Tide::UpdateInitiater::SetWaitedProcessForTests(holder.processId());
    const QString newFolder = Unpacked("new");
    Release(newFolder);
    ASSERT_TRUE(WaitFor([&] { return ScriptLogs().contains(QStringLiteral("ERROR: Could not update app, it never quit")); }, 30000))
        << ScriptLogs().toStdString();
    EXPECT_EQ(Folders(), QStringList{QStringLiteral("Tarnwick")});
    EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral("/arguments")));
    EXPECT_TRUE(QFileInfo(newFolder.section('/', 0, -2) + QStringLiteral("/Tarnwick")).isDir());

    // The running folder has gone when the script comes to rename it: nothing is moved in
    // and nothing is started.
    Tide::UpdateInitiater::SetScriptWaitsForTests(3, 30, 1);
    const QString second = Unpacked("newer");
    Release(second);
    QDir().rename(installed, HomePath() + QStringLiteral("/apps/Elsewhere"));
    holder.kill();
    holder.waitForFinished();
    ASSERT_TRUE(WaitFor([&] { return ScriptLogs().contains(QStringLiteral("Could not rename old application")); }, 30000))
        << ScriptLogs().toStdString();
    EXPECT_EQ(Folders(), QStringList{QStringLiteral("Elsewhere")});
    EXPECT_FALSE(QFileInfo::exists(HomePath() + QStringLiteral("/apps/Elsewhere/arguments")));
    // The new folder waits, staged, for the next start to remove it.
    EXPECT_TRUE(QFileInfo(HomePath() + QStringLiteral("/apps/.Tarnwick-new/bin/tarnwick")).isFile());
}

TEST_F(TideScriptTest, QuotingKeepsEveryValueOneWord)
{
    EXPECT_EQ(Tide::UpdateInitiater::ShellQuote(QStringLiteral("it's $HOME `x` \"y\"")), QStringLiteral("'it'\\''s $HOME `x` \"y\"'"));
    EXPECT_EQ(Tide::UpdateInitiater::ShellPathQuote(QStringLiteral("/a b/c/")), QStringLiteral("'/a b/c'"));

    // A folder name with a quote and a blank: the script still finds and replaces it.
    const QString odd = HomePath() + QStringLiteral("/it's apps/Tarnwick");
    MakeInstall(odd, "old");
    Tide::SetRunningExecutableForTests(odd + QStringLiteral("/bin/tarnwick"));
    Release(Unpacked("new"));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(odd + QStringLiteral("/arguments")); }, 30000));
    EXPECT_EQ(ReadFile(odd + QStringLiteral("/Resources/note.txt")), QByteArray("new"));
}

TEST_F(TideScriptTest, ACancelledOrVanishedUpdateStartsNothing)
{
    auto cancelled = std::make_unique<Tide::UpdateInitiater>();
    cancelled->ReplacementAppFolder = Unpacked("new");
    cancelled->Cancel();
    cancelled.reset();
    auto vanished = std::make_unique<Tide::UpdateInitiater>();
    vanished->ReplacementAppFolder = HomePath() + QStringLiteral("/no-such-folder");
    vanished.reset();
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());

    // Not an installed folder (a build tree): the update is refused with a message.
    Tide::SetRunningExecutableForTests(HomePath() + QStringLiteral("/build/bin/tarnwick"));
    auto unbundled = std::make_unique<Tide::UpdateInitiater>();
    unbundled->ReplacementAppFolder = Unpacked("new");
    unbundled.reset();
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes[0].startsWith(QStringLiteral("Could not complete update - "))) << dialogs->messageBoxes[0].toStdString();
    EXPECT_EQ(ReadFile(installed + QStringLiteral("/Resources/note.txt")), QByteArray("old"));
}


// Bash reads this before the script: it kills the script with SIGKILL just before its n-th
// command that changes a folder or starts a program, and notes which one and its id.
constexpr char killHook[] = R"HOOK(
case "$0" in *tide_updater.sh) ;; *) return 0 ;; esac
set -o functrace
tide_test_steps=0
tide_test_step() {
    case "$BASH_COMMAND" in "mv "*|"cp "*|"rm "*|"start_program "*|": > "*) ;; *) return 0 ;; esac
    [ "$BASHPID" = "$$" ] || return 0
    tide_test_steps=$((tide_test_steps + 1))
    if [ "$tide_test_steps" -eq "$TIDE_TEST_KILL_AT" ]; then
        printf '%s\n%s\n' "$$" "$BASH_COMMAND" > "$TIDE_TEST_KILL_NOTE"
        kill -KILL $$
    fi
}
trap tide_test_step DEBUG
)HOOK";

class TideScriptKillTest : public TideScriptTest {
protected:
    // What stands in the program's parent folder, hidden entries too.
    QStringList Everything() const
    {
        return QDir(HomePath() + QStringLiteral("/apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // A whole program folder: its note is one of the two, and its program runs and says so.
    ::testing::AssertionResult WholeProgramThatStarts(const QString& folder)
    {
        const QByteArray note = ReadFile(folder + QStringLiteral("/Resources/note.txt"));
        if (note != "old" && note != "new")
            return ::testing::AssertionFailure() << "note " << note.toStdString();
        // A program the script started may write its own arguments meanwhile: a few tries.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QFile::remove(folder + QStringLiteral("/arguments"));
            QProcess program;
            program.start(folder + QStringLiteral("/bin/tarnwick"), {QStringLiteral("--check")});
            if (program.waitForFinished(30000) && program.exitCode() == 0
                && ReadFile(folder + QStringLiteral("/arguments")) == "--check\n")
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the program does not start";
    }
    static bool ProcessGone(qint64 pid)
    {
        const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.isEmpty() || stat.contains(") Z ");
    }

    // Runs one update whose script is killed before its `step`-th change; false when the
    // script finished before reaching it.
    bool UpdateKilledAt(int step, const QString& unpacked)
    {
        const QString hook = HomePath() + QStringLiteral("/kill-hook.sh");
        const QString note = HomePath() + QStringLiteral("/killed");
        WriteFile(hook, killHook);
        QFile::remove(note);
        qputenv("BASH_ENV", QFile::encodeName(hook));
        qputenv("TIDE_TEST_KILL_AT", QByteArray::number(step));
        qputenv("TIDE_TEST_KILL_NOTE", QFile::encodeName(note));
        Release(unpacked);
        qunsetenv("BASH_ENV");
        // A script that finishes removes its own folder.
        const bool killed = WaitFor([&] { return QFileInfo::exists(note) || ScriptFolder().isEmpty(); }, 60000)
            && QFileInfo::exists(note);
        if (killed) {
            const QList<QByteArray> lines = ReadFile(note).split('\n');
            const qint64 pid = lines.value(0).toLongLong();
            EXPECT_TRUE(WaitFor([&] { return ProcessGone(pid); }, 30000));
            killedAt = QString::fromUtf8(lines.value(1));
        }
        return killed;
    }
    QString ScriptFolder() const
    {
        for (const QFileInfo& folder : QDir(TempRoot()).entryInfoList({QStringLiteral("tide-*")}, QDir::Dirs))
            if (QFileInfo::exists(folder.absoluteFilePath() + QStringLiteral("/tide_updater.sh")))
                return folder.absoluteFilePath();
        return QString();
    }

    void KillAtEveryStep(const std::function<QString()>& unpack)
    {
        Tide::UpdateInitiater::SetScriptWaitsForTests(3, 3, 0);
        static const QRegularExpression dated(QStringLiteral("^Tarnwick-\\d{14}$"));
        int step = 1;
        for (; step < 40; ++step) {
            SCOPED_TRACE("killed before change " + std::to_string(step));
            Tide::DeleteRecursive(HomePath() + QStringLiteral("/apps"));
            Tide::DeleteRecursive(TempRoot());
            QDir().mkpath(TempRoot());
            MakeInstall(installed, "old");
            if (!UpdateKilledAt(step, unpack()))
                break;
            SCOPED_TRACE("at: " + killedAt.toStdString());
            // Killed, the folder is whole, or it is missing beside its dated old copy.
            if (QFileInfo::exists(installed))
                EXPECT_TRUE(WholeProgramThatStarts(installed));
            else
                EXPECT_FALSE(Everything().filter(dated).isEmpty()) << Everything().join(' ').toStdString();

            // The next run of the same script finishes or undoes what was cut off.
            const QString scriptFolder = ScriptFolder();
            ASSERT_FALSE(scriptFolder.isEmpty());
            QProcess rerun;
            rerun.start(QStringLiteral("/bin/bash"), {scriptFolder + QStringLiteral("/tide_updater.sh"), QStringLiteral("1"),
                                                      QStringLiteral("1"), QStringLiteral("0")});
            ASSERT_TRUE(rerun.waitForFinished(60000));
            ASSERT_TRUE(QFileInfo(installed).isDir()) << Everything().join(' ').toStdString() << "\n" << ScriptLogs().toStdString();
            EXPECT_TRUE(WholeProgramThatStarts(installed));

            // The program's next start leaves nothing else beside its folder, nor a download.
            Tide::TidyAfterUpdate({});
            EXPECT_EQ(Everything(), QStringList{QStringLiteral("Tarnwick")});
            for (const QFileInfo& folder : QDir(TempRoot()).entryInfoList({QStringLiteral("tide-*")}, QDir::Dirs))
                EXPECT_TRUE(QFileInfo::exists(folder.absoluteFilePath() + QStringLiteral("/tide_updater.sh"))) << folder.fileName().toStdString();
        }
        EXPECT_GT(step, 6);
        EXPECT_LT(step, 40);
        // Not killed at all: the new program is in place and nothing else is left.
        EXPECT_EQ(ReadFile(installed + QStringLiteral("/Resources/note.txt")), QByteArray("new"));
        EXPECT_EQ(Everything(), QStringList{QStringLiteral("Tarnwick")});
    }

    QString killedAt;
};

TEST_F(TideScriptKillTest, KilledAtAnyStepTheProgramFolderIsWholeAfterTheNextRun)
{
    KillAtEveryStep([&] { return Unpacked("new"); });
}

TEST_F(TideScriptKillTest, KilledAtAnyStepOfAnInstallFromAnotherFileSystem)
{
    SmallFileSystem other(HomePath() + QStringLiteral("/other"), 4 << 20);
    if (!other.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    int round = 0;
    KillAtEveryStep([&] {
        const QString folder = other.Folder() + QStringLiteral("/unpack-%1/Tarnwick-2.20").arg(++round);
        MakeInstall(folder, "new");
        return folder;
    });
    // The new folder's copy on the other file system goes once it is staged.
    EXPECT_TRUE(QDir(other.Folder() + QStringLiteral("/unpack-%1").arg(round)).isEmpty());
}

TEST_F(TideScriptKillTest, AStartFromTheOldCopyOfACutSwapTakesTheProgramNameBack)
{
    const QString dated = HomePath() + QStringLiteral("/apps/Tarnwick-20260101120000");
    QDir().rename(installed, dated);
    MakeInstall(HomePath() + QStringLiteral("/apps/.Tarnwick-new"), "new");
    Tide::SetRunningExecutableForTests(dated + QStringLiteral("/bin/tarnwick"));
    Tide::TidyAfterUpdate({});
    EXPECT_TRUE(WholeProgramThatStarts(installed));
    EXPECT_EQ(ReadFile(installed + QStringLiteral("/Resources/note.txt")), QByteArray("old"));

    // A killed download's folder goes at the next start; one still in use stays.
    const QString killed = Tide::GetTemporaryFolder();
    WriteFile(killed + QStringLiteral("/update.zip"), "PK partial");
    const QString inUse = Tide::GetTemporaryFolder();
    QLockFile lock(inUse + QLatin1Char('/') + Tide::DownloadLockName());
    ASSERT_TRUE(lock.tryLock(0));
    Tide::SetRunningExecutableForTests(installed + QStringLiteral("/bin/tarnwick"));
    Tide::TidyAfterUpdate({});
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(inUse));
    EXPECT_EQ(Everything(), QStringList{QStringLiteral("Tarnwick")});
}

} // namespace
