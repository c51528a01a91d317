/*
 * Checks the theme page at two levels: the preview buttons as live widgets, and the chooser rows
 * as the HTML text that static functions build. Both depend on StartProgramState, since a click
 * writes to the preference store and the blocks read their checked row from it.
 */
#include "support/TarnwickTest.h"

#include "app/Module_Preferences.h"
#include "themes/Module_Themes.h"
#include "themes/cc_Themes.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {
class AppearanceTest : public TarnwickTest {};
}

TEST_F(AppearanceTest, PreviewsShowTheirThemesAndAClickAppliesIt)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    // Blueberry is none of the themes checked below, so a preview that took the selected theme
    // instead of its own would fail, and the later change to Calm is a real one.
    Module_Themes::SetTheme(Module_Themes::Themes::Blueberry);
    cc_Themes page;
    // Previews fill rows of three, 212 apart across and 152 down: index 8 is column 2, row 2, so
    // 20 + 2 * 212 = 444 and 52 + 2 * 152 = 356. Index and theme value part ways by index 3, which
    // shows theme 4.
    struct Case { int index; int theme; const char* caption; QPoint at; } cases[] = {
        {0, 0, "Classic", {20, 52}}, {1, 1, "DUZOR", {232, 52}}, {3, 4, "Contemplation", {20, 204}}, {8, 9, "Firewood", {444, 356}}};
    for (const Case& c : cases) {
        ThemeNavButton* preview = page.AccountSettingsThemeNavButton(c.index);
        EXPECT_EQ(static_cast<int>(preview->IconTheme), c.theme);
        EXPECT_EQ(preview->CaptionText, QString::fromLatin1(c.caption));
        EXPECT_EQ(preview->pos(), c.at);
        EXPECT_EQ(preview->focusPolicy(), Qt::NoFocus);
    }
    ThemeNavButton* calm = page.AccountSettingsThemeNavButton(2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(calm, &release);
    EXPECT_EQ(Module_Themes::SelectedTheme, Module_Themes::Themes::Calm);
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("selectedTheme")), QStringLiteral("Calm"));
}

TEST_F(AppearanceTest, ChooserRowsCheckOnlyTheStoredChoice)
{
    StartProgramState();
    const QString emoji = cc_Themes::EmojiBlock();
    EXPECT_EQ(emoji.count(QStringLiteral(" checked")), 1);
    EXPECT_TRUE(emoji.contains(QStringLiteral("value='Hi5-Facepalm' id='Hi5-Facepalm' checked>")));
    EXPECT_TRUE(emoji.contains(QStringLiteral("<img class='img-emoji' src='Images/happy.png' alt='happy.png'>")));
    EXPECT_EQ(cc_Themes::FontSizeBlock().count(QStringLiteral("row-selected")), 1);
    // Largest matches no row, so nothing is checked or highlighted, yet the emoji style still gets
    // a size.
    Module_Preferences::Store().Set(QStringLiteral("CSSFontSize"), QStringLiteral("Largest"));
    EXPECT_EQ(cc_Themes::FontSizeBlock().count(QStringLiteral("row-selected")), 0);
    EXPECT_EQ(cc_Themes::FontSizeBlock().count(QStringLiteral(" checked")), 0);
    EXPECT_TRUE(cc_Themes::emojiCSS().contains(QStringLiteral("font-size: 3em;")));
}
