/*
 * Drives the navigation buttons with hand-made mouse and key events and paints them into images
 * whose pixels are then checked. An event sent to a button runs its handler at once and moves its
 * ButtonState; a finished mouse click calls a selection hook and raises a signal. What is selected
 * lives in the globals of Module_Navigation: a click writes them and GetActiveState reads them
 * back, so tests set them before they look at a button. The current theme is global as well and
 * has to be chosen before painting, and a button needs its size before it is clicked or painted.
 */
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_Global.h"
#include "controls/AddNavButton.h"
#include "controls/CategoryNavButton.h"
#include "controls/HomeNavButton.h"
#include "controls/HoverChangingButton.h"
#include "controls/IconNavButton.h"
#include "controls/PageNavButton.h"
#include "controls/TopicNavButton.h"
#include "mainwindow/TarnwickWindow.h"
#include "themes/Module_Themes.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <utility>

using Module_Navigation::ButtonStates;

namespace {

class ButtonsTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        // SetUp here replaces the base's, so that one has to be called by hand. After the second
        // call CurrentTheme points at a theme, which some tests use without choosing one.
        TarnwickTest::SetUp();
        StartThemedProgramState();
    }
};

// Records the one hook the base calls on a completed click.
class ProbeButton : public NavButton {
public:
    using NavButton::NavButton;
    QStringList selectedIds;
protected:
    void SetSelectedID(const QString& id) override { selectedIds.append(id); }
};

// sendEvent runs the handler before it returns, so a test can check the result on its next line
// and the event may live on the stack. The point given as the global position is the local one
// again, so only the local position means anything here.
void Press(QWidget& w, QPointF at) { QMouseEvent e(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); QCoreApplication::sendEvent(&w, &e); }
void Release(QWidget& w, QPointF at) { QMouseEvent e(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier); QCoreApplication::sendEvent(&w, &e); }
void Enter(QWidget& w) { QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1)); QCoreApplication::sendEvent(&w, &e); }
void Leave(QWidget& w) { QEvent e(QEvent::Leave); QCoreApplication::sendEvent(&w, &e); }
// Tells whether the button took the key. A key event starts out accepted, so the flag is cleared
// first; otherwise an ignored key could look like one that was used.
bool Key(QWidget& w, int key, const QString& text)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    e.setAccepted(false);
    QCoreApplication::sendEvent(&w, &e);
    return e.isAccepted();
}

// Calls the button's own painting without showing it. The image has the button's present size, so
// resize comes first, and a pixel left undrawn stays magenta, which is none of the colours written
// out in the tests.
QImage Render(CanvasButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    button.PaintButton(painter);
    return image;
}

} // namespace

TEST_F(ButtonsTest, MouseAndKeyStateMachine)
{
    ProbeButton button;
    button.resize(100, 40);
    button.ID = QStringLiteral("7");
    int clicks = 0, enters = 0, exits = 0;
    QObject::connect(&button, &CanvasButton::PostClick, [&] { ++clicks; });
    QObject::connect(&button, &CanvasButton::PostMouseEnter, [&] { ++enters; });
    QObject::connect(&button, &CanvasButton::PostMouseExit, [&] { ++exits; });

    Enter(button);
    EXPECT_EQ(button.ButtonState, ButtonStates::MouseOver);
    Press(button, {10, 10});
    EXPECT_EQ(button.ButtonState, ButtonStates::Pressed);
    // Released outside: no click, still pressed.
    Release(button, {-1, 10});
    EXPECT_EQ(button.ButtonState, ButtonStates::Pressed);
    EXPECT_EQ(clicks, 0);
    // The right and bottom edges count as inside.
    Release(button, {100, 40});
    // No new press came before this release: where the button is let go decides the click. The
    // pointer has not left, so the state goes back to MouseOver and not to Normal.
    EXPECT_EQ(button.ButtonState, ButtonStates::MouseOver);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.selectedIds, QStringList{QStringLiteral("7")});
    Leave(button);
    EXPECT_EQ(button.ButtonState, ButtonStates::Normal);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);

    // Either the key or its text can click: an unknown key with a line feed counts, Space does
    // not.
    struct KeyCase { int key; const char* text; bool clicks; } keys[] = {
        {Qt::Key_Return, "\r", true}, {Qt::Key_Enter, "\r", true}, {Qt::Key_unknown, "\n", true}, {Qt::Key_A, "a", false}, {Qt::Key_Space, " ", false}};
    for (const KeyCase& k : keys) {
        const int before = clicks;
        // A key that does not click must stay unaccepted, so that Qt goes on to offer it to the
        // parent.
        EXPECT_EQ(Key(button, k.key, QString::fromLatin1(k.text)), k.clicks) << k.key;
        EXPECT_EQ(clicks - before, k.clicks ? 1 : 0) << k.key;
    }
    // The key path neither selects nor changes state.
    EXPECT_EQ(button.selectedIds.size(), 1);
    EXPECT_EQ(button.ButtonState, ButtonStates::Normal);
}

// Each change of state is drawn with the window's next paint, never at once: inside a page
// switch a paint at once would draw the whole window, the next page half built.
TEST_F(ButtonsTest, AChangeOfStateIsDrawnWithTheNextPaintNotAtOnce)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            // False lets the paint go on to the button; true would swallow it.
            return false;
        }
    } counter;
    QWidget window;
    window.resize(200, 100);
    ProbeButton button(&window);
    button.setGeometry(10, 10, 100, 40);
    button.installEventFilter(&counter);
    window.show();
    // The first paint comes from showing the window. Unless it is waited for, it could be taken
    // for one caused by a change of state.
    ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }));
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"enter", [&] { Enter(button); }}, {"press", [&] { Press(button, {10, 10}); }}, {"leave", [&] { Leave(button); }}};
    for (const auto& [what, change] : changes) {
        counter.paints = 0;
        change();
        // The counter was just reset, so zero here means that nothing was painted inside the call,
        // and the wait below then proves that a paint was queued.
        EXPECT_EQ(counter.paints, 0) << what;
        EXPECT_TRUE(WaitFor([&] { return counter.paints > 0; })) << what;
    }
}

TEST_F(ButtonsTest, ColoursSeparatorAndControlSets)
{
    QWidget window;
    std::vector<NavButton*> row;
    for (int i = 0; i < 3; ++i) {
        // The window owns the three buttons and deletes them, so the vector only points at them.
        // They share a parent and an object name, and SetCount finds them as a set of 3.
        auto* button = new NavButton(&window);
        button->setObjectName(QStringLiteral("RowButton"));
        button->Index = i;
        button->resize(60, 45);
        row.push_back(button);
    }
    NavButton lone;
    lone.resize(60, 45);
    EXPECT_EQ(row[1]->SetCount(), 3);

    const QColor separator(0xA0, 0xA0, 0xA0);
    // The separator is drawn in column 0. The first button of a set has none, while the second,
    // and a button without a set, do.
    EXPECT_NE(Render(*row[0]).pixelColor(0, 20), separator);
    EXPECT_EQ(Render(*row[1]).pixelColor(0, 20), separator);
    EXPECT_EQ(Render(lone).pixelColor(0, 20), separator);
    EXPECT_NE(Render(*row[2]).pixelColor(0, 3), separator);  // stops 6 short of the top

    // Classic: hover background 3C3C3C with the "active" caption; pressed keeps "normal".
    const auto& theme = *Module_Themes::CurrentTheme;
    struct Case { ButtonStates state; QColor background; QColor caption; } cases[] = {
        {ButtonStates::Normal, theme.GetCatBtnColor(0, false), theme.GetCaptionColor(QStringLiteral("normal"))},
        {ButtonStates::MouseOver, QColor(0x3C, 0x3C, 0x3C), theme.GetCaptionColor(QStringLiteral("active"))},
        {ButtonStates::Pressed, theme.GetCatBtnColor(2, false), theme.GetCaptionColor(QStringLiteral("normal"))},
    };
    for (const Case& c : cases) {
        row[1]->ButtonState = c.state;
        EXPECT_EQ(Render(*row[1]).pixelColor(30, 5), c.background);
        EXPECT_EQ(row[1]->SetCaptionColor(c.state), c.caption);
    }
}

TEST_F(ButtonsTest, CategoryButtonIsActiveForItsCategoryAndDrawsItsIcon)
{
    Module_Themes::SetTheme(Module_Themes::Themes::RARA);
    CategoryNavButton button;
    button.resize(355, 45);
    button.CaptionText = QStringLiteral("Pharmacology");
    button.CatID = Module_Navigation::CatEnum::Cat2;
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    // The button compares its CatID with the global selection, so it turns active only when the
    // release below writes Cat2 there. A release is enough for that, without a press.
    EXPECT_FALSE(button.GetActiveState());
    Release(button, {5, 5});
    EXPECT_EQ(Module_Navigation::SelectedCategory, Module_Navigation::CatEnum::Cat2);
    EXPECT_TRUE(button.GetActiveState());
    // Active: the same active colour in every state.
    for (ButtonStates state : {ButtonStates::Normal, ButtonStates::MouseOver, ButtonStates::Pressed}) {
        button.ButtonState = state;
        EXPECT_EQ(Render(button).pixelColor(2, 2), QColor(0xF5, 0x18, 0x42));
    }
    // Without a mask the icon is a 25-point square of the caption colour.
    const QRect icon = button.IconRect();
    EXPECT_EQ(icon.size(), QSize(25, 25));
    // The icon is centred in the height: (45 - 25) / 2 = 10.
    EXPECT_EQ(icon.top(), 10);
    const QImage image = Render(button);
    EXPECT_EQ(image.pixelColor(icon.center()), Module_Themes::CurrentTheme->GetCaptionColor(QStringLiteral("active")));
}

TEST_F(ButtonsTest, CaptionLinesFitTheirButtonOrEndInAnEllipsis)
{
    // Widths come from the drawn font, so the cases hold whatever font stands in for Helvetica.
    const QFontMetricsF drawn(Module_Navigation::CaptionFont(10, false));
    // The smallest whole width that holds the text: an advance of 80.3 with a margin of 2 gives 81
    // + 4 = 85. Rounding down would shorten a caption that ought to fit.
    const auto room = [&](const char* text, int margin) { return static_cast<int>(std::ceil(drawn.horizontalAdvance(QString::fromUtf8(text)))) + 2 * margin; };
    const QString ellipsis(QChar(0x2026));
    // Only the start of a line is compared, because how many letters are left before the ellipsis
    // depends on the font.
    struct Line {
        const char* start;
        bool elided;
    };
    // The Pharmacology case is sized for a margin of 2 but wrapped with 10, so it is about 16
    // points short and must end in an ellipsis. An empty caption gives no line at all.
    struct Case {
        const char* text;
        int width;
        int margin;
        std::vector<Line> lines;
    } cases[] = {
        {"Renal Physiology", room("Renal Physiology", 2), 2, {{"Renal Physiology", false}}},
        {"Nerve and Synapse", room("Nerve and", 2), 2, {{"Nerve and", false}, {"Synapse", false}}},
        // The rest of the caption is too wide for the second line.
        {"Central Nervous System and Pain", room("Central", 2), 2, {{"Central", false}, {"Ner", true}}},
        // Not even the first word fits: it is shortened, and the rest still shows below it.
        {"Gastrointestinal and Liver Physiology", room("Gastrointestinal", 2) - 12, 2, {{"Gas", true}, {"and", true}}},
        // The margins count against the width.
        {"Pharmacology", room("Pharmacology", 2), 10, {{"Pha", true}}},
        {"", 100, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList lines = Module_Navigation::CentreWrapLines(QString::fromUtf8(c.text), c.width, 10, false, c.margin);
        // The loop below uses the same index in both lists, so a difference in length has to stop
        // the test here.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.lines.size())) << lines.join(" | ").toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].startsWith(QString::fromUtf8(c.lines[i].start))) << lines[i].toStdString();
            EXPECT_EQ(lines[i].endsWith(ellipsis), c.lines[i].elided) << lines[i].toStdString();
            EXPECT_LE(drawn.horizontalAdvance(lines[i]), c.width - 2 * c.margin) << lines[i].toStdString();
        }
    }

    // Drawn on a narrow topic button, no caption pixel reaches either edge.
    TopicNavButton button;
    button.resize(73, 29);
    button.CaptionText = QStringLiteral("Gastrointestinal and Liver Physiology");
    const QImage image = Render(button);
    // The top row at half width stands for the plain fill. The checks on the lower button use the
    // colour again, which works because state, selection and theme stay the same.
    const QColor background = image.pixelColor(image.width() / 2, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x : {0, image.width() - 1})
            EXPECT_EQ(image.pixelColor(x, y), background) << x << "," << y;

    // A two-word name on a topic button too low for two lines: one line, shortened, never
    // cut at the top or bottom edge, and the whole name as the button's tooltip; a name that
    // fits has no tooltip.
    button.resize(room("Nerve and", 2) + 10, 29);
    button.CaptionText = QStringLiteral("Nerve and Synapse");
    const QImage low = Render(button);
    for (int x = 0; x < low.width(); ++x)
        for (int y : {0, 1, low.height() - 2, low.height() - 1})
            EXPECT_EQ(low.pixelColor(x, y), background) << x << "," << y;
    EXPECT_EQ(button.toolTip(), QStringLiteral("Nerve and Synapse"));
    button.resize(room("Nerve and Synapse", 2) + 10, 29);
    Render(button);
    EXPECT_TRUE(button.toolTip().isEmpty());
}

TEST_F(ButtonsTest, TopicButtonStoresTheTopicOfTheSelectedCategory)
{
    TopicNavButton button;
    button.resize(150, 29);
    button.ID = QStringLiteral("ab12");
    int hostClicks = 0, postPost = 0;
    QObject::connect(&button, &CanvasButton::PostClick, [&] { ++hostClicks; });
    QObject::connect(&button, &TopicNavButton::PostPostClick, [&] { ++postPost; });

    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat3;
    Press(button, {3, 3});
    Release(button, {3, 3});
    EXPECT_EQ(Module_Navigation::SelectedTopicCat3, QStringLiteral("ab12"));
    // The topic button keeps PostClick to itself and raises PostPostClick instead, so a host has
    // to connect to that one.
    EXPECT_EQ(hostClicks, 0);
    EXPECT_EQ(postPost, 1);
    // The button's ID is "ab12", so this shows that topics are compared without regard to case.
    Module_Navigation::SelectedTopicCat3 = QStringLiteral("AB12");
    EXPECT_TRUE(button.GetActiveState());

    // No category selected: nothing stored, the event still follows.
    Module_Navigation::SelectedCategory = static_cast<Module_Navigation::CatEnum>(0);
    Release(button, {3, 3});
    EXPECT_EQ(postPost, 2);
    // SelectedTopicCat3 still holds the matching ID, but without a category there is no topic to
    // compare with.
    EXPECT_FALSE(button.GetActiveState());
    // Return raises the click without storing the topic.
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    Key(button, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(postPost, 3);
    EXPECT_TRUE(Module_Navigation::SelectedTopicCat1.isEmpty());
}

TEST_F(ButtonsTest, PageAndHomeButtonsGoToTheirPages)
{
    TarnwickWindow window;
    // The window has no question bank open: each list it fills reports that, and the prompt
    // is answered.
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};
    PageNavButton vivas;
    vivas.resize(185, 35);
    vivas.PageID = Module_Navigation::PageEnum::Vivas;
    int hostClicks = 0;
    QObject::connect(&vivas, &CanvasButton::PostClick, [&] { ++hostClicks; });
    Release(vivas, {1, 1});
    EXPECT_EQ(Module_Navigation::SelectedPage, Module_Navigation::PageEnum::Vivas);
    EXPECT_TRUE(vivas.GetActiveState());
    // The page shown again still counts as a page change.
    Release(vivas, {1, 1});
    // The second release goes from Vivas to Vivas, and only a full page change puts Vivas into
    // PreviousPage.
    EXPECT_EQ(Module_Navigation::PreviousPage, Module_Navigation::PageEnum::Vivas);
    EXPECT_EQ(hostClicks, 0);

    HomeNavButton home;
    home.resize(45, 45);
    Release(home, {1, 1});
    EXPECT_EQ(Module_Navigation::SelectedPage, Module_Navigation::PageEnum::Dashboard);
    // Home is not marked as active even while its own page is shown.
    EXPECT_FALSE(home.GetActiveState());
}

TEST_F(ButtonsTest, IconHoverAndAddButtonsFollowTheirState)
{
    IconNavButton icon;
    icon.resize(16, 16);
    HoverChangingButton back;
    back.resize(300, 45);
    back.CaptionText = QStringLiteral("Games");
    back.HoverCaption = QStringLiteral("Go Back");
    AddNavButton add;
    add.resize(22, 22);
    // Pressed differs from MouseOver only for the icon, which gets a darker blue; the hover
    // caption and the blue plus stay.
    struct Case { ButtonStates state; QColor icon; const char* caption; QColor plus; } cases[] = {
        {ButtonStates::Normal, QColor(0x22, 0x22, 0x22), "Games", QColor(0x22, 0x22, 0x22)},
        {ButtonStates::MouseOver, QColor(0, 0, 0xFF), "Go Back", QColor(0, 0, 0xFF)},
        {ButtonStates::Pressed, QColor(0, 0, 0xCC), "Go Back", QColor(0, 0, 0xFF)},
    };
    for (const Case& c : cases) {
        icon.ButtonState = back.ButtonState = add.ButtonState = c.state;
        EXPECT_EQ(Render(icon).pixelColor(8, 8), c.icon);
        EXPECT_EQ(back.GetDisplayCaption(), QString::fromLatin1(c.caption));
        const QImage plus = Render(add);
        EXPECT_EQ(plus.pixelColor(9, 5), c.plus);
        EXPECT_EQ(plus.pixelColor(1, 1), Module_Themes::BodyColor());
    }
}

// Every theme's selected and unselected category, topic and bottom-bar buttons write their
// captions so they stand out from the fill (3:1 at least), the icon as well.
TEST_F(ButtonsTest, CaptionsStandOutFromTheirButtonInEveryTheme)
{
    CategoryNavButton category;
    category.resize(355, 45);
    category.CatID = Module_Navigation::CatEnum::Cat2;
    TopicNavButton topic;
    topic.resize(150, 29);
    topic.ID = QStringLiteral("ab12");
    PageNavButton page;
    page.resize(185, 35);
    page.PageID = Module_Navigation::PageEnum::Vivas;
    HomeNavButton home;
    home.resize(45, 45);
    const std::pair<CanvasButton*, const char*> buttons[] = {{&category, "category"}, {&topic, "topic"}, {&page, "page"}, {&home, "home"}};
    // Sets the globals so that the category, topic and page buttons are all active or all
    // inactive. For false the topics hold "cd34", not the button's "ab12", and the category and
    // page are others than the buttons' own.
    const auto select = [](bool selected) {
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat2;
        Module_Navigation::SelectedTopicCat2 = selected ? QStringLiteral("ab12") : QStringLiteral("cd34");
        Module_Navigation::SelectedCategory = selected ? Module_Navigation::CatEnum::Cat2 : Module_Navigation::CatEnum::Cat1;
        // The topic button asks the topic of the selected category.
        Module_Navigation::SelectedTopicCat1 = selected ? QStringLiteral("ab12") : QStringLiteral("cd34");
        Module_Navigation::SelectedPage = selected ? Module_Navigation::PageEnum::Vivas : Module_Navigation::PageEnum::MCQs;
    };
    // A loop over too few themes would still pass, so the count is fixed first; it has to change
    // when a theme is added.
    ASSERT_EQ(Module_Themes::ThemeDict.size(), 10u);
    for (const auto& [name, theme] : Module_Themes::ThemeDict) {
        Module_Themes::SetTheme(theme->ThemeEnum);
        for (const bool selected : {true, false}) {
            select(selected);
            for (const auto& [button, kind] : buttons)
                for (ButtonStates state : {ButtonStates::Normal, ButtonStates::MouseOver, ButtonStates::Pressed}) {
                    button->ButtonState = state;
                    EXPECT_GE(Module_Global::ContrastRatio(button->ShownCaptionColor(), button->ShownBackgroundColor()), 3.0)
                        << name.toStdString() << ' ' << kind << (selected ? " selected" : " unselected") << " state "
                        << static_cast<int>(state);
                }
        }
        // The paint uses those colours: the category icon is a square of the caption colour.
        select(true);
        // The loops ended unselected and Pressed, so both are put back before the painted colours
        // are compared.
        category.ButtonState = ButtonStates::Normal;
        const QImage image = Render(category);
        EXPECT_EQ(image.pixelColor(category.IconRect().center()), category.ShownCaptionColor()) << name.toStdString();
        EXPECT_EQ(image.pixelColor(2, 2), category.ShownBackgroundColor()) << name.toStdString();
    }
}
