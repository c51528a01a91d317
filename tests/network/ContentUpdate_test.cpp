// The content update against the local stand-in server: the request form, every outcome of the
// exchange, each reply section in its own transaction, and the notices the user sees.

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "calendar/Module_Calendar.h"
#include "platform/HttpClient.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "support/StandInServer.h"
#include "network/NetworkTestSupport.h"
#include "support/TarnwickTest.h"
#include "updates/ContentUpdateCheck.h"
#include "updates/ModalURLConnectionWindow.h"

#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using Module_Database::UpdateEnum;

namespace {

const QString UpdatePath = QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php");

class ContentUpdateTest : public NetworkStoresTest {
protected:
    void SetUp() override
    {
        NetworkStoresTest::SetUp();
        if (HasFatalFailure())
            return;
        Module_Database::ResyncUserData(false);
        Module_Global::App_().Set(AppClass::URL::SendUpdate, server.Url(UpdatePath).toString());
    }

    QString Text(const QString& sql) { return Module_Database::SelectFirstText(sql, QStringLiteral("v")); }
    qint64 Number(const QString& sql) { return Text(sql).toLongLong(); }

    void Answer(const QByteArray& body, int status = 200)
    {
        StandInReply reply;
        reply.status = status;
        reply.body = body;
        server.SetReply(UpdatePath, reply);
    }
    void Answer(const QJsonObject& reply) { Answer(QJsonDocument(reply).toJson(QJsonDocument::Compact)); }

    // The request window closes itself when its outcome comes; the notice window is closed
    // with its action button.
    void ExpectRequestWindow()
    {
        dialogs->modalResponders.push_back([](QDialog& window) { WaitFor([&] { return !window.isVisible(); }); });
    }
    void ExpectNoticeWindow()
    {
        dialogs->modalResponders.push_back([this](QDialog& window) {
            noticeTexts << window.windowTitle();
            for (QLabel* label : window.findChildren<QLabel*>())
                noticeTexts << label->text();
            window.accept();
        });
    }
    void Update(UpdateEnum kind = UpdateEnum::globalupdate, bool showResult = true)
    {
        ExpectRequestWindow();
        Module_Database::MainDatabaseGetUpdates(kind, showResult);
    }

    QJsonObject RowFor(const QString& table, qint64 id) { return NewRecordRow(Bank(), table, id); }
    qint64 NextId(const QString& table, const QString& key)
    {
        return Number(QStringLiteral("SELECT MAX(%1) + 1000 AS v FROM %2").arg(key, table));
    }
    QJsonObject Package(qint64 id, const QString& notes = QStringLiteral("Fresh questions"))
    {
        return {{QStringLiteral("ReleaseDate"), QStringLiteral("1 March 2027")},
                {QStringLiteral("ReleaseNotes"), notes},
                {QStringLiteral("NewRecordPackage_ID"), id}};
    }
    // Everything the update may touch, to show that a failure changed nothing.
    QString Snapshot()
    {
        QStringList parts;
        for (const char* sql : {"SELECT COUNT(*) || '/' || MAX(LO_ID) AS v FROM LearningObjectives",
                                "SELECT COUNT(*) || '/' || MAX(SAQ_ID) AS v FROM ShortAnswerQuestions",
                                "SELECT COUNT(*) || '/' || MAX(MCQ_ID) AS v FROM MultipleChoiceQuestions",
                                "SELECT COUNT(*) AS v FROM ud.UserDataLO",
                                "SELECT COUNT(*) AS v FROM USModelAnswers",
                                "SELECT group_concat(Answer || Reason) AS v FROM MultipleChoiceQuestions",
                                "SELECT group_concat(ifnull(LinkModelAnswer1, '') || ifnull(LinkModelAnswer2, '')) AS v FROM ShortAnswerQuestions",
                                "SELECT ifnull(LatestNewRecordPackage_fID, '') || '/' || ifnull(LatestEditedRecordPackage_fID, '') || '/' ||"
                                " ifnull(LatestUSModelAnswerLink_fID, '') || '/' || ifnull(LatestUSMCQUpdate_fID, '') AS v FROM Globals"})
            parts << Text(QString::fromLatin1(sql));
        return parts.join(QLatin1Char('|'));
    }

    QStringList noticeTexts;
};

TEST_F(ContentUpdateTest, TheRequestReportsTheLocalContentVersionInAnEncodedForm)
{
    // Every position the form reports holds a value of its own, so a field that reads another
    // column, or another table's maximum, shows.
    Bank().Execute(QStringLiteral("UPDATE Globals SET LatestNewRecordPackage_fID = 7, LatestEditedRecordPackage_fID = 8, "
                                  "LatestUSModelAnswerLink_fID = 9, LatestUSMCQUpdate_fID = 12"));
    Bank().Execute(QStringLiteral("DELETE FROM USModelAnswerLinks"));   // an empty table reports "0"
    const char* const maxima[][3] = {
        {"latestLoId", "LearningObjectives", "5000001"},       {"latestSubtopicLoJoinId", "tblJoinSubtopicLO", "5000002"},
        {"latestSaqId", "ShortAnswerQuestions", "5000003"},    {"latestSubtopicSaqJoinId", "tblJoinSubtopicSAQ", "5000004"},
        {"latestMcqId", "MultipleChoiceQuestions", "5000005"}, {"latestVivaId", "Vivas", "5000006"},
        {"latestPaperId", "ExamPapers", "2099B"},              {"latestConceptId", "Concepts", "5000008"},
        {"latestConceptGroupId", "ConceptGroups", "5000009"},  {"latestLOConceptJoinId", "tblJoinLOConcept", "5000010"},
        {"latestUsId", "USModelAnswers", "5000011"},
    };
    for (const auto& [field, table, value] : maxima) {
        const QString key = Module_Database::TableSchemaDictionary(Bank(), QString::fromLatin1(table))
                                .value(QStringLiteral("primarykey")).toString();
        QJsonObject row = RowFor(QString::fromLatin1(table), 1);
        row.insert(key, QString::fromLatin1(value).toLongLong() ? QJsonValue(QString::fromLatin1(value).toLongLong())
                                                                 : QJsonValue(QString::fromLatin1(value)));
        QStringList columns, marks;
        QVariantList values;
        for (auto member = row.begin(); member != row.end(); ++member)
            columns << member.key(), marks << QStringLiteral("?"), values << member.value().toVariant();
        Bank().Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(table), columns.join(','), marks.join(',')),
                       values);
    }
    Answer(R"({"updatetype": "globalupdate"})");
    Update(UpdateEnum::globalupdate, true);
    Update(UpdateEnum::usersubmitted, true);
    // The shipped bank keeps these columns filled; a bank that leaves them NULL sends them empty.
    Bank().Execute(QStringLiteral("ALTER TABLE Globals RENAME TO GlobalsAside"));
    Bank().Execute(QStringLiteral("CREATE TABLE Globals AS SELECT * FROM GlobalsAside"));
    Bank().Execute(QStringLiteral("UPDATE Globals SET LatestEditedRecordPackage_fID = NULL, LatestUSModelAnswerLink_fID = NULL"));
    Update(UpdateEnum::newrecords, true);

    const QList<StandInRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3);
    const QString name = Module_Global::App_().Name.toLower();
    const QString passkey = Module_Global::App_().PHPPasskey;
    // The fields in their order, per kind; "-" where a kind leaves the field out.
    struct Field { const char* name; QString global, usersubmitted, nulls; };
    QList<Field> table = {
        {"activeApp", name, name, name},
        {"passkey", passkey, passkey, passkey},
        {"updateType", "globalupdate", "usersubmitted", "newrecords"},
        {"latestNewRecordPackageId", "7", "-", "7"},
        {"latestEditedRecordPackageId", "8", "-", ""},
        {"latestLinkId", "9", "9", ""},
        {"latestUsMcqUpdateId", "12", "12", "12"},
    };
    for (const auto& [field, tableName, value] : maxima)
        table.append({field, QString::fromLatin1(value), QString::fromLatin1(value), QString::fromLatin1(value)});
    table.append({"latestUsLinkId", "0", "0", "0"});
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        QList<QPair<QString, QString>> expected;
        for (const Field& field : table) {
            const QString& value = kind == 0 ? field.global : kind == 1 ? field.usersubmitted : field.nulls;
            if (value != QLatin1String("-"))
                expected.append({QString::fromLatin1(field.name), value});
        }
        EXPECT_EQ(requests[kind].FormFields(), expected);
    }
    EXPECT_EQ(requests[1].FormFields().size(), 17);
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    EXPECT_EQ(requests[0].Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(requests[0].body.startsWith("activeApp=" + QUrl::toPercentEncoding(name) + "&passkey="));
    EXPECT_TRUE(requests[2].body.contains("&latestEditedRecordPackageId=&latestLinkId=&"));
    EXPECT_EQ(dialogs->messageBoxes, (QStringList{"No new updates available", "No new updates available", "No new updates available"}));
}

TEST_F(ContentUpdateTest, EachOutcomeOfTheExchangeGivesItsMessageOrNone)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool showResult;
        QString message;              // empty: nothing shown
        bool offlineDialog = false;   // "could not be reached", answered "Later"
        bool requestWindow = true;    // "Checking for updates..." came up
    };
    const QString appName = Module_Global::App_().Name;
    const QString untrusted = server.UntrustedUrl(UpdatePath).toString();
    const QString closed = StandInServer::ClosedPortUrl(UpdatePath).toString();
    const auto pointAt = [](const QString& url) { Module_Global::App_().Set(AppClass::URL::SendUpdate, url); };
    const QString serverProblem = QStringLiteral("There currently appears to be a problem with the ") + appName +
                                  QStringLiteral(" server. HTTP Status: 500. Please try again later.");
    const Case cases[] = {
        {"500 with an HTML page, daily", [&] { Answer("<html><body>Internal error</body></html>", 500); }, false, serverProblem},
        {"404, from the menu", [&] { Answer("<html>gone</html>", 404); }, true,
         QStringLiteral("There currently appears to be a problem with the ") + appName +
             QStringLiteral(" server. HTTP Status: 404. Please try again later.")},
        {"302 is not followed", [&] { Answer("", 302); }, true,
         QStringLiteral("There currently appears to be a problem with the ") + appName +
             QStringLiteral(" server. HTTP Status: 302. Please try again later.")},
        {"an http:// address, daily", [&] { pointAt(server.PlainUrl(UpdatePath).toString()); }, false,
         QStringLiteral("Nothing was sent: the server's address begins with http:// instead of https://, and a connection "
                        "that is not secure would carry the request in the clear.")},
        {"closed port, daily", [&] { pointAt(closed); }, false, QString()},
        {"closed port, from the menu", [&] { pointAt(closed); }, true, QString(), true},
        {"untrusted certificate, daily", [&] { pointAt(untrusted); }, false, QStringLiteral("An error occurred. Error Code: ")},
        // The shipped edition's server is a placeholder: nothing is looked up or sent, and no
        // window comes up; the check asked for says why.
        {"a placeholder server, daily", [&] { pointAt(QStringLiteral("https://www.tarnwick.example") + UpdatePath); }, false,
         QString(), false, false},
        {"a placeholder server, from the menu", [&] { pointAt(QStringLiteral("https://www.tarnwick.example") + UpdatePath); },
         true, QStringLiteral("Checking for updates is not configured in this edition: its server, www.tarnwick.example, "
                              "is a placeholder address. Nothing was sent."), false, false},
        {"untrusted certificate, from the menu", [&] { pointAt(untrusted); }, true, QStringLiteral("An error occurred. Error Code: ")},
        {"a 50 MB reply that is no JSON", [&] { StandInReply reply; reply.hugeBytes = 50 * 1024 * 1024;
                                                server.SetReply(UpdatePath, reply); }, true,
         QStringLiteral("Update failed. There was an error with the data received from the server.")},
        {"body cut short", [&] { StandInReply reply; reply.body = QByteArray(4000, '{'); reply.cutAfter = 100;
                                 server.SetReply(UpdatePath, reply); }, true, QStringLiteral("An error occurred. Error Code: ")},
    };
    const QString before = Snapshot();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.Reset();
        pointAt(server.Url(UpdatePath).toString());
        dialogs->messageBoxes.clear();
        dialogs->messageDialogs.clear();
        test.arrange();
        if (test.offlineDialog)
            dialogs->dialogAnswers = {DialogButton::Cancel};
        dialogs->modalWindows.clear();
        Update(UpdateEnum::globalupdate, test.showResult);
        EXPECT_EQ(dialogs->modalWindows.size(), test.requestWindow ? 1 : 0);
        dialogs->modalResponders.clear();
        if (!test.requestWindow)
            EXPECT_TRUE(server.Requests().isEmpty());
        for (const StandInRequest& request : server.Requests())
            EXPECT_NE(request.listener, QStringLiteral("plain"));
        EXPECT_EQ(dialogs->messageDialogs.size(), test.offlineDialog ? 1u : 0u);
        if (test.message.isEmpty()) {
            EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join('|').toStdString();
        } else {
            ASSERT_EQ(dialogs->messageBoxes.size(), 1);
            EXPECT_TRUE(dialogs->messageBoxes[0].startsWith(test.message)) << dialogs->messageBoxes[0].toStdString();
        }
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ContentUpdateTest, OfflineTheAskedForCheckSaysSoOnceInPlainWordsAndTriesAgainOnRequest)
{
    Module_Global::App_().Set(AppClass::URL::SendUpdate, StandInServer::ClosedPortUrl(UpdatePath).toString());
    Answer(R"({"updatetype": "globalupdate"})");
    // "Try Again": the connection is back by then, and the second request brings the answer.
    dialogs->dialogAnswers = {DialogButton::Action};
    dialogs->onMessageDialog = [&](const MessageDialogSpec&) {
        Module_Global::App_().Set(AppClass::URL::SendUpdate, server.Url(UpdatePath).toString());
        ExpectRequestWindow();
    };
    Update(UpdateEnum::globalupdate, true);
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("The server could not be reached."));
    EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("Please check your internet connection and try again."));
    EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Try Again"));
    EXPECT_TRUE(dialogs->messageDialogs[0].showCancel);
    EXPECT_EQ(dialogs->messageDialogs[0].cancelCaption, QStringLiteral("Later"));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"No new updates available"});
    EXPECT_EQ(server.Requests().size(), 1);

    // "Later" ends the check there, with nothing more said.
    dialogs->onMessageDialog = nullptr;
    dialogs->messageBoxes.clear();
    Module_Global::App_().Set(AppClass::URL::SendUpdate, StandInServer::ClosedPortUrl(UpdatePath).toString());
    dialogs->dialogAnswers = {DialogButton::Cancel};
    Update(UpdateEnum::globalupdate, true);
    EXPECT_EQ(dialogs->messageDialogs.size(), 2u);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(ContentUpdateTest, CancelEndsAStalledRequestWithoutAWord)
{
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server.SetReply(UpdatePath, stall);
    dialogs->modalResponders.push_back([this](QDialog& window) {
        ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
        auto* label = window.findChild<QLabel*>(QStringLiteral("StatusLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Checking for updates..."));
        ClickWidget(*window.findChild<QPushButton*>(QStringLiteral("CancelPushButton")));
    });
    Module_Database::MainDatabaseGetUpdates(UpdateEnum::globalupdate, true);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    server.Reset();
}

TEST_F(ContentUpdateTest, TheDailyCheckDueWhileTheUsersCheckWaitsAsksNothingMore)
{
    // The services start while the window of a check the user asked for waits: the daily check
    // they bring would ask the same again, in a second window over the first.
    Answer(R"({"updatetype": "globalupdate"})");
    Module_Preferences::SetLastUpdateCheckDateID(0);
    dialogs->modalResponders.push_back([&](QDialog& window) {
        Module_Database::CheckForUpdates();
        WaitFor([&] { return !window.isVisible(); });
    });
    Module_Database::MainDatabaseGetUpdates(UpdateEnum::globalupdate, true);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"ModalURLConnectionWindow"});
    ASSERT_TRUE(ProbeLast(server));
    EXPECT_EQ(RequestsTo(server, UpdatePath).size(), 1);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"No new updates available"});
    EXPECT_EQ(Module_Preferences::LastUpdateCheckDateID(), Module_Calendar::DateID(Module_Calendar::TodaysDate()));
}

TEST_F(ContentUpdateTest, ClosingTheProgramEndsTheDailyChecksWaitAndNothingFollowsIt)
{
    // The program closes (its stores with it) while the daily check's window waits on a
    // server that does not answer: the wait ends at once and nothing reads the closed stores.
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server.SetReply(UpdatePath, stall);
    Module_Preferences::SetLastUpdateCheckDateID(0);
    bool endedAtOnce = false;
    dialogs->modalResponders.push_back([&](QDialog& window) {
        ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
        Module_Database::StopUpdatesAndDownloads();
        endedAtOnce = !window.isVisible();
        Module_Database::MainDatabase.reset();
    });
    Module_Database::CheckForUpdates();
    EXPECT_TRUE(endedAtOnce);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    server.Reset();
}

TEST_F(ContentUpdateTest, TheRequestWindowGivesUpAReplyThatKeepsDrippingPastItsLimit)
{
    // Never silent for long, so only the whole-request limit ends it: 40 bytes every 200 ms
    // would take 8 seconds, the limit is one.
    StandInReply drip;
    drip.body = QByteArray(1600, ' ') + R"({"updatetype": "globalupdate"})";
    drip.dripChunk = 40;
    drip.dripMilliseconds = 200;
    server.SetReply(UpdatePath, drip);
    const int limit = ModalURLConnectionWindow::WholeRequestLimitSeconds;
    ModalURLConnectionWindow::WholeRequestLimitSeconds = 1;
    ExpectRequestWindow();
    ModalURLConnectionWindow window;
    const HTTPContent result = window.RequestData(QStringLiteral("POST"), QStringLiteral("a=1"), server.Url(UpdatePath).toString(),
                                                  QStringLiteral("Checking for updates..."));
    ModalURLConnectionWindow::WholeRequestLimitSeconds = limit;
    EXPECT_EQ(result.Status, HTTPContent::Statuses::ConnectionError);
    EXPECT_EQ(result.ErrorCode, HttpResult::NoNetwork);
    EXPECT_EQ(result.ErrorMessage, QStringLiteral("The server did not answer in time."));
    server.Reset();
}

TEST_F(ContentUpdateTest, TheRequestWindowFillsItsResultAsTheOutcomeSays)
{
    Answer("<html>missing</html>", 404);
    ExpectRequestWindow();
    ModalURLConnectionWindow get;
    HTTPContent result = get.RequestData(QStringLiteral("get"), QString(), server.Url(UpdatePath).toString(), QStringLiteral("Asking"));
    EXPECT_EQ(result.Status, HTTPContent::Statuses::Received);
    EXPECT_EQ(result.HTTPStatus, 404);
    EXPECT_EQ(result.Content, QStringLiteral("<html>missing</html>"));
    EXPECT_EQ(server.Requests().last().method, QByteArray("GET"));
    EXPECT_EQ(server.Requests().last().path, UpdatePath + QStringLiteral("?"));

    ExpectRequestWindow();
    ModalURLConnectionWindow message;
    EXPECT_EQ(message.GetMessage(QStringLiteral("post"), QStringLiteral("a=1"), server.Url(UpdatePath).toString(), QString()), QString());
    EXPECT_EQ(server.Requests().last().method, QByteArray("POST"));

    ExpectRequestWindow();
    ModalURLConnectionWindow failing;
    result = failing.RequestData(QStringLiteral("POST"), QString(), StandInServer::ClosedPortUrl("/x").toString(), QString());
    EXPECT_EQ(result.Status, HTTPContent::Statuses::ConnectionError);
    EXPECT_EQ(result.ErrorCode, HttpResult::NoNetwork);
    EXPECT_EQ(result.HTTPStatus, 0);
    EXPECT_TRUE(result.SourceURL.isEmpty());

    // Any other method sends nothing; only Cancel (here Escape) ends the wait.
    const qsizetype sent = server.Requests().size();
    dialogs->modalResponders.push_back([](QDialog& window) { window.reject(); });
    ModalURLConnectionWindow put;
    result = put.RequestData(QStringLiteral("PUT"), QString(), server.Url(UpdatePath).toString(), QString());
    EXPECT_EQ(result.Status, HTTPContent::Statuses::Cancelled);
    EXPECT_EQ(result.ErrorCode, 0);
    EXPECT_EQ(server.Requests().size(), sent);
}

TEST_F(ContentUpdateTest, BadRepliesChangeNothingAndSaySo)
{
    const QString dataError = QStringLiteral("Update failed. There was an error with the data received from the server.");
    const QString keyError = QStringLiteral("The update failed, there was a problem with the data from the server. KeyNotFoundException.");
    const QString typeError = QStringLiteral("The update failed, there was a problem with the data from the server. TypeMismatchException.");
    const QString collision = QStringLiteral("The update failed, there was a problem with the data from the server: "
                                             "it sent records whose keys the question bank already holds.");
    const QString missingValue = QStringLiteral("The update failed, there was a problem with the data from the server: "
                                                "it sent values the question bank cannot hold.");
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    const QByteArray row = QJsonDocument(RowFor(QStringLiteral("LearningObjectives"), lo)).toJson(QJsonDocument::Compact);
    const QByteArray existing = QJsonDocument(RowFor(QStringLiteral("LearningObjectives"),
        Number(QStringLiteral("SELECT MIN(LO_ID) AS v FROM LearningObjectives")))).toJson(QJsonDocument::Compact);
    const QByteArray package = R"({"ReleaseDate": "d", "ReleaseNotes": "n", "NewRecordPackage_ID": 99})";
    QJsonObject orphanRow = RowFor(QStringLiteral("MultipleChoiceQuestions"),
                                   NextId(QStringLiteral("MultipleChoiceQuestions"), QStringLiteral("MCQ_ID")));
    orphanRow.insert(QStringLiteral("Subtopic_fID"), QJsonValue::Null);
    const QByteArray orphan = QJsonDocument(orphanRow).toJson(QJsonDocument::Compact);
    Bank().Execute(QStringLiteral("INSERT INTO USModelAnswers (US_ID, SAQ_fID, AuthorNickname, DateSubmitted, PDFName, TopicFolder) "
                                  "VALUES (77, 1, 'nick', '2026-01-01', 'a.pdf', 'Renal')"));
    const QByteArray existingAnswer = QJsonDocument(RowFor(QStringLiteral("USModelAnswers"), 77)).toJson(QJsonDocument::Compact);
    struct Case { const char* name; QByteArray reply; QString message; };
    const Case cases[] = {
        {"not JSON", "Service unavailable", dataError},
        {"an array", "[" + package + "]", dataError},
        {"HTML error page", "<html><body>{oops}</body></html>", dataError},
        {"package without release date", R"({"newrecordpackages": [{"ReleaseNotes": "n", "NewRecordPackage_ID": 1}]})", keyError},
        {"packages not a list", R"({"newrecordpackages": {"a": 1}})", typeError},
        {"table not a list", R"({"newrecordpackages": [)" + package + R"(], "LearningObjectives": "rows"})", typeError},
        {"id colliding with an existing row", R"({"newrecordpackages": [)" + package + R"(], "LearningObjectives": [)" + row +
                                                   "," + existing + "]}", collision},
        {"user-submitted answer colliding", R"({"updatetype": "usersubmitted", "ussaqanswers": [)" + existingAnswer + "]}",
         QStringLiteral("User submitted model answer 77 was refused by the question bank \u2013 ignored")},
        {"a required value missing", R"({"newrecordpackages": [)" + package + R"(], "MultipleChoiceQuestions": [)" + orphan + "]}",
         missingValue},
        {"edited packages not a list", R"({"updatetype": "editedrecords", "editedrecordpackages": {"EditedRecordPackage_ID": 4}})", typeError},
        {"corrections not a list", R"({"updatetype": "usersubmitted", "usmcqupdates": {"mcqUpdateId": 4}})", typeError},
        {"corrections with a wrong id type", R"({"updatetype": "usersubmitted", "usmcqupdates": [{"mcqUpdateId": "x", "mcqId": 1, "answer": "A", "reason": "r"}]})",
         QStringLiteral("MCQ update x cannot be read \u2013 ignored")},
    };
    const QString before = Snapshot();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        dialogs->messageBoxes.clear();
        Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(test.reply), true);
        EXPECT_EQ(dialogs->messageBoxes, QStringList{test.message});
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());   // no notice for a failed update
}

TEST_F(ContentUpdateTest, NewRecordsArriveWithTheirUserDataRowsInOneTransaction)
{
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    const qint64 saq = NextId(QStringLiteral("ShortAnswerQuestions"), QStringLiteral("SAQ_ID"));
    const qint64 mcq = NextId(QStringLiteral("MultipleChoiceQuestions"), QStringLiteral("MCQ_ID"));
    // An old user-data row for the new objective keeps its tick.
    Bank().Execute(QStringLiteral("INSERT INTO ud.UserDataLO (LO_ID, Completed) VALUES (?, 1)"), {lo + 1});
    QJsonObject extra = RowFor(QStringLiteral("MultipleChoiceQuestions"), mcq);
    extra.insert(QStringLiteral("NotAColumn"), QStringLiteral("ignored"));
    const QJsonObject reply{
        {QStringLiteral("updatetype"), QStringLiteral("GlobalUpdate")},
        {QStringLiteral("newrecordpackages"), QJsonArray{Package(5, QStringLiteral("old")), Package(6)}},
        {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo),
                                                          RowFor(QStringLiteral("LearningObjectives"), lo + 1)}},
        {QStringLiteral("ShortAnswerQuestions"), QJsonArray{RowFor(QStringLiteral("ShortAnswerQuestions"), saq)}},
        {QStringLiteral("MultipleChoiceQuestions"), QJsonArray{extra}},
        {QStringLiteral("Vivas"), QJsonArray{}},
        {QStringLiteral("usmcqupdates"), QJsonArray{QJsonObject{{QStringLiteral("mcqUpdateId"), 30}, {QStringLiteral("mcqId"), mcq},
                                                                {QStringLiteral("answer"), QStringLiteral("C")},
                                                                {QStringLiteral("reason"), QStringLiteral("Because")}}}},
    };
    Answer(reply);
    ExpectRequestWindow();
    ExpectNoticeWindow();
    Module_Database::MainDatabaseGetUpdates(UpdateEnum::globalupdate, true);

    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LO_ID IN (%1, %2)").arg(lo).arg(lo + 1)), 2);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM ud.UserDataSAQ WHERE SAQ_ID = %1").arg(saq)), 1);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM ud.UserDataMCQ WHERE MCQ_ID = %1").arg(mcq)), 1);
    EXPECT_EQ(Number(QStringLiteral("SELECT Completed AS v FROM ud.UserDataLO WHERE LO_ID = %1").arg(lo + 1)), 1);
    EXPECT_EQ(Text(QStringLiteral("SELECT Answer || '/' || Reason AS v FROM MultipleChoiceQuestions WHERE MCQ_ID = %1").arg(mcq)),
              QStringLiteral("C/Because"));
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestNewRecordPackage_fID AS v FROM Globals")), 6);
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestUSMCQUpdate_fID AS v FROM Globals")), 30);
    EXPECT_EQ(noticeTexts, (QStringList{"New Content Added", "Release Date: 1 March 2027"}));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"2 learning objectives added\n1 SAQ added\n1 MCQ added\n1 MCQ update added"});
}

TEST_F(ContentUpdateTest, AFailedSectionRollsBackAloneAndTheSectionsAfterItApply)
{
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    const qint64 existing = Number(QStringLiteral("SELECT MIN(LO_ID) AS v FROM LearningObjectives"));
    const qint64 mcq = Number(QStringLiteral("SELECT MIN(MCQ_ID) AS v FROM MultipleChoiceQuestions"));
    const qint64 packageBefore = Number(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, 0) AS v FROM Globals"));
    // The bank refuses the package as a whole (a key it holds); the corrections behind it apply.
    const QJsonObject reply{
        {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
        {QStringLiteral("newrecordpackages"), QJsonArray{Package(8)}},
        {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo),
                                                          RowFor(QStringLiteral("LearningObjectives"), existing)}},
        {QStringLiteral("usmcqupdates"), QJsonArray{
            QJsonObject{{QStringLiteral("mcqUpdateId"), 40}, {QStringLiteral("mcqId"), mcq},
                        {QStringLiteral("answer"), QStringLiteral("E")}, {QStringLiteral("reason"), QStringLiteral("r")}}}},
    };
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson()), true);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"The update failed, there was a problem with the data from the server: "
                                                 "it sent records whose keys the question bank already holds.\n1 MCQ update added"});
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LO_ID = %1").arg(lo)), 0);
    EXPECT_EQ(Number(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, 0) AS v FROM Globals")), packageBefore);
    EXPECT_EQ(Text(QStringLiteral("SELECT Answer AS v FROM MultipleChoiceQuestions WHERE MCQ_ID = %1").arg(mcq)), QStringLiteral("E"));
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestUSMCQUpdate_fID AS v FROM Globals")), 40);
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());   // no notice
}

// A large package is written beside the window: the event loop goes on serving its timers
// meanwhile, and a tick stored by one of them is the user's own, kept whether the package
// then applies or is refused.
TEST_F(ContentUpdateTest, ALargePackageIsWrittenWhileTheEventLoopGoesOn)
{
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    const qint64 existing = Number(QStringLiteral("SELECT MIN(LO_ID) AS v FROM LearningObjectives"));
    Bank().Execute(QStringLiteral("INSERT OR IGNORE INTO ud.UserDataLO (LO_ID, Completed) VALUES (?, 0)"), {existing});
    const qsizetype count = Module_Database::RowsAppliedBesideTheWindow + 500;
    QJsonArray rows, edits;
    for (qint64 id = lo; id < lo + count; ++id) {
        rows.append(RowFor(QStringLiteral("LearningObjectives"), id));
        edits.append(QJsonObject{{QStringLiteral("LO_ID"), id}, {QStringLiteral("LearningObjective"), QStringLiteral("Edited %1").arg(id)}});
    }
    const QString editData = QString::fromUtf8(QJsonDocument(QJsonObject{
        {QStringLiteral("tablename"), QStringLiteral("LearningObjectives")}, {QStringLiteral("primarykey"), QStringLiteral("LO_ID")},
        {QStringLiteral("data"), edits}}).toJson(QJsonDocument::Compact));
    ASSERT_GE(editData.size(), Module_Database::EditCharactersAppliedBesideTheWindow);
    const qint64 packageBefore = Number(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, 0) AS v FROM Globals"));
    enum class Kind { Refused, Applied, Edited };
    for (const Kind kind : {Kind::Refused, Kind::Applied, Kind::Edited}) {
        SCOPED_TRACE(kind == Kind::Refused ? "new rows refused at the last" : kind == Kind::Applied ? "new rows" : "edited rows");
        dialogs->messageBoxes.clear();
        Bank().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 0 WHERE LO_ID = ?"), {existing});
        QJsonArray sent = rows;
        if (kind == Kind::Refused)
            sent.append(RowFor(QStringLiteral("LearningObjectives"), existing));
        const QJsonObject newRows{
            {QStringLiteral("updatetype"), QStringLiteral("newrecords")},
            {QStringLiteral("newrecordpackages"), QJsonArray{Package(packageBefore + 1, QStringLiteral("silent update"))}},
            {QStringLiteral("LearningObjectives"), sent}};
        const QJsonObject editedRows{
            {QStringLiteral("updatetype"), QStringLiteral("editedrecords")},
            {QStringLiteral("editedrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 77},
                                                                            {QStringLiteral("Data"), editData}}}}};
        const QString reply = QString::fromUtf8(QJsonDocument(kind == Kind::Edited ? editedRows : newRows).toJson(QJsonDocument::Compact));
        bool applying = true;
        int ticksMeanwhile = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (applying && ticksMeanwhile++ == 0)
                Bank().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = ?"), {existing});
        });
        tick.start();
        Module_Database::MainDatabaseParseUpdateJSON(reply, false);
        applying = false;
        tick.stop();

        EXPECT_GT(ticksMeanwhile, 0);
        EXPECT_EQ(Number(QStringLiteral("SELECT Completed AS v FROM ud.UserDataLO WHERE LO_ID = %1").arg(existing)), 1);
        const auto added = [&](const char* table) {
            return Number(QStringLiteral("SELECT COUNT(*) AS v FROM %1 WHERE LO_ID >= %2").arg(QLatin1String(table)).arg(lo));
        };
        switch (kind) {
        case Kind::Refused:
            EXPECT_EQ(dialogs->messageBoxes, QStringList{"The update failed, there was a problem with the data from the server: "
                                                         "it sent records whose keys the question bank already holds."});
            EXPECT_EQ(added("LearningObjectives"), 0);
            EXPECT_EQ(Number(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, 0) AS v FROM Globals")), packageBefore);
            break;
        case Kind::Applied:
            EXPECT_EQ(dialogs->messageBoxes, QStringList{QString::number(count) + QStringLiteral(" learning objectives added")});
            EXPECT_EQ(added("LearningObjectives"), count);
            EXPECT_EQ(added("ud.UserDataLO"), count);
            EXPECT_EQ(Number(QStringLiteral("SELECT LatestNewRecordPackage_fID AS v FROM Globals")), packageBefore + 1);
            break;
        case Kind::Edited:
            EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 Study Note edit made"});
            EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LearningObjective = 'Edited ' || LO_ID")),
                      count);
            EXPECT_EQ(Number(QStringLiteral("SELECT LatestEditedRecordPackage_fID AS v FROM Globals")), 77);
            break;
        }
    }
}

TEST_F(ContentUpdateTest, ClosingWhileALargePackageIsWrittenLetsItFinishAndReadsNothingAfter)
{
    // The program closes while a large package is written beside the window: the closing waits
    // for the package's transaction to end before the stores close, and nothing after it reads
    // them or tells anything.
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    const qsizetype count = Module_Database::RowsAppliedBesideTheWindow + 500;
    QJsonArray rows;
    for (qint64 id = lo; id < lo + count; ++id)
        rows.append(RowFor(QStringLiteral("LearningObjectives"), id));
    const QString reply = QString::fromUtf8(QJsonDocument(QJsonObject{
        {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
        {QStringLiteral("newrecordpackages"), QJsonArray{Package(31, QStringLiteral("Fresh questions"))}},
        {QStringLiteral("LearningObjectives"), rows},
        {QStringLiteral("usmcqupdates"), QJsonArray{}}}).toJson(QJsonDocument::Compact));
    qint64 committedWhenClosed = -1;
    QTimer closing;
    closing.setSingleShot(true);
    closing.setInterval(0);
    QObject::connect(&closing, &QTimer::timeout, [&] {
        Module_Database::StopUpdatesAndDownloads();
        committedWhenClosed = Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LO_ID >= %1").arg(lo));
        Module_Database::MainDatabase.reset();
    });
    closing.start();
    EXPECT_EQ(Module_Database::MainDatabaseParseUpdateJSON(reply, true), Module_Database::UpdateAnswer::Cancelled);
    EXPECT_EQ(committedWhenClosed, count);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join('|').toStdString();
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

// Of every section, an entry that cannot be read is passed over with its line; the entries
// before and after it apply, the section's id moves past it, the sections after it are reached,
// and the count says only what was applied.
TEST_F(ContentUpdateTest, AnEntryThatCannotBeReadIsPassedOverInEverySection)
{
    const qint64 mcqA = Number(QStringLiteral("SELECT MIN(MCQ_ID) AS v FROM MultipleChoiceQuestions"));
    const qint64 mcqB = Number(QStringLiteral("SELECT MAX(MCQ_ID) AS v FROM MultipleChoiceQuestions"));
    const qint64 saqA = Number(QStringLiteral("SELECT MIN(SAQ_ID) AS v FROM ShortAnswerQuestions"));
    const qint64 saqB = Number(QStringLiteral("SELECT MAX(SAQ_ID) AS v FROM ShortAnswerQuestions"));
    const auto correction = [](qint64 id, const QJsonValue& mcq, const QJsonValue& answer) {
        QJsonObject entry{{QStringLiteral("mcqUpdateId"), id}, {QStringLiteral("mcqId"), mcq}, {QStringLiteral("reason"), QStringLiteral("why %1").arg(id)}};
        if (!answer.isUndefined())
            entry.insert(QStringLiteral("answer"), answer);
        return entry;
    };
    const auto link = [](qint64 id, const QJsonValue& saq, const QJsonValue& url) {
        QJsonObject entry{{QStringLiteral("linkId"), id}, {QStringLiteral("saqId"), saq}, {QStringLiteral("type"), QStringLiteral("LinkModelAnswer2")}};
        if (!url.isUndefined())
            entry.insert(QStringLiteral("url"), url);
        return entry;
    };
    // The entry after every section: it applies whatever came before it.
    const QJsonObject lastCorrection = correction(90, mcqB, QStringLiteral("D"));
    const QString ignored = QStringLiteral(" \u2013 ignored");
    struct Case { const char* name; QJsonObject reply; QStringList lines; };
    std::vector<Case> cases;
    for (const auto& [name, bad, line] : std::vector<std::tuple<const char*, QJsonValue, QString>>{
             {"correction without an answer", correction(61, mcqA, QJsonValue::Undefined), QStringLiteral("MCQ update 61 cannot be read")},
             {"correction with a text for its MCQ", correction(61, QStringLiteral("abc"), QStringLiteral("A")), QStringLiteral("MCQ update 61 cannot be read")},
             {"correction of an MCQ the bank lacks", correction(61, 99999999, QStringLiteral("A")),
              QStringLiteral("MCQ update 61 is for MCQ 99999999, which the question bank does not hold")},
             {"correction with a null answer", correction(61, mcqA, QJsonValue::Null), QStringLiteral("MCQ update 61 gives no answer")},
             {"correction that is no object", QJsonValue(7), QStringLiteral("MCQ update (no id) cannot be read")}}) {
        const QJsonObject second = correction(62, mcqA, QStringLiteral("C"));
        QJsonValue trailing = bad;
        if (trailing.isObject()) {
            QJsonObject moved = trailing.toObject();
            moved.insert(QStringLiteral("mcqUpdateId"), 63);
            trailing = moved;
        }
        QString trailingLine = line;
        trailingLine.replace(QStringLiteral(" 61 "), QStringLiteral(" 63 "));
        cases.push_back({name, QJsonObject{{QStringLiteral("usmcqupdates"), QJsonArray{correction(60, mcqB, QStringLiteral("B")), bad, second, trailing}}},
                         {line + ignored, trailingLine + ignored, QStringLiteral("2 MCQ updates added")}});
    }
    for (const auto& [name, bad, line] : std::vector<std::tuple<const char*, QJsonValue, QString>>{
             {"link without its address", link(71, saqA, QJsonValue::Undefined), QStringLiteral("Model answer link 71 cannot be read")},
             {"link with a list for its SAQ", link(71, QJsonArray{1}, QStringLiteral("https://a.example/x")), QStringLiteral("Model answer link 71 cannot be read")},
             {"link for an SAQ the bank lacks", link(71, 99999999, QStringLiteral("https://a.example/x")),
              QStringLiteral("Model answer link for SAQ 99999999, which the question bank does not hold")}})
        cases.push_back({name, QJsonObject{{QStringLiteral("modelanswerlinks"), QJsonArray{link(70, saqA, QStringLiteral("https://a.example/first")), bad,
                                                                                        link(72, saqB, QStringLiteral("https://a.example/second"))}},
                                          {QStringLiteral("usmcqupdates"), QJsonArray{lastCorrection}}},
                         {line + ignored, QStringLiteral("2 model answer links added"), QStringLiteral("1 MCQ update added")}});
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    QJsonObject withoutColumn = RowFor(QStringLiteral("LearningObjectives"), lo + 1);
    withoutColumn.remove(withoutColumn.keys().constLast() == QLatin1String("LO_ID") ? withoutColumn.keys().constFirst() : withoutColumn.keys().constLast());
    QJsonObject withList = RowFor(QStringLiteral("LearningObjectives"), lo + 1);
    withList.insert(withList.keys().constLast() == QLatin1String("LO_ID") ? withList.keys().constFirst() : withList.keys().constLast(), QJsonArray{1});
    for (const auto& [name, bad] : std::vector<std::pair<const char*, QJsonObject>>{{"new row without a column", withoutColumn}, {"new row holding a list", withList}})
        cases.push_back({name, QJsonObject{{QStringLiteral("newrecordpackages"), QJsonArray{Package(9, QStringLiteral("silent update"))}},
                                          {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo), bad,
                                                                                             RowFor(QStringLiteral("LearningObjectives"), lo + 2)}},
                                          {QStringLiteral("usmcqupdates"), QJsonArray{lastCorrection}}},
                         {QStringLiteral("LearningObjectives row %1 cannot be read").arg(lo + 1) + ignored,
                          QStringLiteral("2 learning objectives added"), QStringLiteral("1 MCQ update added")}});
    QJsonObject answerWithoutFolder = RowFor(QStringLiteral("USModelAnswers"), 501);
    answerWithoutFolder.remove(QStringLiteral("TopicFolder"));
    cases.push_back({"user-submitted answer without its folder",
                     QJsonObject{{QStringLiteral("ussaqanswers"), QJsonArray{RowFor(QStringLiteral("USModelAnswers"), 500), answerWithoutFolder,
                                                                             RowFor(QStringLiteral("USModelAnswers"), 502)}},
                                 {QStringLiteral("usmcqupdates"), QJsonArray{lastCorrection}}},
                     {QStringLiteral("User submitted model answer 501 cannot be read") + ignored, QStringLiteral("2 user submitted model answers added"),
                      QStringLiteral("1 MCQ update added")}});

    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.Reset();
        dialogs->messageBoxes.clear();
        Bank().Execute(QStringLiteral("UPDATE Globals SET LatestUSMCQUpdate_fID = 0, LatestUSModelAnswerLink_fID = 0"));
        Bank().Execute(QStringLiteral("UPDATE MultipleChoiceQuestions SET Answer = 'A' WHERE MCQ_ID IN (?, ?)"), {mcqA, mcqB});
        Bank().Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET LinkModelAnswer2 = NULL WHERE SAQ_ID IN (?, ?)"), {saqA, saqB});
        Bank().Execute(QStringLiteral("DELETE FROM LearningObjectives WHERE LO_ID >= ?"), {lo});
        Bank().Execute(QStringLiteral("DELETE FROM USModelAnswers WHERE US_ID >= 500"));
        test.reply.insert(QStringLiteral("updatetype"), QStringLiteral("globalupdate"));
        Answer(test.reply);
        Update();
        EXPECT_EQ(dialogs->messageBoxes, QStringList{test.lines.join(QLatin1Char('\n'))});
        const QString name = QString::fromLatin1(test.name);
        if (name.startsWith(QLatin1String("correction"))) {
            EXPECT_EQ(Text(QStringLiteral("SELECT Answer AS v FROM MultipleChoiceQuestions WHERE MCQ_ID = %1").arg(mcqB)), QStringLiteral("B"));
            EXPECT_EQ(Text(QStringLiteral("SELECT Answer AS v FROM MultipleChoiceQuestions WHERE MCQ_ID = %1").arg(mcqA)), QStringLiteral("C"));
        } else {
            EXPECT_EQ(Text(QStringLiteral("SELECT Answer AS v FROM MultipleChoiceQuestions WHERE MCQ_ID = %1").arg(mcqB)), QStringLiteral("D"));
        }
        if (name.startsWith(QLatin1String("link"))) {
            EXPECT_EQ(Text(QStringLiteral("SELECT LinkModelAnswer2 AS v FROM ShortAnswerQuestions WHERE SAQ_ID = %1").arg(saqA)), QStringLiteral("https://a.example/first"));
            EXPECT_EQ(Text(QStringLiteral("SELECT LinkModelAnswer2 AS v FROM ShortAnswerQuestions WHERE SAQ_ID = %1").arg(saqB)), QStringLiteral("https://a.example/second"));
        }
        if (name.startsWith(QLatin1String("new row"))) {
            EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LO_ID IN (%1, %2)").arg(lo).arg(lo + 2)), 2);
            EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM ud.UserDataLO WHERE LO_ID IN (%1, %2)").arg(lo).arg(lo + 2)), 2);
            EXPECT_EQ(Number(QStringLiteral("SELECT LatestNewRecordPackage_fID AS v FROM Globals")), 9);
        }
        if (name.startsWith(QLatin1String("user-submitted"))) {
            EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM USModelAnswers WHERE US_ID IN (500, 502)")), 2);
        }

        // The next check asks for what follows the entries passed over.
        Answer(R"({"updatetype": "globalupdate"})");
        Update();
        ASSERT_EQ(server.Requests().size(), 2);
        const bool noId = name.contains(QLatin1String("no object"));
        EXPECT_EQ(server.Requests()[1].Field("latestUsMcqUpdateId"),
                  name.startsWith(QLatin1String("correction")) ? (noId ? QStringLiteral("62") : QStringLiteral("63")) : QStringLiteral("90"));
        if (name.startsWith(QLatin1String("link"))) {
            EXPECT_EQ(server.Requests()[1].Field("latestLinkId"), QStringLiteral("72"));
        }
    }
}

TEST_F(ContentUpdateTest, AFullDiskIsToldAsSuchAndTheUpdateAppliesOnceThereIsRoom)
{
    SmallFileSystem disk(TempRoot() + QStringLiteral("/disk"), 64 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    Module_Database::MainDatabase.reset();
    OpenBankCopy(disk.Folder());
    ASSERT_FALSE(HasFatalFailure());
    Module_Database::ResyncUserData(false);
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    const QString before = Snapshot();
    const QString filler = disk.Folder() + QStringLiteral("/filler");
    {
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (file.write(block) == block.size() && file.flush()) {
        }
    }
    int reports = 0;
    const auto reporter = Module_ErrorHandling::SetBugReporter([&](auto&&...) { ++reports; });
    const QJsonObject reply{{QStringLiteral("updatetype"), QStringLiteral("newrecords")},
                            {QStringLiteral("newrecordpackages"), QJsonArray{Package(13, QStringLiteral("silent update"))}},
                            {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo)}}};
    Answer(reply);
    Update(UpdateEnum::newrecords);
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.first().startsWith(QStringLiteral("The disk is full: the new content was not saved.")))
        << dialogs->messageBoxes.first().toStdString();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(reports, 0);

    ASSERT_TRUE(QFile::remove(filler));
    dialogs->messageBoxes.clear();
    Update(UpdateEnum::newrecords);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 learning objective added"});
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestNewRecordPackage_fID AS v FROM Globals")), 13);
    Module_ErrorHandling::SetBugReporter(reporter);
    Module_Database::MainDatabase.reset();
}

TEST_F(ContentUpdateTest, LongReleaseNotesShowInPartAndWrapAtAnyCharacter)
{
    // More than a megabyte on one line, so the reply is read beside the window, with a character
    // outside the basic plane at the cut.
    QString notes = QStringLiteral("Fresh") + QString(Module_Global::ShownTextLimit - 6, QLatin1Char('x')) + QStringLiteral("\U0001F600");
    notes += QString(Module_Database::ReplyCharactersReadBesideTheWindow, QLatin1Char('y'));
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    Answer(QJsonObject{{QStringLiteral("updatetype"), QStringLiteral("newrecords")},
                       {QStringLiteral("newrecordpackages"), QJsonArray{Package(12, notes)}},
                       {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo)}}});
    QString shown;
    QTextOption::WrapMode wrap = QTextOption::NoWrap;
    ExpectRequestWindow();
    dialogs->modalResponders.push_back([&](QDialog& window) {
        auto* area = window.findChild<QPlainTextEdit*>(QStringLiteral("ReleaseNotesTextArea"));
        if (area) {
            shown = area->toPlainText();
            wrap = area->wordWrapMode();
        }
        window.accept();
    });
    Module_Database::MainDatabaseGetUpdates(UpdateEnum::newrecords, true);
    EXPECT_EQ(shown.size(), Module_Global::ShownTextLimit - 1 + 3);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Freshxx")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("x...")));
    EXPECT_EQ(wrap, QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 learning objective added"});
}

TEST_F(ContentUpdateTest, EditedPackagesChangeOnlyTheBanksOwnTablesOneTransactionEach)
{
    const qint64 conceptId = Number(QStringLiteral("SELECT MIN(Concept_ID) AS v FROM Concepts"));
    const auto edit = [](qint64 id, const QJsonValue& data) {
        return QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), id}, {QStringLiteral("Data"), data}};
    };
    const auto data = [](const QString& table, const QString& key, const QJsonArray& rows) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("tablename"), table},
                                                           {QStringLiteral("primarykey"), key},
                                                           {QStringLiteral("data"), rows}}).toJson(QJsonDocument::Compact));
    };
    const QJsonObject reply{
        {QStringLiteral("updatetype"), QStringLiteral("editedrecords")},
        {QStringLiteral("lasteditedrecordpackageid"), 120},
        {QStringLiteral("editedrecordpackagelimit"), 20},
        {QStringLiteral("editedrecordpackages"), QJsonArray{
            edit(101, data(QStringLiteral("concepts"), QStringLiteral("Concept_ID"),
                           {QJsonObject{{QStringLiteral("concept_id"), conceptId}, {QStringLiteral("ConceptTitle"), QStringLiteral("Edited title")}}})),
            edit(102, QStringLiteral("{not json")),
            edit(103, data(QStringLiteral("Globals"), QStringLiteral("rowid"),
                           {QJsonObject{{QStringLiteral("rowid"), 1}, {QStringLiteral("LatestNewRecordPackage_fID"), 0}}})),
            edit(104, data(QStringLiteral("ud.UserDataLO"), QStringLiteral("LO_ID"),
                           {QJsonObject{{QStringLiteral("LO_ID"), 1}, {QStringLiteral("Completed"), 1}}})),
            edit(105, data(QStringLiteral("Concepts"), QStringLiteral("Concept_ID"),
                           {QJsonObject{{QStringLiteral("Concept_ID"), conceptId}, {QStringLiteral("ConceptTitle\" = 'x' --"), QStringLiteral("y")}}})),
            edit(100, data(QStringLiteral("Concepts"), QStringLiteral("Concept_ID"), {})),
        }},
    };
    const QString globalsBefore = Text(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, '') AS v FROM Globals"));
    dialogs->dialogAnswers.push_back(DialogButton::Cancel);
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson()), true);

    EXPECT_EQ(Text(QStringLiteral("SELECT ConceptTitle AS v FROM Concepts WHERE Concept_ID = %1").arg(conceptId)), QStringLiteral("Edited title"));
    EXPECT_EQ(Text(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, '') AS v FROM Globals")), globalsBefore);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM ud.UserDataLO WHERE Completed = 1")), 0);
    // The last package listed is recorded, so none of the refused ones comes back.
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestEditedRecordPackage_fID AS v FROM Globals")), 100);
    EXPECT_EQ(dialogs->messageBoxes, (QStringList{QStringLiteral("Invalid JSON for edited record 102 \u2013 ignored\n"
                                                                 "Invalid JSON for edited record 103 \u2013 ignored\n"
                                                                 "Invalid JSON for edited record 104 \u2013 ignored\n"
                                                                 "Invalid JSON for edited record 105 \u2013 ignored\n"
                                                                 "2 Study Note edits made")}));
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Check again"));
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("Check for more updates?"));
    EXPECT_EQ(dialogs->messageDialogs[0].explanation,
              QStringLiteral("There are 20 more Study Note edits pending. Each update is limited to 20 Study Note edits."));
}

TEST_F(ContentUpdateTest, AnEditedPackageThatCannotBeReadIsPassedOverAndTheRestOfTheReplyApplies)
{
    const qint64 conceptId = Number(QStringLiteral("SELECT MIN(Concept_ID) AS v FROM Concepts"));
    const qint64 mcq = Number(QStringLiteral("SELECT MIN(MCQ_ID) AS v FROM MultipleChoiceQuestions"));
    const QString good = QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID", "data": [{"Concept_ID": %1, "ConceptTitle": "Edit %2"}]})");
    struct Case { const char* name; QJsonValue package; bool recorded; };
    const auto withData = [](qint64 id, const QString& data) {
        return QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), id}, {QStringLiteral("Data"), data}};
    };
    const QString conceptKey = QString::number(conceptId);
    const Case cases[] = {
        {"no primarykey", withData(2, QStringLiteral(R"({"tablename": "Concepts", "data": [{"Concept_ID": %1, "ConceptTitle": "x"}]})").arg(conceptKey)), true},
        {"no tablename", withData(2, QStringLiteral(R"({"primarykey": "Concept_ID", "data": []})")), true},
        {"no data", withData(2, QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID"})")), true},
        {"data not a list", withData(2, QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID", "data": {"a": 1}})")), true},
        {"primarykey an object", withData(2, QStringLiteral(R"({"tablename": "Concepts", "primarykey": {"a": 1}, "data": []})")), true},
        {"a row not an object", withData(2, QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID", "data": [7]})")), true},
        {"a row without its key", withData(2, QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID", "data": [{"ConceptTitle": "x"}]})")), true},
        {"a value that is a list", withData(2, QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID", "data": [{"Concept_ID": %1, "ConceptTitle": ["x"]}]})").arg(conceptKey)), true},
        {"Data an object", QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 2}, {QStringLiteral("Data"), QJsonObject{{QStringLiteral("a"), 1}}}}, true},
        {"no Data", QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 2}}, true},
        {"no id", QJsonObject{{QStringLiteral("Data"), QStringLiteral("{}")}}, false},
        {"not an object", QJsonValue(QStringLiteral("package")), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.Reset();
        dialogs->messageBoxes.clear();
        Bank().Execute(QStringLiteral("UPDATE Globals SET LatestEditedRecordPackage_fID = 0, LatestUSMCQUpdate_fID = 0"));
        // The refused package comes last, and the MCQ corrections after the packages.
        Answer(QJsonObject{
            {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
            {QStringLiteral("editedrecordpackages"), QJsonArray{withData(1, good.arg(conceptKey, QLatin1String(test.name))), test.package}},
            {QStringLiteral("usmcqupdates"), QJsonArray{QJsonObject{{QStringLiteral("mcqUpdateId"), 50}, {QStringLiteral("mcqId"), mcq},
                                                                    {QStringLiteral("answer"), QStringLiteral("B")},
                                                                    {QStringLiteral("reason"), QString::fromLatin1(test.name)}}}},
        });
        Update();
        EXPECT_EQ(Text(QStringLiteral("SELECT ConceptTitle AS v FROM Concepts WHERE Concept_ID = %1").arg(conceptId)),
                  QStringLiteral("Edit ") + QLatin1String(test.name));
        EXPECT_EQ(Text(QStringLiteral("SELECT Reason AS v FROM MultipleChoiceQuestions WHERE MCQ_ID = %1").arg(mcq)), QLatin1String(test.name));
        EXPECT_EQ(dialogs->messageBoxes,
                  QStringList{(test.recorded ? QStringLiteral("Invalid JSON for edited record 2 \u2013 ignored\n")
                                             : QStringLiteral("Invalid JSON for an edited record without an id \u2013 ignored\n")) +
                              QStringLiteral("1 Study Note edit made\n1 MCQ update added")});

        // The next check asks for what follows the refused package, not for it again.
        Answer(R"({"updatetype": "globalupdate"})");
        Update();
        ASSERT_EQ(server.Requests().size(), 2);
        EXPECT_EQ(server.Requests()[1].Field("latestEditedRecordPackageId"), test.recorded ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_EQ(server.Requests()[1].Field("latestUsMcqUpdateId"), QStringLiteral("50"));
    }
}

TEST_F(ContentUpdateTest, OnlyWebLinksFromTheServerAreStoredAndCounted)
{
    const qint64 saq = Number(QStringLiteral("SELECT MIN(SAQ_ID) AS v FROM ShortAnswerQuestions"));
    const qint64 usLink = NextId(QStringLiteral("USModelAnswerLinks"), QStringLiteral("USLink_ID"));
    Bank().Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET LinkModelAnswer1 = 'https://kept.example/1', "
                                  "LinkModelAnswer2 = 'https://gone.example/2', LinkModelAnswer3 = NULL, LinkModelAnswer4 = NULL "
                                  "WHERE SAQ_ID = ?"), {saq});
    const auto link = [&](qint64 id, int slot, const QJsonValue& url) {
        return QJsonObject{{QStringLiteral("linkId"), id}, {QStringLiteral("saqId"), saq},
                           {QStringLiteral("type"), QStringLiteral("LinkModelAnswer%1").arg(slot)}, {QStringLiteral("url"), url}};
    };
    const auto userLink = [&](qint64 id, const QString& url) {
        QJsonObject row = RowFor(QStringLiteral("USModelAnswerLinks"), id);
        row.insert(QStringLiteral("SAQ_fID"), saq);
        row.insert(QStringLiteral("URL"), url);
        return row;
    };
    const QJsonObject reply{
        {QStringLiteral("updatetype"), QStringLiteral("usersubmitted")},
        {QStringLiteral("ussaqanswerlinks"), QJsonArray{userLink(usLink, QStringLiteral("javascript:alert(1)")),
                                                        userLink(usLink + 1, QStringLiteral(" HTTPS://Notes.Example/a ")),
                                                        userLink(usLink + 2, QStringLiteral("http://notes.example/b"))}},
        {QStringLiteral("modelanswerlinks"), QJsonArray{link(70, 1, QStringLiteral("file:///etc/passwd")),
                                                        link(71, 1, QStringLiteral("javascript:alert(document.cookie)")),
                                                        link(72, 1, QStringLiteral("ftp://files.example/a.pdf")),
                                                        link(73, 1, QStringLiteral("https:///no-host")),
                                                        link(74, 1, 42),
                                                        link(75, 3, QStringLiteral("HTTP://answers.example/3")),
                                                        link(76, 2, QString()),   // takes the link away
                                                        link(77, 3, QStringLiteral("\tHTTPS://Answers.EXAMPLE/3?q=A%20b ")),
                                                        link(78, 4, QStringLiteral("https://user:secret@answers.example/4")),
                                                        link(69, 4, QStringLiteral("data:text/html,<b>x</b>"))}},
    };
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson()), false);
    EXPECT_EQ(Text(QStringLiteral("SELECT LinkModelAnswer1 || '|' || LinkModelAnswer2 || '|' || LinkModelAnswer3 || '|' || "
                                  "ifnull(LinkModelAnswer4, 'null') AS v FROM ShortAnswerQuestions WHERE SAQ_ID = %1").arg(saq)),
              QStringLiteral("https://kept.example/1||https://answers.example/3?q=A%20b|null"));
    EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(URL) AS v FROM USModelAnswerLinks WHERE USLink_ID >= %1").arg(usLink)),
              QStringLiteral("https://notes.example/a"));
    // The refused entries are passed over: the next request starts after the last one.
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestUSModelAnswerLink_fID AS v FROM Globals")), 69);
    const QString refusedLink = QStringLiteral("Model answer link for SAQ %1 is not a web address \u2013 ignored\n").arg(saq);
    EXPECT_EQ(dialogs->messageBoxes,
              QStringList{QStringLiteral("User submitted model answer link for SAQ %1 is not a web address \u2013 ignored\n"
                                         "User submitted model answer link for SAQ %1 is not a secure (https) address \u2013 ignored\n"
                                         "1 user submitted model answer link added\n").arg(saq) +
                          refusedLink + refusedLink + refusedLink + refusedLink + refusedLink +
                          QStringLiteral("Model answer link for SAQ %1 is not a secure (https) address \u2013 ignored\n").arg(saq) +
                          QStringLiteral("Model answer link for SAQ %1 carries a user name or password \u2013 ignored\n").arg(saq) +
                          refusedLink + QStringLiteral("2 model answer links added")});

    // Only refused links: nothing is counted, nothing changes but the position.
    dialogs->messageBoxes.clear();
    const QString before = Text(QStringLiteral("SELECT group_concat(ifnull(LinkModelAnswer1, '')) AS v FROM ShortAnswerQuestions"));
    Module_Database::MainDatabaseParseUpdateJSON(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("updatetype"), QStringLiteral("usersubmitted")},
                                                    {QStringLiteral("modelanswerlinks"), QJsonArray{link(80, 1, QStringLiteral("file:///x"))}}})
                              .toJson()),
        true);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Model answer link for SAQ %1 is not a web address \u2013 ignored").arg(saq)});
    EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(ifnull(LinkModelAnswer1, '')) AS v FROM ShortAnswerQuestions")), before);
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestUSModelAnswerLink_fID AS v FROM Globals")), 80);
}

TEST_F(ContentUpdateTest, CheckAgainAsksOnceMoreAndFindsNothingNew)
{
    const QString data = QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID", "data": []})");
    const QJsonObject first{
        {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
        {QStringLiteral("lasteditedrecordpackageid"), 11},
        {QStringLiteral("editedrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 10},
                                                                        {QStringLiteral("Data"), data}}}},
    };
    Answer(first);
    dialogs->onMessageDialog = [&](const MessageDialogSpec&) { Answer(R"(junk before {"updatetype": "globalupdate"})"); ExpectRequestWindow(); };
    dialogs->dialogAnswers = {DialogButton::Action};   // "Check again"
    Update(UpdateEnum::globalupdate, false);
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].explanation,
              QStringLiteral("There is 1 more Study Note edit pending. Each update is limited to 0 Study Note edits."));
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(server.Requests()[1].Field("latestEditedRecordPackageId"), QStringLiteral("10"));
    EXPECT_EQ(dialogs->messageBoxes, (QStringList{"1 Study Note edit made", "No new updates available"}));
}

// "Check again" is offered only while the server holds edited packages after the last one the
// reply applied: never when that package is the server's last, nor when the server says less.
TEST_F(ContentUpdateTest, CheckAgainOnlyWhileEditedPackagesRemainOnTheServer)
{
    const QString data = QStringLiteral(R"({"tablename": "Concepts", "primarykey": "Concept_ID", "data": []})");
    struct Case { const char* name; qint64 serverLast; bool offered; };
    const Case cases[] = {
        {"the server's last applied", 10, false},
        {"the server behind", 9, false},
        {"one more on the server", 11, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        dialogs->messageBoxes.clear();
        dialogs->messageDialogs.clear();
        dialogs->dialogAnswers = {DialogButton::Cancel};
        const QJsonObject reply{
            {QStringLiteral("updatetype"), QStringLiteral("editedrecords")},
            {QStringLiteral("lasteditedrecordpackageid"), test.serverLast},
            {QStringLiteral("editedrecordpackagelimit"), 2},
            {QStringLiteral("editedrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 9},
                                                                            {QStringLiteral("Data"), data}},
                                                                QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 10},
                                                                            {QStringLiteral("Data"), data}}}},
        };
        Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson()), true);
        EXPECT_EQ(Number(QStringLiteral("SELECT LatestEditedRecordPackage_fID AS v FROM Globals")), 10);
        EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("2 Study Note edits made")});
        ASSERT_EQ(dialogs->messageDialogs.size(), test.offered ? 1u : 0u);
        if (test.offered) {
            EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Check again"));
            EXPECT_EQ(dialogs->messageDialogs[0].explanation,
                      QStringLiteral("There is 1 more Study Note edit pending. Each update is limited to 2 Study Note edits."));
        }
    }
}

TEST_F(ContentUpdateTest, UserSubmittedAnswersLinksAndUnknownLinkTypes)
{
    const qint64 saq = Number(QStringLiteral("SELECT MIN(SAQ_ID) AS v FROM ShortAnswerQuestions"));
    const qint64 us = NextId(QStringLiteral("USModelAnswers"), QStringLiteral("US_ID"));
    const QString shortName = Module_Global::App_().ModelAnswers[QStringLiteral("ModelAnswer3ShortName")];
    const auto link = [&](qint64 id, const QString& type, const QString& url) {
        return QJsonObject{{QStringLiteral("linkId"), id}, {QStringLiteral("saqId"), saq},
                           {QStringLiteral("type"), type}, {QStringLiteral("url"), url}};
    };
    const QJsonObject reply{
        {QStringLiteral("updatetype"), QStringLiteral("usersubmitted")},
        {QStringLiteral("ussaqanswers"), QJsonArray{RowFor(QStringLiteral("USModelAnswers"), us)}},
        {QStringLiteral("modelanswerlinks"), QJsonArray{link(60, QStringLiteral("linkmodelanswer2"), QStringLiteral("https://a.example/2")),
                                                        link(61, shortName, QStringLiteral("https://a.example/3")),
                                                        link(59, QStringLiteral("Mystery"), QStringLiteral("https://a.example/x"))}},
        {QStringLiteral("editedrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 1}}}},
    };
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson()), false);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM USModelAnswers WHERE US_ID = %1").arg(us)), 1);
    EXPECT_EQ(Text(QStringLiteral("SELECT LinkModelAnswer2 || ' ' || LinkModelAnswer3 AS v FROM ShortAnswerQuestions WHERE SAQ_ID = %1").arg(saq)),
              QStringLiteral("https://a.example/2 https://a.example/3"));
    EXPECT_EQ(Number(QStringLiteral("SELECT LatestUSModelAnswerLink_fID AS v FROM Globals")), 59);
    EXPECT_EQ(dialogs->messageBoxes, (QStringList{QStringLiteral("1 user submitted model answer added\n"
                                                                 "Unknown model answer link type \"Mystery\" for SAQ %1 \u2013 ignored\n"
                                                                 "2 model answer links added").arg(saq)}));
}

TEST_F(ContentUpdateTest, ASilentUpdateShowsNoNoticeButStillItsLines)
{
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    const QJsonObject reply{
        {QStringLiteral("newrecordpackages"), QJsonArray{Package(9, QStringLiteral("A SILENT UPDATE"))}},
        {QStringLiteral("tblJoinLOConcept"), QJsonArray{}},
        {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo)}},
    };
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson()), true);
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 learning objective added"});
}

TEST_F(ContentUpdateTest, TheDailyCheckAsksOnceADay)
{
    const qint64 today = Module_Calendar::DateID(Module_Calendar::TodaysDate());
    // The day of the last check, and how many requests the server gets when the window opens.
    struct Case { const char* name; qint64 lastCheck; qsizetype requests; qint64 storedAfter; };
    const Case cases[] = {
        {"first run", 0, 1, today},
        {"checked yesterday", today - 1, 1, today},
        {"checked today", today, 0, today},
        {"a clock set back", today + 5, 0, today + 5},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.Reset();
        dialogs->modalWindows.clear();
        dialogs->modalWindowTexts.clear();
        Answer(R"({"updatetype": "globalupdate"})");
        Module_Preferences::SetLastUpdateCheckDateID(test.lastCheck);
        // The day is stored before anything is sent, so a failed check is not repeated.
        std::optional<qint64> storedWhileAsking;
        dialogs->modalResponders.push_back([&](QDialog& window) {
            storedWhileAsking = Module_Preferences::LastUpdateCheckDateID();
            WaitFor([&] { return !window.isVisible(); });
        });
        Module_Database::CheckForUpdates();
        EXPECT_EQ(Module_Preferences::LastUpdateCheckDateID(), test.storedAfter);
        EXPECT_EQ(RequestsTo(server, UpdatePath).size(), test.requests);
        if (test.requests > 0) {
            EXPECT_EQ(storedWhileAsking, test.storedAfter);
            // The request waits in its window, as one asked for from the menu does.
            EXPECT_EQ(dialogs->modalWindows, QStringList{"ModalURLConnectionWindow"});
            EXPECT_EQ(dialogs->modalWindowTexts, QStringList{"Checking for updates..."});
        } else {
            EXPECT_TRUE(dialogs->modalWindows.isEmpty());
        }
        dialogs->modalResponders.clear();
        // A second opening on the same day asks nothing more.
        Module_Database::CheckForUpdates();
        ASSERT_TRUE(ProbeLast(server));
        EXPECT_EQ(RequestsTo(server, UpdatePath).size(), test.requests);
    }
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

TEST_F(ContentUpdateTest, AnExpiredCertificateIsToldWithWhatToCheckByTheDailyAndTheMenuCheck)
{
    // The certificate is signed by the trusted authority but expired: the reply behind it,
    // which would bring a new objective, is never read.
    const qint64 lo = NextId(QStringLiteral("LearningObjectives"), QStringLiteral("LO_ID"));
    Answer(QJsonObject{{QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
                       {QStringLiteral("newrecordpackages"), QJsonArray{Package(11)}},
                       {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo)}}});
    Module_Global::App_().Set(AppClass::URL::SendUpdate, server.ExpiredUrl(UpdatePath).toString());
    const QString before = Snapshot();

    for (const bool showResult : {false, true}) {
        SCOPED_TRACE(showResult ? "from the menu" : "daily");
        dialogs->messageBoxes.clear();
        Update(UpdateEnum::globalupdate, showResult);
        ASSERT_EQ(dialogs->messageBoxes.size(), 1);
        EXPECT_TRUE(dialogs->messageBoxes[0].contains(QLatin1String("certificate has expired"), Qt::CaseInsensitive))
            << dialogs->messageBoxes[0].toStdString();
        EXPECT_TRUE(dialogs->messageBoxes[0].contains(QLatin1String("date and time"))) << dialogs->messageBoxes[0].toStdString();
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"ModalURLConnectionWindow", "ModalURLConnectionWindow"}));

    // The same server with a good certificate brings the update.
    Module_Global::App_().Set(AppClass::URL::SendUpdate, server.Url(UpdatePath).toString());
    dialogs->messageBoxes.clear();
    ExpectRequestWindow();
    ExpectNoticeWindow();
    Module_Database::MainDatabaseGetUpdates(UpdateEnum::globalupdate, true);
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"1 learning objective added"});
}

} // namespace
