#include "games/Module_Games.h"

#include "app/EditionSettings.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Preferences.h"
#include "mainwindow/PageNavigation.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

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

void LoadGames()
{
    Games.emplace_back(QStringLiteral("Snake"), QStringLiteral("Snake"), GameClass::GameEnum::WebGame,
                       Edition::Settings().serverHost + QStringLiteral("/games/Snake/index.html"));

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
    Games.clear();
    GameStats = QJsonObject();
    CurrentGame.reset();
    myGameHanderURL.clear();
}

const GameClass* FindGame(const QString& name)
{
    for (const GameClass& game : Games)
        if (game.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &game;
    return nullptr;
}

void GameStart()
{
    Module_Preferences::Store().Set(QStringLiteral("LastGameSQLDateTime"), Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The start comes from a page's own viewer, which the games page replaces.
    PageNavigation::GoToPage(Module_Navigation::PageEnum::Games, true);
}

namespace {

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
    const GameClass* registered = FindGame(game);
    if (!registered)
        throw JSONError(QStringLiteral("The game page reported a result for \"%1\", which is not one of the program's games.").arg(game.left(80)));
    const qint64 points = CheckedScore(score);
    if (level.size() > 100)
        throw JSONError(QStringLiteral("The game page reported a level of %1 characters.").arg(level.size()));

    const QJsonObject stored = GameStats.value(registered->Name).toObject();
    if (points < stored.value(QStringLiteral("highscore")).toInteger(0))
        return;
    QJsonObject record;
    record.insert(QStringLiteral("highscore"), points);
    record.insert(QStringLiteral("highlevel"), level);
    record.insert(QStringLiteral("recordUUID"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    record.insert(QStringLiteral("posted"), false);
    GameStats.insert(registered->Name, record);
    Module_Preferences::Store().Set(QStringLiteral("Games"), QString::fromUtf8(QJsonDocument(GameStats).toJson(QJsonDocument::Compact)));
    UpdateGameLeaderboard();
}

void UpdateGameLeaderboard()
{
    if (!CurrentGame)
        return;
}

} // namespace Module_Games
