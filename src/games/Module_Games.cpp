/*
 * Keeps the registry of playable games, stores the player's best result for each, and exchanges
 * results with an online leaderboard. LoadGames must run before the rest, since both page messages
 * and leaderboard replies look games up in the registry. A page's "end" message goes through Game
 * to RecordGameEnd, which checks it, writes GameStats to the preferences and calls
 * UpdateGameLeaderboard. The reply comes back later to GamesURLConnectionContentHandler, which
 * marks the entry posted and passes the rows to the games page as a script. GameStats in memory
 * and the "Games" preference are written together, so they stay equal after each change.
 */
#include "games/Module_Games.h"

#include "app/EditionSettings.h"
#include "app/Module_ErrorHandling.h"
#include "app/GuardedCall.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "games/cc_Games.h"
#include "html/Module_Web.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "platform/HttpClient.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <cmath>

namespace Module_Games {

// Written by LoadGames at start-up; GameStats also by finished games and leaderboard replies,
// CurrentGame by the games page.
std::vector<GameClass> Games;
QJsonObject GameStats;
std::optional<GameClass> CurrentGame;
// Written by App::SetProgramSettings.
QString myGameHanderURL;
// Written by UpdateGameLeaderboard: the newest exchange's connection.
QPointer<HttpClient> GamesURLConnection;

namespace {
// Exchanges are numbered as they start; a reply older than the leaderboard shown is not shown.
quint64 gLastExchange = 0;
// Zero means that no leaderboard has been shown. Exchange numbers start at 1, so the first reply
// always passes the comparison.
quint64 gShownExchange = 0;
}

// Appends to Games without clearing it, so a second call without Reset between them would register
// the game twice.
void LoadGames()
{
    Games.emplace_back(QStringLiteral("Snake"), QStringLiteral("Snake"), GameClass::GameEnum::WebGame,
                       Edition::Settings().serverHost + QStringLiteral("/games/Snake/index.html"));

    // The statistics are emptied before the preference is read, so text that does not parse, or
    // that holds something other than an object, leaves the games playable with no best results.
    GameStats = QJsonObject();
    const QString stored = Module_Preferences::Store().Text(QStringLiteral("Games"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Failed to read Games JSON in Preferences."));
        return;
    }
    GameStats = document.object();
}

void Reset()
{
    // The connection is the context object of its own Finished handler, so deleting it also drops
    // the handler and no late reply from it reaches the cleared state. The QPointer becomes null
    // by itself. gLastExchange is left alone, so numbers are not reused.
    delete GamesURLConnection.data();
    gShownExchange = 0;
    Games.clear();
    GameStats = QJsonObject();
    CurrentGame.reset();
    myGameHanderURL.clear();
}

// The pointer leads into the Games vector, so it holds only until Games is next changed. Callers
// use its Name rather than the name they were given, which turns "snake" into the registered
// "Snake" before it serves as a key.
const GameClass* FindGame(const QString& name)
{
    for (const GameClass& game : Games)
        if (game.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &game;
    return nullptr;
}

namespace {

bool Is(const QString& text, const char* expected) { return text.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0; }

// Handles one page message. An action other than "start" or "end", compared without regard to
// case, is ignored.
void Game(const QJsonObject& message)
{
    const QString action = Module_Web::MessageText(message, QStringLiteral("action"));
    if (Is(action, "start")) {
        GameStart();
        return;
    }
    if (!Is(action, "end"))
        return;
    const QString game = Module_Web::MessageText(message, QStringLiteral("game"));
    const QJsonValue score = message.value(QStringLiteral("highscore"));
    // Only an absent member is caught here. A JSON null or a text value goes on to CheckedScore,
    // which refuses it with a different error.
    if (score.isUndefined())
        throw KeyNotFoundError(QStringLiteral("The page message has no \"highscore\"."));
    const QString level = Module_Web::MessageText(message, QStringLiteral("highlevel"));
    RecordGameEnd(game, score, level);
}

} // namespace

void RegisterPageMessages() { Module_Web::RegisterPageMessage("game", Game); }

void GameStart()
{
    // cc_Procrastinate::ChosenPage parses this text with the same format string, so the two must
    // change together.
    Module_Preferences::Store().Set(QStringLiteral("LastGameSQLDateTime"), Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The start comes from a page's own viewer, which the games page replaces.
    PageNavigation::GoToPage(Module_Navigation::PageEnum::Games, true);
}

namespace {

// Turns a reported score into an integer or throws. For example 250 passes, while 12.5 fails
// because its floor is 12, and the text "250" fails because it is not a JSON number. The range is
// checked before the cast, so the conversion to qint64 cannot overflow.
qint64 CheckedScore(const QJsonValue& score)
{
    const double number = score.toDouble(-1);
    if (!score.isDouble() || !std::isfinite(number) || number != std::floor(number) || number < 0 || number > double(MaxScore))
        throw JSONError(QStringLiteral("The game page reported the score %1, which is not a whole number from 0 to %2.")
                            .arg(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("s"), score}}).toJson(QJsonDocument::Compact))
                                     .mid(5).chopped(1).left(40))
                            .arg(MaxScore));
    return qint64(number);
}

} // namespace

void RecordGameEnd(const QString& game, const QJsonValue& score, const QString& level)
{
    // The game, the score and the level are all checked before GameStats is touched, so a refused
    // result leaves the stored entry as it was.
    const GameClass* registered = FindGame(game);
    if (!registered)
        throw JSONError(QStringLiteral("The game page reported a result for \"%1\", which is not one of the program's games.").arg(game.left(80)));
    const qint64 points = CheckedScore(score);
    if (level.size() > 100)
        throw JSONError(QStringLiteral("The game page reported a level of %1 characters.").arg(level.size()));

    const QJsonObject stored = GameStats.value(registered->Name).toObject();
    // With 500 stored, 499 is dropped, while another 500 replaces the entry and counts as a new,
    // unposted record. A game without an entry compares against 0, so even a first score of 0 is
    // stored.
    if (points < stored.value(QStringLiteral("highscore")).toInteger(0))
        return;
    QJsonObject record;
    record.insert(QStringLiteral("highscore"), points);
    record.insert(QStringLiteral("highlevel"), level);
    // The fresh id is what lets a reply be tied to this very result, so each replacement needs a
    // new one.
    record.insert(QStringLiteral("recordUUID"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    record.insert(QStringLiteral("posted"), false);
    GameStats.insert(registered->Name, record);
    Module_Preferences::Store().Set(QStringLiteral("Games"), QString::fromUtf8(QJsonDocument(GameStats).toJson(QJsonDocument::Compact)));
    // The entry is saved first, so a failed exchange loses nothing: it stays unposted and goes out
    // again with the next update for this game.
    UpdateGameLeaderboard();
}

void UpdateGameLeaderboard()
{
    if (!CurrentGame)
        return;
    const QString name = CurrentGame->Name;
    const QJsonObject entry = GameStats.value(name).toObject();
    // A result the leaderboard has confirmed is sent again as 0: the exchange then only fetches.
    const bool posted = entry.value(QStringLiteral("posted")).toBool(false);
    const qint64 score = posted ? 0 : entry.value(QStringLiteral("highscore")).toInteger(0);
    const QStringList names = {QStringLiteral("passkey"),  QStringLiteral("recordUUID"), QStringLiteral("playername"),
                               QStringLiteral("gamename"), QStringLiteral("score"),      QStringLiteral("level"),
                               QStringLiteral("scoredate")};
    // The values pair with the names by position, so an addition or a move in one list needs the
    // same in the other.
    const QStringList values = {Edition::Settings().gamesPasskey,
                                entry.value(QStringLiteral("recordUUID")).toString(),
                                Module_Preferences::Store().Text(QStringLiteral("UserNickname")),
                                name,
                                QString::number(score),
                                entry.value(QStringLiteral("highlevel")).toString(),
                                Clock::Today().toString(QStringLiteral("yyyy-MM-dd"))};
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(myGameHanderURL);
    request.contentType = "application/x-www-form-urlencoded";
    request.body = Module_Web::ParameterStringify(names, values).toUtf8();
    request.inactivityTimeoutSeconds = 60;
    request.wholeRequestLimitSeconds = 60;
    // A leaderboard is a few rows; anything far larger is not one.
    request.maximumBodyBytes = 1024 * 1024;

    // Each exchange has its own connection, which goes once its reply is handled; a reply is
    // matched to the exchange that asked for it.
    auto* connection = new HttpClient(QCoreApplication::instance());
    // Earlier exchanges are not cancelled. They keep running beside this one, and the number
    // captured below tells their replies apart.
    const quint64 exchange = ++gLastExchange;
    GamesURLConnection = connection;
    QObject::connect(connection, &HttpClient::Finished, connection, [connection, exchange](const HttpResult& result) {
        // The object is still emitting its signal here, so it is released through the event loop
        // and not deleted on the spot. Asking for this first means it also goes if the handler
        // throws.
        connection->deleteLater();
        RunGuardedCall([&] { GamesURLConnectionContentHandler(exchange, result); });
    });
    connection->Send(request);
}

// Works in two independent parts: confirming a stored result, then showing the rows. An old
// exchange may still do the first when it is too late for the second.
void GamesURLConnectionContentHandler(quint64 exchange, const HttpResult& result)
{
    if (!result.IsReply(200))
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(result.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject reply = document.object();
    for (const char* member : {"recordUUID", "gamename", "data", "resultcode"})
        if (!reply.contains(QLatin1String(member)))
            return;
    const QJsonValue resultCode = reply.value(QStringLiteral("resultcode"));
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!resultCode.isDouble() || resultCode.toDouble() != 0 || !data.isArray() || !reply.value(QStringLiteral("recordUUID")).isString()
        || !reply.value(QStringLiteral("gamename")).isString())
        return;

    // The leaderboard confirms the result it stored, by its record id.
    const QString recordUUID = reply.value(QStringLiteral("recordUUID")).toString();
    const GameClass* game = FindGame(reply.value(QStringLiteral("gamename")).toString());
    if (!recordUUID.isEmpty() && game && GameStats.value(game->Name).isObject()) {
        QJsonObject entry = GameStats.value(game->Name).toObject();
        // A better result recorded while the exchange was under way has another id, so the reply
        // to the older one does not mark it posted.
        if (entry.value(QStringLiteral("recordUUID")).toString().compare(recordUUID, Qt::CaseInsensitive) == 0) {
            entry.insert(QStringLiteral("posted"), true);
            // QJsonObject::value returns a copy, so the changed entry has to be put back.
            GameStats.insert(game->Name, entry);
            Module_Preferences::Store().Set(QStringLiteral("Games"), QString::fromUtf8(QJsonDocument(GameStats).toJson(QJsonDocument::Compact)));
        }
    }

    // An older exchange's leaderboard never replaces a newer one already shown.
    if (exchange < gShownExchange)
        return;
    auto* page = qobject_cast<cc_Games*>(Module_Navigation::mSelectedPrimaryLayout.data());
    if (!page || !CurrentGame)
        return;
    // Set only once a page is there to show the rows, so a reply that found no games page does not
    // block another one.
    gShownExchange = exchange;
    page->GamesHTMLViewer()->ExecuteJavaScript(LeaderboardScript(data.toArray()));
}

// The rows are written as JSON, which serves as a script literal, and the page's function receives
// them as text again. No rows give "var dataobj = [];
// updateLeaderboard(JSON.stringify(dataobj));".
QString LeaderboardScript(const QJsonArray& rows)
{
    return QStringLiteral("var dataobj = ") + QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))
        + QStringLiteral("; updateLeaderboard(JSON.stringify(dataobj));");
}

} // namespace Module_Games
