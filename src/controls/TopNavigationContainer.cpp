/*
 * Fills two rows of buttons from the navigation module's category and topic lists and spreads them
 * over the bar's width. Element 0 of both rows is made in the constructor and kept for good; a
 * refill drops the others and makes new ones. A category click refills the topics and then the
 * page. A topic click has already refilled the page by the time it reaches this class, which then
 * just repaints the topic row.
 */
#include "controls/TopNavigationContainer.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "navigation/PageNavigation.h"
#include "themes/Module_Themes.h"

namespace {

// The category icon of a slot (0 to 3) in the theme in force, the default set before any.
const QImage* CategoryIcon(int slot)
{
    // Icons come from the application object, so without one a button simply gets a null icon.
    if (!Module_Global::ActiveApp)
        return nullptr;
    const auto& theme = Module_Themes::CurrentTheme;
    return Module_Global::ActiveApp->Get(static_cast<AppClass::CategoryIcon>(slot),
                                         theme ? std::optional(theme->ThemeEnum) : std::nullopt);
}

// Removed buttons leave the control set at once, so counts by name stay right.
template <typename Button>
void RemoveAllButFirst(std::vector<QPointer<Button>>& buttons)
{
    // Works from the back, so element 0 survives and the Index of the remaining button still
    // matches its place. An entry whose button is already gone is just popped. deleteLater keeps a
    // removed button alive until control is back in the event loop.
    while (buttons.size() > 1) {
        if (Button* button = buttons.back()) {
            button->hide();
            button->setParent(nullptr);
            button->deleteLater();
        }
        buttons.pop_back();
    }
}
} // namespace

TopNavigationContainer::TopNavigationContainer(QWidget* parent) : QWidget(parent)
{
    setProperty("tarnwickContainer", true);
    resize(800, 75);
    mHomeButton = new HomeNavButton(this);
    mHomeButton->setObjectName(QStringLiteral("HomeButton"));
    mHomeButton->setGeometry(0, 0, 45, 45);
    mHomeButton->ID = QStringLiteral("0");

    // Both first buttons must exist before the filters run, since the filters reuse front() and
    // FitToWindow divides by both counts. The topics are filtered last because that call also lays
    // out the two rows.
    CategoryNavButton* first = NewCategoryButton();
    first->CaptionText = QStringLiteral("Physiology");
    first->CatID = Module_Navigation::CatEnum::Cat1;
    NewTopicButton();

    FilterCategoryButtons();
    FilterTopicButtons();
}

// Appends a category button. Index is read before the append and so equals the button's position.
// The width stays 0 until FitToWindow; the 45 pixels on the left belong to the home button.
// Caption and CatID start as copies of the first button's.
CategoryNavButton* TopNavigationContainer::NewCategoryButton()
{
    auto* button = new CategoryNavButton(this);
    button->setObjectName(QStringLiteral("CategoryButton"));
    button->Index = static_cast<int>(mCategoryButtons.size());
    button->setGeometry(45, 0, 0, 45);
    button->ID = QStringLiteral("0");
    if (!mCategoryButtons.empty()) {
        button->CaptionText = mCategoryButtons.front()->CaptionText;
        button->CatID = mCategoryButtons.front()->CatID;
    }
    connect(button, &CanvasButton::PostClick, this, &TopNavigationContainer::CategoryButton_PostClick);
    button->show();
    mCategoryButtons.emplace_back(button);
    return button;
}

TopicNavButton* TopNavigationContainer::NewTopicButton()
{
    auto* button = new TopicNavButton(this);
    button->setObjectName(QStringLiteral("TopicButton"));
    button->Index = static_cast<int>(mTopicButtons.size());
    // The topic row starts a pixel below the 45 pixel category row and ends at 46 + 29 = 75, the
    // height the bar is given at the start.
    button->setGeometry(0, 46, 0, 29);
    button->ID = QStringLiteral("0");
    connect(button, &TopicNavButton::PostPostClick, this, &TopNavigationContainer::TopicButton_PostPostClick);
    button->show();
    mTopicButtons.emplace_back(button);
    return button;
}

CategoryNavButton* TopNavigationContainer::CategoryButton(int index) const
{
    // Gives null for an index out of range, and also for a button that has been destroyed, since
    // QPointer clears itself.
    return index >= 0 && index < CategoryCount() ? mCategoryButtons[index].data() : nullptr;
}

TopicNavButton* TopNavigationContainer::TopicButton(int index) const
{
    return index >= 0 && index < TopicCount() ? mTopicButtons[index].data() : nullptr;
}

// Refills the category row without laying it out: new buttons have no width until FitToWindow
// runs, directly or through FilterTopicButtons.
void TopNavigationContainer::FilterCategoryButtons()
{
    // Made with every topic page: one query for both columns.
    const std::vector<QStringList> columns =
        Module_Navigation::CategoryArrays({QStringLiteral("CategoryName"), QStringLiteral("Category_ID"), QStringLiteral("CategoryShortName")});
    const QStringList& captions = columns[0];
    const QStringList& keys = columns[1];
    const QStringList& shortNames = columns[2];
    RemoveAllButFirst(mCategoryButtons);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        CategoryNavButton* button = i == 0 ? mCategoryButtons.front().data() : NewCategoryButton();
        button->ID = keys[i];
        const int key = keys[i].toInt();
        // Converting the key back to text accepts plain numbers alone: "3" passes, while "03" and
        // "x" do not. With any other key the button keeps the CatID it had and its icon is not set
        // here.
        if (QString::number(key) == keys[i] && key >= 1 && key <= 4) {
            button->CatID = static_cast<Module_Navigation::CatEnum>(key);
            button->IconMask = CategoryIcon(key - 1);
        }
        // value() gives an empty string where a list is shorter than the keys.
        button->CaptionText = captions.value(i);
        button->ShortCaption = shortNames.value(i);
    }
}

// Rebuilds the topic row for the selected category, then lays out both rows.
void TopNavigationContainer::FilterTopicButtons()
{
    const auto category = Module_Navigation::SelectedCategory;
    const std::vector<QStringList> columns =
        Module_Navigation::TopicArrays({QStringLiteral("TopicName"), QStringLiteral("Topic_ID"), QStringLiteral("TopicShortName")}, category);
    const QStringList& captions = columns[0];
    const QStringList& keys = columns[1];
    const QStringList& shortNames = columns[2];
    RemoveAllButFirst(mTopicButtons);
    // A category without topics keeps element 0 but shows no stale topic on it.
    TopicNavButton* first = mTopicButtons.front();
    first->ID = QStringLiteral("0");
    first->CaptionText.clear();
    first->setVisible(!keys.isEmpty());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        TopicNavButton* button = i == 0 ? first : NewTopicButton();
        button->ID = keys[i];
        button->CaptionText = captions.value(i);
        // Many topics share the row: a name too long for its button shows its short form.
        button->ShortCaption = shortNames.value(i);
    }
    FitToWindow();
}

void TopNavigationContainer::FitToWindow()
{
    const int barWidth = width();
    const int categories = CategoryCount();
    // Widths are cut to whole pixels and the last button takes the rest. On an 800 pixel bar, four
    // categories get 755 / 4 = 188 each and the last 800 - 609 = 191; three topics get 266, 266
    // and 268.
    const int categoryWidth = static_cast<int>((barWidth - 45) / static_cast<double>(categories));
    for (int i = 0; i < categories; ++i) {
        const int left = categoryWidth * i + 45;
        const int w = i == categories - 1 ? barWidth - left : categoryWidth;
        mCategoryButtons[i]->setGeometry(left, mCategoryButtons[i]->y(), w, mCategoryButtons[i]->height());
    }
    const int topics = TopicCount();
    const int topicWidth = static_cast<int>(barWidth / static_cast<double>(topics));
    for (int j = 0; j < topics; ++j) {
        const int left = topicWidth * j;
        const int w = j == topics - 1 ? barWidth - left : topicWidth;
        mTopicButtons[j]->setGeometry(left, mTopicButtons[j]->y(), w, mTopicButtons[j]->height());
        mTopicButtons[j]->update();
    }
}

void TopNavigationContainer::RefreshCategoryButtonStates()
{
    for (auto it = mCategoryButtons.rbegin(); it != mCategoryButtons.rend(); ++it)
        (*it)->update();
}

void TopNavigationContainer::RefreshTopicButtonStates()
{
    for (auto it = mTopicButtons.rbegin(); it != mTopicButtons.rend(); ++it)
        (*it)->update();
}

void TopNavigationContainer::UpdateCategoryIcons()
{
    if (!Module_Global::ActiveApp)
        return;
    // Here the slot is the button's position, and there are four slots, so later buttons are left
    // alone.
    for (int i = 0; i < std::min(CategoryCount(), 4); ++i)
        mCategoryButtons[i]->IconMask = CategoryIcon(i);
}

void TopNavigationContainer::resizeEvent(QResizeEvent*) { FitToWindow(); }

void TopNavigationContainer::CategoryButton_PostClick(CanvasButton*)
{
    // SelectedCategory must already hold the clicked category at this point, because
    // FilterTopicButtons reads it to choose the topics.
    RefreshCategoryButtonStates();
    FilterTopicButtons();
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->Populate(Module_Navigation::SelectedPage, true);
}

void TopNavigationContainer::TopicButton_PostPostClick(TopicNavButton*) { RefreshTopicButtonStates(); }
