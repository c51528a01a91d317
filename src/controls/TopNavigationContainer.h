#pragma once
// The bar across the top of the topic pages: home, one button per category, one button per
// topic of the selected category. Choices go into the navigation state and refill the page.

#include "controls/CategoryNavButton.h"
#include "controls/HomeNavButton.h"
#include "controls/TopicNavButton.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class TopNavigationContainer : public QWidget {
    Q_OBJECT
public:
    explicit TopNavigationContainer(QWidget* parent = nullptr);

    CategoryNavButton* CategoryButton(int index) const;
    TopicNavButton* TopicButton(int index) const;
    HomeNavButton* HomeButton() const { return mHomeButton; }
    int CategoryCount() const { return static_cast<int>(mCategoryButtons.size()); }
    int TopicCount() const { return static_cast<int>(mTopicButtons.size()); }

    void FilterCategoryButtons();
    void FilterTopicButtons();
    void FitToWindow();
    void RefreshCategoryButtonStates();
    void RefreshTopicButtonStates();
    void UpdateCategoryIcons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CategoryButton_PostClick(CanvasButton* button);
    void TopicButton_PostPostClick(TopicNavButton* button);
    CategoryNavButton* NewCategoryButton();
    TopicNavButton* NewTopicButton();

    HomeNavButton* mHomeButton = nullptr;
    std::vector<QPointer<CategoryNavButton>> mCategoryButtons;
    std::vector<QPointer<TopicNavButton>> mTopicButtons;
};
