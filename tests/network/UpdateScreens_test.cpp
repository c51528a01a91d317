// The windows of the content update and of the downloads as the user sees them: the request
// window while a server stalls, the new-content notice, and the download window with rows
// done, failed and in progress. Nothing reaches past a window's right edge. With
// TARNWICK_SCREENSHOTS set to a folder each is also kept there as a picture for review
// (tools/screenshots/updates.sh).

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "network/NetworkTestSupport.h"
#include "platform/Dialogs.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"
#include "updates/ContentUpdateCheck.h"
#include "updates/DownloadWindow.h"
#include "updates/ModalURLConnectionWindow.h"
#include "updates/UpdateMessageWindow.h"
#include "updates/cc_Download.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Every test shares one server and the recorded dialogs of the base fixture. A window that blocks
// is handled by queuing a responder first, which then runs while the window is open; boxes
// recorded as text are built again afterwards for their pictures.
class UpdateScreensTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        // Replies set and requests counted by an earlier test must not carry over, as the tests
        // below check for exactly one request or for none.
        server.Reset();
        StartThemedProgramState();
        // An unset variable gives an empty string, which turns off the pictures but not the checks
        // in Save.
        folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
    }
    void TearDown() override
    {
        server.Reset();
        TarnwickTest::TearDown();
    }
    // The layout check comes before the folder is looked at, so it runs on every machine, with or
    // without pictures.
    void Save(QWidget& window, const char* name)
    {
        EXPECT_EQ(WidgetsPastTheRightEdge(window), QStringList()) << name;
        if (folder.isEmpty())
            return;
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        // The widget is painted into a pixmap and the .png ending picks the format. A failed
        // ASSERT leaves only this method; the calling test goes on.
        ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
        // Reading the file back shows that it holds a picture that can be decoded, which the
        // result of save alone does not.
        EXPECT_FALSE(QImage(path).isNull());
    }

    StandInServer& server = StandInServer::Started();
    QString folder;
};

TEST_F(UpdateScreensTest, RequestWindowAndNotice)
{
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server.SetReply(QStringLiteral("/update"), stall);
    // This has to be queued before RequestData, because that call returns only once the window is
    // closed, and the responder is what closes it.
    dialogs->modalResponders.push_back([this](QDialog& window) {
        // Waiting until the server holds the request makes the picture show a window that is
        // really waiting for an answer.
        ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
        Save(window, "updates-request.png");
        // Rejecting the window is the user's way out, and must come back as Cancelled although the
        // server never answered.
        window.reject();
    });
    ModalURLConnectionWindow request;
    const HTTPContent result = request.RequestData(QStringLiteral("POST"), QStringLiteral("a=1"),
                                                   server.Url(QStringLiteral("/update")).toString(), QStringLiteral("Checking for updates..."));
    EXPECT_EQ(result.Status, HTTPContent::Statuses::Cancelled);
    server.Reset();

    dialogs->modalResponders.push_back([this](QDialog& window) {
        Save(window, "updates-notice.png");
        // The button is found by its object name. findChild gives null for an unknown name and the
        // result is dereferenced here, so renaming the button means changing this line too.
        ClickWidget(*window.findChild<QPushButton*>(QStringLiteral("ActionPushButton")));
    });
    UpdateMessageWindow notice;
    QString notes = QStringLiteral("This release brings 40 new SAQs on renal physiology, corrected answers for twelve "
                                   "pharmacology MCQs and links to two new model-answer sources.\n\n");
    for (int line = 1; line <= 20; ++line)
        notes += QStringLiteral("- Change %1 of this release, described in a line long enough to wrap inside the area.\n").arg(line);
    // The returned word tells which way the notice was closed; "action" stands for the click made
    // by the responder above.
    EXPECT_EQ(notice.GetAction(QStringLiteral("New Content Added"), QStringLiteral("1 March 2027"), notes, QStringLiteral("OK"), false, QString()),
              QStringLiteral("action"));
}

// Release notes of a quarter of a megabyte on one line, and the message of a full disk.
TEST_F(UpdateScreensTest, LongNotesAndAFullDisk)
{
    dialogs->modalResponders.push_back([this](QDialog& window) {
        Save(window, "updates-long-notes.png");
        ClickWidget(*window.findChild<QPushButton*>(QStringLiteral("ActionPushButton")));
    });
    UpdateMessageWindow notice;
    // The 262,144 letters have no space between them, so wrapping at words finds no place to
    // break. This is the hardest case for the right-edge check in Save.
    const QString notes = QStringLiteral("New questions: ") + QString(256 * 1024, QLatin1Char('x'));
    notice.GetAction(QStringLiteral("New Content Added"), QStringLiteral("1 March 2027"), notes, QStringLiteral("OK"), false, QString());

    // No disk is filled here: the text is taken straight from the error module and shown in a box
    // that does not block, so no responder is needed.
    const std::unique_ptr<QMessageBox> box = Platform::MakeMessageBox(Module_ErrorHandling::DiskFullMessage(QStringLiteral("your tick")));
    box->show();
    Save(*box, "disk-full.png");
}

TEST_F(UpdateScreensTest, OfflineCheckAsksOnceInPlainWords)
{
    OpenBankCopy(TempRoot());
    // A fatal failure inside a helper ends only the helper, so the test has to ask for it and stop
    // before it uses a bank that did not open.
    ASSERT_FALSE(HasFatalFailure());
    Module_Global::App_().Set(AppClass::URL::SendUpdate, StandInServer::ClosedPortUrl(QStringLiteral("/update")).toString());
    // Nothing is clicked: the responder waits for the request window to go away by itself once the
    // connection has failed.
    dialogs->modalResponders.push_back([](QDialog& window) { WaitFor([&] { return !window.isVisible(); }); });
    // One answer is queued for one question; the count below proves that Cancel was not followed
    // by a second one.
    dialogs->dialogAnswers = {DialogButton::Cancel};
    Module_Database::MainDatabaseGetUpdates(Module_Database::UpdateEnum::globalupdate, true);
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    const std::unique_ptr<QMessageBox> dialog = Platform::MakeMessageDialog(dialogs->messageDialogs[0]);
    dialog->show();
    Save(*dialog, "updates-offline.png");
}

// What the server sent that could not be taken: a study-note edit that cannot be read and a
// link that is no web address are passed over and named; rows whose keys the bank holds
// already are the server's fault; an http:// server address is refused before anything is sent.
TEST_F(UpdateScreensTest, RefusedRepliesAndAddresses)
{
    OpenBankCopy(TempRoot());
    ASSERT_FALSE(HasFatalFailure());
    auto& bank = *Module_Database::MainDatabase;
    const auto first = [&](const char* sql) { return Module_Database::SelectFirstText(QLatin1String(sql), QStringLiteral("v")); };
    // The lowest keys really in the bank are used, so the good edit and the good link have rows to
    // land on whatever the bank holds.
    const QString saq = first("SELECT MIN(SAQ_ID) AS v FROM ShortAnswerQuestions");
    const QString conceptId = first("SELECT MIN(Concept_ID) AS v FROM Concepts");
    // Data is JSON text inside JSON, hence the escaped quotes. %1 becomes the question's key in
    // both links and %2 the concept's key. Package 42 names no primary key and link 8 has a
    // javascript: address, so each list holds one good entry and one to pass over.
    const QString reply = QStringLiteral(R"json({"updatetype": "globalupdate", "editedrecordpackages": [
        {"EditedRecordPackage_ID": 41, "Data": "{\"tablename\": \"Concepts\", \"primarykey\": \"Concept_ID\", \"data\": [{\"Concept_ID\": %2, \"ConceptTitle\": \"Starling forces\"}]}"},
        {"EditedRecordPackage_ID": 42, "Data": "{\"tablename\": \"Concepts\", \"data\": []}"}],
      "modelanswerlinks": [
        {"linkId": 7, "saqId": %1, "type": "LinkModelAnswer1", "url": "https://primarynotes.example/saq/2014A03.pdf"},
        {"linkId": 8, "saqId": %1, "type": "LinkModelAnswer2", "url": "javascript:alert(1)"}]})json")
                              .arg(saq, conceptId);
    Module_Database::MainDatabaseParseUpdateJSON(reply, true);
    const QString lo = first("SELECT MIN(LO_ID) AS v FROM LearningObjectives");
    // The row is made with a key that was just read from the bank, so adding it as a new record
    // must clash.
    const QJsonObject row = NewRecordRow(bank, QStringLiteral("LearningObjectives"), lo.toLongLong());
    Module_Database::MainDatabaseParseUpdateJSON(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("newrecordpackages"),
                                                     QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("1 March 2027")},
                                                                            {QStringLiteral("ReleaseNotes"), QStringLiteral("silent update")},
                                                                            {QStringLiteral("NewRecordPackage_ID"), 12}}}},
                                                    {QStringLiteral("LearningObjectives"), QJsonArray{row}}})
                              .toJson()),
        true);
    Module_Global::App_().Set(AppClass::URL::SendUpdate, server.PlainUrl(QStringLiteral("/update")).toString());
    dialogs->modalResponders.push_back([](QDialog& window) { WaitFor([&] { return !window.isVisible(); }); });
    Module_Database::MainDatabaseGetUpdates(Module_Database::UpdateEnum::globalupdate, true);
    // The server is running and would have recorded a request, so an empty list means that nothing
    // was sent.
    EXPECT_TRUE(server.Requests().isEmpty());
    // The shipped edition's placeholder server: said without a request window.
    Module_Global::App_().Set(AppClass::URL::SendUpdate, QStringLiteral("https://www.tarnwick.example/update"));
    Module_Database::MainDatabaseGetUpdates(Module_Database::UpdateEnum::globalupdate, true);

    // Each of the four calls above leaves one box, in the order of the calls. The ASSERT guards
    // the indexes 0 to 3 used from here on.
    ASSERT_EQ(dialogs->messageBoxes.size(), 4);
    // A bad entry does not stop the good one beside it: package 42 is named and 41 still counts as
    // one edit, link 8 is named and 7 is still added.
    EXPECT_EQ(dialogs->messageBoxes[0], QStringLiteral("Invalid JSON for edited record 42 \u2013 ignored\n1 Study Note edit made\n"
                                                       "Model answer link for SAQ %1 is not a web address \u2013 ignored\n"
                                                       "1 model answer link added").arg(saq));
    EXPECT_TRUE(dialogs->messageBoxes[1].contains(QLatin1String("the question bank already holds")));
    EXPECT_TRUE(dialogs->messageBoxes[2].contains(QLatin1String("http://"))) << dialogs->messageBoxes[2].toStdString();
    EXPECT_TRUE(dialogs->messageBoxes[3].contains(QLatin1String("not configured"))) << dialogs->messageBoxes[3].toStdString();
    // The names follow the order of the recorded boxes, so a new case needs its name at the same
    // place and a higher loop limit.
    const char* const names[] = {"updates-refused.png", "updates-server-data.png", "updates-insecure.png", "updates-not-configured.png"};
    for (int index = 0; index < 4; ++index) {
        const std::unique_ptr<QMessageBox> box = Platform::MakeMessageBox(dialogs->messageBoxes[index]);
        box->show();
        Save(*box, names[index]);
    }
}

TEST_F(UpdateScreensTest, DownloadWindowWithRowsDoneFailedAndInProgress)
{
    OpenBankCopy(TempRoot());
    ASSERT_FALSE(HasFatalFailure());
    auto& bank = *Module_Database::MainDatabase;
    KeepBankLinksOnThisMachine(bank);
    const qint64 saq = Module_Database::SelectFirstText(QStringLiteral("SELECT MIN(SAQ_ID) AS v FROM ShortAnswerQuestions"), QStringLiteral("v")).toLongLong();
    StandInReply done;
    done.body = "%PDF done";
    server.SetReply(QStringLiteral("/done.pdf"), done);
    // A server that sends no length: the size so far shows instead of a percentage.
    StandInReply stall;
    stall.body = QByteArray(500000, 's');
    stall.noLength = true;
    // The server sends 240,000 of the 500,000 bytes and then holds the connection, which the
    // window rounds to the "0.2MB so far" awaited below.
    stall.stallAfter = 240000;
    server.SetReply(QStringLiteral("/slow.pdf"), stall);
    // The three links give one file of each kind: done.pdf is served, gone.pdf has no reply set
    // and fails, slow.pdf stalls. The values are bound in the order of the question marks, with
    // the key last.
    bank.Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET LinkModelAnswer1 = ?, LinkModelAnswer2 = ?, LinkModelAnswer3 = ? WHERE SAQ_ID = ?"),
                 {server.Url(QStringLiteral("/done.pdf")).toString(), server.Url(QStringLiteral("/gone.pdf")).toString(),
                  server.Url(QStringLiteral("/slow.pdf")).toString(), saq});
    // A model answer on a placeholder host, as the shipped bank's are: told once in the log.
    bank.Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET LinkModelAnswer1 = 'https://primarynotes.example/saq/renal.pdf' "
                                "WHERE SAQ_ID = (SELECT MIN(SAQ_ID) FROM ShortAnswerQuestions WHERE SAQ_ID > ?)"), {saq});
    Module_Global::App_().Website = server.Url(QString()).toString();

    // A QPointer does not own the window but turns null if it is deleted elsewhere, so the delete
    // at the end is harmless in either case.
    QPointer<DownloadWindow> window = new DownloadWindow();
    ASSERT_TRUE(window->InitializeWindow());
    window->show();
    Save(*window, "updates-download-ready.png");
    ClickWidget(*window->DownloadAllPushButton());
    // The stalled file is the last to be fetched, so once this text shows, the counts of the rows
    // before it are final and can be compared.
    ASSERT_TRUE(WaitFor([&] { return window->FileStatusLabel()->text() == QLatin1String("Downloading: slow.pdf (0.2MB so far)"); }));
    // The rows go by link column. The first column holds done.pdf and the placeholder address, so
    // one of two arrived; the second holds only gone.pdf, which failed.
    EXPECT_EQ(window->Downloaders()[0]->ResourceStatusLabel()->text(), QStringLiteral("1 of 2 downloaded, 1 failed"));
    EXPECT_EQ(window->Downloaders()[1]->ResourceStatusLabel()->text(), QStringLiteral("0 of 1 downloaded, 1 failed"));
    Save(*window, "updates-download-running.png");

    // The end: how many could not be fetched, its message, the log inside the program (this
    // desktop has no text viewer), Download All for a retry.
    desktop->openSucceeds = false;
    bool completed = false;
    // The signal is connected and the log's responder queued before the stalled file is let go, or
    // the end of the run could come unseen.
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    dialogs->modalResponders.push_back([this](QDialog& log) {
        Save(log, "updates-download-log.png");
        log.accept();
    });
    server.Reset();   // with no length, the closed connection ends the stalled file
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_EQ(dialogs->modalWindows, QStringList{"TextWindow"});
    // The ASSERT protects the index 0 read on the next line.
    ASSERT_EQ(dialogs->messageBoxes, QStringList{"Downloads completed with some errors"});
    const std::unique_ptr<QMessageBox> end = Platform::MakeMessageBox(dialogs->messageBoxes[0]);
    end->show();
    Save(*end, "updates-download-end.png");
    // The two are renal.pdf on the placeholder host and gone.pdf. The cut-off slow.pdf is not
    // among them: without a length, a closed connection looks like the normal end of a file.
    EXPECT_EQ(window->FileStatusLabel()->text(), QStringLiteral("2 files could not be fetched"));
    EXPECT_TRUE(window->DownloadAllPushButton()->isEnabled());
    Save(*window, "updates-download-finished.png");
    delete window;
}

} // namespace
