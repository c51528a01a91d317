#pragma once
// A plus sign on the page's body colour.

#include "controls/NavButton.h"

class AddNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;
    QColor SetBgdColor(Module_Navigation::ButtonStates state) const override;

protected:
    void DrawBorder(QPainter&, const QColor&, int, int) override {}
    void DrawIcon(QPainter& g) override;
};
