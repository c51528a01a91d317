#pragma once
// The dashboard's circular title emblem: a white ring with three blue dots.

#include "controls/NavButton.h"

class TitleNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;
    QColor SetBgdColor(Module_Navigation::ButtonStates state) const override;

protected:
    void DrawBackground(QPainter&, const QColor&) override {}
    void DrawBorder(QPainter&, const QColor&, int, int) override {}
    void DrawIcon(QPainter& g) override;
};
