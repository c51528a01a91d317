/*
 * Ties a topic button to the variable that holds the selected topic of the current category.
 * GetActiveState compares ID with that variable and SetSelectedID writes ID into it, so the
 * highlight follows the shared navigation state and not a flag in the button.
 */
#include "controls/TopicNavButton.h"

#include "navigation/PageNavigation.h"
#include "themes/Module_Themes.h"

namespace {
// Returns a pointer so that one lookup serves both reading and writing. A category outside 1 to 4
// gives null: the button is then inactive and a selection is dropped.
QString* SelectedTopicOfCategory()
{
    using namespace Module_Navigation;
    switch (static_cast<int>(SelectedCategory)) {
    case 1: return &SelectedTopicCat1;
    case 2: return &SelectedTopicCat2;
    case 3: return &SelectedTopicCat3;
    case 4: return &SelectedTopicCat4;
    default: return nullptr;
    }
}
} // namespace

QColor TopicNavButton::GetActiveColor() const { return NavButton::GetActiveColor(); }

bool TopicNavButton::GetActiveState() const
{
    const QString* selected = SelectedTopicOfCategory();
    return selected && ID.compare(*selected, Qt::CaseInsensitive) == 0;
}

QColor TopicNavButton::SetBgdColor(Module_Navigation::ButtonStates state) const
{
    return Module_Themes::CurrentTheme->GetTopicBtnColor(static_cast<int>(state), false);
}

void TopicNavButton::DrawBackground(QPainter& g, const QColor& colour) { DrawThemedBackground(g, colour, true); }

// The argument is ignored; the button stores its own ID.
void TopicNavButton::SetSelectedID(const QString&)
{
    if (QString* selected = SelectedTopicOfCategory())
        *selected = ID;
}

bool TopicNavButton::HandlePostClick()
{
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->Populate(Module_Navigation::SelectedPage, true);
    // Sent after the page is refilled, so listeners see the state the refill left.
    emit PostPostClick(this);
    return true;
}
