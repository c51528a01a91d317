#pragma once
// The six section buttons along the bottom of the topic pages, sharing the bar's width.

#include "controls/PageNavButton.h"

#include <QWidget>
#include <array>

class BottomNavigationContainer : public QWidget {
    Q_OBJECT
public:
    explicit BottomNavigationContainer(QWidget* parent = nullptr);

    PageNavButton* PageButton(int index) const;
    void FitToWindow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<PageNavButton*, 6> mPageButtons{};
};
