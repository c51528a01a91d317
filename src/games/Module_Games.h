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
}
