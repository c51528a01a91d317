#pragma once
// The games of the procrastination page and their statistics.

#include <QJsonObject>
#include <QString>
#include <vector>

class GameClass {
public:
    QString Name;
    QString PageURL;
};

namespace Module_Games {
extern std::vector<GameClass> Games;
// Per game: high score, highest level, record id, posted flag.
extern QJsonObject GameStats;
// The leaderboard script's address.
extern QString myGameHanderURL;

void LoadGames();

// The name of the game being played; empty when none is.
extern QString CurrentGame;
// Notes the start of a game ("LastGameSQLDateTime") and shows the games page.
void GameStart();
// Sends the current game's unposted best score to the leaderboard; nothing while no game is
// played. The exchange with the server arrives with the games corner.
void UpdateGameLeaderboard();
}
