#include "support/TarnwickTest.h"

#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "menus/MainMenuBar.h"
#include "support/PageTestSupport.h"
#include "themes/Module_Themes.h"
#include "themes/ui/cc_Themes.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QWebEnginePage>

namespace {
class AppearanceTest : public TarnwickTest {};
}

TEST_F(AppearanceTest, PreviewsShowTheirThemesAndAClickAppliesIt)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    Module_Themes::SetTheme(Module_Themes::Themes::Blueberry);
    cc_Themes page;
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
    Module_Preferences::Store().Set(QStringLiteral("CSSFontSize"), QStringLiteral("Largest"));
    EXPECT_EQ(cc_Themes::FontSizeBlock().count(QStringLiteral("row-selected")), 0);
    EXPECT_EQ(cc_Themes::FontSizeBlock().count(QStringLiteral(" checked")), 0);
    EXPECT_TRUE(cc_Themes::emojiCSS().contains(QStringLiteral("font-size: 3em;")));
}

namespace {

QString StoredFontSize() { return Module_Preferences::Store().Text(QStringLiteral("CSSFontSize")); }

} // namespace

// Both chooser pages in the real engine; one tab serves every check because starting the
// engine is slow.
TEST_F(AppearanceTest, ChoosersSendTheChoiceAndFollowTheFontSizeMenu)
{
    StartThemedProgramState();
    Module_Preferences::Store().Set(QStringLiteral("MCQEmoji"), QStringLiteral("happy-angry"));  // any case matches
    PreparePageResources();

    cc_Themes page;
    PageMessages emojiMessages, sizeMessages;
    emojiMessages.Observe(page.hv_EmojiChooser());
    sizeMessages.Observe(page.hv_CSSFontSizeChooser());
    page.show();  // the opening loads both choosers
    page.ChangeFontSize(QStringLiteral("Small"));  // before the page is there: waits for it
    ASSERT_TRUE(WaitFor([&] {
        return page.hv_EmojiChooser()->DocumentCompletedLoading && page.hv_CSSFontSizeChooser()->DocumentCompletedLoading;
    }));
    EXPECT_TRUE(page.hv_EmojiChooser()->url().path().endsWith(QStringLiteral("/TempEmojiChooser.html")));
    EXPECT_TRUE(page.hv_CSSFontSizeChooser()->url().path().endsWith(QStringLiteral("/TempCSSFontSizeChooser.html")));
    EXPECT_EQ(page.hv_EmojiChooser()->geometry(), QRect(675, 52, 375, 217));
    EXPECT_EQ(page.hv_CSSFontSizeChooser()->geometry(), QRect(675, 356, 375, 140));
    EXPECT_FALSE(page.hv_EmojiChooser()->AllowWebpageDisplay);
    EXPECT_FALSE(page.hv_CSSFontSizeChooser()->AllowWebpageDisplay);

    QWebEnginePage* emoji = page.hv_EmojiChooser()->page();
    QWebEnginePage* sizes = page.hv_CSSFontSizeChooser()->page();
    const QString checked = QStringLiteral("document.querySelector('input:checked') ? document.querySelector('input:checked').id : ''");
    const QString highlighted = QStringLiteral(
        "Array.from(document.querySelectorAll('.row-selected input')).map(function (r) { return r.id; }).join(' ')");

    // The stored emoji pair is checked and highlighted; the pictures come from the bundle.
    EXPECT_EQ(RunScript(emoji, checked).toString(), "Happy-Angry");
    EXPECT_EQ(RunScript(emoji, highlighted).toString(), "Happy-Angry");
    EXPECT_TRUE(RunScript(emoji, QStringLiteral("Array.from(document.images).every(function (i) { return i.naturalWidth > 0; })")).toBool());

    // A click on either symbol of a row chooses that row; the checked row sends nothing.
    RunScript(emoji, QStringLiteral("document.querySelectorAll('label[for=\"Correct-Incorrect\"]')[1].click(); true"));
    ASSERT_TRUE(WaitFor([&] { return emojiMessages.messages.size() == 1; }));
    EXPECT_EQ(emojiMessages.messages[0], (QJsonObject{{"type", "mcqemoji"}, {"selection", "Correct-Incorrect"}, {"_method", "mcqemoji"}}));
    EXPECT_EQ(RunScript(emoji, highlighted).toString(), "Correct-Incorrect");
    // The checked row sends nothing: the next row's message is the next to come.
    RunScript(emoji, QStringLiteral("document.querySelector('label[for=\"Correct-Incorrect\"]').click();"
                                    " document.querySelector('label[for=\"Hi5-Facepalm\"]').click(); true"));
    ASSERT_TRUE(WaitFor([&] { return emojiMessages.messages.size() == 2; }));
    EXPECT_EQ(emojiMessages.messages[1].value("selection").toString(), "Hi5-Facepalm");

    // No context menu to go back or reload from.
    EXPECT_TRUE(RunScript(emoji, QStringLiteral("(function () { var e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});"
                                                " document.body.dispatchEvent(e); return e.defaultPrevented; })()"))
                    .toBool());

    // The size asked for while loading was clicked once the page was there.
    ASSERT_TRUE(WaitFor([&] { return sizeMessages.messages.size() == 1; }));
    EXPECT_EQ(sizeMessages.messages[0], (QJsonObject{{"type", "cssfontsize"}, {"selection", "Small"}, {"_method", "cssfontsize"}}));
    EXPECT_EQ(RunScript(sizes, highlighted).toString(), "Small");
    // Each label shows its own size.
    EXPECT_EQ(RunScript(sizes, QStringLiteral("['Small', 'Default', 'Large', 'Larger'].map(function (n) {"
                                              " return Math.round(100 * parseFloat(getComputedStyle(document.querySelector('label[for=' + n + ']')).fontSize)"
                                              " / parseFloat(getComputedStyle(document.body).fontSize)); }).join(' ')"))
                  .toString(),
              "80 100 120 140");

    // The Font Size menu while the tab is shown drives the chooser, whose message stores the
    // choice; the checked size sends nothing.
    EXPECT_EQ(StoredFontSize(), QStringLiteral("Small"));
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("MCQEmoji")), QStringLiteral("Hi5-Facepalm"));
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargerItem"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return sizeMessages.messages.size() == 2; }));
    EXPECT_EQ(sizeMessages.messages[1].value("selection").toString(), "Larger");
    EXPECT_EQ(RunScript(sizes, checked).toString(), "Larger");
    EXPECT_EQ(RunScript(sizes, highlighted).toString(), "Larger");
    EXPECT_EQ(StoredFontSize(), QStringLiteral("Larger"));
    // Larger again sends nothing: Default's message is the next to come.
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargerItem"))->trigger();
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeDefaultItem"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return sizeMessages.messages.size() == 3; }));
    EXPECT_EQ(sizeMessages.messages[2].value("selection").toString(), "Default");

    // The Edit menu acts on the chooser that has the focus, and only on it.
    ASSERT_TRUE(GiveFocus(*page.hv_CSSFontSizeChooser()));
    TheMainMenuBar()->Entry(QStringLiteral("EditSelectAll"))->trigger();
    // The engine tells the view when the page's selection changes.
    ASSERT_TRUE(WaitFor([&] { return sizes->hasSelection(); }));
    EXPECT_TRUE(RunScript(sizes, QStringLiteral("document.getSelection().toString()")).toString().contains(QStringLiteral("Larger")));
    EXPECT_FALSE(RunScript(emoji, QStringLiteral("!document.getSelection().isCollapsed")).toBool());
    EXPECT_FALSE(emoji->hasSelection());

    // Once the tab is hidden the application takes the command again.
    page.hide();
    ASSERT_EQ(StoredFontSize(), QStringLiteral("Default"));
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeSmallItem"))->trigger();
    EXPECT_EQ(StoredFontSize(), QStringLiteral("Small"));
    // The hidden chooser was not driven: a row clicked in it now sends the next message.
    RunScript(sizes, QStringLiteral("document.querySelector('label[for=Large]').click(); true"));
    ASSERT_TRUE(WaitFor([&] { return sizeMessages.messages.size() == 4; }));
    EXPECT_EQ(sizeMessages.messages[3].value("selection").toString(), "Large");
}
