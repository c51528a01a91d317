// The whole road in the real main window against the local stand-in server: a page's edit
// button opens the submission window, the user sends an MCQ correction, a link and a PDF
// answer, and Done brings what the server accepted onto the page shown.

#include "mainwindow/MainWindowTestSupport.h"
#include "network/NetworkTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "platform/Sqlite.h"
#include "submissions/UserSubmittedMCQUpdateWindow.h"
#include "submissions/UserSubmittedSAQUpdateWindow.h"
#include "support/PageTestSupport.h"
#include "support/StandInServer.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Both Done presses of the test ask this path, so AfterDone gives it a new reply for the second
// press and the path stands twice in the list of requests checked at the end.
const QString kE2EUpdatePath = QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php");

// The text as a script's string literal.
QString E2EScriptText(const QString& text)
{
    // A JSON document holds an array or an object at its top, not a bare string, so the text goes
    // into a one-item array whose brackets are then cut off. The text a"b becomes ["a\"b"], mid(1)
    // drops the opening bracket and chopped(1) the closing one, which leaves "a\"b" with its
    // quotes and escapes, ready to stand in a script.
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// The developer server's sample reply for `path` (tools/devserver/replies.json, what
// `./dev.sh server` serves), as the stand-in takes it; a path the file lacks fails the test.
StandInReply DevServerReply(const QString& path)
{
    // ASSERT macros need a function that returns void, so these checks are EXPECT and the function
    // runs on after a failure. An unreadable file gives empty bytes, hence an empty object, and
    // the second check then fails too and names the path.
    QFile file(TestSourceFolder() + QStringLiteral("/tools/devserver/replies.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject reply = QJsonDocument::fromJson(file.readAll()).object().value(path).toObject();
    EXPECT_FALSE(reply.isEmpty()) << path.toStdString();
    StandInReply served;
    // An entry that gives no status counts as 200. The body is held in the file as text and is
    // served as UTF-8 bytes.
    served.status = reply.value(QStringLiteral("status")).toInt(200);
    served.body = reply.value(QStringLiteral("body")).toString().toUtf8();
    served.contentType = reply.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Content-Type")).toString().toUtf8();
    return served;
}

// PressEdit must come before Refilled, because it notes the document number that Refilled compares
// with. AfterDone is called from inside the submission window's responder, just before Done is
// clicked.
class SubmissionsEndToEndTest : public MainWindowTest::Fixture {
protected:
    // The server's user-submitted content after Done; the request window closes itself.
    void AfterDone(const QJsonObject& update)
    {
        StandInReply reply;
        reply.body = QJsonDocument(update).toJson();
        server.SetReply(kE2EUpdatePath, reply);
        // The request window opens while Done is still being handled, so its responder has to be
        // queued beforehand. It does nothing but wait for the window to close by itself.
        dialogs->modalResponders.push_back([](QDialog& window) { WaitFor([&] { return !window.isVisible(); }); });
    }
    // Presses the page's edit button of the row, notes the document shown so its refill shows,
    // and waits until the window's responder has run.
    void PressEdit(AutoFocusHTMLViewer& viewer, const QString& kind, const QString& id)
    {
        // The count is taken before the click, so windows that earlier steps opened do not satisfy
        // the wait below.
        const qsizetype windows = dialogs->modalWindows.size();
        shownBefore = viewer.DocumentNumber();
        RunScript(viewer, QStringLiteral("document.querySelector(\".uebutton[data-uetype='%1'][data-id='%2']\").click()")
                              .arg(kind, id));
        // One edit brings two modal windows, the submission window and the request window that
        // Done opens. Asking also for an empty responder queue makes sure that both queued answers
        // were used. A failure here leaves this helper only, and the test goes on to its own
        // checks.
        ASSERT_TRUE(WaitFor([&] { return dialogs->modalWindows.size() >= windows + 2 && dialogs->modalResponders.empty(); }));
    }
    // A new document, loaded or taken into the page in place, has come whole and meets the condition.
    bool Refilled(AutoFocusHTMLViewer& viewer, const QString& condition)
    {
        // The old page may still be showing and complete, so a higher document number is asked for
        // first. The script runs only once that has come true, and the condition is then judged on
        // the new document.
        return WaitFor([&] { return viewer.DocumentNumber() > shownBefore && viewer.DocumentCompletedLoading && !viewer.Loading(); }) &&
               WaitForScript(viewer, QStringLiteral("document.readyState === 'complete' && (%1)").arg(condition));
    }
    // Set by PressEdit to the number of the document shown before the click; the refilled page
    // must have a higher one.
    quint64 shownBefore = 0;

    StandInServer& server = StandInServer::Started();
};

TEST_F(SubmissionsEndToEndTest, ACorrectionALinkAndAPDFSentFromThePagesAppearThereAfterDone)
{
    // The server object is not the fixture's own, so replies and requests left on it are cleared
    // first. The last check compares the whole list of requests, and a leftover would break it.
    server.Reset();
    OpenProgram();
    auto& bank = *Module_Database::MainDatabase;
    KeepBankLinksOnThisMachine(bank);
    AppClass& app = Module_Global::App_();
    app.Set(AppClass::URL::SendUpdate, server.Url(kE2EUpdatePath).toString());
    // std::pair deduces const char* for the paths. The three literals differ in length, and as
    // arrays they would give three different types, which one initializer list cannot hold.
    for (const auto& [address, path] : {std::pair{AppClass::URL::MCQUpdateSubmit, "/US/brevlo.us-mcqupdate-submit.php"},
                                        std::pair{AppClass::URL::ModelAnswerLinkSubmit, "/US/brevlo.us-modelanswerlink-submit.php"},
                                        std::pair{AppClass::URL::ModelAnswerUpload, "/US/brevlo.us-modelanswer-upload.php"}}) {
        // The developer server's own verdicts, so its walk-through shows each one accepted.
        app.Set(address, server.Url(QLatin1String(path)).toString());
        server.SetReply(QLatin1String(path), DevServerReply(QLatin1String(path)));
    }
    Window().show();

    // An MCQ correction from the MCQ list.
    AutoFocusHTMLViewer* viewer = ShowListPage(Module_Navigation::PageEnum::MCQs);
    ASSERT_NE(viewer, nullptr);
    // The id is read from the first MCQ edit button on the page, so the test does not depend on
    // which questions the bank holds or how the list is sorted.
    const QString mcq = RunScript(*viewer, QStringLiteral("document.querySelector(\".uebutton[data-uetype='mcq']\").dataset.id")).toString();
    ASSERT_FALSE(mcq.isEmpty());
    const QString corrected = QStringLiteral("Corrected by a candidate: the reason now names the baroreceptor reflex.");
    // The responder runs inside PressEdit, while the locals it captures by reference are still
    // alive. It is handed a plain QDialog, so the cast also checks that the edit button opened the
    // right kind of window. An ASSERT in here ends the responder, not the test.
    dialogs->modalResponders.push_back([&](QDialog& dialog) {
        auto* window = dynamic_cast<UserSubmittedMCQUpdateWindow*>(&dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MCQID(), mcq.toLongLong());
        window->ReasonTextArea()->setPlainText(corrected);
        ClickWidget(*window->SubmitPushButton());
        ASSERT_TRUE(WaitFor([&] { return !dialogs->messageBoxes.isEmpty(); }));
        // Taking the message out of the list leaves it empty, so the check after PressEdit sees
        // just the message that the update itself brings.
        EXPECT_EQ(dialogs->messageBoxes.takeFirst(), QStringLiteral("Thank you! Your update has been successfully submitted"));
        // The reply hands the correction back under the same question id, with the reason as
        // typed. That text is what the refilled page is searched for.
        AfterDone(QJsonObject{{QStringLiteral("updatetype"), QStringLiteral("usersubmitted")},
                              {QStringLiteral("usmcqupdates"),
                               QJsonArray{QJsonObject{{QStringLiteral("mcqUpdateId"), 31}, {QStringLiteral("mcqId"), mcq.toLongLong()},
                                                      {QStringLiteral("answer"), window->AnswerLabel()->text()},
                                                      {QStringLiteral("reason"), corrected}}}}});
        ClickWidget(*window->DonePushButton());
    });
    PressEdit(*viewer, QStringLiteral("mcq"), mcq);
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"UserSubmittedMCQUpdateWindow", "ModalURLConnectionWindow"}));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 MCQ update added"});
    EXPECT_TRUE(Refilled(*viewer, QStringLiteral("document.body.textContent.includes(%1)").arg(E2EScriptText(corrected))));

    // A link and a PDF answer from the SAQ list.
    dialogs->messageBoxes.clear();
    // Both lists start again from empty, so the checks below see the SAQ windows and messages
    // alone.
    dialogs->modalWindows.clear();
    viewer = ShowListPage(Module_Navigation::PageEnum::SAQs);
    ASSERT_NE(viewer, nullptr);
    const QString saq = RunScript(*viewer, QStringLiteral("document.querySelector(\".uebutton[data-uetype='saq']\").dataset.id")).toString();
    ASSERT_FALSE(saq.isEmpty());
    const QString link = QStringLiteral("https://www.primarynotes.org/saq/answer-%1.pdf").arg(saq);
    // The link goes first and the PDF second, and the final list of paths relies on that order.
    // The source menu is left as it opens, and the reply for Done files the link under
    // LinkModelAnswer1.
    dialogs->modalResponders.push_back([&](QDialog& dialog) {
        auto* window = dynamic_cast<UserSubmittedSAQUpdateWindow*>(&dialog);
        ASSERT_NE(window, nullptr);
        window->ModelAnswerURLTextField()->setText(link);
        ClickWidget(*window->ModelAnswerLinkSubmitPushButton());
        ASSERT_TRUE(WaitFor([&] { return !dialogs->messageBoxes.isEmpty(); }));
        EXPECT_EQ(dialogs->messageBoxes.takeFirst(), QStringLiteral("Thank you! Your link has been successfully submitted"));

        // The content begins with %PDF because the window looks at the file's bytes and refuses
        // others. The path is queued before the selection button is clicked, since the file dialog
        // takes its answer from that queue.
        const QString pdf = TempRoot() + QStringLiteral("/my answer.pdf");
        WriteFile(pdf, "%PDF-1.4 my own model answer");
        dialogs->fileAnswers.push_back(pdf);
        ClickWidget(*window->PDFSelectionPushButton());
        ClickWidget(*window->PDFUploadPushButton());
        ASSERT_TRUE(WaitFor([&] { return !dialogs->messageBoxes.isEmpty(); }));
        EXPECT_EQ(dialogs->messageBoxes.takeFirst(), QStringLiteral("Thank You! Your file was successfully uploaded"));

        // The folder is read from the window, so the answer comes back under the topic the window
        // itself worked out. One reply carries both the uploaded answer and the link, and one Done
        // brings both onto the page.
        AfterDone(QJsonObject{
            {QStringLiteral("updatetype"), QStringLiteral("usersubmitted")},
            {QStringLiteral("ussaqanswers"),
             QJsonArray{QJsonObject{{QStringLiteral("US_ID"), 77}, {QStringLiteral("SAQ_fID"), saq.toLongLong()},
                                    {QStringLiteral("AuthorNickname"), QStringLiteral("anonymous")},
                                    {QStringLiteral("DateSubmitted"), QStringLiteral("5 Sept 2026")},
                                    {QStringLiteral("PDFName"), QStringLiteral("my answer.pdf")},
                                    {QStringLiteral("TopicFolder"), window->TopicFolder}}}},
            {QStringLiteral("modelanswerlinks"),
             QJsonArray{QJsonObject{{QStringLiteral("linkId"), 901}, {QStringLiteral("saqId"), saq.toLongLong()},
                                    {QStringLiteral("type"), QStringLiteral("LinkModelAnswer1")}, {QStringLiteral("url"), link}}}}});
        ClickWidget(*window->DonePushButton());
    });
    PressEdit(*viewer, QStringLiteral("saq"), saq);
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"UserSubmittedSAQUpdateWindow", "ModalURLConnectionWindow"}));
    // Two things must show: the button for user-submitted answers of this question, and the link.
    // The link is searched for in innerHTML because an address may stand in an attribute, which
    // textContent leaves out. It holds no ampersand or quote that innerHTML would write
    // differently.
    EXPECT_TRUE(Refilled(*viewer, QStringLiteral("document.querySelector(\".mabutton[data-matype='us'][data-link='%1']\") !== null && "
                                                 "document.body.innerHTML.includes(%2)")
                                      .arg(saq, E2EScriptText(link))));
    const auto requests = server.Requests();
    QStringList paths;
    for (const StandInRequest& request : requests)
        paths << request.path;
    // Comparing the whole list in order also shows that nothing else was asked: each submission
    // went out once, and each Done brought one update request.
    EXPECT_EQ(paths, (QStringList{"/US/brevlo.us-mcqupdate-submit.php", kE2EUpdatePath, "/US/brevlo.us-modelanswerlink-submit.php",
                                  "/US/brevlo.us-modelanswer-upload.php", kE2EUpdatePath}));
}

} // namespace
