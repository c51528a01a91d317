// The update check and the update window against the local HTTPS stand-in server: the
// signed manifest fetched and filtered, the window's choice of version, and the download,
// digest check and unpacking up to "Quit && Install", with every way it can fail.

#include "application/App.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "platform/Dialogs.h"
#include "network/TideTestSupport.h"
#include "selfupdate/HTTPSocketAsync.h"
#include "selfupdate/Tide.h"
#include "selfupdate/TideUpdateWindow.h"
#include "selfupdate/UpdateChecker.h"
#include "selfupdate/UpdateInformation.h"
#include "selfupdate/UpdateInitiater.h"
#include "selfupdate/ZipShell.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QWebEngineView>

#include <csignal>

using namespace TideTest;

namespace {

// Checks in these tests normally begin with a request for this path. ServeManifest puts a signed
// reply there, Check runs the checker and hands back the window it opened, and the tests then
// press that window's buttons and read its labels. Archives and release notes are served at other
// paths of the same server, named inside the manifest. Replies therefore have to be in place
// before the check or the button press that asks for them.
const QString manifestPath = QStringLiteral("/downloads/zumra/TarnwickTideVersions.html");

// The fixture gives each test a fake installed program in the test home, a checker pointed at the
// test server and counters in place of real effects. The server is shared between tests, while the
// checker, the window and the counters start afresh.
class TideWindowTest : public TarnwickTest {
protected:
    // The base set-up comes first because the home folder and the program state are used by the
    // lines after it. The checker is made last, once the server is clean and the installed folder
    // exists.
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        server.Reset();
        // The running executable is set to bin/tarnwick inside this folder, which is what makes
        // the window offer an install. The word "old" marks its files, so a test can later tell
        // whether they were replaced.
        installed = HomePath() + QStringLiteral("/apps/Tarnwick");
        MakeInstall(installed, "old");
        Tide::SetRunningExecutableForTests(installed + QStringLiteral("/bin/tarnwick"));
        // Quitting is counted instead of carried out, so a test can go on after "Quit && Install"
        // or a refused required update and check that exactly one quit was asked for.
        Tide::TideUpdateWindow::SetQuitHandlerForTests([this] { ++quits; });
        checker = std::make_unique<Tide::UpdateChecker>(AppDataRoot(), QStringLiteral("Tide_Preferences"));
        checker->UpdateURL = server.Url(manifestPath).toString();
        // This must be the public half of the pair that ServeManifest signs with. With another key
        // the served manifests would fail the signature check and no window would open.
        checker->ServerPublicRSAKey = Keys().PublicKeyHex();
        checker->AllowRedirection = true;
        // ErrorDialog makes this behave like a check the user asked for. Tests of the silent daily
        // check take that flag away again.
        checker->AllowedInteraction = Tide::UpdateChecker::ErrorDialog | Tide::UpdateChecker::UpdateWindow;
        // Check waits on this counter. It rises once per finished check, not once per request: a
        // check that is retried twice from its dialog still adds one.
        QObject::connect(checker.get(), &Tide::UpdateChecker::ExecuteAsyncComplete, [this] { ++completions; });
    }
    // The window and a pending update go first, while the test's executable path, waited process
    // and script waits are still in force. Only then are those overrides put back, so the next
    // test starts from the same values.
    void TearDown() override
    {
        // A test may end, or stop at a failed assertion, with its window still open. Leaving it
        // would make the next test's check end as WindowOpen.
        if (Tide::TideUpdateWindow* window = Tide::TideUpdateWindow::Existing())
            delete window;
        if (App::Instance())
            App::Instance()->UpdateInitiater.reset();
        checker.reset();
        Tide::TideUpdateWindow::SetQuitHandlerForTests(nullptr);
        Tide::SetRunningExecutableForTests(QString());
        Tide::UpdateInitiater::SetWaitedProcessForTests(0);
        Tide::UpdateInitiater::SetScriptWaitsForTests(10, 60, 3);
        server.Reset();
        TarnwickTest::TearDown();
    }

    // One pair is made at the first call and kept for the whole run, so the signing side and the
    // checker agree in each test and the key is generated once.
    static KeyPair& Keys()
    {
        static KeyPair pair;
        return pair;
    }

    // A manifest element for `version` whose archive the server serves at `zipPath`.
    QByteArray Record(const QString& version, const QString& zipPath, const QString& hash, const QString& extra = QString())
    {
        // `extra` lands just before the closing brace of the element, so it has to bring its own
        // leading comma, as in `, "MinimumRequiredVersion": "2.20"`. The four values go in with a
        // single arg call, so a percent sign inside an address is not taken for another
        // placeholder. Tests that never download pass "0" as the hash.
        return QStringLiteral(R"({"AppName": "Tarnwick", "Version": "%1", "ReleaseNotes": "<p>Notes of %1</p>",
            "LinuxBinary64bit": {"URL": "%2", "Hash": "%3", "ExecutableName": "tarnwick"}%4})")
            .arg(version, server.Url(zipPath).toString(), hash, extra).toUtf8();
    }
    // `body` is the bare JSON array. The signature is added here, so a test that wants an unsigned
    // or damaged answer sets the reply itself instead.
    void ServeManifest(const QByteArray& body)
    {
        StandInReply reply;
        reply.contentType = "text/html";
        reply.body = Keys().Manifest(body);
        server.SetReply(manifestPath, reply);
    }
    // Release notes of 2.20 served as a page, and a manifest whose notes name that page.
    void ServeFetchedNotes(const QByteArray& body)
    {
        // The page is set before the manifest because its address is written into the ReleaseNotes
        // text below.
        StandInReply notes;
        notes.contentType = "text/html";
        notes.body = body;
        server.SetReply(QStringLiteral("/notes.html"), notes);
        // In this raw string the \n stays as two characters and becomes a line break when the JSON
        // is parsed. The notes then hold an address on their first line and, after it, the short
        // text to show until the page arrives. The element has no AppName, which is why the window
        // speaks of "this application".
        ServeManifest(QStringLiteral(R"([{"Version": "2.20", "ReleaseNotes": "%1\n<p>Short notes</p>",
            "LinuxBinary64bit": {"URL": "%2", "Hash": "0"}}])")
                          .arg(server.Url(QStringLiteral("/notes.html")).toString(), server.Url(QStringLiteral("/x.zip")).toString())
                          .toUtf8());
    }
    // The zip of a new program folder, served at `path`; answers its digest.
    QString ServeArchive(const QString& path, const std::vector<ZipEntry>& entries, StandInReply reply = {})
    {
        const QString zip = TempRoot() + QStringLiteral("/served.zip");
        // The same temporary file is used for each archive. That does not disturb archives served
        // earlier, since a reply holds the bytes read back and not the path.
        QFile::remove(zip);
        WriteZip(zip, entries);
        reply.body = ReadFile(zip);
        reply.contentType = "application/zip";
        server.SetReply(path, reply);
        return Md5Of(reply.body);
    }
    // Runs one check to its end and answers the open window. A null answer can mean that nothing
    // was offered, that the check failed or that it did not finish in time, so tests read
    // checker->Result() to tell these apart.
    Tide::TideUpdateWindow* Check()
    {
        // The count is taken before the start, so a check that completes inside ExecuteAsync is
        // noticed as well, and earlier checks of the same test do not count.
        const int before = completions;
        checker->ExecuteAsync();
        if (!WaitFor([&] { return completions > before; }))
            return nullptr;
        return Tide::TideUpdateWindow::Existing();
    }
    // Offers 2.20 alone to a program that is at 2.19. The archive at `zipPath` is not touched
    // until the install button is pressed, so a path with nothing behind it is fine for tests that
    // only look at the window.
    Tide::TideUpdateWindow* OfferOne(const QString& hash, const QString& zipPath = QStringLiteral("/dl/Tarnwick-2.20.zip"))
    {
        ServeManifest("[" + Record(QStringLiteral("2.20"), zipPath, hash) + "]");
        return Check();
    }
    // Tells that an install has ended, well or badly. It is also true while the user is still
    // choosing, so it means something only after btnOK was pressed; the press moves the window to
    // InstallingUpdate before click() returns.
    static bool Settled(Tide::TideUpdateWindow* window)
    {
        return window->CurrentStage() != Tide::TideUpdateWindow::Stage::InstallingUpdate;
    }

    // The server outlives each test, hence the Reset in both SetUp and TearDown: replies and
    // recorded requests would otherwise carry over and spoil the request counts.
    StandInServer& server = StandInServer::Started();
    std::unique_ptr<Tide::UpdateChecker> checker;
    QString installed;
    int completions = 0;
    int quits = 0;
};

TEST_F(TideWindowTest, ACheckOffersTheNewerVersionsNewestFirst)
{
    // The order is mixed on purpose of the sorting, and 2.18 is older than the running 2.19. What
    // should remain is 2.21, 2.20.3 and 2.19.1, with 2.19.1 counting as newer than 2.19.
    ServeManifest("[" + Record("2.19.1", "/a.zip", "0") + "," + Record("2.21", "/b.zip", "0") + "," + Record("2.20.3", "/c.zip", "0")
                  + "," + Record("2.18", "/d.zip", "0") + "]");
    Tide::TideUpdateWindow* window = Check();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::UpdatesOffered);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Update Available"));
    QStringList versions;
    for (int i = 0; i < window->pumUpdates->count(); ++i)
        versions << window->pumUpdates->itemText(i);
    EXPECT_EQ(versions, (QStringList{"2.21", "2.20.3", "2.19.1"}));
    EXPECT_FALSE(window->pumUpdates->isHidden());
    EXPECT_EQ(window->lblMain->text(), QStringLiteral("A new version of Tarnwick is available!"));
    EXPECT_EQ(window->lblSecondary->text(), QStringLiteral("You have version 2.19 and there are multiple updates available. Install one?"));
    EXPECT_EQ(window->ShownNotes(), QStringLiteral("<p>Notes of 2.21</p>"));
    // Index 2 is the last entry, 2.19.1. The notes have to follow the choice in the menu and not
    // stay with the version shown first.
    window->pumUpdates->setCurrentIndex(2);
    EXPECT_EQ(window->ShownNotes(), QStringLiteral("<p>Notes of 2.19.1</p>"));

    // The request itself: no caching, and the address it reports carries no credentials.
    const QList<StandInRequest> seen = server.Requests();
    // The notes are written in the manifest itself, so one request is all the check makes. It is
    // an ASSERT because the next lines read the first element.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Header("Cache-Control"), QByteArray("private, no-cache, max-age=0"));
    EXPECT_EQ(seen[0].Header("Pragma"), QByteArray("no-cache"));

    // A second check while the window is open is refused.
    checker->ExecuteAsync();
    // The result is read straight after the call, without waiting: the refusal is decided inside
    // ExecuteAsync and needs no answer from the server.
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::WindowOpen);
}

TEST_F(TideWindowTest, OneVersionHidesTheMenuAndFetchedNotesReplaceTheManifestsOwn)
{
    // The byte e9 is an accented e in ISO-8859-1 and is not valid UTF-8 at this place. The reply's
    // content type names no charset, so the right letter shows up only if the page's own meta
    // element is followed.
    ServeFetchedNotes("<meta charset='ISO-8859-1'><p>Fuller notes, caf\xe9</p>");
    Tide::TideUpdateWindow* window = Check();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->pumUpdates->isHidden());
    EXPECT_TRUE(window->lblVersions->isHidden());
    EXPECT_EQ(window->lblMain->text(), QStringLiteral("A new version of this application is available!"));
    EXPECT_EQ(window->lblSecondary->text(), QStringLiteral("You have version 2.19. Would you like to install version 2.20?"));
    // The window opens before the page has arrived, so the fuller text has to be waited for.
    // Reading the notes at once could still find the short ones.
    ASSERT_TRUE(WaitFor([&] { return window->ShownNotes().contains(QStringLiteral("Fuller notes")); }));
    EXPECT_TRUE(window->ShownNotes().contains(QStringLiteral("caf\u00e9")));
}

TEST_F(TideWindowTest, LongFetchedNotesShowInPartWithoutATagCutInTwo)
{
    // A megabyte on one line; the cut would fall inside the tag.
    QByteArray body = "<p>" + QByteArray(Module_Global::ShownTextLimit - 5, 'n') + "<a href='x'>";
    body += QByteArray(1024 * 1024, 'z') + "</a></p>";
    ServeFetchedNotes(body);
    Tide::TideUpdateWindow* window = Check();
    ASSERT_NE(window, nullptr);
    // The short notes also begin with a paragraph tag, so the wait looks for the first letters of
    // the long text as well.
    ASSERT_TRUE(WaitFor([&] { return window->ShownNotes().startsWith(QStringLiteral("<p>nnn")); }));
    EXPECT_EQ(window->ShownNotes(), QStringLiteral("<p>") + QString(Module_Global::ShownTextLimit - 5, QLatin1Char('n')) + QStringLiteral("..."));
}

TEST_F(TideWindowTest, AnErrorPageOrAnEmptyOneIsNotTakenForTheNotes)
{
    // Two error statuses come with a page that looks like proper HTML, and the 200 comes with
    // nothing but blanks. Neither the body of an error nor an empty success may replace the short
    // notes.
    for (const int status : {500, 404, 200}) {
        StandInReply notes;
        notes.status = status;
        notes.contentType = "text/html";
        notes.body = status == 200 ? "  \n " : "<h1>Internal Server Error</h1>";
        server.SetReply(QStringLiteral("/notes.html"), notes);
        QJsonObject element;
        // Here \n is a real line break, because the text goes straight into a JSON object and is
        // not parsed from JSON source.
        element.insert("ReleaseNotes", server.Url(QStringLiteral("/notes.html")).toString() + QStringLiteral("\n<p>Short notes</p>"));
        // The record starts the fetch of the notes on its own when it is made, so no checker and
        // no window are needed.
        Tide::UpdateInformation record(element);
        bool fetched = false, answered = false;
        QObject::connect(&record, &Tide::UpdateInformation::ReleaseNotesReceived, [&] { fetched = true; });
        auto* socket = record.findChild<Tide::HTTPSocketAsync*>();
        ASSERT_NE(socket, nullptr);
        // Waiting on the socket is what makes the absence of ReleaseNotesReceived meaningful: the
        // answer has arrived, and the record still did not report any notes. Waiting on a signal
        // that should not come could only run into a time-out.
        QObject::connect(socket, &Tide::HTTPSocketAsync::ContentReceived, [&] { answered = true; });
        ASSERT_TRUE(WaitFor([&] { return answered; }));
        EXPECT_FALSE(fetched) << status;
        EXPECT_EQ(record.DisplayReleaseNotes(), QStringLiteral("<p>Short notes</p>")) << status;
    }
}

TEST_F(TideWindowTest, ServerAnswersEndTheCheckWithTheirResult)
{
    StandInReply missing;
    missing.status = 404;
    server.SetReply(manifestPath, missing);
    // A missing manifest is an outcome of its own and not an error, so no dialog appears although
    // SetUp allows error dialogs.
    EXPECT_EQ(Check(), nullptr);
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::NotFound);
    EXPECT_TRUE(dialogs->messageDialogs.empty());

    // A redirect the check does not allow is reported as one.
    checker->AllowRedirection = false;
    StandInReply moved;
    moved.status = 302;
    moved.location = server.Url(QStringLiteral("/elsewhere.html")).toString();
    server.SetReply(manifestPath, moved);
    StandInReply elsewhere;
    // The target is a correctly signed empty list. The same two replies therefore end as
    // Redirected or NothingOffered depending on AllowRedirection alone.
    elsewhere.body = Keys().Manifest("[]");
    server.SetReply(QStringLiteral("/elsewhere.html"), elsewhere);
    Check();
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::Redirected);
    checker->AllowRedirection = true;
    Check();
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::NothingOffered);
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(TideWindowTest, ErrorsOfAnAskedForCheckOfferATryAgainAndTheDailyCheckStaysSilent)
{
    // An empty answer, "Try Again" twice, then "Later": three requests in all, one completion.
    StandInReply empty;
    empty.body = "";
    server.SetReply(manifestPath, empty);
    // The answers are used in order, one for each dialog: the first request fails and is retried,
    // the second fails and is retried, the third fails and is put off. That makes three requests
    // and three dialogs.
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action, DialogButton::Cancel};
    Check();
    EXPECT_EQ(server.Requests().size(), 3);
    EXPECT_EQ(dialogs->messageDialogs.size(), 3u);
    EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("No update data was available."));
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::Failed);
    // Retries belong to the same check, so completion is signalled once, after the last dialog is
    // answered.
    EXPECT_EQ(completions, 1);

    // The daily check shows nothing, offline or facing a certificate no one trusts.
    dialogs->messageDialogs.clear();
    // Without ErrorDialog the failure is still recorded in the result, but nobody is told. This is
    // the only difference from the settings used above.
    checker->AllowedInteraction = Tide::UpdateChecker::UpdateWindow;
    // One address has nothing listening and the other answers with a certificate that is not
    // trusted. Both must end as Failed; an untrusted server must not get as far as offering
    // anything.
    for (const QUrl& address : {StandInServer::ClosedPortUrl(manifestPath), server.UntrustedUrl(manifestPath)}) {
        checker->UpdateURL = address.toString();
        Check();
        EXPECT_EQ(checker->Result(), Tide::UpdateChecker::Failed) << address.toString().toStdString();
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(TideWindowTest, EachFailureOfAnAskedForCheckIsToldInItsOwnWords)
{
    struct Case {
        const char* name;
        int status;            // 0: nothing listens
        QByteArray body;
        QString message;
        QString explanation;
        bool stall = false;    // the server takes the request and says nothing
    };
    const QString asked = QStringLiteral("An error has occurred. Would you like to try again now or later?");
    // A server that answered, or fell silent, is reported under the common question with the
    // reason in the explanation. The offline case has its own main message. The 504 has an empty
    // body and is still told by its status, not as "No update data was available."
    const Case cases[] = {
        {"bad gateway", 502, "<html><body>502 Bad Gateway</body></html>", asked,
         "The update server is not available at the moment (HTTP status 502). Please try again later."},
        {"gateway time-out", 504, "", asked,
         "The update server is not available at the moment (HTTP status 504). Please try again later."},
        {"a page that is not signed", 200, "<html><body>Welcome</body></html>", asked,
         "The update packet signature marker was incorrect."},
        {"offline", 0, "", "The server could not be reached.", "Please check your internet connection and try again."},
        {"silent", 200, "", asked, "The server stopped answering. Please try again later.", true},
    };
    // Keeps the silent case short: the server accepts that request and sends nothing, so the check
    // ends only when this time runs out.
    checker->TimeoutSeconds = 1;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Drops the previous case's reply, so that each case meets only the answer set up for it
        // below.
        server.Reset();
        dialogs->messageDialogs.clear();
        StandInReply reply;
        reply.status = test.status;
        reply.body = test.body;
        reply.stallBeforeHeaders = test.stall;
        server.SetReply(manifestPath, reply);
        // Status 0 marks the case without a server. Its reply is still registered above but is not
        // reached, because the address points to a closed port.
        checker->UpdateURL = (test.status ? server.Url(manifestPath) : StandInServer::ClosedPortUrl(manifestPath)).toString();
        // One Cancel for one dialog: the check ends at the first failure, which is why exactly one
        // dialog is expected.
        dialogs->dialogAnswers = {DialogButton::Cancel};
        EXPECT_EQ(Check(), nullptr);
        EXPECT_EQ(checker->Result(), Tide::UpdateChecker::Failed);
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        EXPECT_EQ(dialogs->messageDialogs[0].message, test.message);
        EXPECT_EQ(dialogs->messageDialogs[0].explanation, test.explanation);
        EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Try Again"));
        EXPECT_EQ(dialogs->messageDialogs[0].cancelCaption, QStringLiteral("Later"));
    }
}

TEST_F(TideWindowTest, TheWindowComesToTheFrontWhenItOpensAndWhenAskedAgain)
{
    // Another window has to be active first. With no rival for the focus, the update window being
    // active would say nothing about it coming to the front.
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("mainWindow"));
    mainWindow.resize(400, 300);
    mainWindow.show();
    ASSERT_TRUE(GiveFocus(mainWindow));
    ServeManifest("[" + Record(QStringLiteral("2.20"), QStringLiteral("/a.zip"), QStringLiteral("0")) + "]");
    Tide::TideUpdateWindow* window = Check();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window; }));

    // The user went back to the main window and asks again: the open window is the answer.
    ASSERT_TRUE(GiveFocus(mainWindow));
    ASSERT_EQ(QApplication::activeWindow(), &mainWindow);
    // Minimizing makes the second request harder to meet: the window has to be restored as well as
    // activated.
    window->showMinimized();
    // Called directly and not through Check, because what matters is the state of the window that
    // is already open. The request count below stays at 1, so the server was not asked again.
    checker->ExecuteAsync();
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::WindowOpen);
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window; }));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(TideWindowTest, InstallDownloadsChecksAndUnpacksThenQuitAndInstallHandsItOver)
{
    StandInReply slow;
    // The archive is a little over 300000 bytes, so it arrives in about eight pieces with a pause
    // between them and the window passes through a real download stage.
    slow.dripChunk = 40000;
    slow.dripMilliseconds = 5;
    std::vector<ZipEntry> entries = InstallEntries(QStringLiteral("Tarnwick-2.20"), "new");
    // A folder placed ahead of the program's own. The check on Tarnwick-2.20 further down shows
    // that the first folder in the archive is not simply taken for the program.
    entries.insert(entries.begin(), {ZipEntry::Folder, QStringLiteral("_MACOSX/"), {}, 0755});
    // Bytes that do not compress, so the download is big enough to show its progress.
    QByteArray padding(300000, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run. The multiplication wraps round at 32 bits,
    // which is well defined for an unsigned type, and the top byte is used for the padding.
    quint32 seed = 12345;
    for (char& byte : padding)
        byte = char((seed = seed * 1103515245u + 12345u) >> 24);
    entries.push_back({ZipEntry::File, QStringLiteral("Tarnwick-2.20/Resources/padding.bin"), padding, 0644});
    const QString hash = ServeArchive(QStringLiteral("/dl/Tarnwick-2.20.zip"), entries, slow);
    // The manifest carries the digest in capitals while ServeArchive's value is the one it was
    // made from, so this also covers that the comparison ignores case.
    Tide::TideUpdateWindow* window = OfferOne(hash.toUpper());
    ASSERT_NE(window, nullptr);

    window->btnOK->click();
    EXPECT_EQ(window->CurrentStage(), Tide::TideUpdateWindow::Stage::InstallingUpdate);
    EXPECT_FALSE(window->btnOK->isEnabled());
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(window->btnSkipVersion->isHidden());
    ASSERT_TRUE(WaitFor([&] { return Settled(window); }));
    EXPECT_EQ(window->CurrentStage(), Tide::TideUpdateWindow::Stage::ReadyToQuit) << window->lblInstallMessage->text().toStdString();
    EXPECT_EQ(window->btnOK->text(), QStringLiteral("Quit && Install"));
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(window->lblInstallMessage->text(), QStringLiteral("Ready to install"));
    // The total is about 300000 bytes, shown as 0.3MB. The figure in front is left open, since it
    // depends on which progress report came last.
    EXPECT_TRUE(window->lblProgress->text().endsWith(QStringLiteral("MB of 0.3MB"))) << window->lblProgress->text().toStdString();
    ASSERT_TRUE(window->Initiater());
    // Remembered before the second press, because that press moves the pending update from the
    // window to the App.
    const QString bundle = window->Initiater()->ReplacementAppFolder;
    EXPECT_EQ(QFileInfo(bundle).fileName(), QStringLiteral("Tarnwick-2.20"));
    EXPECT_FALSE(QFileInfo::exists(window->DownloadFile()));   // the archive goes once unpacked

    window->btnOK->click();
    EXPECT_EQ(quits, 1);
    ASSERT_TRUE(App::Instance()->UpdateInitiater);
    EXPECT_EQ(App::Instance()->UpdateInitiater->ReplacementAppFolder, bundle);
    EXPECT_EQ(App::Instance()->UpdateInitiater.use_count(), 1);   // its release alone starts the script
    // Closing after "Quit && Install" keeps the new folder for the script.
    window->close();
    // Runs the deletions that closing has queued, without waiting for the event loop. The window's
    // destructor must be behind us before the next line can show that it left the new folder
    // alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFileInfo(bundle + QStringLiteral("/bin/tarnwick")).isExecutable());
    // TearDown releases the pending update, and a release is what starts the script. Cancelling
    // first keeps this test from launching an actual replacement.
    App::Instance()->UpdateInitiater->Cancel();
}

TEST_F(TideWindowTest, EveryFailedInstallShowsItsErrorAndLeavesNothingBehind)
{
    // The window's time-out is short only where the download stalls: elsewhere a loaded
    // machine may keep the download silent for a while, and it must still end its own way.
    const auto attempt = [&](const QString& hash, const QString& zipPath, int timeoutMilliseconds = 60000) -> QString {
        Tide::TideUpdateWindow* window = OfferOne(hash, zipPath);
        if (!window)
            return QStringLiteral("no window");
        // Has to be set before the press, since the press starts the download.
        window->SetTimeoutMilliseconds(timeoutMilliseconds);
        window->btnOK->click();
        if (!WaitFor([&] { return Settled(window); }))
            return QStringLiteral("never settled");
        const QString shown = window->lblInstallMessage->text();
        EXPECT_EQ(window->btnCancel->text(), QStringLiteral("Try Later"));
        EXPECT_FALSE(window->btnOK->isEnabled());
        // The message and this path are taken while the window still exists. After "Try Later" it
        // is deleted and can no longer be asked.
        const QString downloadFolder = QFileInfo(window->DownloadFile()).absolutePath();
        // QPointer turns null when the window is deleted, which lets the wait below notice it
        // without touching a dead object.
        QPointer<Tide::TideUpdateWindow> alive(window);
        window->btnCancel->click();   // "Try Later"
        WaitFor([&] { return !alive; });
        EXPECT_FALSE(QFileInfo::exists(downloadFolder)) << shown.toStdString();
        // A failed install must not leave a pending update with the App, or quitting later would
        // start the script.
        EXPECT_FALSE(App::Instance()->UpdateInitiater);
        return shown;
    };

    const QString good = ServeArchive(QStringLiteral("/dl/good.zip"), InstallEntries(QStringLiteral("Tarnwick"), "new"));
    // The archive itself is sound and is served in full; just the digest in the manifest differs.
    EXPECT_EQ(attempt(QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("/dl/good.zip")),
              QStringLiteral("The downloaded file appears to be corrupted."));
    // The digest is right but no reply was set for this path, so the failure comes from the
    // download and not from the digest check.
    EXPECT_EQ(attempt(good, QStringLiteral("/dl/missing.zip")), QStringLiteral("An error has occurred."));

    StandInReply cut;
    cut.cutAfter = 100;
    const QString cutHash = ServeArchive(QStringLiteral("/dl/cut.zip"), InstallEntries(QStringLiteral("Tarnwick"), "new"), cut);
    // The digest is that of the whole archive, while the server stops after 100 bytes. The message
    // carries a detail in brackets that can vary, so only its closing bracket is compared.
    EXPECT_TRUE(attempt(cutHash, QStringLiteral("/dl/cut.zip")).endsWith(QLatin1Char(')')));

    StandInReply stalled;
    stalled.stallAfter = 10;
    const QString stallHash = ServeArchive(QStringLiteral("/dl/stall.zip"), InstallEntries(QStringLiteral("Tarnwick"), "new"), stalled);
    // The server sends 10 bytes and then holds the connection open, so nothing but the window's
    // own 1500 millisecond limit can end this attempt.
    EXPECT_EQ(attempt(stallHash, QStringLiteral("/dl/stall.zip"), 1500), QStringLiteral("The operation has timed out."));
    // Lets go of the held reply before the remaining attempts use the same server.
    server.ReleaseStalls();

    // A refused archive says why.
    const QString evil = ServeArchive(QStringLiteral("/dl/evil.zip"), {{ZipEntry::File, QStringLiteral("../escape.txt"), "x"}});
    EXPECT_EQ(attempt(evil, QStringLiteral("/dl/evil.zip")),
              QStringLiteral("The downloaded update was not installed. The archive holds an entry outside its folder: ../escape.txt"));
    std::vector<ZipEntry> linked = InstallEntries(QStringLiteral("Tarnwick"), "new");
    // Seen from Tarnwick/Resources, the first step up reaches Tarnwick, the second the folder
    // being unpacked into, and the other two lie above it. The rest of the archive is a complete
    // program, so one such link is enough to refuse everything.
    linked.push_back({ZipEntry::Link, QStringLiteral("Tarnwick/Resources/away"), "../../../../etc/passwd", 0777});
    const QString outward = ServeArchive(QStringLiteral("/dl/outward.zip"), linked);
    EXPECT_EQ(attempt(outward, QStringLiteral("/dl/outward.zip")),
              QStringLiteral("The downloaded update was not installed. The archive holds a link leading outside its folder: "
                             "Tarnwick/Resources/away"));
    std::vector<ZipEntry> swollen = InstallEntries(QStringLiteral("Tarnwick"), "new");
    // 65 << 20 is 68157440 bytes once unpacked. The limit named in the message is left out of the
    // comparison.
    swollen.push_back({ZipEntry::File, QStringLiteral("Tarnwick/Resources/padding.bin"), QByteArray(65 << 20, '\0')});
    const QString large = ServeArchive(QStringLiteral("/dl/large.zip"), swollen);
    EXPECT_TRUE(attempt(large, QStringLiteral("/dl/large.zip"))
                    .startsWith(QStringLiteral("The downloaded update was not installed. The archive unpacks to more than")));

    const QString files = ServeArchive(QStringLiteral("/dl/files.zip"), {{ZipEntry::File, QStringLiteral("readme.txt"), "x"}});
    EXPECT_EQ(attempt(files, QStringLiteral("/dl/files.zip")), QStringLiteral("The downloaded update holds no program to install."));

    // The folder that should hold the program is there but empty. Together with the loose file
    // above, this covers both ways of finding no program.
    const QString empty = ServeArchive(QStringLiteral("/dl/empty.zip"), {{ZipEntry::Folder, QStringLiteral("Tarnwick/")}});
    EXPECT_EQ(attempt(empty, QStringLiteral("/dl/empty.zip")), QStringLiteral("The downloaded update holds no program to install."));
    // After all the failed attempts the installed folder still has its first content, so none of
    // them got as far as replacing anything.
    EXPECT_EQ(ReadFile(installed + QStringLiteral("/Resources/note.txt")), QByteArray("old"));
}

TEST_F(TideWindowTest, OnlyAnInstalledProgramFolderIsOfferedTheInstall)
{
    // A build tree is never replaced: before anything is offered, the window shows the notes
    // and says where the new version comes from, with no install button.
    Tide::SetRunningExecutableForTests(HomePath() + QStringLiteral("/build/bin/tarnwick"));
    Tide::TideUpdateWindow* window = OfferOne(QStringLiteral("0"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->btnOK->isHidden());
    EXPECT_EQ(window->lblSecondary->text(),
              QStringLiteral("You have version 2.19. This copy does not run from an installed program folder, so it cannot "
                             "install version 2.20 itself: get the new version from ") + Module_Global::App_().Website + QLatin1Char('.'));
    EXPECT_EQ(window->ShownNotes(), QStringLiteral("<p>Notes of 2.20</p>"));
    EXPECT_FALSE(window->btnCancel->isHidden());
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("Remind Me Later"));
    EXPECT_FALSE(window->btnSkipVersion->isHidden());
    // Even a press that reaches the hidden button starts nothing.
    window->btnOK->click();
    EXPECT_EQ(window->CurrentStage(), Tide::TideUpdateWindow::Stage::ChoosingUpdate);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    QPointer<Tide::TideUpdateWindow> alive(window);
    window->btnCancel->click();
    // The first window has to be gone before the next offer, because a check made while it is open
    // ends as WindowOpen.
    EXPECT_TRUE(WaitFor([&] { return !alive; }));
    EXPECT_EQ(server.Requests().size(), 1);   // the manifest only

    // The installed folder is offered the install, with the question as it stands.
    Tide::SetRunningExecutableForTests(installed + QStringLiteral("/bin/tarnwick"));
    // The same offer again with just the running executable changed, so the difference in the
    // button and the wording comes from where the program runs.
    window = OfferOne(QStringLiteral("0"));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->btnOK->isHidden());
    EXPECT_EQ(window->lblSecondary->text(), QStringLiteral("You have version 2.19. Would you like to install version 2.20?"));
}

TEST_F(TideWindowTest, SkippingAndRemindingLaterFollowTheRequiredVersion)
{
    // One element makes 2.20 the least version allowed and the other is an optional newer one. The
    // result must be RequiredUpdateOffered although the version shown first is the optional one.
    ServeManifest("[" + Record(QStringLiteral("2.20"), QStringLiteral("/a.zip"), QStringLiteral("0"), QStringLiteral(R"(, "MinimumRequiredVersion": "2.20")"))
                  + "," + Record(QStringLiteral("2.21"), QStringLiteral("/b.zip"), QStringLiteral("0")) + "]");
    Tide::TideUpdateWindow* window = Check();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(checker->Result(), Tide::UpdateChecker::RequiredUpdateOffered);
    // 2.21 is shown first and may be skipped; 2.20 is required and may not.
    window->btnSkipVersion->click();
    EXPECT_EQ(checker->IgnoredVersions(), QStringList{QStringLiteral("2.21")});
    EXPECT_EQ(window->pumUpdates->count(), 1);
    // With 2.21 gone from the menu, this press concerns 2.20. It is refused with a message, and
    // the list of ignored versions stays as it was.
    window->btnSkipVersion->click();
    EXPECT_EQ(dialogs->messageBoxes,
              QStringList{QStringLiteral("You cannot skip versions until you have updated to version 2.20 or beyond.")});
    EXPECT_EQ(checker->IgnoredVersions(), QStringList{QStringLiteral("2.21")});

    // "Remind Me Later" with a required update quits the program.
    QPointer<Tide::TideUpdateWindow> alive(window);
    window->btnCancel->click();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(WaitFor([&] { return !alive; }));

    // Skipping the only, optional update closes the window without quitting.
    ServeManifest("[" + Record(QStringLiteral("2.22"), QStringLiteral("/c.zip"), QStringLiteral("0")) + "]");
    window = Check();
    ASSERT_NE(window, nullptr);
    // Points the guard at the new window. It had become null when the first one was deleted.
    alive = window;
    window->btnSkipVersion->click();
    EXPECT_TRUE(WaitFor([&] { return !alive; }));
    EXPECT_EQ(quits, 1);
    // The versions skipped in the first window are still there, so skipping adds to the stored
    // list and does not replace it.
    EXPECT_EQ(checker->IgnoredVersions(), (QStringList{"2.21", "2.22"}));
}

} // namespace

namespace {

// The process running `executable` with "--tide-success" among its arguments, or 0.
qint64 RelaunchedProcess(const QString& executable, QString& commandLine)
{
    // On Linux each running process has a folder in /proc named after its number; the other
    // entries there are passed over by the conversion to a number.
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.fileName().toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(entry.absoluteFilePath() + QStringLiteral("/cmdline"));
        // A process can end between the listing and this open, or its file may not be readable, so
        // a failure here just moves on to the next one.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The kernel separates the arguments with zero bytes and puts one after the last, so the
        // split ends with an empty piece. Joining with blanks leaves a blank at the end, which
        // trimmed() removes; the caller's endsWith check relies on that.
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        // Both conditions are needed: the path alone would also match a copy started in another
        // way, and the argument alone could belong to a different folder's program.
        if (arguments.isEmpty() || QFileInfo(QString::fromLocal8Bit(arguments.first())).absoluteFilePath() != executable
            || !arguments.contains("--tide-success"))
            continue;
        commandLine = QString::fromLocal8Bit(arguments.join(' ')).trimmed();
        return pid;
    }
    return 0;
}

// Uses the same helpers under a suite name of its own, so gtest filters can select or leave out
// this test, which depends on a package having been built.
class TidePackagedTest : public TideWindowTest {};

// The packaged program folder installed, the same package offered as the next version:
// "Check For Updates", install, quit; the script puts the new folder in place and starts the
// new program with the old version, which is what its start-up notice names.
TEST_F(TidePackagedTest, APackagedInstallReplacesItselfAndRelaunches)
{
    const QString package = QCoreApplication::applicationDirPath() + QStringLiteral("/../package/Tarnwick-2.19-linux-x86_64.zip");
    ASSERT_TRUE(QFileInfo(package).isFile()) << "build the package-bundle target first";
    QString failure;
    ASSERT_TRUE(Tide::ZipShell::Extract(package, HomePath() + QStringLiteral("/installed"), failure)) << failure.toStdString();
    const QString install = HomePath() + QStringLiteral("/installed/Tarnwick");
    const QString executable = install + QStringLiteral("/bin/tarnwick");
    // Sound and speech come from a module the program loads from its own folder.
    EXPECT_TRUE(QFileInfo(install + QStringLiteral("/bin/libtarnwick_media.so")).isFile());
    // Replaces the small fake install from SetUp with the unpacked package as the program that is
    // to be updated.
    Tide::SetRunningExecutableForTests(executable);
    // The test process lives on after the quit handler has run, so the script is given a different
    // process to wait for.
    Tide::UpdateInitiater::SetWaitedProcessForTests(999999);
    Tide::UpdateInitiater::SetScriptWaitsForTests(3, 3, 2);
    // The old and the new folder come from the same package and would look alike. This extra file
    // exists only in the old one, so its absence later proves that the folder was exchanged.
    WriteFile(install + QStringLiteral("/Resources/installed-note.txt"), "from the old folder");

    StandInReply archive;
    archive.body = ReadFile(package);
    archive.contentType = "application/zip";
    server.SetReply(QStringLiteral("/dl/Tarnwick-2.20-linux-x86_64.zip"), archive);
    // The package is offered as 2.20 with the digest of its actual bytes, so the whole path from
    // download to unpacking runs on a real program folder.
    Tide::TideUpdateWindow* window = OfferOne(Md5Of(archive.body), QStringLiteral("/dl/Tarnwick-2.20-linux-x86_64.zip"));
    ASSERT_NE(window, nullptr);
    window->btnOK->click();
    ASSERT_TRUE(WaitFor([&] { return Settled(window); }));
    ASSERT_EQ(window->CurrentStage(), Tide::TideUpdateWindow::Stage::ReadyToQuit) << window->lblInstallMessage->text().toStdString();

    // Quitting releases the pending update, which starts the script; the new program gets
    // this test's home so it touches nothing of the machine's user.
    const QByteArray home = qgetenv("HOME");
    // The script is started during the click below and inherits the environment of that moment.
    // HOME must therefore be changed before the press, and it is put back right after.
    qputenv("HOME", HomePath().toLocal8Bit());
    // Takes the place of the counting handler. Dropping the App's hold on the pending update is
    // what a real quit does, and it happens inside the click.
    Tide::TideUpdateWindow::SetQuitHandlerForTests([] { App::Instance()->UpdateInitiater.reset(); });
    window->btnOK->click();
    qputenv("HOME", home);

    QString commandLine;
    qint64 relaunched = 0;
    // Collects the script's logs from wherever they lie under the test home. It is called only for
    // the failure message, where the log is the one trace of what the script did.
    const auto scriptLogs = [&] {
        QString logs;
        QDirIterator found(HomePath(), {QStringLiteral("tide_updater.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            logs += QString::fromUtf8(ReadFile(found.next()));
        return logs;
    };
    // The script first waits, then exchanges the folders and then starts the program, all outside
    // this process, hence the long limit.
    ASSERT_TRUE(WaitFor([&] { return (relaunched = RelaunchedProcess(executable, commandLine)) != 0; }, 60000))
        << scriptLogs().toStdString();
    // The old version is what gets passed on, 2.19 with its bit width, since the new program has
    // to name the version it came from.
    EXPECT_TRUE(commandLine.endsWith(QStringLiteral("--tide-success 2.19_64-bit"))) << commandLine.toStdString();
    // The folder in place is the new one, and the old one is gone once the new program runs.
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/Resources/installed-note.txt")));
    EXPECT_TRUE(QFileInfo(install + QStringLiteral("/Resources/") + Tide::BundleMarkerName()).isFile());
    // The old folder is cleared away after the new program has started, so this is waited for and
    // not checked once. It is done when Tarnwick is the only folder left there.
    EXPECT_TRUE(WaitFor([&] { return QDir(HomePath() + QStringLiteral("/installed")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                         == QStringList{QStringLiteral("Tarnwick")}; }, 30000));
    ::kill(pid_t(relaunched), SIGKILL);
}

} // namespace

namespace {

// The window in its stages, checked for its layout and, with TARNWICK_SCREENSHOTS set to a
// folder, kept there as pictures.
TEST_F(TideWindowTest, ScreenshotsOfTheWindowInItsStages)
{
    // Without the variable the text is empty and no pictures are saved, but the layout checks and
    // the stages are still run.
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (const QImage* picture = UpdateWindowPicture())
        checker->DefaultImage = *picture;
    const auto shoot = [&](Tide::TideUpdateWindow* window, const QString& name) {
        EXPECT_TRUE(WidgetsPastTheRightEdge(*window).isEmpty()) << name.toStdString();
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    };
    const auto notesShown = [](Tide::TideUpdateWindow* window) {
        // The notes run no script, so the frame is awaited in the picture itself: some text drawn.
        const auto drawn = [window] {
            // Looks at every second pixel in both directions, so a quarter of them, and takes a
            // grey value under 128 as drawn text. An empty light page has none.
            const QImage picture = window->hvNotes->grab().toImage();
            for (int y = 0; y < picture.height(); y += 2)
                for (int x = 0; x < picture.width(); x += 2)
                    if (qGray(picture.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        return WaitFor(drawn);
    };

    StandInReply stalled;
    stalled.stallAfter = 420000;   // shown as 0.4MB however the reports fall
    QByteArray padding(1200000, Qt::Uninitialized);
    quint32 seed = 7;
    for (char& byte : padding)
        byte = char((seed = seed * 1103515245u + 12345u) >> 24);
    std::vector<ZipEntry> entries = InstallEntries(QStringLiteral("Tarnwick"), "new");
    entries.push_back({ZipEntry::File, QStringLiteral("Tarnwick/Resources/padding.bin"), padding, 0644});
    const QString hash = ServeArchive(QStringLiteral("/dl/stalled.zip"), entries, stalled);
    // Two versions are offered here, 2.20 and 2.19.2, so the picture of the choosing stage
    // includes the version menu.
    ServeManifest("[" + QStringLiteral(R"({"AppName": "Tarnwick", "Version": "2.20", "ReleaseNotes": "<h3>What is new in 2.20</h3>
        <ul><li>Page switches without a flicker.</li><li>Study plan days can be moved by dragging.</li>
        <li>Sync between two computers through a shared folder.</li></ul><p>See <a href='https://example.test/notes'>the full notes</a>.</p>",
        "LinuxBinary64bit": {"URL": "%1", "Hash": "%2", "ExecutableName": "tarnwick"}})")
                        .arg(server.Url(QStringLiteral("/dl/stalled.zip")).toString(), hash).toUtf8()
                  + "," + Record(QStringLiteral("2.19.2"), QStringLiteral("/dl/old.zip"), QStringLiteral("0")) + "]");
    Tide::TideUpdateWindow* window = Check();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(notesShown(window));
    shoot(window, QStringLiteral("choosing"));

    // The download is meant to stand still while the picture is taken, so the time-out must not
    // end it first.
    window->SetTimeoutMilliseconds(60000);
    window->btnOK->click();
    // A third of the archive is in, and the bar says so. The label rounds to a tenth of a
    // megabyte and reads 0.4 before the stall is reached, so wait for the bar too.
    ASSERT_TRUE(WaitFor([&] {
        // At about 350000 bytes the label already rounds to 0.4 while the bar stands near 291 of
        // 1000, which is why the label alone would let the picture be taken too early.
        return window->lblProgress->text().startsWith(QStringLiteral("0.4")) && window->pbProgress->value() > 300;
    })) << window->lblProgress->text().toStdString() << " " << window->pbProgress->value();
    EXPECT_EQ(window->pbProgress->maximum(), 1000);
    // The stall comes at 420000 of a little over 1200000 bytes, which puts the bar just under 350
    // and so between the two bounds.
    EXPECT_LT(window->pbProgress->value(), 400);
    shoot(window, QStringLiteral("downloading"));
    QPointer<Tide::TideUpdateWindow> alive(window);
    window->btnCancel->click();   // "Stop"
    ASSERT_TRUE(WaitFor([&] { return !alive; }));
    // Done after the window is gone, so the rest of the archive cannot reach a download that was
    // stopped.
    server.ReleaseStalls();

    // A server that sends no length: the size so far, not "?MB".
    stalled.noLength = true;
    // Served again at the same path, which replaces the earlier reply. It stalls at the same
    // point, but now the window has no total to compare with.
    const QString sameHash = ServeArchive(QStringLiteral("/dl/stalled.zip"), entries, stalled);
    window = OfferOne(sameHash, QStringLiteral("/dl/stalled.zip"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(notesShown(window));
    window->SetTimeoutMilliseconds(60000);
    window->btnOK->click();
    ASSERT_TRUE(WaitFor([&] { return window->lblProgress->text() == QLatin1String("0.4MB so far"); }))
        << window->lblProgress->text().toStdString();
    shoot(window, QStringLiteral("downloading-no-length"));
    alive = window;
    window->btnCancel->click();   // "Stop"
    ASSERT_TRUE(WaitFor([&] { return !alive; }));
    server.ReleaseStalls();

    // An archive of a size a user would see, so the finished stages read "1.2MB of 1.2MB".
    const QString good = ServeArchive(QStringLiteral("/dl/good.zip"), entries);
    // The archive is complete but offered under a digest other than the one ServeArchive returned,
    // which leads to the error stage.
    window = OfferOne(QStringLiteral("00000000000000000000000000000000"), QStringLiteral("/dl/good.zip"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(notesShown(window));
    window->btnOK->click();
    ASSERT_TRUE(WaitFor([&] { return Settled(window); }));
    shoot(window, QStringLiteral("error"));
    alive = window;
    window->btnCancel->click();
    ASSERT_TRUE(WaitFor([&] { return !alive; }));

    window = OfferOne(good, QStringLiteral("/dl/good.zip"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(notesShown(window));
    window->btnOK->click();
    ASSERT_TRUE(WaitFor([&] { return Settled(window); }));
    EXPECT_EQ(window->CurrentStage(), Tide::TideUpdateWindow::Stage::ReadyToQuit);
    shoot(window, QStringLiteral("ready"));
    alive = window;
    window->btnCancel->click();   // "&Cancel"
    ASSERT_TRUE(WaitFor([&] { return !alive; }));

    // An archive the unpack refuses: the window says why.
    std::vector<ZipEntry> escaping = InstallEntries(QStringLiteral("Tarnwick"), "new");
    escaping.push_back({ZipEntry::File, QStringLiteral("../escape.txt"), "x"});
    // The archive is registered while the arguments are worked out, so its reply is in place
    // before the manifest is served and checked.
    window = OfferOne(ServeArchive(QStringLiteral("/dl/escaping.zip"), escaping), QStringLiteral("/dl/escaping.zip"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(notesShown(window));
    window->btnOK->click();
    ASSERT_TRUE(WaitFor([&] { return Settled(window); }));
    EXPECT_EQ(window->CurrentStage(), Tide::TideUpdateWindow::Stage::ShowingError);
    shoot(window, QStringLiteral("refused-archive"));
    alive = window;
    window->btnCancel->click();
    ASSERT_TRUE(WaitFor([&] { return !alive; }));

    // Notes of a megabyte on one line: the start of them, wrapped at the edge, and "...".
    QString longNotes = QStringLiteral("<h3>What is new in 2.20</h3><p>");
    // The words are joined by semicolons and no blanks, so the text offers no ordinary place to
    // break a line. This is what puts the right edge to the test.
    for (int word = 0; longNotes.size() < 1024 * 1024; ++word)
        longNotes += QStringLiteral("change%1;").arg(word);
    ServeManifest(QStringLiteral(R"([{"AppName": "Tarnwick", "Version": "2.20", "ReleaseNotes": "%1</p>",
        "LinuxBinary64bit": {"URL": "%2", "Hash": "0", "ExecutableName": "tarnwick"}}])")
                      .arg(longNotes, server.Url(QStringLiteral("/dl/good.zip")).toString())
                      .toUtf8());
    window = Check();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(notesShown(window));
    shoot(window, QStringLiteral("long-notes"));
    alive = window;
    window->btnCancel->click();   // "Remind Me Later"
    ASSERT_TRUE(WaitFor([&] { return !alive; }));

    // The error dialogs of an asked-for check: a server outage, and no connection.
    const auto shootDialog = [&](const QUrl& address, const QString& name) {
        dialogs->messageDialogs.clear();
        dialogs->dialogAnswers = {DialogButton::Cancel};
        checker->UpdateURL = address.toString();
        Check();
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        // The check's dialogs are recorded by the test and not shown, so a real message box is
        // built here from the recorded request to have something to measure and grab.
        const std::unique_ptr<QMessageBox> dialog = Platform::MakeMessageDialog(dialogs->messageDialogs[0]);
        dialog->show();
        EXPECT_TRUE(WidgetsPastTheRightEdge(*dialog).isEmpty()) << name.toStdString();
        if (!folder.isEmpty())
            dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    };
    StandInReply outage;
    outage.status = 502;
    outage.contentType = "text/html";
    outage.body = "<html><body>502 Bad Gateway</body></html>";
    server.SetReply(QStringLiteral("/down.html"), outage);
    shootDialog(server.Url(QStringLiteral("/down.html")), QStringLiteral("server-unavailable"));
    shootDialog(StandInServer::ClosedPortUrl(manifestPath), QStringLiteral("offline"));
    // shootDialog leaves the checker pointing at the closed port, and the next offer would
    // otherwise fail as offline.
    checker->UpdateURL = server.Url(manifestPath).toString();

    // A copy that does not run from an installed program folder.
    Tide::SetRunningExecutableForTests(HomePath() + QStringLiteral("/build/bin/tarnwick"));
    // This window is left open at the end; TearDown deletes it.
    window = OfferOne(good, QStringLiteral("/dl/good.zip"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(notesShown(window));
    shoot(window, QStringLiteral("cannot-install"));
}

} // namespace
