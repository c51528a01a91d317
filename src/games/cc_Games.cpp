/*
 * Builds the games page and carries a game from choice to exit. GameRandomizer loads a game's file
 * into the viewer and sets CurrentGame; when the viewer reports the document complete, the page
 * receives the theme, the nickname and the stored best result, and a leaderboard exchange starts.
 * Clicking the top bar ends the game and leaves the page. CurrentGame is the state shared with
 * Module_Games: while it is empty, completed documents and leaderboard replies hand nothing to the
 * viewer.
 */
#include "games/cc_Games.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "html/Module_Web.h"
#include "controls/EdgeLocks.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/HoverChangingButton.h"
#include "games/Module_Games.h"
#include "navigation/PageNavigation.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "themes/ThemeClass.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

cc_Games::cc_Games(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Games"));
    // The rectangles below are in this design size and stack without a gap: the bar takes 0 to 45,
    // the viewer 45 to 625 and the footer 625 to 660. A new height for one of them means adjusting
    // its neighbour.
    const QSize design(1110, 660);
    resize(design);
    auto* locks = new EdgeLocks(*this, design);
    mButton = new HoverChangingButton(this);
    mButton->setObjectName(QStringLiteral("GamesHoverChangingButton"));
    mButton->CaptionText = QStringLiteral("Games");
    mButton->HoverCaption = QStringLiteral("Go Back");
    mButton->CaptionBold = true;
    mButton->ID = QStringLiteral("0");
    mButton->setFocusPolicy(Qt::TabFocus);
    locks->Lock(mButton, QRect(0, 0, 1110, 45), EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right);
    auto* footer = new HeaderFooterCanvas(this);
    footer->setObjectName(QStringLiteral("GamesFooterCanvas"));
    locks->Lock(footer, QRect(0, 625, 1110, 35), EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Bottom);
    mViewer = new AutoFocusHTMLViewer(this, QStringLiteral("GamesHTMLViewer"));
    mViewer->AllowWebpageDisplay = true;
    mViewer->AutoFocusOn = true;
    locks->Lock(mViewer, QRect(0, 45, 1110, 580), EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    setTabOrder(mButton, mViewer);

    connect(mButton, &CanvasButton::PostClick, this, Guarded([this] { GameEnd(); }));
    connect(mViewer, &AutoFocusHTMLViewer::PostDocComplete, this, Guarded([this] { GamesHTMLViewer_PostDocComplete(); }));
}

// For the game "Snake" the path ends in "/Games/Snake/index.html" below the program's own folder,
// so the registered name must match the folder's name.
QString cc_Games::GameFile(const QString& gameName)
{
    return QDir(Paths::ApplicationDataFolder())
        .filePath(Module_Global::App_().Name + QStringLiteral("/Games/") + gameName + QStringLiteral("/index.html"));
}

void cc_Games::GameRandomizer()
{
    if (Module_Games::Games.empty())
        return;
    // The upper bound is the last index; with a single game both bounds are 0. The empty registry
    // has to be ruled out above, as the bound would be -1.
    const GameClass& game = Module_Games::Games.at(size_t(Clock::RandomBetween(0, qint64(Module_Games::Games.size()) - 1)));
    const QString file = GameFile(game.Name);
    // A missing file ends the attempt before the caption, the viewer or CurrentGame is changed.
    if (!QFileInfo(file).isFile()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Error loading ") + game.Name);
        return;
    }
    mButton->CaptionText = game.DisplayTitle;
    mButton->update();
    mViewer->LoadNewPage(file);
    mViewer->setFocus();
    // Current before the page completes, so its completion finds it.
    Module_Games::CurrentGame = game;
}

void cc_Games::GamesHTMLViewer_PostDocComplete()
{
    // A newly loaded document has none of the script effects of the one before it, so the current
    // theme is applied again after each load.
    if (Module_Themes::CurrentTheme)
        Module_Themes::SetTheme(Module_Themes::CurrentTheme->ThemeEnum);
    if (!Module_Games::CurrentGame)
        return;
    // Values go to the page as script literals, so a nickname of any characters arrives as stored.
    const QString nickname = Module_Preferences::Store().Text(QStringLiteral("UserNickname"));
    const QString playerScript = QStringLiteral("setPlayerName(") + Module_Web::ScriptLiteral(nickname) + QStringLiteral(");");
    Module_ErrorHandling::LogDebugError(playerScript);
    mViewer->ExecuteJavaScript(playerScript);
    const QJsonValue entry = Module_Games::GameStats.value(Module_Games::CurrentGame->Name);
    // A game without a stored result gets no setHighScore call. Otherwise the page receives the
    // entry as one JSON text, not as an object, because the JSON is itself turned into a script
    // literal.
    if (entry.isObject()) {
        const QString json = QString::fromUtf8(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact));
        const QString scoreScript = QStringLiteral("setHighScore(") + Module_Web::ScriptLiteral(json) + QStringLiteral(");");
        Module_ErrorHandling::LogDebugError(scoreScript);
        mViewer->ExecuteJavaScript(scoreScript);
    }
    // Comes after the player's scripts. An unposted result from earlier is sent now, while a
    // posted one only fetches the rows.
    Module_Games::UpdateGameLeaderboard();
}

void cc_Games::GameEnd()
{
    // Cleared before leaving, so a leaderboard reply that arrives during the change of page finds
    // no current game and runs no script.
    Module_Games::CurrentGame.reset();
    PageNavigation::GoToPage(Module_Navigation::PageEnum::AccountSettings, true, {{QStringLiteral("SectionIndex"), 6}});
}

void cc_Games::SetHTMLColor(const QString& bodyScript, const QString& headerScript)
{
    mViewer->ExecuteJavaScript(bodyScript + headerScript);
}
