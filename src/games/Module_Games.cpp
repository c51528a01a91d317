#include "games/Module_Games.h"

#include "app/AppClass.h"
#include "app/EditionSettings.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Preferences.h"

#include "mainwindow/PageNavigation.h"

#include <QDateTime>
#include <QJsonDocument>

namespace Module_Games {

// Written by the opening step (LoadGames) and by App::SetProgramSettings.
std::vector<GameClass> Games;
QJsonObject GameStats;
QString myGameHanderURL;
QString CurrentGame;

void LoadGames()
{
    GameClass snake;
    snake.Name = QStringLiteral("Snake");
    snake.PageURL = Edition::Settings().serverHost + QStringLiteral("/games/snake/index.html");
    Games.push_back(snake);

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

void GameStart()
{
    Module_Preferences::Store().Set(QStringLiteral("LastGameSQLDateTime"),
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Deferred: the start arrives from a page's own viewer, which the page change replaces.
    PageNavigation::GoToPage(Module_Navigation::PageEnum::Games, true);
}

void UpdateGameLeaderboard()
{
    if (CurrentGame.isEmpty())
        return;
}

} // namespace Module_Games
