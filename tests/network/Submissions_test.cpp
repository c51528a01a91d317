// The two submission windows against the local stand-in server: what each exchange puts on
// the wire (fields, encoding, the multipart parts), how every kind of reply and failure is
// told, the checks that send nothing, and Done, which drops what is still under way.

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "network/NetworkTestSupport.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "submissions/MultipartForm.h"
#include "submissions/UserSubmittedMCQUpdateWindow.h"
#include "submissions/UserSubmittedSAQUpdateWindow.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QUrlQuery>

namespace {

const QString kMCQScript = QStringLiteral("/US/brevlo.us-mcqupdate-submit.php");
const QString kLinkScript = QStringLiteral("/US/brevlo.us-modelanswerlink-submit.php");
// Two kinds of submission end here: PDF files as a multipart form, and links to other websites as
// a plain form with saqLinkUpload and the page's title.
const QString kUploadScript = QStringLiteral("/US/brevlo.us-modelanswer-upload.php");
// What the client says of an http:// address, in every window that sends.
const QString kNothingSentInTheClear = QStringLiteral(
    "Nothing was sent: the server's address begins with http:// instead of https://, and a connection that is not "
    "secure would carry the request in the clear.");
const QString kUpdateScript = QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php");

// SetUp points the edition's four addresses at the local server, fixes the clock and listens to
// the diagnostic notes; TearDown undoes what is global. Message boxes gather in one list, and
// seenMessages marks how far a test has read it, so each expected message has to be taken in turn.
class SubmissionsTest : public NetworkStoresTest {
protected:
    void SetUp() override
    {
        NetworkStoresTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the code below would go on with a fixture that is only half set up.
        if (HasFatalFailure())
            return;
        AppClass& app = Module_Global::App_();
        app.Set(AppClass::URL::MCQUpdateSubmit, server.Url(kMCQScript).toString());
        app.Set(AppClass::URL::ModelAnswerLinkSubmit, server.Url(kLinkScript).toString());
        app.Set(AppClass::URL::ModelAnswerUpload, server.Url(kUploadScript).toString());
        app.Set(AppClass::URL::SendUpdate, server.Url(kUpdateScript).toString());
        // Change summaries and upload dates contain today's date, so the clock stands at 5
        // September 2026 and the tests can expect exact texts.
        Clock::SetNow([] { return QDateTime(QDate(2026, 9, 5), QTime(10, 30)); });
        previousWatcher = Module_ErrorHandling::SetDebugWatcher([this](const QString& message) { notes << message; });
    }
    void TearDown() override
    {
        // The watcher installed in SetUp captures this fixture, so it has to be replaced before
        // the fixture is destroyed.
        Module_ErrorHandling::SetDebugWatcher(previousWatcher);
        Clock::SetNow({});
        // Some tests cut these shared time limits to one second. They are put back here rather
        // than in the tests, because TearDown also runs after a test that stopped at a failed
        // ASSERT.
        UserSubmittedWindowParts::TimeoutSeconds = 60;
        UserSubmittedWindowParts::TitleTimeoutSeconds = 20;
        NetworkStoresTest::TearDown();
    }

    // The reply stays in force for later requests to the same path; the first MCQ test sends twice
    // on one call.
    void Answer(const QString& path, const QByteArray& body, int status = 200)
    {
        StandInReply reply;
        reply.status = status;
        reply.body = body;
        server.SetReply(path, reply);
    }
    // Waits for the next message box and answers it.
    QString NextMessage()
    {
        // The wait is for a box beyond those already read, so a box that came earlier but was not
        // yet read is returned at once. If none comes, the returned text makes the caller's
        // comparison fail with a readable value.
        const qsizetype before = seenMessages;
        if (!WaitFor([&] { return dialogs->messageBoxes.size() > before; }))
            return QStringLiteral("(no message)");
        // Reading moves the mark on by one. Tests that expect a message at once read it with
        // value(seenMessages++) instead, which gives an empty string, not an index out of range,
        // when no box was shown.
        return dialogs->messageBoxes.at(seenMessages++);
    }
    // The leading colons are needed: inside the class this member hides the free function of the
    // same name. The list is returned by value, so one that a test holds can be compared with
    // requests that come later.
    QList<StandInRequest> RequestsTo(const QString& path) { return ::RequestsTo(server, path); }
    // The statement must name its result column v. A result that is no number turns into 0.
    qint64 FirstId(const char* sql) { return Module_Database::SelectFirstText(QLatin1String(sql), QStringLiteral("v")).toLongLong(); }
    QString Passkey() const { return Module_Global::App_().PHPPasskey; }

    // One way the server can answer, or fail to.
    struct ReplyCase {
        // The cases fill these fields by position, so a new field belongs at the end with a
        // default value. Link cases, for example, mostly stop after the message and leave note
        // empty and plain false.
        const char* name;
        int status;
        QByteArray body;
        // When set, this wins over plain in Serve, and the request goes to a port where nothing
        // listens; status and body then play no part.
        bool closedPort;
        bool stall;
        QString message;   // what the user is told
        QString note {};   // what the diagnostic hook is told, when not empty
        bool plain = false;   // the address begins with http://
    };
    // Serves the case at `path` with the edition's address pointing there (or at a closed port).
    void Serve(const ReplyCase& c, AppClass::URL address, const QString& path)
    {
        // Clearing comes before the new reply is set, so that the reply stays and the requests and
        // notes seen afterwards belong to this case alone.
        server.Reset();
        notes.clear();
        StandInReply reply;
        reply.status = c.status;
        reply.body = c.body;
        reply.stallBeforeHeaders = c.stall;
        server.SetReply(path, reply);
        Module_Global::App_().Set(address, (c.closedPort ? StandInServer::ClosedPortUrl(path)
                                            : c.plain    ? server.PlainUrl(path)
                                                         : server.Url(path)).toString());
    }

    // The number of message boxes the test has already read. Comparing it with the size of the
    // list at the end of a test shows that no further message came.
    qsizetype seenMessages = 0;
    QStringList notes;
    Module_ErrorHandling::DebugWatcher previousWatcher;
};

// ---- MCQ corrections ----

class MCQCorrectionTest : public SubmissionsTest {
protected:
    // Takes the question with the lowest id and gives it a known answer and reason, so the tests
    // know what the window starts from whatever the bank contains.
    void SetUp() override
    {
        SubmissionsTest::SetUp();
        if (HasFatalFailure())
            return;
        mcq = FirstId("SELECT MIN(MCQ_ID) AS v FROM MultipleChoiceQuestions");
        Store("B", "The stored reason.");
    }
    // Tests call this before Open, since the window shows the stored answer and reason when it
    // opens. The values are bound as parameters, so quotes in them do no harm to the statement.
    void Store(const QString& answer, const QString& reason)
    {
        Bank().Execute(QStringLiteral("UPDATE MultipleChoiceQuestions SET Answer = ?, Reason = ? WHERE MCQ_ID = ?"),
                       {answer, reason, mcq});
    }
    // The window is shown without a modal loop, so the test keeps control and can press its
    // buttons and look at it between the steps. The load check is EXPECT because the function
    // returns a value.
    std::unique_ptr<UserSubmittedMCQUpdateWindow> Open()
    {
        auto window = std::make_unique<UserSubmittedMCQUpdateWindow>(mcq);
        EXPECT_TRUE(window->IsLoaded());
        window->show();
        return window;
    }
    qint64 mcq = 0;
};

// Follows one correction from the stored B to D: the window's state before, during and after the
// send, then the exact form the server received, and last a second send of the same correction.
TEST_F(MCQCorrectionTest, SendsTheChosenLetterAndTheReasonWithItsSummaryAsOneEncodedForm)
{
    // The outer spaces must be gone from the summary, while & and = have to survive the form
    // encoding.
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral("  Owl & Co=1 "));
    // A verdict of success wins: the error message that comes with it is not shown.
    Answer(kMCQScript, R"({"insertdatabasesuccess": true, "errormessage": "ignored"})");
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Submit an MCQ Correction"));
    // Options count from 0 for A, so the stored B is option 1 and the click on option 3 below
    // chooses D.
    EXPECT_TRUE(window->Option(1)->isChecked());
    EXPECT_EQ(window->AnswerLabel()->text(), QStringLiteral("B"));
    EXPECT_EQ(window->ReasonTextArea()->toPlainText(), QStringLiteral("The stored reason."));
    EXPECT_TRUE(window->Option(0)->text().startsWith(QLatin1String("A. ")));

    window->Option(3)->click();
    EXPECT_EQ(window->AnswerLabel()->text(), QStringLiteral("D"));
    window->ReasonTextArea()->setPlainText(QStringLiteral("Because a=b & c; see\n100% of \"cases\"."));
    // The click returns before the reply is dealt with. The checks of the waiting state must
    // therefore stand before NextMessage, whose wait lets the reply in.
    window->SubmitPushButton()->click();
    // Sent and waiting: the inputs are off, the status is on.
    EXPECT_FALSE(window->Option(0)->isEnabled());
    EXPECT_FALSE(window->ReasonTextArea()->isEnabled());
    EXPECT_TRUE(window->MCQSubmitStatusLabel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->MCQSubmitStatusLabel()->text(), QStringLiteral("Contacting server..."));
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your update has been successfully submitted"));
    EXPECT_FALSE(window->MCQSubmitStatusLabel()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->MCQSubmitProgressWheel()->isVisibleTo(window.get()));
    // The options stay off after success, but the submit button still works, as the second send
    // below shows.
    EXPECT_FALSE(window->Option(2)->isEnabled());

    const auto requests = RequestsTo(kMCQScript);
    ASSERT_EQ(requests.size(), 1);
    const StandInRequest& sent = requests[0];
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_TRUE(sent.Header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    // The summary is the first line of the reason field, and the user's own text follows after a
    // line break, with its own line break and quotes untouched.
    const QString reason = QStringLiteral("Answer changed from B to D and reason modified by Owl & Co=1 on 5 Sept 2026\n"
                                          "Because a=b & c; see\n100% of \"cases\".");
    // The fields are compared as a list, so their order counts as well as their values. The app's
    // name goes in lower case here.
    EXPECT_EQ(sent.FormFields(), (QList<QPair<QString, QString>>{{"activeApp", Module_Global::App_().Name.toLower()},
                                                                 {"passkey", Passkey()},
                                                                 {"mcqId", QString::number(mcq)},
                                                                 {"answer", "D"},
                                                                 {"reason", reason}}));
    // Percent-encoded as one URL component: the "&" and "=" of the texts cannot split the form.
    EXPECT_TRUE(sent.body.endsWith("&reason=" + QUrl::toPercentEncoding(reason)));

    // After a verdict the same correction can be sent again.
    window->SubmitPushButton()->click();
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your update has been successfully submitted"));
    EXPECT_EQ(RequestsTo(kMCQScript).size(), 2);
    // The second body equals the first byte for byte. The summary is thus built anew from the
    // stored answer and the typed text; it is not put on top of the earlier summary.
    EXPECT_EQ(RequestsTo(kMCQScript)[1].body, sent.body);
}

TEST_F(MCQCorrectionTest, AHundredKilobyteReasonTravelsWhole)
{
    Answer(kMCQScript, R"({"insertdatabasesuccess": true})");
    auto window = Open();
    QString reason;
    // The piece is 26 characters long, so the loop ends after 3939 copies with 102414 characters,
    // the first total not below 102400. The raised plus signs take three bytes each in UTF-8 and
    // nine characters once percent-encoded, so the body sent is a good deal larger.
    while (reason.size() < 100 * 1024)
        reason += QStringLiteral("Na\u207a/K\u207a-ATPase & co = 3:2; ");
    window->ReasonTextArea()->setPlainText(reason);
    window->SubmitPushButton()->click();
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your update has been successfully submitted"));
    ASSERT_EQ(RequestsTo(kMCQScript).size(), 1);
    // The summary stands before the line break, so the check looks at the end of the field. The
    // text ends in a space, which has to arrive too.
    EXPECT_TRUE(RequestsTo(kMCQScript)[0].Field("reason").endsWith(QStringLiteral("\n") + reason));
}

// Calls the static function directly with its own nickname and date, so no window, stored
// preference or clock takes part.
TEST_F(MCQCorrectionTest, TheChangeSummaryNamesWhatChanged)
{
    // The rows cover the three wordings: an empty stored answer is written as null, a change of
    // both parts joins them in one sentence, and an unchanged letter leaves the reason alone to be
    // named.
    struct Case {
        const char* stored;
        const char* chosen;
        bool reasonChanged;
        const char* nickname;
        const char* summary;
    } const cases[] = {
        {"", "C", false, "Owl", "Answer changed from null to C by Owl on 5 Sept 2026"},
        {"B", "D", true, "Owl", "Answer changed from B to D and reason modified by Owl on 5 Sept 2026"},
        {"B", "B", true, "anonymous", "Reason modified by anonymous on 5 Sept 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(UserSubmittedMCQUpdateWindow::ReasonWithSummary(c.stored, c.chosen, c.reasonChanged, c.nickname, QDate(2026, 9, 5),
                                                                  QStringLiteral("why")),
                  QLatin1String(c.summary) + QStringLiteral("\nwhy"));
    }
}

// Walks through three stored answers: none, a lower-case letter, and a text that is no letter. In
// the first two, a refused press is followed by a good one, and the count of one request shows
// that the refused press sent nothing.
TEST_F(MCQCorrectionTest, WithoutAStoredLetterNothingIsChosenAndChecksRefuseBeforeSending)
{
    // A nickname of nothing but spaces counts as none, so the summary names "anonymous".
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral("   "));
    Answer(kMCQScript, R"({"insertdatabasesuccess": true})");
    Store("", "Old");
    {
        auto window = Open();
        for (int option = 0; option < 5; ++option)
            EXPECT_FALSE(window->Option(option)->isChecked()) << option;
        EXPECT_EQ(window->AnswerLabel()->text(), QStringLiteral("none"));
        window->SubmitPushButton()->click();
        // The refusal is told inside the click, so the message is read without waiting. The inputs
        // stay on, and the user can choose an answer and press again.
        EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QStringLiteral("You need to select an answer"));
        EXPECT_TRUE(window->Option(0)->isEnabled());
        // A, the first letter, can be chosen straight away.
        window->Option(0)->click();
        EXPECT_EQ(window->AnswerLabel()->text(), QStringLiteral("A"));
        window->SubmitPushButton()->click();
        EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your update has been successfully submitted"));
        ASSERT_EQ(RequestsTo(kMCQScript).size(), 1);
        // The stored reason was not edited, so the summary speaks of the answer alone, yet the old
        // text still travels below it.
        EXPECT_EQ(RequestsTo(kMCQScript)[0].Field("reason"), QStringLiteral("Answer changed from null to A by anonymous on 5 Sept 2026\nOld"));
    }
    // The requests must be counted from zero again for the second part. The clearing takes the
    // reply with it, so the reply is set anew.
    server.Reset();
    Answer(kMCQScript, R"({"insertdatabasesuccess": true})");

    // Letter case alone is no change, of the answer or of the reason.
    Store("c", "Old reason");
    auto window = Open();
    EXPECT_TRUE(window->Option(2)->isChecked());
    // The lower-case c ticks option 2, while the label shows the letter as it is stored.
    EXPECT_EQ(window->AnswerLabel()->text(), QStringLiteral("c"));
    window->ReasonTextArea()->setPlainText(QStringLiteral("OLD REASON"));
    window->SubmitPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QStringLiteral("Neither the answer nor reason has been modified"));
    EXPECT_TRUE(window->ReasonTextArea()->isEnabled());
    // Only the reason edited: the stored letter travels as it is.
    window->ReasonTextArea()->setPlainText(QStringLiteral("A new reason"));
    window->SubmitPushButton()->click();
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your update has been successfully submitted"));
    ASSERT_EQ(RequestsTo(kMCQScript).size(), 1);
    // The letter goes out as the stored c and not as the option's C, because the user did not
    // choose an answer.
    EXPECT_EQ(RequestsTo(kMCQScript)[0].Field("answer"), QStringLiteral("c"));
    EXPECT_TRUE(RequestsTo(kMCQScript)[0].Field("reason").startsWith(QLatin1String("Reason modified by anonymous")));

    // A stored answer that is no letter chooses nothing and is shown as stored.
    Store("AB", "x");
    // The two letters AB match no option, so no button is ticked, yet the label does not fall back
    // to "none" as it does for an empty answer.
    auto other = Open();
    EXPECT_EQ(other->AnswerLabel()->text(), QStringLiteral("AB"));
    for (int option = 0; option < 5; ++option)
        EXPECT_FALSE(other->Option(option)->isChecked()) << option;
}

// Each case opens a window, sends one correction and expects exactly one message. The notes of the
// diagnostic hook are searched for the passkey in the same loop, so each kind of failure is
// covered.
TEST_F(MCQCorrectionTest, EveryReplyAndFailureIsToldAndThePasskeyNeverNoted)
{
    // The status is judged before the body: the first case carries a verdict of success and still
    // fails on its 500. With status 200, a body that is no JSON object gives the bare "There was
    // an error. ", and a refusal adds its errormessage, while the debugmessage goes to the
    // diagnostic hook and not to the user.
    const ReplyCase cases[] = {
        {"server error", 500, R"({"insertdatabasesuccess": true})", false, false,
         "The server had a problem and did not take the correction (HTTP status 500). Please try again later.", ""},
        {"moved", 302, "", false, false, "The server did not take the correction (HTTP status 302). Please try again later.", ""},
        {"larger than the server takes", 413, "", false, false, "The correction is too large for the server to accept.", ""},
        {"not JSON", 200, "OK", false, false, "There was an error. ", ""},
        {"HTML", 200, "<html><body>Error</body></html>", false, false, "There was an error. ", ""},
        {"a list", 200, "[true]", false, false, "There was an error. ", ""},
        {"refused", 200, R"({"errormessage": "Duplicate", "debugmessage": "row 7 exists"})", false, false,
         "There was an error. Duplicate", "row 7 exists"},
        {"refused without a word", 200, "{}", false, false, "There was an error. ", ""},
        {"offline", 200, "", true, false, "The server could not be reached. Please check your internet connection and try again.", ""},
        {"stall", 200, "", false, true, "The server stopped answering. Please try again later.", ""},
        {"an http:// address", 200, "", false, false, kNothingSentInTheClear, "", true},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Short only for the stall, which it ends: a loaded machine may keep the others silent
        // for a while, and they must still end their own way.
        UserSubmittedWindowParts::TimeoutSeconds = c.stall ? 1 : 60;
        Serve(c, AppClass::URL::MCQUpdateSubmit, kMCQScript);
        // A fresh window for each case starts with its inputs on. After a send they may be off,
        // and click() on a disabled button does nothing.
        auto window = Open();
        // The stored answer is B, so choosing E is a change and the press gets past the check for
        // unmodified corrections.
        window->Option(4)->click();
        window->SubmitPushButton()->click();
        EXPECT_EQ(NextMessage(), c.message);
        for (const StandInRequest& request : server.Requests())
            EXPECT_NE(request.listener, QStringLiteral("plain"));
        EXPECT_FALSE(window->MCQSubmitStatusLabel()->isVisibleTo(window.get()));
        EXPECT_EQ(window->MCQSubmitStatusLabel()->text(), QString());
        if (!c.note.isEmpty()) {
            // The wanted note needs only to be among those gathered, since other code may write
            // notes of its own.
            EXPECT_TRUE(notes.contains(c.note)) << notes.join(" | ").toStdString();
        }
        for (const QString& note : notes)
            EXPECT_FALSE(note.contains(Passkey())) << note.toStdString();
        // With the one message read, the list must hold nothing more: a failure is told once.
        EXPECT_EQ(dialogs->messageBoxes.size(), seenMessages);
    }
}

TEST_F(MCQCorrectionTest, APlaceholderServerIsToldAsNotConfiguredAndSentNothing)
{
    // The shipped edition's address: the guard every test runs under fails it at a lookup.
    Module_Global::App_().Set(AppClass::URL::MCQUpdateSubmit, QStringLiteral("https://www.tarnwick.example") + kMCQScript);
    auto window = Open();
    window->Option(4)->click();
    window->SubmitPushButton()->click();
    // The message names the host alone, without the script's path. The button stays on afterwards,
    // and the empty request list shows that nothing reached the local server either.
    EXPECT_EQ(NextMessage(),
              QStringLiteral("Nothing was sent: www.tarnwick.example is a placeholder address, not configured in this edition."));
    EXPECT_TRUE(window->SubmitPushButton()->isEnabled());
    EXPECT_TRUE(server.Requests().isEmpty());
}

// Covers two things that must not happen, a second request and a late message. Both can be judged
// only after later traffic has gone through, which is why the test ends with a probe.
TEST_F(MCQCorrectionTest, ASecondPressWhileWaitingSendsNothingAndDoneDropsTheWait)
{
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server.SetReply(kMCQScript, stall);
    // Done asks for the user-submitted content at this path, so a reply must be ready there before
    // Done is pressed.
    Answer(kUpdateScript, R"({"updatetype": "usersubmitted"})");
    auto window = Open();
    window->Option(0)->click();
    window->SubmitPushButton()->click();
    // The second press must meet a request that is really under way, so the test first waits until
    // the server has received it.
    ASSERT_TRUE(WaitFor([&] { return RequestsTo(kMCQScript).size() == 1; }));
    window->SubmitPushButton()->click();
    // Done: the window goes, the user-submitted content is asked for in its own window, and the
    // stalled correction tells nothing.
    dialogs->modalResponders.push_back([](QDialog& request) { WaitFor([&] { return !request.isVisible(); }); });
    // The click comes back after the request window has closed, so the results of the whole Done
    // can be checked straight after it without waiting.
    window->DonePushButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"ModalURLConnectionWindow"});
    ASSERT_EQ(RequestsTo(kUpdateScript).size(), 1);
    EXPECT_EQ(RequestsTo(kUpdateScript)[0].Field("updateType"), QStringLiteral("usersubmitted"));
    // The stalled connection is closed by now; whatever its end would bring comes before the probe.
    server.ReleaseStalls();
    // Something that does not happen cannot be waited for. The probe is a request made last, and
    // once it is through, a second correction or a message from the dropped one would have shown
    // up.
    ASSERT_TRUE(ProbeLast(server));
    EXPECT_EQ(RequestsTo(kMCQScript).size(), 1);
    EXPECT_EQ(dialogs->messageBoxes, QStringList());
}

// The window object can be built for an unknown id, but IsLoaded is then false. ShowModal gives
// the message in place of opening, so no modal window is recorded.
TEST_F(MCQCorrectionTest, AQuestionThatIsNotInTheBankOpensNoWindow)
{
    UserSubmittedMCQUpdateWindow window(987654321);
    EXPECT_FALSE(window.IsLoaded());
    window.ShowModal();
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"This question is not in the question bank."});
}

// ---- SAQ model answers: the window ----

class SAQSubmissionTest : public SubmissionsTest {
protected:
    // Takes the SAQ with the lowest id; unlike the MCQ tests, this leaves its stored data as it
    // is, and a test that needs certain data writes it itself.
    void SetUp() override
    {
        SubmissionsTest::SetUp();
        if (HasFatalFailure())
            return;
        saq = FirstId("SELECT MIN(SAQ_ID) AS v FROM ShortAnswerQuestions");
    }
    std::unique_ptr<UserSubmittedSAQUpdateWindow> Open()
    {
        auto window = std::make_unique<UserSubmittedSAQUpdateWindow>(saq);
        EXPECT_TRUE(window->IsLoaded());
        window->show();
        return window;
    }
    // Picks the source by the tag stored with the menu entry, not by its caption, which comes from
    // the edition. For a missing tag findData gives -1, nothing is then selected, and the check
    // reports it.
    void Choose(UserSubmittedSAQUpdateWindow& window, const QString& tag)
    {
        QComboBox* menu = window.ModelAnswerLinkPopupMenu();
        menu->setCurrentIndex(menu->findData(tag));
        ASSERT_EQ(menu->currentData().toString(), tag);
    }
    // Fills in the address and presses the button without waiting. The caller reads the outcome,
    // at once for a refusal and through NextMessage for a reply.
    void SubmitLink(UserSubmittedSAQUpdateWindow& window, const QString& address)
    {
        window.ModelAnswerURLTextField()->setText(address);
        window.ModelAnswerLinkSubmitPushButton()->click();
    }
    qint64 saq = 0;
};

TEST_F(SAQSubmissionTest, OpensOnTheQuestionsFirstTopicAndMailsAnErrorReport)
{
    // Links out of order: the lowest link id names the topic.
    Bank().Execute(QStringLiteral("DELETE FROM tblJoinSubtopicSAQ WHERE SAQ_fID = ?"), {saq});
    const qint64 firstSubtopic = FirstId("SELECT MIN(Subtopic_ID) AS v FROM Subtopics");
    const qint64 lastSubtopic = FirstId("SELECT MAX(Subtopic_ID) AS v FROM Subtopics");
    // The two links are stored against the order of their subtopics: 900002 holds the first
    // subtopic and 900001 the last. The window must follow the lower link id and so name the last
    // subtopic's topic; going by the lowest subtopic id would give the first one.
    Bank().Execute(QStringLiteral("INSERT INTO tblJoinSubtopicSAQ (Join_ID, SAQ_fID, Subtopic_fID) VALUES (900002, ?, ?), (900001, ?, ?)"),
                   {saq, firstSubtopic, saq, lastSubtopic});
    // The ampersand, question mark and line break in the text would cut or split a mailto address
    // if they were not encoded.
    Bank().Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET PaperQuestionNo = '2014A 03', Question = 'Rate & rhythm?\nExplain.' "
                                  "WHERE SAQ_ID = ?"),
                   {saq});
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Submit an SAQ Update"));
    // The folder is the word "topic" followed directly by the topic's id, so an id of 7 would give
    // "topic7".
    EXPECT_EQ(window->TopicFolder,
              QStringLiteral("topic") + Module_Database::SelectFirstText(QStringLiteral("SELECT Topic_fID AS v FROM Subtopics WHERE Subtopic_ID = %1")
                                                                             .arg(lastSubtopic),
                                                                         QStringLiteral("v")));
    EXPECT_EQ(window->ModelAnswerLinkPopupMenu()->currentText(), Module_Global::App_().ModelAnswers["ModelAnswer1Name"]);
    // Three sources named by the edition come first, and the entry for other websites stands last
    // at index 3.
    EXPECT_EQ(window->ModelAnswerLinkPopupMenu()->count(), 4);
    EXPECT_EQ(window->ModelAnswerLinkPopupMenu()->itemData(3).toString(), QStringLiteral("OtherLink"));
    EXPECT_FALSE(window->PDFSelectionTextField()->isEnabled());
    EXPECT_FALSE(window->ModelAnswerLinkStatusLabel()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->PDFUploadStatusLabel()->isVisibleTo(window.get()));

    window->ReportBugButton()->click();
    ASSERT_EQ(desktop->openedURLs.size(), 1);
    const QString mail = desktop->openedURLs[0];
    ASSERT_TRUE(mail.startsWith(QStringLiteral("mailto:") + QUrl::toPercentEncoding(Module_Global::App_().SupportEmail) + "?subject="));
    // Everything after the first question mark is the query. Full decoding turns the encoded
    // characters back, so subject and body can be compared as plain text.
    const QUrlQuery query(mail.section(QLatin1Char('?'), 1));
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Error Report - SAQ_ID %1").arg(saq));
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              QStringLiteral("SAQ_ID: %1\n2014A 03 Rate & rhythm?\nExplain.\n\n").arg(saq));
    // Without a mail program the user is told and given the e-mail to copy.
    desktop->openSucceeds = false;
    // The answer to the dialog is set before the press, because the dialog is answered while the
    // click is being handled. Action stands for copying, and the clipboard is checked below.
    dialogs->dialogAnswers = {DialogButton::Action};
    window->ReportBugButton()->click();
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("No mail program opened the e-mail"));
    // The call to arg applies to the last literal alone and fills both of its %1 places, so the
    // support address is not searched for placeholders.
    const QString email = QStringLiteral("To: ") + Module_Global::App_().SupportEmail +
                          QStringLiteral("\nSubject: Error Report - SAQ_ID %1\n\nSAQ_ID: %1\n2014A 03 Rate & rhythm?\nExplain.\n\n").arg(saq);
    EXPECT_TRUE(dialogs->messageDialogs[0].explanation.endsWith(email));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), email);
    desktop->openSucceeds = true;
    EXPECT_TRUE(window->isVisible());

    // A question without subtopic links opens on the bare folder name.
    Bank().Execute(QStringLiteral("DELETE FROM tblJoinSubtopicSAQ WHERE SAQ_fID = ?"), {saq});
    // With the links deleted there is no topic id to add, and the window still loads.
    EXPECT_EQ(Open()->TopicFolder, QStringLiteral("topic"));
}

TEST_F(SAQSubmissionTest, StatusAreasShowTheirDefaultTextsAndHideEmpty)
{
    auto window = Open();
    // The kind is matched without regard to case, as "PDF" and "pdf" or "link" and "Link" show.
    // Switching an area on with an empty text puts in that area's default text and, for a PDF,
    // sets the bar to 0.
    window->ToggleStatusBars(true, QStringLiteral("PDF"), QString());
    EXPECT_TRUE(window->PDFUploadStatusLabel()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->PDFUploadProgressBar()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->PDFUploadProgressWheel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->PDFUploadStatusLabel()->text(), QStringLiteral("Sending file..."));
    EXPECT_EQ(window->PDFUploadProgressBar()->value(), 0);
    window->ToggleStatusBars(true, QStringLiteral("link"), QString());
    EXPECT_EQ(window->ModelAnswerLinkStatusLabel()->text(), QStringLiteral("Contacting server..."));
    EXPECT_TRUE(window->ModelAnswerLinkProgressWheel()->isVisibleTo(window.get()));
    // A kind that is neither PDF nor link changes nothing, so the link area switched on above
    // stays visible.
    window->ToggleStatusBars(false, QStringLiteral("viva"), QString());
    EXPECT_TRUE(window->ModelAnswerLinkStatusLabel()->isVisibleTo(window.get()));
    // When an area is switched off, the text passed in is dropped and the label is emptied as well
    // as hidden.
    window->ToggleStatusBars(false, QStringLiteral("pdf"), QStringLiteral("ignored"));
    window->ToggleStatusBars(false, QStringLiteral("Link"), QString());
    EXPECT_FALSE(window->PDFUploadStatusLabel()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->PDFUploadProgressBar()->isVisibleTo(window.get()));
    EXPECT_EQ(window->PDFUploadStatusLabel()->text(), QString());
    EXPECT_FALSE(window->ModelAnswerLinkStatusLabel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->ModelAnswerLinkStatusLabel()->text(), QString());
}

TEST_F(SAQSubmissionTest, TheNicknameIsStoredWheneverItsFieldLosesTheFocusEvenEmpty)
{
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral("Owl"));
    auto window = Open();
    EXPECT_EQ(window->NicknameTextField()->text(), QStringLiteral("Owl"));
    ASSERT_TRUE(GiveFocus(*window->NicknameTextField()));
    // Setting the text stores nothing that the test relies on; moving the focus to another field
    // is what writes it. The empty name must replace "Owl", and a window opened afterwards starts
    // with an empty field.
    window->NicknameTextField()->setText(QString());
    ASSERT_TRUE(GiveFocus(*window->ModelAnswerURLTextField()));
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("UserNickname")), QString());
    EXPECT_EQ(Open()->NicknameTextField()->text(), QString());
}

// ---- SAQ model answers: links ----

TEST_F(SAQSubmissionTest, AListedSourceLinkIsCheckedThenPostedWithItsType)
{
    auto window = Open();
    // The second source is chosen instead of the one the menu opens on, so the type field in the
    // request shows that the menu's choice is followed.
    Choose(*window, QStringLiteral("LinkModelAnswer2"));
    struct Refusal {
        const char* address;
        const char* message;
    } const refusals[] = {
        {"http://marrowanswers.example/a.pdf", "For security, all URLs must use a secure connection and begin with 'https://'"},
        {"ftp://marrowanswers.example/a.pdf", "For security, all URLs must use a secure connection and begin with 'https://'"},
        {"https://127.0.0.1/a.pdf", "The URL appears to be invalid."},
        {"https://answers.example/a.pdf\nhttps://other.example", "The URL appears to be invalid."},
        {"https://answers.co2/a.pdf", "The URL appears to be invalid."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.address);
        SubmitLink(*window, QString::fromUtf8(refusal.address));
        EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QString::fromUtf8(refusal.message));
    }
    // An empty link is only sent once the user confirms it.
    dialogs->dialogAnswers = {DialogButton::Cancel};
    // Spaces alone count as an empty link, which brings the question and not the message about
    // https.
    SubmitLink(*window, QStringLiteral("   "));
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("Are you sure you want to submit an empty link?"));
    EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("This should only be used to remove an incorrect link."));
    EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Save"));
    EXPECT_TRUE(dialogs->messageDialogs[0].showCancel);
    EXPECT_FALSE(dialogs->messageDialogs[0].showAlternate);
    // Once the probe is through, the empty list shows that neither the five refused addresses nor
    // the cancelled empty link was sent.
    ASSERT_TRUE(ProbeLast(server));
    EXPECT_TRUE(RequestsTo(kLinkScript).isEmpty());
    EXPECT_EQ(dialogs->messageBoxes.size(), seenMessages);

    Answer(kLinkScript, R"({"insertdatabasesuccess": true, "errormessage": "ignored"})");
    dialogs->dialogAnswers = {DialogButton::Action};
    SubmitLink(*window, QString());
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your link has been successfully submitted"));
    // The field's own example, on a listed source's host, passes the check.
    const QString example = window->ModelAnswerURLTextField()->placeholderText();
    ASSERT_TRUE(example.startsWith(QLatin1String("eg https://")));
    SubmitLink(*window, example.mid(3));
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your link has been successfully submitted"));
    // The outer spaces are cut off and the scheme may be in capitals. A space inside the path is
    // let through here, and the address is sent as typed and not rewritten.
    SubmitLink(*window, QStringLiteral("  HTTPS://www.marrow-answers.org/saq/2014A 03.pdf?x=1&y=2  "));
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your link has been successfully submitted"));
    const auto requests = RequestsTo(kLinkScript);
    ASSERT_EQ(requests.size(), 3);
    // Builds the expected form for an address; the other four fields are the same in all three
    // requests.
    const auto fields = [&](const QString& url) {
        return QList<QPair<QString, QString>>{{"activeApp", Module_Global::App_().Name.toLower()},
                                              {"passkey", Passkey()},
                                              {"saqId", QString::number(saq)},
                                              {"url", url},
                                              {"type", "LinkModelAnswer2"}};
    };
    EXPECT_EQ(requests[0].FormFields(), fields(QString()));
    EXPECT_EQ(requests[1].FormFields(), fields(example.mid(3)));
    EXPECT_EQ(requests[2].FormFields(), fields("HTTPS://www.marrow-answers.org/saq/2014A 03.pdf?x=1&y=2"));
    // The link's own & and = are encoded as %26 and %3D and the space as %20, so its query cannot
    // be taken for further form fields. The closing & belongs to the type field that follows.
    EXPECT_TRUE(requests[2].body.contains("url=HTTPS%3A%2F%2Fwww.marrow-answers.org%2Fsaq%2F2014A%2003.pdf%3Fx%3D1%26y%3D2&"));
    // The window is left as it was, for another link or Done.
    EXPECT_EQ(window->ModelAnswerURLTextField()->text(), QStringLiteral("  HTTPS://www.marrow-answers.org/saq/2014A 03.pdf?x=1&y=2  "));
    EXPECT_EQ(window->ModelAnswerLinkPopupMenu()->currentData().toString(), QStringLiteral("LinkModelAnswer2"));
    EXPECT_FALSE(window->ModelAnswerLinkStatusLabel()->isVisibleTo(window.get()));
}

// The same kinds of reply as for corrections, with messages that speak of the link.
TEST_F(SAQSubmissionTest, LinkRepliesAndFailuresAreTold)
{
    const ReplyCase cases[] = {
        {"server error", 500, R"({"insertdatabasesuccess": true})", false, false,
         "The server had a problem and did not take the link (HTTP status 500). Please try again later."},
        {"larger than the server takes", 413, "", false, false, "The link is too large for the server to accept."},
        {"not JSON", 200, "<html>oops</html>", false, false, "There was an error. "},
        {"a number", 200, "42", false, false, "There was an error. "},
        {"refused", 200, R"({"insertdatabasesuccess": false, "errormessage": "Already linked"})", false, false,
         "There was an error. Already linked"},
        {"offline", 200, "", true, false, "The server could not be reached. Please check your internet connection and try again."},
        {"stall", 200, "", false, true, "The server stopped answering. Please try again later."},
        {"an http:// address", 200, "", false, false, kNothingSentInTheClear, "", true},
    };
    // One window serves all the cases, so each failure must also leave it ready to send the next
    // link.
    auto window = Open();
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Short only for the stall, which it ends: a loaded machine may keep the others silent
        // for a while, and they must still end their own way.
        UserSubmittedWindowParts::TimeoutSeconds = c.stall ? 1 : 60;
        Serve(c, AppClass::URL::ModelAnswerLinkSubmit, kLinkScript);
        SubmitLink(*window, QStringLiteral("https://www.primarynotes.org/a.pdf"));
        // The status text is there as soon as the click returns, so it is checked before the wait
        // lets the reply in.
        EXPECT_EQ(window->ModelAnswerLinkStatusLabel()->text(), QStringLiteral("Contacting server..."));
        EXPECT_EQ(NextMessage(), c.message);
        for (const StandInRequest& request : server.Requests())
            EXPECT_NE(request.listener, QStringLiteral("plain"));
        EXPECT_FALSE(window->ModelAnswerLinkStatusLabel()->isVisibleTo(window.get()));
    }
}

TEST_F(SAQSubmissionTest, PageTitlesComeFromOgTitleThenTheTitleElementThenTheAddress)
{
    // An og:title wins over the title element even when it is empty. Its value ends at the quote
    // it began with, so the apostrophe in O'Neil's stays. Known entities are decoded, as &#8211;
    // becomes a dash, and unknown ones such as &zzz; are kept. Without a title the last part of
    // the path is taken, decoded, and for a path that ends in a slash the host with its port.
    struct Case {
        const char* body;
        const char* address;
        const char* title;
    } const cases[] = {
        {R"(<meta property="og:title" content="A &amp; B"><title>Other</title>)", "https://x.example/p", "A & B"},
        {R"(<meta property = 'og:title'  content="Dr O'Neil's answer" data-x="y"> and "more")", "https://x.example/p",
         "Dr O'Neil's answer"},
        {R"(<meta property="og:title" content=""><title>Not this</title>)", "https://x.example/p", ""},
        {"<HTML><HEAD><TITLE>Cardiac &#8211; output &zzz;</TITLE>", "https://x.example/p", "Cardiac \u2013 output &zzz;"},
        {"%PDF-1.4 binary", "https://x.example/files/My%20Answer.pdf", "My Answer.pdf"},
        {"<p>no title</p>", "https://x.example:8443/files/", "x.example:8443"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(UserSubmittedSAQUpdateWindow::PageTitle(QByteArray(c.body), QString::fromUtf8(c.address)), QString::fromUtf8(c.title));
    }
}

// Sends a link of the last menu entry: the page is read first for its title, and then the link
// goes to the upload script and not to the link script.
TEST_F(SAQSubmissionTest, AnotherWebsitesLinkCarriesThePageTitleReadFromThePage)
{
    StandInReply page;
    page.contentType = "text/html";
    // The page has both titles, so "Ignored" in the request would show that the wrong one was
    // taken. The entity must arrive decoded to a plain ampersand.
    page.body = "<html><head>\n<meta property=\"og:title\" content=\"Cardiac output &amp; its control\" data-rh=\"true\">"
                "<title>Ignored</title></head></html>";
    server.SetReply(QStringLiteral("/blog/cardiac-output"), page);
    StandInReply moved;
    moved.status = 301;
    moved.location = server.Url(QStringLiteral("/blog/cardiac-output")).toString();
    server.SetReply(QStringLiteral("/old/cardiac"), moved);
    Answer(kUploadScript, R"({"insertdatabasesuccess": true, "saqlinkupload": "yes"})");
    auto window = Open();
    Choose(*window, QStringLiteral("OtherLink"));
    EXPECT_TRUE(window->ModelAnswerTitleTextField()->isVisibleTo(window.get()));

    // Not https: refused before anything is fetched; an empty address too.
    SubmitLink(*window, server.Url(QStringLiteral("/blog/cardiac-output")).toString().replace("https://", "http://"));
    EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), "For security, all URLs must use a secure connection and begin with 'https://'");
    // For a listed source an empty address asks for confirmation. Here it is refused outright,
    // which the empty list of dialogs below confirms.
    SubmitLink(*window, QString());
    EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), "For security, all URLs must use a secure connection and begin with 'https://'");
    // A space in the path is refused here, although a listed source's link may hold one. The
    // server's own addresses are used, so a page fetched in spite of the refusal would show in its
    // requests.
    for (const QString& address : {server.Url(QStringLiteral("/blog/a")).toString() + QStringLiteral("\nhttps://elsewhere.example/"),
                                   server.Url(QStringLiteral("/blog/")).toString() + QStringLiteral("a b")}) {
        SubmitLink(*window, address);
        EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QStringLiteral("The URL appears to be invalid."));
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(server.Requests().isEmpty());

    // Redirected once, on https, and read while the window stays usable.
    const QString address = server.Url(QStringLiteral("/old/cardiac")).toString();
    // The status speaks of validating, not of contacting the server, while the page is being read;
    // the post follows without another press.
    SubmitLink(*window, address);
    EXPECT_EQ(window->ModelAnswerLinkStatusLabel()->text(), QStringLiteral("Validating url..."));
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your link has been successfully submitted"));
    const auto posts = RequestsTo(kUploadScript);
    ASSERT_EQ(posts.size(), 1);
    // The address that goes out is the one the user typed, not the one the redirect led to; only
    // the title comes from the final page.
    EXPECT_EQ(posts[0].FormFields(), (QList<QPair<QString, QString>>{{"activeApp", Module_Global::App_().Name.toLower()},
                                                                     {"passkey", Passkey()},
                                                                     {"saqId", QString::number(saq)},
                                                                     {"url", address},
                                                                     {"saqLinkUpload", "yes"},
                                                                     {"title", "Cardiac output & its control"}}));
    EXPECT_TRUE(posts[0].body.endsWith("&title=Cardiac%20output%20%26%20its%20control"));
    EXPECT_TRUE(RequestsTo(kLinkScript).isEmpty());
}

// When the page cannot be read, nothing is posted. The user is told, the title field stays in
// view, and a title typed there lets the same link go through.
TEST_F(SAQSubmissionTest, APageThatCannotBeReadLeavesTheTitleToTheUser)
{
    Answer(kUploadScript, R"({"insertdatabasesuccess": true})");
    StandInReply insecure;
    // The page is asked for on https but redirects to an http address, and that must count as a
    // failure.
    insecure.status = 302;
    insecure.location = QStringLiteral("http://127.0.0.1:1/page");
    server.SetReply(QStringLiteral("/insecure"), insecure);
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server.SetReply(QStringLiteral("/stalls"), stall);
    auto window = Open();
    Choose(*window, QStringLiteral("OtherLink"));
    // Four ways to fail: a port where nothing listens, the server's untrusted address, a redirect
    // to http, and a page that does not answer. The stalling one must stay last, since the loop
    // finds it by index 3 to shorten the time limit.
    const QString unreachable[] = {StandInServer::ClosedPortUrl(QStringLiteral("/page")).toString(),
                                   server.UntrustedUrl(QStringLiteral("/page")).toString(),
                                   server.Url(QStringLiteral("/insecure")).toString(),
                                   server.Url(QStringLiteral("/stalls")).toString()};
    for (const QString& address : unreachable) {
        SCOPED_TRACE(address.toStdString());
        // Short only for the page that stalls, which it ends; the others fail their own way.
        UserSubmittedWindowParts::TitleTimeoutSeconds = address == unreachable[3] ? 1 : 20;
        SubmitLink(*window, address);
        // The text after this opening depends on the kind of failure, so only the opening is
        // compared.
        EXPECT_TRUE(NextMessage().startsWith(QLatin1String("There was a problem: ")));
        EXPECT_FALSE(window->ModelAnswerLinkStatusLabel()->isVisibleTo(window.get()));
        EXPECT_TRUE(window->ModelAnswerTitleTextField()->isVisibleTo(window.get()));
    }
    EXPECT_TRUE(RequestsTo(kUploadScript).isEmpty());

    // The title typed by the user is sent as it stands, without reading the page again.
    server.Reset();
    Answer(kUploadScript, R"({"insertdatabasesuccess": true})");
    window->ModelAnswerTitleTextField()->setText(QStringLiteral("  Notes on the heart  "));
    // This address leads to the closed port and failed above. That it now goes through, with one
    // request in all at the server, shows that a typed title keeps the page from being read.
    SubmitLink(*window, unreachable[0]);
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your link has been successfully submitted"));
    ASSERT_EQ(server.Requests().size(), 1);
    // The typed title loses its outer spaces before it is sent.
    EXPECT_EQ(RequestsTo(kUploadScript)[0].Field("title"), QStringLiteral("Notes on the heart"));
}

TEST_F(SAQSubmissionTest, OnlyTheHeadOfAHugePageIsReadAndDoneDropsALookupUnderWay)
{
    StandInReply huge;
    // Twenty megabytes with no title in them, so the title has to come from the last part of the
    // address.
    huge.hugeBytes = 20 * 1024 * 1024;
    huge.contentType = "application/pdf";
    server.SetReply(QStringLiteral("/files/Big Answer.pdf"), huge);   // looked up decoded
    Answer(kUploadScript, R"({"insertdatabasesuccess": true})");
    auto window = Open();
    Choose(*window, QStringLiteral("OtherLink"));
    // The full encoding keeps the space as %20. A bare space would be refused before the page is
    // asked for, and the title must still come out decoded.
    SubmitLink(*window, server.Url(QStringLiteral("/files/Big%20Answer.pdf")).toString(QUrl::FullyEncoded));
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank you! Your link has been successfully submitted"));
    ASSERT_EQ(RequestsTo(kUploadScript).size(), 1);
    EXPECT_EQ(RequestsTo(kUploadScript)[0].Field("title"), QStringLiteral("Big Answer.pdf"));

    // A page that never answers: a second press asks nothing more, and Done ends the wait.
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server.SetReply(QStringLiteral("/stalls"), stall);
    Answer(kUpdateScript, R"({"updatetype": "usersubmitted"})");
    SubmitLink(*window, server.Url(QStringLiteral("/stalls")).toString());
    // The lookup must have reached the server before the second press, or that press would not
    // test a wait under way.
    ASSERT_TRUE(WaitFor([&] { return RequestsTo(QStringLiteral("/stalls")).size() == 1; }));
    SubmitLink(*window, server.Url(QStringLiteral("/stalls")).toString());
    dialogs->modalResponders.push_back([](QDialog& request) { WaitFor([&] { return !request.isVisible(); }); });
    // Done has to end the page lookup as well as close the window. After the probe there is still
    // one lookup, one upload from the first link, and no further message.
    window->DonePushButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(RequestsTo(kUpdateScript).size(), 1);
    server.ReleaseStalls();
    ASSERT_TRUE(ProbeLast(server));
    EXPECT_EQ(RequestsTo(QStringLiteral("/stalls")).size(), 1);
    EXPECT_EQ(RequestsTo(kUploadScript).size(), 1);
    EXPECT_EQ(dialogs->messageBoxes.size(), seenMessages);
}

// ---- SAQ model answers: PDF uploads ----

struct MultipartPart {
    // The header lines of one part, without the blank line that ends them; data is what follows
    // that blank line, up to the line break before the next boundary.
    QByteArray header;
    QByteArray data;
};

// The parts of a multipart body, each header and data as sent; fails on a malformed body.
QList<MultipartPart> Parts(const QByteArray& body, const QByteArray& boundary)
{
    QList<MultipartPart> parts;
    // On the wire a boundary is preceded by two dashes, and the last one is followed by two more.
    const QByteArray delimiter = "--" + boundary + "\r\n";
    const QByteArray closing = "--" + boundary + "--\r\n";
    EXPECT_TRUE(body.startsWith(delimiter));
    EXPECT_TRUE(body.endsWith(closing));
    qsizetype at = 0;
    // At the top of the loop, at stands on the first dash of a delimiter. The loop ends at the
    // closing line, which has dashes where the delimiter has its line break.
    while (body.mid(at, delimiter.size()) == delimiter) {
        at += delimiter.size();
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", at);
        // The search starts at the header's end, not after the blank line, and still works for an
        // empty part: there the next boundary is found at headerEnd + 4, which gives a length of
        // 0. Line breaks and dashes within the data do not end a part unless the boundary follows
        // them.
        const qsizetype next = body.indexOf("\r\n--" + boundary, headerEnd);
        parts.append({body.mid(at, headerEnd - at), body.mid(headerEnd + 4, next - headerEnd - 4)});
        // Steps over the line break in front of the next delimiter, which belongs to the boundary
        // and not to the data.
        at = next + 2;
    }
    EXPECT_EQ(body.mid(at), closing);
    return parts;
}

class PDFUploadTest : public SAQSubmissionTest {
protected:
    // Writes into the test's own temporary folder; a second call with the same name replaces the
    // content.
    QString MakeFile(const QString& name, const QByteArray& content)
    {
        const QString path = TempRoot() + QLatin1Char('/') + name;
        WriteFile(path, content);
        return path;
    }
    // The path is queued before the click, because the file dialog opens and is answered within
    // it. An empty path stands for a cancelled dialog.
    void Select(UserSubmittedSAQUpdateWindow& window, const QString& path)
    {
        dialogs->fileAnswers.push_back(path);
        window.PDFSelectionPushButton()->click();
    }
};

// Uploads the same file twice and takes both bodies apart, to check each part byte for byte and
// that the two boundaries differ.
TEST_F(PDFUploadTest, TheFileAndItsDetailsGoAsOneMultipartFormWithAFreshBoundary)
{
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral(" Owl "));
    // The capital "NO" must be understood as no, so that the file's thanks are given and not the
    // link's.
    Answer(kUploadScript, R"({"uploadfilesuccess": true, "insertdatabasesuccess": true, "saqlinkupload": "NO"})");
    // A line of dashes looks like the start of a boundary, and the 256 byte values include zero
    // and bytes that are not valid UTF-8. Treating the file as text anywhere on the way would
    // change it.
    QByteArray content = "%PDF-1.4\r\n--\r\n";
    for (int byte = 0; byte < 256; ++byte)
        content += char(byte);
    // The quotes and the line break in the file's name would end the header's filename early or
    // start a new header line, so the request must carry them as %22 and %0D%0A.
    const QString path = MakeFile(QStringLiteral("my \"best\"\r\nanswer.pdf"), content);
    auto window = Open();
    Select(*window, path);
    // The field shows the path with the system's own separators, while SelectedPDF keeps it as the
    // dialog gave it.
    EXPECT_EQ(window->PDFSelectionTextField()->text(), QDir::toNativeSeparators(path));
    EXPECT_EQ(window->SelectedPDF, path);
    EXPECT_EQ(dialogs->fileDialogFilters, QStringList{"PDF files (*.pdf)"});
    window->PDFUploadPushButton()->click();
    EXPECT_TRUE(window->PDFUploadProgressBar()->isVisibleTo(window.get()));
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank You! Your file was successfully uploaded"));
    EXPECT_FALSE(window->PDFUploadStatusLabel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->PDFUploadStatusLabel()->text(), QString());
    // The choice is kept after a successful upload, so a second press sends the same file without
    // another dialog.
    window->PDFUploadPushButton()->click();
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank You! Your file was successfully uploaded"));

    const auto uploads = RequestsTo(kUploadScript);
    ASSERT_EQ(uploads.size(), 2);
    QList<QByteArray> boundaries;
    for (const StandInRequest& upload : uploads) {
        const QByteArray type = upload.Header("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        // Two dashes, 24 hexadecimal digits and the nine characters of "-bOuNdArY" make 35. These
        // leading dashes are part of the boundary itself, so delimiters in the body begin with
        // four.
        EXPECT_EQ(boundary.size(), 35);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^--[0-9a-f]{24}-bOuNdArY$")).match(QString::fromLatin1(boundary)).hasMatch());
        boundaries << boundary;
        const auto parts = Parts(upload.body, boundary);
        ASSERT_EQ(parts.size(), 7);
        // Unlike the link and correction forms, this one sends the app's name without lowering its
        // case, and the nickname with its spaces as typed.
        const QString texts[][2] = {{"activeApp", Module_Global::App_().Name},
                                    {"passkey", Passkey()},
                                    {"topicFolder", window->TopicFolder},
                                    {"saqId", QString::number(saq)},
                                    {"nickname", " Owl "},
                                    {"dateSubmitted", UserSubmittedSAQUpdateWindow::MediumDate(QDate(2026, 9, 5))}};
        for (int part = 0; part < 6; ++part) {
            // The text parts have a single header line; only the file's part adds a Content-Type.
            EXPECT_EQ(parts[part].header, "Content-Disposition: form-data; name=\"" + texts[part][0].toUtf8() + "\"");
            EXPECT_EQ(parts[part].data, texts[part][1].toUtf8());
        }
        EXPECT_EQ(parts[6].header, "Content-Disposition: form-data; name=\"fileToUpload\"; filename=\"my %22best%22%0D%0Aanswer.pdf\"\r\n"
                                   "Content-Type: application/pdf");
        EXPECT_EQ(parts[6].data, content);
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
    EXPECT_EQ(window->SelectedPDF, path);
    // The expected date above comes from the same function as the one sent, so two empty texts
    // would have matched; this check rules that out.
    EXPECT_FALSE(UserSubmittedSAQUpdateWindow::MediumDate(QDate(2026, 9, 5)).isEmpty());
    for (const QString& note : notes)
        EXPECT_FALSE(note.contains(Passkey())) << note.toStdString();
}

TEST_F(PDFUploadTest, FilesAreCheckedBeforeAnythingIsSent)
{
    Answer(kUploadScript, R"({"uploadfilesuccess": true, "insertdatabasesuccess": true, "saqlinkupload": "no"})");
    auto window = Open();
    window->PDFUploadPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QStringLiteral("No PDF file selected"));

    // Pads a valid opening with x to exactly the size asked for, so the checks can meet the limit
    // to the byte.
    const auto pdfOf = [](qint64 size) { return QByteArray("%PDF-1.7\n").leftJustified(size, 'x'); };
    // The limit is 3 * 1024 * 1024 = 3145728 bytes, and a file of exactly that size is accepted.
    // One byte more is refused and shown as 3.0MB. The last size is 5000000 / 1048576 = 4.76837,
    // shown with up to three decimals as 4.768MB.
    struct Case {
        qint64 size;
        const char* message;   // null: sent
    } const cases[] = {{3145728, nullptr}, {3145729, "Your file is 3.0MB in size. Only files up to 3MB are accepted."},
                       {5000000, "Your file is 4.768MB in size. Only files up to 3MB are accepted."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Select(*window, MakeFile(QStringLiteral("answer.pdf"), pdfOf(c.size)));
        window->PDFUploadPushButton()->click();
        if (c.message) {
            // Refusals come within the click, before the status area is switched on, so the
            // message is read at once.
            EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QString::fromUtf8(c.message));
            EXPECT_FALSE(window->PDFUploadStatusLabel()->isVisibleTo(window.get()));
        } else {
            EXPECT_EQ(NextMessage(), QStringLiteral("Thank You! Your file was successfully uploaded"));
        }
    }
    ASSERT_EQ(RequestsTo(kUploadScript).size(), 1);
    // The largest accepted file must arrive whole, with the next boundary straight after its last
    // byte.
    EXPECT_TRUE(RequestsTo(kUploadScript)[0].body.contains(pdfOf(3145728) + "\r\n--"));

    // The name ends in .pdf but the content does not begin as a PDF, so it is the bytes that
    // decide.
    Select(*window, MakeFile(QStringLiteral("notes.pdf"), "PK\x03\x04 a zip file"));
    window->PDFUploadPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QStringLiteral("notes.pdf is not a PDF file. Only pdf format is accepted."));

    const QString gone = MakeFile(QStringLiteral("gone.pdf"), pdfOf(100));
    Select(*window, gone);
    // The file goes after it was chosen, so the upload has to look for it again at the press; a
    // missing file is told in the same words as no choice.
    QFile::remove(gone);
    window->PDFUploadPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QStringLiteral("No PDF file selected"));

    // A cancelled dialog drops the earlier choice.
    Select(*window, MakeFile(QStringLiteral("kept.pdf"), pdfOf(100)));
    // The empty path cancels the dialog, which must clear the field and not leave kept.pdf ready
    // to be sent.
    Select(*window, QString());
    EXPECT_EQ(window->PDFSelectionTextField()->text(), QString());
    window->PDFUploadPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes.value(seenMessages++), QStringLiteral("No PDF file selected"));
    EXPECT_EQ(RequestsTo(kUploadScript).size(), 1);
    EXPECT_EQ(dialogs->messageBoxes.size(), seenMessages);
}

TEST_F(PDFUploadTest, UploadRepliesAndFailuresAreTold)
{
    // A reply without saqlinkupload is treated as a file's. A file that was stored but not
    // recorded in the database is no success: its errormessage is shown as it stands, and a
    // general text takes its place when there is none. An answer of "yes" brings the link's thanks
    // even though a file was sent.
    const ReplyCase cases[] = {
        {"server error", 500, "{}", false, false, "The server had a problem and did not take the file (HTTP status 500). Please try again later."},
        {"larger than the server takes", 413, "<html><body>413 Request Entity Too Large</body></html>", false, false,
         "The file is too large for the server to accept."},
        {"not JSON", 200, "", false, false, "There was a problem with the server. Please try again later"},
        {"a list", 200, "[1]", false, false, "There was a problem with the server. Please try again later"},
        {"stored without saying it was a file", 200, R"({"uploadfilesuccess": true, "insertdatabasesuccess": true})", false, false,
         "Thank You! Your file was successfully uploaded"},
        {"file kept but not recorded", 200, R"({"saqlinkupload": "no", "uploadfilesuccess": true, "errormessage": "Database busy"})",
         false, false, "Database busy"},
        {"refused without a word", 200, R"({"saqlinkupload": "no"})", false, false,
         "The server did not accept the file. Please try again later."},
        {"a link's verdict", 200, R"({"saqlinkupload": "yes", "insertdatabasesuccess": true})", false, false,
         "Thank you! Your link was successfully uploaded"},
        {"offline", 200, "", true, false, "The server could not be reached. Please check your internet connection and try again."},
        {"stall", 200, "", false, true, "The server stopped answering. Please try again later."},
        {"an http:// address", 200, "", false, false, kNothingSentInTheClear, "", true},
    };
    // The window and its chosen file serve all the cases, so a failed upload must leave the choice
    // in place and the button working for the next one.
    auto window = Open();
    Select(*window, MakeFile(QStringLiteral("answer.pdf"), "%PDF-1.4 small"));
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Short only for the stall, which it ends: a loaded machine may keep the others silent
        // for a while, and they must still end their own way.
        UserSubmittedWindowParts::TimeoutSeconds = c.stall ? 1 : 60;
        Serve(c, AppClass::URL::ModelAnswerUpload, kUploadScript);
        window->PDFUploadPushButton()->click();
        EXPECT_EQ(NextMessage(), c.message);
        for (const StandInRequest& request : server.Requests())
            EXPECT_NE(request.listener, QStringLiteral("plain"));
        EXPECT_FALSE(window->PDFUploadProgressBar()->isVisibleTo(window.get()));
    }
}

TEST_F(PDFUploadTest, WhileTheServerThinksTheWindowSaysSoAndASecondPressSendsNothing)
{
    StandInReply slow;
    // The server takes the whole upload but holds its answer back until ReleaseStalls, which
    // leaves time to look at the window in between.
    slow.stallAfter = 0;
    slow.resume = true;
    slow.body = R"({"uploadfilesuccess": true, "insertdatabasesuccess": true, "saqlinkupload": "no"})";
    server.SetReply(kUploadScript, slow);
    auto window = Open();
    Select(*window, MakeFile(QStringLiteral("answer.pdf"), QByteArray("%PDF-1.4 ").leftJustified(200000, 'y')));
    window->PDFUploadPushButton()->click();
    // This text appears when the file has gone out and the answer has not come, so the bar must
    // stand at 100 by then.
    ASSERT_TRUE(WaitFor([&] { return window->PDFUploadStatusLabel()->text() == QStringLiteral("Awaiting response from server..."); }));
    EXPECT_EQ(window->PDFUploadProgressBar()->value(), 100);
    // This press falls within the wait. The single request counted at the end, after the answer
    // has come, shows that it sent nothing.
    window->PDFUploadPushButton()->click();
    server.ReleaseStalls();
    EXPECT_EQ(NextMessage(), QStringLiteral("Thank You! Your file was successfully uploaded"));
    EXPECT_EQ(RequestsTo(kUploadScript).size(), 1);
}

TEST(MultipartFormTest, AGivenBoundaryIsKeptAndABlankOneReplaced)
{
    HttpRequest request;
    MultipartForm::SetFormData(request, {{QStringLiteral("a"), QStringLiteral("1"), {}}}, QStringLiteral("XyZ"));
    // The smallest form, byte for byte: delimiter line, header, blank line, value, and a closing
    // line that ends in a line break. A field without a file has no Content-Type.
    EXPECT_EQ(request.body, QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XyZ--\r\n"));
    EXPECT_EQ(request.contentType, QByteArray("multipart/form-data; boundary=XyZ"));
    // A boundary of spaces counts as none, and a new one is made. The same request is used again,
    // so its earlier content type must be replaced.
    MultipartForm::SetFormData(request, {{QStringLiteral("a"), QString(), {}}}, QStringLiteral("  "));
    EXPECT_TRUE(request.contentType.endsWith("-bOuNdArY"));
    EXPECT_NE(MultipartForm::NewBoundary(), MultipartForm::NewBoundary());
}

} // namespace
