#pragma once
// A section button of the bottom navigation bar: active while its page is shown; a click
// opens its page.

#include "controls/NavButton.h"

class PageNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    Module_Navigation::PageEnum PageID = Module_Navigation::PageEnum::LearningObjectives;

    bool GetActiveState() const override { return PageID == Module_Navigation::SelectedPage; }

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override { DrawThemedBackground(g, colour, false); }
    bool HandlePostClick() override;
};
