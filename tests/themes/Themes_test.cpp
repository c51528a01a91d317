/*
 * Checks the theme catalogue, the theme class behind it and the selection that spreads a theme
 * over the program. A table of expected colours is compared with what the catalogue returns after
 * InitializeThemes, while separate theme objects exercise the loaders and the getters' fallbacks.
 * SetTheme is then followed to its effects: the selected pages are recoloured, the main window's
 * palette changes and the theme's name goes to the preference store. Tests that reach preferences,
 * pages or a window call StartProgramState before they initialize the themes.
 */
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_Preferences.h"
#include "navigation/Module_Navigation.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Errors.h"
#include "themes/Module_Themes.h"

#include <QImage>
#include <QWidget>

using Module_Themes::Themes;

namespace {

// The theme's alpha 0 is opaque; Qt's 255 is.
QColor Rgb(unsigned rgb, int themeAlpha = 0)
{
    // Inverts the alpha: the default 0 becomes Qt's 255, and 51 becomes 204.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255 - themeAlpha);
}

struct ThemeRow {
    const char* name;
    int value;
    // The digit is the button state passed to the getters: 0 normal, 1 mouse over, 2 pressed. The
    // columns run 0, 2, 1, the order in which Load takes its colours, so a new row must keep 2
    // before 1.
    unsigned catActive, cat0, cat2, cat1, topicActive, topic0, topic2, topic1, headerStart, headerEnd, captionNormal,
        captionActive, body;
};

// The published colours of the ten themes, derived shades included.
const ThemeRow kThemes[] = {
    {"Classic", 0, 0x000000, 0x000000, 0x000000, 0x3C3C3C, 0x000000, 0x585858, 0x000000, 0x3C3C3C, 0xEEEEEE, 0xDDDDDD, 0xFFFFFF, 0x2F85FA, 0xF5F5F5},
    {"DUZOR", 1, 0x7C0B24, 0x7C0B24, 0x540012, 0xA52A45, 0x7C0B24, 0xA52A45, 0x7C0B24, 0xA62A46, 0xD98497, 0xD98497, 0xFFFFFF, 0xFFFF33, 0xFFFAFA},
    {"Calm", 2, 0x97B6FD, 0x97B6FD, 0x6293FD, 0x98C0FC, 0x97B6FD, 0xCADBFD, 0x97B6FD, 0xCADBFD, 0xD7EBF4, 0xCADBFE, 0x000000, 0xFFFF33, 0xF4FAFC},
    {"RARA", 3, 0xF51842, 0x005E8D, 0xF51842, 0xF51842, 0xF51842, 0x1A78A7, 0x005E8D, 0x2785B4, 0xE1E1E9, 0xEEEEF6, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    {"Contemplation", 4, 0x59981A, 0x82B723, 0x59981A, 0x59981A, 0x59981A, 0x9BD03C, 0x59981A, 0x82B723, 0xD2FBA4, 0xDEFBBE, 0xFFFFFF, 0xFFFF00, 0xFAFFF0},
    {"Daydream", 5, 0xF582A8, 0xFCC0C5, 0xF582A8, 0xF582A8, 0xF582A8, 0xA0E0E4, 0xF582A8, 0xFCC0C5, 0xE7FFFF, 0xEEFFFF, 0x111111, 0xCEFFFF, 0xF9FFFF},
    {"Focus", 6, 0xFFFA00, 0x7819AB, 0x7719AA, 0xAE4BD5, 0xFFFA00, 0xAE4BD5, 0xCA65EA, 0xE47FFF, 0xFFE4FF, 0xFFF1FF, 0xFFFFFF, 0x7819AB, 0xFFFFFD},
    {"Blueberry", 7, 0x1E1F26, 0x283655, 0x1E1F26, 0x1E1F26, 0x1E1F26, 0x4D648D, 0x1E1F26, 0x283655, 0xD0E1F9, 0xDCE8F9, 0xFEFEFE, 0xFFFFFF, 0xF0F3F7},
    {"Cinnamon", 8, 0x37190A, 0xE1652A, 0x37190A, 0x37190A, 0x37190A, 0xEA936A, 0x37190A, 0xE1652A, 0xF6D1BF, 0xF6DCD0, 0xFEFEFE, 0xFFFFFF, 0xFFF7F4},
    {"Firewood", 9, 0xDE2021, 0x4B332C, 0xDE2021, 0xDE2021, 0xDE2021, 0x824634, 0xDE2021, 0x4B332C, 0xE7C7BD, 0xE7D1CA, 0xFEFEFE, 0xFFFFFF, 0xFFFBF4},
};

class ThemesTest : public TarnwickTest {};

// A page at one of the three levels that records what SetTheme asks of it.
class RecordingPage : public QWidget, public TopNavInterface, public ThemeInterface {
public:
    // Counted apart from the colour scripts because SetTheme asks for new icons on the primary
    // page but not on the auxiliary one.
    void UpdateCategoryIcons() override { ++iconUpdates; }
    void SetHTMLColor(const QString& body, const QString& header) override { scripts.append(body + QLatin1Char('|') + header); order.append(this); }
    int iconUpdates = 0;
    QStringList scripts;
    // Shared by all pages so that the sequence between them can be seen. It outlives a test, so a
    // test must clear it before comparing.
    static inline QList<RecordingPage*> order;
};

} // namespace

TEST_F(ThemesTest, TenThemesCarryTheirPublishedColours)
{
    Module_Themes::InitializeThemes();
    // The sum alone could hide an uneven split. The lookups below find ten names and ten values,
    // and with a total of 20 each map must then hold exactly ten.
    ASSERT_EQ(Module_Themes::ThemeDict.size() + Module_Themes::ThemeDictByValue.size(), 20u);
    for (const ThemeRow& row : kThemes) {
        SCOPED_TRACE(row.name);
        const auto& theme = Module_Themes::ThemeDict.at(QString::fromLatin1(row.name));
        // Both maps must lead to the same theme object, not to two with equal colours.
        EXPECT_EQ(theme, Module_Themes::ThemeDictByValue.at(row.value));
        EXPECT_EQ(static_cast<int>(theme->ThemeEnum), row.value);
        EXPECT_FALSE(theme->IsPictureTheme);
        EXPECT_EQ(theme->GetCatBtnColor(0, true), Rgb(row.catActive));
        EXPECT_EQ(theme->GetCatBtnColor(0, false), Rgb(row.cat0));
        EXPECT_EQ(theme->GetCatBtnColor(1, false), Rgb(row.cat1));
        EXPECT_EQ(theme->GetCatBtnColor(2, false), Rgb(row.cat2));
        EXPECT_EQ(theme->GetTopicBtnColor(2, true), Rgb(row.topicActive));
        EXPECT_EQ(theme->GetTopicBtnColor(0, false), Rgb(row.topic0));
        // DUZOR's topic button under the mouse is the one translucent colour in the table; theme
        // alpha 51 is 204 in Qt's terms.
        EXPECT_EQ(theme->GetTopicBtnColor(1, false), Rgb(row.topic1, row.value == 1 ? 51 : 0));
        EXPECT_EQ(theme->GetTopicBtnColor(2, false), Rgb(row.topic2));
        EXPECT_EQ(theme->GetHeaderColor(QStringLiteral("start")), Rgb(row.headerStart));
        EXPECT_EQ(theme->GetHeaderColor(QStringLiteral("end")), Rgb(row.headerEnd));
        EXPECT_EQ(theme->GetCaptionColor(QStringLiteral("normal")), Rgb(row.captionNormal));
        EXPECT_EQ(theme->GetCaptionColor(QStringLiteral("active")), Rgb(row.captionActive));
        EXPECT_EQ(theme->BodyColor, Rgb(row.body));
        // The title header takes the normal category colour, not the active one; in RARA these
        // differ, 0x005E8D against 0xF51842.
        EXPECT_EQ(theme->GetTitleHeaderColor(), theme->GetCatBtnColor(0, false));
    }
}

TEST_F(ThemesTest, GettersFallBackOrFailAsDocumented)
{
    ThemeClass unloaded(QStringLiteral("Bare"), Themes::Calm);
    // A theme that was never loaded fails with NilObjectError, unlike the KeyNotFoundError that a
    // loaded theme gives for a missing entry.
    EXPECT_THROW(unloaded.GetCatBtnColor(0, false), NilObjectError);
    EXPECT_THROW(unloaded.GetCaptionColor(QStringLiteral("normal")), NilObjectError);

    ThemeClass theme(QStringLiteral("T"), Themes::Classic);
    theme.LoadStandard(Rgb(0x102030), Rgb(0x405060), Rgb(0x708090), Rgb(0xA0B0C0), true, Rgb(0xFFFFFF));
    // The active flag overrides the state, so each of them gives the first colour passed to the
    // loader.
    for (int state : {0, 1, 2})
        EXPECT_EQ(theme.GetCatBtnColor(state, true), Rgb(0x102030));
    // Unknown button states and header parts quietly give opaque black. Captions and pictures are
    // stricter: an unknown caption name throws, and so does asking a theme loaded from colours for
    // a picture.
    EXPECT_EQ(theme.GetCatBtnColor(3, false), Rgb(0x000000));
    EXPECT_EQ(theme.GetTopicBtnColor(3, false), Rgb(0x000000));
    EXPECT_EQ(theme.GetHeaderColor(QStringLiteral("middle")), Rgb(0x000000));
    EXPECT_THROW(theme.GetCaptionColor(QStringLiteral("middle")), KeyNotFoundError);
    EXPECT_THROW(theme.GetCatBtnPic(true), KeyNotFoundError);
    EXPECT_THROW(theme.GetHeaderPic(), KeyNotFoundError);
    // Dark captions for light buttons; a body that is not opaque black is kept.
    EXPECT_EQ(theme.GetCaptionColor(QStringLiteral("normal")), Rgb(0x111111));
    EXPECT_EQ(theme.GetCaptionColor(QStringLiteral("active")), Rgb(0x000000));
    EXPECT_EQ(theme.BodyColor, Rgb(0xFFFFFF));
}

TEST_F(ThemesTest, StandardLoaderDerivesOnlyAnOpaqueBlackBody)
{
    // Cinnamon's third colour; its published body colour is the one derived from it.
    const QColor c3 = Rgb(0xEA936A);
    // Opaque black stands for "no body given" and is replaced by a tint derived from the third
    // colour. Black with theme alpha 1, Qt's 254, is already a real choice and stays as it is.
    struct Case { QColor body; QColor expected; } cases[] = {
        {Rgb(0x000000), Rgb(0xFFF7F4)},
        {Rgb(0xFFFFFF), Rgb(0xFFFFFF)},
        {Rgb(0x000000, 1), Rgb(0x000000, 1)},
    };
    for (const Case& c : cases) {
        ThemeClass theme(QStringLiteral("T"), Themes::Cinnamon);
        // The other three colours are fillers: the derived body must come from c3 alone. Passing
        // false for light buttons selects the near-white captions checked below.
        theme.LoadStandard(Rgb(1), Rgb(2), c3, Rgb(4), false, c.body);
        EXPECT_EQ(theme.BodyColor, c.expected);
        EXPECT_EQ(theme.GetCaptionColor(QStringLiteral("normal")), Rgb(0xFEFEFE));
    }
}

TEST_F(ThemesTest, PictureThemeAndReloading)
{
    // Each picture has its own size, so the size a getter returns tells which picture it handed
    // out. The pixels are left unset because nothing here reads them.
    QImage active(4, 4, QImage::Format_ARGB32), normal(5, 5, QImage::Format_ARGB32), topic(6, 6, QImage::Format_ARGB32),
        header(7, 7, QImage::Format_ARGB32);
    ThemeClass theme(QStringLiteral("P"), Themes::Classic);
    theme.LoadPictorial(active, normal, topic, header, Rgb(0x010101), Rgb(0x020202), Rgb(0x030303));
    EXPECT_TRUE(theme.IsPictureTheme);
    // One active picture serves both category and topic buttons; only their normal pictures are
    // separate.
    EXPECT_EQ(theme.GetCatBtnPic(true).size(), theme.GetTopicBtnPic(true).size());
    EXPECT_EQ(theme.GetCatBtnPic(false).size(), QSize(5, 5));
    EXPECT_EQ(theme.GetTopicBtnPic(false).size(), QSize(6, 6));
    EXPECT_EQ(theme.GetHeaderPic().size(), QSize(7, 7));
    // A picture theme has no header or title colours, so these getters fall back to black instead
    // of throwing.
    EXPECT_EQ(theme.GetHeaderColor(QStringLiteral("start")), Rgb(0));
    EXPECT_EQ(theme.GetTitleHeaderColor(), Rgb(0));
    EXPECT_EQ(theme.GetCaptionColor(QStringLiteral("active")), Rgb(0x020202));
    EXPECT_EQ(theme.BodyColor, Rgb(0x030303));

    // Loading colours into the same object must drop its pictures and clear the picture flag. Each
    // colour equals its argument's position, so a mixed-up slot shows up as a wrong number.
    theme.Load(Rgb(1), Rgb(2), Rgb(3), Rgb(4), Rgb(5), Rgb(6), Rgb(7), Rgb(8), Rgb(9), Rgb(10), Rgb(11), Rgb(12), Rgb(13));
    EXPECT_FALSE(theme.IsPictureTheme);
    EXPECT_THROW(theme.GetCatBtnPic(false), KeyNotFoundError);
    // Positions 2 to 4 are normal, pressed, mouse over.
    EXPECT_EQ(theme.GetCatBtnColor(0, false), Rgb(2));
    EXPECT_EQ(theme.GetCatBtnColor(2, false), Rgb(3));
    EXPECT_EQ(theme.GetCatBtnColor(1, false), Rgb(4));
}

TEST_F(ThemesTest, HSVAlterCases)
{
    // The amount changes a component in proportion to itself, and the result is held within range.
    // In 0xF6D1BF saturation is 55/246; at 0.7 of that the spread is 38.5, so blue is 246 - 38.5 =
    // 207.5 and must round up to 208, 0xD0. Six times the value of 0x808080 stops at white. An
    // unknown component leaves the colour alone, and the component's case does not matter.
    struct Case { unsigned colour; const char* component; double amount; unsigned expected; } cases[] = {
        {0xFF0000, "v", -1, 0x000000},
        {0x808080, "v", 5, 0xFFFFFF},
        {0xFF0000, "S", -1, 0xFFFFFF},
        {0x4D648D, "x", 0.5, 0x4D648D},
        {0x4D648D, "s", 0, 0x4D648D},
        {0xF6D1BF, "s", -0.3, 0xF6DCD0},  // blue exactly 207.5 before rounding
        {0x123456, "h", 0, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(Module_Themes::HSVAlter(Rgb(c.colour), QString::fromLatin1(c.component), c.amount), Rgb(c.expected));
    }
    // The alpha is dropped.
    EXPECT_EQ(Module_Themes::HSVAlter(Rgb(0xA62A46, 51), QStringLiteral("v"), 0).alpha(), 255);
}

TEST_F(ThemesTest, ThemifyNamesInAnyCaseAndFallsBackToClassic)
{
    // Names cannot be resolved before the themes exist; this check must stay ahead of
    // InitializeThemes.
    EXPECT_THROW(Module_Themes::Themify(QStringLiteral("Focus")), NilObjectError);
    Module_Themes::InitializeThemes();
    // An empty or unknown name gives 0, Classic, without an error. Case is ignored but spaces are
    // not trimmed, so "fireWood " counts as unknown.
    struct Case { const char* name; int value; } cases[] = {{"Firewood", 9}, {"RARA", 3}, {"", 0}, {"Nonesuch", 0}, {"Classic", 0},
                                                            {"firewood", 9}, {"rara", 3}, {"FIREWOOD", 9}, {"fireWood ", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(Module_Themes::Themify(QString::fromLatin1(c.name))), c.value) << c.name;
}

TEST_F(ThemesTest, SetThemeRecoloursPagesAndStoresTheName)
{
    StartProgramState();
    // Before the first SetTheme there is no current theme to take a body colour from.
    EXPECT_THROW(Module_Themes::BodyColor(), NilObjectError);
    Module_Themes::InitializeThemes();
    // Firewood is 9, so 10 is the first value outside the catalogue. It is tried before the pages
    // are selected and adds nothing to their counts.
    EXPECT_THROW(Module_Themes::SetTheme(static_cast<Themes>(10)), KeyNotFoundError);

    RecordingPage primary, auxiliary;
    QWidget tertiary;  // implements neither interface
    Module_Navigation::mSelectedPrimaryLayout = &primary;
    Module_Navigation::mSelectedAuxiliaryLayout = &auxiliary;
    // A plain widget at the third level shows that SetTheme passes over a page without the
    // interfaces.
    Module_Navigation::mSelectedTertiaryLayout = &tertiary;
    RecordingPage::order.clear();

    Module_Themes::SetTheme(Themes::Classic);
    EXPECT_EQ(primary.iconUpdates, 1);
    EXPECT_EQ(auxiliary.iconUpdates, 0);
    ASSERT_EQ(primary.scripts.size(), 1);
    // Both sides are upper-cased because the case of the hex digits has no meaning in a colour.
    // The bar is the separator RecordingPage puts between body and header script.
    EXPECT_EQ(primary.scripts[0].toUpper(), QStringLiteral("setBackgroundColor('body', '#F5F5F5');|setBackgroundColor('header', '#EEEEEE');").toUpper());
    EXPECT_EQ(RecordingPage::order, (QList<RecordingPage*>{&primary, &auxiliary}));

    Module_Themes::SetTheme(Themes::Cinnamon);
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("selectedTheme")), QStringLiteral("Cinnamon"));
    EXPECT_EQ(Module_Themes::SelectedTheme, Themes::Cinnamon);
    EXPECT_EQ(Module_Themes::BodyColor(), Rgb(0xFFF7F4));
    // The current theme again: everything is sent again.
    Module_Themes::SetTheme(Themes::Cinnamon);
    // Three successful calls, Classic once and Cinnamon twice, give three updates; skipping an
    // unchanged theme would leave two.
    EXPECT_EQ(primary.iconUpdates, 3);
    EXPECT_EQ(auxiliary.scripts.size(), 3);
}

TEST_F(ThemesTest, SetThemePaintsTheMainWindowBody)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    TarnwickWindow mainWindow;
    TarnwickWindow* window = App::Instance()->MainWindow();
    // Constructing the window is enough to make it the application's main window, which is where
    // SetTheme paints. It therefore has to exist before the theme is set.
    ASSERT_EQ(window, &mainWindow);
    Module_Themes::SetTheme(Themes::Firewood);
    EXPECT_EQ(window->palette().color(QPalette::Window), Rgb(0xFFFBF4));
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("selectedTheme")), QStringLiteral("Firewood"));
    // The stored name brings the same theme back.
    Module_Themes::SetTheme(Module_Preferences::Store().Text(QStringLiteral("selectedTheme")));
    EXPECT_EQ(Module_Themes::CurrentTheme->Name, QStringLiteral("Firewood"));
}
