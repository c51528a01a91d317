// The self-updater's pieces that need no server: version texts and values, the file helpers,
// the manifest's records, its signature and filters, and the unpacking of archives.

#include "app/EditionSettings.h"
#include "network/TideTestSupport.h"
#include "selfupdate/Tide.h"
#include "selfupdate/TideUpdateWindow.h"
#include "selfupdate/UpdateChecker.h"
#include "selfupdate/UpdateInformation.h"
#include "selfupdate/ZipShell.h"
#include "support/TarnwickTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace TideTest;

namespace {

class TideUpdaterTest : public TarnwickTest {
protected:
    void TearDown() override
    {
        if (Tide::TideUpdateWindow* window = Tide::TideUpdateWindow::Existing())
            delete window;
        TarnwickTest::TearDown();
    }
};

TEST(TideVersions, TextsAndValuesFollowTheVersionForm)
{
    struct Written { qint64 major, minor, bug, stage, nonRelease; const char* text; };
    for (const Written& c : {Written{2, 19, 0, 3, 0, "2.19"}, {2, 19, 1, 3, 0, "2.19.1"}, {2, 19, 0, 3, 4, "2.19 (4)"},
                             {3, 0, 0, 1, 0, "3.0a0"}, {2, 19, 1, 2, 3, "2.19.1b3"}, {1, 2, 0, 0, 7, "1.2d7"}})
        EXPECT_EQ(Tide::VersionStringFor(c.major, c.minor, c.bug, c.stage, c.nonRelease), QString::fromLatin1(c.text));
    EXPECT_EQ(Tide::AppVersionString(), QStringLiteral("2.19"));

    struct Value { const char* text; double value; };
    for (const Value& c : {Value{"1.2.3", 1002003.4}, {"1.2.3b4", 1002003.2004}, {"1.2.3B4", 1002003.2004},
                           {"1.2.3 (45)", 1002003.4045}, {"1.2", 1002000.4}, {"1.2.3.4", 1002003.4}, {"1..2", 1000002.4},
                           {"", 0}, {"notes\n1.2.3", 1002003.4}, {"1.1000", 2000000.4}})
        EXPECT_DOUBLE_EQ(Tide::VersionToDouble(QString::fromLatin1(c.text)), c.value) << c.text;

    for (const char* bad : {"r1.2", "1.2b", "1.2.3(4)", "1.2 (4) ", "1.2c3"}) {
        try {
            Tide::VersionToDouble(QString::fromLatin1(bad));
            ADD_FAILURE() << bad << " was taken";
        } catch (const Tide::TideException& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Version is not properly formatted: ") + QString::fromLatin1(bad));
            EXPECT_EQ(error.Location(), QStringLiteral("Tide.VersionToDouble"));
        }
    }

    const char* ordered[] = {"1.2d5", "1.2a0", "1.2b0", "1.2", "1.2 (1)", "1.2.1"};
    for (int i = 1; i < 6; ++i)
        EXPECT_LT(Tide::VersionToDouble(QString::fromLatin1(ordered[i - 1])), Tide::VersionToDouble(QString::fromLatin1(ordered[i])));
    EXPECT_DOUBLE_EQ(Tide::VersionToDouble("1.2d1000"), Tide::VersionToDouble("1.2a0"));
    EXPECT_GT(Tide::VersionToDouble("1.2b2001"), Tide::VersionToDouble("1.2"));
}

TEST(TideVersions, CredentialsLeaveOnlyTheFirstSimpleUserAndPassword)
{
    struct Case { const char* url; const char* stripped; };
    for (const Case& c : {Case{"https://anna:secret@example.test/path", "https://example.test/path"},
                          {"anna:@example.test/x", "example.test/x"},
                          {"https://an-na:secret@example.test/", "https://an-na:secret@example.test/"},
                          {"https://anna:se.cret@example.test/", "https://anna:se.cret@example.test/"},
                          {"https://example.test/a@b", "https://example.test/a@b"}})
        EXPECT_EQ(Tide::StripURLCredentials(QString::fromLatin1(c.url)), QString::fromLatin1(c.stripped));
}

TEST(TideVersions, LaunchArgumentsAfterAReplacement)
{
    struct Case { const char* commandLine; bool succeeded; const char* version; Tide::BitTypes bits; bool failed; };
    for (const Case& c : {Case{"tarnwick --tide-success 2.18_64-bit", true, "2.18", Tide::BitTypes::Bits64, false},
                          {"tarnwick --tide-success 2.18_32-BIT", true, "2.18", Tide::BitTypes::Bits32, false},
                          {"tarnwick --tide-success 2.18", true, "2.18", Tide::BitTypes::None, false},
                          {"tarnwick --tide-success", true, "", Tide::BitTypes::None, false},
                          {"tarnwick --tide-fail --tide-success 2.18", true, "2.18", Tide::BitTypes::None, true},
                          {"tarnwick --tide-fail", false, "", Tide::BitTypes::None, true},
                          {"tarnwick --TIDE-SUCCESS 2.18", false, "", Tide::BitTypes::None, false}}) {
        QString version;
        Tide::BitTypes bits = Tide::BitTypes::None;
        EXPECT_EQ(Tide::DidLastUpdateSucceed(QString::fromLatin1(c.commandLine), version, bits), c.succeeded) << c.commandLine;
        if (c.succeeded) {
            EXPECT_EQ(version, QString::fromLatin1(c.version)) << c.commandLine;
            EXPECT_EQ(bits, c.bits) << c.commandLine;
        }
        EXPECT_EQ(Tide::DidLastUpdateFail(QString::fromLatin1(c.commandLine)), c.failed) << c.commandLine;
    }
}

TEST_F(TideUpdaterTest, TheNoticeAfterAReplacementNamesThePreviousVersion)
{
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};
    Tide::CheckPostTideUpdate({"tarnwick", "--tide-success", "2.18_32-bit"});
    Tide::CheckPostTideUpdate({"tarnwick", "--tide-success", "2.18_64-bit"});
    ASSERT_EQ(dialogs->messageDialogs.size(), 2u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("You have successfully updated from version 2.18  (32-bit)."));
    EXPECT_EQ(dialogs->messageDialogs[1].message, QStringLiteral("You have successfully updated from version 2.18."));
    EXPECT_EQ(dialogs->messageDialogs[1].actionCaption, QStringLiteral("Cool!"));
    EXPECT_FALSE(dialogs->messageDialogs[1].showCancel);

    Tide::CheckPostTideUpdate({"tarnwick", "--tide-fail"});
    Tide::CheckPostTideUpdate({"tarnwick"});
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("The last update failed. Please try again.")});
}

TEST_F(TideUpdaterTest, FileHelpersDigestDeleteAndTestTrees)
{
    const QString empty = TempRoot() + QStringLiteral("/empty");
    WriteFile(empty, QByteArray());
    EXPECT_EQ(Tide::HashOfFile(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QByteArray large(2500000, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    WriteFile(TempRoot() + QStringLiteral("/large"), large);
    EXPECT_EQ(Tide::HashOfFile(TempRoot() + QStringLiteral("/large")), Md5Of(large));
    EXPECT_EQ(Tide::HashOfFile(TempRoot() + QStringLiteral("/missing")), QString());

    const QString first = Tide::GetTemporaryFolder(), second = Tide::GetTemporaryFolder();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QDir(first).isEmpty());
    EXPECT_EQ(QFileInfo(first).permissions() & 0x0077, QFileDevice::Permissions());

    // A tree with a link to a folder outside it: the link goes, the outside stays.
    const QString outside = TempRoot() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    WriteFile(outside + QStringLiteral("/keep.txt"), "keep");
    const QString tree = first + QStringLiteral("/tree");
    QDir().mkpath(tree + QStringLiteral("/a/b"));
    WriteFile(tree + QStringLiteral("/a/b/file"), "x");
    QFile::link(outside, tree + QStringLiteral("/a/outside-link"));
    EXPECT_TRUE(Tide::IsWriteableRecursive(tree));
    Tide::DeleteRecursive(tree);
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));

    Tide::DeleteRecursive(TempRoot() + QStringLiteral("/never-was"));
    EXPECT_FALSE(Tide::IsWriteableRecursive(QString()));
}

TEST(TideVersions, AnInstalledFolderIsTheOneWithTheMarker)
{
    QTemporaryDir scratch;
    const QString install = scratch.path() + QStringLiteral("/Tarnwick");
    MakeInstall(install, "old");
    EXPECT_EQ(Tide::BundleFolderOf(install + QStringLiteral("/bin/tarnwick")), QDir(install).absolutePath());
    QFile::remove(install + QStringLiteral("/Resources/") + Tide::BundleMarkerName());
    EXPECT_EQ(Tide::BundleFolderOf(install + QStringLiteral("/bin/tarnwick")), QString());
    EXPECT_EQ(Tide::BundleFolderOf(scratch.path() + QStringLiteral("/tarnwick")), QString());
}

TEST_F(TideUpdaterTest, RecordsFillThemselvesFromTheirElement)
{
    const QJsonObject element = QJsonDocument::fromJson(R"({
        "AppName": "Tarnwick", "Version": "2.21b3", "ImageScale": 2, "RequiresPayment": true,
        "UseTransparency": false, "version": "9.9", "Unknown": 1, "MinimumRequiredVersion": null,
        "ReleaseNotes": "<p>Faster pages</p>",
        "LinuxBinary64bit": {"URL": "https://example.test/dl/My%20Update.zip", "Hash": "ABC", "ExecutableName": "tarnwick"},
        "WindowsBinary": {"URL": "https://example.test/win.zip"}
    })").object();
    Tide::UpdateInformation record(element);
    EXPECT_EQ(record.AppName, QStringLiteral("Tarnwick"));
    EXPECT_EQ(record.Version, QStringLiteral("2.21b3"));
    EXPECT_EQ(record.ImageScale, 2);
    EXPECT_TRUE(record.RequiresPayment);
    EXPECT_FALSE(record.UseTransparency);
    EXPECT_EQ(record.MinimumRequiredVersion, QString());
    EXPECT_EQ(record.StageCode(), 2);
    EXPECT_EQ(record.DisplayReleaseNotes(), QStringLiteral("<p>Faster pages</p>"));
    ASSERT_NE(record.PlatformBinarySameBitness(), nullptr);
    EXPECT_EQ(record.PlatformBinarySameBitness()->FileName(), QStringLiteral("My Update.zip"));
    EXPECT_EQ(record.Binaries().size(), 2);

    struct Stage { const char* version; int code; };
    for (const Stage& c : {Stage{"1.2", 3}, {"1.3.4 (232)", 3}, {"1.2b4", 2}, {"1.2B4", 2}, {"1.2a4", 1}, {"1.2d4", 0}}) {
        Tide::UpdateInformation staged;
        staged.Version = QString::fromLatin1(c.version);
        EXPECT_EQ(staged.StageCode(), c.code) << c.version;
    }
    Tide::BinaryInformation binary;
    binary.URL = QStringLiteral("https://example.test/dl/");
    EXPECT_EQ(binary.FileName(), QString());

    // Notes that are blank show the bold "no information"; a lone address is just text.
    for (const char* notes : {"", "   ", "null"}) {
        QJsonObject blank;
        blank.insert("ReleaseNotes", QString::fromLatin1(notes) == QLatin1String("null") ? QJsonValue() : QJsonValue(QString::fromLatin1(notes)));
        EXPECT_EQ(Tide::UpdateInformation(blank).DisplayReleaseNotes(), QStringLiteral("<b>NO UPDATE INFORMATION</b>")) << notes;
    }
    EXPECT_EQ(Tide::UpdateInformation(QJsonObject{{"ReleaseNotes", "https://example.test/notes"}}).DisplayReleaseNotes(),
              QStringLiteral("https://example.test/notes"));
    EXPECT_EQ(Tide::UpdateInformation(QJsonObject{{"Version", QJsonObject{}}}).Version, QString());

    // Elements that cannot be taken.
    for (const char* bad : {R"({"LinuxBinary64bit": "x.zip"})", R"({"MacBinary": null})", R"({"ImageScale": "large"})",
                            R"({"RequiresPayment": "perhaps"})", R"({"mImage": 3})"}) {
        EXPECT_THROW(Tide::UpdateInformation(QJsonDocument::fromJson(bad).object()), std::exception) << bad;
    }
}

TEST(TideVersions, ReleaseNotesFromAPageFollowItsCharacterSet)
{
    EXPECT_EQ(Tide::DecodeByMetaCharset("<meta charset = 'ISO-8859-1'><p>caf\xe9</p>"), QStringLiteral("<meta charset = 'ISO-8859-1'><p>caf\u00e9</p>"));
    EXPECT_EQ(Tide::DecodeByMetaCharset("<meta charset=\"no-such-set\"><p>caf\xc3\xa9</p>"), QStringLiteral("<meta charset=\"no-such-set\"><p>caf\u00e9</p>"));
    EXPECT_EQ(Tide::DecodeByMetaCharset("<p>caf\xc3\xa9</p>"), QStringLiteral("<p>caf\u00e9</p>"));
}

// The manifest fed as the server would send it.
class TideManifestTest : public TideUpdaterTest {
protected:
    void SetUp() override
    {
        TideUpdaterTest::SetUp();
        checker = std::make_unique<Tide::UpdateChecker>(AppDataRoot(), QStringLiteral("Tide_Preferences"));
        checker->ServerPublicRSAKey = keys.PublicKeyHex();
        checker->AllowedInteraction = Tide::UpdateChecker::ErrorDialog;   // no window: just the result
    }
    static QByteArray Record(const char* version, const char* extra = "")
    {
        return QByteArray(R"({"Version": ")") + version + R"(", "LinuxBinary64bit": {"URL": "https://example.test/u.zip", "Hash": "00"})"
            + extra + "}";
    }
    static KeyPair& keysShared()
    {
        static KeyPair pair;
        return pair;
    }
    KeyPair& keys = keysShared();
    std::unique_ptr<Tide::UpdateChecker> checker;
};

TEST_F(TideManifestTest, TheSignatureVerifiesOverEveryLineEndingTheBodyMayHaveGained)
{
    const QByteArray lf = "[\n" + Record("2.20") + "\n]\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace("\n", "\r");
    const QByteArray trimmed = lf.trimmed();
    struct Case { QByteArray sent, signedOver; };
    for (const Case& c : {Case{lf, lf}, {crlf, lf}, {cr, lf}, {lf, crlf}, {lf, cr}, {lf, trimmed}, {crlf, trimmed}, {lf + "  ", trimmed}}) {
        dialogs->messageDialogs.clear();
        EXPECT_FALSE(checker->ProcessRaw(keys.Manifest(c.sent, c.signedOver)));
        EXPECT_TRUE(dialogs->messageDialogs.empty()) << c.sent.toStdString();
        EXPECT_EQ(checker->Result(), Tide::UpdateChecker::UpdatesOffered);
    }
    // White space after the signature is ignored; the marker must be exact.
    EXPECT_FALSE(checker->ProcessRaw("TIDE " + keys.Sign("[]").toHex() + " \t\r\n[]"));
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::NothingOffered);

    struct Refused { QByteArray manifest; QString explanation; };
    for (const Refused& c : {Refused{"tide " + keys.Sign("[]").toHex() + "\n[]", QStringLiteral("The update packet signature marker was incorrect.")},
                             {keys.Manifest("[" + Record("2.21") + "]", "[" + Record("2.20") + "]"),
                              QStringLiteral("The RSA signature of the update packet cannot be verified.")},
                             {"TIDE " + keys.Sign("[]").toHex(), QStringLiteral("The RSA signature of the update packet cannot be verified.")},
                             {QByteArray(), QStringLiteral("No update data was available.")},
                             {keys.Manifest("[1,"), QStringLiteral("The update data cannot be read. - ")},
                             {keys.Manifest("[" + Record("2.x0") + "]"), QStringLiteral("The update data cannot be read. - Version is not properly formatted: 2.x0")}}) {
        dialogs->messageDialogs.clear();
        dialogs->dialogAnswers = {DialogButton::Cancel};
        EXPECT_FALSE(checker->ProcessRaw(c.manifest));
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("An error has occurred. Would you like to try again now or later?"));
        EXPECT_TRUE(dialogs->messageDialogs[0].explanation.startsWith(c.explanation)) << dialogs->messageDialogs[0].explanation.toStdString();
        EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Try Again"));
        EXPECT_EQ(dialogs->messageDialogs[0].cancelCaption, QStringLiteral("Later"));
        EXPECT_EQ(checker->Result(), Tide::UpdateChecker::Failed);
    }

    // Without a key nothing verifies.
    checker->ServerPublicRSAKey.clear();
    dialogs->dialogAnswers = {DialogButton::Cancel};
    EXPECT_FALSE(checker->ProcessRaw(keys.Manifest("[]")));
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::Failed);
}

TEST_F(TideManifestTest, OnlyNewerUpdatesForThisPlatformThatAreNotSkippedAreOffered)
{
    const auto offered = [&](const QByteArray& body) {
        checker->ProcessRaw(keys.Manifest(body));
        return checker->Result();
    };
    EXPECT_EQ(offered("[" + Record("2.19") + "]"), Tide::UpdateChecker::NothingOffered);
    EXPECT_EQ(offered(R"([{"Version": "2.30", "WindowsBinary64bit": {"URL": "https://example.test/w.zip"}}])"),
              Tide::UpdateChecker::NothingOffered);
    EXPECT_EQ(offered("[" + Record("2.20") + "]"), Tide::UpdateChecker::UpdatesOffered);

    checker->IgnoreVersion(QStringLiteral("2.20"));
    checker->IgnoreVersion(QStringLiteral("2.20"));
    checker->IgnoreVersion(QString());
    EXPECT_EQ(checker->IgnoredVersions(), QStringList{QStringLiteral("2.20")});
    EXPECT_EQ(offered("[" + Record("2.20") + "]"), Tide::UpdateChecker::OnlySkipped);
    EXPECT_EQ(offered("[" + Record("2.20", R"(, "MinimumRequiredVersion": "2.20")") + "]"), Tide::UpdateChecker::RequiredUpdateOffered);

    checker->AllowedStage = 2;
    EXPECT_EQ(offered("[" + Record("2.21d1") + "," + Record("2.21a1") + "]"), Tide::UpdateChecker::NothingOffered);
    EXPECT_EQ(offered("[" + Record("2.21d1") + "," + Record("2.21b1") + "]"), Tide::UpdateChecker::UpdatesOffered);

    // The skipped list is on disk at once, and a new checker reads it back; a damaged file
    // starts an empty list.
    Tide::UpdateChecker reread(AppDataRoot(), QStringLiteral("Tide_Preferences"));
    EXPECT_EQ(reread.IgnoredVersions(), QStringList{QStringLiteral("2.20")});
    WriteFile(AppDataRoot() + QStringLiteral("/Broken_Preferences"), "{\"IgnoreVersionsPref\": [");
    EXPECT_TRUE(Tide::UpdateChecker(AppDataRoot(), QStringLiteral("Broken_Preferences")).IgnoredVersions().isEmpty());
    WriteFile(AppDataRoot() + QStringLiteral("/Extra_Preferences"), R"({"IgnoreVersionsPref": ["2.0"], "Other": 1})");
    {
        Tide::UpdateChecker extra(AppDataRoot(), QStringLiteral("Extra_Preferences"));
        extra.IgnoreVersion(QStringLiteral("2.1"));
    }
    const QJsonObject saved = QJsonDocument::fromJson(ReadFile(AppDataRoot() + QStringLiteral("/Extra_Preferences"))).object();
    EXPECT_FALSE(saved.contains("Other"));
    EXPECT_EQ(saved.value("IgnoreVersionsPref").toVariant().toStringList(), (QStringList{"2.0", "2.1"}));
}

TEST_F(TideUpdaterTest, ABlankUpdateAddressRefusesTheCheck)
{
    Tide::UpdateChecker checker(AppDataRoot(), QStringLiteral("Tide_Preferences"));
    checker.UpdateURL = QStringLiteral("  ");
    try {
        checker.ExecuteAsync();
        ADD_FAILURE() << "a blank address was taken";
    } catch (const Tide::TideException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The update URL is missing."));
        EXPECT_EQ(error.Location(), QStringLiteral("Tide.UpdateChecker.Precheck"));
    }
    EXPECT_EQ(checker.Result(), Tide::UpdateChecker::NotRun);
}

TEST_F(TideUpdaterTest, ArchivesUnpackInsideTheirFolderOrNotAtAll)
{
    const QString good = TempRoot() + QStringLiteral("/good.zip");
    WriteZip(good, InstallEntries(QStringLiteral("Tarnwick"), "new"));
    QString failure;
    ASSERT_TRUE(Tide::ZipShell::Extract(good, TempRoot() + QStringLiteral("/good"), failure)) << failure.toStdString();
    const QFileInfo program(TempRoot() + QStringLiteral("/good/Tarnwick/bin/tarnwick"));
    EXPECT_TRUE(program.isExecutable());
    const QFileInfo link(TempRoot() + QStringLiteral("/good/Tarnwick/Resources/latest-note.txt"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(ReadFile(link.absoluteFilePath()), QByteArray("new"));

    struct Bad { const char* what; std::vector<ZipEntry> entries; };
    const std::vector<Bad> bad = {
        {"dot-dot", {{ZipEntry::File, "Tarnwick/../../escaped.txt", "x"}}},
        {"absolute", {{ZipEntry::File, "/tmp/escaped-absolute.txt", "x"}}},
        {"absolute link", {{ZipEntry::Folder, "Tarnwick/"}, {ZipEntry::Link, "Tarnwick/passwd", "/etc/passwd", 0777}}},
        {"link leaving", {{ZipEntry::Folder, "Tarnwick/"}, {ZipEntry::Link, "Tarnwick/up", "../../..", 0777}}},
        {"write through link", {{ZipEntry::Link, "out", "..", 0777}, {ZipEntry::File, "out/escaped.txt", "x"}}},
    };
    for (const Bad& c : bad) {
        const QString zip = TempRoot() + QStringLiteral("/bad.zip");
        QFile::remove(zip);
        WriteZip(zip, c.entries);
        const QString target = TempRoot() + QStringLiteral("/bad-") + QString::number(&c - bad.data());
        EXPECT_FALSE(Tide::ZipShell::Extract(zip, target, failure)) << c.what;
        EXPECT_FALSE(QFileInfo::exists(TempRoot() + QStringLiteral("/escaped.txt"))) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped-absolute.txt")));

    // Not an archive at all; and the asynchronous form reports its end as an event.
    WriteFile(TempRoot() + QStringLiteral("/junk.zip"), "not a zip");
    EXPECT_FALSE(Tide::ZipShell::Extract(TempRoot() + QStringLiteral("/junk.zip"), TempRoot() + QStringLiteral("/junk"), failure));
    Tide::ZipShell shell;
    QString completedFolder;
    bool failed = false;
    QObject::connect(&shell, &Tide::ZipShell::DecompressCompleted, [&](const QString&, const QString& folder) { completedFolder = folder; });
    QObject::connect(&shell, &Tide::ZipShell::Error, [&] { failed = true; });
    shell.Decompress(good);
    EXPECT_EQ(shell.CurrentOperation(), Tide::ZipShell::Operation::Decompressing);
    ASSERT_TRUE(WaitFor([&] { return !completedFolder.isEmpty() || failed; }));
    EXPECT_EQ(completedFolder, TempRoot() + QStringLiteral("/decompressed"));
    EXPECT_TRUE(QFileInfo(completedFolder + QStringLiteral("/Tarnwick/bin/tarnwick")).isFile());
    EXPECT_EQ(shell.CurrentOperation(), Tide::ZipShell::Operation::Idle);
    shell.Decompress(TempRoot() + QStringLiteral("/junk.zip"), TempRoot() + QStringLiteral("/junk2"));
    ASSERT_TRUE(WaitFor([&] { return failed; }));
    EXPECT_EQ(shell.CurrentOperation(), Tide::ZipShell::Operation::Idle);
}

TEST_F(TideUpdaterTest, AnArchiveThatUnpacksPastItsBoundIsRefusedAndLeavesNoFolder)
{
    // At the bound and one byte over it, counted as it unpacks.
    constexpr qint64 bound = 100000;
    QString failure;
    for (const qint64 size : {bound, bound + 1}) {
        SCOPED_TRACE(size);
        const QString zip = TempRoot() + QStringLiteral("/sized-%1.zip").arg(size);
        WriteZip(zip, {{ZipEntry::Folder, QStringLiteral("Tarnwick/")},
                       {ZipEntry::File, QStringLiteral("Tarnwick/a"), QByteArray(size / 2, 'a')},
                       {ZipEntry::File, QStringLiteral("Tarnwick/b"), QByteArray(size - size / 2, 'b')}});
        const QString target = TempRoot() + QStringLiteral("/sized-%1").arg(size);
        EXPECT_EQ(Tide::ZipShell::Extract(zip, target, failure, nullptr, bound), size == bound) << failure.toStdString();
        EXPECT_EQ(QFileInfo::exists(target), size == bound);
    }
    EXPECT_TRUE(failure.startsWith(QLatin1String("The archive unpacks to more than"))) << failure.toStdString();

    // A small archive that would fill the disk: stopped at its bound by the size it weighs.
    const QString bomb = TempRoot() + QStringLiteral("/bomb.zip");
    WriteZip(bomb, {{ZipEntry::File, QStringLiteral("zeros"), QByteArray(70 * 1024 * 1024, '\0')}});
    ASSERT_LT(QFileInfo(bomb).size(), 1024 * 1024);
    EXPECT_FALSE(Tide::ZipShell::Extract(bomb, TempRoot() + QStringLiteral("/bomb"), failure));
    EXPECT_EQ(failure, QStringLiteral("The archive unpacks to more than 64 MB, far more than a program update holds."));
    EXPECT_FALSE(QFileInfo::exists(TempRoot() + QStringLiteral("/bomb")));
}

} // namespace

namespace {

TEST(TideVersions, TheEditionCarriesAnRSA2048PublicKey)
{
    const EditionSettings settings = Edition::Load(TestBundleFolder() + QStringLiteral("/Edition.json"));
    const QByteArray der = QByteArray::fromHex(settings.tidePublicKey.toLatin1());
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &bytes, der.size());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(EVP_PKEY_base_id(key), EVP_PKEY_RSA);
    EXPECT_EQ(EVP_PKEY_bits(key), 2048);
    EVP_PKEY_free(key);
}

} // namespace
