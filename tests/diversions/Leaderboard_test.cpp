// The leaderboard exchange against the local stand-in of the maker's server: what is sent,
// what a good reply changes, what bad replies leave alone, and overlapping replies.

#include "mainwindow/MainWindowTestSupport.h"
#include "support/PageTestSupport.h"
#include "support/StandInServer.h"

#include "app/EditionSettings.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "games/Module_Games.h"
#include "games/cc_Games.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Module_Navigation::PageEnum;

class LeaderboardTest : public MainWindowTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The one server serves every test here, so requests and replies are cleared both before
        // and after each of them.
        server().Reset();
        // The exchange sends the day of this clock as scoredate, here 2025-05-10.
        Clock::SetNow([] { return QDateTime(QDate(2025, 5, 10), QTime(15, 0, 0)); });
        StartProgramState();
        Module_Games::LoadGames();
        // Points the exchange at the local server, under the path the tests set their replies for.
        Module_Games::myGameHanderURL = server().Url(QStringLiteral("/my-php-stuff/games/zumra.game-handler.php")).toString();
    }
    void TearDown() override
    {
        server().Reset();
        Clock::SetNow({});
        Fixture::TearDown();
    }
    static StandInServer& server() { return StandInServer::Started(); }
    static QString Path() { return QStringLiteral("/my-php-stuff/games/zumra.game-handler.php"); }
    static void Reply(const QString& path, int status, const QByteArray& body, const QByteArray& type = "application/json")
    {
        StandInReply reply;
        reply.status = status;
        reply.body = body;
        reply.contentType = type;
        server().SetReply(path, reply);
    }
    // Without an entry this is an empty object, whose `posted` reads as false.
    static QJsonObject Entry() { return Module_Games::GameStats.value(QStringLiteral("Snake")).toObject(); }
    // Runs one exchange and waits until its connection has finished and gone.
    static void Exchange()
    {
        // The exchange runs on after this call returns. The check that a connection exists comes
        // first, because without one the wait would succeed at once and prove nothing. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        Module_Games::UpdateGameLeaderboard();
        ASSERT_TRUE(Module_Games::GamesURLConnection);
        ASSERT_TRUE(WaitFor([] { return Module_Games::GamesURLConnection.isNull(); }));
    }
    static QByteArray GoodReply(const QString& recordUUID, const QJsonArray& rows)
    {
        // These are the fields a reply needs to be accepted: result code 0 as a number, the id of
        // the record sent, the game's name and an array of rows. The bad replies further on each
        // spoil one of them.
        return QJsonDocument(QJsonObject{{"resultcode", 0}, {"recordUUID", recordUUID}, {"gamename", "Snake"}, {"data", rows}})
            .toJson(QJsonDocument::Compact);
    }
};

TEST_F(LeaderboardTest, NoGameNoRequest)
{
    // SetUp registers the games but chooses none, and without a current game no connection is
    // made.
    Module_Games::UpdateGameLeaderboard();
    EXPECT_TRUE(Module_Games::GamesURLConnection.isNull());
}

TEST_F(LeaderboardTest, AnUnpostedBestIsSentAndAConfirmingReplyMarksItPosted)
{
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral("Ana & Bo=1"));
    // Sets the game directly, so the exchange runs without the game page. FindGame's result is
    // dereferenced, which relies on LoadGames in SetUp.
    Module_Games::CurrentGame = *Module_Games::FindGame(QStringLiteral("Snake"));
    // No entry yet: empty id, score 0, empty level.
    Reply(Path(), 200, GoodReply(QString(), {}));
    Exchange();
    ASSERT_EQ(server().Requests().size(), 1);
    StandInRequest first = server().Requests().first();
    EXPECT_EQ(first.method, QByteArray("POST"));
    EXPECT_TRUE(first.Header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    QStringList names;
    for (const auto& field : first.FormFields())
        names << field.first;
    // Compares the order of the fields as well as their names.
    EXPECT_EQ(names, (QStringList{"passkey", "recordUUID", "playername", "gamename", "score", "level", "scoredate"}));
    EXPECT_EQ(first.Field(QStringLiteral("passkey")), Edition::Settings().gamesPasskey);
    EXPECT_EQ(first.Field(QStringLiteral("recordUUID")), QString());
    EXPECT_EQ(first.Field(QStringLiteral("playername")), QStringLiteral("Ana & Bo=1"));
    // The raw body must hold the name encoded. Written as it stands, `Ana & Bo=1` would split at
    // the & into the player name `Ana ` and a further field ` Bo` with the value 1.
    EXPECT_FALSE(first.body.contains("Ana & Bo"));
    EXPECT_EQ(first.Field(QStringLiteral("score")), QStringLiteral("0"));
    EXPECT_EQ(first.Field(QStringLiteral("scoredate")), QStringLiteral("2025-05-10"));
    // A good reply to an exchange without a result must not make an entry.
    EXPECT_TRUE(Module_Games::GameStats.isEmpty());

    // A finished game sends its result at once; the reply names it (in capitals) and it is posted.
    server().Reset();
    // Put in directly, so that the id is known and the reply can name it.
    Module_Games::GameStats.insert(QStringLiteral("Snake"), QJsonObject{{"highscore", 340}, {"highlevel", "4"},
                                                                        {"recordUUID", "5f0c1a2e-0000-4000-8000-00000000abcd"}, {"posted", false}});
    // The same id in capitals still confirms the record, so ids are compared without regard to
    // case.
    Reply(Path(), 200, GoodReply(QStringLiteral("5F0C1A2E-0000-4000-8000-00000000ABCD"), {QJsonObject{{"playername", "Ana"}, {"score", 340}}}));
    Exchange();
    ASSERT_EQ(server().Requests().size(), 1);
    EXPECT_EQ(server().Requests().first().Field(QStringLiteral("score")), QStringLiteral("340"));
    EXPECT_EQ(server().Requests().first().Field(QStringLiteral("level")), QStringLiteral("4"));
    EXPECT_TRUE(Entry().value(QStringLiteral("posted")).toBool());
    // The stored JSON is compact, with no space after the colon, and this search relies on it.
    EXPECT_TRUE(Module_Preferences::Store().Text(QStringLiteral("Games")).contains(QStringLiteral("\"posted\":true")));

    // Posted, it is sent as 0 with its level and id.
    server().Reset();
    Reply(Path(), 200, GoodReply(QStringLiteral("5f0c1a2e-0000-4000-8000-00000000abcd"), {}));
    Exchange();
    const StandInRequest again = server().Requests().first();
    // Score 0 keeps a posted result from being entered again, while the exchange still fetches the
    // board.
    EXPECT_EQ(again.Field(QStringLiteral("score")), QStringLiteral("0"));
    EXPECT_EQ(again.Field(QStringLiteral("level")), QStringLiteral("4"));
    EXPECT_EQ(again.Field(QStringLiteral("recordUUID")), QStringLiteral("5f0c1a2e-0000-4000-8000-00000000abcd"));
}

TEST_F(LeaderboardTest, BadRepliesLeaveTheResultUnposted)
{
    Module_Games::CurrentGame = *Module_Games::FindGame(QStringLiteral("Snake"));
    Module_Games::RecordGameEnd(QStringLiteral("Snake"), 50, QStringLiteral("2"));
    // A finished game sends its result at once. That exchange must be over before the first case
    // starts its own, or the two would overlap.
    ASSERT_TRUE(WaitFor([] { return Module_Games::GamesURLConnection.isNull(); }));
    const QString id = Entry().value(QStringLiteral("recordUUID")).toString();
    // In order: an error status with a good body, a page instead of JSON, another result code, no
    // game name, rows that are no array, a result code given as text, another record's id, an
    // array at the top level, and an empty body.
    const std::pair<int, QByteArray> replies[] = {
        {500, GoodReply(id, {})},
        {200, "<html><body>Server busy</body></html>"},
        {200, QJsonDocument(QJsonObject{{"resultcode", 1}, {"recordUUID", id}, {"gamename", "Snake"}, {"data", QJsonArray()}}).toJson()},
        {200, QJsonDocument(QJsonObject{{"resultcode", 0}, {"recordUUID", id}, {"data", QJsonArray()}}).toJson()},
        {200, QJsonDocument(QJsonObject{{"resultcode", 0}, {"recordUUID", id}, {"gamename", "Snake"}, {"data", "rows"}}).toJson()},
        {200, QJsonDocument(QJsonObject{{"resultcode", "0"}, {"recordUUID", id}, {"gamename", "Snake"}, {"data", QJsonArray()}}).toJson()},
        {200, GoodReply(QStringLiteral("someone-else"), {})},
        {200, "[1,2,3]"},
        {200, ""},
    };
    for (const auto& [status, body] : replies) {
        SCOPED_TRACE(body.toStdString());
        Reply(Path(), status, body);
        Exchange();
        // Checked after every reply, so a failure points to the one that caused it; the trace
        // prints its body.
        EXPECT_FALSE(Entry().value(QStringLiteral("posted")).toBool());
    }
    // A server that never answers, then drops the connection; and no server at all.
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server().SetReply(Path(), stall);
    Module_Games::UpdateGameLeaderboard();
    ASSERT_TRUE(WaitFor([] { return server().Requests().size() >= 1; }));
    server().Reset();
    ASSERT_TRUE(WaitFor([] { return Module_Games::GamesURLConnection.isNull(); }));
    // Nothing listens at this port, so the connection fails outright. The exchange must still end
    // and let go of its connection, which Exchange waits for.
    Module_Games::myGameHanderURL = StandInServer::ClosedPortUrl(Path()).toString();
    Exchange();
    EXPECT_FALSE(Entry().value(QStringLiteral("posted")).toBool());
    EXPECT_EQ(Entry().value(QStringLiteral("recordUUID")).toString(), id);
    // The leaderboard is an extra to the game, so none of these failures may interrupt the user
    // with a message.
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

TEST_F(LeaderboardTest, OverlappingRepliesEachAnswerTheirOwnExchangeAndTheNewestBoardStays)
{
    OpenProgram();
    Module_Games::myGameHanderURL = server().Url(QStringLiteral("/slow")).toString();
    // The first exchange (at the page's load) stalls; the second answers at once.
    StandInReply slow;
    // This board must never show. The reply is held back until ReleaseStalls and then sent to its
    // end.
    slow.body = GoodReply(QString(), {QJsonObject{{"playername", "Old board"}, {"score", 1}}});
    slow.stallAfter = 0;
    slow.resume = true;
    server().SetReply(QStringLiteral("/slow"), slow);
    Window().GoToPage(PageEnum::Games, true);
    // The first request must have reached the server before the address changes below, so that it
    // is surely the slow one.
    ASSERT_TRUE(WaitFor([] { return server().Requests().size() == 1; }));
    auto* games = qobject_cast<cc_Games*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_TRUE(games);
    AutoFocusHTMLViewer& page = *games->GamesHTMLViewer();

    // The second exchange goes to another path and is answered at once, while the first is still
    // waiting.
    Module_Games::myGameHanderURL = server().Url(Path()).toString();
    Reply(Path(), 200, GoodReply(QString(), {QJsonObject{{"playername", "New board"}, {"score", 2}}}));
    Module_Games::UpdateGameLeaderboard();
    ASSERT_TRUE(WaitForScript(page, QStringLiteral("document.getElementById('leaderboard').textContent.indexOf('New board') >= 0")));
    // The first reply comes last and does not replace the newer board.
    server().ReleaseStalls();
    ASSERT_TRUE(WaitFor([] { return Module_Games::GamesURLConnection.isNull(); }));
    // GamesURLConnection can point to only one of the two exchanges, so its being null doesn't
    // prove that the other has ended. Waiting until no HttpClient is left makes sure the late
    // reply has been dealt with; otherwise the checks below could pass before it arrived.
    ASSERT_TRUE(WaitFor([] { return QCoreApplication::instance()->findChildren<HttpClient*>().isEmpty(); }));
    EXPECT_TRUE(RunScript(page, QStringLiteral("document.getElementById('leaderboard').textContent")).toString().contains(QStringLiteral("New board")));
    EXPECT_FALSE(RunScript(page, QStringLiteral("document.getElementById('leaderboard').textContent")).toString().contains(QStringLiteral("Old board")));
}

} // namespace
