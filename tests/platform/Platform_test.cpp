// The platform seams that have behaviour of their own: private folders, openable URLs,
// atomic writes and the error types.

#include "support/TarnwickTest.h"

#include "platform/AtomicFile.h"
#include "platform/Desktop.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

TEST(PathsTest, PrivateFolderIsMadeOrNarrowedToTheUser)
{
    QTemporaryDir scratch;
    const QString fresh = scratch.filePath(QStringLiteral("fresh"));
    ASSERT_TRUE(Paths::EnsurePrivateFolder(fresh));
    EXPECT_EQ(ModeOf(fresh), 0700u);

    const QString open = scratch.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    chmod(QFile::encodeName(open).constData(), 0777);
    ASSERT_TRUE(Paths::EnsurePrivateFolder(open));
    EXPECT_EQ(ModeOf(open), 0700u);

    // A link in the folder's place could point anywhere; it is refused.
    const QString link = scratch.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fresh, link));
    EXPECT_FALSE(Paths::EnsurePrivateFolder(link));

    const QString file = scratch.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Paths::EnsurePrivateFolder(file));
}

TEST(PathsTest, TemporaryFolderIsPrivate)
{
    Paths::SetOverrides({});
    const QString folder = Paths::TemporaryFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(DesktopTest, OnlyWebAndMailAddressesReachTheSystem)
{
    struct Case { const char* url; bool openable; };
    const Case cases[] = {
        {"https://www.tarnwick.example/FAQ", true}, {"http://example.org/a?b=c", true},
        {"mailto:support@tarnwick.example?subject=Bug", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false}, {"smb://server/share", false}, {"https://", false}, {"", false},
        {"/usr/bin/xterm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::IsOpenableURL(QString::fromLatin1(c.url)), c.openable) << c.url;
}

TEST(AtomicFileTest, ReplacesWholeAndKeepsPermissions)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "first", 0600));
    EXPECT_EQ(ModeOf(path), 0600u);
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "second version", 0644));
    EXPECT_EQ(ModeOf(path), 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second version"));
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});

    QString errorText;
    EXPECT_FALSE(Platform::WriteFileAtomically(scratch.filePath(QStringLiteral("missing/x.txt")), "x", 0600, &errorText));
    EXPECT_FALSE(errorText.isEmpty());
}

TEST(ErrorsTest, ErrorsCarryNumberMessageAndTheirThrowingRoutine)
{
    try {
        throw DatabaseError(QStringLiteral("file is not a database"), 26);
    } catch (const TarnwickError& error) {
        EXPECT_EQ(error.ErrorNumber(), 26);
        EXPECT_EQ(error.Message(), QStringLiteral("file is not a database"));
        EXPECT_STREQ(error.what(), "file is not a database");
        EXPECT_TRUE(QString::fromUtf8(error.Where().function_name()).contains(QStringLiteral("TestBody")));
    }
    EXPECT_EQ(RuntimeErrorTypeName(KeyNotFoundError(QStringLiteral("k"))), QStringLiteral("KeyNotFoundError"));
    EXPECT_EQ(ErrorMessage(std::runtime_error("plain")), QStringLiteral("plain"));
    int* nothing = nullptr;
    EXPECT_THROW(RequireObject(nothing, "Thing"), NilObjectError);
}

} // namespace
