/*
 * Checks the top and bottom navigation bars: where their buttons lie to the pixel, whether icons
 * and captions clear each other, and what a click on a category does to the topic row. SetUp puts
 * a small in-memory bank into Module_Database::MainDatabase, and a TopNavigationContainer fills
 * itself from there as it is constructed, so a test that needs other rows changes them before it
 * declares its bar. The chosen category and page are shared through
 * Module_Navigation::SelectedCategory and SelectedPage, which the tests set directly. Layout
 * checks resize a bar first and then let it share out its new width.
 */
#include "support/TarnwickTest.h"

#include "controls/BottomNavigationContainer.h"
#include "app/Pictures.h"
#include "controls/TopNavigationContainer.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>

namespace {

// GoogleTest builds a new fixture and runs SetUp for each test, so a test may empty or refill the
// tables without disturbing the next one.
class NavigationBarsTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        // The base set-up and the program start come first; the bank is assigned at the very end,
        // so it is the connection the bars find.
        TarnwickTest::SetUp();
        StartThemedProgramState();
        // A small bank: three categories, seven topics in the first, none in the third.
        auto bank = Sqlite::Connection::OpenMemory();
        // Topics point to their category through Category_fID. The order columns are separate from
        // the IDs, which lets the tests tell sorting by order from sorting by ID.
        bank->Execute(QStringLiteral("CREATE TABLE Categories (Category_ID INTEGER PRIMARY KEY, CategoryName TEXT, CategoryShortName TEXT, CategoryOrder INTEGER)"));
        bank->Execute(QStringLiteral("CREATE TABLE Topics (Topic_ID INTEGER PRIMARY KEY, TopicName TEXT, TopicShortName TEXT, TopicOrder INTEGER, Category_fID INTEGER)"));
        const char* categories[] = {"Physiology", "Pharmacology", "Other"};
        // IDs run 1, 2, 3 while CategoryOrder runs 3, 2, 1, so the bar has to show them reversed:
        // Other, Pharmacology, Physiology. A bar that sorted by ID would fail.
        for (int i = 0; i < 3; ++i)
            bank->Execute(QStringLiteral("INSERT INTO Categories VALUES (?, ?, '', ?)"), {i + 1, QString::fromLatin1(categories[i]), 3 - i});
        // Topic t gets order 10 - t: Topic 1 has 9 and Topic 7 has 3, so Topic 7 comes first in
        // the row.
        for (int t = 1; t <= 7; ++t)
            bank->Execute(QStringLiteral("INSERT INTO Topics VALUES (?, ?, '', ?, 1)"), {t, QStringLiteral("Topic %1").arg(t), 10 - t});
        // The only topic of Pharmacology. Its ID of 20 stays clear of the IDs 1 to 7 used above.
        bank->Execute(QStringLiteral("INSERT INTO Topics VALUES (20, 'Receptors', '', 1, 2)"));
        Module_Database::MainDatabase = bank;
    }
};

// Takes the button lookup as a callback, so one helper serves both rows although their button
// types differ. The rectangles are relative to each button's parent, which is how the expected
// positions are written.
QList<QRect> Geometries(const std::function<QWidget*(int)>& button, int count)
{
    QList<QRect> rects;
    for (int i = 0; i < count; ++i)
        rects.append(button(i)->geometry());
    return rects;
}

} // namespace

TEST_F(NavigationBarsTest, TopBarBuildsAndLaysOutItsButtons)
{
    // Set before the bar exists, because the topic count is checked straight after construction
    // and depends on the chosen category.
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    TopNavigationContainer bar;
    // The counts are asserted, not just expected: the lines below dereference buttons by index and
    // would crash on a shorter row.
    ASSERT_EQ(bar.CategoryCount(), 3);
    ASSERT_EQ(bar.TopicCount(), 7);
    EXPECT_EQ(bar.CategoryButton(1)->SetCount(), 3);
    // Ordered by CategoryOrder and TopicOrder.
    EXPECT_EQ(bar.CategoryButton(0)->CaptionText, QStringLiteral("Other"));
    // Slot and identity differ: the first slot holds the row with Category_ID 3, so CatID has to
    // follow the ID and not the position.
    EXPECT_EQ(bar.CategoryButton(0)->CatID, Module_Navigation::CatEnum::Cat3);
    EXPECT_EQ(bar.TopicButton(0)->ID, QStringLiteral("7"));

    // Categories share the width right of a 45 pixel margin, topics share the whole width, and the
    // last button takes the remainder of the division. At 1180, (1180 - 45) / 3 gives 378, with
    // 1135 - 2 * 378 = 379 for the last category; 1180 / 7 gives 168, with 1180 - 6 * 168 = 172
    // for the last topic.
    struct Case { int width; QList<int> categoryLefts, categoryWidths; int topicWidth, lastTopicWidth; } cases[] = {
        {1110, {45, 400, 755}, {355, 355, 355}, 158, 162},
        {1180, {45, 423, 801}, {378, 378, 379}, 168, 172},
    };
    for (const Case& c : cases) {
        bar.resize(c.width, 75);
        // Called by hand because the bar is never shown, and Qt holds back the resize event of a
        // hidden widget until it appears.
        bar.FitToWindow();
        const auto categories = Geometries([&](int i) { return bar.CategoryButton(i); }, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(categories[i].left(), c.categoryLefts[i]) << c.width;
            EXPECT_EQ(categories[i].width(), c.categoryWidths[i]) << c.width;
            EXPECT_EQ(categories[i].height(), 45);
        }
        const auto topics = Geometries([&](int i) { return bar.TopicButton(i); }, 7);
        for (int j = 0; j < 7; ++j) {
            EXPECT_EQ(topics[j].left(), c.topicWidth * j) << c.width;
            EXPECT_EQ(topics[j].width(), j == 6 ? c.lastTopicWidth : c.topicWidth) << c.width;
            EXPECT_EQ(topics[j].top(), 46);
        }
    }
}

TEST_F(NavigationBarsTest, EveryCategoryIconStandsWhollyBesideItsCaption)
{
    // The shipped bank's four categories, in a window of the default width.
    Sqlite::Connection& bank = *Module_Database::MainDatabase;
    // Only the categories are replaced; the topics from SetUp stay. This has to happen before the
    // bar below reads the table.
    bank.Execute(QStringLiteral("DELETE FROM Categories"));
    const char* names[] = {"Physiology", "Pharmacology", "Physics, Measurement & Statistics", "Integrated Clinical Science"};
    // Here the order equals the ID, so slot i of the bar matches names[i] and icons[i] in the
    // checks.
    for (int i = 0; i < 4; ++i)
        bank.Execute(QStringLiteral("INSERT INTO Categories VALUES (?, ?, '', ?)"), {i + 1, QString::fromLatin1(names[i]), i + 1});
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    TopNavigationContainer bar;
    bar.resize(1180, 75);
    bar.FitToWindow();
    ASSERT_EQ(bar.CategoryCount(), 4);
    struct Case {
        Module_Themes::Themes theme;
        const QImage* icons[4];
    } cases[] = {
        // The fourth category has no picture: its icon is the filled square.
        {Module_Themes::Themes::Classic, {iconphysiology2(), iconpharmacology(), iconother(), nullptr}},
        {Module_Themes::Themes::Daydream, {iconteddybear(), iconunicorn(), icondog(), nullptr}},
    };
    for (const Case& c : cases) {
        // The theme changes while the bar is already built, so its icons have to be refreshed
        // after SetTheme; asking before it would pick them for the previous theme.
        Module_Themes::SetTheme(c.theme);
        bar.UpdateCategoryIcons();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(names[i]);
            const CategoryNavButton& button = *bar.CategoryButton(i);
            // Compares addresses, not pixels, so the picture functions have to hand out the same
            // image to the bar and to this table.
            EXPECT_EQ(button.IconMask, c.icons[i]);
            // On the button, and clear of the caption's every line.
            const QRect icon = button.IconRect();
            EXPECT_GE(icon.left(), 0);
            // Measured with the button's own font size and weight; any other font would give line
            // widths that do not match the painted ones.
            const QFontMetricsF drawn(Module_Navigation::CaptionFont(button.CaptionFontSize(), button.GetCaptionBold()));
            for (const QString& line : Module_Navigation::CentreWrapLines(button.CaptionText, button.width(), button.CaptionFontSize(),
                                                                          button.GetCaptionBold(), button.CaptionSideRoom())) {
                // Character 0x2026 is the ellipsis, so a line ending in it would mean the caption
                // was cut to fit.
                EXPECT_FALSE(line.endsWith(QChar(0x2026))) << line.toStdString();
                // A centred line starts at half the width left over. On a button 283 wide, a line
                // of 100 starts at 91.5, so the icon's last pixel column may be at most 82: a gap
                // of ten, with one pixel allowed for rounding.
                EXPECT_LE(icon.right() + 10, (button.width() - drawn.horizontalAdvance(line)) / 2.0 + 1) << line.toStdString();
            }
        }
    }
}

TEST_F(NavigationBarsTest, EveryCaptionReadsWholeAtTheDefaultAndTheSmallestWidth)
{
    // The shipped bank's categories and its largest category's topics, with their short names.
    Sqlite::Connection& bank = *Module_Database::MainDatabase;
    // Both statements have to run: the new topics reuse IDs 1 to 7, which the primary key would
    // refuse while the old rows remain.
    bank.Execute(QStringLiteral("DELETE FROM Categories; DELETE FROM Topics"));
    // Each pair is the full name and then the short name, in the order of the table's columns.
    const char* categories[][2] = {{"Physiology", "Physiology"}, {"Pharmacology", "Pharmacology"},
                                   {"Physics, Measurement & Statistics", "Physics"}, {"Integrated Clinical Science", "Integrated"}};
    for (int i = 0; i < 4; ++i)
        bank.Execute(QStringLiteral("INSERT INTO Categories VALUES (?, ?, ?, ?)"),
                     {i + 1, QString::fromLatin1(categories[i][0]), QString::fromLatin1(categories[i][1]), i + 1});
    const char* topics[][2] = {{"Cell Physiology and Membranes", "Cell"}, {"Cardiovascular Physiology", "CVS"},
                               {"Cardiac Electrophysiology", "Card EP"}, {"Regional Circulations", "Regional"},
                               {"Respiratory Physiology", "Resp"}, {"Control of Breathing", "Breathing"},
                               {"Nerve and Synapse", "Nerve"}, {"Muscle Physiology", "Muscle"},
                               {"Central Nervous System", "CNS"}, {"Renal Physiology", "Renal"},
                               {"Acid-Base and Body Fluids", "Acid-Base"}, {"Gastrointestinal and Liver", "Gut"},
                               {"Endocrine Physiology", "Endo"}, {"Haematology and Coagulation", "Haem"},
                               {"Metabolism and Thermoregulation", "Metab"}, {"Maternal and Neonatal Physiology", "Maternal"}};
    // All sixteen go into category 1, the one selected below, to make the row as crowded as
    // possible.
    for (int t = 0; t < 16; ++t)
        bank.Execute(QStringLiteral("INSERT INTO Topics VALUES (?, ?, ?, ?, 1)"),
                     {t + 1, QString::fromLatin1(topics[t][0]), QString::fromLatin1(topics[t][1]), t + 1});
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    TopNavigationContainer bar;
    ASSERT_EQ(bar.TopicCount(), 16);
    // Sixteen topics are the tight case: sharing 1110 pixels leaves 1110 / 16 = 69 for each
    // button, and 1180 leaves 73. The same bar is laid out again at the second width.
    for (const int width : {1180, 1110}) {
        SCOPED_TRACE(width);
        bar.resize(width, 75);
        bar.FitToWindow();
        QImage canvas(bar.size(), QImage::Format_ARGB32_Premultiplied);
        bar.render(&canvas);
        for (int i = 0; i < bar.CategoryCount(); ++i) {
            const CategoryNavButton& button = *bar.CategoryButton(i);
            SCOPED_TRACE(button.CaptionText.toStdString());
            EXPECT_TRUE(button.CaptionShownWhole());
            // The icon stands clear of every line shown.
            const QFontMetricsF drawn(Module_Navigation::CaptionFont(button.CaptionFontSize(), button.GetCaptionBold()));
            const QRect icon = button.IconRect();
            EXPECT_GE(icon.left(), 0);
            // Lines are taken from ShownCaption, which may differ from CaptionText, and are
            // wrapped for the button's height too. Measuring CaptionText could test lines that are
            // not on the button.
            for (const QString& line : Module_Navigation::CentreWrapShownLines(button.ShownCaption(button.CaptionSideRoom()), button.width(),
                                                                                button.height(), button.CaptionFontSize(),
                                                                                button.GetCaptionBold(), button.CaptionSideRoom()))
                EXPECT_LE(icon.right() + 10, (button.width() - drawn.horizontalAdvance(line)) / 2.0 + 1) << line.toStdString();
        }
        for (int j = 0; j < bar.TopicCount(); ++j) {
            const TopicNavButton& button = *bar.TopicButton(j);
            SCOPED_TRACE(button.CaptionText.toStdString());
            EXPECT_TRUE(button.CaptionShownWhole());
            // A short form shown names the topic in full where the pointer rests.
            if (button.ShownCaption(2) != button.CaptionText)
                EXPECT_EQ(button.toolTip(), button.CaptionText);
        }
        // The page buttons of the bottom bar, sharing the same width.
        BottomNavigationContainer bottom;
        bottom.resize(width, 35);
        QImage strip(bottom.size(), QImage::Format_ARGB32_Premultiplied);
        // This bar gets no FitToWindow call; render() delivers the resize event that Qt holds back
        // for a hidden widget, and then paints.
        bottom.render(&strip);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(bottom.PageButton(i)->CaptionText.toStdString());
            EXPECT_TRUE(bottom.PageButton(i)->CaptionShownWhole());
        }
    }
}

TEST_F(NavigationBarsTest, CategoryClickRebuildsTheTopicRow)
{
    TopNavigationContainer bar;
    bar.resize(1110, 75);
    // Slot 1 is Pharmacology because its CategoryOrder of 2 puts it in the middle.
    CategoryNavButton* pharmacology = bar.CategoryButton(1);
    // A release alone is enough to choose the category; no press is sent. The button list is
    // empty, as Qt reports it once the last button is up.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pharmacology, &release);
    EXPECT_EQ(Module_Navigation::SelectedCategory, Module_Navigation::CatEnum::Cat2);
    ASSERT_EQ(bar.TopicCount(), 1);
    EXPECT_EQ(bar.TopicButton(0)->CaptionText, QStringLiteral("Receptors"));
    // With one topic, the first button is also the last and takes the whole width.
    EXPECT_EQ(bar.TopicButton(0)->width(), 1110);
    // findChildren also counts hidden children and those waiting for a deferred delete, so the
    // surplus buttons of the former row have to be gone at once.
    EXPECT_EQ(bar.findChildren<TopicNavButton*>().size(), 1);

    // A category without topics shows no stale topic button.
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat3;
    // Setting SelectedCategory is followed by an explicit rebuild here; in the click above, the
    // button's handling did both.
    bar.FilterTopicButtons();
    // An empty category still leaves a first button to dereference: it is hidden and its caption
    // cleared.
    EXPECT_TRUE(bar.TopicButton(0)->isHidden());
    EXPECT_TRUE(bar.TopicButton(0)->CaptionText.isEmpty());
}

TEST_F(NavigationBarsTest, BottomBarSharesItsWidthAmongSixButtons)
{
    BottomNavigationContainer bar;
    // Each button gets the width divided by six, rounded down, and the last takes the rest: 1180 /
    // 6 gives 196, and 1180 - 5 * 196 = 200. At 1110 the division is exact, so all six are 185
    // wide.
    struct Case { int width; int buttonWidth; int lastWidth; } cases[] = {{1110, 185, 185}, {1180, 196, 200}, {800, 133, 135}};
    for (const Case& c : cases) {
        bar.resize(c.width, 35);
        bar.FitToWindow();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(bar.PageButton(i)->x(), c.buttonWidth * i) << c.width;
            EXPECT_EQ(bar.PageButton(i)->width(), i == 5 ? c.lastWidth : c.buttonWidth) << c.width;
        }
    }
    EXPECT_EQ(bar.PageButton(2)->CaptionText, QStringLiteral("Multiple Choice Questions"));
    EXPECT_EQ(bar.PageButton(5)->PageID, Module_Navigation::PageEnum::StudyNotes);
    // An index past the last button gives a null pointer, so callers have to check it before use.
    EXPECT_EQ(bar.PageButton(6), nullptr);
    // The page changes after the bar was built and nothing refreshes the bar, so the buttons have
    // to work out their active state from SelectedPage when asked.
    Module_Navigation::SelectedPage = Module_Navigation::PageEnum::SAQs;
    int active = 0;
    for (int i = 0; i < 6; ++i)
        active += bar.PageButton(i)->GetActiveState() ? 1 : 0;
    // Counting first rules out a second active button; the next line then tells which one it is.
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(bar.PageButton(1)->GetActiveState());
}
