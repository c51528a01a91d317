#pragma once
// The games the program carries and the player's best results. Filled once at start-up; the
// games page runs a game, the page bridge records finished games, and the leaderboard
// exchange posts the best result.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class HttpClient;
class QJsonArray;
struct HttpResult;

class GameClass {
public:
    enum class GameEnum { WebGame = 0 };
    GameClass(QString displayTitle, QString name, GameEnum type, QString url)
        : DisplayTitle(std::move(displayTitle)), Name(std::move(name)), Type(type), URL(std::move(url))
    {
    }

    QString DisplayTitle;
    qint64 HighScore = 0;   // best results live in GameStats
    // The game's folder in the bundle's "Games" folder, its key in GameStats and its name on
    // the leaderboard.
    QString Name;
    GameEnum Type = GameEnum::WebGame;
    QString URL;
};

namespace Module_Games {

extern std::vector<GameClass> Games;
// Per game name: "highscore", "highlevel", "recordUUID", "posted".
extern QJsonObject GameStats;
// The game being played; none outside the games page.
extern std::optional<GameClass> CurrentGame;
// The leaderboard script's address.
extern QString myGameHanderURL;

// The highest score a game may report; anything above is a page fault, not a result.
inline constexpr qint64 MaxScore = 1000000000;

void LoadGames();
// Back to the state before start-up (tests).
void Reset();

// The registered game of that name (any case); null for none.
const GameClass* FindGame(const QString& name);

// Registers the page message "game" with the page bridge: a game page's start and end, as
// GameStart and RecordGameEnd take them.
void RegisterPageMessages();

// Notes the start of a game ("LastGameSQLDateTime", on the program's clock) and shows the
// games page once the current event has ended.
void GameStart();

// A finished game: a score at least as good as the stored best replaces the entry under the
// registry's name of the game and starts a leaderboard exchange. Throws JSONError for a game
// that is not registered, a score that is not a whole number from 0 to MaxScore, or a level
// longer than 100 characters; nothing is stored then.
void RecordGameEnd(const QString& game, const QJsonValue& score, const QString& level);

// The newest leaderboard exchange's connection; null once it has ended.
extern QPointer<HttpClient> GamesURLConnection;

// Sends the current game's best result to the leaderboard and returns at once; nothing while
// no game is played. The reply marks the result posted and shows the leaderboard in the game.
void UpdateGameLeaderboard();
// Handles the reply of exchange number `exchange`: an error, a status other than 200, a body
// that is not the expected JSON object or a non-zero result code changes nothing.
void GamesURLConnectionContentHandler(quint64 exchange, const HttpResult& result);
// The script that hands the leaderboard's rows to the game page.
QString LeaderboardScript(const QJsonArray& rows);

} // namespace Module_Games
