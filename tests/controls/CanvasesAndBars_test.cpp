/*
 * Checks the graph, the search bar, the theme preview, the header and footer bands and the font
 * lookup by what they draw or change. Drawing goes into an image, either through the control's own
 * paint method or by grabbing the widget, and single pixels are then compared with known places
 * and colours. The search test types into the field instead and reads the term and the page from
 * the globals that the bar writes. Those globals and the current theme outlive a control, so the
 * tests set them before they look.
 */
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_Global.h"
#include "controls/GradientCanvas.h"
#include "controls/GraphContainerControl.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/SearchAndExportContainerControl.h"
#include "mainwindow/TarnwickWindow.h"
#include "themes/Module_Fonts.h"
#include "themes/Module_Themes.h"
#include "themes/ui/ThemeNavButton.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>

namespace {

class CanvasesAndBarsTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartThemedProgramState();
    }
};

void Type(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

// The largest value is rounded up to a multiple of 20, but to no less than 20: 37 gives 40, 60
// stays, 60.5 gives 80. All zeros or no values at all give 20, so the scale does not shrink to
// nothing.
TEST_F(CanvasesAndBarsTest, GraphScaleIsTheNextMultipleOfTwenty)
{
    struct Case { std::vector<double> values; int top; } cases[] = {
        {{3, 37, 20}, 40}, {{60}, 60}, {{60.5}, 80}, {{0, 0, 0}, 20}, {{}, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(GraphContainerControl::ScaleTop(c.values), c.top);

    // A bar of 20 on a scale of 40 is half the 350-pixel plot: its top at y 225.
    GraphContainerControl graph;
    graph.myGraphCanvas()->InitializeGraph(QStringLiteral("T"), QStringLiteral("No of Questions"), QStringLiteral("Pass Rate"),
                                           {QStringLiteral("a"), QStringLiteral("b")}, {37, 20});
    EXPECT_EQ(graph.myGraphCanvas()->YAxisLabel, QStringLiteral("No of Questions"));
    EXPECT_EQ(graph.myGraphCanvas()->XAxisLabel, QStringLiteral("Pass Rate"));
    EXPECT_TRUE(graph.myGraphCanvas()->YBar2.empty());
    QImage image(600, 450, QImage::Format_ARGB32);
    QPainter painter(&image);
    graph.myGraphCanvas_Paint(painter);
    painter.end();
    const int lastBarCentre = 550 - 20;
    // The bar is 350 * 20 / 40 = 175 high and stands on y 400. Row 226 lies just inside it and row
    // 222 just above, which leaves a little room for a soft edge.
    EXPECT_EQ(image.pixelColor(lastBarCentre, 226), QColor(0xFF, 0, 0));
    EXPECT_NE(image.pixelColor(lastBarCentre, 222), QColor(0xFF, 0, 0));
}

// The y-axis title and the scale's numbers share the strip left of the axis: neither may
// touch the other, whatever the screen's resolution.
TEST_F(CanvasesAndBarsTest, GraphAxisTitleKeepsClearOfTheScale)
{
    const auto paint = [](const QString& yLabel) {
        GraphContainerControl graph;
        graph.myGraphCanvas()->InitializeGraph(QStringLiteral("SAQ pass rates"), yLabel, QStringLiteral("Pass Rate"),
                                               {QStringLiteral("<10%"), QStringLiteral(">90%")}, {37, 20});
        QImage image(600, 450, QImage::Format_ARGB32);
        QPainter painter(&image);
        graph.myGraphCanvas_Paint(painter);
        return image;
    };
    const QImage titled = paint(QStringLiteral("No of Questions")), bare = paint(QString());
    // Both start outside columns 1 to 49, so that a title or scale that was not found can be told
    // apart. Without the two checks after the loop, -1 < 50 would pass with nothing drawn.
    int titleRight = -1, scaleLeft = 50;
    for (int y = 45; y < 405; ++y)
        for (int x = 1; x < 50; ++x) {
            // The two images differ only in the title, so a changed pixel belongs to it, and an
            // unchanged dark one to the scale.
            if (titled.pixel(x, y) != bare.pixel(x, y))
                titleRight = std::max(titleRight, x);
            else if (qGray(bare.pixel(x, y)) < 128)
                scaleLeft = std::min(scaleLeft, x);
        }
    ASSERT_GE(titleRight, 0) << "no title drawn";
    ASSERT_LT(scaleLeft, 50) << "no scale drawn";
    EXPECT_LT(titleRight, scaleLeft);
}

TEST_F(CanvasesAndBarsTest, SearchBarSearchesTrimmedLowerCaseText)
{
    TarnwickWindow window;
    // The window has no question bank open: each search it shows reports that, and the prompt
    // is answered.
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};
    struct Case { bool clear; bool goTo; const char* typed; const char* fieldAfter; bool searched; } cases[] = {
        {true, true, "  Heart Failure  ", "", true},
        {false, false, "  Heart Failure  ", "  Heart Failure  ", true},
        {true, true, "   ", "   ", false},
    };
    for (const Case& c : cases) {
        SearchAndExportContainerControl bar;
        bar.ClearFieldAfterSearch = c.clear;
        bar.GoToGSLayout = c.goTo;
        // Both globals are reset, or the term and page from the case before could hide a search
        // that did nothing.
        Module_Global::mGlobalSearchTerm.clear();
        Module_Navigation::SelectedPage = Module_Navigation::PageEnum::SAQs;
        bar.GlobalSearchTextField()->setText(QString::fromLatin1(c.typed));
        Type(bar.GlobalSearchTextField(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(bar.GlobalSearchTextField()->text(), QString::fromLatin1(c.fieldAfter));
        EXPECT_EQ(Module_Global::mGlobalSearchTerm, c.searched ? QStringLiteral("heart failure") : QString());
        EXPECT_EQ(Module_Navigation::SelectedPage == Module_Navigation::PageEnum::GlobalSearch, c.searched && c.goTo);
    }
    SearchAndExportContainerControl hidden;
    hidden.ShowExportButton = false;
    // Qt keeps child widgets hidden until their parent is shown. Only after show does a hidden
    // export button mean that the flag did it, with the search icon as the counter-check.
    hidden.show();
    EXPECT_TRUE(hidden.ExportLayoutButton()->isHidden());
    EXPECT_FALSE(hidden.GlobalSearchIconNavButton()->isHidden());
}

TEST_F(CanvasesAndBarsTest, ThemePreviewPaintsItsOwnTheme)
{
    // The current theme is not the previewed one, so a preview that painted the current theme
    // would be caught.
    Module_Themes::SetTheme(Module_Themes::Themes::Blueberry);
    ThemeNavButton preview;
    preview.resize(200, 140);
    preview.IconTheme = Module_Themes::Themes::Focus;
    QImage image(200, 140, QImage::Format_ARGB32);
    for (auto state : {Module_Navigation::ButtonStates::Normal, Module_Navigation::ButtonStates::MouseOver}) {
        preview.ButtonState = state;
        image.fill(Qt::white);
        QPainter painter(&image);
        preview.PaintButton(painter);
        painter.end();
        EXPECT_EQ(image.pixelColor(100, 5), QColor(0x78, 0x19, 0xAB));
        const bool framed = image.pixelColor(1, 70) == QColor(0, 0, 0xFF);
        EXPECT_EQ(framed, state != Module_Navigation::ButtonStates::Normal);
    }
}

TEST_F(CanvasesAndBarsTest, HeaderCanvasesFollowTheCurrentTheme)
{
    Module_Themes::SetTheme(Module_Themes::Themes::Calm);
    HeaderGradientCanvas header;
    header.resize(100, 40);
    HeaderFooterCanvas footer;
    footer.resize(100, 40);
    const QImage band = header.grab().toImage();
    EXPECT_EQ(band.pixelColor(50, 0), QColor(0xD7, 0xEB, 0xF4));
    EXPECT_EQ(footer.grab().toImage().pixelColor(2, 2), QColor(0x97, 0xB6, 0xFD));
    GradientCanvas plain;
    plain.resize(10, 50);
    const QImage fade = plain.grab().toImage();
    EXPECT_EQ(fade.pixelColor(5, 0), QColor(0xFF, 0xFF, 0xFF));
    // A bound and not an exact black: the last of 50 rows may stop just short of the gradient's
    // end colour.
    EXPECT_LT(fade.pixelColor(5, 49).red(), 10);
}

TEST_F(CanvasesAndBarsTest, FontAvailableMatchesWholeNamesInAnyCase)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString installed = families.first();
    EXPECT_TRUE(Module_Fonts::FontAvailable(installed.toLower()));
    // Which font comes first depends on the machine. One letter less must not match, so a name is
    // compared whole and not by its start.
    EXPECT_FALSE(Module_Fonts::FontAvailable(installed.left(installed.size() - 1)));
    EXPECT_FALSE(Module_Fonts::FontAvailable(QStringLiteral("No Such Font Tarnwick")));
}
