// The whole road in the real main window against the local stand-in server: "Check For Updates"
// from the Admin menu brings a new MCQ onto its list page and a model-answer link, and the
// download window fetches that answer, which then opens from the resources folder.

#include "mainwindow/MainWindowTestSupport.h"
#include "network/NetworkTestSupport.h"

#include "app/AppClass.h"
#include "app/EditionSettings.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "calendar/Module_Calendar.h"
#include "bridge/Module_Web_Bridge.h"
#include "lookups/LoadResourcesThread.h"
#include "lookups/Module_Database_Lookups.h"
#include "menus/MainMenuBar.h"
#include "network/TideTestSupport.h"
#include "papers/DBGroupsClass.h"
#include "platform/Sqlite.h"
#include "selfupdate/TideUpdateWindow.h"
#include "selfupdate/UpdateChecker.h"
#include "support/PageTestSupport.h"
#include "support/StandInServer.h"
#include "updates/ContentUpdateCheck.h"
#include "updates/DownloadWindow.h"
#include "updates/cc_Download.h"

#include <QAction>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace {

// Drives the program's content and program update checks from a click, from the opening window or
// by parsing a reply directly, and compares what the user was shown with what the server was
// asked. A networked test first puts replies and addresses in place and queues a responder for
// each modal window it expects, then starts the check. The content check goes first and the
// program check reports through ExecuteAsyncComplete, which the tests wait for. After that they
// read the recorded windows, boxes and request paths, so those records and the queued responders
// must be cleared between cases.
class UpdatesEndToEndTest : public MainWindowTest::Fixture {
protected:
    AutoFocusHTMLViewer* ShowMCQs() { return ShowListPage(Module_Navigation::PageEnum::MCQs); }

    // The program, open with an edition whose program updates are signed with Keys().
    void OpenProgramWithSigningKeys()
    {
        // The server outlives the fixture object, so replies and requests left by an earlier test
        // have to go before this one counts its own.
        server.Reset();
        // The settings go in before OpenProgram so that the program starts with this public key.
        // It belongs to the pair that makes the manifests, and without it a manifest from Keys()
        // would not match the edition.
        EditionSettings edition = TestEdition();
        edition.tidePublicKey = Keys().PublicKeyHex();
        Edition::SetSettings(edition);
        OpenProgram();
    }
    static TideTest::KeyPair& Keys()
    {
        // Made at the first call and kept for the rest of the run. The key put into the edition
        // and the manifests made later in a test therefore come from one and the same pair.
        static TideTest::KeyPair keys;
        return keys;
    }

    // Where the content check goes, and how its request window ends.
    enum class Content { Answers, Unreadable, Offline, Cancelled, Placeholder, FormFails };
    // Sets the reply, the address and the responder for one content check. The status is
    // independent of the kind: Answers with 502 is the server-down case. FormFails gets a working
    // address, so that a missing request shows the check stopped before sending; the test itself
    // has to make the bank unreadable. Each call appends to modalResponders, which the caller
    // clears once the case is over.
    void ArrangeContentCheck(Content content, int status)
    {
        StandInReply reply;
        reply.status = status;
        // Unreadable is HTML where JSON is expected, even though the status may be 200. The other
        // body names an update type but carries no records, which is how a check with nothing new
        // looks.
        reply.body = content == Content::Unreadable ? QByteArray("<html>Service unavailable</html>")
                                                    : QByteArray(R"({"updatetype": "globalupdate"})");
        // Holding the reply back keeps the request window open long enough for its Cancel button
        // to be pressed.
        reply.stallBeforeHeaders = content == Content::Cancelled;
        server.SetReply(updatePath, reply);
        // A closed port gives a connection failure on this machine without needing the network to
        // be down. The placeholder host is one the program has to recognise before it sends
        // anything.
        Module_Global::App_().Set(AppClass::URL::SendUpdate,
                                  content == Content::Offline       ? StandInServer::ClosedPortUrl(updatePath).toString()
                                  : content == Content::Placeholder ? QStringLiteral("https://www.tarnwick.example") + updatePath
                                                                    : server.Url(updatePath).toString());
        // Cancelled presses the button, while the other kinds that open a window simply wait for
        // it to close by itself. Placeholder and FormFails open no request window, so a responder
        // queued for them would be left to answer some later window.
        if (content == Content::Cancelled)
            dialogs->modalResponders.push_back([this](QDialog& window) {
                // Waiting for the request means the cancel comes after sending, which is why
                // Expected lists the content path for Cancelled too. The count of 1 relies on the
                // server having been reset for this case.
                ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
                ClickWidget(*window.findChild<QPushButton*>(QStringLiteral("CancelPushButton")));
            });
        else if (content != Content::Placeholder && content != Content::FormFails)
            dialogs->modalResponders.push_back([](QDialog& window) { WaitFor([&] { return !window.isVisible(); }); });
    }
    // The paths asked for once everything sent has come through, and what they should be.
    QStringList PathsAsked()
    {
        // The probe is sent last, so once it has arrived the earlier requests are in the log as
        // well; it is then left out of the result. EXPECT is used because a fatal ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(ProbeLast(server));
        QStringList paths;
        for (const StandInRequest& request : server.Requests())
            if (request.path != QLatin1String("/probe-last"))
                paths << request.path;
        return paths;
    }
    // The order matters, since the lists are compared element by element: content first, then
    // program. Cancelled with programChecked gives updatePath and then manifestPath, while Offline
    // with programChecked gives manifestPath alone, because a closed port leaves no trace on this
    // server.
    QStringList Expected(Content content, bool programChecked) const
    {
        QStringList paths;
        if (content == Content::Answers || content == Content::Unreadable || content == Content::Cancelled)
            paths << updatePath;
        if (programChecked)
            paths << manifestPath;
        return paths;
    }

    StandInServer& server = StandInServer::Started();
    const QString updatePath = QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php");
    const QString manifestPath = QStringLiteral("/downloads/zumra/TarnwickTideVersions.html");
};

TEST_F(UpdatesEndToEndTest, CheckForUpdatesBringsANewMCQToItsListAndItsModelAnswerDownloadsAndOpens)
{
    server.Reset();
    OpenProgram();
    auto& bank = *Module_Database::MainDatabase;
    KeepBankLinksOnThisMachine(bank);
    const QString updatePath = QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php");
    AppClass& app = Module_Global::App_();
    app.Set(AppClass::URL::SendUpdate, server.Url(updatePath).toString());
    // The program check after the content finds no list of versions on the stand-in.
    app.Set(AppClass::URL::TideVersions, server.Url(QStringLiteral("/downloads/zumra/TarnwickTideVersions.html")).toString());
    app.Website = server.Url(QString()).toString();
    // Marking today's check as done keeps the opening services from starting one of their own,
    // which would use up the responders and add to the windows and completions counted below.
    Module_Preferences::SetLastUpdateCheckDateID(Module_Calendar::DateID(Module_Calendar::TodaysDate()));
    Window().StartOpeningServices();
    Window().show();

    // A copy of an MCQ the list shows, under a new id.
    AutoFocusHTMLViewer* viewer = ShowMCQs();
    ASSERT_NE(viewer, nullptr);
    // Takes the id from the page itself rather than from the bank, so the row to copy is one this
    // list is known to show.
    const QString shown = RunScript(*viewer, QStringLiteral("document.querySelector(\"input[data-id^='MCQ-']\").dataset.id")).toString();
    ASSERT_TRUE(shown.startsWith(QLatin1String("MCQ-")));
    // The four characters of the prefix are cut off before the number is read: "MCQ-123" gives
    // 123.
    const auto original = bank.Select(QStringLiteral("SELECT * FROM MultipleChoiceQuestions WHERE MCQ_ID = ?"), {shown.mid(4).toLongLong()});
    original->MoveFirst();
    // One above the highest id cannot collide with a stored question: if the highest is 57, the
    // new one is 58.
    const qint64 newId = Module_Database::SelectFirstText(QStringLiteral("SELECT MAX(MCQ_ID) + 1 AS v FROM MultipleChoiceQuestions"),
                                                          QStringLiteral("v")).toLongLong();
    QJsonObject row;
    // Every column is copied, so the new record keeps whatever puts the original on this page.
    // Inserting an existing key replaces its value, which is how the id and the question text are
    // then changed.
    for (int column = 0; column < original->FieldCount(); ++column)
        row.insert(original->Columns()[column], QJsonValue::fromVariant(original->Field(column)));
    row.insert(QStringLiteral("MCQ_ID"), newId);
    row.insert(QStringLiteral("Question"), QStringLiteral("Which drug arrived with the content update?"));
    // The link has to belong to a short-answer question that exists, and the lowest id is sure to
    // be one as long as the table has rows.
    const qint64 saq = Module_Database::SelectFirstText(QStringLiteral("SELECT MIN(SAQ_ID) AS v FROM ShortAnswerQuestions"),
                                                        QStringLiteral("v")).toLongLong();
    StandInReply answer;
    // The content is compared byte for byte at the end and is not rendered here, so a PDF header
    // with some text is enough.
    answer.body = "%PDF-1.4 a model answer";
    answer.contentType = "application/pdf";
    server.SetReply(QStringLiteral("/ma/arrived.pdf"), answer);
    StandInReply update;
    update.body = QJsonDocument(QJsonObject{
        {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
        {QStringLiteral("newrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("18 December 2026")},
                                                                     {QStringLiteral("ReleaseNotes"), QStringLiteral("One new MCQ.")},
                                                                     {QStringLiteral("NewRecordPackage_ID"), 500}}}},
        {QStringLiteral("MultipleChoiceQuestions"), QJsonArray{row}},
        {QStringLiteral("modelanswerlinks"), QJsonArray{QJsonObject{{QStringLiteral("linkId"), 900}, {QStringLiteral("saqId"), saq},
                                                                    {QStringLiteral("type"), QStringLiteral("LinkModelAnswer1")},
                                                                    {QStringLiteral("url"), server.Url(QStringLiteral("/ma/arrived.pdf")).toString()}}}},
    }).toJson();
    server.SetReply(updatePath, update);

    // Responders are used in the order they were queued. This one lets the request window finish
    // by itself, and the next presses the action button of the message window that follows,
    // matching the order of modalWindows checked below.
    dialogs->modalResponders.push_back([](QDialog& window) { WaitFor([&] { return !window.isVisible(); }); });
    dialogs->modalResponders.push_back([](QDialog& window) { ClickWidget(*window.findChild<QPushButton*>(QStringLiteral("ActionPushButton"))); });
    QAction* check = TheMainMenuBar()->Entry(QStringLiteral("UpdateItem"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("Check For Updates"));
    int programChecks = 0;
    // Connected before the click, so a completion cannot slip by uncounted.
    QObject::connect(Window().Checker(), &Tide::UpdateChecker::ExecuteAsyncComplete, [&] { ++programChecks; });
    check->trigger();
    // Checked without waiting, because the modal windows have been answered by the time trigger
    // returns. The program check may still be running then, so its completion is waited for
    // separately.
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"ModalURLConnectionWindow", "UpdateMessageWindow"}));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 MCQ added\n1 model answer link added"});
    ASSERT_TRUE(WaitFor([&] { return programChecks == 1; }));
    // No reply was set for the manifest path, so the checker ends with NotFound, and the user is
    // not told of it.
    EXPECT_EQ(Window().Checker()->Result(), Tide::UpdateChecker::NotFound);
    EXPECT_TRUE(dialogs->messageDialogs.empty());

    // The page is shown again so that its list is built from the updated bank, and the viewer
    // returned by this call is the one to query.
    viewer = ShowMCQs();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(RunScript(*viewer, QStringLiteral("document.querySelector(\"input[data-id='MCQ-%1']\") !== null").arg(newId)).toBool());
    EXPECT_TRUE(RunScript(*viewer, QStringLiteral("document.body.innerText.includes('Which drug arrived with the content update?')")).toBool());

    // The linked model answer, downloaded and then opened from the resources folder.
    dialogs->messageBoxes.clear();
    DownloadWindow::OpenDownloadWindow();
    // A QPointer turns null when its window is destroyed, so the wait after Cancel can detect the
    // deletion without touching a dead object.
    QPointer<DownloadWindow> downloads = Module_Global::mDownloadWindow.data();
    ASSERT_FALSE(downloads.isNull());
    EXPECT_TRUE(downloads->isVisible());
    DownloadWindow::OpenDownloadWindow();   // one window at a time
    EXPECT_EQ(Module_Global::mDownloadWindow.data(), downloads.data());
    bool completed = false;
    // Connected before the click so that even a very quick run is noticed.
    QObject::connect(downloads.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    ClickWidget(*downloads->Downloaders()[0]->btn_Download());
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Downloads completed successfully"});
    ClickWidget(*downloads->CancelPushButton());
    ASSERT_TRUE(WaitFor([&] { return downloads.isNull(); }));

    // With this preference the PDF is handed to the desktop, where the fixture records it in
    // openedFiles, instead of being shown inside the program.
    Module_Preferences::Store().Set(QStringLiteral("OpenPDFsExternal"), QStringLiteral("True"));
    // Called with the web address, yet the expected result is a local file: an answer already
    // downloaded is found in the resources folder. "ma1" corresponds to the LinkModelAnswer1 type
    // in the update and to ModelAnswer1Name in the folder path.
    Module_Web::OpenSAQModelAnswer(QStringLiteral("ma1"), server.Url(QStringLiteral("/ma/arrived.pdf")).toString());
    ASSERT_EQ(desktop->openedFiles.size(), 1);
    EXPECT_TRUE(desktop->openedFiles[0].endsWith(QStringLiteral("/Model Answers/") + app.ModelAnswers[QStringLiteral("ModelAnswer1Name")] +
                                                 QStringLiteral("/arrived.pdf")))
        << desktop->openedFiles[0].toStdString();
    // Equal bytes show that the opened file is the one the download wrote, and the empty list of
    // opened URLs shows that nothing fell back to the web address.
    EXPECT_EQ(ReadFile(desktop->openedFiles[0]), answer.body);
    EXPECT_TRUE(desktop->openedURLs.isEmpty());
}

// One Check For Updates click gives one coherent answer, and the program check follows the
// content check whatever that came to: the content check's "nothing new" waits for the program
// check, a failure is told once (the program check then shows only a newer program), offline is
// one dialog, and a Cancel says nothing.
TEST_F(UpdatesEndToEndTest, OneCheckForUpdatesClickGivesOneAnswer)
{
    OpenProgramWithSigningKeys();
    AppClass& app = Module_Global::App_();
    // Today's daily check has run: only the click asks.
    Module_Preferences::SetLastUpdateCheckDateID(Module_Calendar::DateID(Module_Calendar::TodaysDate()));
    Window().StartOpeningServices();
    ASSERT_NE(Window().Checker(), nullptr);
    Tide::UpdateChecker& checker = *Window().Checker();
    int completions = 0;
    // The counter runs on through all the cases, so each one compares it with the value noted just
    // before its own click.
    QObject::connect(&checker, &Tide::UpdateChecker::ExecuteAsyncComplete, [&] { ++completions; });
    QAction* check = TheMainMenuBar()->Entry(QStringLiteral("UpdateItem"));
    ASSERT_NE(check, nullptr);

    // The download address serves only to complete the entry. Nothing is fetched from it during a
    // check, or PathsAsked would list /dl/x.zip.
    const QByteArray newer = QStringLiteral(R"([{"AppName": "Tarnwick", "Version": "2.20", "ReleaseNotes": "<p>Newer</p>",
        "LinuxBinary64bit": {"URL": "%1", "Hash": "0"}}])").arg(server.Url(QStringLiteral("/dl/x.zip")).toString()).toUtf8();
    // An empty list is a valid manifest with no newer program in it, which differs from an empty
    // QByteArray in the table, where the server has no manifest to give.
    const QByteArray none = Keys().Manifest("[]"), newerProgram = Keys().Manifest(newer);
    // The first fields arrange a case and the last three say what the user should see. The
    // expected request paths are not listed, since Expected derives them from content and
    // programPlaceholder.
    struct Case {
        const char* name;
        Content content;
        int contentStatus;
        QByteArray manifest;     // empty: no manifest served
        bool programPlaceholder; // the manifest's address is a placeholder too
        QStringList messages;    // every message box of the click
        int offlineDialogs;
        bool updateWindow;
    };
    const QString outage = QStringLiteral("There currently appears to be a problem with the ") + app.Name +
                           QStringLiteral(" server. HTTP Status: 502. Please try again later.");
    const QString notConfigured = QStringLiteral("Checking for updates is not configured in this edition: its server, "
                                                 "www.tarnwick.example, is a placeholder address. Nothing was sent.");
    // Pairs each outcome of the content check with different program answers. For "offline, a
    // newer program" the closed port gives one dialog and no message box, the manifest still opens
    // the update window, and manifestPath is the one path the server sees.
    const Case cases[] = {
        {"nothing new anywhere", Content::Answers, 200, none, false, {"No new updates available"}, 0, false},
        {"no manifest on the server", Content::Answers, 200, {}, false, {"No new updates available"}, 0, false},
        {"a newer program", Content::Answers, 200, newerProgram, false, {}, 0, true},
        {"offline", Content::Offline, 200, none, false, {}, 1, false},
        {"offline, a newer program", Content::Offline, 200, newerProgram, false, {}, 1, true},
        {"content server down", Content::Answers, 502, none, false, {outage}, 0, false},
        {"content server down, no manifest", Content::Answers, 502, {}, false, {outage}, 0, false},
        {"content server down, a newer program", Content::Answers, 502, newerProgram, false, {outage}, 0, true},
        {"cancelled", Content::Cancelled, 200, none, false, {}, 0, false},
        {"cancelled, a newer program", Content::Cancelled, 200, newerProgram, false, {}, 0, true},
        {"the shipped edition's placeholders", Content::Placeholder, 200, {}, true, {notConfigured}, 0, false},
        {"a reply that cannot be read, no program server", Content::Unreadable, 200, {}, true,
         {"Update failed. There was an error with the data received from the server."}, 0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.Reset();
        dialogs->messageBoxes.clear();
        dialogs->messageDialogs.clear();
        dialogs->modalWindows.clear();
        ArrangeContentCheck(test.content, test.contentStatus);
        // Without a manifest no reply is set, but the path is still expected among the requests:
        // the program asks and finds nothing. Only a placeholder address keeps it from asking.
        if (!test.manifest.isEmpty()) {
            StandInReply manifest;
            manifest.contentType = "text/html";
            manifest.body = test.manifest;
            server.SetReply(manifestPath, manifest);
        }
        app.Set(AppClass::URL::TideVersions, test.programPlaceholder ? QStringLiteral("https://www.tarnwick.example") + manifestPath
                                                                     : server.Url(manifestPath).toString());
        // "Try Again" would repeat the request, so the case answers "Later" to end the content
        // check after a single dialog.
        if (test.content == Content::Offline)
            dialogs->dialogAnswers = {DialogButton::Cancel};   // "Later"
        const int before = completions;
        check->trigger();
        // This holds for the placeholder cases too: the checker has to report completion even when
        // it sends nothing, or the wait would fail.
        ASSERT_TRUE(WaitFor([&] { return completions > before; }));
        EXPECT_EQ(PathsAsked(), Expected(test.content, !test.programPlaceholder));
        EXPECT_EQ(dialogs->messageBoxes, test.messages);
        EXPECT_EQ(int(dialogs->messageDialogs.size()), test.offlineDialogs);
        if (test.offlineDialogs > 0) {
            EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("The server could not be reached."));
            EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("Please check your internet connection and try again."));
            EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Try Again"));
            EXPECT_EQ(dialogs->messageDialogs[0].cancelCaption, QStringLiteral("Later"));
        }
        // The content check's window, and no window of an error of the program check's.
        EXPECT_EQ(dialogs->modalWindows, test.content == Content::Placeholder ? QStringList() : QStringList{"ModalURLConnectionWindow"});
        EXPECT_EQ(Tide::TideUpdateWindow::Existing() != nullptr, test.updateWindow);
        // Deleting null does nothing, so the cases without a window pass through here as well. A
        // window left standing would make the next case's Existing() check find the wrong one.
        delete Tide::TideUpdateWindow::Existing();
        // A responder that no window used would otherwise answer the first window of the next
        // case.
        dialogs->modalResponders.clear();
    }
}

// The daily check when the main window opens: the content check waits in its window, then the
// program check follows whatever the content server answered, and only what the user can act
// on is told.
TEST_F(UpdatesEndToEndTest, TheDailyCheckShowsItsWindowThenChecksTheProgramWhateverTheContentServerAnswered)
{
    OpenProgramWithSigningKeys();
    struct Case {
        const char* name;
        Content content;
        int contentStatus;
        QString message;   // the one message box, if any
    };
    // Only the server's error status and the unreadable bank produce a box here. Nothing new,
    // offline and a placeholder stay silent, although a click on the menu entry does report them.
    const Case cases[] = {
        {"nothing new", Content::Answers, 200, QString()},
        {"content server down", Content::Answers, 502, QStringLiteral("HTTP Status: 502")},
        {"offline", Content::Offline, 200, QString()},
        {"cancelled", Content::Cancelled, 200, QString()},
        {"a placeholder content server", Content::Placeholder, 200, QString()},
        {"the bank cannot be read", Content::FormFails, 200, QStringLiteral("An error occurred while retrieving updates. ")},
    };
    // The first case goes through the opening of the window; the later ones call the check
    // directly, as the window is then already open.
    bool first = true;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.Reset();
        dialogs->messageBoxes.clear();
        dialogs->modalWindows.clear();
        dialogs->modalWindowTexts.clear();
        ArrangeContentCheck(test.content, test.contentStatus);
        StandInReply manifest;
        manifest.contentType = "text/html";
        manifest.body = Keys().Manifest("[]");
        server.SetReply(manifestPath, manifest);
        Module_Global::App_().Set(AppClass::URL::TideVersions, server.Url(manifestPath).toString());
        // With Globals renamed the check fails while reading the bank, before any request window
        // or request to the content server. The program check must follow all the same.
        if (test.content == Content::FormFails)
            Module_Database::MainDatabase->Execute(QStringLiteral("ALTER TABLE Globals RENAME TO GlobalsAside"));
        // Zero is not today's date, so the daily check counts as due again. The comparison at the
        // end of the loop shows that it is marked as done even after a failure.
        Module_Preferences::SetLastUpdateCheckDateID(0);
        if (first) {
            // As the window opens: the check comes in a turn of its own, after the lookups started.
            Window().StartOpeningServices();
            // No window yet means the check was put off to a later turn of the event loop. The
            // counter below depends on that, since it can be connected only once the checker is
            // there.
            EXPECT_TRUE(dialogs->modalWindows.isEmpty());
        }
        ASSERT_NE(Window().Checker(), nullptr);
        int completions = 0;
        const auto counting = QObject::connect(Window().Checker(), &Tide::UpdateChecker::ExecuteAsyncComplete, [&] { ++completions; });
        // Here the counter is connected before the check starts, so a completion during the call
        // is counted too.
        if (!first)
            Module_Database::CheckForUpdates();
        first = false;
        ASSERT_TRUE(WaitFor([&] { return completions > 0; }));
        // The counter belongs to this pass of the loop while the checker lives on, so a connection
        // left in place would write to a variable that no longer exists.
        QObject::disconnect(counting);
        // Put back once the check has completed, so that the table is there again for whatever
        // reads the bank next.
        if (test.content == Content::FormFails)
            Module_Database::MainDatabase->Execute(QStringLiteral("ALTER TABLE GlobalsAside RENAME TO Globals"));
        EXPECT_EQ(PathsAsked(), Expected(test.content, true));
        const bool requestWindow = test.content != Content::Placeholder && test.content != Content::FormFails;
        EXPECT_EQ(dialogs->modalWindows, requestWindow ? QStringList{"ModalURLConnectionWindow"} : QStringList());
        if (requestWindow)
            EXPECT_EQ(dialogs->modalWindowTexts, QStringList{"Checking for updates..."});
        if (test.message.isEmpty()) {
            EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join('|').toStdString();
        } else {
            // A fatal check, because the next line reads the first box. The text is then searched
            // for a part of the message rather than compared whole.
            ASSERT_EQ(dialogs->messageBoxes.size(), 1);
            EXPECT_TRUE(dialogs->messageBoxes[0].contains(test.message)) << dialogs->messageBoxes[0].toStdString();
        }
        EXPECT_EQ(Module_Preferences::LastUpdateCheckDateID(), Module_Calendar::DateID(Module_Calendar::TodaysDate()));
        dialogs->modalResponders.clear();
    }
}

// Feeds update replies straight into the parser, without the server, and compares the stored rows
// with what the program holds in memory. The values noted beforehand are first shown to differ
// from the expected ones, so that a later match proves a change.
TEST_F(UpdatesEndToEndTest, AnUpdateRebuildsTheLookupsAndTheTopicColoursWithoutARestartAndTheGlossaryAtTheNextStart)
{
    OpenProgram();
    Window();
    LoadResourcesThread& lookups = LoadResourcesThread::Shared();
    // The lookups are filled by a thread, so they are read only after it has finished.
    ASSERT_TRUE(WaitFor([&] { return !lookups.isRunning(); }));
    auto& bank = *Module_Database::MainDatabase;
    const auto text = [](const QString& sql) { return Module_Database::SelectFirstText(sql, QStringLiteral("v")); };

    // What the program shows before: a keyword's meaning, two neighbouring topics' colours and
    // the definitions it links.
    const QString word = text(QStringLiteral("SELECT MIN(Word) AS v FROM SAQKeywords"));
    ASSERT_FALSE(word.isEmpty());
    ASSERT_TRUE(Module_Database::KeywordDict());
    const QString newMeaning = QStringLiteral("Corrected by the content update");
    ASSERT_NE(Module_Database::KeywordDict()->Lookup(word, QString()), newMeaning);
    // Two neighbours in one category are enough to swap. With orders 1 and 2 the update stores 2
    // and 1, and each topic should then take the colour the other one had.
    const auto topics = bank.Select(QStringLiteral("SELECT Topic_ID, TopicOrder FROM Topics WHERE Category_fID = "
                                                   "(SELECT MIN(Category_fID) FROM Topics) ORDER BY TopicOrder LIMIT 2"));
    ASSERT_EQ(topics->RecordCount(), 2);
    topics->MoveFirst();
    const qint64 first = topics->Integer(QStringLiteral("Topic_ID")), firstOrder = topics->Integer(QStringLiteral("TopicOrder"));
    topics->MoveNext();
    const qint64 second = topics->Integer(QStringLiteral("Topic_ID")), secondOrder = topics->Integer(QStringLiteral("TopicOrder"));
    ASSERT_TRUE(Module_Global::DBGroups);
    const QVariant firstColour = Module_Global::DBGroups->TopicColor(first, QStringLiteral("Color"));
    const QVariant secondColour = Module_Global::DBGroups->TopicColor(second, QStringLiteral("Color"));
    // Had both the same colour, the swap could not be seen and the later comparison would prove
    // nothing.
    ASSERT_NE(firstColour, secondColour);

    const auto definition = bank.Select(QStringLiteral("SELECT * FROM Concepts WHERE TypeFlag = 'Definition' LIMIT 1"));
    ASSERT_EQ(definition->RecordCount(), 1);
    definition->MoveFirst();
    QJsonObject newConcept;
    for (int column = 0; column < definition->FieldCount(); ++column)
        newConcept.insert(definition->Columns()[column], QJsonValue::fromVariant(definition->Field(column)));
    const QString newTitle = QStringLiteral("Zentrolytic clearance");
    // The copied definition needs its own id and title: the id so that it is added as a new
    // record, the title so that the lookup can be asked for it.
    newConcept.insert(QStringLiteral("Concept_ID"), text(QStringLiteral("SELECT MAX(Concept_ID) + 1 AS v FROM Concepts")).toLongLong());
    newConcept.insert(QStringLiteral("ConceptTitle"), newTitle);
    ASSERT_FALSE(Module_Database::DefinitionIdLookup()->HasKey(newTitle));

    const auto edit = [](qint64 id, const QJsonObject& data) {
        // The inner document travels as a string of JSON inside the outer one and not as a nested
        // object, so it is serialised here and then escaped when the whole reply is.
        return QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), id},
                           {QStringLiteral("Data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
    };
    const QJsonObject reply{
        {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
        {QStringLiteral("newrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("18 December 2026")},
                                                                     {QStringLiteral("ReleaseNotes"), QStringLiteral("silent update")},
                                                                     {QStringLiteral("NewRecordPackage_ID"), 600}}}},
        {QStringLiteral("Concepts"), QJsonArray{newConcept}},
        {QStringLiteral("editedrecordpackages"), QJsonArray{
            edit(70, {{QStringLiteral("tablename"), QStringLiteral("SAQKeywords")}, {QStringLiteral("primarykey"), QStringLiteral("Word")},
                      {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("Word"), word}, {QStringLiteral("Meaning"), newMeaning}}}}}),
            edit(71, {{QStringLiteral("tablename"), QStringLiteral("Topics")}, {QStringLiteral("primarykey"), QStringLiteral("Topic_ID")},
                      {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("Topic_ID"), first}, {QStringLiteral("TopicOrder"), secondOrder}},
                                                          QJsonObject{{QStringLiteral("Topic_ID"), second}, {QStringLiteral("TopicOrder"), firstOrder}}}}})}},
    };
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson()), false);
    // The count of edits matches the two packages, 70 and 71, and not the three rows they carry,
    // one keyword and two topics.
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 study note concept added\n2 Study Note edits made"});

    // Seen at once, without a restart; the keyword glossary, read once a run, at the next start.
    const auto stored = bank.Select(QStringLiteral("SELECT Meaning FROM SAQKeywords WHERE Word = ?"), {word});
    ASSERT_FALSE(stored->EndOfFile());
    // Read from the bank and not from the dictionary. Together with the check below it shows that
    // the correction is stored while the glossary in memory still has the old meaning.
    EXPECT_EQ(stored->Field(0).toString(), newMeaning);
    ASSERT_TRUE(Module_Database::KeywordDict());
    EXPECT_NE(Module_Database::KeywordDict()->Lookup(word, QString()), newMeaning);
    // DBGroups is reached through Module_Global again and not through a pointer kept from before
    // the update, so this also holds if the object was replaced.
    EXPECT_EQ(Module_Global::DBGroups->TopicColor(first, QStringLiteral("Color")), secondColour);
    EXPECT_EQ(Module_Global::DBGroups->TopicColor(second, QStringLiteral("Color")), firstColour);
    ASSERT_TRUE(WaitFor([&] { return !lookups.isRunning(); }));
    ASSERT_TRUE(Module_Database::DefinitionIdLookup());
    EXPECT_TRUE(Module_Database::DefinitionIdLookup()->HasKey(newTitle));

    // A later entry that cannot be read keeps nothing back, and the lookups follow the new records.
    const QString laterTitle = QStringLiteral("Quintessal threshold");
    // The query runs again and now counts the concept just added: if the highest id was 40, that
    // one became 41 and this one is 42.
    newConcept.insert(QStringLiteral("Concept_ID"), text(QStringLiteral("SELECT MAX(Concept_ID) + 1 AS v FROM Concepts")).toLongLong());
    newConcept.insert(QStringLiteral("ConceptTitle"), laterTitle);
    // The MCQ entry has an id and nothing else, so it cannot be applied, but the message can still
    // name it as 90. The concept sent along with it must be added regardless.
    const QJsonObject failing{
        {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
        {QStringLiteral("newrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("19 December 2026")},
                                                                     {QStringLiteral("ReleaseNotes"), QStringLiteral("silent update")},
                                                                     {QStringLiteral("NewRecordPackage_ID"), 601}}}},
        {QStringLiteral("Concepts"), QJsonArray{newConcept}},
        {QStringLiteral("usmcqupdates"), QJsonArray{QJsonObject{{QStringLiteral("mcqUpdateId"), 90}}}},
    };
    dialogs->messageBoxes.clear();
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(failing).toJson()), false);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 study note concept added\nMCQ update 90 cannot be read \u2013 ignored"});
    ASSERT_TRUE(WaitFor([&] { return !lookups.isRunning(); }));
    ASSERT_TRUE(Module_Database::DefinitionIdLookup());
    EXPECT_TRUE(Module_Database::DefinitionIdLookup()->HasKey(laterTitle));

    // The next start reads the corrected glossary.
    lookups.Stop();
    // The thread is stopped before the program closes, so it is not at work on things being taken
    // down. From here on the test uses the reopened program and plain copies such as word, not the
    // earlier bank reference.
    CloseProgram();
    OpenProgram();
    ASSERT_TRUE(Module_Database::KeywordDict());
    // The same bank is read afresh after the restart, so the meaning stored by the first update
    // now reaches the dictionary.
    EXPECT_EQ(Module_Database::KeywordDict()->Lookup(word, QString()), newMeaning);
}

} // namespace
