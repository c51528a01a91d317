// The game registry and best results, the one-hour rule, and the way from the procrastination
// tab through a played game back to the tab.

#include "mainwindow/MainWindowTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "controls/HoverChangingButton.h"
#include "games/Module_Games.h"
#include "games/cc_Games.h"
#include "games/cc_Procrastinate.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "settings/cc_AccountSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Module_Navigation::PageEnum;

// ChosenPage gets the stored text and the present time as arguments, so the rule is checked
// without a window, stored preferences or a set clock. The bound lies at 3600 seconds: a start
// 3599 seconds ago still sends the user to work, one exactly 3600 seconds ago offers the game
// again.
TEST(OneHourRuleTest, TheLastGamesStartDecidesThePage)
{
    const QDateTime now(QDate(2025, 5, 10), QTime(15, 0, 0));
    // A start later than `now` counts as within the hour even when it is more than an hour ahead.
    // The two cases around 16:00 hold this: 16:00:01 is 3601 seconds ahead, so a rule that took
    // the distance without its sign would choose Procrastinate.html there.
    const std::pair<const char*, const char*> cases[] = {
        {"2000-01-01 00:00:00", "Procrastinate.html"},
        {"2025-05-10 14:00:01", "GetToWork.html"},        // 3599 seconds ago
        {"2025-05-10 14:00:00", "Procrastinate.html"},    // exactly an hour
        {"2025-05-10 15:00:00", "GetToWork.html"},        // just started
        {"2025-05-10 15:30:00", "GetToWork.html"},        // the clock was set back
        {"2025-05-10 16:00:00", "GetToWork.html"},
        {"2025-05-10 16:00:01", "GetToWork.html"},
        {"", "Procrastinate.html"},                       // unreadable: as the default
        {"yesterday", "Procrastinate.html"},
        {"2025-13-40 99:99:99", "Procrastinate.html"},
    };
    for (const auto& [stored, page] : cases)
        EXPECT_EQ(cc_Procrastinate::ChosenPage(QString::fromLatin1(stored), now), QString::fromLatin1(page)) << stored;
}

class GameStatsTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
    }
    // Reads the preference anew at each call, so a test sees what was written and not the copy in
    // GameStats. Text that does not parse to a JSON object gives an empty object here.
    static QJsonObject Stored()
    {
        return QJsonDocument::fromJson(Module_Preferences::Store().Text(QStringLiteral("Games")).toUtf8()).object();
    }
};

// The registry and the results are separate: whatever the text holds, LoadGames registers the one
// game Snake, while GameStats takes the entries of the text. So the entry `Old`, which has no
// registered game, still counts and the second case gives 2.
TEST_F(GameStatsTest, LoadingTakesTheStoredResultsAndSurvivesDamagedOnes)
{
    auto& prefs = Module_Preferences::Store();
    // The last three texts fail in different ways: nothing to parse, JSON cut off in the middle,
    // and valid JSON whose top level is an array. Each of them loads as no results.
    const std::pair<const char*, int> stored[] = {
        {"{}", 0},
        {R"({"Snake":{"highscore":70,"highlevel":"3","recordUUID":"a","posted":true},"Old":{"highscore":1}})", 2},
        {"", 0},
        {R"({"Snake":{"highscore":7)", 0},
        {"[1,2]", 0},
    };
    for (const auto& [text, entries] : stored) {
        SCOPED_TRACE(text);
        // Clears what the case before has loaded. Without it the 2 entries of the second case
        // could still be in GameStats when the empty text after it is loaded.
        Module_Games::Reset();
        prefs.Set(QStringLiteral("Games"), QString::fromLatin1(text));
        Module_Games::LoadGames();
        // An ASSERT, because front() on an empty container is undefined.
        ASSERT_EQ(Module_Games::Games.size(), 1u);
        EXPECT_EQ(Module_Games::Games.front().Name, QStringLiteral("Snake"));
        EXPECT_TRUE(Module_Games::Games.front().URL.endsWith(QStringLiteral("/games/Snake/index.html")));
        EXPECT_EQ(Module_Games::GameStats.size(), entries);
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(GameStatsTest, AResultAtLeastAsGoodAsTheBestIsStoredUnderTheRegistrysName)
{
    // RecordGameEnd looks the reported name up in the registry, so the registry is loaded first.
    // The name may differ in case: SNAKE, snake and Snake lead to the one entry `Snake`, and the
    // size is still 1 at the end.
    Module_Games::LoadGames();
    // The first game ever, even with 0, makes an entry.
    Module_Games::RecordGameEnd(QStringLiteral("SNAKE"), 0, QStringLiteral("1"));
    const QJsonObject first = Module_Games::GameStats.value(QStringLiteral("Snake")).toObject();
    // The default of -1 tells a stored 0 from a missing field, which would otherwise read as 0
    // too.
    EXPECT_EQ(first.value(QStringLiteral("highscore")).toInteger(-1), 0);
    // A UUID written without braces has 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(first.value(QStringLiteral("recordUUID")).toString().size(), 36);
    // The default is true, so an entry without the field fails here.
    EXPECT_FALSE(first.value(QStringLiteral("posted")).toBool(true));
    EXPECT_EQ(Stored().value(QStringLiteral("Snake")).toObject(), first);

    Module_Games::RecordGameEnd(QStringLiteral("snake"), 120, QStringLiteral("3"));
    const QJsonObject best = Module_Games::GameStats.value(QStringLiteral("Snake")).toObject();
    EXPECT_EQ(best.value(QStringLiteral("highscore")).toInteger(), 120);
    EXPECT_EQ(best.value(QStringLiteral("highlevel")).toString(), QStringLiteral("3"));
    // A better result gets an id of its own. The leaderboard reply names the record by this id, so
    // a reply to the earlier result can't mark the new one as posted.
    EXPECT_NE(best.value(QStringLiteral("recordUUID")), first.value(QStringLiteral("recordUUID")));

    // Lower scores and bad reports change nothing, in memory or stored.
    Module_Games::RecordGameEnd(QStringLiteral("Snake"), 119, QStringLiteral("9"));
    // Each value breaks one rule for a score: below zero, too large, text instead of a number, not
    // whole, and null. 1e18 would still fit a 64-bit integer, so the limit on scores is lower than
    // that of the type.
    for (const QJsonValue& score : {QJsonValue(-1), QJsonValue(1e18), QJsonValue(QStringLiteral("120")), QJsonValue(12.5), QJsonValue()})
        EXPECT_THROW(Module_Games::RecordGameEnd(QStringLiteral("Snake"), score, QStringLiteral("1")), JSONError);
    EXPECT_THROW(Module_Games::RecordGameEnd(QStringLiteral("Tetris"), 500, QStringLiteral("1")), JSONError);
    // The score of 500 would beat the stored 120, so only the level, one character past a round
    // 100, can be what is refused.
    EXPECT_THROW(Module_Games::RecordGameEnd(QStringLiteral("Snake"), 500, QString(101, QLatin1Char('x'))), JSONError);
    EXPECT_EQ(Module_Games::GameStats.size(), 1);
    // The whole objects are compared, so an entry rewritten with the same score but a new
    // recordUUID would fail as well.
    EXPECT_EQ(Module_Games::GameStats.value(QStringLiteral("Snake")).toObject(), best);
    EXPECT_EQ(Stored().value(QStringLiteral("Snake")).toObject(), best);
}

TEST_F(GameStatsTest, TheGameStartNotesTheTimeOnTheProgramsClock)
{
    Clock::SetNow([] { return QDateTime(QDate(2025, 5, 10), QTime(9, 8, 7)); });
    Module_Games::GameStart();
    // The replaced time is held by Clock itself and not by the test, so it is taken back here;
    // otherwise it would outlast this test.
    Clock::SetNow({});
    // Hours, minutes and seconds are padded to two digits, the form ChosenPage reads back.
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("LastGameSQLDateTime")), QStringLiteral("2025-05-10 09:08:07"));
}

// The real program: the procrastination tab, the game page, a finished game and the way back.
class GamesEndToEndTest : public MainWindowTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The clock stands still for the whole test. The game's start and the return to the tab
        // both see 15:00:00, so zero seconds lie between them and the one-hour rule must choose
        // GetToWork.html.
        Clock::SetNow([] { return QDateTime(QDate(2025, 5, 10), QTime(15, 0, 0)); });
    }
    void TearDown() override
    {
        Clock::SetNow({});
        Fixture::TearDown();
    }
    template <typename Page>
    Page* Shown()
    {
        // The cast gives null while another kind of page is shown, so a wait can poll this until
        // the wanted page is there.
        return qobject_cast<Page*>(Module_Navigation::mSelectedPrimaryLayout.data());
    }
    cc_Procrastinate* ProcrastinationTab()
    {
        auto* settings = Shown<cc_AccountSettings>();
        if (!settings)
            return nullptr;
        // A settings page can hold tabs that are hidden or still loading; only one that is neither
        // is returned. Until then the result is null, which is what the waits poll for. isHidden
        // tells of the tab's own state, whether or not its window is on the screen.
        for (auto* tab : settings->findChildren<cc_Procrastinate*>())
            if (!tab->isHidden() && tab->AccountSettingsHTMLViewer()->DocumentCompletedLoading)
                return tab;
        return nullptr;
    }
    static QString BodyText(AutoFocusHTMLViewer& viewer) { return RunScript(viewer, QStringLiteral("document.body.innerText")).toString(); }
};

TEST_F(GamesEndToEndTest, TheTabStartsTheGameAFinishedGameIsStoredAndTheBarLeadsBack)
{
    OpenProgram();
    Window().resize(1180, 760);
    Window().show();
    Window().GoToPage(PageEnum::AccountSettings, true, {{QStringLiteral("SectionIndex"), 6}});
    // An ASSERT, since the next line dereferences the tab.
    ASSERT_TRUE(WaitFor([&] { return ProcrastinationTab() != nullptr; }));
    AutoFocusHTMLViewer& tab = *ProcrastinationTab()->AccountSettingsHTMLViewer();
    EXPECT_TRUE(tab.CurrentPage(QStringLiteral("AccountSettings.html")));
    // No game has been started yet in this program, so the rule offers one.
    EXPECT_TRUE(BodyText(tab).contains(QStringLiteral("Play Snake")));
    const QString screenshots = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    // Does nothing unless a folder is set, so a usual run skips the painting wait as well as the
    // file.
    auto picture = [&](const char* name, QWebEnginePage* page) {
        if (screenshots.isEmpty())
            return;
        QDir().mkpath(screenshots);
        // A web page paints apart from the widgets around it, so a picture taken at once could
        // show it blank.
        if (page) {
            EXPECT_TRUE(WaitUntilPainted(page));
        }
        EXPECT_TRUE(Window().grab().save(screenshots + QLatin1Char('/') + QLatin1String(name)));
    };
    picture("procrastination-tab.png", tab.page());

    // The page's own button starts the game through the channel.
    RunScript(tab, QStringLiteral("document.getElementById('play').click()"));
    // The click goes from the page through the channel into the program and the new page comes
    // later, so both the page and the chosen game are waited for before either is used.
    ASSERT_TRUE(WaitFor([&] { return Shown<cc_Games>() && Module_Games::CurrentGame.has_value(); }));
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("LastGameSQLDateTime")), QStringLiteral("2025-05-10 15:00:00"));
    cc_Games& games = *Shown<cc_Games>();
    AutoFocusHTMLViewer& game = *games.GamesHTMLViewer();
    EXPECT_EQ(games.GamesHoverChangingButton()->CaptionText, QStringLiteral("Snake"));
    // After the load the page has the player's name and the theme's colours.
    ASSERT_TRUE(WaitForScript(game, QStringLiteral("(document.getElementById('player') || {}).textContent === 'anonymous' && "
                                                   "document.body.style.background !== ''")));

    // The food goes out of the snake's row, where a random place could feed it before the wall.
    RunScript(game, QStringLiteral("startGame(); state.food = [0, 0]; true"));
    if (!screenshots.isEmpty()) {
        // Waits until the snake has moved on, so the picture shows a game under way.
        ASSERT_TRUE(WaitForScript(game, QStringLiteral("state.snake[0][0] >= 9")));
        picture("games-running.png", game.page());
    }
    // Left alone the snake runs into the wall; the page reports the game and it is stored.
    ASSERT_TRUE(WaitFor([] { return Module_Games::GameStats.contains(QStringLiteral("Snake")); }));
    const QJsonObject entry = Module_Games::GameStats.value(QStringLiteral("Snake")).toObject();
    // With the food out of reach the snake eats nothing, so the score is 0. It is stored all the
    // same, as the first result makes an entry.
    EXPECT_EQ(entry.value(QStringLiteral("highscore")).toInteger(-1), 0);
    EXPECT_EQ(entry.value(QStringLiteral("highlevel")).toString(), QStringLiteral("1"));
    // Finding the same id in the stored text proves that this very entry was saved.
    EXPECT_TRUE(Module_Preferences::Store().Text(QStringLiteral("Games")).contains(entry.value(QStringLiteral("recordUUID")).toString()));

    // The top bar leads back to the tab, which now sends the user to work.
    ClickWidget(*games.GamesHoverChangingButton());
    // The tab is looked up afresh: `tab` belongs to the settings page that the game replaced and
    // must not be used from here on.
    ASSERT_TRUE(WaitFor([&] { return ProcrastinationTab() != nullptr; }));
    EXPECT_FALSE(Module_Games::CurrentGame.has_value());
    EXPECT_TRUE(BodyText(*ProcrastinationTab()->AccountSettingsHTMLViewer()).contains(QStringLiteral("Get back to work")));
}

TEST_F(GamesEndToEndTest, TheGamesPageHandsTheNicknameAndBestResultAsStoredAndFollowsTheTheme)
{
    OpenProgram();
    // The nickname holds what could break a script or a page when pasted in unescaped: both kinds
    // of quote, a backslash, a line break and a tag. The page must show it character for
    // character.
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral("O'Brien \\ \"Bo\"\n<b>"));
    // Stored before the page opens, because the page gets the best result as it loads.
    Module_Games::RecordGameEnd(QStringLiteral("Snake"), 340, QStringLiteral("4"));
    Window().GoToPage(PageEnum::Games, true);
    ASSERT_TRUE(WaitFor([&] { return Shown<cc_Games>() && Shown<cc_Games>()->GamesHTMLViewer()->DocumentCompletedLoading; }));
    AutoFocusHTMLViewer& game = *Shown<cc_Games>()->GamesHTMLViewer();
    // The `|| {}` keeps the script from failing while the element does not exist yet; the
    // comparison is then just false and the wait goes on.
    ASSERT_TRUE(WaitForScript(game, QStringLiteral("(document.getElementById('best') || {}).textContent === '340'")));
    EXPECT_EQ(RunScript(game, QStringLiteral("document.getElementById('player').textContent")).toString(),
              QStringLiteral("O'Brien \\ \"Bo\"\n<b>"));
    // A theme change reaches the running game.
    Shown<cc_Games>()->SetHTMLColor(QStringLiteral("setBackgroundColor('body', '#123456');"),
                                    QStringLiteral("setBackgroundColor('header', '#654321');"));
    // The browser gives colours back in decimal: #123456 is 0x12, 0x34, 0x56, so rgb(18, 52, 86),
    // and #654321 is rgb(101, 67, 33). Only the start is compared, as `background` is a shorthand
    // that may list more values after the colour.
    EXPECT_TRUE(WaitForScript(game, QStringLiteral("document.body.style.background.indexOf('rgb(18, 52, 86)') === 0 && "
                                                   "document.querySelector('header').style.background.indexOf('rgb(101, 67, 33)') === 0")));
    // Leaderboard rows with markup are shown as text.
    RunScript(game, QStringLiteral("updateLeaderboard(JSON.stringify([{playername:'<img src=x onerror=alert(1)>', score:9, level:'2'}]))"));
    // No img element may come of the name; the next check finds the same characters as text.
    EXPECT_EQ(RunScript(game, QStringLiteral("document.querySelectorAll('#leaderboard img').length")).toInt(), 0);
    EXPECT_TRUE(RunScript(game, QStringLiteral("document.getElementById('leaderboard').textContent")).toString().contains(QStringLiteral("<img src=x")));
}

TEST_F(GamesEndToEndTest, AMissingGameFileSaysWhichGameAndLeavesTheBarAsItWas)
{
    OpenProgram();
    // The file is taken away before the page opens, so the load fails at its first step. The
    // message is there as soon as GoToPage returns, without a wait.
    QFile::remove(cc_Games::GameFile(QStringLiteral("Snake")));
    Window().GoToPage(PageEnum::Games, true);
    ASSERT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Error loading Snake")});
    EXPECT_EQ(Shown<cc_Games>()->GamesHoverChangingButton()->CaptionText, QStringLiteral("Games"));
    // Without a current game nothing is sent to the leaderboard either, as UpdateGameLeaderboard
    // makes no request then.
    EXPECT_FALSE(Module_Games::CurrentGame.has_value());
}

} // namespace
