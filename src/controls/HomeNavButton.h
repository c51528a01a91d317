#pragma once
// The home button: a house outline (or the college logo in the college theme) that returns
// to the dashboard.

#include "controls/NavButton.h"

#include <QImage>

class HomeNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    QImage IconPic;

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override { DrawThemedBackground(g, colour, false); }
    void DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset) override;
    void DrawIcon(QPainter& g) override;
    bool HandlePostClick() override;
};
