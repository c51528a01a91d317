// Every control on one sheet in two themes: each theme paints the sheet its own way and no
// control reaches past the sheet's right edge. With TARNWICK_SCREENSHOTS set to a folder the
// sheets are also kept there as pictures for review (tools/screenshots/controls.sh).

#include "support/TarnwickTest.h"

#include "app/Pictures.h"
#include "controls/AddNavButton.h"
#include "controls/BottomNavigationContainer.h"
#include "controls/EditableListBox.h"
#include "controls/GradientCanvas.h"
#include "controls/GraphContainerControl.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/HelpTagContainerControl.h"
#include "controls/HoverChangingButton.h"
#include "controls/HyperLinkLabel.h"
#include "controls/IconCaptionNavButton.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/RollbackTextField.h"
#include "controls/SearchAndExportContainerControl.h"
#include "controls/TitleNavButton.h"
#include "controls/TopNavigationContainer.h"
#include "themes/Module_Themes.h"
#include "themes/ui/ThemeNavButton.h"

#include <QDir>
#include <QVBoxLayout>

namespace {

// Adds nothing to the base fixture; the test starts the program and the themes itself.
class ScreenshotsTest : public TarnwickTest {};

// One sheet of every control, laid out in a column.
std::unique_ptr<QWidget> Sheet()
{
    // The sheet owns what is parented to it, so releasing this pointer deletes those controls too.
    // Controls created without a parent have no owner until they are parented below.
    auto sheet = std::make_unique<QWidget>();
    sheet->resize(1110, 1180);
    QPalette body = sheet->palette();
    // The colour is read once, here, so the theme has to be set before Sheet() is called; a later
    // change would not reach this palette.
    body.setColor(QPalette::Window, Module_Themes::BodyColor());
    sheet->setPalette(body);
    sheet->setAutoFillBackground(true);
    int top = 0;
    // Stacks controls downwards with a gap of 8 by moving the captured top: the bar of height 75
    // puts the header at 83, and the header of 40 puts the next control at 131. The parent is set
    // before the geometry because setParent moves a widget back to (0, 0).
    auto place = [&](QWidget* widget, int width, int height, int left = 0) {
        widget->setParent(sheet.get());
        widget->setGeometry(left, top, width, height);
        top += height + 8;
    };
    auto* topBar = new TopNavigationContainer;
    topBar->CategoryButton(0)->CaptionText = QStringLiteral("Physiology");
    topBar->TopicButton(0)->CaptionText = QStringLiteral("Cardiovascular physiology and haemodynamics");
    // A topic row without topics keeps its first button hidden, so it is shown explicitly to get
    // it onto the sheet in any case.
    topBar->TopicButton(0)->show();
    place(topBar, 1110, 75);
    auto* header = new HeaderGradientCanvas;
    place(header, 1110, 40);
    auto* search = new SearchAndExportContainerControl(header);
    // The header is the parent here, so these are positions inside it: 870 + 240 = 1110 ends
    // exactly at its right edge, which is also the sheet's.
    search->setGeometry(870, 0, 240, 40);
    auto* bottom = new BottomNavigationContainer;
    place(bottom, 1110, 35);
    // Gives the bottom bar an active button for the picture. The value is global and stays set
    // after the sheet is gone.
    Module_Navigation::SelectedPage = Module_Navigation::PageEnum::SAQs;
    auto* footer = new HeaderFooterCanvas;
    footer->Title = QStringLiteral("Account Settings");
    place(footer, 1110, 45);

    int left = 0;
    // The following row is placed by hand side by side, so place() is not used and top stays put
    // until it is moved below the row.
    const int rowTop = top;
    auto* title = new TitleNavButton(sheet.get());
    title->setGeometry(left, rowTop, 45, 45);
    auto* add = new AddNavButton(sheet.get());
    add->setGeometry(left += 60, rowTop + 10, 22, 22);
    // State and picture advance together, giving one icon button in each of the three states. Each
    // step adds 40 to left, so they stand at 100, 140 and 180.
    for (auto [state, mask] : {std::pair{Module_Navigation::ButtonStates::Normal, iconhelp()},
                               {Module_Navigation::ButtonStates::MouseOver, iconsearch64()},
                               {Module_Navigation::ButtonStates::Pressed, iconprinter()}}) {
        auto* icon = new IconNavButton(sheet.get());
        icon->IconMask = mask;
        icon->ButtonState = state;
        icon->setGeometry(left += 40, rowTop + 10, 24, 24);
    }
    auto* back = new HoverChangingButton(sheet.get());
    back->CaptionText = QStringLiteral("Games");
    back->HoverCaption = QStringLiteral("Go Back");
    // States are assigned directly throughout the sheet, so hovered and pressed looks are painted
    // without a pointer.
    back->ButtonState = Module_Navigation::ButtonStates::MouseOver;
    back->setGeometry(left += 60, rowTop, 300, 45);
    for (int i = 0; i < 2; ++i) {
        auto* tile = new IconCaptionNavButton(sheet.get());
        // Both tiles carry the same object name and are told apart by Index, 0 and 1.
        tile->setObjectName(QStringLiteral("Tiles"));
        tile->Index = i;
        tile->IconMask = i == 0 ? iconLO() : iconMCQ();
        tile->CaptionText = i == 0 ? QStringLiteral("Learning Objectives") : QStringLiteral("Multiple Choice Questions");
        tile->ButtonState = i == 0 ? Module_Navigation::ButtonStates::Normal : Module_Navigation::ButtonStates::MouseOver;
        tile->setGeometry(700, rowTop + 40 * i, 300, 40);
    }
    // The two tiles reach 80 below rowTop, the tallest thing in the row; 90 leaves a gap of 10.
    top = rowTop + 90;

    for (int i = 0; i < 3; ++i) {
        auto* preview = new ThemeNavButton(sheet.get());
        // The numbers 0, 4 and 8 serve both as enum values and as keys of ThemeDictByValue, so
        // each needs an entry there. The previews stand 212 apart, at 20, 232 and 444.
        preview->IconTheme = static_cast<Module_Themes::Themes>(i * 4);
        preview->IconPic = ThemeTemplate();
        preview->CaptionText = Module_Themes::ThemeDictByValue.at(i * 4)->Name;
        preview->ButtonState = static_cast<Module_Navigation::ButtonStates>(i);
        preview->setGeometry(20 + 212 * i, top, 200, 140);
    }
    top += 150;

    auto* list = new EditableListBox;
    list->setColumnCount(5);
    list->setHorizontalHeaderLabels({QString(), QStringLiteral("Topic"), QStringLiteral("Start"), QStringLiteral("Open"), QString()});
    // One entry per column, separated by commas: the empty second entry leaves the topic column
    // without a button, and the last puts the trash button in column 4. A change to the column
    // count needs a matching change here.
    list->SetBuiltInButtonColumns(QStringLiteral("add,,popup,open,trash"));
    // The rows have to exist before setItem, since a QTableWidget ignores an item set outside its
    // present rows.
    list->setRowCount(4);
    for (int row = 0; row < 4; ++row)
        list->setItem(row, 1, new QTableWidgetItem(QStringLiteral("Topic %1").arg(row + 1)));
    list->setColumnWidth(0, 24);
    list->setColumnWidth(1, 300);
    list->setColumnWidth(3, 70);
    list->setColumnWidth(4, 24);
    // Marks the trash cell of the second row as hovered, again without a pointer.
    list->HoverRow = 1;
    list->HoverColumn = 4;
    place(list, 560, 160);
    auto* graph = new GraphContainerControl;
    // Captions and values pair up by position, ten of each, so both lists have to keep the same
    // length. The final 0 puts an empty band into the picture.
    graph->myGraphCanvas()->InitializeGraph(QStringLiteral("SAQ pass rates"), QStringLiteral("No of Questions"), QStringLiteral("Pass Rate"),
                                            {QStringLiteral("<10%"), QStringLiteral("10-20%"), QStringLiteral("20-30%"), QStringLiteral("30-40%"),
                                             QStringLiteral("40-50%"), QStringLiteral("50-60%"), QStringLiteral("60-70%"), QStringLiteral("70-80%"),
                                             QStringLiteral("80-90%"), QStringLiteral(">90%")},
                                            {1, 3, 5, 9, 20, 37, 30, 12, 4, 0});
    graph->setParent(sheet.get());
    // The list moved top down by 160 + 8, so top - 168 returns to the list's own top. The graph
    // starts 20 right of the list's edge and ends at 580 + 520 = 1100, inside the sheet.
    graph->setGeometry(580, top - 168, 520, 420);
    auto* popup = new ProgramPopupMenu;
    popup->addItems({QStringLiteral("All Papers"), QStringLiteral("2013A")});
    place(popup, 200, 26);
    auto* field = new RollbackTextField;
    field->InitialText(QStringLiteral("120"));
    place(field, 200, 26);
    auto* link = new HyperLinkLabel;
    link->setText(QStringLiteral("https://example.org/sources"));
    place(link, 300, 22);
    auto* tag = new HelpTagContainerControl;
    // Called last, once the link it is handed has its parent and its place on the sheet. The tag
    // itself goes through neither setParent nor place().
    tag->ShowHelpTag(QStringLiteral("Dropped files are copied into the topic's folder.\r\nDouble-click a row to open it."), 260, 560, 11, link,
                     QStringLiteral("right"), true);
    return sheet;
}

} // namespace

TEST_F(ScreenshotsTest, EveryControlInTwoThemes)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    // Without the variable the string is empty and the test writes no files, but still makes all
    // its comparisons.
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    QList<QImage> sheets;
    for (auto theme : {Module_Themes::Themes::Classic, Module_Themes::Themes::Firewood}) {
        // The theme comes before the sheet because Sheet() reads theme colours while it builds.
        // Each pass makes a new sheet and drops it at the end, so no control carries over the look
        // of the theme before.
        Module_Themes::SetTheme(theme);
        auto sheet = Sheet();
        sheet->show();
        SCOPED_TRACE(Module_Themes::CurrentTheme->Name.toStdString());
        // Compares a list with an empty one, not a count, so a failure prints what it found.
        EXPECT_EQ(WidgetsPastTheRightEdge(*sheet), QStringList());
        const QImage picture = sheet->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        sheets << picture;
        if (!folder.isEmpty()) {
            const QString path = folder + QStringLiteral("/controls-") + Module_Themes::CurrentTheme->Name + QStringLiteral(".png");
            // Also reveals a folder that mkpath could not create, since its result is not looked
            // at above.
            ASSERT_TRUE(picture.save(path)) << path.toStdString();
        }
    }
    // The theme reaches the controls: the sheets differ outside the page colour too.
    ASSERT_EQ(sheets.size(), 2);
    // The area of the top bar, placed first at top 0. It leaves out the gaps between controls,
    // where only the body colour shows and any two themes could differ.
    const QRect topBar(0, 0, 1110, 75);
    EXPECT_NE(sheets[0].copy(topBar), sheets[1].copy(topBar));
}
