// The replace-and-relaunch script, run for real on fake installed program folders whose
// program records the arguments it was started with.

#include "network/TideTestSupport.h"
#include "selfupdate/Tide.h"
#include "selfupdate/UpdateInitiater.h"
#include "support/TarnwickTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    EXPECT_TRUE(QFileInfo(second.section('/', 0, -2) + QStringLiteral("/Tarnwick")).isDir());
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

} // namespace
