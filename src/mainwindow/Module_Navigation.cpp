#include "mainwindow/Module_Navigation.h"

#include "app/Module_Preferences.h"

namespace Module_Navigation {

PageEnum SelectedPage = PageEnum::Dashboard;
PageEnum PreviousPage = PageEnum::Dashboard;
PageEnum SecondPreviousPage = PageEnum::Dashboard;
QPointer<QWidget> mSelectedPrimaryLayout;
CatEnum SelectedCategory = CatEnum::Cat1;
QString SelectedTopicCat1, SelectedTopicCat2, SelectedTopicCat3, SelectedTopicCat4;

void RestoreSelections()
{
    auto& prefs = Module_Preferences::Store();
    // Stored as text at first and as an integer once written back; both select the same.
    const QString category = prefs.Text(QStringLiteral("selectedCategory"));
    const int value = category.toInt();
    SelectedCategory = value >= 1 && value <= 4 ? static_cast<CatEnum>(value) : CatEnum::Cat1;
    SelectedTopicCat1 = prefs.Text(QStringLiteral("selectedTopicCat1"));
    SelectedTopicCat2 = prefs.Text(QStringLiteral("selectedTopicCat2"));
    SelectedTopicCat3 = prefs.Text(QStringLiteral("selectedTopicCat3"));
    SelectedTopicCat4 = prefs.Text(QStringLiteral("selectedTopicCat4"));
}

void StoreSelections()
{
    auto& prefs = Module_Preferences::Store();
    prefs.Set(QStringLiteral("selectedCategory"), static_cast<int>(SelectedCategory));
    prefs.Set(QStringLiteral("selectedTopicCat1"), SelectedTopicCat1);
    prefs.Set(QStringLiteral("selectedTopicCat2"), SelectedTopicCat2);
    prefs.Set(QStringLiteral("selectedTopicCat3"), SelectedTopicCat3);
    prefs.Set(QStringLiteral("selectedTopicCat4"), SelectedTopicCat4);
}

} // namespace Module_Navigation
