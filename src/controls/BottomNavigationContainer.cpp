/*
 * Creates six buttons numbered from left to right and shares the bar's width among them. The
 * constructor's fixed places suit a bar of 800; a resize event replaces them through FitToWindow,
 * which keeps each button's top and height.
 */
#include "controls/BottomNavigationContainer.h"

BottomNavigationContainer::BottomNavigationContainer(QWidget* parent) : QWidget(parent)
{
    setProperty("tarnwickContainer", true);
    static const char* const captions[] = {"Learning Objectives", "Short Answer Questions", "Multiple Choice Questions",
                                           "Vivas", "My Resources", "Study Notes"};
    // What a narrow window shows where a caption does not fit its sixth of the width.
    static const char* const shortCaptions[] = {"Objectives", "SAQs", "MCQs", "", "", ""};
    static const int lefts[] = {0, 132, 266, 398, 532, 665};
    for (int i = 0; i < 6; ++i) {
        auto* button = new PageNavButton(this);
        button->setObjectName(QStringLiteral("PageButton"));
        button->Index = i;
        button->CaptionText = QString::fromLatin1(captions[i]);
        // An empty short caption means that the full one is kept even where it does not fit.
        button->ShortCaption = QString::fromLatin1(shortCaptions[i]);
        // Page values start at 1 while indexes start at 0.
        button->PageID = static_cast<Module_Navigation::PageEnum>(i + 1);
        button->ID = QStringLiteral("0");
        button->setGeometry(lefts[i], 0, i == 5 ? 135 : 133, 35);
        mPageButtons[i] = button;
    }
    resize(800, 35);
}

PageNavButton* BottomNavigationContainer::PageButton(int index) const
{
    return index >= 0 && index < 6 ? mPageButtons[index] : nullptr;
}

void BottomNavigationContainer::FitToWindow()
{
    const int barWidth = width();
    const int buttonWidth = static_cast<int>(barWidth / 6.0);
    for (int i = 0; i < 6; ++i) {
        const int left = buttonWidth * i;
        // The last button takes what the division leaves: a bar of 1000 gives five buttons of 166,
        // and the sixth starts at 830 and is 170 wide.
        mPageButtons[i]->setGeometry(left, mPageButtons[i]->y(), i == 5 ? barWidth - left : buttonWidth, mPageButtons[i]->height());
    }
}

void BottomNavigationContainer::resizeEvent(QResizeEvent*) { FitToWindow(); }
